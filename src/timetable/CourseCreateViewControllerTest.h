#pragma once
// CourseCreateViewControllerTest: the course editor. Create mode (no course id) adds a course;
// modify mode changes one of the user's own courses or deletes it (at once). Every change goes
// to the server first; only its answer reaches the local store, after which every grid reloads.

#include "base/BSViewController.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TextView.h"
#include "timetable/CourceCreateCell.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class TextField;
}

namespace pellak {

struct CourceVO;
struct CourseTime;

class CourseCreateViewControllerTest : public BSViewController,
                                       public kit::TableViewDataSource,
                                       public kit::TableViewDelegate,
                                       public kit::TextViewDelegate,
                                       public CourceCreateCellDelegate {
public:
    static constexpr const char* kTitle = "课程创建";
    static constexpr const char* kNoName = "请填写课程名称";
    static constexpr const char* kIncomplete = "请填写完整数据";

    std::string coureName;
    std::string teacherName;
    std::optional<std::string> courseId;
    std::string coursetimeId;
    std::vector<std::shared_ptr<CourseTime>> shiduanArray;
    std::optional<std::string> delepramaStr;
    std::string remarkText;
    std::shared_ptr<kit::TableView> tableview;
    std::shared_ptr<kit::TextField> courseNameText;
    std::shared_ptr<kit::TextField> teachNameText;

    void loadView() override;
    void viewDidLoad() override;

    void addTimeClick() override;
    void deleteTimeClick(int row) override;
    void deleteCourseClick() override;
    void saveWeekSelecedResultCell(const std::vector<std::string>& weeks, int row) override;
    void saveTimeSlelectResultCell(const std::vector<std::string>& dayAndPeriods, int row) override;
    void saveClassRomCell(const std::string& room, int row) override;
    void textViewDidEndEditing(kit::TextView& view) override;

    void doneClick();
    std::string createJsonString() const;
    // The course is deleted on the server and in the store.
    void deleteCourse();

    std::size_t numberOfSectionsInTableView(kit::TableView&) override { return 2; }
    std::size_t numberOfRowsInSection(kit::TableView&, std::size_t section) override;
    std::optional<double> heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath& path) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView&,
                                                              const kit::IndexPath&) override;

private:
    void storeCourse(const CourceVO& course);
    // Back to the grid (position 1 of the stack), or one screen back when it is not there.
    void backToGrid();
    bool isModify() const { return courseId.has_value(); }
};

} // namespace pellak
