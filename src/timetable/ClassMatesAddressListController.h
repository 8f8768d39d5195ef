#pragma once
// ClassMatesAddressListController: "选择同学", the classmates of the user's class by the pinyin of
// their names. A tap fetches that classmate's timetable, files it under the classmate's id and
// opens a grid on it in classmate mode. Rows are keyed by the classmate's id, never by the name
// (two classmates may share a name, and cleaning can empty one).

#include "base/BSViewController.h"
#include "kit/ui/TableView.h"

#include <memory>
#include <string>
#include <vector>

namespace pellak {

struct ClassMatesVO;
struct CourceVO;
class CulumScheduleViewController;

class ClassMatesAddressListController : public BSViewController,
                                        public kit::TableViewDataSource,
                                        public kit::TableViewDelegate {
public:
    static constexpr const char* kTitle = "选择同学";
    static constexpr const char* kWait = "请等待";
    // Drawn in place of the hidden table.
    static constexpr const char* kNoClassmates = "暂无同学";
    static constexpr const char* kListFailed = "同学列表加载失败，点击重新加载";

    struct Row {
        std::string name;   // as listed (cleaned)
        std::string letter; // its section
        std::shared_ptr<ClassMatesVO> mate;
    };

    std::shared_ptr<kit::TableView> tableview;
    std::vector<std::string> indexArray;
    std::vector<std::vector<Row>> LetterResultArr;
    std::shared_ptr<CulumScheduleViewController> vc;
    std::shared_ptr<kit::View> stateView;

    void loadView() override;
    void viewDidLoad() override;
    void bsBackAction() override;
    void initData();
    // Fills the sections from the server's list.
    void showClassmates(const std::vector<std::shared_ptr<ClassMatesVO>>& mates);
    void createCourse(const std::shared_ptr<ClassMatesVO>& mate, const std::string& name);
    // The text in place of the hidden table (none: taken away); a failed list's text asks for
    // the list again when tapped.
    void showState(const char* text, bool failed);

    // The grid's import bar: the server copies the classmate's timetable over the user's; the
    // user's own rows are replaced only once the copy has been fetched back.
    static void importClassmate(const std::shared_ptr<CulumScheduleViewController>& grid,
                                const std::string& mateId);
    // Files a timetable under an owner, replacing the owner's rows (nothing changes on failure).
    static bool storeTimetable(const std::string& owner,
                               const std::vector<std::shared_ptr<CourceVO>>& courses);

    std::size_t numberOfSectionsInTableView(kit::TableView&) override { return LetterResultArr.size(); }
    std::size_t numberOfRowsInSection(kit::TableView&, std::size_t section) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView&,
                                                              const kit::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override {
        return 50;
    }
    std::optional<double> heightForHeaderInSection(kit::TableView&, std::size_t) override { return 30; }
    std::shared_ptr<kit::View> viewForHeaderInSection(kit::TableView&, std::size_t section) override;
    std::vector<std::string> sectionIndexTitlesForTableView(kit::TableView&) override { return indexArray; }
    void didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;
};

} // namespace pellak
