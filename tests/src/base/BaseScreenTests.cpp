// The base screen's frame (title label, guide picture, tagged helper views, load-more cell, the
// coach marks leaving with the home screen), its openers of users and chats, and its input bar.

#include "base/BSViewController.h"

#include "CoreLib/MessageAlert.h"
#include "Entity/CircleUserVO.h"
#include "Entity/CommentEntity.h"
#include "Entity/ModuleVO.h"
#include "Entity/UserInfoEntity.h"
#include "base/Gates.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/graphics/Image.h"
#include "kit/testing/UI.h"
#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ScreenRegistry.h"
#include "kit/ui/TableView.h"
#include "kit/ui/Window.h"
#include "util/UITapGestureRecognizerMy.h"
#include "widgets/GradualColorLayerTool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pellak {
namespace {

// A screen standing for one another part of the app opens by name.
class NamedScreen : public kit::ViewController {
public:
    // The name given here comes back from className, which is how the tests tell which screen was
    // opened.
    explicit NamedScreen(std::string name) : name_(std::move(name)) {}
    std::string className() const override { return name_; }

private:
    std::string name_;
};

class BaseScreenTest : public kit::testing::UITest {
protected:
    void SetUp() override {
        kit::testing::UITest::SetUp();
        for (const char* name :
             {"WebViewCon", "OtherHomeCon", "ZBChatViewController", "VornWebViewController"}) {
            // The factory runs after this loop has ended. It captures the pointer by value, and
            // the pointer leads to a string literal, so the name is still valid then.
            kit::ScreenRegistry::shared().registerScreen(name,
                                                         [name] { return kit::create<NamedScreen>(name); });
        }
        // The manager is shared by the whole process. Resetting it keeps the switches one test
        // turned off from reaching the next, which expects them on at its start.
        kit::KeyboardManager::resetSharedManager();
        screen = kit::create<BSViewController>();
        stack = kit::create<kit::NavigationController>(screen);
        show(stack);
    }
    void TearDown() override {
        // Tests install hooks that capture their own local variables by reference. Those locals
        // are gone once the test body ends, so the hooks are emptied before anything else can call
        // them.
        baseHooks() = {};
        gates::gateHooks() = {};
        // The list has to match the one in SetUp; a name added there but not here would stay
        // registered for later tests.
        for (const char* name :
             {"WebViewCon", "OtherHomeCon", "ZBChatViewController", "VornWebViewController"}) {
            kit::ScreenRegistry::shared().unregisterScreen(name);
        }
        kit::testing::UITest::TearDown();
    }
    static kit::UserDefaults& defaults() { return kit::UserDefaults::standard(); }
    // Counts direct subviews of the screen. A lookup by tag returns a single view and would hide a
    // duplicate, while a count of 2 shows it.
    std::size_t tagged(int tag) const {
        std::size_t count = 0;
        for (const auto& view : screen->view()->subviews()) {
            count += view->tag == tag ? 1 : 0;
        }
        return count;
    }
    std::shared_ptr<BSViewController> screen;
    std::shared_ptr<kit::NavigationController> stack;
};

// The colour is taken when the label is first made: the second call changes the text to the new
// title but leaves the label red. A title set without a colour gets a white label and can also be
// read back through title().
TEST_F(BaseScreenTest, TheTitleLabelKeepsItsFirstColour) {
    screen->setTitle("首页", kit::Color::redColor());
    screen->setTitle("第二", kit::Color::blueColor());
    auto label = std::dynamic_pointer_cast<kit::Label>(screen->navigationItem()->titleView());
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "第二");
    EXPECT_EQ(label->textColor(), kit::Color::redColor());

    auto other = kit::create<BSViewController>();
    other->setTitle(std::optional<std::string>("设置"));
    auto white = std::dynamic_pointer_cast<kit::Label>(other->navigationItem()->titleView());
    ASSERT_TRUE(white);
    EXPECT_EQ(white->textColor(), kit::Color::whiteColor());
    EXPECT_EQ(other->title(), "设置");
}

