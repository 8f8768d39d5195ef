#pragma once
// The organiser's participant lists of one activity (selected participants, sign-up review,
// signed-in participants, exception review, the older selected-participants screen and the club
// sign-up review): one screen design on the paged-list engine, each list a ManagerList with its
// route, search state, row buttons, bottom bar and state changes.
//
// Normal mode shows the rows with their buttons; "编辑" enters edit mode (tick boxes, "全选" /
// "取消全选", the bottom bar, a cross to leave). Passing asks nothing; refusing, cancelling a
// qualification and crediting a sign-in ask first. Messages are typed in the base screen's text
// box. The acting organiser is the signed-in user.

#include "activity/ManagerListTarget.h"
#include "activitymanage/ManagerLists.h"
#include "activitymanage/ManagerPanels.h"
#include "base/BSViewController.h"
#include "kit/ui/RefreshTableView.h"
#include "kit/ui/TextField.h"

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

class PagedList;

class ParticipantListScreen : public BSViewController,
                              public kit::TableViewDataSource,
                              public kit::TableViewDelegate,
                              public kit::RefreshTableViewDelegate,
                              public kit::TextFieldDelegate,
                              public ManagerListTarget,
                              public SelectButtonGetIndexDelegate {
public:
    static constexpr const char* kNoData = "没有数据，无法编辑";
    static constexpr const char* kAllRefused = "已全部拒绝，无法编辑";
    static constexpr const char* kTickFirst = "请勾选";
    static constexpr const char* kEmptyKeyword = "输入不能为空！请重新输入";
    static constexpr const char* kEmpty = "没有了哦";
    static constexpr const char* kSent = "发送成功";
    static constexpr const char* kSendFailed = "发送失败, 请重发";

    explicit ParticipantListScreen(ManagerList kind);

    // Set by the opener before the push.
    std::string activity_id;
    std::string titleString;
    bool needShowRedStar = false;
    int managerType = 0;
    // Edit mode shows the sign-up review's own edit rows (the screen with a search bar).
    bool checkEditRows = false;
    // Shown as the root of a navigation controller presented over another screen: back closes the
    // whole presented stack.
    bool dismissesOnBack = false;
    void configTitleView();
    void configureFromHub(int managerType, const std::string& title, const std::string& titleString,
                          const std::string& activityId, bool needShowRedStar, bool configureTitle) override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    ManagerList kind() const { return kind_; }
    const std::shared_ptr<PagedList>& list() const { return list_; }
    bool inEditMode() const { return editType == 2; }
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
    // The keyword search (Return or the search button).
    void searchFor(const std::string& keyword);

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
    bool textFieldShouldReturn(kit::TextField&) override;
    // SelectButtonGetIndexDelegate: a tick box of the sign-up review's edit rows.
    void selectButtonAndGetCell(ActivityCheckEditTableViewCell& cell) override;
    // The message text box sent a text.
    void donClick(const std::string& text, bool isReply) override;

    std::shared_ptr<kit::RefreshTableView> tableView;
    std::shared_ptr<kit::View> searchView;
    std::shared_ptr<kit::TextField> searchTextField;
    std::shared_ptr<kit::Button> searchButton;
    std::shared_ptr<kit::View> bottomView;
    std::shared_ptr<kit::Button> bottomLeft;
    std::shared_ptr<kit::Button> bottomRight;
    std::shared_ptr<kit::Label> titleLabel;
    int editType = 1;
    // 0 none, 1 one row's participant, 2 the ticked participants.
    int sendMsgType = 0;
    std::string destinationUserId;

private:
    void initNaviBarItem();
    void initSearchView();
    void initTableView();
    void initBottomView();
    void showNormalItems();
    void showEditItems();
    void goBack();
    // The actions of the rows.
    void rowLeft(const kit::Value& row);
    void rowRight(const kit::Value& row);
    void rowBig(const kit::Value& row);
    void openUser(const kit::Value& row);
    void openMessageBox(int type, const std::string& userId);
    void hideSendMsgViewIfNeeded();
    // A confirmation, then the action.
    void confirm(const std::string& title, const std::string& message, std::function<void()> action);
    // The state-change requests.
    void sendChange(const std::vector<std::string>& ids, bool batch, int state, std::optional<int> push,
                    bool unusual);
    void sendMessage(const std::string& text, const std::string& userIds);

    ManagerList kind_;
    std::shared_ptr<PagedList> list_;
    std::shared_ptr<kit::Button> editButton_;
    std::shared_ptr<kit::Button> selectAllButton_;
    std::shared_ptr<kit::Button> cancelSelectAllButton_;
    bool needRemoveSendMsgTextView_ = false;
};

// Registers the list screens under their class names.
void registerParticipantListScreens();

} // namespace pellak
