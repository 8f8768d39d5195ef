/*
 * Runs the login screen: it builds the controls, checks the input, sends the login and then leads
 * the user on. isExti decides the way out: when it is off, the main tab screen becomes the
 * window's root; when it is on, leave() closes this screen and the caller hears of it through
 * TapBackBlock. The auto-login choice lives in the user defaults, and the screen moves its own
 * view to keep the password field clear of the keyboard.
 */
#include "account/LoginCon.h"

#include "CoreLib/Color+Custom.h"
#include "CoreLib/ViewController+HUD.h"
#include "account/RegisterFirstCon.h"
#include "app/AppDelegate.h"
#include "app/AppScreens.h"
#include "app/BSNavigationController.h"
#include "app/DefaultService.h"
#include "app/JPushObject.h"
#include "app/MainTabViewController.h"
#include "app/ScreenNames.h"
#include "app/ShellHooks.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Gestures.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ScreenRegistry.h"
#include "kit/ui/Window.h"
#include "net/LoginSession.h"
#include "net/Object+PortAPI.h"
#include "util/PellakUitlCommon.h"
#include "widgets/MyMBProgressHUD.h"

namespace pellak {

namespace {

kit::UserDefaults& loginScreenDefaults() {
    return kit::UserDefaults::standard();
}

void postLoginNotice(const char* name) {
    kit::NotificationCenter::defaultCenter().post(name);
}

void endLoginEditing() {
    if (auto window = kit::Application::shared().keyWindow()) {
        window->endEditing(true);
    }
}

} // namespace

std::shared_ptr<kit::Button> LoginCon::makeButton(const char* title, const kit::Rect& frame,
                                                  void (LoginCon::*action)()) {
    auto button = kit::create<kit::Button>(kit::ButtonType::Custom, frame);
    button->setTitle(std::string(title));
    // The button is kept by the screen and its view, so its action holds the screen only weakly; a
    // strong reference would form a cycle and keep the screen alive.
    button->addTarget(
        kit::ControlEventTouchUpInside,
        kit::weakly(sharedAs<LoginCon>(), [action](LoginCon& self, kit::Control&) { ((self).*action)(); }));
    view()->addSubview(button);
    return button;
}

void LoginCon::buildControls() {
    const double W = kit::Screen::main().bounds().width();
    const double left = 30;
    // On a screen 320 wide this leaves 260 between the margins. The two lower buttons then get
    // (260 - 10) / 2 = 125 each, and the second starts at 30 + 125 + 10 = 165 and ends at 290, the
    // right margin.
    const double width = W - 2 * left;
    auto root = view();
    root->setBackgroundColor(kit::Color::whiteColor());

    auto heading = kit::create<kit::Label>(kit::Rect(0, 120, W, 40));
    heading->setText(std::string("欢迎登录"));
    heading->setFont(kit::Font::boldSystemFont(22));
    heading->setTextAlignment(kit::TextAlignment::Center);
    root->addSubview(heading);

    phoneFieldView = kit::create<kit::TextField>(kit::Rect(left, 190, width, 44));
    // textFieldShouldReturn() tells the two fields apart by these tags.
    phoneFieldView->tag = kPhoneTag;
    phoneFieldView->setPlaceholder(std::string("请输入手机号"));
    phoneFieldView->keyboardType = kit::KeyboardType::NumberPad;
    passworldFieldView = kit::create<kit::TextField>(kit::Rect(left, 244, width, 44));
    passworldFieldView->tag = kPasswordTag;
    passworldFieldView->setPlaceholder(std::string("请输入密码"));
    passworldFieldView->setSecureTextEntry(true);
    for (const auto& field : {phoneFieldView, passworldFieldView}) {
        field->delegate = std::static_pointer_cast<kit::TextFieldDelegate>(sharedAs<LoginCon>());
        // An empty view 10 points wide keeps the text off the field's left edge.
        field->setLeftView(kit::create<kit::View>(kit::Rect(0, 0, 10, 44)));
        field->setLeftViewMode(kit::TextFieldViewMode::Always);
        root->addSubview(field);
    }

    // The box shows only an image, which showCheckImage() sets, so the title is removed again.
    checkButton = makeButton("", kit::Rect(left, 300, 24, 24), &LoginCon::clickCheckButton);
    checkButton->setTitle(std::nullopt);
    // Despite its name, this is the auto-login caption beside the box, and it toggles the same
    // setting. The forgotten-password link is wangjiButton.
    forgetButton = makeButton("自动登录", kit::Rect(left + 28, 297, 70, 30), &LoginCon::forgetButtonClick);
    forgetButton->setTitleColor(Custom::colorWithHexString(kit::Value("666666")));
    wangjiButton = makeButton("忘记密码?", kit::Rect(W - left - 80, 297, 80, 30), &LoginCon::wangButtonClick);
    wangjiButton->setTitleColor(Custom::colorWithHexString(kit::Value("666666")));

    loginButton = makeButton("登录", kit::Rect(left, 340, width, 44), &LoginCon::loginButtonClick);
    loginButton->setBackgroundColor(Custom::colorWithHexString(kit::Value("36bbad")));
    const double half = (width - 10) / 2;
    sugestButton = makeButton("注册", kit::Rect(left, 396, half, 44), &LoginCon::sugestButtonClick);
    sugestButton->setBackgroundColor(Custom::colorWithHexString(kit::Value("5ed2e9")));
    youKeButton =
        makeButton("随便看看", kit::Rect(left + half + 10, 396, half, 44), &LoginCon::youKeButtonAction);
    youKeButton->setBackgroundColor(Custom::colorWithHexString(kit::Value("ff9c5b")));
    for (const auto& button : {loginButton, sugestButton, youKeButton}) {
        button->setTitleColor(kit::Color::whiteColor());
    }
}

void LoginCon::viewDidLoad() {
    BSViewController::viewDidLoad();
    // A screen made by class name (a web page asking for a login) gets its mode as an attached value.
    if (const kit::Value exti = attached("isExti"); !exti.isNil()) {
        isExti = exti.boolValue();
    }
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(true);
    }
    // Must come before the steps below, which use the buttons and fields it creates and the
    // background colours it gives them.
    buildControls();
    showCheckImage();
    for (const auto& button : {loginButton, sugestButton, youKeButton}) {
        PellakUitlCommon::setFlat(button, 5, button->backgroundColor().value_or(kit::Color::clearColor()), 1);
    }
    for (const auto& field : {passworldFieldView, phoneFieldView}) {
        PellakUitlCommon::setFlat(field, 0, Custom::colorWithHexString(kit::Value("#cccccc")), 0.5);
    }
    const auto owner = sharedAs<LoginCon>();
    if (kit::Screen::main().bounds().height() < 568) {
        kit::NotificationCenter::defaultCenter().addObserver(
            owner, kit::KeyboardWillHideNotification, nullptr,
            kit::weakly(owner, [](LoginCon& self, const kit::Notification&) { self.keyboardDidHide(); }));
    }
    auto tap = kit::create<kit::TapGestureRecognizer>(kit::weakly(
        sharedAs<LoginCon>(), [](LoginCon& self, kit::GestureRecognizer&) { self.keyboardDidHide(); }));
    // Lets touches still reach the buttons and fields while a tap on the page closes the keyboard.
    tap->cancelsTouchesInView = false;
    view()->addGestureRecognizer(tap);
    // Fills in the stored phone number, so that a returning user needs to type only the password.
    if (auto tel = loginScreenDefaults().objectForKey("tel"); !tel.isNil()) {
        phoneFieldView->setText(tel.description());
    }
    // This screen shifts its view itself in keyboardWillShow(), and a second mover would
    // interfere. viewDidDisappear() switches the manager on again.
    kit::KeyboardManager::sharedManager()->enable = false;
}