TEST_F(BaseScreenTest, TheTitleWithAButtonStaysWithinItsWidths) {
    int taps = 0;
    // Sixty wide letters and more text behind them are far too long for the bar, so the width
    // limits are really put to use.
    screen->setContronllerTitleView(std::string(60, 'W') + "很长的标题很长的标题很长的标题", nullptr, nullptr,
                                    [&] { ++taps; });
    auto container = screen->navigationItem()->titleView();
    ASSERT_TRUE(container);
    ASSERT_EQ(container->subviews().size(), 2u);
    EXPECT_LE(container->subviews()[0]->frame().width(), 180);
    EXPECT_LE(container->frame().width(), 200);
    auto button = std::dynamic_pointer_cast<kit::Button>(container->subviews()[1]);
    ASSERT_TRUE(button);
    // The button starts where the first view's width ends, so a title cut at 180 leaves at most 20
    // of the container's 200 for it.
    EXPECT_EQ(button->frame().x(), container->subviews()[0]->frame().width());
    button->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
    EXPECT_EQ(taps, 1);
}

TEST_F(BaseScreenTest, TheBarCarriesTheGradient) {
    const auto bar = stack->navigationBar();
    EXPECT_TRUE(bar->barTintColor());
    EXPECT_FALSE(bar->isTranslucent());
    // The tint is cleared first; otherwise the last check would pass on the colour set earlier,
    // without the notification having done anything.
    bar->setBarTintColor(std::nullopt);
    kit::NotificationCenter::defaultCenter().post("ThemeDidChangeNotification");
    EXPECT_TRUE(bar->barTintColor());
}

TEST_F(BaseScreenTest, TheGuidePictureShowsOnceAndFadesAway) {
    screen->hideGuideImage(); // nothing to hide
    auto picture = kit::Image::imageWithColor(kit::Color::blueColor(), {4, 4});
    screen->showGuideImage(picture);
    screen->showGuideImage(picture);
    std::size_t count = 0;
    // The picture is looked for in the navigation controller's view, not in the screen's own, and
    // counted so that a second one from the repeated call would show.
    for (const auto& view : stack->view()->subviews()) {
        count += view->tag == BSViewController::kGuidePictureTag ? 1 : 0;
    }
    EXPECT_EQ(count, 1u);
    auto guide = stack->view()->viewWithTag(BSViewController::kGuidePictureTag);
    EXPECT_EQ(guide->alpha(), 1);
    kit::testing::tap(guide);
    // Half a second of test time must be enough for the picture to fade and also leave the view
    // tree, not just turn transparent.
    kit::testing::advance(0.5);
    EXPECT_FALSE(stack->view()->viewWithTag(BSViewController::kGuidePictureTag));
}

TEST_F(BaseScreenTest, TaggedHelperViewsComeOnceAndGoQuietly) {
    screen->removeViewMy();
    // Both calls use the same tag for their view, so the two together must leave one view and not
    // two stacked ones.
    screen->reLoadRUL(kit::Rect(0, 0, 320, 300));
    screen->noThing(kit::Rect(0, 0, 320, 300));
    EXPECT_EQ(tagged(BSViewController::kReloadViewTag), 1u);

    screen->setStatuBars(false); // none there
    // The strip takes its colour from this stored hex text: ff0000 becomes red 1, green 0, blue 0,
    // with full opacity.
    defaults().setObject(kit::Value("#ff0000"), "navDefaultColor");
    screen->setStatuBars(true);
    auto strip = screen->view()->viewWithTag(BSViewController::kStatusStripTag);
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->frame(), kit::Rect(0, 0, 320, 20));
    EXPECT_EQ(strip->backgroundColor(), kit::Color(1, 0, 0, 1));
    screen->setStatuBars(false);
    EXPECT_EQ(tagged(BSViewController::kStatusStripTag), 0u);

    screen->hiddenMessageButton(); // none there
    screen->createMessageButton();
    auto button = screen->view()->viewWithTag(BSViewController::kMessageButtonTag);
    ASSERT_TRUE(button);
    // On the 320 x 568 screen this comes to x = 260 and y = 451, so the button keeps 10 from the
    // right edge and its bottom lies at 501.
    EXPECT_EQ(button->frame(), kit::Rect(320 - 50 - 10, 568 - 3 - 50 - 64, 50, 50));
    screen->hiddenMessageButton();
    // Hiding keeps the button in place, so the same object is checked again after it is shown.
    EXPECT_TRUE(button->isHidden());
    screen->showMessageButton();
    EXPECT_FALSE(button->isHidden());

    int backs = 0;
    screen->addTempNavBarWithLeftButton([&] { ++backs; });
    auto bar = screen->view()->viewWithTag(BSViewController::kTempNavBarTag);
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->frame(), kit::Rect(0, 0, 320, 64));
    auto back = std::dynamic_pointer_cast<kit::Button>(bar->subviews().at(0));
    ASSERT_TRUE(back);
    // The bar's 64 are the 20 of the status strip and 44 below it; the back button starts at 20
    // and fills the rest of the height.
    EXPECT_EQ(back->frame(), kit::Rect(0, 20, 44, 44));
    back->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
    EXPECT_EQ(backs, 1);
    screen->removeTempNavBar();
    // The second call finds no bar and must pass without effect.
    screen->removeTempNavBar();
    EXPECT_EQ(tagged(BSViewController::kTempNavBarTag), 0u);

    // This one needs no screen: it returns a line one point high across the full width at the
    // given height, and the test adds it to no view.
    auto line = BSViewController::createSpaiderView(40);
    EXPECT_EQ(line->frame(), kit::Rect(0, 40, 320, 1));
    EXPECT_EQ(line->image(), kit::Image::named("spadier"));
}

