#pragma once
// CodeCon: the captcha dialog. It shows the picture at codeURL (a tap fetches a new one), takes the
// typed code and hands it to its delegate once submitted; cancel and close leave the closing to
// the caller's TapBackBlock2 (close takes the dialog's view away first). The return key and a tap
// beside the panel put the keyboard away; going away does too, and takes the view with it.

#include "base/BSViewController.h"
#include "kit/ui/TextField.h"

#include <functional>
#include <memory>
#include <string>

namespace pellak {

class CodeConDelegate {
public:
    virtual ~CodeConDelegate() = default;
    virtual void quedingCode(const std::string& code) = 0;
};

class CodeCon : public BSViewController, public kit::TextFieldDelegate {
public:
    static constexpr const char* kEmptyCode = "请输入验证码";
    static constexpr const char* kNewCodeFailed = "获取验证码错误，请重试";

    std::string codeURL;
    std::shared_ptr<CodeConDelegate> delegate;
    std::function<void(const kit::Value&)> TapBackBlock2;

    std::shared_ptr<kit::View> backAllView;
    std::shared_ptr<kit::View> backView;
    std::shared_ptr<kit::Button> codeNumberButton;
    std::shared_ptr<kit::TextField> codeTextField;
    std::shared_ptr<kit::Button> submitButton;
    std::shared_ptr<kit::Button> cancleButton;
    std::shared_ptr<kit::Button> closeButton;

    // A dialog over the screen that asked for the code: that screen stays seen behind its shade.
    CodeCon() { modalPresentationStyle = kit::ModalPresentationStyle::OverFullScreen; }

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void submitButtonClick();
    void codeNumberButtonClick();
    void cancleClick();
    void closeButtonClick();
    // Escape closes the dialog as its close button does.
    bool goBackByKey() override;
    void closeBorder();
    void hiddenView();
    bool textFieldShouldReturn(kit::TextField&) override;
    void loadPicture();
};

} // namespace pellak
