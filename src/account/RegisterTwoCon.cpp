/*
 * Builds a form for a school-system account and checks it before moving to the next step.
 * viewDidLoad creates the controls first and then calls isHiddenCode, which reads the stored
 * school id and either removes the captcha row or requests a captcha. askCaptcha serves both that
 * first request and later taps on the captcha button, and its answer fills codeURL, state and
 * eventNotification. nextButtonAction validates the fields from top to bottom and pushes the next
 * screen only when they all pass.
 */
#include "account/RegisterTwoCon.h"

#include "CoreLib/Color+Custom.h"
#include "CoreLib/ViewController+HUD.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/WeakBind.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TextField.h"
#include "net/LoginSession.h"
#include "net/PortAPI+Account.h"
#include "util/PellakUitlCommon.h"
#include "widgets/ImageView+WebCache.h"
#include "widgets/MyMBProgressHUD.h"

namespace pellak {

namespace {

// A nil value in the answer becomes nullopt, while other values are turned into text through
// description().
std::optional<std::string> captchaField(const kit::Value& value) {
    return value.isNil() ? std::nullopt : std::optional<std::string>(value.description());
}

} // namespace

void RegisterTwoCon::buildControls() {
    const double W = kit::Screen::main().bounds().width();
    auto root = view();
    root->setBackgroundColor(kit::Color::whiteColor());
    // The label and field are passed as references to the member pointers, so each call both
    // creates the views and fills the members. With a width of 375, the field runs from 115 to
    // 360, leaving 15 points at the right.
    auto row = [&](const char* title, double y, std::shared_ptr<kit::Label>& label,
                   std::shared_ptr<kit::TextField>& field) {
        label = kit::create<kit::Label>(kit::Rect(15, y, 90, 34));
        label->setText(std::string(title));
        label->setTextAlignment(kit::TextAlignment::Center);
        root->addSubview(label);
        field = kit::create<kit::TextField>(kit::Rect(115, y, W - 130, 34));
        root->addSubview(field);
    };
    row("学号", 30, accountTitleLabel, accountTextField);
    row("密码", 76, passwordTitleLabel, passwordTextField);
    passwordTextField->setSecureTextEntry(true);
    row("验证码", 122, codeTitleLabel, codeTextField);
    // Narrows the field that row() made at full width to leave room for the captcha button. With a
    // width of 375, the field ends at 250 and the button spans 260 to 360.
    codeTextField->setFrame(kit::Rect(115, 122, W - 240, 34));
    codeButton = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(W - 115, 122, 100, 34));
    codeButton->setTitleColor(Custom::colorWithHexString(kit::Value("#5ed2e9")));
    root->addSubview(codeButton);
    spaiderImage = kit::create<kit::ImageView>(kit::Rect(15, 164, W - 30, 1));
    spaiderImage->setBackgroundColor(Custom::colorWithHexString(kit::Value("dddddd")));
    root->addSubview(spaiderImage);
    nextButton = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(15, 190, W - 30, 40));
    nextButton->setTitle(std::string("下一步"));
    nextButton->setTitleColor(Custom::colorWithHexString(kit::Value("#ff686d")));
    root->addSubview(nextButton);

    // The controller owns the button and the button owns its handler, so the handler holds the
    // controller weakly; a strong hold would form a cycle that keeps the screen alive.
    codeButton->addTarget(kit::ControlEventTouchUpInside,
                          kit::weakly(sharedAs<RegisterTwoCon>(),
                                      [](RegisterTwoCon& self, kit::Control&) { self.codeButtonAction(); }));
    nextButton->addTarget(kit::ControlEventTouchUpInside,
                          kit::weakly(sharedAs<RegisterTwoCon>(),
                                      [](RegisterTwoCon& self, kit::Control&) { self.nextButtonAction(); }));
}

void RegisterTwoCon::viewDidLoad() {
    BSViewController::viewDidLoad();
    setTitle(std::string(kTitle));
    buildControls();
    for (const auto& label : {accountTitleLabel, passwordTitleLabel, codeTitleLabel}) {
        PellakUitlCommon::setFlat(label, 5, Custom::colorWithHexString(kit::Value("#5ed2e9")), 1);
    }
    PellakUitlCommon::setFlat(nextButton, 5, Custom::colorWithHexString(kit::Value("#ff686d")), 1);
    isHiddenCode();
}

