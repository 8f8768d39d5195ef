#pragma once
// The signed-in user's profile ("个人资料"): avatar, nickname, sex, phone, the password and
// pay-password entries and the identity certification, all read from the session's user
// defaults. Taps are dispatched by the row's title. The sex can be chosen once; the avatar is
// taken with the camera or from the album and uploaded.

#include "base/BSViewController.h"
#include "kit/foundation/Value.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TableViewCell.h"
#include "widgets/CustomPickView.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class Image;
using ImagePtr = std::shared_ptr<Image>;
} // namespace kit

namespace kit {
class ActionSheetDelegate;
class Button;
class ImageView;
class Label;
} // namespace kit

namespace pellak {

struct ClickIOSVO;
class PhotoChooseTool;

// One row of the profile table (also the pay-password management list's rows).
struct UserInfoVo {
    std::string title;
    std::string content;  // the avatar row: the picture's address
    std::string identify; // "教师" or "学生"

    static UserInfoVo createUserinfoBy(const std::optional<std::string>& title,
                                       const std::optional<std::string>& content, const kit::Value& identify);
};

// The profile's cell in four forms: 0 the avatar row, 1 a plain row, 2 the certification row,
// 3 one wide button.
class UserInfoCell : public kit::TableViewCell {
public:
    UserInfoCell(int form, std::string reuseIdentifier);
    // A cell of the form from the table's reuse queue, else a new one.
    static std::shared_ptr<UserInfoCell> cellOfForm(kit::TableView& table, int form);

    int form() const { return form_; }

    std::shared_ptr<kit::Label> userInfoCell0NameLable;
    std::shared_ptr<kit::ImageView> userInfoCell0HeadImageView;
    std::shared_ptr<kit::Label> userInfoCell1NameLable, userInfoCell1ContentLable;
    std::shared_ptr<kit::View> userInfoCell1LineImageview;
    std::shared_ptr<kit::Button> userInfoCell1JianTouBtn;
    // The content label's distance from the cell's right end.
    double userInfoCell1ContentLableTraingConstraint = 30;
    std::shared_ptr<kit::Label> userInfoCell2NameLable, userInfoCell2IdentifyLable, userInfoCell2ContentLable;
    std::shared_ptr<kit::View> userInfoCell2LineImageview;
    std::shared_ptr<kit::Button> loginoutBtn;

    void layoutSubviews() override;

private:
    int form_;
};

class UserInfoCon : public BSViewController,
                    public kit::TableViewDataSource,
                    public kit::TableViewDelegate,
                    public CustomPickViewDelegate {
public:
    static constexpr const char* kUnknownSex = "未知";
    static constexpr const char* kUncertified = "未认证";
    static constexpr const char* kUnavailable = "对不起，暂时无法使用该功能？";
    static constexpr const char* kUploadFailed = "上传失败,请重新上传！";

    std::vector<UserInfoVo> userinfoArray0;
    std::vector<UserInfoVo> userinfoArray2;
    std::vector<std::vector<UserInfoVo>*> userinfoArray;
    std::shared_ptr<kit::TableView> tableview();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void test();
    void updateSelf();
    void go(const kit::IndexPath& path);
    void showSexPicker();
    void pickViewSelected(const kit::IndexPath& path, const std::shared_ptr<PickViewRow>& content) override;
    void selectedImageUserInfo();
    void selectCameraImag();
    void selectPhotoImag();
    void uploadImageSelectImage(const kit::ImagePtr& image);
    void updateUserHeadImage() override;
    void updateNickNameString() override;
    void updateTelPhoneString() override;
    void BingEduSuccess();

    static bool judgeHaveEdu();
    static bool judgeHaveBiangEdu();
    static std::shared_ptr<ClickIOSVO> createRenZhengClickIOSVO();
    static std::shared_ptr<ClickIOSVO> createModifyRenZhengClickIOSVO();
    static std::shared_ptr<ClickIOSVO> createPresonageClickIOSVO();
    static std::shared_ptr<ClickIOSVO> createTeacherAuthenPresonageClickIOSVO();
    static std::shared_ptr<ClickIOSVO> createTeacherPresonageClickIOSVO();

    // Puts a picture into the cloud store and answers its address (the app sets it; without it an
    // upload fails).
    using UploadImage =
        std::function<void(const kit::Data& jpeg, std::function<void(const std::string&)> success,
                           std::function<void()> failure)>;
    static UploadImage& uploadImage();

    // Table
    std::size_t numberOfSectionsInTableView(kit::TableView&) override;
    std::size_t numberOfRowsInSection(kit::TableView&, std::size_t section) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView&,
                                                              const kit::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;
    std::optional<double> heightForHeaderInSection(kit::TableView&, std::size_t) override;
    std::optional<double> heightForFooterInSection(kit::TableView&, std::size_t) override;
    void didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;

private:
    const UserInfoVo* rowAt(const kit::IndexPath& path) const;
    void replaceRow(const std::string& title, const UserInfoVo& row);
    void routeCertification(const UserInfoVo& row);
    std::shared_ptr<kit::TableView> tableview_;
    std::shared_ptr<kit::ActionSheetDelegate> sheetDelegate_;
    // The chooser of the picture being taken or picked; its answer holds the screen weakly, so that
    // a chooser left open keeps nothing alive.
    std::shared_ptr<PhotoChooseTool> photoTool_;
    kit::Dictionary moduleDic_;
    bool hasModuleDic_ = false;
};

} // namespace pellak