// The flag baseMoreLoad picks the form of the cell. The two forms carry different reuse
// identifiers, so a table that reuses cells by identifier does not hand out a failed cell where a
// loading one is wanted. Without a colour the cell is white.
TEST_F(BaseScreenTest, LoadMoreCellsByState) {
    auto table = kit::create<kit::TableView>(kit::Rect(0, 0, 320, 400));
    auto plain = std::dynamic_pointer_cast<TableMoreCell>(screen->createMoreCell(table, std::nullopt));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->reuseIdentifier(), "TableMoreCell");
    EXPECT_EQ(plain->backgroundColor(), kit::Color::whiteColor());
    EXPECT_EQ(plain->selectionStyle, kit::TableViewCellSelectionStyle::None);
    ASSERT_TRUE(plain->loadActivity);
    EXPECT_TRUE(plain->loadActivity->isAnimating());
    screen->baseMoreLoad = true;
    auto failed =
        std::dynamic_pointer_cast<TableMoreCell>(screen->createMoreCell(table, kit::Color::redColor()));
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->reuseIdentifier(), "TableMoreCell1");
    EXPECT_EQ(failed->backgroundColor(), kit::Color::redColor());
    // The failed form says so in words and shows no spinner, which would promise a reply.
    EXPECT_EQ(failed->textLabel()->text().value_or(""), "加载数据失败");
    // The failed cell still owns its indicator, so the pointer can be used, but the indicator sits
    // in no view. The loading cell made earlier keeps its own on show.
    ASSERT_TRUE(failed->loadActivity);
    EXPECT_FALSE(failed->loadActivity->superview());
    EXPECT_TRUE(plain->loadActivity->superview());
}

TEST_F(BaseScreenTest, ProfileNotificationsReachTheirHooks) {
    class Profile : public BSViewController {
    public:
        // Each hook counts its runs. A single total is checked after the calls and the posts, so a
        // hook run by both would show as 2.
        int heads = 0, names = 0, phones = 0;
        void updateUserHeadImage() override { ++heads; }
        void updateNickNameString() override { ++names; }
        void updateTelPhoneString() override { ++phones; }
    };
    auto profile = kit::create<Profile>();
    profile->updateHeadImage();
    profile->updateNickName();
    profile->updateTelPhone();
    auto& center = kit::NotificationCenter::defaultCenter();
    // Only the picture and the nickname are posted here. The phone hook must reach its count of 1
    // with no notification from the test.
    center.post("UpdateUserHeadImageNotification");
    center.post("UpdateNickNameStringNotification");
    EXPECT_EQ(profile->heads, 1);
    EXPECT_EQ(profile->names, 1);
    EXPECT_EQ(profile->phones, 1);
    profile->unregisterAsObserver();
    // Posted once more after unregistering; the count staying at 1 shows that the observer is
    // really gone.
    center.post("UpdateNickNameStringNotification");
    EXPECT_EQ(profile->names, 1);
}

