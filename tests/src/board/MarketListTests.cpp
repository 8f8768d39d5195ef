// The market list's requests against a scripted server: a reply for a filter or search left
// behind is dropped, whatever order the replies come in; one load of older goods is in flight at
// a time, and a page delivered twice is shown once; pages after the last plain good or by the
// counter once a sort order is chosen; a failed page shows the failed row and is asked again.

#include "Entity/MarketEntity.h"
#include "app/BSNavigationController.h"
#include "board/BoardCommon.h"
#include "board/MarketLists.h"
#include "kit/testing/UI.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TextField.h"
#include "kit/ui/Window.h"
#include "net/Object+PortAPI.h"
#include "src/app/AppFixture.h"
#include "support/SignIn.h"
#include "support/StandIn.h"
#include "widgets/MyMBProgressHUD.h"
#include "widgets/PagedList.h"

#include <gtest/gtest.h>

namespace pellak {
namespace {

using Page = MarketGoodsList::GoodsPage;

struct Pending {
    kit::Value params;
    std::function<void(const Page&)> success;
    std::function<void()> failure;
};

std::shared_ptr<MarketEntity> goodsOf(int id, bool recommend = false) {
    auto goods = MarketEntity::create();
    goods->idNumber = std::to_string(id);
    goods->name = "物品" + std::to_string(id);
    goods->price = "10";
    goods->recommend = recommend;
    return goods;
}

Page page(std::initializer_list<int> ids) {
    Page rows;
    for (int id : ids) {
        rows.push_back(goodsOf(id));
    }
    return rows;
}

Page fullPage(int from, int pinned = 0) {
    Page rows;
    for (int id = from; id > from - 10; --id) {
        rows.push_back(goodsOf(id, id == pinned));
    }
    return rows;
}

class MarketListTest : public kit::testing::StandInTest {
protected:
    void SetUp() override {
        StandInTest::SetUp();
        NetworkObject::reset();
        testing::resetShellState();
        MyMBProgressHUD::reset();
        // The boards are read by a signed-in user: the stand-in answers no one else.
        ASSERT_NO_FATAL_FAILURE(testing::signIn(testing::kStudent));
        market = kit::create<MarketMainCon>();
        window = kit::create<kit::Window>(kit::Screen::main().bounds());
        window->setRootViewController(kit::create<BSNavigationController>(market));
        window->makeKeyAndVisible();
        ASSERT_TRUE(kit::testing::runUntil([&] { return market->list()->loaded() && market->datasDic; }, 20));
        kit::testing::runUntilIdle();
        // From here on the test answers the list requests itself.
        market->fetch = [this](const kit::Value& params, std::function<void(const Page&)> ok,
                               std::function<void()> fail) {
            pending.push_back({params, std::move(ok), std::move(fail)});
        };
    }
    void TearDown() override {
        pending.clear();
        window->setRootViewController(nullptr);
        window.reset();
        market.reset();
        MyMBProgressHUD::reset();
        testing::resetShellState();
        StandInTest::TearDown();
    }
    std::vector<std::string> ids() const {
        std::vector<std::string> out;
        for (const auto& goods : market->goods()) {
            out.push_back(goods->idNumber.value_or(""));
        }
        return out;
    }
    // Shows the last row as the table would while the user scrolls to it.
    void reachBottom() {
        auto& table = *market->table;
        const auto rows = market->numberOfRowsInSection(table, 0);
        market->willDisplayCell(table, nullptr, {0, rows - 1});
    }

