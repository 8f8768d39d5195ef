// The discovery page against the stand-in: its record shown from the reply and kept for the next
// opening, a failed first load with its retry row, and its taps reaching the boards; the comment
// composer: an empty or blank comment refused, Return hides the keyboard, a comment sent through
// the comment service for the post's kind.

#include "Entity/FindMainEntity.h"
#include "Entity/MarketEntity.h"
#include "Entity/ModuleVO.h"
#include "app/BSNavigationController.h"
#include "board/AutomaticText.h"
#include "board/FindLostDetailCon.h"
#include "board/FindLostLists.h"
#include "board/FindMainController.h"
#include "board/MarketDetailCon.h"
#include "board/MarketLists.h"
#include "board/ReleaseCon.h"
#include "board/findMainFourNavView.h"
#include "kit/foundation/Format.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/testing/UI.h"
#include "kit/ui/Application.h"
#include "kit/ui/BannerView.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TextView.h"
#include "kit/ui/Window.h"
#include "net/PortAPI+Account.h"
#include "src/app/AppFixture.h"
#include "support/SignIn.h"
#include "support/StandIn.h"
#include "widgets/FindLostDetailCell.h"
#include "widgets/MyMBProgressHUD.h"
#include "widgets/PagedList.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace pellak {
namespace {

class BoardScreensTest : public kit::testing::StandInTest {
protected:
    void SetUp() override {
        StandInTest::SetUp();
        // These resets come before the sign-in, so that nothing the sign-in sets up is wiped
        // again.
        NetworkObject::reset();
        testing::resetShellState();
        MyMBProgressHUD::reset();
        // The boards are read by a signed-in user: the stand-in answers no one else.
        ASSERT_NO_FATAL_FAILURE(testing::signIn(testing::kStudent));
        window = kit::create<kit::Window>(kit::Screen::main().bounds());
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        // The condition never holds, so this runs the loop for its full 0.3 limit and lets late
        // work finish while the window and its screens still exist.
        kit::testing::runUntil([] { return false; }, 0.3);
        // The screens leave the window before it is dropped. The stack member still holds them
        // until gtest destroys the fixture, which happens after TearDown.
        window->setRootViewController(nullptr);
        window.reset();
        MyMBProgressHUD::reset();
        testing::resetShellState();
        StandInTest::TearDown();
    }
    // Each call replaces the window's root, so a second show() in one test puts the earlier stack
    // aside, and the stack member then refers to the newer one.
    void show(const std::shared_ptr<kit::ViewController>& root) {
        stack = kit::create<BSNavigationController>(root);
        window->setRootViewController(stack);
        kit::testing::runUntilIdle();
    }
    // Matches a whole text, not a part of one.
    bool shows(const std::string& text) const {
        const auto texts = kit::testing::allTexts(window);
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    // Counts what has been recorded up to now. A wait has to call it afresh on each turn, as the
    // composer test does.
    std::size_t sentTo(const std::string& route) const {
        const auto requests = standIn.requests();
        return static_cast<std::size_t>(
            std::count_if(requests.begin(), requests.end(), [&](const auto& r) { return r.route == route; }));
    }
    std::shared_ptr<kit::Window> window;
    std::shared_ptr<kit::NavigationController> stack;
};

TEST_F(BoardScreensTest, TheDiscoveryPageShowsTheBoardsAndOpensThem) {
    auto page = kit::create<FindMainController>();
    show(page);
    // The assertion also guards the code below, which reads through findMain and would otherwise
    // follow a null pointer.
    ASSERT_TRUE(kit::testing::runUntil([&] { return page->findMain != nullptr; }, 20));
    kit::testing::runUntilIdle();
    ASSERT_FALSE(page->findMain->schoolMarketDTOList.empty());
    // Three notices give the nine rows expected next, 6 + 3, and place the first notice at row 6,
    // which is selected further down.
    ASSERT_EQ(page->findMain->lostFundDTOList.size(), 3u);
    // Six fixed rows and one per notice; the recommended good is the first pick.
    EXPECT_EQ(page->numberOfRowsInSection(*page->tableVIew, 0), 9u);
    EXPECT_EQ(page->findMain->schoolMarketDTOList.front()->idNumber, "80");
    // The market's row comes after the school's banners and the activities.
    page->tableVIew->scrollToRowAtIndexPath(kit::IndexPath::forRow(4, 0), kit::TableViewScrollPosition::Top,
                                            false);
    // Lets the table build the cells for its new position before their texts are read.
    kit::testing::runUntilIdle();
    EXPECT_TRUE(shows("二手市场"));
    // The title, a button 40 points wide, takes the page back to its top.
    auto title = std::dynamic_pointer_cast<kit::Button>(page->navigationItem()->titleView());
    ASSERT_TRUE(title);
    EXPECT_EQ(title->titleForState(kit::ControlStateNormal), std::optional<std::string>("发现"));
    EXPECT_EQ(title->frame().width(), 40);
    // The page must really be scrolled here, or finding the offset at 0 after the tap would prove
    // nothing.
    ASSERT_GT(page->tableVIew->contentOffset().y, 0);
    ASSERT_TRUE(kit::testing::tap(title));
    kit::testing::advance(1);
    EXPECT_EQ(page->tableVIew->contentOffset().y, 0);
    // The tap has just taken the page to its top, so the market row is brought back before its
    // visible button is looked for.
    page->tableVIew->scrollToRowAtIndexPath(kit::IndexPath::forRow(4, 0), kit::TableViewScrollPosition::Top,
                                            false);
    kit::testing::runUntilIdle();
    // The page is kept for the next opening.
    EXPECT_TRUE(FindMainEntity::createWithDefultCache());

    // "更多" of the market opens the market; a notice row opens its notice.
    auto more = kit::testing::findViews<kit::Button>(window, [](const kit::Button& button) {
        return button.titleForState(kit::ControlStateNormal) == std::optional<std::string>("更多") &&
               kit::testing::isVisible(button);
    });
    ASSERT_FALSE(more.empty());
    page->showMarket();
    kit::testing::advance(1);
    // The cast is the check on which screen opened: it gives null when the top one is of another
    // type.
    auto market = std::dynamic_pointer_cast<MarketMainCon>(stack->topViewController());
    ASSERT_TRUE(market);
    // Nothing is left on its way when the screen goes.
    ASSERT_TRUE(kit::testing::runUntil([&] { return market->list()->loaded() && market->datasDic; }, 20));
    stack->popViewController(false);
    kit::testing::advance(1);
    // Rows 0 to 5 are the fixed ones, so row 6 is the first notice, and the detail screen must
    // carry the id of the list's front entry.
    page->didSelectRowAtIndexPath(*page->tableVIew, {0, 6});
    kit::testing::advance(1);
    auto notice = std::dynamic_pointer_cast<FindLostDetailCon>(stack->topViewController());
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->idNumber, *page->findMain->lostFundDTOList.front()->idNumber);
    ASSERT_TRUE(kit::testing::runUntil([&] { return notice->commentsLoaded; }, 20));
}

TEST_F(BoardScreensTest, TheDiscoveryRowsHoldTheirTagsEntriesAndBadges) {
    auto page = kit::create<FindMainController>();
    show(page);
    ASSERT_TRUE(kit::testing::runUntil([&] { return page->findMain != nullptr; }, 20));
    kit::testing::runUntilIdle();
    // The table is passed to the page's own methods below, so the answers do not depend on which
    // rows happen to be on screen.
    auto& table = *page->tableVIew;
    // The module row keeps its height whether or not the school configures modules.
    EXPECT_EQ(page->heightForRowAtIndexPath(table, {0, 1}), 91.0);
    // The tag row gets no height even though the record has interests, yet its cell is still built
    // and filled, as checked below.
    EXPECT_EQ(page->heightForRowAtIndexPath(table, {0, 3}), 0.0);

    // The interest tags are laid out once per record and put in their row.
    const auto& interests = page->findMain->interestClassDTOList;
    ASSERT_FALSE(interests.empty());
    // A missing list turns into an empty array, so the count check reports it as an ordinary
    // failure.
    const auto laidOut = page->textDic[AutomaticText::kButtonListKey].array().value_or(kit::Array());
    ASSERT_EQ(laidOut.count(), interests.size());
    // The buttons are taken from textDic first and then looked up in the row, which shows that the
    // row holds those same objects and not new ones.
    auto tagRow = page->cellForRowAtIndexPath(table, {0, 3});
    for (const auto& item : laidOut) {
        auto button = item.objectAs<kit::Button>();
        ASSERT_TRUE(button);
        EXPECT_EQ(button->superview(), tagRow->contentView());
        EXPECT_EQ(button->frame().y(), 40);
    }
    EXPECT_EQ(laidOut[0].objectAs<kit::Button>()->titleForState(kit::ControlStateNormal),
              interests.front()->keyWord);

    // A notice's badge is a rounded pill.
    auto notice = page->cellForRowAtIndexPath(table, {0, 6});
    // A notice is either found or lost, so exactly one label may carry one of the two words.
    auto badges = kit::testing::findViews<kit::Label>(notice, [](const kit::Label& label) {
        return label.text() == std::optional<std::string>("招领") ||
               label.text() == std::optional<std::string>("失物");
    });
    ASSERT_EQ(badges.size(), 1u);
    EXPECT_DOUBLE_EQ(badges.front()->layer.cornerRadius, 10);
    EXPECT_TRUE(badges.front()->clipsToBounds());

    // The module row's entries are the configured modules, side by side.
    auto one = ModuleVO::create();
    one->name = std::string("失物招领");
    one->isnew = std::string("1");
    auto two = ModuleVO::create();
    two->name = std::string("二手市场");
    // Setting the modules by hand makes the row independent of what the seeded school has
    // configured.
    page->navArray = {one, two};
    auto modules = page->cellForRowAtIndexPath(table, {0, 1});
    auto entries = kit::testing::findViews<findMainFourNavView>(
        modules, [](const findMainFourNavView&) { return true; });
    ASSERT_EQ(entries.size(), 2u);
    // The modules share the width equally: with two, the second starts at the middle and fills the
    // rest, as high as the row's 91 points.
    const double half = page->view()->bounds().width() / 2;
    EXPECT_EQ(entries[1]->frame(), kit::Rect(half, 0, half, 91));
}

TEST(FindMainFourNavViewTest, AnEntryShowsItsIconNameAndNewBadge) {
    struct Case {
        std::optional<std::string> isnew;
        bool badge;
    };
    // Both "1" and "true" switch the badge on; "0", an empty text and an absent value leave it
    // off.
    const Case cases[] = {{"1", true}, {"true", true}, {"0", false}, {std::nullopt, false}, {"", false}};
    for (const auto& c : cases) {
        auto module = ModuleVO::create();
        module->name = std::string("社团");
        module->isnew = c.isnew;
        auto entry = kit::create<findMainFourNavView>(kit::Rect(0, 0, 80, 91));
        // The call fills the entry and returns that same entry, not a new one.
        EXPECT_EQ(entry->returnFindMainFourNavView(module), entry);
        auto labels = kit::testing::findViews<kit::Label>(entry, [](const kit::Label&) { return true; });
        // The checks below go by position, name first and badge second, so the count has to be
        // right before labels[1] is read.
        ASSERT_EQ(labels.size(), c.badge ? 2u : 1u) << c.isnew.value_or("<none>");
        EXPECT_EQ(labels[0]->text(), std::optional<std::string>("社团"));
        // In an entry 80 by 91 the name ends at the bottom edge, 63 + 28 = 91. The icon is
        // centred, (80 - 50) / 2 = 15, and the badge at x 50 overlaps its right side, which
        // reaches 65.
        EXPECT_EQ(labels[0]->frame(), kit::Rect(0, 63, 80, 28));
        EXPECT_TRUE(labels[0]->font().isItalic());
        EXPECT_EQ(labels[0]->font().pointSize(), 14);
        if (c.badge) {
            EXPECT_EQ(labels[1]->text(), std::optional<std::string>("new"));
            EXPECT_EQ(labels[1]->frame(), kit::Rect(50, 15, 28, 15));
            EXPECT_DOUBLE_EQ(labels[1]->layer.cornerRadius, 4);
        }
        auto icons =
            kit::testing::findViews<kit::ImageView>(entry, [](const kit::ImageView&) { return true; });
        ASSERT_EQ(icons.size(), 1u);
        EXPECT_EQ(icons[0]->frame(), kit::Rect(15, 10, 50, 50));
    }
}

TEST_F(BoardScreensTest, TheDiscoveryBannersTurnByThemselvesOnlyWhileThePageIsShown) {
    // The seeded school has banners.
    kit::UserDefaults::standard().setObject(kit::Value("10"), "userSchoolId");
    // The page is created after the school id is stored, so it finds the seeded school whenever it
    // reads the id.
    auto page = kit::create<FindMainController>();
    show(page);
    ASSERT_TRUE(kit::testing::runUntil([&] { return page->findMain != nullptr; }, 20));
    kit::testing::runUntilIdle();
    auto banner = page->adverScorllView;
    ASSERT_TRUE(banner);
    // With a single page there would be no turn to see.
    ASSERT_GE(banner->pageCount(), 2);
    ASSERT_TRUE(banner->window());
    EXPECT_TRUE(banner->isTurning());
    EXPECT_EQ(banner->currentPage(), 0);
    // One interval brings the turn due, and the extra second gives it time to finish before the
    // page number is read.
    kit::testing::advance(kit::BannerView::kDefaultInterval);
    kit::testing::advance(1);
    EXPECT_EQ(banner->currentPage(), 1);

    // Another screen over the page: the banners rest, and turn again once it is back.
    page->showMarket();
    kit::testing::advance(1);
    auto market = std::dynamic_pointer_cast<MarketMainCon>(stack->topViewController());
    ASSERT_TRUE(market);
    ASSERT_TRUE(kit::testing::runUntil([&] { return market->list()->loaded() && market->datasDic; }, 20));
    EXPECT_FALSE(banner->isTurning());
    // A long stay under the market must leave the banner on page 1, where it was when it was
    // covered.
    kit::testing::advance(30);
    EXPECT_EQ(banner->currentPage(), 1);
    stack->popViewController(false);
    kit::testing::advance(1);
    kit::Application::shared().layoutWindows();
    // It has to be the same banner object: a rebuilt one would say nothing about whether the
    // resting one turns again.
    ASSERT_EQ(page->adverScorllView, banner);
    EXPECT_TRUE(banner->isTurning());
}

TEST_F(BoardScreensTest, ADiscoveryPageThatCannotLoadOffersARetry) {
    FindMainEntity::clearFindMainEntity();
    standIn.stop();
    auto page = kit::create<FindMainController>();
    show(page);
    ASSERT_TRUE(kit::testing::runUntil([&] { return page->baseMoreLoad; }, 20));
    EXPECT_FALSE(page->findMain);
    // Without a record the fixed rows are absent too, and the retry row stands alone.
    EXPECT_EQ(page->numberOfRowsInSection(*page->tableVIew, 0), 1u);
}

TEST_F(BoardScreensTest, TheComposerRefusesBlankCommentsAndSendsOthers) {
    // A fatal failure inside signIn() returns from signIn() only; the macro makes the test stop as
    // well.
    ASSERT_NO_FATAL_FAILURE(testing::signIn(testing::kStudent));
    auto composer = kit::create<ReleaseCon>();
    // Type 1 decides the comment's module, which the sent request is later expected to name as
    // "product".
    composer->type = 1;
    composer->idNumber = "3";
    auto host = kit::create<BSViewController>();
    show(host);
    // The composer is presented over a host, so its closing can be seen from outside: the host
    // then has no presented controller.
    host->presentViewController(kit::create<BSNavigationController>(composer), false);
    kit::testing::runUntilIdle();
    // The field must have the focus from the start, or losing it on Return would show nothing.
    ASSERT_TRUE(composer->releaseTextView->isFirstResponder());

    // The second text holds only spaces and a tab, so a check for emptiness alone would let it
    // through.
    for (const char* blank : {"", " \t "}) {
        composer->releaseTextView->setText(blank);
        composer->subumit();
        EXPECT_EQ(kit::testing::lastToast(), "不能发表空评论哦！");
    }
    // Return hides the keyboard and adds no line.
    composer->releaseTextView->setText("");
    // typeText() gives true for the ordinary text and false for Return, which the composer turns
    // down while giving up the focus.
    ASSERT_TRUE(kit::testing::typeText(composer->releaseTextView, "成色不错"));
    EXPECT_FALSE(kit::testing::typeText(composer->releaseTextView, "\n"));
    EXPECT_EQ(composer->releaseTextView->text(), "成色不错");
    EXPECT_FALSE(composer->releaseTextView->isFirstResponder());
    // Neither the two refused attempts nor Return may have sent anything, so the single request
    // awaited below comes from the last submit.
    EXPECT_EQ(sentTo("comment/comment"), 0u);

    composer->subumit();
    // Waits for the request first and for the closing second, because the server has the request
    // before its reply can close the composer.
    ASSERT_TRUE(kit::testing::runUntil([&] { return sentTo("comment/comment") == 1; }, 20));
    // The composer closes once the server has the comment.
    ASSERT_TRUE(kit::testing::runUntil(
        [&] {
            // Each turn of the wait also moves the kit's clock on, so that a delayed or animated
            // closing can complete.
            kit::testing::advance(0.3);
            return !host->presentedViewController();
        },
        20));
    // The list is kept in a local, because the iterator found next points into it.
    const auto requests = standIn.requests();
    const auto sent = std::find_if(requests.begin(), requests.end(),
                                   [](const auto& r) { return r.route == "comment/comment"; });
    ASSERT_NE(sent, requests.end());
    EXPECT_EQ(sent->fields.find("module")->second, "product");
    // The comment has to go out under the signed-in user's token.
    EXPECT_TRUE(sent->hadToken);
}

TEST_F(BoardScreensTest, EachDetailRowIsItsVariantWithItsOutletsFilled) {
    // Outlets are weak pointers. One that was never filled yields a text unlike the expected ones,
    // so the failure itself says what is missing.
    auto text = [](const std::weak_ptr<kit::Label>& label) {
        auto shown = label.lock();
        return shown ? shown->text().value_or("") : std::string("(no outlet)");
    };
    // Checks a row's class, variant and reuse identifier and hands it back, or null when it is of
    // another class. Callers test the result with if, so one wrong row does not end the test. The
    // check is an EXPECT because gtest's fatal assertions need a function returning void.
    auto variant = [](const std::shared_ptr<kit::TableViewCell>& cell, int index) {
        auto row = std::dynamic_pointer_cast<FindLostDetailCell>(cell);
        EXPECT_TRUE(row && row->variantIndex() == index &&
                    row->reuseIdentifier() == kit::format("FindLostDetailCell%d", index))
            << (cell ? cell->reuseIdentifier() : std::string("no cell"));
        return row;
    };

    // A good: photos, its summary, the publisher, the calls; the description; the comment count.
    auto good = kit::create<MarketDetailCon>();
    good->idNumber = "1";
    show(good);
    ASSERT_TRUE(kit::testing::runUntil([&] { return good->commentsLoaded; }, 20));
    auto& goods = *good->table;
    // Variant numbers do not follow row order: rows 0 to 3 of the first section are variants 0, 7,
    // 2 and 5.
    variant(good->cellForRowAtIndexPath(goods, {0, 0}), 0);
    if (auto summary = variant(good->cellForRowAtIndexPath(goods, {0, 1}), 7)) {
        EXPECT_EQ(text(summary->titleLabel), "九成新山地自行车");
        EXPECT_EQ(text(summary->priceLabel), "280.00");
        EXPECT_FALSE(summary->collectionButton.expired());
    }
    if (auto publisher = variant(good->cellForRowAtIndexPath(goods, {0, 2}), 2)) {
        EXPECT_FALSE(text(publisher->userNameLabel).empty());
        EXPECT_FALSE(publisher->userHeadImag.expired());
    }
    if (auto calls = variant(good->cellForRowAtIndexPath(goods, {0, 3}), 5)) {
        EXPECT_FALSE(calls->phoneButton.expired());
        EXPECT_FALSE(calls->messageButton.expired());
    }
    // The description has a cell class of its own, so it is cast here and does not go through
    // variant().
    auto description =
        std::dynamic_pointer_cast<SchoolActivityDatailCell>(good->cellForRowAtIndexPath(goods, {1, 0}));
    ASSERT_TRUE(description);
    EXPECT_EQ(description->reuseIdentifier(), "SchoolActivityDatailCell2");
    EXPECT_EQ(text(description->datailTextLabel), "大一买的，骑了不到一年，车况很好，送车锁。");
    if (auto count = variant(good->cellForRowAtIndexPath(goods, {2, 0}), 6)) {
        // The expected count comes from the loaded record, not a fixed number. The cast to long
        // matches %ld, which the argument type must fit.
        EXPECT_EQ(text(count->pingLunLabel),
                  kit::format("共有%ld条评论", static_cast<long>(good->findLostDatailEntity->commentNumber)));
    }

    // A lost notice's summary.
    auto notice = kit::create<FindLostDetailCon>();
    notice->idNumber = "1";
    show(notice);
    ASSERT_TRUE(kit::testing::runUntil([&] { return notice->commentsLoaded; }, 20));
    // The same position that held variant 7 for a good holds variant 1 for a notice, and the place
    // is shown behind its "丢失地点:" prefix.
    if (auto summary = variant(notice->cellForRowAtIndexPath(*notice->table, {0, 1}), 1)) {
        EXPECT_EQ(text(summary->titleLabel), "丢失校园卡一张");
        EXPECT_EQ(text(summary->findAndLostPlaceLabel), "丢失地点:二教三楼");
        EXPECT_FALSE(summary->typeImage.expired());
    }
}

} // namespace
} // namespace pellak