TEST_F(BaseScreenTest, CoachMarksLeaveWhenAnotherScreenAppears) {
    class Home : public BSViewController {
    public:
        // This answer is what sets the home screen apart: the overlay outlives its appearance, but
        // not that of the plain base screen pushed afterwards.
        bool keepsCoachMarks() const override { return true; }
    };
    class Delegate : public kit::ApplicationDelegate {
    public:
        std::shared_ptr<kit::Window> appWindow;
        // Hands out the test window, the same one the tagged overlay is added to.
        std::shared_ptr<kit::Window> window() const override { return appWindow; }
    };
    auto delegate = std::make_shared<Delegate>();
    delegate->appWindow = window();
    kit::Application::shared().setDelegate(delegate);
    auto overlay = kit::create<kit::View>(window()->frame());
    overlay->tag = BSViewController::kCoachMarksTag;
    window()->addSubview(overlay);
    stack->pushViewController(kit::create<Home>(), false);
    // The push is not animated, but the appearance calls are still given time to run before the
    // overlay is checked.
    kit::testing::runUntilIdle();
    EXPECT_EQ(overlay->superview(), window());
    stack->pushViewController(kit::create<BSViewController>(), false);
    kit::testing::runUntilIdle();
    EXPECT_EQ(overlay->superview(), nullptr);
    // The application object is shared between tests, so the delegate, which holds the window, is
    // taken off again.
    kit::Application::shared().setDelegate(nullptr);
}

// ---- Openers -----------------------------------------------------------------------------------

TEST_F(BaseScreenTest, OwnPageOpensOnlineAndNothingOffline) {
    defaults().setObject(kit::Value("42"), "userIdNumber");
    bool online = false;
    // The hook reads the local variable by reference, so setting it to true further down brings
    // the network back without installing a new hook.
    baseHooks().isReachable = [&] { return online; };
    auto tap = kit::create<UITapGestureRecognizerMy>();
    // The same id as the stored user's, which makes this the own page. It is presented in a
    // navigation controller of its own, while another user's page is pushed on the stack.
    tap->userId = "42";
    screen->showOtherHome(*tap);
    // Time passes before the negative check, so a page that opened late would be caught too.
    kit::testing::advance(1);
    EXPECT_FALSE(screen->presentedViewController());
    EXPECT_EQ(kit::testing::lastToast(), BSViewController::kNoNetwork);

    online = true;
    screen->showOtherHome(*tap);
    kit::testing::advance(1);
    auto presented = std::dynamic_pointer_cast<kit::NavigationController>(screen->presentedViewController());
    ASSERT_TRUE(presented);
    auto page = presented->viewControllers().front();
    EXPECT_EQ(page->className(), "WebViewCon");
    EXPECT_EQ(page->attached("webUrl").integerValue(), 2);
    EXPECT_FALSE(page->attached("isShowNav").boolValue());
    EXPECT_EQ(page->attached("otherId").description(), "42");
}

