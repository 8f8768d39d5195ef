#pragma once
// Editing one time slot of a course: the week picker (WeekSelectView: 25 week buttons in five
// rows and the shortcuts "单周", "双周", "全选") and the editor's slot row (CourceCreateCell: the
// week, weekday-and-periods and classroom fields, each closed with "完成", and its remove button).
// Every value is reported to the delegate with the row index as soon as its field closes.

#include "kit/ui/PickerView.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/TextField.h"

#include <memory>
#include <string>
#include <vector>

namespace kit {
class Button;
class View;
} // namespace kit

namespace pellak {

struct CourseTime;

class WeekSelectViewDelegate {
public:
    virtual ~WeekSelectViewDelegate() = default;
    virtual void showSelectWeek(const std::vector<std::string>& weeks) = 0;
};

class WeekSelectView : public kit::View {
public:
    static constexpr int kFirstWeekTag = 10011;
    static constexpr const char* kCheckImage = "score_check_in_Image";

    using kit::View::View;
    void didCreate() override;

    std::vector<std::shared_ptr<kit::Button>> allWeekArray;
    std::vector<std::shared_ptr<kit::Button>> danzhouArray;
    std::vector<std::shared_ptr<kit::Button>> shuangzhouArray;
    std::vector<std::string> selectWeekArry;
    std::shared_ptr<kit::Button> checkBtn1, checkBtn2, checkBtn3;
    std::weak_ptr<WeekSelectViewDelegate> delegate;

    void changgeColor(kit::Button& week);
    void selectWeek(int shortcut);
    void changeColorForArray(kit::Button& week);
    // Puts the buttons to a slot's weeks without telling the delegate.
    void showWeeks(const std::vector<std::string>& weeks);
    // The selected weeks, ascending (the buttons walked by tag).
    std::vector<std::string> selectedWeeks() const;

private:
    void setWeek(kit::Button& week, bool selected);
};

class CourceCreateCellDelegate {
public:
    virtual ~CourceCreateCellDelegate() = default;
    virtual void addTimeClick() = 0;
    virtual void deleteTimeClick(int row) = 0;
    virtual void deleteCourseClick() = 0;
    virtual void saveWeekSelecedResultCell(const std::vector<std::string>& weeks, int row) = 0;
    virtual void saveTimeSlelectResultCell(const std::vector<std::string>& dayAndPeriods, int row) = 0;
    virtual void saveClassRomCell(const std::string& room, int row) = 0;
};

class CourceCreateCell : public kit::TableViewCell,
                         public kit::PickerViewDataSource,
                         public kit::PickerViewDelegate,
                         public kit::TextFieldDelegate,
                         public WeekSelectViewDelegate {
public:
    static constexpr int kWeekField = -9;
    static constexpr int kPeriodField = -10;
    static constexpr int kRoomField = -11;
    static constexpr const char* kIdentifier = "CourceCreateCell0";

    CourceCreateCell();
    ~CourceCreateCell() override;
    void didCreate() override;

    std::vector<std::string> dataArrayXinQiShu;
    std::vector<std::string> dataArrayJieShuYi;
    std::string strXinQi = "1", strJieShuYi = "1", strJieShuEr = "1";
    std::string currentSelectString;
    std::vector<std::string> selectedButtonArr;
    std::shared_ptr<kit::TextField> weekTextFiled;
    std::shared_ptr<kit::TextField> jieshuTextFiled;
    std::shared_ptr<kit::TextField> classromeTextFiled;
    std::shared_ptr<kit::Button> delegateButton;
    std::shared_ptr<WeekSelectView> weekPicker;
    std::shared_ptr<kit::PickerView> periodPicker;
    std::weak_ptr<CourceCreateCellDelegate> delegate;
    int row = 0;

    void initdata();
    void setCell();
    void setUIWith(const CourseTime& slot);
    void endRespondse(int tag);
    void showSelectWeek(const std::vector<std::string>& weeks) override;

    int numberOfComponents(kit::PickerView&) override { return 3; }
    int numberOfRowsInComponent(kit::PickerView&, int component) override { return component == 0 ? 7 : 15; }
    std::optional<std::string> titleForRow(kit::PickerView&, int row, int component) override;
    void didSelectRow(kit::PickerView&, int row, int component) override;
    void textFieldDidEndEditing(kit::TextField& field) override;
    // The week and period fields open their picker in a panel at the bottom of the window (with
    // its "完成" bar) instead of a keyboard; the classroom field types.
    bool textFieldShouldBeginEditing(kit::TextField& field) override;
    void showPanel(int tag);
    void closePanel();
    std::shared_ptr<kit::View> panel;

private:
    std::shared_ptr<kit::View> weekSelectToolBar(int tag);
    void showPeriods();
};

} // namespace pellak