void LoginCon::viewWillAppear(bool animated) {
    BSViewController::viewWillAppear(animated);
    const auto owner = sharedAs<LoginCon>();
    auto& center = kit::NotificationCenter::defaultCenter();
    // The screen can appear more than once, for example on return from registration. Removing each
    // observer before adding it keeps one keyboard event from being handled twice.
    center.removeObserver(owner, kit::KeyboardWillShowNotification);
    center.addObserver(
        owner, kit::KeyboardWillShowNotification, nullptr,
        kit::weakly(owner, [](LoginCon& self, const kit::Notification& n) { self.keyboardWillShow(n); }));
    center.removeObserver(owner, kit::KeyboardWillHideNotification);
    center.addObserver(
        owner, kit::KeyboardWillHideNotification, nullptr,
        kit::weakly(owner, [](LoginCon& self, const kit::Notification& n) { self.keyboardWillHide(n); }));
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(true);
    }
}

void LoginCon::viewDidDisappear(bool animated) {
    BSViewController::viewDidDisappear(animated);
    // Names no notification, so all of this screen's observers go. viewWillAppear() adds the
    // keyboard observers again when the screen returns.
    kit::NotificationCenter::defaultCenter().removeObserver(std::weak_ptr<const void>(sharedAs<LoginCon>()));
    kit::KeyboardManager::sharedManager()->enable = true;
    postLoginNotice(DefaultService::kUpdateConfigureVersionNotify);
}