// Three ways lead to the same page: a tap carrying a comment, a user record, and an avatar. In all
// three the page receives a CommentEntity, whatever the source was.
TEST_F(BaseScreenTest, AnotherUserFromACommentOrARecord) {
    defaults().setObject(kit::Value("42"), "userIdNumber");
    auto comment = std::make_shared<CommentVO>();
    comment->idNumber = "9";
    comment->userId = "7";
    comment->nickname = "小明";
    comment->gmtCreate = "2025-12-01 10:00:00";
    comment->text = "不错";
    comment->header = "http://pic/7.png";
    auto tap = kit::create<UITapGestureRecognizerMy>();
    tap->userId = "7";
    tap->type = 1;
    tap->commentEntity = comment;
    screen->showOtherHome(*tap);
    kit::testing::advance(1);
    auto page = stack->topViewController();
    ASSERT_EQ(page->className(), "OtherHomeCon");
    EXPECT_TRUE(page->hidesBottomBarWhenPushed);
    auto card = page->attached("commentEntity").objectAs<CommentEntity>();
    ASSERT_TRUE(card);
    // The ids are text in the comment and numbers in the card: "9" becomes 9 and "7" becomes 7.
    // The other fields move to new names, such as gmtCreate to showTime and header to userPic.
    EXPECT_EQ(card->commentId, 9);
    EXPECT_EQ(card->userId, 7);
    EXPECT_EQ(card->userName, "小明");
    EXPECT_EQ(card->showTime, "2025-12-01 10:00:00");
    EXPECT_EQ(card->content, "不错");
    EXPECT_EQ(card->userPic, "http://pic/7.png");
    // Back to the root before the next opener; otherwise the page left on top has the expected
    // class name and the next check could pass without a new page.
    stack->popToRootViewController(false);
    kit::testing::runUntilIdle();

    auto user = std::make_shared<UserInfoEntity>();
    user->userId = "8";
    user->name = "小红";
    user->headImg = "http://pic/8.png";
    screen->showOtherHomeByUserInfo(user);
    kit::testing::advance(1);
    page = stack->topViewController();
    ASSERT_EQ(page->className(), "OtherHomeCon");
    EXPECT_EQ(page->attached("type").integerValue(), 1);
    card = page->attached("commentEntity").objectAs<CommentEntity>();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->userId, 8);
    EXPECT_EQ(card->userName, "小红");
    stack->popToRootViewController(false);
    kit::testing::runUntilIdle();

    // An avatar made to open its user.
    auto avatar = kit::create<kit::ImageView>(kit::Rect(10, 100, 40, 40));
    // The avatar has to be in the shown view, since the test opens the page with a tap and not by
    // calling the handler.
    screen->view()->addSubview(avatar);
    screen->showUserInfo(avatar, "11", "阿强", "http://pic/11.png");
    EXPECT_TRUE(avatar->userInteractionEnabled);
    ASSERT_TRUE(kit::testing::tap(avatar));
    kit::testing::advance(1);
    page = stack->topViewController();
    ASSERT_EQ(page->className(), "OtherHomeCon");
    card = page->attached("commentEntity").objectAs<CommentEntity>();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->userId, 11);
    EXPECT_EQ(card->userName, "阿强");
}

// A message to oneself ends in a toast. For another user the ids returned by prepareChat are
// passed to markMessagesSeen, the stored unseen count drops by their number, and one notification
// of each kind goes out.
TEST_F(BaseScreenTest, ChatOpensOnTheNextTurnAndMarksItsMessagesSeen) {
    defaults().setObject(kit::Value("42"), "userIdNumber");
    screen->toSendMessage("42", std::nullopt, std::nullopt, std::nullopt);
    kit::testing::advance(1);
    EXPECT_FALSE(screen->presentedViewController());
    EXPECT_EQ(kit::testing::lastToast(), BSViewController::kNoSelfMessage);

    std::vector<std::string> seen;
    // Only user 7 has waiting messages, so the ids seen later also show that the right user id
    // reached the hook.
    baseHooks().prepareChat = [](const std::string& otherId, const std::shared_ptr<kit::ViewController>&) {
        return otherId == "7" ? std::vector<std::string>{"m1", "m2"} : std::vector<std::string>{};
    };
    baseHooks().markMessagesSeen = [&](const std::vector<std::string>& ids) { seen = ids; };
    defaults().setInteger(5, "noSeeMessageLocation");
    int resends = 0, tabUpdates = 0;
    auto& center = kit::NotificationCenter::defaultCenter();
    center.addObserver("ReSendMessage", nullptr, [&](const kit::Notification&) { ++resends; });
    center.addObserver("UpdateTabBarView", nullptr, [&](const kit::Notification&) { ++tabUpdates; });
    screen->toSendMessage("7", "http://pic/7.png", "小明", "b1");
    EXPECT_FALSE(screen->presentedViewController()); // not before the next turn
    kit::testing::advance(1);
    auto presented = std::dynamic_pointer_cast<kit::NavigationController>(screen->presentedViewController());
    ASSERT_TRUE(presented);
    auto chat = presented->topViewController();
    EXPECT_EQ(chat->className(), "ZBChatViewController");
    EXPECT_EQ(chat->attached("type").description(), "chat");
    EXPECT_EQ(chat->attached("userName").description(), "小明");
    EXPECT_EQ(seen, (std::vector<std::string>{"m1", "m2"}));
    // Five were stored and two ids came back from the hook, so 5 - 2 = 3 remain.
    EXPECT_EQ(defaults().integerForKey("noSeeMessageLocation"), 3);
    EXPECT_EQ(resends, 1);
    EXPECT_EQ(tabUpdates, 1);
}

// ---- Input bar ---------------------------------------------------------------------------------

