#pragma once
// SchoolSelectController: choosing a school from the server's list. An area column on the left,
// the schools of the selected area on the right, a search box over both; choosing a school hands
// it to TapBackBlock and closes the picker. Opened presented inside a navigation stack.

#include "base/BSViewController.h"
#include "kit/ui/SearchBar.h"
#include "kit/ui/TableView.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class Button;
class ScrollView;
} // namespace kit

namespace pellak {

struct SchoolSelectVO;

class SchoolSelectController : public BSViewController,
                               public kit::TableViewDataSource,
                               public kit::TableViewDelegate,
                               public kit::SearchBarDelegate {
public:
    using Group = std::vector<std::shared_ptr<SchoolSelectVO>>;

    static constexpr const char* kTitle = "学校选择";
    static constexpr const char* kOtherArea = "其他";
    static constexpr const char* kBackground = "E3E1E2";
    static constexpr const char* kAreaTitleColor = "666666";
    static constexpr const char* kCellIdentifier = "FilterCell";
    static constexpr double kSearchHeight = 40;
    static constexpr double kRowHeight = 40;
    static constexpr double kColumnShare = 0.28;

    std::vector<Group> tempArray;
    std::vector<Group> allSchoolData;
    Group dataArray;
    long selectButton = -1;
    std::shared_ptr<SchoolSelectVO> selectSchool;
    std::optional<kit::IndexPath> selectIndex;
    std::function<void(const std::shared_ptr<SchoolSelectVO>&)> TapBackBlock;

    std::shared_ptr<kit::SearchBar> searchBar;
    std::shared_ptr<kit::ScrollView> cityScrollView;
    std::shared_ptr<kit::TableView> schoolTable;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // Groups the schools by area (in the server's order) and shows the first group.
    void changeData(const Group& schools);
    // One button per area, from the first school of each group.
    void changeCityScroView(const Group& representatives);
    void clickSection(kit::Button& button);
    void doneClick();
    void clickLeftButtonCon();

    // The groups whose schools' names match "*text*" (with "*" and "?" typed acting as wildcards),
    // keeping only groups with a match; every group for a blank text.
    static std::vector<Group> searchGroups(const std::vector<Group>& groups, const std::string& text);
    // Whether the name matches the wildcard pattern (case-sensitive; "*" any run, "?" one character).
    static bool matchesWildcard(const std::string& name, const std::string& pattern);

    std::size_t numberOfRowsInSection(kit::TableView&, std::size_t section) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView&,
                                                              const kit::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;
    std::optional<double> heightForHeaderInSection(kit::TableView&, std::size_t) override;
    std::optional<double> heightForFooterInSection(kit::TableView&, std::size_t) override;
    void didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& path) override;

    void textDidChange(kit::SearchBar&, const std::string& searchText) override;
    void searchButtonClicked(kit::SearchBar&) override;

private:
    void buildViews();
    void loadSchools();
};

} // namespace pellak
