/*
 * Takes a phone number, an SMS code and a password typed twice, and hands them to the profile step
 * once they pass. The controls are built and placed first; then the server is asked whether the
 * code can be left out, and isFasterRegister keeps the answer. That flag decides whether the code
 * row shows, whether an empty code is refused and whether the code is checked with the server.
 * Sending a code starts a one-second timer that turns the code button into a countdown. The next
 * button runs the local checks, then the server check, then the push.
 */
#include "account/RegisterFirstCon.h"

#include "CoreLib/Color+Custom.h"
#include "CoreLib/String+Formatter.h"
#include "CoreLib/ViewController+HUD.h"
#include "CoreLib/ViewController+NavBar.h"
#include "account/RegisterThreeCon.h"
#include "app/BSNavigationController.h"
#include "kit/foundation/Format.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/Timer.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Button.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TextField.h"
#include "net/PortAPI+Account.h"
#include "net/PortAPI+UserCentre.h"
#include "util/PellakUitlCommon.h"
#include "widgets/MyMBProgressHUD.h"

namespace pellak {

namespace {

// Rows are 46 high with a gap of 1, so one row starts 47 below the one before it.
constexpr double kRegisterRowHeight = 46;
// The system's grouped-table background.
constexpr const char* kRegisterGroupedBackground = "efeff4";

// The empty 15-wide left view indents the text and the placeholder; its mode is Always so that the
// indent also stays while the user types.
std::shared_ptr<kit::TextField> registerRowField(const char* placeholder) {
    auto field = kit::create<kit::TextField>();
    field->setPlaceholder(std::string(placeholder));
    field->setBackgroundColor(kit::Color::whiteColor());
    field->setLeftView(kit::create<kit::View>(kit::Rect(0, 0, 15, kRegisterRowHeight)));
    field->setLeftViewMode(kit::TextFieldViewMode::Always);
    return field;
}

} // namespace

// Creates the controls with empty frames and leaves their places to layoutRows, which must run
// last because it touches each row made here. The handlers are bound weakly: the screen holds the
// buttons and the buttons hold their handlers, so a strong reference back would keep the screen
// alive.
void RegisterFirstCon::buildControls() {
    auto root = view();
    root->setBackgroundColor(Custom::colorWithHexString(kit::Value(kRegisterGroupedBackground)));

    // The white backing goes in before the fields so that it lies beneath them; it also fills the
    // gap of 1 between the school and phone rows.
    viewback0 = kit::create<kit::View>();
    viewback0->setBackgroundColor(kit::Color::whiteColor());
    root->addSubview(viewback0);
    schoolTextfiled = registerRowField("学校");
    schoolTextfiled->userInteractionEnabled = false;
    root->addSubview(schoolTextfiled);
    schoolbutton = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect());
    schoolbutton->addTarget(
        kit::ControlEventTouchUpInside,
        kit::weakly(sharedAs<RegisterFirstCon>(),
                    [](RegisterFirstCon& self, kit::Control&) { self.clickSchoolButton(); }));
    root->addSubview(schoolbutton);
    telTextField = registerRowField("请输入手机号");
    telTextField->keyboardType = kit::KeyboardType::NumberPad;
    root->addSubview(telTextField);

    viewBack1 = kit::create<kit::View>();
    viewBack1->setBackgroundColor(kit::Color::whiteColor());
    root->addSubview(viewBack1);
    codeTextField = registerRowField("请输入验证码");
    codeTextField->keyboardType = kit::KeyboardType::NumberPad;
    root->addSubview(codeTextField);
    codeButton = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect());
    codeButton->setTitle(std::string(kGetCode));
    codeButton->setBackgroundColor(Custom::colorWithHexString(kit::Value("#5ed2e9")));
    codeButton->setTitleColor(kit::Color::whiteColor());
    codeButton->addTarget(
        kit::ControlEventTouchUpInside,
        kit::weakly(sharedAs<RegisterFirstCon>(),
                    [](RegisterFirstCon& self, kit::Control&) { self.codeButtonAction(); }));
    root->addSubview(codeButton);

    passwordTextField = registerRowField("请输入6-16位密码");
    passwordTextField->setSecureTextEntry(true);
    root->addSubview(passwordTextField);
    rePasswordTextField = registerRowField("请再次输入密码");
    rePasswordTextField->setSecureTextEntry(true);
    root->addSubview(rePasswordTextField);

    nextButton = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect());
    nextButton->setTitle(std::string("下一步"));
    nextButton->setBackgroundColor(Custom::colorWithHexString(kit::Value("#2cb7a8")));
    nextButton->setTitleColor(kit::Color::whiteColor());
    nextButton->addTarget(
        kit::ControlEventTouchUpInside,
        kit::weakly(sharedAs<RegisterFirstCon>(),
                    [](RegisterFirstCon& self, kit::Control&) { self.nextButtonAction(); }));
    root->addSubview(nextButton);
    layoutRows();
}

