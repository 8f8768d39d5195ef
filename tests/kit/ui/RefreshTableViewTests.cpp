/*
 * Pulls a table past its top to refresh and past its end to load more, and checks state, text,
 * insets and callbacks at each step. A pull past 60 points only arms the header or footer; letting
 * go starts the work, tells both the pulling delegate and the matching block, and holds a 60-point
 * inset open until the work is ended in code. State and text change at once, while the content
 * offset settles as the clock moves, so the tests call advance before they read a resting offset.
 */
#include "ListTestSupport.h"

#include "kit/ui/RefreshTableView.h"

#include <gtest/gtest.h>

using namespace kit;
using kit::testing::advance;
using kit::testing::Rows;

namespace {

class Puller : public RefreshTableViewDelegate {
public:
    std::vector<std::string> calls;
    void pullingTableViewDidStartRefreshing(RefreshTableView&) override { calls.push_back("refresh"); }
    void pullingTableViewDidStartLoading(RefreshTableView&) override { calls.push_back("load"); }
};

// An owner that forwards its scroll calls to the table, as the app's screens do.
class ForwardingOwner : public Rows {
public:
    using Rows::Rows;
    // Weak, so the owner doesn't keep the table alive; calls that come after the table is gone are
    // dropped.
    std::weak_ptr<RefreshTableView> table;
    void scrollViewDidScroll(ScrollView& scrollView) override {
        if (auto t = table.lock()) {
            t->tableViewDidScroll(scrollView);
        }
    }
    void scrollViewDidEndDragging(ScrollView& scrollView, bool) override {
        if (auto t = table.lock()) {
            t->tableViewDidEndDragging(scrollView);
        }
    }
};

class RefreshTableViewTest : public kit::testing::ListTest {
protected:
    void SetUp() override {
        ListTest::SetUp();
        rows = Rows::numbered(30); // 1320 points of rows in a 480-point table
        table = kit::create<RefreshTableView>(Rect(0, 0, 320, 480));
        table->setDataSource(rows);
        table->setDelegate(rows);
        puller = std::make_shared<Puller>();
        table->setPullingDelegate(puller);
        // Written to a second list, so that delegate and block calls are counted apart.
        table->refreshingBlock = [this] { blocks.push_back("refresh"); };
        table->loadMoreBlock = [this] { blocks.push_back("load"); };
        window->addSubview(table);
        table->layoutIfNeeded();
    }

    // The finger moves dy points; past the top the content moves half as far.
    void pull(double dy) {
        // The drag is left open so that a test can look at the armed state; each caller ends it
        // with endDragging.
        table->beginDragging();
        table->dragBy(0, dy);
    }

