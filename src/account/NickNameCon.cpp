/*
 * Builds three form screens that change the nickname, the phone number and the login password. In
 * each, viewDidLoad lays out the rows and binds the buttons, and a tap on save checks the fields
 * from top to bottom, stopping with a toast at the first one that fails. When the checks pass,
 * saving_ is set and the request goes out; both of its handlers clear saving_ again. The button
 * bindings hold the screen weakly, the request handlers strongly, so an answer still finds its
 * screen. The phone editor also runs a countdown, shared by codeButtonClick and startTime through
 * times and timer.
 */
#include "account/NickNameCon.h"

#include "CoreLib/Color+Custom.h"
#include "CoreLib/ViewController+HUD.h"
#include "account/AccountNotifications.h"
#include "account/AccountUI.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Format.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/SecureStore.h"
#include "kit/foundation/Timer.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/WeakBind.h"
#include "kit/ui/Button.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TextField.h"
#include "net/PortAPI+Account.h"
#include "net/PortAPI+UserCentre.h"
#include "util/Common.h"
#include "util/PellakUitlCommon.h"
#include "widgets/MyMBProgressHUD.h"

namespace pellak {

namespace {

constexpr const char* kEditorGreen = "32CBBA";

// A field that was not created counts as one without a value, so the save methods may dereference
// a field once this has returned true for it.
bool hasValue(const std::shared_ptr<kit::TextField>& field) {
    return field && Common::judgeValidString(kit::Value(field->text()));
}

// Called on every appearance and not once at load, because another screen of the same stack may
// have hidden the bar in between. Without a navigation controller it does nothing.
void showEditorBar(kit::ViewController& screen) {
    if (auto navigation = screen.navigationController()) {
        navigation->setNavigationBarHidden(false, false);
    }
}

void roundSaveButton(const std::shared_ptr<kit::Button>& button) {
    PellakUitlCommon::setFlat(button, 5, kit::Color::clearColor(), 0);
}

} // namespace

// ---- Nickname ----------------------------------------------------------------------------------

void NickNameCon::viewDidLoad() {
    BSViewController::viewDidLoad();
    setTitle(std::string("昵称"));
    view()->setBackgroundColor(Custom::colorWithHexString(kit::Value("efeff4")));
    contentview = kit::create<kit::View>(kit::Rect(0, 74, view()->bounds().width(), 44));
    view()->addSubview(contentview);
    nickTextfiled = account::addFieldRow(view(), 74, "请输入昵称", false);
    // The stored name goes in before the limit is attached, so the delegate does not judge it. A
    // stored name past the bound is therefore still shown, and the length check in saveButtonClick
    // is what stops it.
    nickTextfiled->setText(account::storedText("nickName"));
    // The screen holds the returned delegate in a member because limitNickName expects its caller
    // to keep it for as long as the field lives.
    nickLimit_ = account::limitNickName(nickTextfiled);
    saveButton =
        account::addWideButton(view(), kit::Rect(15, 140, view()->bounds().width() - 30, 44), "保存");
    roundSaveButton(saveButton);
    saveButton->addTarget(
        kit::ControlEventTouchUpInside,
        kit::weakly(sharedAs<NickNameCon>(), [](NickNameCon& me, kit::Control&) { me.saveButtonClick(); }));
}

void NickNameCon::viewWillAppear(bool animated) {
    BSViewController::viewWillAppear(animated);
    showEditorBar(*this);
}

void NickNameCon::saveButtonClick() {
    auto self = sharedAs<NickNameCon>();
    if (!hasValue(nickTextfiled)) {
        HUD::showToast(self, std::string("昵称不能为空~~"));
        return;
    }
    // The length is counted in bytes, not characters. A common Chinese character takes three bytes
    // in UTF-8, so 20 of them make 60 and pass, while 21 make 63 and are refused.
    if (!account::nickNameFits(nickTextfiled->text())) {
        HUD::showToast(self, std::string(account::kNickNameTooLong));
        return;
    }
    if (saving_) {
        return; // one change at a time: a slow server must not get the same change twice
    }
    // Set before the request leaves and cleared in both handlers. A path that ended without
    // clearing it would leave the save button without effect for the rest of the screen's life.
    saving_ = true;
    MyMBProgressHUD::show(std::nullopt);
    PortAPI::updateNickName(
        *this, nickTextfiled->text(), account::storedOptional("userIdNumber"),
        [self](const kit::Value&) {
            self->saving_ = false;
            kit::NotificationCenter::defaultCenter().post(account::kUpdateNickNameStringNotification);
            MyMBProgressHUD::hidden();
            HUD::showToast(self, std::string(account::kSavedText));
            account::popScreen(self);
        },
        [self](const PortAPI::Failure&) {
            // The screen stays open with the typed name, and clearing the flag lets the person tap
            // save again.
            self->saving_ = false;
            MyMBProgressHUD::hidden();
        });
}

// ---- Phone number ------------------------------------------------------------------------------

void UserTelPhoneCon::viewDidLoad() {
    BSViewController::viewDidLoad();
    setTitle(std::string("更换手机"));
    view()->setBackgroundColor(Custom::colorWithHexString(kit::Value("efeff4")));
    telTextfiled = account::addFieldRow(view(), 74, "请输入新手机号", false, &telConstraintView);
    codeTextfiled = account::addFieldRow(view(), 119, "请输入验证码", false, &codeConstraintView);
    passwordTextfiled = account::addFieldRow(view(), 164, "请输入登录密码", true, &passwordConstraintView);
    const double width = view()->bounds().width();
    // Shortens the code field to leave room for the button in the same row. With a width of 375
    // the field covers 15 to 250 and the button 260 to 360, which leaves a gap of 10 between them
    // and 15 at the right edge.
    codeTextfiled->setFrame(kit::Rect(15, 0, width - 140, 44));
    codeButton = kit::Button::buttonWithType(kit::ButtonType::Custom);
    codeButton->setFrame(kit::Rect(width - 115, 7, 100, 30));
    codeConstraintView->addSubview(codeButton);
    saveButton = account::addWideButton(view(), kit::Rect(15, 230, width - 30, 44), "保存");
    codeButton->addTarget(kit::ControlEventTouchUpInside,
                          kit::weakly(sharedAs<UserTelPhoneCon>(),
                                      [](UserTelPhoneCon& me, kit::Control&) { me.codeButtonClick(); }));
    saveButton->addTarget(kit::ControlEventTouchUpInside,
                          kit::weakly(sharedAs<UserTelPhoneCon>(),
                                      [](UserTelPhoneCon& me, kit::Control&) { me.saveButtonClick(); }));
    // This styling is handed to the main queue instead of being done inline, and the code button
    // has no title until it runs. The weak binding lets the screen go away before then.
    kit::dispatch::main(kit::weakly(sharedAs<UserTelPhoneCon>(), [](UserTelPhoneCon& me) {
        me.codeButton->setTitle(std::string(kCodeTitle));
        me.codeButton->setTitleColor(Custom::colorWithHexString(kit::Value(kEditorGreen)));
        roundSaveButton(me.saveButton);
        PellakUitlCommon::setFlat(me.codeButton, 7, Custom::colorWithHexString(kit::Value(kEditorGreen)), 1);
    }));
}

void UserTelPhoneCon::viewWillAppear(bool animated) {
    BSViewController::viewWillAppear(animated);
    showEditorBar(*this);
}

// Needs only the phone number; the code and the password are checked at save. The count starts in
// the success handler, so a refused request leaves the title as it was and the button ready for
// another tap.
void UserTelPhoneCon::codeButtonClick() {
    auto self = sharedAs<UserTelPhoneCon>();
    if (!hasValue(telTextfiled)) {
        HUD::showToast(self, std::string("手机号不能为空~~"));
        return;
    }
    PortAPI::getsendSmsShort(
        *this, telTextfiled->text(), std::string("UPDATE_TEL"), account::storedOptional("userSchoolId"),
        [self] {
            self->times = kCountdownSeconds;
            self->codeButton->setTitle(kit::format("%ld", self->times));
            // A timer from an earlier request has to stop first. Two running timers would both
            // lower times, and the count would fall by two each second.
            if (self->timer) {
                self->timer->invalidate();
            }
            // The timer keeps the screen until the count ends, also after the screen was left.
            self->timer = kit::Timer::scheduledTimer(1, true, [self] { self->startTime(); });
        },
        [](const PortAPI::Failure&) {});
}

// Runs once a second. The title starts at 60, the first tick shows 59 and the 59th shows 1; the
// 60th brings times to 0 and takes the path below, which restores the button after a minute.
void UserTelPhoneCon::startTime() {
    --times;
    if (times != 0) {
        codeButton->setTitle(kit::format("%ld", times));
        codeButton->userInteractionEnabled = false;
        return;
    }
    // Besides ending the ticks, this lets go of the timer, whose callback holds the screen while
    // the screen holds the timer. Leaving out the reset would keep that circle of ownership in
    // place.
    if (timer) {
        timer->invalidate();
        timer.reset();
    }
    times = kCountdownSeconds;
    codeButton->setTitle(std::string(kCodeTitle));
    codeButton->setTitleColor(Custom::colorWithHexString(kit::Value(kEditorGreen)));
    codeButton->userInteractionEnabled = true;
}

void UserTelPhoneCon::saveButtonClick() {
    auto self = sharedAs<UserTelPhoneCon>();
    if (!hasValue(telTextfiled)) {
        HUD::showToast(self, std::string("手机号不能为空~~"));
        return;
    }
    if (!hasValue(codeTextfiled)) {
        HUD::showToast(self, std::string("验证码为空"));
        return;
    }
    if (!hasValue(passwordTextfiled)) {
        HUD::showToast(self, std::string("密码为空"));
        return;
    }
    if (saving_) {
        return;
    }
    saving_ = true;
    MyMBProgressHUD::show(std::nullopt);
    // Copied before the request because the field can change while the answer is pending. The
    // success handler must store the number that was sent, not what the field holds by then.
    const std::string tel = telTextfiled->text();
    PortAPI::updateTelPhone(
        *this, tel, codeTextfiled->text(), passwordTextfiled->text(),
        [self, tel] {
            self->saving_ = false;
            MyMBProgressHUD::hidden();
            auto& defaults = kit::UserDefaults::standard();
            defaults.setObject(kit::Value(tel), "tel");
            defaults.synchronize();
            // The same notification as for a nickname change, so an observer cannot tell from its
            // name which of the two values is new.
            kit::NotificationCenter::defaultCenter().post(account::kUpdateNickNameStringNotification);
            HUD::showToast(self, std::string(account::kSavedText));
            account::popScreen(self);
        },
        [self](const PortAPI::Failure&) {
            self->saving_ = false;
            MyMBProgressHUD::hidden();
        });
}

// ---- Login password ----------------------------------------------------------------------------

void UserPasswordCon::viewDidLoad() {
    BSViewController::viewDidLoad();
    setTitle(std::string("修改密码"));
    view()->setBackgroundColor(Custom::colorWithHexString(kit::Value("efeff4")));
    oldPtextfiled = account::addFieldRow(view(), 74, "请输入旧密码", true, &view1);
    nowPtextfiled = account::addFieldRow(view(), 119, "请输入新密码", true, &view2);
    rePtextfiled = account::addFieldRow(view(), 164, "请再次输入新密码", true, &view3);
    saveButton =
        account::addWideButton(view(), kit::Rect(15, 230, view()->bounds().width() - 30, 44), "保存");
    saveButton->addTarget(kit::ControlEventTouchUpInside,
                          kit::weakly(sharedAs<UserPasswordCon>(),
                                      [](UserPasswordCon& me, kit::Control&) { me.saveButtobClick(); }));
    kit::dispatch::main(kit::weakly(sharedAs<UserPasswordCon>(),
                                    [](UserPasswordCon& me) { roundSaveButton(me.saveButton); }));
}

// Same bar handling as in the other two editors.
void UserPasswordCon::viewWillAppear(bool animated) {
    BSViewController::viewWillAppear(animated);
    showEditorBar(*this);
}

void UserPasswordCon::saveButtobClick() {
    auto self = sharedAs<UserPasswordCon>();
    if (!hasValue(oldPtextfiled)) {
        HUD::showToast(self, std::string("旧密码为空~~"));
        return;
    }
    if (!hasValue(nowPtextfiled)) {
        HUD::showToast(self, std::string("新密码为空~~"));
        return;
    }
    // The new password is known to be filled in here, so an empty repetition is just another
    // mismatch and gets the same message.
    if (!hasValue(rePtextfiled) || rePtextfiled->text() != nowPtextfiled->text()) {
        HUD::showToast(self, std::string("密码不一致~~"));
        return;
    }
    if (saving_) {
        return;
    }
    saving_ = true;
    MyMBProgressHUD::show(std::nullopt);
    // One copy serves both the request and the secure store, so the password kept on the device is
    // the one that was sent, even if the field is edited meanwhile.
    const std::string fresh = nowPtextfiled->text();
    PortAPI::updatePassword(
        *this, oldPtextfiled->text(), fresh, rePtextfiled->text(), std::string("1"),
        [self, fresh] {
            self->saving_ = false;
            MyMBProgressHUD::hidden();
            HUD::showToast(self, std::string(account::kSavedText));
            // The automatic login and the pay-password screens read it back; it is a secret, so
            // it lives in the secure store under its user-defaults key.
            auto& secure = kit::SecureStore::standard();
            // Written only after the server has accepted the change. Storing it earlier would
            // leave the readers of this key with a wrong password whenever the request fails.
            secure.setObject(kit::Value(fresh), "password");
            secure.synchronize();
            account::popScreen(self);
        },
        [self](const PortAPI::Failure&) {
            // Unlike the other two editors, this one shows a failure toast of its own. The stored
            // password is untouched and the three fields keep their text for another try.
            self->saving_ = false;
            MyMBProgressHUD::hidden();
            HUD::showToast(self, std::string("保存失败"));
        });
}

} // namespace pellak
