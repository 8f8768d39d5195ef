// The user centre: the record and its cache, the module grid's layout and lines, the panels'
// geometry, and the 我的 screen against the stand-in (cached state first, then the reply; taps).

#include "UserCentreFixture.h"

#include "Entity/ClickIOSVO.h"
#include "Entity/NewSingleCenterConVO.h"
#include "account/AccountNotifications.h"
#include "account/NewSingleCenterCon.h"
#include "account/NewSingleCenterViews.h"
#include "account/UserSettingCon.h"
#include "app/CanBeConfigureTool.h"
#include "base/BSViewController.h"
#include "kit/foundation/Json.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/ProgressHUD.h"
#include "kit/ui/ScrollView.h"

#include <gtest/gtest.h>

namespace pellak::testing {
namespace {

// ---- Record ---------------------------------------------------------------------------------------

class UserCentreModelTest : public kit::testing::Test {
protected:
    // The shared record outlives a test, so it is dropped before and after each one. The next call
    // to sharedConVO() then builds it afresh from whatever the defaults hold.
    void SetUp() override {
        kit::testing::Test::SetUp();
        NewSingleCenterConVO::resetShared();
    }
    void TearDown() override {
        NewSingleCenterConVO::resetShared();
        kit::testing::Test::TearDown();
    }
};

TEST_F(UserCentreModelTest, SharedRecordWithoutCacheHasNoModuleList) {
    // No cache leaves the module list null, while a cached record that lacks modules gives an
    // empty list, as checked below. Callers can thus tell "nothing known yet" from "no modules".
    EXPECT_FALSE(NewSingleCenterConVO::sharedConVO()->modules);
    // The call above has already built the shared record, so it must be dropped before a new cache
    // can be read.
    NewSingleCenterConVO::resetShared();
    kit::UserDefaults::standard().setObject(kit::json::parse(R"({"activeRank":"3"})"),
                                            NewSingleCenterConVO::kDefaultsKey);
    auto shared = NewSingleCenterConVO::sharedConVO();
    ASSERT_TRUE(shared->modules);
    EXPECT_TRUE(shared->modules->empty());
    EXPECT_EQ(shared->activeRank, "3");
}

TEST_F(UserCentreModelTest, ReplyIsCachedAndSharedByIdentity) {
    // Building from a reply has two side effects that the rest of the test relies on: it updates
    // the shared record and writes the reply to the defaults.
    const auto first = NewSingleCenterConVO::createNewSingleCenterConVOByDic(
        kit::json::parse(R"({"wallet":{"cash":"1.00"},"order":{"pendingPay":"2"},"activeRank":"5",
                             "modules":[{"name":"活动","count":"7"},{"name":"校园圈","count":"0"}]})"));
    auto shared = NewSingleCenterConVO::sharedConVO();
    // Identity, not equality: the shared record holds the very same wallet object and module list
    // as the one returned, not copies.
    EXPECT_TRUE(shared->wallet.sameObject(first->wallet));
    EXPECT_EQ(shared->modules, first->modules);
    ASSERT_EQ(first->modules->size(), 2u);
    EXPECT_EQ((*first->modules)[0]->modulevo->name, "活动");
    EXPECT_EQ((*first->modules)[0]->countForModuleType, "7");
    EXPECT_EQ(kit::UserDefaults::standard()
                  .objectForKey(NewSingleCenterConVO::kDefaultsKey)["activeRank"]
                  .stringValue(),
              "5");
    // A reply without panels takes them away from the shared record too.
    NewSingleCenterConVO::createNewSingleCenterConVOByDic(kit::json::parse(R"({"activeRank":"6"})"));
    // The pointer was fetched before the second reply, so these checks also show that the shared
    // record is updated in place and that holders of it see the change.
    EXPECT_TRUE(shared->wallet.isNil());
    EXPECT_TRUE(shared->order.isNil());
    EXPECT_TRUE(shared->modules->empty());
}

TEST_F(UserCentreModelTest, HostileRepliesBuildARecordWithoutFailing) {
    // Builds 500 nested arrays, to take the parser and the record through deep nesting.
    std::string deep(500, '[');
    deep += std::string(500, ']');
    // The cases cover a wrong type for the list, mixed entries inside it, wrong types for the
    // panels, deep nesting, and a zero byte inside a string. That last text is joined from
    // std::string pieces because a plain literal would end at the zero byte.
    const std::string cases[] = {R"({"modules":"text"})", R"({"modules":[1,null,"x",{"count":3}]})",
                                 R"({"wallet":[1],"order":"x","activeRank":null})",
                                 std::string(R"({"modules":)") + deep + "}",
                                 std::string(R"({"activeRank":"a)") + '\0' + "b\"}"};
    for (const auto& text : cases) {
        auto record = NewSingleCenterConVO::createNewSingleCenterConVOByDic(kit::json::parse(text));
        // Whatever the input, modules is a list and never null, so it can be walked without a
        // check. A panel is either nil or a dictionary; the array given as wallet must not get
        // through.
        ASSERT_TRUE(record->modules);
        EXPECT_TRUE(record->wallet.isNil() || record->wallet.isDictionary());
    }
}

// ---- Views ---------------------------------------------------------------------------------------

class GridAnswers : public NewSingleCenterListViewDataSource, public NewSingleCenterListViewDelegate {
public:
    // Seven tiles in three columns need three rows, the last with a single tile.
    std::int64_t count = 7;
    bool makesTiles = true;
    int done = 0;
    std::int64_t NewSingleCenterModuleViewCount() override { return count; }
    kit::Size NewSingleCenterModuleViewSize() override { return {100, 100}; }
    std::int64_t NewSingleCenterListViewColunmNumber() override { return 3; }
    std::shared_ptr<kit::View> NewSingleCenterListView(pellak::NewSingleCenterListView&,
                                                       std::int64_t) override {
        auto tile = kit::create<kit::View>();
        // The tag is the only thing that tells tiles from the separator lines, which are also
        // plain subviews of the grid.
        tile->tag = 1;
        return tile;
    }
    // Counts completions, so a test can tell a full reload from one that stopped early.
    void NewSingleCenterListViewReloadDone() override { ++done; }
};

// Takes every subview without the tile tag as a line and keeps the order of the subviews, which
// the expected list depends on: vertical lines first, then horizontal ones.
std::vector<kit::Rect> lineFrames(const std::shared_ptr<NewSingleCenterListView>& grid) {
    std::vector<kit::Rect> out;
    for (const auto& view : grid->subviews()) {
        if (view->tag != 1) {
            out.push_back(view->frame());
        }
    }
    return out;
}

TEST(UserCentreViews, GridPlacesTilesAndDrawsInnerLines) {
    auto answers = std::make_shared<GridAnswers>();
    // The height starts at 0 because the reload works it out: three rows of 100 give 300.
    auto grid = kit::create<NewSingleCenterListView>(kit::Rect(10, 50, 300, 0));
    grid->datasource = answers;
    grid->delegate = answers;
    grid->relodNewSingleCenterListView();
    EXPECT_EQ(grid->frame().height(), 300);
    EXPECT_EQ(answers->done, 1);
    // Lines are 1.5 thick and stop 10 short of each edge, hence 280 of 300. The first sits at 100
    // - 0.75 = 99.25, centred on the tile edge; the second is at twice that, 198.5, and so not
    // centred on 200.
    const std::vector<kit::Rect> expected{
        {99.25, 10, 1.5, 280}, {198.5, 10, 1.5, 280}, {10, 99.25, 280, 1.5}, {10, 198.5, 280, 1.5}};
    EXPECT_EQ(lineFrames(grid), expected);
    // Tiles come before lines among the subviews, so index 6 is the seventh tile: third row, first
    // column.
    EXPECT_EQ(grid->subviews()[6]->frame(), kit::Rect(0, 200, 100, 100));

    answers->count = 0;
    grid->relodNewSingleCenterListView();
    // Without tiles the grid keeps the height of one row. Only the two vertical lines remain,
    // which also shows that the earlier tiles and lines were removed, and the completion is still
    // reported.
    EXPECT_EQ(grid->frame().height(), 100);
    EXPECT_EQ(lineFrames(grid).size(), 2u);
    EXPECT_EQ(answers->done, 2);

    // Tiles to make but nobody to make them: the height stays, no completion, lines still drawn.
    auto lone = kit::create<NewSingleCenterListView>(kit::Rect(0, 0, 300, 40));
    // Only the data source is set: it gives the count and the sizes, while the tiles come from the
    // delegate.
    lone->datasource = answers;
    answers->count = 4;
    lone->relodNewSingleCenterListView();
    EXPECT_EQ(lone->frame().height(), 40);
    EXPECT_EQ(answers->done, 2);
    // Four tiles make two rows, so there are two vertical lines and one horizontal.
    EXPECT_EQ(lineFrames(lone).size(), 3u);
}

TEST(UserCentreViews, PanelRowsShareTheLowerTwoThirds) {
    auto wallet = kit::create<NewSingleCenterWalletView>(kit::Rect(0, 0, 150, 100));
    // The title takes a third of the height, 33.333. The other 66.667 less a line of 1 is split
    // between two rows: 65.667 / 2 = 32.833.
    EXPECT_NEAR(wallet->titleButton->frame().height(), 33.333, 0.001);
    EXPECT_NEAR(wallet->cashButton->frame().height(), 32.833, 0.001);
    // 105 is seven tenths of the panel's 150.
    EXPECT_EQ(wallet->cashButton->frame().width(), 105);
    // The second row starts below the title, the first row and the line of 1 between them, at
    // about 67.167.
    EXPECT_NEAR(wallet->qmBiLable->frame().y(), 33.333 + 1 + 32.833, 0.001);
    auto order = kit::create<NewSingleCenterOrderView>(kit::Rect(0, 0, 150, 100));
    // Two columns share the width less a line of 1: (150 - 1) / 2 = 74.5.
    EXPECT_EQ(order->emptyNumLable1->frame().width(), 74.5);
    EXPECT_EQ(order->emptyTipsLable2->text(), "待收货");
}

// ---- Screen --------------------------------------------------------------------------------------

class UserCentreScreenTest : public UserCentreTest {
protected:
    // Gives an empty string while the label has no attributed text, so a comparison fails with a
    // readable message instead of a crash.
    static std::string rankText(const std::shared_ptr<NewSingleCenterCon>& screen) {
        const auto& text = screen->liveNessLable()->attributedText();
        return text ? text->string() : std::string();
    }
    // The shared record is dropped before signing in, so each test starts from its own cache. The
    // hooks are saved and then replaced, which turns a tap into an entry in opened instead of a
    // new page.
    void SetUp() override {
        UserCentreTest::SetUp();
        NewSingleCenterConVO::resetShared();
        signIn();
        saved = clickRouterHooks();
        clickRouterHooks().openTapTarget = [this](const auto&, const std::shared_ptr<ClickIOSVO>& vo,
                                                  long kind) {
            // Link targets are noted as address, # and kind, typed pages as "page" and their
            // number. Both go into one list, so the order of the taps can be checked too.
            opened.push_back(vo->data.value_or("") + "#" + std::to_string(kind));
        };
        savedBase = baseHooks();
        baseHooks().openTypedPage = [this](const auto&, long type, const std::string&) {
            opened.push_back("page" + std::to_string(type));
        };
    }
    // The replaced hooks capture this fixture, so the saved ones go back before the base runs the
    // loop for the last time.
    void TearDown() override {
        clickRouterHooks() = saved;
        baseHooks() = savedBase;
        NewSingleCenterConVO::resetShared();
        UserCentreTest::TearDown();
    }
    ClickRouterHooks saved;
    BaseHooks savedBase;
    std::vector<std::string> opened;
};

TEST_F(UserCentreScreenTest, CachedStateShowsAtOnceThenTheReplyRebuilds) {
    defaults().setObject(
        kit::json::parse(R"({"order":{"pendingPay":"9","pendingReceive":"8"},"activeRank":"5",
                                              "modules":[]})"),
        NewSingleCenterConVO::kDefaultsKey);
    auto screen = kit::create<NewSingleCenterCon>();
    // Pushed directly and not through push(), which would run the loop and could let the reply
    // replace the cached state before it is checked.
    navigation->pushViewController(screen, false);
    // The cached record: an order panel in the right half, no wallet, the rank with the 5 in yellow.
    ASSERT_TRUE(screen->hasOrderView());
    // The wallet view exists even when it is not shown; having a superview is what tells whether
    // the panel is on the page.
    EXPECT_FALSE(screen->walletView()->superview());
    EXPECT_GT(screen->orderView()->frame().x(), 100);
    EXPECT_EQ(screen->orderView()->emptyNumLable1->text(), "9");
    EXPECT_EQ(rankText(screen), "全校活跃排名:第5名");
    const auto& rank = *screen->liveNessLable()->attributedText();
    // Characters are counted, not bytes: in 全校活跃排名:第5名 the digit has index 8, between 第 at 7 and 名
    // at 9. Both neighbours are checked so that the yellow covers the number alone.
    EXPECT_EQ(rank.attributesAt(8).foregroundColor, kit::Color::yellowColor());
    EXPECT_NE(rank.attributesAt(7).foregroundColor, kit::Color::yellowColor());
    EXPECT_NE(rank.attributesAt(9).foregroundColor, kit::Color::yellowColor());
    // The backing is sized from the labels, 20 wider than the rank and 8 taller than the title
    // beside it, so it has to follow when the rank gets longer.
    EXPECT_EQ(screen->liveNessBack()->frame().width(), screen->liveNessLable()->frame().width() + 20);
    EXPECT_EQ(screen->liveNessBack()->frame().height(), screen->mineLable()->frame().height() + 8);
    EXPECT_FALSE(MyMBProgressHUD::isShow());

