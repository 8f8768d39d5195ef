#pragma once
// The timetable settings ("设置") and the source chooser an empty timetable offers
// (CourseSourceView): import from the academic system (or show its picture), take a classmate's
// timetable, create a course by hand, clear the timetable.

#include "base/BSViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace kit {
class Switch;
}

namespace pellak {

class CourseSourceViewDelegate;

class CourceSettingController : public BSViewController {
public:
    static constexpr const char* kTitle = "设置";

    std::shared_ptr<kit::Button> leadingEduBtn;
    std::shared_ptr<kit::Switch> switchBtn;
    std::shared_ptr<kit::View> arrowImageV;

    void loadView() override;
    void viewDidLoad() override;
    bool judgeEduSystem() const override;
    void courceHandele(int choice);
    void clearCourceData();
    void clearDataAndWeb();
    void clickSwitch();
};

class CourseSourceView : public kit::View {
public:
    static constexpr int kFirstRowTag = 8963;
    static constexpr const char* kHeading = "无课表数据？你可以";

    using kit::View::View;
    void didCreate() override;

    // Weak: the chooser lies in the grid's view.
    std::weak_ptr<CourseSourceViewDelegate> delegate;
    std::vector<std::string> sourceArr;
    std::shared_ptr<kit::Button> backView;
    std::shared_ptr<kit::View> middleView;

    void selectSource(int tag);
    void removeView();
    static bool judgeEduSystem();
};

} // namespace pellak
