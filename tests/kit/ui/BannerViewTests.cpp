// The paged banner: pages from its two callbacks, a turn every interval (kit clock) from the last
// back to the first while it is in a window and never while it is not, a drag holding the turns,
// and a tap reporting the page under it.

#include "kit/testing/Fixture.h"
#include "kit/testing/UI.h"
#include "kit/ui/Application.h"
#include "kit/ui/BannerView.h"
#include "kit/ui/PageControl.h"
#include "kit/ui/Window.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kit;

namespace {

// The banner's callbacks read and write the fixture's own members, so a test changes `pages` and
// calls `reloadData` to give the banner a new list.
class BannerViewTest : public kit::testing::Test {
protected:
    void SetUp() override {
        kit::testing::Test::SetUp();
        window = create<Window>(Rect(0, 0, 320, 480));
        window->makeKeyAndVisible();
        banner = create<BannerView>(Rect(0, 0, 320, 213));
        banner->numberOfPages = [this] { return pages; };
        banner->viewForPage = [this](long index) {
            asked.push_back(index);
            return create<View>();
        };
        banner->didTapPage = [this](long index) { tapped.push_back(index); };
    }
    void TearDown() override {
        banner.reset();
        window.reset();
        Application::reset();
        kit::testing::Test::TearDown();
    }
    // Lets the turn's slide come to its end.
    static void settleSlide() {
        // This second counts towards the next interval too, so tests that go on to another turn
        // advance by 4 afterwards, not 5.
        kit::testing::advance(1);
        kit::testing::runUntilIdle();
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<BannerView> banner;
    long pages = 3;
    // Page indexes in the order the banner asked for them, which shows whether a reload fetched
    // each page once.
    std::vector<long> asked;
    std::vector<long> tapped;
};

TEST_F(BannerViewTest, TurnsEveryIntervalFromTheLastBackToTheFirstWhileShown) {
    window->addSubview(banner);
    banner->reloadData();
    EXPECT_EQ(asked, (std::vector<long>{0, 1, 2}));
    // Three pages of the banner's own width side by side: 3 * 320 = 960.
    EXPECT_EQ(banner->scrollView()->contentSize(), Size(960, 213));
    EXPECT_TRUE(banner->isTurning());

    // Just short of the interval of 5; the next 0.1 completes it and starts the slide.
    kit::testing::advance(4.9);
    EXPECT_EQ(banner->currentPage(), 0);
    kit::testing::advance(0.1);
    settleSlide();
    EXPECT_EQ(banner->currentPage(), 1);
    EXPECT_EQ(banner->pageControl()->currentPage(), 1);
    kit::testing::advance(4);
    settleSlide();
    EXPECT_EQ(banner->currentPage(), 2);
    kit::testing::advance(4);
    settleSlide();
    // The turn after page 2, the last of three, leads back to page 0.
    EXPECT_EQ(banner->currentPage(), 0);
}

TEST_F(BannerViewTest, OffScreenNothingTurnsAndShownAgainTheCountStartsAfresh) {
    banner->reloadData();
    EXPECT_FALSE(banner->isTurning()); // not in a window yet
    window->addSubview(banner);
    // Entering a window starts the turns by itself, without another reload.
    EXPECT_TRUE(banner->isTurning());
    kit::testing::advance(3);
    banner->removeFromSuperview();
    EXPECT_FALSE(banner->isTurning());
    kit::testing::advance(20);
    EXPECT_EQ(banner->currentPage(), 0);
    window->addSubview(banner);
    // The 3 seconds from before the removal must not count. If they did, the turn would come after
    // 2 more, well within these 4; it comes at the full 5.
    kit::testing::advance(4);
    EXPECT_EQ(banner->currentPage(), 0);
    kit::testing::advance(1);
    settleSlide();
    EXPECT_EQ(banner->currentPage(), 1);
}

TEST_F(BannerViewTest, OnePageOrNoIntervalNeverTurns) {
    struct Case {
        long pages;
        double interval;
    };
    // No page, a single page, a zero interval and a negative one: each alone must keep the banner
    // still.
    for (const Case c : {Case{0, 5}, Case{1, 5}, Case{3, 0}, Case{3, -1}}) {
        pages = c.pages;
        banner->pageInterval = c.interval;
        window->addSubview(banner);
        banner->reloadData();
        EXPECT_FALSE(banner->isTurning()) << c.pages << " " << c.interval;
        // Longer than two intervals of 5, so a turn started by mistake would show.
        kit::testing::advance(11);
        EXPECT_EQ(banner->currentPage(), 0);
        // Each round then begins outside a window, like the first.
        banner->removeFromSuperview();
    }
}

TEST_F(BannerViewTest, ADragHoldsTheTurnsAndATapReportsThePageUnderIt) {
    window->addSubview(banner);
    banner->reloadData();
    // The scroll view's callbacks are called directly, standing in for a real drag.
    banner->scrollViewWillBeginDragging(*banner->scrollView());
    EXPECT_FALSE(banner->isTurning());
    kit::testing::advance(12);
    EXPECT_EQ(banner->currentPage(), 0);
    // 640 is two page widths of 320, so the drag ends on page 2.
    banner->scrollView()->setContentOffset(Point(640, 0));
    banner->scrollViewDidEndDragging(*banner->scrollView(), false);
    EXPECT_TRUE(banner->isTurning());
    EXPECT_EQ(banner->pageControl()->currentPage(), 2);

    ASSERT_TRUE(kit::testing::tap(banner));
    EXPECT_EQ(tapped, std::vector<long>{2});
    // A new list is asked for whole.
    asked.clear();
    pages = 2;
    banner->reloadData();
    EXPECT_EQ(asked, (std::vector<long>{0, 1}));
    // Page 2 is gone from the shorter list, and the reload goes back to the first page.
    EXPECT_EQ(banner->currentPage(), 0);
}

} // namespace
