#pragma once
// Two timetable views ready to be placed on a screen: ShiDuanView, an editor of one time slot
// (teaching weeks, weekday and periods, classroom) reporting to its delegate, and
// CourseCommentView, a course rating form with one five-star bar per criterion.

#include "kit/ui/PickerView.h"
#include "kit/ui/View.h"
#include "timetable/CourceCreateCell.h"
#include "widgets/RatingBar.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kit {
class Button;
class TextField;
} // namespace kit

namespace pellak {

class shiDuanViewDelegate {
public:
    virtual ~shiDuanViewDelegate() = default;
    virtual void saveWeekSelecedResult(const std::vector<int>& weeks) = 0;
    // Weekday, first period, last period, as digit strings.
    virtual void saveTimeSlelectResult(const std::vector<std::string>& dayAndPeriods) = 0;
};

class ShiDuanView : public kit::View,
                    public kit::PickerViewDataSource,
                    public kit::PickerViewDelegate,
                    public WeekSelectViewDelegate {
public:
    static constexpr int kWeekBar = -9;
    static constexpr int kPeriodBar = -10;

    using kit::View::View;
    ~ShiDuanView() override;
    void didCreate() override;

    std::shared_ptr<kit::TextField> weekSelectTextField, jieshuSelectTextField, jisoshiTextField;
    std::vector<std::string> dataArrayXinQiShu, dataArrayJieShuYi, dataArrayJieShuEr;
    std::string strXinQi, strJieShuYi, strJieShuEr;
    std::string currentSelectString;
    std::pair<int, int> currentSelectIndex{0, 0};
    std::vector<int> selectedButtonArr;
    std::shared_ptr<WeekSelectView> weekPicker;
    std::shared_ptr<kit::PickerView> periodPicker;
    std::weak_ptr<shiDuanViewDelegate> delegate;
    double rowHeight = 0;

    void initdata();
    std::shared_ptr<kit::View> weekSelectToolBar(int tag);
    void hideKeyBoard(int tag);
    void clickBtnFiled(int tag);
    void showSelectWeek(const std::vector<std::string>&) override {}

    int numberOfComponents(kit::PickerView&) override { return 3; }
    int numberOfRowsInComponent(kit::PickerView&, int component) override;
    std::optional<std::string> titleForRow(kit::PickerView&, int row, int component) override;
    void didSelectRow(kit::PickerView&, int row, int component) override;

private:
    // The week and period pickers open in a panel at the bottom of the window with their bar.
    void showPanel(int tag);
    void closePanel();
    std::shared_ptr<kit::View> panel_;
};

class CourseCommentView : public kit::View, public RatingBarDelegate {
public:
    static constexpr const char* kHint = "1-5星，点击给予评价";

    // The view takes the frame's origin and height and the full screen width; no criteria means
    // the default four.
    static std::shared_ptr<CourseCommentView> make(const kit::Rect& frame,
                                                   const std::vector<std::string>& titles = {});

    using kit::View::View;
    void didCreate() override;

    std::vector<std::string> titleArr;
    double cellHeight = 0;
    std::vector<std::shared_ptr<RatingBar>> bars;

    void initView();
    // The ratings chosen are neither kept nor sent.
    void ratingChanged(float) override {}
};

} // namespace pellak
