#pragma once
// The REST server's activity module, its lists: the school's activities with keyword search and a
// three-part filter (SchoolActivityMainCon, here), and the signed-in user's published, collected
// and joined activities (SchoolActivityMyCon, in its own file). Both show SchoolActivityCell rows
// (here), page on the module's list and share its rows (RestActivityList) and open the activity's detail
// (SchoolActivityDatailCon); the main list's menu opens the own lists and the publishing form.

#include "activity/RestActivityList.h"
#include "kit/foundation/Value.h"
#include "kit/ui/RefreshTableView.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/TextField.h"
#include "widgets/FilterView.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class Button;
class ImageView;
class Label;
} // namespace kit

namespace pellak {

struct SchoolActivityEntity;
class RightView;

// The three filter maps of the vocabulary (type, scope, time), each from a name shown to the
// value the list sends, with the names in the order the panel offers them.
struct ActivityFilters {
    std::vector<kit::Value> maps; // typeMap, scopeMap, timeMap
    std::vector<std::string> activityTypes;
    std::vector<std::string> scopeTypes;
    std::vector<std::string> timeTypes;

    // From the vocabulary reply; a map that is missing or not an object gives no names.
    static ActivityFilters fromReply(const kit::Value& reply);
    // The map's names in its order, every name containing "全部" moved to the front as it is met.
    static std::vector<std::string> namesOf(const kit::Value& map);
    // The value of a name in map `index`; nothing when the map or the name is missing.
    std::optional<std::string> valueOf(std::size_t index, const std::string& name) const;
};

// One activity of the module's lists.
class SchoolActivityCell : public kit::TableViewCell {
public:
    static constexpr const char* kIdentifier = "SchoolActivityCell";
    static constexpr double kRowHeight = 121;
    explicit SchoolActivityCell(const std::string& identifier = kIdentifier);
    void didCreate() override;
    void layoutSubviews() override;

    // Fills the row from the record (the badge is the caller's).
    void fill(const SchoolActivityEntity& entity);
    // The status badge of the own lists; a status without a picture keeps the one shown.
    void setStatus(const std::optional<std::string>& status);

    std::shared_ptr<kit::View> imageBianView;
    std::shared_ptr<kit::ImageView> dataiImage;
    std::shared_ptr<kit::View> rightView;
    std::shared_ptr<kit::Label> titltLabel;
    std::shared_ptr<kit::Label> isSchoolLabel;
    std::shared_ptr<kit::ImageView> timeImage;
    std::shared_ptr<kit::ImageView> placeImage;
    std::shared_ptr<kit::ImageView> typeImage;
    std::shared_ptr<kit::Label> timeLabel;
    std::shared_ptr<kit::Label> placeLabel;
    std::shared_ptr<kit::Label> typeLabel;
    std::shared_ptr<kit::ImageView> activityStatusImage;
    std::shared_ptr<kit::ImageView> spaiderImage;
    double titliLableLeadingContain = 0;
};

// "[校内]place" or "[校外]place" by the school id.
std::string activityPlaceText(const SchoolActivityEntity& entity);

// A strip with a hint: the module keeps it for a list section's notice.
class ActivitySectionHeader : public kit::View {
public:
    using kit::View::View;
    static std::shared_ptr<ActivitySectionHeader> activitySectionHeader();
    void didCreate() override;
    std::shared_ptr<kit::Label> titleLabel;
    std::shared_ptr<kit::ImageView> hitImage;
};

// Told by the publishing form of the new activity's id.
class UpdateActivityMainDelegate {
public:
    virtual ~UpdateActivityMainDelegate() = default;
    virtual void updateNewTable(const std::string& activityId) = 0;
};

class SchoolActivityMainCon : public RestActivityListScreen,
                              public kit::TextFieldDelegate,
                              public FilterViewSelectDelegate,
                              public UpdateActivityMainDelegate {
public:
    static constexpr const char* kEmpty = "没有找到相应的内容";
    static constexpr const char* kLoadFailed = "加载数据失败";
    static constexpr const char* kFiltersFailed = "加载数据出错";
    static constexpr const char* kFiltersLoading = "数据加载中...";
    static constexpr const char* kEmptyKeyword = "输入不能为空！请重新输入";
    static constexpr const char* kSearching = "查询中...";
    static constexpr const char* kNoRight = "您没有权限";
    static constexpr int kFilterTag = 1010;
    static constexpr int kSearchTag = 1111;
    static constexpr int kPanelBackTag = 22222;
    static constexpr int kPanelTitleTag = 33333;
    static constexpr int kPanelConfirmTag = 44444;

    SchoolActivityMainCon() : RestActivityListScreen(false) {}

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // Loading.
    void initActivityDatas();
    void refreshingloadData();
    // The search strip and the filter panel.
    void searchButtonClick();
    void filterButtonClick();
    void hiddenKey();
    void selectRows() override;
    void selectRow(const std::optional<kit::IndexPath>& path) override;
    // The menu of the right button.
    void rightConfig();
    void openMenuEntry(long index, int privilege);
    void updateNewTable(const std::string& activityId) override;
    void updateNewTable2();

    // kit::TableViewDelegate
    void didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;
    void pullingTableViewDidStartRefreshing(kit::RefreshTableView&) override;
    // kit::TextFieldDelegate
    void textFieldDidBeginEditing(kit::TextField&) override;
    bool textFieldShouldReturn(kit::TextField&) override;
    bool textFieldShouldClear(kit::TextField&) override;

    std::shared_ptr<kit::View> searchView;
    std::shared_ptr<kit::View> searchAllView;
    std::shared_ptr<kit::TextField> searchTextField;
    std::shared_ptr<kit::Button> filterBuuton;
    std::shared_ptr<FilterView> filterView;
    std::shared_ptr<RightView> moreView;
    double searchViewConTain = 0;

    std::optional<ActivityFilters> typeDatas;
    std::optional<std::string> queryWord;
    std::optional<std::string> activityType;
    std::optional<std::string> scope;
    std::optional<std::string> activityTime;
    void applyRows() override;

private:
    void makeList();
    void initUI();
    void initTabelView();
    void initSearchView();
    void initFilterView();
    void clickSearchView(bool entering);
    void clickFilterView(bool open);
    void changeFilterButton(bool backToFilter);
    void changeSearchViewBak(bool changed);
    void placeUnderSearchView(double grow);
    void sendSearch(const std::string& word);
    // The keyword check when keyword entry ends: an empty word is refused with a toast unless the
    // entry ended by a tap on the dimmed list; any other is searched for.
    void keywordCheck();
    void openDetail(std::size_t row);
};

} // namespace pellak
