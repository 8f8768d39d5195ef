#pragma once
// The one-field editors pushed from the profile: the nickname, the phone number (with an SMS code
// and the login password) and the login password. Each checks its fields, shows the progress
// indicator, calls the server and, on success only, keeps the new value, tells the other screens,
// shows "保存成功" and goes back. A refusal or a network failure keeps the typed text on screen
// and writes nothing.

#include "account/NickNameLimit.h"
#include "base/BSViewController.h"

#include <cstdint>
#include <memory>

namespace kit {
class Button;
class TextField;
class Timer;
class View;
} // namespace kit

namespace pellak {

class NickNameCon : public BSViewController {
public:
    std::shared_ptr<kit::TextField> nickTextfiled;
    std::shared_ptr<kit::Button> saveButton;
    std::shared_ptr<kit::View> contentview;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void saveButtonClick();

private:
    bool saving_ = false;
    std::shared_ptr<account::NickNameLimit> nickLimit_;
};

class UserTelPhoneCon : public BSViewController {
public:
    static constexpr std::int64_t kCountdownSeconds = 60;
    static constexpr const char* kCodeTitle = "获取验证码";

    std::shared_ptr<kit::TextField> telTextfiled;
    std::shared_ptr<kit::TextField> codeTextfiled;
    std::shared_ptr<kit::TextField> passwordTextfiled;
    std::shared_ptr<kit::Button> codeButton;
    std::shared_ptr<kit::Button> saveButton;
    std::shared_ptr<kit::View> telConstraintView, codeConstraintView, passwordConstraintView;
    std::int64_t times = kCountdownSeconds;
    std::shared_ptr<kit::Timer> timer;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void codeButtonClick();
    void startTime();
    void saveButtonClick();

private:
    bool saving_ = false;
};

class UserPasswordCon : public BSViewController {
public:
    std::shared_ptr<kit::TextField> oldPtextfiled;
    std::shared_ptr<kit::TextField> nowPtextfiled;
    std::shared_ptr<kit::TextField> rePtextfiled;
    std::shared_ptr<kit::Button> saveButton;
    std::shared_ptr<kit::View> view1, view2, view3;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void saveButtobClick();

private:
    bool saving_ = false;
};

} // namespace pellak
