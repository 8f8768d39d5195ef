#pragma once
// The REST server's activity module, the publishing form: a new activity ("发布活动") or an edit of
// one's own ("编辑活动"). Seven fields (category, title, place, start time, scope, end time,
// description) and at most one picture, which uploads as soon as it is chosen. The form checks
// the fields, sends one request, closes and tells its opener.

#include "activity/SchoolActivityLists.h"
#include "base/BSViewController.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/PickerView.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextView.h"
#include "widgets/PWMainView.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class Button;
class DatePicker;
class Label;
} // namespace kit

namespace pellak {

struct SchoolActivityEntity;
class CheekPicDetailVC;
class PhotoChooseTool;
class YYPlaceholderTextView;

// A field whose input is a list of names or a date-and-time picker, with a done button above it.
class ActivityDropDownField : public kit::TextField,
                              public kit::PickerViewDataSource,
                              public kit::PickerViewDelegate {
public:
    static constexpr const char* kDateFormat = "yyyy/MM/dd HH:mm";
    using kit::TextField::TextField;
    // A required choice among the names.
    void useList(std::vector<std::string> names);
    // A date-and-time picker.
    void useDates();
    std::shared_ptr<kit::DatePicker> datePicker;
    std::shared_ptr<kit::PickerView> listPicker;
    std::vector<std::string> names;
    // The done button above the input.
    std::function<void()> done;
    // A choice was made (its text is in the field).
    std::function<void(ActivityDropDownField&)> chosen;

    int numberOfComponents(kit::PickerView&) override { return 1; }
    int numberOfRowsInComponent(kit::PickerView&, int) override;
    std::optional<std::string> titleForRow(kit::PickerView&, int row, int) override;
    void didSelectRow(kit::PickerView&, int row, int) override;

private:
    void addDoneBar();
};

// The form's one row: the six fields (tags 1 to 6: category, title, place, start, scope, end), the
// add-picture button and the white bands the fields sit on. The screen gives the fields their
// delegate, lists and pickers, and adds the description box.
class ActivityPublicCell : public kit::TableViewCell {
public:
    static constexpr const char* kIdentifier = "ActivityPublicCell";
    ActivityPublicCell();
    void didCreate() override;
    void layoutSubviews() override;

    std::shared_ptr<ActivityDropDownField> titltTextField;
    std::shared_ptr<ActivityDropDownField> timeTextField;
    std::shared_ptr<ActivityDropDownField> scopeField;
    std::shared_ptr<ActivityDropDownField> endTimeField;
    std::shared_ptr<kit::TextField> phoneTextField;
    std::shared_ptr<kit::TextField> placeTextField;
    std::shared_ptr<kit::Button> uploadImagButton;
    // The bands of the category, title, place and scope rows.
    std::shared_ptr<kit::View> typeView;
    std::shared_ptr<kit::View> titleView;
    std::shared_ptr<kit::View> placeView;
    std::shared_ptr<kit::View> scopeView;

private:
    // The six bands in the fields' order.
    std::vector<std::shared_ptr<kit::View>> bands_;
};

class PublicActivityCon : public BSViewController,
                          public kit::TableViewDataSource,
                          public kit::TableViewDelegate,
                          public kit::TextFieldDelegate,
                          public kit::TextViewDelegate,
                          public kit::ActionSheetDelegate,
                          public UploadUpdateTableDelegate {
public:
    static constexpr std::size_t kTitleLimit = 20;
    static constexpr std::size_t kPlaceLimit = 30;
    static constexpr std::size_t kDescriptionLimit = 500;
    static constexpr int kTileTag = 101010;
    static constexpr const char* kUploading = "图片上传中，请等待！";
    static constexpr const char* kPublishFailed = "发布失败，请重试";
    static constexpr const char* kSaveFailed = "修改失败！请重试";

    // Set by the opener.
    std::string titleText;
    std::shared_ptr<SchoolActivityEntity> entity;
    std::optional<ActivityFilters> datas;
    std::weak_ptr<UpdateActivityMainDelegate> del;
    std::function<void()> TapBackBlock;
    // The names offered (the catch-all "全部" entries of the list are taken out on loading).
    void setMyDatasType(const std::vector<std::string>& names) { datasType = names; }
    void setMyDatasScope(const std::vector<std::string>& names) { datasScope = names; }
    std::vector<std::string> datasType;
    std::vector<std::string> datasScope;

    void viewDidLoad() override;
    void leftButtonClick();
    void rightConfig();
    void rightUpdate();
    bool setValueSubmit();
    void selectImag();
    void createUploadView(const kit::ImagePtr& image);
    void uploadUpdateTable() override;
    void showMaxImage(std::size_t index);
    void doneStartAction();
    void doneEndAction();

    // The saved texts, by field: category, title, place, start, scope, end, description.
    std::vector<std::string> texts = std::vector<std::string>(7);
    std::vector<std::shared_ptr<PWMainView>> upLoadViewList;
    // The form's row (made with the screen's view) and the description box in it (tag 7).
    const std::shared_ptr<ActivityPublicCell>& formCell() const { return formCell_; }
    std::shared_ptr<kit::View> mainBgView;
    std::shared_ptr<YYPlaceholderTextView> mainBodyTextView;
    std::shared_ptr<kit::Label> surplusLabel;
    std::shared_ptr<kit::TableView> tableView;
    std::shared_ptr<CheekPicDetailVC> imageViewController;
    std::shared_ptr<PhotoChooseTool> photoTool;

    // kit::TableViewDataSource / Delegate
    std::size_t numberOfRowsInSection(kit::TableView&, std::size_t) override { return 1; }
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView&,
                                                              const kit::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override {
        return 543;
    }
    // kit::TextFieldDelegate / TextViewDelegate
    bool shouldChangeCharactersInRange(kit::TextField&, kit::Range range,
                                       const std::string& replacement) override;
    bool textFieldShouldReturn(kit::TextField&) override;
    bool shouldChangeTextInRange(kit::TextView&, kit::Range range, const std::string& replacement) override;
    void textViewDidChange(kit::TextView&) override;
    // kit::ActionSheetDelegate
    void clickedButtonAtIndex(kit::ActionSheet&, long buttonIndex) override;

    // The text after putting the replacement in place of the range, cut at the limit in UTF-16
    // units at a character boundary (the insertion is shortened; nothing else is lost).
    static std::string limitedEdit(const std::string& text, kit::Range range, const std::string& replacement,
                                   std::size_t limit);
    static std::size_t utf16Length(const std::string& text);

private:
    void buildForm();
    void initPlaceholderTextView();
    void readTexts();
    void fillForm();
    void updateCounter();
    void send(int doType);
    std::shared_ptr<ActivityPublicCell> formCell_;
};

} // namespace pellak