TEST_F(BaseScreenTest, OneInputBarWhileShownAndTheKeyboardManagerOff) {
    auto manager = kit::KeyboardManager::sharedManager();
    screen->hiddenCustomTextView(); // no bar: nothing
    screen->removeCustomTextView();
    // Removing a bar that was not there must leave the manager on. This also confirms the starting
    // state that the later checks compare with.
    EXPECT_TRUE(manager->enable);
    screen->showCustomTextViewWithDelegate(screen);
    auto bar = screen->keybord;
    ASSERT_TRUE(bar);
    EXPECT_FALSE(manager->enable);
    EXPECT_FALSE(manager->enableAutoToolbar);
    screen->showCustomTextViewWithDelegate(screen);
    // A second call while the bar is shown must return to the same object, so text or a nickname
    // already in it is not lost.
    EXPECT_EQ(screen->keybord, bar);
    screen->openWithCustomText("小明");
    EXPECT_EQ(bar->nickName, "小明");
    screen->removeCustomTextView();
    EXPECT_FALSE(screen->keybord);
    EXPECT_TRUE(manager->enable);
    EXPECT_TRUE(manager->enableAutoToolbar);
    // Switched off by hand, so that a second removal which turned the manager on again would be
    // noticed.
    manager->enable = false;
    screen->removeCustomTextView(); // the second does nothing
    EXPECT_FALSE(manager->enable);
    EXPECT_EQ(screen->customKeyBordCanEidit(), true);
}

// ---- Gates -------------------------------------------------------------------------------------

TEST_F(BaseScreenTest, AScreensAuthenticationAlertLeadsToTheBindingPage) {
    // An undergraduate not yet authenticated, at a school that supports binding undergraduates.
    defaults().setObject(kit::Value(std::int64_t(2)), "userType");
    defaults().setObject(kit::Value(std::int64_t(0)), "authed");
    defaults().setObject(kit::Value(kit::Array{kit::Value("2")}), "system");
    // Only the configured module's page carries this address, with a webUrl of 0. The other two
    // gates expect 14 and an empty address.
    gates::gateHooks().authenticationPageURL = [] { return std::string("http://edu.example/auth.html"); };
    struct Case {
        const char* gate;
        std::function<bool()> check;
        long webUrl;
        const char* address;
    };
    // The checks are stored as functions and run inside the loop, since each one raises an alert
    // that has to be answered before the next gate is tried.
    const Case cases[] = {
        {"a comment bar", [&] { return screen->privillegateCheck(12); }, 14, ""},
        {"a records feature", [&] { return screen->newPrivillegateCheck(4); }, 14, ""},
        {"a configured module", [&] { return PrivillgateTool::privillgate(ModuleVO::create(), screen); }, 0,
         "http://edu.example/auth.html"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gate);
        EXPECT_FALSE(c.check());
        kit::testing::advance(1);
        std::shared_ptr<MessageAlert> alert;
        // Every window is searched, so the test does not depend on which one holds the alert. The
        // isShow condition skips an alert from an earlier round that is still in a view tree but
        // no longer shown.
        for (const auto& window : kit::Application::shared().windows()) {
            if (!alert) {
                alert = kit::testing::findView<MessageAlert>(window,
                                                             [](const MessageAlert& a) { return a.isShow; });
            }
        }
        ASSERT_TRUE(alert);
        // The gate itself only refuses and shows the alert; the page is opened by this button.
        ASSERT_TRUE(kit::testing::tap(kit::testing::findButton(alert, "去认证")));
        kit::testing::advance(1);
        auto presented =
            std::dynamic_pointer_cast<kit::NavigationController>(screen->presentedViewController());
        ASSERT_TRUE(presented);
        auto page = presented->viewControllers().front();
        EXPECT_EQ(page->className(), "VornWebViewController");
        EXPECT_EQ(page->attached("webUrl").integerValue(), c.webUrl);
        EXPECT_EQ(page->attached("urlString").stringValue(), std::string(c.address));
        EXPECT_FALSE(page->attached("isShowNav").boolValue());
        // The page is dismissed before the next round, so that the next presented page is the one
        // its own gate opened.
        screen->dismissViewController(false);
        kit::testing::advance(1);
    }
}

} // namespace
} // namespace pellak
