/*
 * Declares the screen that gathers the final registration answers and drives them to a finished
 * account. The controller is its own delegate for both the action sheet and the picker, so their
 * answers arrive in the same object that holds the form's state. Optional strings, the two selext
 * numbers, hasAvatar and schoolVO carry that state between the click handlers. The request method
 * takes no arguments, so its input has to be in place on the object before it is called.
 */
#pragma once
// RegisterThreeCon: the last step of registration. Nickname, sex, identity (teacher,
// undergraduate, graduate) and a head picture; the picture goes to the cloud store, the account
// is created (which writes the session), and the tab bar screen becomes the window's root.

#include "account/NickNameLimit.h"
#include "base/BSViewController.h"
#include "kit/ui/ActionSheet.h"
#include "widgets/CustomPickView.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class Button;
class Label;
class TextField;
} // namespace kit

namespace pellak {

// Forward declarations are enough here because the class holds these types only through
// shared_ptr; code that looks inside them needs their full headers.
class PhotoChooseTool;
class PickData;
struct SchoolSelectVO;

class RegisterThreeCon : public BSViewController,
                         public CustomPickViewDelegate,
                         public kit::ActionSheetDelegate {
public:
    static constexpr const char* kTitle = "完善资料";
    static constexpr const char* kNoNick = "昵称不能为空";
    static constexpr const char* kNoSex = "请选择你的性别";
    static constexpr const char* kNoIdentity = "请选择你的身份";
    static constexpr const char* kNoAvatar = "请设置你的头像";
    static constexpr const char* kUploadFailed = "上传失败,请重新上传！";
    static constexpr const char* kConfirmTitle = "温馨提示";
    // The %@ is a placeholder that has to be replaced by the identity's name before the text is
    // shown.
    static constexpr const char* kConfirmMessage = "您选择的身份是[%@]\n注册之后将不能修改，确定注册?";
    static constexpr const char* kChange = "修改";
    static constexpr const char* kConfirm = "确定";
    static constexpr const char* kCheckImage = "check_login_Image";

    // Being optional, these three can tell a value that was never supplied from one that is
    // present but empty.
    std::optional<std::string> userPhone;
    std::optional<std::string> smsCode;
    std::optional<std::string> password;
    bool isExti = false;
    std::shared_ptr<SchoolSelectVO> schoolVO;

    // The starting values differ: sex begins at 0 and identity at 2, so code that tests for a
    // missing choice cannot use one number for both.
    int selextSex = 0;
    int selextIdentity = 2;
    bool hasAvatar = false;
    std::vector<std::shared_ptr<PickViewRow>> profArray;
    std::shared_ptr<PhotoChooseTool> imagePickerController;

    std::shared_ptr<kit::Label> nickLabel;
    std::shared_ptr<kit::TextField> nickTextField;
    std::shared_ptr<kit::Button> maleButton;
    std::shared_ptr<kit::Button> femaleButton;
    std::shared_ptr<kit::Button> maleCheckButton;
    std::shared_ptr<kit::Button> femaleCheckButton;
    std::shared_ptr<kit::TextField> professionField;
    std::shared_ptr<kit::Button> professionButton;
    std::shared_ptr<kit::Button> photoButton;
    std::shared_ptr<kit::Button> doneButton;
    std::shared_ptr<kit::Button> afterDone;
    std::shared_ptr<kit::View> schoolBack;
    std::shared_ptr<kit::TextField> schoolField;
    double schoolBackViewConstraint = 0;

    ~RegisterThreeCon() override;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void clickNickButton();
    void clickMaleButton();
    void clickFemaleButton();
    void maleCheckClick();
    void frmaleCheckClick();
    void clickProfessionButton();
    void photoButtonAction();
    void doneButtonAction();
    void afterButtonAction();
    // The empty body makes a tap routed here do nothing.
    void clickSchool() {}

    void clickedButtonAtIndex(kit::ActionSheet& sheet, long buttonIndex) override;
    // The chosen row comes back as a shared PickViewRow, the same element type that profArray
    // holds.
    void pickViewSelected(const kit::IndexPath& path, const std::shared_ptr<PickViewRow>& content) override;
    // The picture the user chose (none: cancelled).
    void didPickImage(const std::shared_ptr<kit::Image>& image);

    void dealRegisterRequest();
    void gotoMainPage(const std::optional<std::string>& phone, const std::optional<std::string>& password);
    void bsBackAction() override;

private:
    void buildControls();
    std::shared_ptr<account::NickNameLimit> nickLimit_;
};

} // namespace pellak