// The view tree itself records whether a captcha is needed: isHiddenCode detaches the field and no
// separate flag has to be kept in step.
bool RegisterTwoCon::showsCaptcha() const {
    return codeTextField->superview() != nullptr;
}

// Must run after buildControls, because it detaches or disables views made there. A school id that
// was never stored matches neither case and takes the captcha path.
void RegisterTwoCon::isHiddenCode() {
    const kit::Value school = kit::UserDefaults::standard().objectForKey(LoginSession::kUserSchoolId);
    const std::string id = school.isNil() ? std::string() : school.description();
    if (id == "1" || id == "4") {
        // These schools' systems ask for no captcha.
        codeTextField->removeFromSuperview();
        codeButton->removeFromSuperview();
        codeTitleLabel->removeFromSuperview();
        spaiderImage->removeFromSuperview();
        // Closes the gap left by the removed row: the button moves from y 190 to 152.
        nextButton->setFrame(nextButton->frame().offsetBy(0, -kCaptchaRowLift));
        return;
    }
    // Blocks taps while the first request is under way; both outcomes in askCaptcha enable the
    // button again.
    codeButton->setEnabled(false);
    askCaptcha(false);
}

// The callbacks hold the controller strongly, so it and its controls still exist when the answer
// arrives, even if the user has left the screen. hideIndicator is false for the automatic first
// load and true for a reload by tap.
void RegisterTwoCon::askCaptcha(bool hideIndicator) {
    auto me = sharedAs<RegisterTwoCon>();
    PortAPI::getValidCode(
        *me,
        [me, hideIndicator](const kit::Value& captcha) {
            me->codeButton->setEnabled(true);
            me->codeURL = captchaField(captcha["url"]);
            me->state = captchaField(captcha["state"]);
            me->eventNotification = captchaField(captcha["eventNotification"]);
            // Clears the loading or retry text so that the button shows the picture alone.
            me->codeButton->setTitle(std::nullopt);
            WebCache::setImageWithURL(me->codeButton, me->codeURL.value_or(""), kit::ControlStateNormal,
                                      nullptr);
            if (hideIndicator) {
                MyMBProgressHUD::hidden();
            }
        },
        [me](const PortAPI::Failure&) {
            me->codeButton->setEnabled(true);
            // The button doubles as the retry control: after a failure its title invites another
            // tap, which runs codeButtonAction.
            me->codeButton->setTitle(std::string(kCaptchaAgain));
        });
}

// Disabling the button first keeps a second tap from starting a parallel request. The old image
// load is cancelled and the picture cleared before asking again, so that an outdated captcha does
// not stay beside the new state values.
void RegisterTwoCon::codeButtonAction() {
    codeButton->setEnabled(false);
    codeButton->setTitle(std::string(kCaptchaLoading));
    WebCache::cancelImageLoad(codeButton);
    codeButton->setImage(nullptr);
    askCaptcha(true);
}

void RegisterTwoCon::nextButtonAction() {
    // Shows the reason and moves the keyboard focus to the field at fault. Each check returns
    // straight after it, so the user sees one message at a time.
    auto refuse = [this](const char* message, const std::shared_ptr<kit::TextField>& field) {
        HUD::showToast(self(), std::string(message));
        field->becomeFirstResponder();
    };
    const std::string account = accountTextField->text();
    if (account.empty()) {
        refuse(kNoAccount, accountTextField);
        return;
    }
    // A length of 15 passes and 16 is refused, which agrees with the limit named in the message.
    if (kit::text::length16(account) >= 16) {
        refuse(kAccountTooLong, accountTextField);
        return;
    }
    if (passwordTextField->text().empty()) {
        refuse(kNoPassword, passwordTextField);
        return;
    }
    // The field is checked only while its row is on the screen; once the row is removed the user
    // could not fill it, and an unconditional check would block the step.
    if (showsCaptcha() && codeTextField->text().empty()) {
        refuse(kNoCaptcha, codeTextField);
        return;
    }
    // The account is bound on the school-records binding page; this step only confirms the input
    // and moves on, so the indicator does not stay up.
    MyMBProgressHUD::showView(std::string(kRegistering), view());
    MyMBProgressHUD::hidden(true, 1);
    // Without a navigation controller there is nothing to push onto, and the tap ends here.
    if (auto navigation = navigationController()) {
        navigation->pushViewController(kit::create<RegisterFourCon>(), true);
    }
}

} // namespace pellak
