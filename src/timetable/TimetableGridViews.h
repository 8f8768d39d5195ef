#pragma once
// The views of the weekly timetable screen: the weekday header (CulumDateView), the scrolling grid
// that places the course blocks and offers a "+" on an empty cell (CourseScrollView), one course
// block (CourseView), the drop-down week list (WeekChanKan), the chooser over overlapping blocks
// (CourseSelectView) and the title button with its drop-down mark (DropDownButton). The screen
// supplies all the data.

#include "kit/ui/Button.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/ScrollView.h"
#include "timetable/CourseRecords.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class Label;
class TableView;
} // namespace kit

namespace pellak {

class CulumDateView : public kit::View {
public:
    static constexpr double kMonthWidth = 30;
    static constexpr double kHeight = 40;

    using kit::View::View;
    void didCreate() override;

    std::shared_ptr<kit::Button> monthButton;
    std::vector<std::shared_ptr<kit::Button>> weeks; // week1 ... week7
    double weekWidth = 0;

    // weekWidth = (screen width − month width − 7) / 7.
    void setup();
    void setCulumDate() {}
};

class CourseScrollViewDelegate {
public:
    virtual ~CourseScrollViewDelegate() = default;
    virtual std::optional<kit::Size> courseCellSqureSize() { return std::nullopt; }
    virtual std::optional<double> courseCellStartX() { return std::nullopt; }
    virtual std::optional<int> numberOfCouse() { return std::nullopt; }
    virtual std::shared_ptr<kit::View> courseCellWithIndex(int) { return nullptr; }
    // False when the delegate does not add courses.
    virtual bool addNewCourse(int /*column*/, int /*row*/) { return false; }
};

class CourseScrollView : public kit::ScrollView, public kit::GestureRecognizerDelegate {
public:
    static constexpr int kStaticTag = -1;
    static constexpr double kPeriodHeight = 62;
    static constexpr double kPitch = 63;

    using kit::ScrollView::ScrollView;
    void didCreate() override;

    int selectDay = 0;
    int selectBegin = 0;
    double startX = 0;
    double squreWidth = 0;
    double squreHeight = kPeriodHeight;
    bool bAllowAddNew = true;
    std::weak_ptr<CourseScrollViewDelegate> addCourseDelegate;
    std::shared_ptr<kit::Button> button;

    void reloadView();
    void tap(kit::GestureRecognizer& recognizer);
    void createAddButtonWithPoint(kit::Point point);
    int searCurrentRow(kit::Point point) const;
    int searCurrentLine(kit::Point point) const;
    void clickAddNewCourse();
    bool gestureRecognizerShouldBegin(kit::GestureRecognizer& recognizer) override;
    bool shouldReceiveTouch(kit::GestureRecognizer& recognizer, const kit::Touch& touch) override;
};

class CourseView : public kit::Button {
public:
    CourseView() : kit::Button(kit::ButtonType::Custom) {}

    std::string title;
    std::string address;
    std::string backRectcolorString;
    bool isSingleCUrriculum = false;
    std::vector<CourseVO> coureInfos;
    std::shared_ptr<kit::Label> titleLabel_;
    std::shared_ptr<kit::Label> addressLabel;

    void setWithRect(const kit::Rect& rect);
};

class WeekChanKan : public kit::View {
public:
    using kit::View::View;
    void didCreate() override;

    std::shared_ptr<kit::View> bavkview;
    std::shared_ptr<kit::TableView> tableview;

    void uploadView();
};

class CourseSelectViewDelegate {
public:
    virtual ~CourseSelectViewDelegate() = default;
    virtual void courseSelectViewDidSelectCource(const CourseInfoVo& course) = 0;
};

class CourseSelectView : public kit::View {
public:
    static constexpr int kFirstRowTag = 8721;
    static constexpr double kRowHeight = 60;

    using kit::View::View;

    std::shared_ptr<kit::Button> backView;
    std::shared_ptr<kit::View> middleView;
    std::vector<CourseInfoVo> coursesArr;
    // Weak: the chooser lies in its screen's view, so a strong one would keep the screen alive.
    std::weak_ptr<CourseSelectViewDelegate> delegate;

    std::shared_ptr<kit::View> setView();
    void selectCourse(kit::Button& row);
    void removeView();
};

class DropDownButton : public kit::Button {
public:
    static constexpr const char* kMark = " ▾";

    DropDownButton() : kit::Button(kit::ButtonType::Custom) {}
    // Shows the title followed by the mark, and sizes the button to fit.
    void setDropTitle(const std::string& title);
};

} // namespace pellak
