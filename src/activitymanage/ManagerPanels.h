#pragma once
// Smaller pieces of the organiser's participant lists: the rows of the sign-up review with a search
// bar (ActivityCheckTableViewCell with its buttons, ActivityCheckEditTableViewCell with its tick
// box), the hour picker of the exception review
// (AdminExceptionSelectTime), the confirmation card of a manual sign-in credit
// (AdminExceptionHintView in AdminExceptionHintController), the bottom bar with a list's button set
// (ActivityManagersBaseBottomView), and the two list screens of the search-header family that show
// ten sample rows and ask no server (AdminSignInCheckController, ActivityManagersBaseController).

#include "base/BSViewController.h"
#include "kit/foundation/Value.h"
#include "kit/ui/PickerView.h"
#include "kit/ui/RefreshTableView.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/TextField.h"
#include "kit/ui/View.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kit {
class Button;
class ImageView;
class Label;
class SearchBar;
class TapGestureRecognizer;
} // namespace kit

namespace pellak {

// What both rows of an applicant show: picture, name, certification badge, major and year, and
// the application time, filled from the applicant record read by key ("header", "name", "authed",
// "professionalName", "year", "gmtCreate").
class ActivityApplicantCell : public kit::TableViewCell {
public:
    using kit::TableViewCell::TableViewCell;

    std::shared_ptr<kit::View> topView;
    std::shared_ptr<kit::ImageView> photoImageV;
    std::shared_ptr<kit::Label> nameLabel;
    std::shared_ptr<kit::Label> stateLabel;
    std::shared_ptr<kit::Label> majorLabel;
    std::shared_ptr<kit::Label> applyTimeLabel;

protected:
    void addApplicantViews();
    void layoutApplicantViews(double width);
    void fillApplicant(const kit::Value& record);
};

class ActivityCheckEditTableViewCell;

class SelectButtonGetIndexDelegate {
public:
    virtual ~SelectButtonGetIndexDelegate() = default;
    virtual void selectButtonAndGetCell(ActivityCheckEditTableViewCell& cell) = 0;
};

// One applicant in edit mode: picture, name, certification badge, major and year, application
// time and a tick box. The row itself never ticks: its delegate decides and sets the picture.
class ActivityCheckEditTableViewCell : public ActivityApplicantCell {
public:
    static constexpr const char* kIdentifier = "celll";
    static constexpr const char* kTickImage = "gouxuan_2x_.png";
    explicit ActivityCheckEditTableViewCell(const std::string& identifier = kIdentifier);
    void didCreate() override;
    void layoutSubviews() override;

    // The applicant record, read by key ("header", "name", "authed", "professionalName", "year",
    // "gmtCreate"), and whether it is ticked.
    void setModel(const kit::Value& record, bool isSeleted);
    const kit::Value& model() const { return model_; }
    void selectButtonAction();

    std::weak_ptr<SelectButtonGetIndexDelegate> delegate;
    std::shared_ptr<kit::Button> selectButton;

private:
    kit::Value model_;
};

class ActivityCheckTableViewCell;

class SelectedPassOrRefuseButtonDelegate {
public:
    virtual ~SelectedPassOrRefuseButtonDelegate() = default;
    virtual void selectPassOrRefuseButton(ActivityCheckTableViewCell& cell) = 0;
};

// One applicant of the sign-up review with a search bar, in normal mode: the same picture and
// texts as the edit row, and under them "拒绝" and "通过", or for a refused applicant the disabled
// "已拒绝". A button remembers which it was ("refuse" / "pass") and tells the delegate; the row
// sends nothing itself.
class ActivityCheckTableViewCell : public ActivityApplicantCell {
public:
    static constexpr const char* kIdentifier = "cell";
    explicit ActivityCheckTableViewCell(const std::string& identifier = kIdentifier);
    void didCreate() override;
    void layoutSubviews() override;

    // The applicant record, read by key as the edit row reads it, and `selected`.
    void setModel(const kit::Value& record);
    const kit::Value& model() const { return model_; }