    std::shared_ptr<MarketMainCon> market;
    std::shared_ptr<kit::Window> window;
    std::vector<Pending> pending;
};

TEST_F(MarketListTest, TheSeededMarketFillsTheFirstPageWithItsLoadingRow) {
    // Ten goods: five rows and the loading row.
    EXPECT_EQ(market->goods().size(), 10u);
    EXPECT_EQ(market->numberOfRowsInSection(*market->table, 0), 6u);
    EXPECT_EQ(market->datasType.front(), "全部");
}

TEST_F(MarketListTest, RepliesOfAnOlderFilterOrSearchAreDropped) {
    struct Case {
        const char* name;
        bool newerFirst;
        bool olderFails;
    };
    const Case cases[] = {
        {"in order", false, false},
        {"newer answers first", true, false},
        {"older fails after the newer", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pending.clear();
        market->queryWord = "旧";
        market->initData();
        market->queryWord = "新";
        market->initData();
        ASSERT_EQ(pending.size(), 2u);
        EXPECT_EQ(pending[0].params["searchWord"].stringValue(), "旧");
        EXPECT_EQ(pending[1].params["searchWord"].stringValue(), "新");
        auto older = pending[0];
        auto newer = pending[1];
        const auto toastsBefore = kit::testing::toastHistory().size();
        if (c.newerFirst) {
            newer.success(page({7, 6}));
        }
        if (c.olderFails) {
            older.failure();
        } else {
            older.success(fullPage(99));
        }
        if (!c.newerFirst) {
            newer.success(page({7, 6}));
        }
        kit::testing::runUntilIdle();
        EXPECT_EQ(ids(), (std::vector<std::string>{"7", "6"}));
        EXPECT_FALSE(market->baseMoreLoad);
        EXPECT_EQ(kit::testing::toastHistory().size(), toastsBefore);
    }
}

TEST_F(MarketListTest, SearchingAndFilteringTakeTheTopOfTheScreenAndGiveItBack) {
    auto navigation = market->navigationController();
    ASSERT_TRUE(navigation);
    kit::Application::shared().layoutWindows();
    const auto list = market->table->frame();
    const auto listOnScreen = market->table->convertRectTo(market->table->bounds(), nullptr);
    ASSERT_FALSE(navigation->isNavigationBarHidden());
    ASSERT_EQ(market->searchView->frame().y(), 0);

    auto expectRaised = [&] {
        EXPECT_TRUE(navigation->isNavigationBarHidden());
        EXPECT_TRUE(market->barRaised());
        // The bar sits under the status bar; the list below it, 44 points taller on screen.
        EXPECT_EQ(market->searchView->convertRectTo(market->searchView->bounds(), nullptr).y(), 20);
        const auto raised = market->table->convertRectTo(market->table->bounds(), nullptr);
        EXPECT_EQ(raised.y(), 64);
        EXPECT_EQ(raised.height(), listOnScreen.height() + 44);
        EXPECT_EQ(market->filterView->frame().y(), market->table->frame().y());
    };
    auto expectBack = [&] {
        EXPECT_FALSE(navigation->isNavigationBarHidden());
        EXPECT_FALSE(market->barRaised());
        EXPECT_EQ(market->searchView->frame().y(), 0);
        EXPECT_EQ(market->table->frame(), list);
    };

    // Searching: the field edited.
    ASSERT_TRUE(kit::testing::tap(market->searchTextField));
    kit::Application::shared().layoutWindows();
    EXPECT_TRUE(market->searchTextField->isFirstResponder());
    expectRaised();
    EXPECT_EQ(market->filterBuuton->titleForState(kit::ControlStateNormal), "搜索");
    // The keyboard going away leaves search mode, and sends nothing.
    const auto sent = pending.size();
    window->endEditing(true);
    kit::testing::runUntilIdle();
    kit::Application::shared().layoutWindows();
    expectBack();
    EXPECT_EQ(pending.size(), sent);

    // Filtering: the filter button opens the panel with its own bar.
    market->filterButtonClick();
    kit::Application::shared().layoutWindows();
    expectRaised();
    EXPECT_TRUE(market->filterOpen());
    EXPECT_TRUE(kit::testing::findLabel(market->searchView, "筛选"));
    ASSERT_TRUE(kit::testing::tap(market->searchView->viewWithTag(BoardSearchBar::kBackTag)));
    kit::Application::shared().layoutWindows();
    expectBack();
    EXPECT_FALSE(market->filterOpen());
}

TEST_F(MarketListTest, OneLoadOfOlderGoodsAtATimeAndAPageShownOnce) {
    market->initData();
    ASSERT_EQ(pending.size(), 1u);
    pending[0].success(fullPage(80, 80));
    pending.clear();
    reachBottom();
    reachBottom();
    kit::testing::advance(1.1);
    ASSERT_EQ(pending.size(), 1u);
    // Unsorted: after the last good the server did not pin, counter 0.
    EXPECT_EQ(pending[0].params["queriedId"].stringValue(), "71");
    EXPECT_EQ(pending[0].params["currentPageNo"].integerValue(), 0);
    EXPECT_EQ(pending[0].params["queryType"].integerValue(), 0);
    // The same goods twice in one reply (a page the server sent again) show once.
    pending[0].success(page({70, 69, 70, 69, 68, 67, 66, 65, 64, 63}));
    EXPECT_EQ(market->goods().size(), 18u);
    pending.clear();
    reachBottom();
    kit::testing::advance(1.1);
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].params["queriedId"].stringValue(), "63");
}

TEST_F(MarketListTest, ASortOrderPagesByTheCounterAndAFailedPageIsAskedAgain) {
    market->listOrder = "priceAsc";
    market->initData();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].params["queryType"].integerValue(), 1);
    pending[0].success(fullPage(50));
    pending.clear();
    reachBottom();
    kit::testing::advance(1.1);
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].params["currentPageNo"].integerValue(), 1);
    EXPECT_EQ(pending[0].params["queriedId"].stringValue(), "0");
    pending[0].failure();
    kit::testing::runUntilIdle();
    EXPECT_TRUE(market->baseMoreLoad);
    EXPECT_EQ(kit::testing::lastToast(), "加载数据失败");
    pending.clear();
    // The failed row waits for a tap; the tap asks for the same page.
    reachBottom();
    kit::testing::advance(1.1);
    EXPECT_TRUE(pending.empty());
    const auto rows = market->numberOfRowsInSection(*market->table, 0);
    market->didSelectRowAtIndexPath(*market->table, {0, rows - 1});
    reachBottom();
    kit::testing::advance(1.1);
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].params["currentPageNo"].integerValue(), 1);
    // A short page ends the list: no loading row.
    pending[0].success(page({40, 39}));
    EXPECT_EQ(market->numberOfRowsInSection(*market->table, 0), 6u);
}

} // namespace
} // namespace pellak
