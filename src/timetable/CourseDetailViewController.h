#pragma once
// CourseDetailViewController: one course of a timetable: name and teacher on top, one section per
// time slot (weekday, periods, weeks, classroom) and the remark. The user's own course offers
// "编辑", which opens the editor on copies of the slots; a classmate's course is read-only.

#include "base/BSViewController.h"
#include "kit/ui/TableView.h"

#include <memory>
#include <string>
#include <vector>

namespace pellak {

struct CourseTime;

class CourseDetailViewController : public BSViewController,
                                   public kit::TableViewDataSource,
                                   public kit::TableViewDelegate {
public:
    static constexpr const char* kTitle = "课程详情";

    std::string courseID;
    std::string remark;
    bool isClassMate = false;
    std::string userid; // the classmate; empty for the user's own course
    std::string ctid;
    std::vector<std::shared_ptr<CourseTime>> courceTimeArry;
    std::shared_ptr<kit::TableView> myTableView;
    std::shared_ptr<kit::View> topView;

    void loadView() override;
    void viewDidLoad() override;
    void initCourceData();
    void recicevUplpadUI();
    void editClick();
    void createTopView();

    bool hasRemark() const;
    std::size_t numberOfSectionsInTableView(kit::TableView&) override;
    std::size_t numberOfRowsInSection(kit::TableView&, std::size_t) override { return 1; }
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView&,
                                                              const kit::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override {
        return 80;
    }
    std::optional<double> heightForHeaderInSection(kit::TableView&, std::size_t section) override;
    std::shared_ptr<kit::View> viewForHeaderInSection(kit::TableView&, std::size_t section) override;
};

} // namespace pellak
