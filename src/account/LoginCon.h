#pragma once
// LoginCon: the login screen. A phone number and a password, the automatic-login check box, and
// buttons for logging in, registering, entering as a guest and the forgotten-password page.
//
// As the window's root (isExti NO) a login replaces the root with the tab bar screen; presented
// over another screen (isExti YES) it dismisses itself and tells the screens below.

#include "base/BSViewController.h"
#include "kit/ui/TextField.h"

#include <functional>
#include <memory>

namespace kit {
class Button;
struct Notification;
} // namespace kit

namespace pellak {

class LoginCon : public BSViewController, public kit::TextFieldDelegate {
public:
    static constexpr const char* kCheckedImage = "check_login_Image";
    static constexpr const char* kUncheckedImage = "check_login_back_Image";
    static constexpr const char* kLoginFailed = "登录失败!";
    static constexpr const char* kEmptyPassword = "密码不能为空";
    static constexpr const char* kUpdateNickNameStringNotification = "UpdateNickNameStringNotification";
    static constexpr const char* kUpdateNoticationChangeNotification = "UpdateNoticationChangeNotification";
    // The forgotten-password page of the local page package.
    static constexpr long kPasswordPageCode = 1;
    static constexpr int kPhoneTag = 1;
    static constexpr int kPasswordTag = 2;

    bool isExti = false;
    std::function<void(const kit::Value&)> TapBackBlock;

    std::shared_ptr<kit::TextField> phoneFieldView;
    std::shared_ptr<kit::TextField> passworldFieldView;
    std::shared_ptr<kit::Button> loginButton;
    std::shared_ptr<kit::Button> sugestButton;
    std::shared_ptr<kit::Button> youKeButton;
    std::shared_ptr<kit::Button> wangjiButton;
    std::shared_ptr<kit::Button> checkButton;
    std::shared_ptr<kit::Button> forgetButton;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void loginButtonClick();
    void sugestButtonClick();
    void youKeButtonAction();
    void wangButtonClick();
    void clickCheckButton();
    void forgetButtonClick();

    bool textFieldShouldReturn(kit::TextField& field) override;

    void keyboardWillShow(const kit::Notification& notification);
    void keyboardWillHide(const kit::Notification& notification);
    void keyboardDidHide();

private:
    void buildControls();
    void showCheckImage();
    void afterPresentedLogin();
    void recountUnread();
    void runPendingTap();
    // Leaves the presented login, then runs the block. A login pushed onto a stack that nobody
    // presented steps back instead, so a successful login never leaves the user on this screen.
    void leave(const std::function<void()>& then);
    std::shared_ptr<kit::Button> makeButton(const char* title, const kit::Rect& frame,
                                            void (LoginCon::*action)());
};

} // namespace pellak