    // The cached record had no wallet, so the wallet panel appearing is the sign that the reply
    // has been worked in.
    ASSERT_TRUE(kit::testing::runUntil([&] { return screen->walletView()->superview() != nullptr; }, 20));
    kit::testing::runUntilIdle();
    // The stand-in's reply: both panels, its rank, its modules.
    ASSERT_TRUE(screen->walletView()->superview());
    EXPECT_EQ(screen->walletView()->cashLable->text(), "86.50");
    EXPECT_EQ(rankText(screen), "全校活跃排名:第128名");
    // With both panels present the heading has to sit below them, and the scroll content has to
    // reach past the module list.
    EXPECT_GT(screen->mineLable()->frame().y(), screen->walletView()->frame().maxY());
    EXPECT_EQ(screen->listView()->subviews().empty(), false);
    EXPECT_GT(screen->backScrollView->contentSize().height, screen->listView()->frame().maxY());
}

// The user centre loads under an indicator of its own: the app's indicator, shown by another
// screen meanwhile, stays where it is and is not ended by the user centre's reply.
TEST_F(UserCentreScreenTest, ItsLoadingIndicatorIsItsOwn) {
    MyMBProgressHUD::show(std::string("正在删除"));
    const auto others = MyMBProgressHUD::current();
    ASSERT_TRUE(others);
    auto screen = kit::create<NewSingleCenterCon>();
    // Pushed without running the loop, so the request is still open and its indicator can be
    // inspected.
    navigation->pushViewController(screen, false);
    const auto own = kit::ProgressHUD::allHUDsForView(screen->view());
    ASSERT_EQ(own.size(), 1u);
    // The two must be different objects; sharing one would let either screen end the other's
    // indicator.
    EXPECT_NE(own[0], others);
    EXPECT_FALSE(own[0]->dimBackground());
    EXPECT_FALSE(own[0]->labelText());
    EXPECT_EQ(others->labelText(), std::optional<std::string>("正在删除"));

    ASSERT_TRUE(kit::testing::runUntil([&] { return screen->walletView()->superview() != nullptr; }, 20));
    kit::testing::runUntilIdle();
    EXPECT_TRUE(kit::ProgressHUD::allHUDsForView(screen->view()).empty());
    // The test still holds the indicator, so the object lives on; having no superview shows that
    // it was taken off the page.
    EXPECT_EQ(own[0]->superview(), nullptr);
    EXPECT_TRUE(MyMBProgressHUD::isShow()) << "the user centre's reply ended another screen's indicator";
    EXPECT_EQ(MyMBProgressHUD::current(), others);
    MyMBProgressHUD::hidden();
}

TEST_F(UserCentreScreenTest, LooksWholeOnANarrowScreen) {
    // 320 points wide: the amounts and the coin's title shrink into their room, and the grey of
    // the page shows between the panels.
    auto screen = push(kit::create<NewSingleCenterCon>());
    // The reply must be in before the look check, since the amounts it brings are the texts that
    // could be cut off.
    settle();
    ASSERT_EQ(screen->walletView()->cashLable->text(), "86.50");
    EXPECT_EQ(lookProblemsIn("NewSingleCenterCon"), std::vector<std::string>());
}

TEST_F(UserCentreScreenTest, TapsOpenTheirTargets) {
    auto screen = push(kit::create<NewSingleCenterCon>());
    // The wallet and order targets come with the reply, so tapping before it has arrived would
    // have nothing to open.
    settle();
    screen->clickWalletTitleBtn();
    screen->clickOrderTitleBtn();
    screen->goActive();
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_NE(opened[0].find("wallet.html#"), std::string::npos);
    EXPECT_NE(opened[1].find("orders.html#"), std::string::npos);
    // The activity tap goes through the other hook, which is why the entry carries a page type and
    // no address.
    EXPECT_EQ(opened[2], "page8");

    screen->goSetting();
    kit::testing::advance(1);
    EXPECT_EQ(navigation->topViewController()->className(), "UserSettingCon");
    // The settings screen loads its share picture on its own; a load still running when the
    // program ends would hold the screen past it.
    auto settings = std::dynamic_pointer_cast<UserSettingCon>(navigation->topViewController());
    ASSERT_TRUE(settings);
    EXPECT_TRUE(kit::testing::runUntil([&] { return settings->shareImage != nullptr; }, 20));
    // Going back first puts the user centre on top again before it opens the next screen.
    navigation->popViewController(false);
    screen->goUserInfoCon();
    kit::testing::advance(1);
    EXPECT_EQ(navigation->topViewController()->className(), "UserInfoCon");
}

TEST_F(UserCentreScreenTest, NoticesRefreshTheNamesAndCertification) {
    auto screen = push(kit::create<NewSingleCenterCon>());
    settle();
    auto head = screen->headView();
    EXPECT_EQ(head->realNameLable()->text(), "林小雨");
    EXPECT_EQ(head->authonLable()->text(), "已认证");
    // The real name ends 2.5 left of the centre line, the badge begins 5 to its right.
    EXPECT_DOUBLE_EQ(head->realNameLable()->frame().maxX(), head->frame().width() / 2 - 2.5);
    EXPECT_DOUBLE_EQ(head->authonLable()->frame().x(), head->frame().width() / 2 + 2.5);

    defaults().setObject(kit::Value("林小雨雨"), "name");
    defaults().setObject(kit::Value("雨后彩虹"), "nickName");
    defaults().setBool(false, "authed");
    // Keeps the current label alive, so the test can tell a replaced label from one whose text
    // merely changed.
    auto oldLabel = head->realNameLable();
    // The new values are written before the notice because the screen reads them when it arrives.
    // The checks follow without running the loop: the update happens during the post.
    kit::NotificationCenter::defaultCenter().post(account::kUpdateNickNameStringNotification);
    EXPECT_NE(head->realNameLable(), oldLabel);
    EXPECT_EQ(head->realNameLable()->text(), "林小雨雨");
    EXPECT_EQ(head->nickNameLable->text(), "雨后彩虹");
    EXPECT_EQ(head->authonLable()->text(), "未认证");
    // The replaced label must leave the view, or the old name would stay drawn behind the new one.
    EXPECT_FALSE(oldLabel->superview());
}

} // namespace
} // namespace pellak::testing
