#pragma once
// The club page's header: cover, round head picture, name and number, and the buttons the viewer's
// role in this club allows (back, apply / applied / change the cover, head picture, name,
// applicant management, the club's code). Every touch goes to the delegate, the club page.
// EmptyHintView: the hint the club lists show while they have no rows.

#include "kit/ui/View.h"

#include <memory>
#include <string>

namespace kit {
class Button;
class ImageView;
class Label;
} // namespace kit

namespace pellak {

struct OrgDetailVCModel;

class OrgDetailTopViewDelegate {
public:
    virtual ~OrgDetailTopViewDelegate() = default;
    virtual void backBtnAction() = 0;
    virtual void changePicBtnAction(const std::shared_ptr<kit::Button>& button) = 0;
    virtual void editHeaderImageBtnAction() = 0;
    virtual void editNameBtnAction() = 0;
    virtual void applyManageBtnAction(const std::string& category) = 0;
    virtual void queryCodeBtnAction() = 0;
    virtual void clickBackImageAction() = 0;
};

class OrgDetailTopView : public kit::View {
public:
    // The officers' title of the multi-use button: it changes the cover.
    static constexpr const char* kChangeCoverTitle = "更换封面";
    static constexpr const char* kApplyTitle = "申请加入";
    static constexpr const char* kAppliedTitle = "已申请";

    static std::shared_ptr<OrgDetailTopView> orgDetailTopView();
    using kit::View::View;
    void didCreate() override;
    void layoutSubviews() override;

    // Stores the record and, when there is one, fills the header from it.
    void setOrgModel(const std::shared_ptr<OrgDetailVCModel>& record);
    const std::shared_ptr<OrgDetailVCModel>& orgModel() const { return orgModel_; }
    std::weak_ptr<OrgDetailTopViewDelegate> delegate;

    std::shared_ptr<kit::ImageView> backImage;
    std::shared_ptr<kit::ImageView> headerImage;
    std::shared_ptr<kit::Label> originizationName;
    std::shared_ptr<kit::Label> originizationId;
    std::shared_ptr<kit::Button> backBtn;
    std::shared_ptr<kit::Button> changePicBtn;
    std::shared_ptr<kit::Button> editHeaderImageBtn;
    std::shared_ptr<kit::Button> editNameBtn;
    std::shared_ptr<kit::Button> applyManageBtn;
    std::shared_ptr<kit::Button> queryCodeBtn;
    std::shared_ptr<kit::View> bottomSpaceLine;

private:
    void setupDetailInfo();
    std::shared_ptr<OrgDetailVCModel> orgModel_;
};

class EmptyHintView : public kit::View {
public:
    static std::shared_ptr<EmptyHintView> emptyHintView();
    using kit::View::View;
    void didCreate() override;
    void layoutSubviews() override;

private:
    std::shared_ptr<kit::ImageView> picture_;
    std::shared_ptr<kit::Label> text_;
};

} // namespace pellak
