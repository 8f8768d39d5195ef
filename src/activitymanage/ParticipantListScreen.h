#pragma once
// The organiser's participant lists of one activity (selected participants, sign-up review,
// signed-in participants, exception review, the older selected-participants screen and the club
// sign-up review): one screen design on the paged-list engine and the reviewed lists' edit mode,
// each list a ManagerList with its route, search state, row buttons, bottom bar and state changes.
//
// Normal mode shows the rows with their buttons; "编辑" enters edit mode (tick boxes, "全选" /
// "取消全选", the bottom bar, a cross to leave). Passing asks nothing; refusing and cancelling a
// qualification ask in an alert, crediting a sign-in on the exception card. Messages are typed in
// the base screen's text box.
//
// The search bar on top has two layouts: the normal one, and keyword entry, which starts when the
// keyword field begins editing: the bar moves under the status bar in the app's gradient, the
// navigation bar hides, the list is dimmed under a cover and "搜索" shows. Entry ends when the
// keyboard closes, which searches for the word typed (an empty word is refused with a toast,
// unless the cover was tapped to leave).

#include "activity/ManagerListTarget.h"
#include "activitymanage/ManagerLists.h"
#include "activitymanage/ManagerPanels.h"
#include "activitymanage/ParticipantListState.h"
#include "base/BSViewController.h"
#include "kit/ui/RefreshTableView.h"
#include "kit/ui/TextField.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class Button;
class Label;
class View;
} // namespace kit

