#pragma once
// The clubs' list screens: the quick search (the school's clubs filtered on the device as the name
// is typed), the all-clubs list with its scan button, and the latest club activities on one page
// (SchoolOrgLatestMoreNoramlCon) or on two (all clubs, my clubs: SchoolOrgLatestMoreController).

#include "base/BSViewController.h"
#include "kit/ui/RefreshTableView.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TableViewCell.h"
#include "org/LatestMoreNaviBar.h"
#include "widgets/RatingBar.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class Button;
class ImageView;
class Label;
class TextField;
} // namespace kit

namespace pellak {

class EmptyHintView;
class FilterView;
class NaviBar;
class PagedList;
class SchoolSearchNaviBar;
struct SchoolOrgLatestNewsModel;
struct SchoolOrgSearchResultModel;
struct SchoolSearchDataModel;

// A row of the all-clubs list.
class SearchCell : public kit::TableViewCell {
public:
    using kit::TableViewCell::TableViewCell;
    void didCreate() override;
    void layoutSubviews() override;
    void setSearchModel(const std::shared_ptr<SchoolOrgSearchResultModel>& record);
    std::shared_ptr<kit::View> topView;
    std::shared_ptr<kit::Label> userName;
    std::shared_ptr<kit::Label> realName;
    std::shared_ptr<kit::Label> userSpecialty;
    std::shared_ptr<kit::Label> userApplyTime;
    std::shared_ptr<kit::ImageView> userHeadView;
    std::shared_ptr<kit::Label> orgType;
};

// A row of the quick search: one club's name and number.
class SchoolOrgSearchCell : public kit::TableViewCell {
public:
    using kit::TableViewCell::TableViewCell;
    void didCreate() override;
    void layoutSubviews() override;
    std::shared_ptr<kit::Label> searchTitle;
};

class SchoolOrgQuickSearchCon : public BSViewController,
                                public kit::TableViewDataSource,
                                public kit::TableViewDelegate {
public:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    std::shared_ptr<SchoolSearchNaviBar> naviBar;
    std::shared_ptr<kit::TableView> tableView;
    std::vector<std::shared_ptr<SchoolSearchDataModel>> model;
    std::vector<std::string> searchData;
    // The matching entries' display texts, and the club each row opens (rows map to clubs by position).
    std::vector<std::string> tempData;
    std::vector<std::string> tempClubIds;

    void loadSuggestions();
    void searchTextFieldText(const std::string& text);

    std::size_t numberOfRowsInSection(kit::TableView&, std::size_t) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView&,
                                                              const kit::IndexPath&) override;
    void didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;
};

class SchoolOrgAndCmtMoreController : public BSViewController,
                                      public kit::TableViewDataSource,
                                      public kit::TableViewDelegate,
                                      public TableViewTopHintViewDelegate {
public:
    static constexpr const char* kHint = "直接打开扫一扫, 扫描社团二维码投递简历报名";
    static constexpr const char* kEmpty = "对不起，暂无信息显示";

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    std::string clubId;
    bool isCancelBtnClicked = false;
    std::shared_ptr<NaviBar> searchView;
    std::shared_ptr<kit::Button> filterBuuton;
    std::shared_ptr<kit::RefreshTableView> tableView;
    const std::shared_ptr<PagedList>& list() const { return list_; }

    void configScanButton();
    void hintCancelBtnAction() override;

    std::size_t numberOfRowsInSection(kit::TableView&, std::size_t) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView&,
                                                              const kit::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;
    std::optional<double> heightForHeaderInSection(kit::TableView&, std::size_t) override;
    std::shared_ptr<kit::View> viewForHeaderInSection(kit::TableView&, std::size_t) override;
    void didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;

private:
    std::shared_ptr<PagedList> list_;
};

