#pragma once
// RegisterFirstCon: the first step of registration. The phone number that becomes the login
// name, an SMS code (unless the server has switched codes off for the school: fast registration)
// and the password twice; when the input passes and the server accepts the code, the profile
// step (RegisterThreeCon) follows.

#include "base/BSViewController.h"

#include <cstdint>
#include <memory>

namespace kit {
class Button;
class Timer;
class TextField;
} // namespace kit

namespace pellak {

struct SchoolSelectVO;

class RegisterFirstCon : public BSViewController {
public:
    static constexpr const char* kTitle = "注册账号";
    static constexpr const char* kSmsType = "REGIST";
    static constexpr const char* kSent = "短信已发送，请注意查看";
    static constexpr const char* kNoSchool = "学校不能为空！";
    static constexpr const char* kNoPhone = "手机号码不能为空！";
    static constexpr const char* kNoCode = "手机验证码不能为空";
    static constexpr const char* kNoPassword = "密码不能为空";
    static constexpr const char* kNoRePassword = "重复密码不能为空";
    static constexpr const char* kPasswordsDiffer = "密码和重复密码不匹配";
    static constexpr const char* kPasswordLength = "密码必须是6-16位";
    static constexpr const char* kCodeAgain = "重新获取验证码";
    static constexpr const char* kGetCode = "获取验证码";
    static constexpr std::int64_t kCountdownSeconds = 60;
    // Height of the code row and the space above the password rows while the code row shows.
    static constexpr double kCodeRowHeight = 47;
    static constexpr double kPasswordTopSpace = 1;

    bool isExti = false;
    bool isDiss = false;
    std::shared_ptr<SchoolSelectVO> schoolVO;

    bool isFasterRegister = false;
    std::shared_ptr<kit::Timer> myTimer;
    std::int64_t times = kCountdownSeconds;

    std::shared_ptr<kit::TextField> schoolTextfiled;
    std::shared_ptr<kit::Button> schoolbutton;
    std::shared_ptr<kit::TextField> telTextField;
    std::shared_ptr<kit::TextField> codeTextField;
    std::shared_ptr<kit::Button> codeButton;
    std::shared_ptr<kit::View> viewBack1;
    std::shared_ptr<kit::TextField> passwordTextField;
    std::shared_ptr<kit::TextField> rePasswordTextField;
    std::shared_ptr<kit::Button> nextButton;
    std::shared_ptr<kit::View> viewback0;
    double codeCnstraint = kCodeRowHeight;
    double mimaTopConstat = kPasswordTopSpace;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void codeButtonAction();
    void nextButtonAction();
    void leftButtonClick();
    void clickSchoolButton() {}

    void initUI();
    void sendCode();
    void startTime();
    void valideBefore();
    void validCode();

private:
    void buildControls();
    // Places the rows one below the other from the two row constraints.
    void layoutRows();
    void showCodeRow(bool shown);
    void pushProfileStep();
    bool refuse(const char* message, const std::shared_ptr<kit::TextField>& focus);
};

} // namespace pellak