// Works down the screen with a running y, so it can be called again whenever the two row
// constraints change. With the code row shown (47 and 1), the code row starts at 109, the password
// at 157, its repeat at 204 and the next button at 280. With both constraints at 0 the password
// moves up to 109 and the button to 232.
void RegisterFirstCon::layoutRows() {
    const double W = kit::Screen::main().bounds().width();
    double y = 15;
    viewback0->setFrame(kit::Rect(0, y, W, 2 * kRegisterRowHeight + 1));
    schoolTextfiled->setFrame(kit::Rect(0, y, W, kRegisterRowHeight));
    schoolbutton->setFrame(schoolTextfiled->frame());
    y += kRegisterRowHeight + 1;
    telTextField->setFrame(kit::Rect(0, y, W, kRegisterRowHeight));
    y += kRegisterRowHeight + 1;
    viewBack1->setFrame(kit::Rect(0, y, W, codeCnstraint));
    // The heights are clamped because a collapsed code row would give 0 - 1 and 0 - 13, both
    // negative.
    codeTextField->setFrame(kit::Rect(0, y, W - 110, std::max(0.0, codeCnstraint - 1)));
    codeButton->setFrame(kit::Rect(W - 105, y + 6, 95, std::max(0.0, codeCnstraint - 13)));
    y += codeCnstraint + mimaTopConstat;
    passwordTextField->setFrame(kit::Rect(0, y, W, kRegisterRowHeight));
    y += kRegisterRowHeight + 1;
    rePasswordTextField->setFrame(kit::Rect(0, y, W, kRegisterRowHeight));
    y += kRegisterRowHeight + 30;
    nextButton->setFrame(kit::Rect(15, y, W - 30, 44));
}

// The order matters: setFlat needs the buttons that buildControls makes, and initUI fills the
// school field and may later hide the code row.
void RegisterFirstCon::viewDidLoad() {
    BSViewController::viewDidLoad();
    setTitle(std::string(kTitle));
    buildControls();
    PellakUitlCommon::setFlat(codeButton, 5, Custom::colorWithHexString(kit::Value("#32cbba")), 1);
    PellakUitlCommon::setFlat(nextButton, 5, Custom::colorWithHexString(kit::Value("#2cb7a8")), 1);
    NavBar::setLeftButtonWithImage(
        self(), kit::Image::named(BSNavigationController::kBackImage), nullptr, std::nullopt,
        kit::weakly(sharedAs<RegisterFirstCon>(), [](RegisterFirstCon& me) { me.leftButtonClick(); }));
    initUI();
}

// Done on each appearance, not once at load, because a screen shown in between may have hidden the
// bar they share.
void RegisterFirstCon::viewWillAppear(bool animated) {
    BSViewController::viewWillAppear(animated);
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(false);
    }
}

// Hiding the three views alone would leave a hole, so the constraints drop to 0 as well and the
// rows are placed again. Showing the row restores the same constants the members start with.
void RegisterFirstCon::showCodeRow(bool shown) {
    codeTextField->setHidden(!shown);
    codeButton->setHidden(!shown);
    viewBack1->setHidden(!shown);
    codeCnstraint = shown ? kCodeRowHeight : 0;
    mimaTopConstat = shown ? kPasswordTopSpace : 0;
    layoutRows();
}

// The school comes from the user defaults; a missing name leaves the field empty, which
// codeButtonAction then refuses. Until the server answers, the code row shows and a code is
// required, as the members' starting values say.
void RegisterFirstCon::initUI() {
    const kit::Value school = kit::UserDefaults::standard().objectForKey("userSchoolName");
    schoolTextfiled->setText(school.isNil() ? std::string() : school.description());
    auto me = sharedAs<RegisterFirstCon>();
    PortAPI::fasterregister(
        *me,
        [me](const kit::Value& data) {
            // Only the value 1 switches codes off; another successful answer leaves the flag and
            // the row as they are.
            if (data.integerValue() == 1) {
                me->isFasterRegister = true;
                me->showCodeRow(false);
            }
        },
        [me](const PortAPI::Failure& failure) {
            if (failure.isNetworkFailure()) {
                return; // the API client has shown the error
            }
            // A failure that did not come from the network counts as an answer: a code is needed.
            me->isFasterRegister = false;
            me->showCodeRow(true);
        });
}

// Shows the message and moves the cursor to the field to correct; a null focus leaves it where it
// is. The result is the constant false, so valideBefore has to return by itself after the call.
bool RegisterFirstCon::refuse(const char* message, const std::shared_ptr<kit::TextField>& focus) {
    HUD::showToast(self(), std::string(message));
    if (focus) {
        focus->becomeFirstResponder();
    }
    return false;
}

// Checks only what sending a code needs, the school and the phone number; the passwords may still
// be empty.
void RegisterFirstCon::codeButtonAction() {
    if (Formatter::isNullOrEmpty(kit::Value(schoolTextfiled->text()))) {
        HUD::showToast(self(), std::string(kNoSchool));
        return;
    }
    if (Formatter::isNullOrEmpty(kit::Value(telTextField->text()))) {
        HUD::showToast(self(), std::string(kNoPhone));
        return;
    }
    if (!isPhoneNumber(telTextField->text())) {
        return;
    }
    view()->endEditing(true);
    sendCode();
}