void LoginCon::showCheckImage() {
    // The stored setting is the only record of the choice, so the image is drawn from it after
    // each change and cannot drift from it.
    const bool on = loginScreenDefaults().boolForKey(LoginSession::kAutoLogin);
    checkButton->setImage(kit::Image::named(on ? kCheckedImage : kUncheckedImage));
}

void LoginCon::loginButtonClick() {
    // Closes the keyboard first, which also lets the view slide back before a message or the
    // progress display appears.
    endLoginEditing();
    const std::string phone = phoneFieldView->text();
    const std::string password = passworldFieldView->text();
    if (!isPhoneNumber(phone)) {
        return;
    }
    if (password.empty()) {
        HUD::showToast(self(), std::string(kEmptyPassword));
        return;
    }
    MyMBProgressHUD::showView(std::nullopt, view());
    // The reply handlers hold the screen strongly, because they still need its fields and
    // callbacks when the answer arrives.
    auto me = sharedAs<LoginCon>();
    PortAPI::login(
        *me, phone, password,
        [me] {
            MyMBProgressHUD::hidden();
            LoginSession::registerForRemoteNotifications();
            JPushObject::setJPushTag();
            // Here login is the window's root flow, not a detour from another screen. The main
            // screen replaces it first, and only then is a waiting tap carried out, so that its
            // page opens over the main screen.
            if (!me->isExti) {
                if (auto window = kit::Application::shared().keyWindow()) {
                    window->setRootViewController(makeScreen(screens::MainTabViewController));
                }
                postLoginNotice(DefaultService::kUpdateConfigureVersionNotify);
                me->runPendingTap();
                return;
            }
            // The follow-up waits until this screen has been closed. The caller's block runs
            // before the notices go out.
            me->leave([me] {
                if (me->TapBackBlock) {
                    me->TapBackBlock(kit::Value());
                }
                me->afterPresentedLogin();
            });
        },
        [me](const PortAPI::Failure& failure) {
            MyMBProgressHUD::hidden();
            // Only a text answer from the server is shown to the user. Network failures and
            // answers of another kind get the general login message.
            const bool hasText = !failure.isNetworkFailure() && failure.value.isText();
            HUD::showToast(me, hasText ? failure.value.stringValue() : std::string(kLoginFailed));
        });
}

void LoginCon::afterPresentedLogin() {
    postLoginNotice(LoginSession::kLoginInNotify);
    postLoginNotice(DefaultService::kUpdateUserHeadImageNotification);
    postLoginNotice(kUpdateNickNameStringNotification);
    // The counts are stored before the tool bar notice goes out, so an observer that reads them
    // finds the new numbers.
    recountUnread();
    postLoginNotice(MainTabViewController::kUpdateToolBarImageNotification);
    postLoginNotice(kUpdateNoticationChangeNotification);
    runPendingTap();
}

void LoginCon::recountUnread() {
    const auto& hooks = shellHooks();
    // A hook that is not set counts as 0, which also overwrites a number left from an earlier
    // session.
    loginScreenDefaults().setInteger(hooks.countUnseenSchoolMessages ? hooks.countUnseenSchoolMessages() : 0,
                                     MainTabViewController::kNoSeeSchoolMessage);
    loginScreenDefaults().setInteger(hooks.countUnseenMyMessages ? hooks.countUnseenMyMessages() : 0,
                                     MainTabViewController::kNoSeeMyMessage);
}

void LoginCon::leave(const std::function<void()>& then) {
    // The screen may sit inside a navigation controller that was itself presented, so the search
    // climbs through the parents. This comes before the pop: a presented stack is dismissed as a
    // whole, even if login is not its first screen.
    for (auto screen = self(); screen; screen = screen->parentViewController()) {
        if (screen->presentingViewController()) {
            dismissViewController(true, then);
            return;
        }
    }
    auto navigation = navigationController();
    // With a single screen on the stack there is nothing to go back to. The screen then stays, and
    // the follow-up runs at once, so it runs in all three cases.
    if (navigation && navigation->viewControllers().size() > 1) {
        navigation->popViewController(true, then);
        return;
    }
    then();
}

void LoginCon::runPendingTap() {
    auto delegate = AppDelegate::shared();
    // clickvo holds an item that was waiting for the login; with no delegate or no item nothing
    // happens.
    if (delegate && delegate->clickvo) {
        delegate->goShare(delegate->clickvo);
    }
}

