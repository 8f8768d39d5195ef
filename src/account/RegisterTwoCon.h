#pragma once
// RegisterTwoCon: a registration step that binds the school's academic-system account (account,
// password and, for most schools, a captcha). RegisterFourCon: an empty step after it. No screen
// of the running app opens either; the local binding page is the road the app takes.

#include "base/BSViewController.h"

#include <optional>
#include <string>

namespace kit {
class Button;
class ImageView;
class Label;
class TextField;
} // namespace kit

namespace pellak {

class RegisterTwoCon : public BSViewController {
public:
    static constexpr const char* kTitle = "绑定教务系统账号";
    static constexpr const char* kNoAccount = "教务系统账号不能为空";
    static constexpr const char* kAccountTooLong = "教务系统账号不能超过15位";
    static constexpr const char* kNoPassword = "教务系统密码不能为空";
    static constexpr const char* kNoCaptcha = "验证码不能为空";
    static constexpr const char* kCaptchaAgain = "重新获取验证码";
    static constexpr const char* kCaptchaLoading = "获取验证码中...";
    static constexpr const char* kRegistering = "注册中...";
    static constexpr double kCaptchaRowLift = 38;

    std::optional<std::string> userPhone;
    std::optional<std::string> password;
    std::optional<std::string> userCode;
    bool isExti = false;

    std::optional<std::string> codeURL;
    std::optional<std::string> state;
    std::optional<std::string> eventNotification;

    std::shared_ptr<kit::Label> accountTitleLabel;
    std::shared_ptr<kit::TextField> accountTextField;
    std::shared_ptr<kit::Label> passwordTitleLabel;
    std::shared_ptr<kit::TextField> passwordTextField;
    std::shared_ptr<kit::Label> codeTitleLabel;
    std::shared_ptr<kit::TextField> codeTextField;
    std::shared_ptr<kit::Button> codeButton;
    std::shared_ptr<kit::ImageView> spaiderImage;
    std::shared_ptr<kit::Button> nextButton;

    void viewDidLoad() override;

    void codeButtonAction();
    void nextButtonAction();
    void isHiddenCode();
    // Whether the captcha row is on the screen.
    bool showsCaptcha() const;

private:
    void buildControls();
    void askCaptcha(bool hideIndicator);
};

class RegisterFourCon : public BSViewController {};

} // namespace pellak