    std::shared_ptr<Rows> rows;
    std::shared_ptr<RefreshTableView> table;
    std::shared_ptr<Puller> puller;
    std::vector<std::string> blocks;
};

// fingerDy is the finger's way, twice the distance pulled: 120 pulls 60, which is not yet past the
// threshold, and 122 pulls 61, which is.
struct PullCase {
    const char* name;
    double fingerDy;
    bool refreshes;
};

class RefreshThresholdTest : public RefreshTableViewTest, public ::testing::WithParamInterface<PullCase> {};

TEST_P(RefreshThresholdTest, RefreshStartsOnReleasePastSixtyPoints) {
    const PullCase& c = GetParam();
    pull(c.fingerDy);
    EXPECT_EQ(table->headerText(), c.refreshes ? "松开立即刷新" : "下拉可以刷新");
    EXPECT_TRUE(puller->calls.empty()); // nothing before the finger lifts
    table->endDragging();
    advance(1);
    if (c.refreshes) {
        EXPECT_EQ(puller->calls, std::vector<std::string>{"refresh"});
        EXPECT_EQ(blocks, std::vector<std::string>{"refresh"});
        EXPECT_EQ(table->headerState(), RefreshState::Refreshing);
        EXPECT_EQ(table->headerText(), "正在刷新数据中...");
        // The inset makes -60 a resting offset, so the bounce stops there rather than at 0.
        EXPECT_EQ(table->contentInset().top, 60);
        EXPECT_EQ(table->contentOffset().y, -60); // the header stays in sight
    } else {
        EXPECT_TRUE(puller->calls.empty());
        EXPECT_EQ(table->headerState(), RefreshState::Idle);
        EXPECT_EQ(table->contentOffset().y, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RefreshThresholdTest,
                         ::testing::Values(PullCase{"pulled59", 118, false}, PullCase{"pulled60", 120, false},
                                           PullCase{"pulled61", 122, true}),
                         [](const ::testing::TestParamInfo<PullCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(RefreshTableViewTest, PullingBackUnderTheThresholdBeforeReleaseDoesNothing) {
    pull(130);
    EXPECT_EQ(table->headerState(), RefreshState::Pulling);
    // 130 points pulled 65; going back 20 takes off 10, which leaves 55 and disarms the header.
    table->dragBy(0, -20); // back to 55 points
    EXPECT_EQ(table->headerState(), RefreshState::Idle);
    EXPECT_DOUBLE_EQ(table->pulledDownDistance(), 55);
    table->endDragging();
    advance(1);
    EXPECT_TRUE(puller->calls.empty());
}

TEST_F(RefreshTableViewTest, EndRefreshingPutsTheContentBack) {
    pull(130);
    table->endDragging();
    advance(1);
    ASSERT_TRUE(table->isRefreshing());
    pull(200); // pulling again while refreshing starts nothing new
    table->endDragging();
    advance(1);
    EXPECT_EQ(puller->calls.size(), 1u);
    // Still one inset of 60: the second pull has not added another.
    EXPECT_EQ(table->contentOffset().y, -60);
    table->endRefreshing();
    EXPECT_EQ(table->headerState(), RefreshState::Idle);
    EXPECT_EQ(table->headerText(), "下拉可以刷新");
    EXPECT_EQ(table->contentInset().top, 0);
    // The inset went at once; the content needs time to slide from -60 to 0.
    advance(1);
    EXPECT_EQ(table->contentOffset().y, 0);
}

TEST_F(RefreshTableViewTest, BeginRefreshingInCodeShowsTheHeaderAndCallsBack) {
    table->beginRefreshing();
    // The callbacks come before the clock moves; only the scroll to the header takes time.
    EXPECT_EQ(puller->calls, std::vector<std::string>{"refresh"});
    EXPECT_EQ(blocks, std::vector<std::string>{"refresh"});
    advance(1);
    EXPECT_EQ(table->contentOffset().y, -60);
    table->beginRefreshing(); // already running
    EXPECT_EQ(puller->calls.size(), 1u);
    table->endHeaderRefreshing();
    advance(1);
    EXPECT_EQ(table->contentOffset().y, 0);
}

TEST_F(RefreshTableViewTest, FooterLoadsMoreWhenPulledPastTheEnd) {
    // The furthest resting offset, 840; beyond it the content follows at half the finger's pace.
    double end = 1320 - 480;
    table->setContentOffset({0, end});
    pull(-118); // 59 points past the end
    EXPECT_EQ(table->footerText(), "上拉可以加载更多数据");
    table->endDragging();
    advance(1);
    EXPECT_TRUE(puller->calls.empty());
    EXPECT_EQ(table->contentOffset().y, end);

    pull(-122);
    EXPECT_EQ(table->footerText(), "松开立即加载更多数据");
    table->endDragging();
    EXPECT_EQ(puller->calls, std::vector<std::string>{"load"});
    EXPECT_EQ(blocks, std::vector<std::string>{"load"});
    EXPECT_EQ(table->footerText(), "正在加载更多的数据...");
    advance(1);
    EXPECT_EQ(table->contentOffset().y, end + 60); // the footer stays in sight
    EXPECT_EQ(table->footerView()->frame().y(), 1320);

    // More rows arrive; the load ends.
    for (int i = 0; i < 10; ++i) {
        rows->sections[0].push_back("more");
    }
    // The rows go in before the load ends: with 40 rows of 44 points the content is 1760 high and
    // offsets up to 1280 are in range, so 900 can stay when the inset goes. With the old 1320
    // points it would lie past the end.
    table->reloadData();
    table->endFooterRefreshing();
    advance(1);
    EXPECT_EQ(table->footerState(), RefreshState::Idle);
    EXPECT_EQ(table->contentInset().bottom, 0);
    EXPECT_EQ(table->contentOffset().y, end + 60);
    EXPECT_EQ(table->footerView()->frame().y(), 1760);
}

TEST_F(RefreshTableViewTest, NoMoreDataStopsLoadingUntilReset) {
    double end = 1320 - 480;
    table->setContentOffset({0, end});
    pull(-140);
    table->endDragging();
    ASSERT_TRUE(table->isLoadingMore());
    table->noticeNoMoreData(); // ends the load too
    EXPECT_TRUE(table->isNoMoreData());
    EXPECT_EQ(table->footerText(), "已经全部加载完毕");
    EXPECT_EQ(table->contentInset().bottom, 0);
    advance(1);
    pull(-140);
    // The pull is 70 points, far enough to load, but the state does not turn to Pulling.
    EXPECT_EQ(table->footerState(), RefreshState::NoMoreData);
    table->endDragging();
    advance(1);
    EXPECT_EQ(puller->calls, std::vector<std::string>{"load"});

    // A refresh leaves the end of the list in place.
    table->beginRefreshing();
    table->endRefreshing();
    EXPECT_TRUE(table->isNoMoreData());

    // The refresh above left loading off; after the reset a pull loads again.
    table->resetNoMoreData();
    EXPECT_EQ(table->footerText(), "上拉可以加载更多数据");
    advance(1);
    table->setContentOffset({0, end});
    pull(-140);
    table->endDragging();
    EXPECT_EQ(puller->calls, (std::vector<std::string>{"load", "refresh", "load"}));
}

TEST_F(RefreshTableViewTest, ShortContentLoadsMorePastItsTop) {
    rows->sections[0].resize(3); // 132 points in a 480-point table
    table->reloadData();
    // Content shorter than the table rests at 0, so the pull counts from there, 122 / 2 = 61, and
    // the footer sits at the table's bottom edge, 480, not under the last row at 132.
    pull(-122);
    EXPECT_DOUBLE_EQ(table->pulledUpDistance(), 61);
    table->endDragging();
    EXPECT_EQ(puller->calls, std::vector<std::string>{"load"});
    advance(1);
    EXPECT_EQ(table->contentOffset().y, 60);
    EXPECT_EQ(table->footerView()->frame().y(), 480);
    // endRefreshing ends a footer load as well.
    table->endRefreshing();
    advance(1);
    EXPECT_EQ(table->contentOffset().y, 0);
}

TEST_F(RefreshTableViewTest, HiddenHeaderAndFooterDoNotPull) {
    table->setHeaderHidden(true);
    table->setFooterHidden(true);
    EXPECT_TRUE(table->headerView()->isHidden());
    pull(200);
    // Pulled 100 points, a visible header would be armed by now.
    EXPECT_EQ(table->headerState(), RefreshState::Idle);
    table->endDragging();
    advance(1);
    table->setContentOffset({0, 840});
    pull(-200);
    table->endDragging();
    advance(1);
    EXPECT_TRUE(puller->calls.empty());
    EXPECT_EQ(table->contentOffset().y, 840);

    // Started in code, the refresh still runs, without showing the hidden header.
    table->setContentOffset({0, 0});
    table->beginRefreshing();
    EXPECT_EQ(puller->calls, std::vector<std::string>{"refresh"});
    advance(1);
    EXPECT_EQ(table->contentOffset().y, 0);
    // No inset either, since there is no header to make room for.
    EXPECT_EQ(table->contentInset().top, 0);
}

TEST_F(RefreshTableViewTest, ARunningRefreshKeepsTheFooterFromLoading) {
    table->beginRefreshing();
    advance(1);
    table->setContentOffset({0, 840});
    // 100 points past the end would arm the footer if no refresh were running.
    pull(-200);
    EXPECT_EQ(table->footerState(), RefreshState::Idle);
    table->endDragging();
    EXPECT_EQ(puller->calls, std::vector<std::string>{"refresh"});
}

TEST_F(RefreshTableViewTest, ForwardedScrollCallsDoNotStartTwice) {
    auto owner = kit::create<ForwardingOwner>(rows->sections);
    owner->table = table;
    table->setDataSource(owner);
    table->setDelegate(owner);
    // drag includes the release, which the table handles itself and hears again from the owner;
    // the call below repeats it once more. All of them must add up to one refresh.
    table->drag(0, 150);
    table->tableViewDidEndDragging(*table);
    advance(1);
    EXPECT_EQ(puller->calls, std::vector<std::string>{"refresh"});
    EXPECT_EQ(table->contentOffset().y, -60);
}

TEST_F(RefreshTableViewTest, PullingWithTouches) {
    touch(TouchPhase::Began, {100, 100});
    touch(TouchPhase::Moved, {100, 150});
    touch(TouchPhase::Moved, {100, 230}); // 130 points: pulled 65
    EXPECT_EQ(table->headerState(), RefreshState::Pulling);
    touch(TouchPhase::Ended, {100, 230});
    EXPECT_EQ(puller->calls, std::vector<std::string>{"refresh"});
    EXPECT_TRUE(rows->events.empty()); // the touched row was not selected
}

} // namespace