// SchoolOrgSearch: the school's clubs under a search strip (back, search field, a right button).
// A keyword narrows the list through the club list route; a pull-down brings the whole list back.
// Rows have no actions. The strip works as the club sign-up review's: editing the field dims the
// list under a cover and shows "搜索"; closing the keyboard (or "搜索", or the return key) searches
// for the word typed, an empty word is refused with a toast unless the cover was tapped to leave.
// A pull-up asks the sign-up list's next page of the opener's activity and adds none of it: the
// list ends at its first page. Nothing in the app opens it by itself: it is made by class name and
// pushed.
class SchoolOrgSearch : public BSViewController,
                        public kit::TableViewDataSource,
                        public kit::TableViewDelegate,
                        public kit::TextFieldDelegate {
public:
    static constexpr const char* kEmpty = "对不起，暂无信息显示";
    static constexpr const char* kEmptyKeyword = "输入不能为空！请重新输入";
    static constexpr const char* kSearching = "查询中...";
    // The filter button's states.
    static constexpr int kScanTag = 1010;
    static constexpr int kSearchTag = 1111;

    // Set by the opener: sent with every search; the activity a pull-up asks about; 2 shows the
    // rows short.
    std::string clubId;
    std::string activity_id;
    int editType = 0;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    const std::shared_ptr<PagedList>& list() const { return list_; }

    void filterButtonClick();
    void backButtonClicked();
    void loadSearchDataWithString(const std::string& keyword);

    std::size_t numberOfRowsInSection(kit::TableView&, std::size_t) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView&,
                                                              const kit::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;
    void textFieldDidBeginEditing(kit::TextField&) override;
    bool textFieldShouldReturn(kit::TextField&) override;
    bool textFieldShouldClear(kit::TextField&) override;

    std::shared_ptr<kit::View> searchView;
    std::shared_ptr<kit::View> searchAllView;
    std::shared_ptr<kit::TextField> searchTextField;
    std::shared_ptr<kit::Button> filterBuuton;
    std::shared_ptr<kit::Button> backButton;
    std::shared_ptr<kit::RefreshTableView> tableView;
    // The dimming cover over the list while the field is edited.
    std::shared_ptr<FilterView> filterView;
    std::optional<std::string> queryWord;

private:
    void hiddenKey();
    // Searches for the field's word, or says it is empty (silently after a tap on the cover).
    void keywordCheck();
    std::shared_ptr<PagedList> list_;
    bool editing_ = false;
    // The keyword check sent a search (read by the return key and "搜索" after closing the
    // keyboard).
    bool searchSent_ = false;
};

// One list of latest club activities (InfoActList): type 1 all clubs, 2 the user's clubs. The
// members of the family differ in their type, row height, reuse id and empty-list hint.
class LatestActivityListView : public kit::View,
                               public kit::TableViewDataSource,
                               public kit::TableViewDelegate {
public:
    struct Kind {
        int type;
        double rowHeight;
        const char* reuseId;
        bool emptyHint;
    };
    LatestActivityListView(const Kind& kind, const kit::Rect& frame);
    void didCreate() override;
    void layoutSubviews() override;

    std::shared_ptr<kit::RefreshTableView> tableView;
    std::string clubId;
    const std::shared_ptr<PagedList>& list() const { return list_; }
    const std::shared_ptr<EmptyHintView>& emptyHint() const { return emptyHint_; }
    void loadCellData();
    void loadMoreCellData();

    std::size_t numberOfRowsInSection(kit::TableView&, std::size_t) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView&,
                                                              const kit::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;
    void didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;

private:
    Kind kind_;
    std::shared_ptr<PagedList> list_;
    std::shared_ptr<EmptyHintView> emptyHint_;
    // Said over the table when the first page failed with nothing shown; a tap asks again.
};

// The activities of the user's clubs, rows 214 high, with the empty-list hint.
class MyTableView : public LatestActivityListView {
public:
    explicit MyTableView(const kit::Rect& frame);
    static std::shared_ptr<MyTableView> myTableView();
};

// The activities of all the school's clubs, rows 174 high.
class AllTableView : public LatestActivityListView {
public:
    explicit AllTableView(const kit::Rect& frame);
    static std::shared_ptr<AllTableView> allTableView();
};

// The user's clubs' activities as MyTableView lists them, without the empty-list hint.
class ChoseTable : public LatestActivityListView {
public:
    explicit ChoseTable(const kit::Rect& frame);
    static std::shared_ptr<ChoseTable> choseTable();
};

class SchoolOrgLatestMoreNoramlCon : public BSViewController {
public:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    std::shared_ptr<AllTableView> allTableView;
};

// The latest activities on two pages under a two-tab bar: all clubs' (left) and the user's clubs'
// (right, made when first shown). Every arrival on a page reloads it from its first page.
class SchoolOrgLatestMoreController : public BSViewController,
                                      public kit::ScrollViewDelegate,
                                      public LatestMoreNaviBarDelegate {
public:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    std::shared_ptr<LatestMoreNaviBar> naviBar;
    std::shared_ptr<kit::ScrollView> contentView;
    std::shared_ptr<AllTableView> allTableView;
    std::shared_ptr<MyTableView> myTableView;

    void buttonBarClicked(const kit::Button& button);
    void scrollViewDidEndScrollingAnimation(kit::ScrollView& scrollView) override;
    void scrollViewDidEndDecelerating(kit::ScrollView& scrollView) override;
    void leftBtnAction(kit::Button& button) override;
    void rightBtnAction(kit::Button& button) override;
    void backBtnAction() override;
};

} // namespace pellak
