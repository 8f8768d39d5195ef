#pragma once
// CulumScheduleViewController: the weekly timetable. One teaching week of a timetable as a grid of
// seven day columns and fifteen periods, one coloured block per time slot, under a header naming
// the month and the dates. Own mode shows the signed-in user's timetable (a "+" on an empty cell
// adds a course); classmate mode shows a classmate's, read-only, with a bar that copies it over the
// user's own; picture mode shows the picture the academic system gave instead of the grid.
//
// The grid draws from the local store only; it asks the server when the user has no rows at all.
// Every change elsewhere writes the store and posts "UpdateCoureceMainNotify", on which every live
// grid redraws.

#include "base/BSViewController.h"
#include "kit/ui/TableView.h"
#include "timetable/CourseRecords.h"
#include "timetable/TeachingWeeks.h"
#include "timetable/TimetableGridViews.h"

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace kit {
class ImageView;
class Label;
struct Notification;
} // namespace kit

namespace pellak {

struct CourseThemeVO;
class CourseSourceView;

// What the source chooser (an empty timetable's offer) reports.
class CourseSourceViewDelegate {
public:
    virtual ~CourseSourceViewDelegate() = default;
    // 1 the academic system, 2 a classmate, 3 by hand.
    virtual void courseSelectViewDidSelectCourse(int choice) = 0;
    virtual void reloadCulumSchedule() = 0;
};

class CulumScheduleViewController : public BSViewController,
                                    public kit::TableViewDataSource,
                                    public kit::TableViewDelegate,
                                    public CourseScrollViewDelegate,
                                    public CourseSelectViewDelegate,
                                    public CourseSourceViewDelegate {
public:
    static constexpr int kSourceViewTag = 6789;
    static constexpr int kSkinButtonTag = -123456;
    static constexpr const char* kNoCourse = "本周没有课程";
    static constexpr const char* kNoTermStart = "未获取到开学日期，按本周为第1周显示";

    using Item = std::variant<CourseVO, std::vector<CourseVO>>;

    bool isClassMates = false;
    std::string classMatesId;
    std::string classMatesName;
    bool bNeddHiddenImport = false;

    std::string selectZoushuWeek = "1";
    int currentweek = 0;
    std::vector<std::string> weekArry;
    std::vector<kit::Date> arrayTime;
    std::vector<Item> courseDataArray;
    std::vector<CourseColorVO> courseColorArray;
    int showMessageCount = 0;
    bool isShowWeekChanKanView = false;
    bool fromAppMain = false;

    std::shared_ptr<WeekChanKan> weekView;
    std::shared_ptr<DropDownButton> titleButton;
    std::shared_ptr<kit::Button> skinbutton;

    std::shared_ptr<kit::ImageView> backImageView;
    std::shared_ptr<CulumDateView> culumDateView;
    std::shared_ptr<CourseScrollView> coreseScrollV;
    std::shared_ptr<kit::View> leadingView;
    std::shared_ptr<kit::Label> classMateNameLable;
    std::shared_ptr<kit::Button> leadingButton_;
    std::shared_ptr<kit::ImageView> courceImage;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void bsBackAction() override;
    bool judgeEduSystem() const override;

    // ---- Weeks and loading -----------------------------------------------------------------------
    void timeArray();
    void initDataForSelf();
    void updateCoureceMain(const kit::Value& userInfo);
    void updateHeader();
    // The owner of the rows shown: the classmate, or the signed-in user.
    std::string displayedOwner() const;
    static std::string userId();

    // ---- Modes -----------------------------------------------------------------------------------
    void iAmYourClassMates();
    void iAmNotYourClassMates();
    void leadingButton();
    void reloadViewImage();
    void initImageUI();
    void setImageTitle();
    void initButtonUI();

    // ---- Blocks ----------------------------------------------------------------------------------
    std::optional<kit::Size> courseCellSqureSize() override;
    std::optional<double> courseCellStartX() override;
    std::optional<int> numberOfCouse() override;
    std::shared_ptr<kit::View> courseCellWithIndex(int index) override;
    bool addNewCourse(int column, int row) override;
    void selectCourse(const CourseView& block);
    std::string getColorWithCourseID(const std::string& courseId);
    void courseSelectViewDidSelectCource(const CourseInfoVo& course) override;
    void openDetail(const std::string& remark, const std::string& courseId, const std::string& ctid);

    // ---- Week drop-down --------------------------------------------------------------------------
    void setTileView();
    void clickTitleView();
    void initWeekView();
    void closeWeekView();
    std::size_t numberOfRowsInSection(kit::TableView&, std::size_t) override { return weekArry.size(); }
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView&,
                                                              const kit::IndexPath&) override;
    void willDisplayCell(kit::TableView&, const std::shared_ptr<kit::TableViewCell>&,
                         const kit::IndexPath&) override;
    void didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;

    // ---- Sources and background ------------------------------------------------------------------
    void showCourseView();
    void removeCourseSourceView();
    void courseSelectViewDidSelectCourse(int choice) override;
    void reloadCulumSchedule() override;
    void leadingEduCource();
    void getMySkin();
    void changeBackGroundImage(const CourseThemeVO& theme);
    void clickSkinItem();
    void clickMoreItem();

private:
    void storeCourses(const std::vector<std::shared_ptr<struct CourceVO>>& courses);
    bool termStartToastShown_ = false;
};

// The grids alive now (own and classmate ones), newest last.
std::vector<std::shared_ptr<CulumScheduleViewController>> liveTimetableGrids();

} // namespace pellak