// The progress view goes up before the request and comes down on success and on failure. A failure
// leaves the button and any running countdown untouched.
void RegisterFirstCon::sendCode() {
    MyMBProgressHUD::showView(std::nullopt, view());
    const kit::Value schoolId = kit::UserDefaults::standard().objectForKey("userSchoolId");
    auto me = sharedAs<RegisterFirstCon>();
    PortAPI::getsendSmsShort(
        *me, telTextField->text(), std::string(kSmsType),
        schoolId.isNil() ? std::nullopt : std::optional<std::string>(schoolId.description()),
        [me] {
            HUD::showToast(me, std::string(kSent));
            // A timer left from an earlier code is stopped first, or two timers would both lower
            // times and the countdown would run at double speed.
            if (me->myTimer) {
                me->myTimer->invalidate();
            }
            // The timer holds the screen until the countdown ends, also after the screen is left.
            me->myTimer = kit::Timer::scheduledTimer(1, true, [me] { me->startTime(); });
            me->times = kCountdownSeconds;
            MyMBProgressHUD::hidden();
        },
        [](const PortAPI::Failure&) { MyMBProgressHUD::hidden(); });
}

// Runs once a second. From 60 the first call shows 59 and the 59th shows 1; the 60th reaches 0,
// stops and drops the timer, resets times and enables the button again with the "get again" title.
void RegisterFirstCon::startTime() {
    --times;
    if (times <= 0) {
        if (myTimer) {
            myTimer->invalidate();
            myTimer = nullptr;
        }
        times = kCountdownSeconds;
        codeButton->setTitle(std::string(kCodeAgain));
        codeButton->setBackgroundColor(Custom::colorWithHexString(kit::Value("#5ed2e9")));
        codeButton->setTitleColor(kit::Color::whiteColor());
        codeButton->setEnabled(true);
        return;
    }
    codeButton->setTitle(kit::format("%ld", static_cast<long>(times)));
    codeButton->setBackgroundColor(Custom::colorWithHexString(kit::Value(kRegisterGroupedBackground)));
    codeButton->setTitleColor(kit::Color::blackColor());
    codeButton->setEnabled(false);
}

void RegisterFirstCon::nextButtonAction() {
    valideBefore();
}

// Stops at the first check that fails. The passwords are compared before the length is tested, so
// testing one of them covers both.
void RegisterFirstCon::valideBefore() {
    view()->endEditing(true);
    const std::string password = passwordTextField->text();
    const std::string again = rePasswordTextField->text();
    if (Formatter::isNullOrEmpty(kit::Value(telTextField->text()))) {
        refuse(kNoPhone, telTextField);
        return;
    }
    if (!isFasterRegister && Formatter::isNullOrEmpty(kit::Value(codeTextField->text()))) {
        refuse(kNoCode, codeTextField);
        return;
    }
    if (Formatter::isNullOrEmpty(kit::Value(password))) {
        refuse(kNoPassword, passwordTextField);
        return;
    }
    if (Formatter::isNullOrEmpty(kit::Value(again))) {
        refuse(kNoRePassword, passwordTextField);
        return;
    }
    if (password != again) {
        refuse(kPasswordsDiffer, rePasswordTextField);
        return;
    }
    // Both limits are included: 6 and 16 pass, 5 and 17 are refused.
    const std::size_t length = kit::text::length16(password);
    if (length < 6 || length > 16) {
        refuse(kPasswordLength, passwordTextField);
        return;
    }
    if (!isPhoneNumber(telTextField->text())) {
        return;
    }
    validCode();
}

// In fast registration there is no code to check, so the profile step opens at once. Otherwise the
// success callback holds the screen until the reply, because it still needs the fields and the
// navigation controller.
void RegisterFirstCon::validCode() {
    MyMBProgressHUD::showView(std::nullopt, view());
    if (isFasterRegister) {
        pushProfileStep();
        MyMBProgressHUD::hidden();
        return;
    }
    auto me = sharedAs<RegisterFirstCon>();
    PortAPI::getValidSmsCode(
        *me, telTextField->text(), codeTextField->text(),
        [me] {
            MyMBProgressHUD::hidden();
            me->pushProfileStep();
        },
        [](const PortAPI::Failure&) { MyMBProgressHUD::hidden(); });
}

// Sets the values before the push, so the next screen has them from the moment it loads. In fast
// registration smsCode is whatever the hidden field holds. Without a navigation controller the new
// screen is simply dropped.
void RegisterFirstCon::pushProfileStep() {
    auto profile = kit::create<RegisterThreeCon>();
    profile->userPhone = telTextField->text();
    profile->smsCode = codeTextField->text();
    profile->password = passwordTextField->text();
    profile->isExti = isExti;
    profile->schoolVO = schoolVO;
    if (auto navigation = navigationController()) {
        navigation->pushViewController(profile, true);
    }
}

// isDiss tells how the screen was opened: a presented one has to be dismissed, a pushed one
// popped.
void RegisterFirstCon::leftButtonClick() {
    if (isDiss) {
        dismissViewController(true);
        return;
    }
    if (auto navigation = navigationController()) {
        navigation->popViewController(false);
    }
}

} // namespace pellak