    // "pass" or "refuse": the button last tapped.
    std::string state;
    std::weak_ptr<SelectedPassOrRefuseButtonDelegate> delegate;
    std::shared_ptr<kit::View> lineView;
    std::shared_ptr<kit::View> verticalView;
    std::shared_ptr<kit::Button> refuseButton;
    std::shared_ptr<kit::Button> passButton;
    std::shared_ptr<kit::Button> stateButton;

private:
    void buttonAction(const char* which);
    kit::Value model_;
};

class AdminExceptionSelectTime;

// The two-button card of a manual sign-in credit: a title, the question with one coloured run, and
// a grey note under it; "取消" and "确定" report to the owner, the card neither closes nor sends.
class AdminExceptionHintView : public kit::View {
public:
    static constexpr double kWidth = 300;
    static constexpr double kHeight = 200;
    using kit::View::View;
    static std::shared_ptr<AdminExceptionHintView> adminExceptionHintView();
    void didCreate() override;
    void layoutSubviews() override;
    // The title, the question with the run from `location` for `length` UTF-16 units in red, and
    // the note in grey.
    void initTitles(const std::string& title, const std::string& hintText, const std::string& confirmText,
                    std::size_t location, std::size_t length);

    std::function<void()> cancelBtnClicked;
    std::function<void()> confirmBtnClicked;
    std::shared_ptr<kit::Label> titleLabel;
    std::shared_ptr<kit::Label> hintLabel;
    std::shared_ptr<kit::Label> confirmLabel;
    std::shared_ptr<kit::Button> leftButton;
    std::shared_ptr<kit::Button> rightButton;
    std::shared_ptr<kit::View> spaceLineH;
    std::shared_ptr<kit::View> spaceLineV;
};

// The dimmed screen that holds the card over the exception review; it tells its owner which button
// was pressed, then closes itself.
class AdminExceptionHintController : public kit::ViewController {
public:
    static constexpr const char* kTitle = "异常审核";
    static constexpr const char* kNote = "(针对无法通过正常的扫码签到进行加分、加次数的人，进行的手动操作.)";
    void viewDidLoad() override;
    const std::shared_ptr<AdminExceptionHintView>& hintView();
    void initHintViewWithSingleStudent();
    void initHintViewWithMutipleStudents();

    std::function<void()> ExceptionHintConfirmButtonClicked;
    std::function<void()> ExceptionHintCancelButtonClicked;

private:
    void initHintViewSize();
    std::shared_ptr<AdminExceptionHintView> hintView_;
};

// The bottom bar of a participant list by its button set (0 review, 1 selected, 2 signed-in, 3
// exception), the row's buttons at bar size; the buttons report to the owner.
class ActivityManagersBaseBottomView : public kit::View {
public:
    using kit::View::View;
    static std::shared_ptr<ActivityManagersBaseBottomView> activityManagersBaseBottomView();
    void didCreate() override;
    void layoutSubviews() override;
    void initBottomView();

    int managerType = 0;
    std::function<void()> baseBottomLeftButtonClicked;
    std::function<void()> baseBottomRightButtonClicked;
    std::function<void()> baseBottomBigButtonClicked;
    std::shared_ptr<kit::Button> leftButton;
    std::shared_ptr<kit::Button> rightButton;
    std::shared_ptr<kit::Button> bigButton;
    std::shared_ptr<kit::View> spaceView;
    std::shared_ptr<kit::View> bottomView;
};

class ActivityManagersBaseView;

class ActivityManagersBaseViewDelegate {
public:
    virtual ~ActivityManagersBaseViewDelegate() = default;
    virtual void searchButtonClicked() {}
    virtual void searchTestFieldInputed() {}
    // Keyword entry starts (true): the owner moves the strip and hides its navigation bar.
    virtual void clickSearchViewInBaseView(ActivityManagersBaseView& header, bool barHidden) = 0;
    // The strip's look during keyword entry (true) or out of it.
    virtual void changeSearchViewBakInBaseView(ActivityManagersBaseView& header, bool changed) = 0;
    // The return key of the keyword field: the owner searches and answers for the field.
    virtual bool textFieldShouldReturnInBaseView(ActivityManagersBaseView& header, kit::TextField& field) = 0;
    // "搜索": a search for the bar's text, possibly empty.
    virtual void beginSearchInBaseView(ActivityManagersBaseView& header, const std::string& text) = 0;
};

// The search header of the older participant lists: a grey strip with the search bar whose field
// is the keyword field, and "搜索", shown once keyword entry starts. The owner hangs its table and
// bottom bar on the header too. The header itself only reports: keyword entry when the field
// begins editing, the return key, "搜索" with the bar's text; while the keyboard is up a tap
// anywhere on the header closes it.
class ActivityManagersBaseView : public kit::View, public kit::TextFieldDelegate {
public:
    static constexpr double kStripHeight = 38;
    static constexpr const char* kPlaceholder = "输入姓名搜索";
    using kit::View::View;
    static std::shared_ptr<ActivityManagersBaseView> activityManagersBaseView();
    void didCreate() override;
    void layoutSubviews() override;