namespace pellak {

class FilterView;
class PagedList;
class ReviewEditMode;
struct AdminActivityManagerCellSelectedInfoModel;

// How a screen of the family differs from its siblings besides its list.
// Edit mode's rows: the family's tick rows, or the sign-up review's own rows (with its pass and
// refuse buttons in normal mode, its white title and its search bar).
enum class EditRows { Ticks, Review };
// Where the keyword is typed: the screen's own search bar (or top bar), or the older lists' search
// header, which holds the keyword field, the table and the bottom bar.
enum class SearchPlace { Bar, Header };
// What back does: pop the screen, or close the navigation controller it was presented in.
enum class BackBy { Pop, Dismiss };
// What a pull-up asks for after a search: the list's next page, or its pages again from the
// first.
enum class AfterSearch { NextPage, FirstPage };
// The rows' reuse identifiers.
struct ParticipantCells {
    const char* row = "ASMCellReuseID";
    const char* edit = "ASMEditCellReuseID";
};
// What the edit rows' kind changes besides the rows themselves.
struct EditRowsValues {
    // The title is a white label of its own.
    bool whiteTitle;
    // Said when a change or a first page fails (null: the engine's words, and nothing).
    const char* failedText;
    // Edit mode: "返回" leaves it (and the list reloads), "全选" toggles, "编辑" enters even
    // without rows.
    bool reviewEditMode;
    // The normal bar carries a back arrow.
    bool backArrow;
    const char* placeholder;
    // Pass and refuse ask nothing and send no notice; one ticked applicant goes alone, several
    // together.
    bool quietChanges;
    // A successful change spends edit mode's selection, a batch's ticks with it.
    bool changeSpendsSelection;
};
const EditRowsValues& editRowsValues(EditRows rows);

// Lists with their own top bar: the row kind the opener chose.
enum class TopBarRows { Ticks, Buttons, Short };

// One registered screen of the family: `{name, kind, edit rows, search header, cells, back}`.
struct ParticipantScreenRow {
    const char* name = "ParticipantListScreen";
    ManagerList kind = ManagerList::SignManager;
    EditRows editRows = EditRows::Ticks;
    SearchPlace search = SearchPlace::Bar;
    ParticipantCells cells;
    BackBy back = BackBy::Pop;
    AfterSearch afterSearch = AfterSearch::NextPage;
};

// The registered screens, one row each.
const std::vector<ParticipantScreenRow>& participantScreenRows();

class ParticipantListScreen : public BSViewController,
                              public kit::TableViewDataSource,
                              public kit::TableViewDelegate,
                              public kit::RefreshTableViewDelegate,
                              public kit::TextFieldDelegate,
                              public ManagerListTarget,
                              public SelectButtonGetIndexDelegate,
                              public SelectedPassOrRefuseButtonDelegate,
                              public ActivityManagersBaseViewDelegate {
public:
    static constexpr const char* kNoData = "没有数据，无法编辑";
    static constexpr const char* kAllRefused = "已全部拒绝，无法编辑";
    static constexpr const char* kTickFirst = "请勾选";
    static constexpr const char* kEmptyKeyword = "输入不能为空！请重新输入";
    static constexpr const char* kEmpty = "没有了哦";
    static constexpr const char* kSent = "发送成功";
    static constexpr const char* kSendFailed = "发送失败, 请重发";
    static constexpr const char* kSearching = "查询中...";
    static constexpr const char* kRequestFailed = "请求失败,请重试";
    static constexpr double kSearchHeight = 44;
    static constexpr int kSearchTag = 1111;
    static constexpr int kScanTag = 1010;
    static constexpr const char* kScanTitle = "扫一扫";

    explicit ParticipantListScreen(ParticipantScreenRow row);
    explicit ParticipantListScreen(ManagerList kind);
    ~ParticipantListScreen() override;

    // Each list is a screen of its own to the app's router, named as it was made there.
    std::string className() const override { return row_.name; }
    const ParticipantScreenRow& row() const { return row_; }

    // Set by the opener before the push.
    std::string activity_id;
    std::string titleString;
    bool needShowRedStar = false;
    int managerType = 0;
    // Lists with their own top bar: the buttons' rows, or the rows with tick boxes (short ones).
    TopBarRows topBarRows = TopBarRows::Ticks;
    void configTitleView();
    void configureFromHub(int managerType, const std::string& title, const std::string& titleString,
                          const std::string& activityId, bool needShowRedStar, bool configureTitle) override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    ManagerList kind() const { return row_.kind; }
    // The list's state, made when the view loads.
    const std::shared_ptr<ParticipantListState>& state() const { return state_; }
    const std::shared_ptr<PagedList>& list() const;
    bool inEditMode() const;
    // The rows the table shows: in the sign-up review's edit mode only those not refused.
    std::vector<kit::Value> shownRows() const;

    // Edit mode.
    void editButtonClicked();
    void selectAllButtonClicked();
    void cancelSelectAllButtonClicked();
    void cancelButtonClicked();
    // The bottom bar.
    void bottomLeftClicked();
    void bottomRightClicked();
    // The keyword search: the wait box "查询中..." and the request (an empty word is refused).
    void searchFor(const std::string& keyword);
    // Whether keyword entry is on.
    bool inKeywordEntry() const { return keywordEntry_; }

    // kit::TableViewDataSource / Delegate
    std::size_t numberOfRowsInSection(kit::TableView&, std::size_t) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView&,
                                                              const kit::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;
    void scrollViewDidScroll(kit::ScrollView&) override;
    // kit::RefreshTableViewDelegate
    void pullingTableViewDidStartRefreshing(kit::RefreshTableView&) override;
    void pullingTableViewDidStartLoading(kit::RefreshTableView&) override;
    // kit::TextFieldDelegate
    void textFieldDidBeginEditing(kit::TextField&) override;
    bool textFieldShouldReturn(kit::TextField&) override;
    bool textFieldShouldClear(kit::TextField&) override;
    // SelectButtonGetIndexDelegate: a tick box of the sign-up review's edit rows.
    void selectButtonAndGetCell(ActivityCheckEditTableViewCell& cell) override;
    // SelectedPassOrRefuseButtonDelegate: "拒绝" or "通过" of a row of the sign-up review.
    void selectPassOrRefuseButton(ActivityCheckTableViewCell& cell) override;
    // ActivityManagersBaseViewDelegate: the search header.
    void clickSearchViewInBaseView(ActivityManagersBaseView& header, bool barHidden) override;
    void changeSearchViewBakInBaseView(ActivityManagersBaseView& header, bool changed) override;
    bool textFieldShouldReturnInBaseView(ActivityManagersBaseView& header, kit::TextField& field) override;
    void beginSearchInBaseView(ActivityManagersBaseView& header, const std::string& text) override;
    // The message text box sent a text.
    void donClick(const std::string& text, bool isReply) override;

    std::shared_ptr<kit::RefreshTableView> tableView;
    // The search header of the older lists.
    std::shared_ptr<ActivityManagersBaseView> managerBaseView;
    std::shared_ptr<kit::View> searchView;
    // The top bar's back button (lists with their own top bar).
    std::shared_ptr<kit::Button> backButton;
    std::shared_ptr<kit::View> searchAllView;
    std::shared_ptr<kit::TextField> searchTextField;
    // "搜索" during keyword entry, hidden otherwise.
    std::shared_ptr<kit::Button> filterBuuton;
    std::shared_ptr<FilterView> filterView;
    std::shared_ptr<kit::View> bottomView;
    std::shared_ptr<kit::Label> titleLabel;
    std::optional<std::string> queryWord;

private:
    void initSearchView();
    void initTableView();
    void initFilterView();
    void initBottomView();
    void goBack();
    void layoutList();
    // Keyword entry.
    void clickSearchView(bool entering);
    void changeSearchViewBak(bool changed);
    void changeFilterButton(bool back);
    void keywordCheck();
    bool ownTopBar() const;
    void attachEditMode();
    void initOwnTopBar();
    void hiddenKey();
    void filterButtonClick();
    // The actions of the rows.
    void rowLeft(const kit::Value& row);
    void rowRight(const kit::Value& row);
    void rowBig(const kit::Value& row);
    void openUser(const kit::Value& row);
    void openMessageBox(MessageTo to, const std::string& userId);
    void hideSendMsgViewIfNeeded();
    bool reviewRows() const { return row_.editRows == EditRows::Review; }
    const EditRowsValues& rowsValues() const { return editRowsValues(row_.editRows); }
    bool onHeader() const { return row_.search == SearchPlace::Header; }
    const ManagerListValues& values() const { return managerListValues(row_.kind); }
    void confirmCredit(const std::vector<std::string>& ids, bool single);
    // The state-change requests.
    void sendChange(const std::vector<std::string>& ids, bool batch, int state, std::optional<int> push,
                    bool unusual, const std::string& activityId = {});
    void initCheckBottomView();
    void initManagerBaseView();
    void setUpViews();
    // Whether the list is one of the search header's family that came after the older
    // selected-participants screen (its edit mode's back arrow does nothing).
    bool headerFamily() const;
    void sendMessage(const std::string& text, const std::string& userIds);

    ParticipantScreenRow row_;
    std::shared_ptr<ParticipantListState> state_;
    std::shared_ptr<ReviewEditMode> editMode_;
    bool needRemoveSendMsgTextView_ = false;
    bool isSendMessageBtnClicked_ = false;
    bool keywordEntry_ = false;
    // The keyword check sent a search (read after closing the keyboard from the return key or
    // "搜索").
    bool searchSent_ = false;
};

// Registers the list screens under their class names.
void registerParticipantListScreens();

} // namespace pellak