void LoginCon::youKeButtonAction() {
    // Browsing without an account opens the main screen too, here wrapped in a navigation
    // controller. No login is sent, and neither the login notice nor the waiting tap follows.
    if (!isExti) {
        if (auto window = kit::Application::shared().keyWindow()) {
            window->setRootViewController(
                kit::create<BSNavigationController>(makeScreen(screens::MainTabViewController)));
        }
        return;
    }
    auto me = sharedAs<LoginCon>();
    leave([me] {
        // Without a block the screen just closes. Otherwise the notices are those of a login
        // except the login and nickname ones, since nobody has signed in.
        if (!me->TapBackBlock) {
            return;
        }
        me->TapBackBlock(kit::Value());
        postLoginNotice(DefaultService::kUpdateUserHeadImageNotification);
        me->recountUnread();
        postLoginNotice(MainTabViewController::kUpdateToolBarImageNotification);
        postLoginNotice(kUpdateNoticationChangeNotification);
    });
}

void LoginCon::sugestButtonClick() {
    auto registration = kit::create<RegisterFirstCon>();
    // Passes the mode on, so that registration knows whether it was opened from within the app or
    // as part of the root flow.
    registration->isExti = isExti;
    registration->hidesBottomBarWhenPushed = true;
    if (auto navigation = navigationController()) {
        navigation->pushViewController(registration, true);
    }
}

void LoginCon::wangButtonClick() {
    if (!isConnectNet()) {
        return;
    }
    auto page = kit::ScreenRegistry::shared().make(screens::WebViewCon);
    auto navigation = navigationController();
    // Both are needed: the page can be missing if its name is not registered, and without a
    // navigation controller it cannot be shown.
    if (!page || !navigation) {
        return;
    }
    // Attached before the push, because a screen may read its attached values as soon as it loads,
    // as viewDidLoad() does here with "isExti".
    page->attach(screens::kWebUrlCode, kit::Value(static_cast<std::int64_t>(kPasswordPageCode)));
    page->attach("isExti", kit::Value(isExti));
    page->attach(screens::kWebIsShowNav, kit::Value(true));
    page->hidesBottomBarWhenPushed = true;
    navigation->pushViewController(page, true);
}

void LoginCon::clickCheckButton() {
    // Flips the stored value first; showCheckImage() then reads it back to choose the image.
    loginScreenDefaults().setBool(!loginScreenDefaults().boolForKey(LoginSession::kAutoLogin),
                                  LoginSession::kAutoLogin);
    showCheckImage();
}

void LoginCon::forgetButtonClick() {
    clickCheckButton();
}

bool LoginCon::textFieldShouldReturn(kit::TextField& field) {
    if (field.tag == kPhoneTag) {
        // Return moves from the phone field to the password field, and from there it presses the
        // login button, so the same checks run as for a tap.
        passworldFieldView->becomeFirstResponder();
    } else if (field.tag == kPasswordTag) {
        endLoginEditing();
        loginButton->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
    }
    return true;
}

void LoginCon::keyboardWillShow(const kit::Notification& notification) {
    const kit::Rect keyboard = kit::rectValue(notification.userInfo[kit::KeyboardFrameEndUserInfoKey]);
    const double duration = notification.userInfo[kit::KeyboardAnimationDurationUserInfoKey].doubleValue();
    const double screenHeight = kit::Screen::main().bounds().height();
    // The space below the password field when the view is not shifted. The field's frame is
    // relative to the view, so a shift already made does not alter it, and a repeated notice gives
    // the same result.
    const double gap = screenHeight - passworldFieldView->frame().maxY();
    // Only narrow screens are shifted, and only if the keyboard would cover the field. At 320 by
    // 480 the field ends at 288, leaving 192; a keyboard 216 high gives 192 - 216 - 10 = -34. At
    // 320 by 568 the space is 280 and the view stays.
    if (gap < keyboard.height() && kit::Screen::main().bounds().width() < 375) {
        // Lift the view so the password field sits 10 points above the keyboard.
        const double top = gap - keyboard.height() - 10;
        auto root = view();
        kit::View::animate(duration, [root, top] { PellakUitlCommon::setViewYLoaction(root, top); });
    }
}

void LoginCon::keyboardWillHide(const kit::Notification& notification) {
    const double duration = notification.userInfo[kit::KeyboardAnimationDurationUserInfoKey].doubleValue();
    auto root = view();
    // Skips the animation when the view was never lifted. The target is the fixed position 0, not
    // a step back by the earlier shift.
    if (root->frame().minY() != 0) {
        kit::View::animate(duration, [root] { PellakUitlCommon::setViewYLoaction(root, 0); });
    }
}

void LoginCon::keyboardDidHide() {
    // Used for a tap on the page. Ending the editing can also bring keyboardWillHide(); both move
    // the view to 0, so it ends in the same place whichever runs.
    endLoginEditing();
    auto root = view();
    if (root->frame().minY() != 0) {
        kit::View::animate(0.5, [root] { PellakUitlCommon::setViewYLoaction(root, 0); });
    }
}

} // namespace pellak
