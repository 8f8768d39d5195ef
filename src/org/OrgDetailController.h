#pragma once
// One club's page: the header, a bar of three tabs ("风采展示", "活动", "信息") over a horizontally
// paged area holding the photo-post, activity and information tabs, and the floating publish
// button. It loads the club's record (with the viewer's role in this club), hands it to the header
// and the tabs, applies to join (with the club's labels for two-stage clubs), changes the club's
// pictures, deletes posts, activities and members, and opens the officers' screens.
// QueryCodeController: the club's code card over the page.

#include "base/BSViewController.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/ScrollView.h"
#include "org/ActivityTableView.h"
#include "org/DisplayTableView.h"
#include "org/OrgAdminHooks.h"
#include "org/OrgDetailApplyLabelChoseController.h"
#include "org/OrgDetailTopView.h"
#include "widgets/ImagePickerController.h"

#include <memory>
#include <string>
#include <vector>

namespace kit {
class Button;
class ImageView;
class Label;
} // namespace kit

namespace pellak {

struct OrgDetailApplyLabelModel;
struct OrgDetailVCModel;

class OrgDetailController : public BSViewController,
                            public OrgDetailTopViewDelegate,
                            public DisplayTableViewDelegate,
                            public ActivityTableViewDelegate,
                            public InfoTableViewDelegate,
                            public OrgDetailApplyLabelChoseControllerDelegate,
                            public ImagePickerControllerDelegate,
                            public kit::ActionSheetDelegate,
                            public kit::ScrollViewDelegate {
public:
    std::string clubId;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    const std::shared_ptr<OrgDetailVCModel>& model() const { return model_; }
    const std::vector<std::shared_ptr<OrgDetailApplyLabelModel>>& labelModel() const { return labelModel_; }
    int uploadImageType = 0;
    std::shared_ptr<OrgDetailTopView> topView;
    std::shared_ptr<kit::ScrollView> contentView;
    std::vector<std::shared_ptr<kit::Button>> btnArray;
    std::shared_ptr<kit::View> indicator;
    std::shared_ptr<DisplayTableView> displayTableView;
    std::shared_ptr<ActivityTableView> activityTableView;
    std::shared_ptr<OrgInfoTab> infoTableView;
    std::shared_ptr<kit::Button> publishBtn;

    void loadPageData();
    void loadLabelData();
    void buttonBarClicked(std::size_t tag);
    void showPage(std::size_t page);
    std::size_t currentPage() const { return page_; }

    // Header.
    void backBtnAction() override;
    void changePicBtnAction(const std::shared_ptr<kit::Button>& button) override;
    void editHeaderImageBtnAction() override;
    void editNameBtnAction() override;
    void applyManageBtnAction(const std::string& category) override;
    void queryCodeBtnAction() override;
    void clickBackImageAction() override;
    // Tabs.
    void deleteDisplayInfo(const std::shared_ptr<DisplayCell>& cell) override;
    void deleteActivity(const std::shared_ptr<ActivityCell>& cell) override;
    void infoFirstCellEditBtnClicked() override;
    void infoSecondCellChoseLevelAction(const kit::Value& member, const kit::Value& positions) override;
    void infoSecondCellDeleteAction(const std::string& userId, const std::string& userName) override;
    void showUserInfoWith(const std::string& userId, const std::string& header, const std::string& name,
                          const std::string& sex) override;
    // Joining.
    void labelConfirmAction(const std::vector<std::string>& ids,
                            const std::shared_ptr<OrgDetailApplyLabelChoseController>& chooser) override;
    // Picture changes.
    void clickedButtonAtIndex(kit::ActionSheet& sheet, long buttonIndex) override;
    void imagePickerController(ImagePickerController& picker, const kit::Dictionary& info) override;
    void imagePickerControllerDidCancel(ImagePickerController& picker) override;
    void uploadImageSelectImage(const kit::ImagePtr& image, int type);

    void scrollViewDidEndDecelerating(kit::ScrollView& scrollView) override;

private:
    void initButtonBar();
    void initScrollView();
    void applyRecord(const std::shared_ptr<OrgDetailVCModel>& record);
    void updatePublishButton();
    void publishDisplay();
    void apply(bool withLabels, const std::string& labels, bool singleStage,
               const std::shared_ptr<OrgDetailApplyLabelChoseController>& chooser);
    void selectedTopImage();
    void confirm(const std::string& title, std::function<void()> action);

    std::shared_ptr<OrgDetailVCModel> model_;
    std::vector<std::shared_ptr<OrgDetailApplyLabelModel>> labelModel_;
    std::shared_ptr<void> savedParams_;
    std::shared_ptr<void> changeParams_;
    std::size_t page_ = 0;
    bool applying_ = false;
};

// QueryCodeView: the club's code card as a view the size of the screen: the code picture, the
// club's name, the school's name and the club's number, on a white card in its middle.
class QueryCodeView : public kit::View {
public:
    using kit::View::View;
    // The card from its layout file.
    static std::shared_ptr<QueryCodeView> queryCodeView();
    void didCreate() override;

    std::shared_ptr<kit::ImageView> queryCodeImage;
    std::shared_ptr<kit::Label> activityTitleLabel;
    std::shared_ptr<kit::Label> schoolNameLabel;
    std::shared_ptr<kit::Label> orgIdLabel;
};
// Registers the card's layout file.
void registerQueryCodeViewLayout();

class QueryCodeController : public BSViewController {
public:
    std::string queryCodeUrl;
    std::string schoolName;
    std::string orgName;
    std::string orgId;

    void viewDidLoad() override;
    void setupQueryCodeView();
    // Escape closes the card as a tap on it does.
    bool goBackByKey() override;

    // Made from its layout file on first use.
    std::shared_ptr<QueryCodeView> queryCodeView;
};

} // namespace pellak