    std::shared_ptr<kit::View> searchView;
    std::shared_ptr<kit::SearchBar> uiSearchBar;
    // The bar's own field.
    std::shared_ptr<kit::TextField> searchTextField;
    std::shared_ptr<kit::Button> beginSearchBtn;
    std::string queryWord;
    int managerType = 0;
    std::weak_ptr<ActivityManagersBaseViewDelegate> delegate;

    void beginSearchBtnClicked();
    void textFieldDidBeginEditing(kit::TextField&) override;
    bool textFieldShouldReturn(kit::TextField&) override;
    bool textFieldShouldClear(kit::TextField&) override;

private:
    void setUpForDismissKeyboard();
    std::shared_ptr<kit::TapGestureRecognizer> dismissTap_;
};

// Registers the layouts of these views under their class names.
void registerManagerPanelLayouts();

class AdminExceptionSelectTimeDelegate {
public:
    virtual ~AdminExceptionSelectTimeDelegate() = default;
    virtual void selectTimeLeftBtnClicked(AdminExceptionSelectTime&) {}
    virtual void selectTimeRightBtnClicked(AdminExceptionSelectTime&) {}
};

// The hour count (1, 2 or 3) for one participant between two buttons; it neither closes nor
// sends anything itself.
class AdminExceptionSelectTime : public kit::View,
                                 public kit::PickerViewDataSource,
                                 public kit::PickerViewDelegate {
public:
    using kit::View::View;
    static std::shared_ptr<AdminExceptionSelectTime> adminExceptionSelectTime();
    void didCreate() override;

    std::shared_ptr<kit::Button> leftButton;
    std::shared_ptr<kit::Button> rightButton;
    std::shared_ptr<kit::PickerView> pickerView;
    std::shared_ptr<kit::View> spaceLineH;
    std::shared_ptr<kit::View> spaceLineV;
    // 0 until a row is picked.
    std::int64_t selectedHour = 0;
    std::string userId;
    std::weak_ptr<AdminExceptionSelectTimeDelegate> delegate;

    int numberOfComponents(kit::PickerView&) override { return 1; }
    int numberOfRowsInComponent(kit::PickerView&, int) override { return 3; }
    std::optional<std::string> titleForRow(kit::PickerView&, int row, int) override;
    void didSelectRow(kit::PickerView&, int row, int) override;
};

// A list of ten sample rows of the header's row type: no request, no record, buttons that do
// nothing. The base form shows edit rows while it is not editing.
class ManagerSampleListScreen : public BSViewController,
                                public kit::TableViewDataSource,
                                public kit::TableViewDelegate,
                                public kit::RefreshTableViewDelegate {
public:
    static constexpr std::size_t kRows = 10;
    explicit ManagerSampleListScreen(bool baseForm) : baseForm_(baseForm) {}
    void viewDidLoad() override;

    int managerType = 2;
    std::string activity_id;
    bool isEditingNow = false;
    std::shared_ptr<kit::RefreshTableView> tableView;
    std::shared_ptr<kit::Button> editButton;

    std::size_t numberOfRowsInSection(kit::TableView&, std::size_t) override { return kRows; }
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView&,
                                                              const kit::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;

private:
    bool baseForm_;
};

class AdminSignInCheckController : public ManagerSampleListScreen {
public:
    AdminSignInCheckController() : ManagerSampleListScreen(false) {}
};

class ActivityManagersBaseController : public ManagerSampleListScreen {
public:
    ActivityManagersBaseController() : ManagerSampleListScreen(true) {}
};

} // namespace pellak
