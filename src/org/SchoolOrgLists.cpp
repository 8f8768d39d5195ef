/*
 * Runs the screens that list clubs and club activities, plus a quick search that filters a club
 * list held in memory. The paged screens share one path: a PagedListSpec gives the route,
 * parameters and end rule, PagedList fetches through its send function, bindOrgList ties it to the
 * refresh table, and the data source turns rows() into cells. Pulls on the table call loadFirst or
 * loadMore, so the send, view and pull callbacks must be in place before the first load. Taps open
 * a club or activity page with the id kept for the tapped row.
 */
#include "org/SchoolOrgLists.h"

#include "CoreLib/ViewController+HUD.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Format.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Button.h"
#include "kit/ui/Gestures.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TextField.h"
#include "net/WebTools.h"
#include "org/ActivityTableView.h"
#include "org/OrgCommon.h"
#include "org/OrgDetailController.h"
#include "org/OrgDetailTopView.h"
#include "org/OrgModels.h"
#include "org/OrgMoreScanController.h"
#include "org/SchoolOrgController.h"
#include "widgets/FilterView.h"
#include "widgets/ImageView+WebCache.h"
#include "widgets/MyMBProgressHUD.h"
#include "widgets/PagedList.h"

namespace pellak {

namespace {

constexpr const char* kQuickSearchCellId = "QuickSearchCell";
constexpr const char* kAllClubsCellId = "SOACCellReuseID";
// Rows per page for the two specs below that use the ShortPage end rule, the all-clubs list and
// the activity lists. The club search list ends by page count and sets no page size.
constexpr std::size_t kListPageRows = 10;

// Sets clubId before the push, so the id is already there when the pushed page loads its view.
void openClubPage(const std::shared_ptr<kit::ViewController>& from, const std::string& clubId) {
    auto detail = kit::create<OrgDetailController>();
    detail->clubId = clubId;
    orgPush(from, detail);
}

// What the paged lists ask of their screen, for a refresh table inside a view or screen.
void bindOrgList(const std::shared_ptr<PagedList>& list,
                 const std::weak_ptr<kit::RefreshTableView>& weakTable, std::function<void(bool)> showEmpty) {
    // The table is passed on as a weak pointer, so the list's callbacks need not keep a closed
    // screen's table alive. The empty state is left to the caller, because a screen covers itself
    // with a message while an embedded view has its own hint.
    auto& view = list->view;
    bindPagedTable(view, weakTable);
    view.showWait = [](const std::string& text) { MyMBProgressHUD::show(text); };
    view.hideWait = [] { MyMBProgressHUD::hidden(); };
    view.showEmpty = std::move(showEmpty);
}

} // namespace

// ---- Row of the all-clubs list -----------------------------------------------------------------

void SearchCell::didCreate() {
    kit::TableViewCell::didCreate();
    selectionStyle = kit::TableViewCellSelectionStyle::None;
    contentView()->setBackgroundColor(kit::Color::whiteColor());
    // This 5-point band has the colour of the table behind it and so reads as a gap between rows;
    // the lists turn the table's own separators off.
    topView = kit::create<kit::View>();
    topView->setBackgroundColor(orgHex("#E7E7E7"));
    contentView()->addSubview(topView);
    userHeadView = kit::create<kit::ImageView>();
    userHeadView->setClipsToBounds(true);
    contentView()->addSubview(userHeadView);
    userName = kit::create<kit::Label>();
    userName->setFont(kit::Font::systemFont(15));
    realName = kit::create<kit::Label>();
    realName->setFont(kit::Font::systemFont(12));
    realName->setTextColor(orgHex("#999999"));
    userSpecialty = kit::create<kit::Label>();
    userSpecialty->setFont(kit::Font::systemFont(12));
    userSpecialty->setTextColor(orgHex("#32CBBA"));
    orgType = kit::create<kit::Label>();
    orgType->setFont(kit::Font::systemFont(12));
    orgType->setTextColor(orgHex("#6FD2EF"));
    userApplyTime = kit::create<kit::Label>();
    userApplyTime->setFont(kit::Font::systemFont(12));
    userApplyTime->setTextColor(orgHex("#999999"));
    for (const auto& label : {userName, realName, userSpecialty, orgType, userApplyTime}) {
        orgFitLabel(label);
        contentView()->addSubview(label);
    }
}

// Frames depend on the current name, so a new name needs a new layout pass. The picture is 60
// points square with a radius of 30, which with the clipping set in didCreate shows as a circle.
// It ends at y = 78, as does the introduction line at 62 + 16.
void SearchCell::layoutSubviews() {
    kit::TableViewCell::layoutSubviews();
    const double width = contentView()->bounds().width();
    topView->setFrame(kit::Rect(0, 0, width, 5));
    userHeadView->setFrame(kit::Rect(12, 18, 60, 60));
    userHeadView->layer.cornerRadius = 30;
    // Estimates the name's width from its length in bytes: three bytes of UTF-8 count as one
    // 15-point Chinese character, plus 4 points of slack. Three such characters are 9 bytes, so 15
    // * 9 / 3 + 4 = 49 points, and the member count starts at 88 + 49 = 137. The cap of width -
    // 180 keeps room for the count: at a width of 375 the name stops at 195 points and the count
    // ends at 353.
    const double nameWidth =
        std::min(width - 180, 15.0 * static_cast<double>(userName->text().value_or("").size()) / 3.0 + 4);
    userName->setFrame(kit::Rect(84, 16, nameWidth, 20));
    realName->setFrame(kit::Rect(88 + nameWidth, 18, 70, 16));
    userSpecialty->setFrame(kit::Rect(84, 40, 100, 16));
    orgType->setFrame(kit::Rect(190, 40, width - 200, 16));
    userApplyTime->setFrame(kit::Rect(84, 62, width - 96, 16));
}

// Cells are reused, so each label and the picture are written even when the record lacks a value;
// skipping one would leave the previous club's data on screen. A null record changes nothing.
void SearchCell::setSearchModel(const std::shared_ptr<SchoolOrgSearchResultModel>& record) {
    if (!record) {
        return;
    }
    userName->setText(record->name.value_or(""));
    // A sum of "23" shows as (23人); a record without one shows (0人).
    realName->setText(kit::format("(%@人)", kit::Value(record->sum.value_or("0"))));
    userSpecialty->setText(record->type.value_or(""));
    userApplyTime->setText(kit::format("介绍:%@", kit::Value(record->introduce.value_or(""))));
    orgType->setText(record->org.value_or(""));
    WebCache::setImageWithURL(userHeadView, record->headPic.value_or(""),
                              kit::Image::named(kOrgHeadPlaceholder));
    // The name's length decides where the member count sits, so the frames must be worked out
    // again after the text changes.
    setNeedsLayout();
}

// ---- Quick search ------------------------------------------------------------------------------

void SchoolOrgQuickSearchCon::viewDidLoad() {
    BSViewController::viewDidLoad();
    hidesBottomBarWhenPushed = true;
    view()->setBackgroundColor(kit::Color::whiteColor());
    auto self = sharedAs<SchoolOrgQuickSearchCon>();
    naviBar = SchoolSearchNaviBar::schoolSearchNaviBar();
    // The screen owns the bar and the bar holds this callback, so a strong capture would form a
    // cycle that keeps both alive after the screen is closed.
    naviBar->backAction = kit::weakly(self, [](SchoolOrgQuickSearchCon& me) {
        if (me.navigationController()) {
            me.navigationController()->popViewController(true);
        }
    });
    naviBar->textChanged = kit::weakly(
        self, [](SchoolOrgQuickSearchCon& me, const std::string& text) { me.searchTextFieldText(text); });
    tableView = kit::create<kit::TableView>(kit::Rect(0, 64, orgScreenWidth(), orgScreenHeight() - 64),
                                            kit::TableViewStyle::Plain);
    tableView->setSeparatorStyle(kit::TableViewCellSeparatorStyle::None);
    tableView->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
    tableView->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
    view()->addSubview(tableView);
    view()->addSubview(naviBar);
    // The reply handler focuses the bar's field, so the bar has to exist before this call.
    loadSuggestions();
}

// Hides the navigation bar at each appearance rather than once at loading, since a page pushed
// from here may have shown it in the meantime.
void SchoolOrgQuickSearchCon::viewWillAppear(bool animated) {
    BSViewController::viewWillAppear(animated);
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(true, false);
    }
}

// Fetches the clubs that searchTextFieldText then filters in memory, without a request per
// keystroke. searchData[i] is the text matched for model[i], so the two must be rebuilt together
// and in the same order.
void SchoolOrgQuickSearchCon::loadSuggestions() {
    MyMBProgressHUD::show(std::string(kOrgWait));
    kit::Dictionary params;
    orgSetStored(params, "schoolId", "userSchoolId");
    // Both handlers hold the screen strongly, so it stays alive until the request is answered,
    // even if the user has gone back by then.
    auto me = sharedAs<SchoolOrgQuickSearchCon>();
    orgGet(
        OrgRoutes::kCheckRelated, params,
        [me](const kit::Value& reply) {
            MyMBProgressHUD::hidden();
            // A request that got through can still carry an error code in its body; model and
            // searchData are then left as they were.
            if (orgErrorOf(reply) != 0) {
                HUD::showToast(me, orgMessageOf(reply).value_or("搜索数据载入失败"));
                return;
            }
            me->model = SchoolSearchDataModel::listFromArray(reply["data"]);
            me->searchData.clear();
            for (const auto& entry : me->model) {
                // Joining name and number lets one substring test cover both: "Chess" with number
                // "1024" becomes "Chess1024", which "Che" and "102" both find.
                me->searchData.push_back(entry->name.value_or("") + entry->number.value_or(""));
            }
            // The keyboard opens once there is something to search; after a failure the field is
            // not focused.
            me->naviBar->searchTextField->becomeFirstResponder();
        },
        [me](const kit::Error&) {
            MyMBProgressHUD::hidden();
            HUD::showToast(me, std::string("搜索数据载入失败"));
        });
}

// Rebuilds the results from scratch for the given text. The match is a plain find, so it is
// case-sensitive. Empty text has to be handled apart: find would report it at position 0 of each
// entry and list all the clubs instead of none.
void SchoolOrgQuickSearchCon::searchTextFieldText(const std::string& text) {
    tempData.clear();
    tempClubIds.clear();
    if (!text.empty()) {
        // Bounded by both sizes because the body reads both vectors at the same index.
        for (std::size_t i = 0; i < searchData.size() && i < model.size(); ++i) {
            if (searchData[i].find(text) != std::string::npos) {
                // The row shows "Chess(1024)" although the match ran on "Chess1024". Title and
                // club id are pushed as a pair, so a table row has the same index in both vectors.
                tempData.push_back(kit::format("%@(%@)", kit::Value(model[i]->name.value_or("")),
                                               kit::Value(model[i]->number.value_or(""))));
                tempClubIds.push_back(model[i]->clubId.value_or(""));
            }
        }
    }
    tableView->reloadData();
}

std::size_t SchoolOrgQuickSearchCon::numberOfRowsInSection(kit::TableView&, std::size_t) {
    return tempData.size();
}

std::shared_ptr<kit::TableViewCell>
SchoolOrgQuickSearchCon::cellForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& path) {
    auto cell = std::dynamic_pointer_cast<SchoolOrgSearchCell>(
        table.dequeueReusableCellWithIdentifier(kQuickSearchCellId));
    // With nothing to reuse the cast yields null, and a new cell is made under the same id so that
    // it can be recycled later.
    if (!cell) {
        cell = kit::create<SchoolOrgSearchCell>(kit::TableViewCellStyle::Default, kQuickSearchCellId);
        cell->selectionStyle = kit::TableViewCellSelectionStyle::None;
    }
    if (path.row < tempData.size()) {
        cell->searchTitle->setText(tempData[path.row]);
    }
    return cell;
}

void SchoolOrgSearchCell::didCreate() {
    kit::TableViewCell::didCreate();
    searchTitle = kit::create<kit::Label>(kit::Rect());
    searchTitle->setFont(kit::Font::systemFont(15));
    searchTitle->setTextColor(orgHex("#333333"));
    orgFitLabel(searchTitle);
    contentView()->addSubview(searchTitle);
}

void SchoolOrgSearchCell::layoutSubviews() {
    kit::TableViewCell::layoutSubviews();
    const auto bounds = contentView()->bounds();
    // Until the cell has a size its width is 0, and 0 - 30 would give a negative width; the max
    // turns that into 0.
    searchTitle->setFrame(kit::Rect(15, 0, std::max(0.0, bounds.width() - 30), bounds.height()));
}

// The row indexes the filtered vectors, not model: with a filter on, row 0 may be the fifth club
// that was loaded.
void SchoolOrgQuickSearchCon::didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& path) {
    if (path.row < tempClubIds.size()) {
        openClubPage(sharedAs<SchoolOrgQuickSearchCon>(), tempClubIds[path.row]);
    }
}

// ---- All clubs ---------------------------------------------------------------------------------

void SchoolOrgAndCmtMoreController::viewDidLoad() {
    BSViewController::viewDidLoad();
    hidesBottomBarWhenPushed = true;
    view()->setBackgroundColor(orgGradient(kit::Rect(0, 0, orgScreenWidth(), 64)));
    auto self = sharedAs<SchoolOrgAndCmtMoreController>();
    searchView = NaviBar::naviBar();
    searchView->searchType = 1;
    searchView->backAction = kit::weakly(self, [](SchoolOrgAndCmtMoreController& me) {
        if (me.navigationController()) {
            me.navigationController()->popViewController(true);
        }
    });
    // Takes the screen as a shared pointer instead of a reference, because orgPush is given the
    // screen to push from in that form.
    searchView->textFiledAction =
        kit::weakly(self, [](const std::shared_ptr<SchoolOrgAndCmtMoreController>& me) {
            orgPush(me, kit::create<SchoolOrgQuickSearchCon>());
        });
    filterBuuton =
        kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(orgScreenWidth() - 62, 28, 54, 28));
    filterBuuton->setTitle(std::string("扫一扫"));
    filterBuuton->titleLabel()->setFont(kit::Font::systemFont(13));
    filterBuuton->setTitleColor(orgHex("#32CBBA"));
    filterBuuton->setBackgroundColor(kit::Color::whiteColor());
    filterBuuton->layer.cornerRadius = 4;
    filterBuuton->setClipsToBounds(true);
    filterBuuton->addTarget(
        kit::ControlEventTouchUpInside,
        kit::weakly(self, [](const std::shared_ptr<SchoolOrgAndCmtMoreController>& me, kit::Control&) {
            // Reads the stored value again at the tap, so the button is up to date when the user
            // comes back; the push goes ahead either way.
            me->configScanButton();
            orgPush(me, kit::create<OrgMoreScanController>());
        }));
    searchView->addSubview(filterBuuton);
    // Narrows the search box to clear the scan button: on a screen 375 points wide the box runs
    // from 50 to 303 and the button starts at 313.
    searchView->searchView->setFrame(kit::Rect(50, 27, orgScreenWidth() - 122, 30));
    tableView = kit::create<kit::RefreshTableView>(kit::Rect(0, 64, orgScreenWidth(), orgScreenHeight() - 64),
                                                   kit::TableViewStyle::Plain);
    tableView->setBackgroundColor(orgHex("#E7E7E7"));
    tableView->setSeparatorStyle(kit::TableViewCellSeparatorStyle::None);
    tableView->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
    tableView->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
    view()->addSubview(tableView);
    // Added after the table so that the bar lies above it.
    view()->addSubview(searchView);

    PagedListSpec spec;
    spec.route = OrgRoutes::kClubList;
    // Without a stored school the parameter is left out of the request instead of being sent
    // empty.
    if (auto school = orgStored("userSchoolId")) {
        spec.fixedParams.set("schoolId", kit::Value(*school));
    }
    spec.rowsPath = {"data"};
    spec.endRule = PagedEnd::ShortPage;
    spec.firstPage = 1;
    spec.sendFirstPage = true;
    spec.pageSize = kListPageRows;
    // However few clubs the first page holds, one pull-up still asks for the next; a refused next
    // page ends the list until the next first page.
    spec.firstPageEnds = false;
    spec.refusedNextPageEnds = true;
    spec.idKey = "id";
    list_ = kit::create<PagedList>(spec);
    list_->send = pagedSendThrough(&OriginizationWebTool::Org_GetRequest);
    bindOrgList(list_, tableView,
                kit::weakly(self, [](const std::shared_ptr<SchoolOrgAndCmtMoreController>& me, bool empty) {
                    empty ? HUD::showBGLoadEmptyWithMessage(me, std::string(kEmpty)) : HUD::hideBGLoading(me);
                    // Lifts the bar over the message page, so that the back button can still be
                    // reached from an empty list.
                    if (empty) {
                        me->view()->bringSubviewToFront(me->searchView);
                    }
                }));
    list_->view.screen = self;
    // After a failed load the bar is brought to the front for the same reason as on an empty list.
    list_->view.failed = kit::weakly(
        self, [](SchoolOrgAndCmtMoreController& me) { me.view()->bringSubviewToFront(me.searchView); });
    list_->view.online = kit::weakly(self, [](BSViewController& me) { return me.isConnectNet(false); });
    onListPulls(
        *tableView, self, [](SchoolOrgAndCmtMoreController& me) { me.list_->loadFirst(false); },
        [](SchoolOrgAndCmtMoreController& me) { me.list_->loadMore(); });
    configScanButton();
    // Comes last because the load runs through the send function, the view callbacks and the
    // online check set above.
    list_->loadFirst(true);
}

void SchoolOrgAndCmtMoreController::viewWillAppear(bool animated) {
    BSViewController::viewWillAppear(animated);
    configScanButton();
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(true, false);
    }
}

// Hides the scan button while the stored userVisible is 0. It is called again on appearing, since
// the value can change while another page is on top. The header methods test the same value, so a
// change of the condition has to be made there too. The null check covers a call before
// viewDidLoad has made the button.
void SchoolOrgAndCmtMoreController::configScanButton() {
    if (filterBuuton) {
        filterBuuton->setHidden(orgStoredInteger("userVisible") == 0);
    }
}

// Dismisses the hint for good on this screen, as nothing here sets the flag back. The reload makes
// the table ask about the header again, whose height then drops from 17 to 0.
void SchoolOrgAndCmtMoreController::hintCancelBtnAction() {
    isCancelBtnClicked = true;
    tableView->reloadData();
}

// The table gets its data source before list_ is created, so it may ask for rows while list_ is
// still null; the answer is then 0.
std::size_t SchoolOrgAndCmtMoreController::numberOfRowsInSection(kit::TableView&, std::size_t) {
    return list_ ? list_->rows().size() : 0;
}

std::shared_ptr<kit::TableViewCell>
SchoolOrgAndCmtMoreController::cellForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& path) {
    if (!list_ || path.row >= list_->rows().size()) {
        return nullptr;
    }
    auto cell =
        std::dynamic_pointer_cast<SearchCell>(table.dequeueReusableCellWithIdentifier(kAllClubsCellId));
    if (!cell) {
        cell = kit::create<SearchCell>(kit::TableViewCellStyle::Default, kAllClubsCellId);
    }
    // The list keeps raw dictionaries; the typed record is built anew whenever a row is shown.
    cell->setSearchModel(SchoolOrgSearchResultModel::fromDictionary(list_->rows()[path.row]));
    return cell;
}

// SearchCell's content ends at y = 78, so 95 leaves 17 points below it. A change to that layout
// has to be matched here.
std::optional<double> SchoolOrgAndCmtMoreController::heightForRowAtIndexPath(kit::TableView&,
                                                                             const kit::IndexPath&) {
    return 95.0;
}

// Has to use the same condition as viewForHeaderInSection: a height without a view would leave a
// blank strip of 17 points, and a view without a height would have no room to show.
std::optional<double> SchoolOrgAndCmtMoreController::heightForHeaderInSection(kit::TableView&, std::size_t) {
    return !isCancelBtnClicked && orgStoredInteger("userVisible") != 0 ? 17.0 : 0.0;
}

std::shared_ptr<kit::View> SchoolOrgAndCmtMoreController::viewForHeaderInSection(kit::TableView&,
                                                                                 std::size_t) {
    if (isCancelBtnClicked || orgStoredInteger("userVisible") == 0) {
        return nullptr;
    }
    auto hint = TableViewTopHintView::tableViewTopHintView();
    hint->setFrame(kit::Rect(0, 0, orgScreenWidth(), 17));
    // hintLabel is a weak pointer, so it must be locked before use; the text is skipped if the
    // label is gone.
    if (auto label = hint->hintLabel.lock()) {
        label->setText(std::string(kHint));
    }
    hint->delegate =
        std::static_pointer_cast<TableViewTopHintViewDelegate>(sharedAs<SchoolOrgAndCmtMoreController>());
    return hint;
}

void SchoolOrgAndCmtMoreController::didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& path) {
    if (list_ && path.row < list_->rows().size()) {
        openClubPage(sharedAs<SchoolOrgAndCmtMoreController>(), list_->rows()[path.row]["id"].stringValue());
    }
}

// ---- Club list with a search strip -------------------------------------------------------------

namespace {
constexpr const char* kClubSearchCellId = "IUSOSCellReuseID";
constexpr double kClubSearchBarHeight = 64;
// Serves both as nextPageRoute and as the text that the send function looks for in the url, so
// that a pull-up goes through the right wrapper.
constexpr const char* kSignUpListRoute = "r=activity/ActManage/Bm3rSh";
} // namespace

void SchoolOrgSearch::viewDidLoad() {
    BSViewController::viewDidLoad();
    hidesBottomBarWhenPushed = true;
    view()->setBackgroundColor(orgHex("#E7E7E7"));
    auto self = sharedAs<SchoolOrgSearch>();
    const double width = orgScreenWidth();
    searchView = kit::create<kit::View>(kit::Rect(0, 0, width, kClubSearchBarHeight));
    searchView->setBackgroundColor(orgGradient(searchView->frame()));
    backButton = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(4, 24, 40, 36));
    backButton->setImage(kit::Image::named(BSViewController::kBackImage));
    backButton->addTarget(
        kit::ControlEventTouchUpInside,
        kit::weakly(self, [](SchoolOrgSearch& me, kit::Control&) { me.backButtonClicked(); }));
    searchView->addSubview(backButton);
    searchAllView = kit::create<kit::View>(kit::Rect(48, 27, width - 116, 30));
    searchAllView->setBackgroundColor(kit::Color::whiteColor());
    searchAllView->layer.cornerRadius = 5;
    searchAllView->layer.borderWidth = 0.1;
    searchAllView->layer.borderColor = kit::Color::whiteColor();
    searchAllView->setClipsToBounds(true);
    searchView->addSubview(searchAllView);
    searchTextField = kit::create<kit::TextField>(kit::Rect(8, 0, width - 132, 30));
    searchTextField->setPlaceholder(std::string("输入社团名称搜索"));
    searchTextField->setFont(kit::Font::systemFont(14));
    searchTextField->setClearButtonMode(kit::TextFieldViewMode::WhileEditing);
    searchTextField->delegate = std::static_pointer_cast<kit::TextFieldDelegate>(self);
    searchAllView->addSubview(searchTextField);
    // "搜索" while the field is edited; hidden otherwise, as outside that state it does nothing.
    filterBuuton = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(width - 62, 27, 54, 30));
    filterBuuton->titleLabel()->setFont(kit::Font::systemFont(14));
    filterBuuton->setTitleColor(kit::Color::whiteColor());
    filterBuuton->setHidden(true);
    filterBuuton->addTarget(
        kit::ControlEventTouchUpInside,
        kit::weakly(self, [](SchoolOrgSearch& me, kit::Control&) { me.filterButtonClick(); }));
    searchView->addSubview(filterBuuton);

    tableView = kit::create<kit::RefreshTableView>(
        kit::Rect(0, kClubSearchBarHeight, width, orgScreenHeight() - kClubSearchBarHeight),
        kit::TableViewStyle::Plain);
    tableView->setBackgroundColor(orgHex("#E7E7E7"));
    tableView->setSeparatorStyle(kit::TableViewCellSeparatorStyle::None);
    tableView->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
    tableView->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
    view()->addSubview(tableView);
    view()->addSubview(searchView);
    // The cover starts below the bar with no height and is opened with the table's height in
    // textFieldDidBeginEditing. Being added last it lies over the table, while the bar above it
    // stays free for typing and for the button.
    filterView = kit::create<FilterView>(kit::Rect(0, kClubSearchBarHeight, width, 0));
    filterView->initTabelView();
    filterView->hiddenTableView();
    view()->addSubview(filterView);
    // Registered weakly, so the notification center does not keep the screen alive. No sender is
    // named, so the notice also comes when a keyboard closes that this field did not open;
    // hiddenKey sorts that out with editing_.
    kit::NotificationCenter::defaultCenter().addObserver(
        std::weak_ptr<const void>(self), kit::KeyboardWillHideNotification, nullptr,
        kit::weakly(self, [](SchoolOrgSearch& me, const kit::Notification&) { me.hiddenKey(); }));

    PagedListSpec spec;
    spec.route = OrgRoutes::kClubList;
    kit::Dictionary school;
    orgSetStored(school, "schoolId", "userSchoolId");
    // The list and the search get separate copies, so the clubId added to searchParams below stays
    // out of the plain list's requests.
    spec.fixedParams = school.mutableCopy();
    spec.searchRoute = OrgRoutes::kClubList;
    spec.searchParams = school.mutableCopy();
    if (!clubId.empty()) {
        spec.searchParams.set("clubId", kit::Value(clubId));
    }
    spec.searchKey = "keyWord";
    spec.searchRowsPath = {"data"};
    spec.rowsPath = {"data"};
    // The results replace the rows; a pull-up after a search asks for page 1.
    spec.searchKeepsListPaging = true;
    spec.searchNextPage = 1;
    // A pull-up asks the sign-up list of the opener's activity, whose page count this list never
    // has: it adds nothing and ends the list for good.
    spec.nextPageRoute = std::string(kSignUpListRoute);
    kit::Dictionary more;
    if (!activity_id.empty()) {
        more.set("activityId", kit::Value(activity_id));
    }
    spec.nextPageParams = more.mutableCopy();
    spec.endRule = PagedEnd::PageCount;
    spec.boundPath = {"data", "num"};
    spec.shortPageEnds = false;
    spec.firstPageEnds = false;
    spec.firstPageClearsEnd = false;
    spec.endingPageShown = false;
    spec.firstPage = 1;
    spec.idKey = "id";
    list_ = kit::create<PagedList>(spec);
    list_->send = [](const std::string& url, const kit::Value& params, PagedListSuccess success,
                     PagedListFailure failure) {
        // Both kinds of request come through this one function, and the route inside the url
        // decides the wrapper. The error object is dropped in either case, because the list's
        // failure callback takes no argument.
        if (url.find(kSignUpListRoute) != std::string::npos) {
            // The activity list goes through the activity requests' wrapper.
            WebTools::webTools_GetRequest(url, params, std::move(success),
                                          [failure](const kit::Error&) { failure(); });
            return;
        }
        OriginizationWebTool::Org_GetRequest(url, params, std::move(success),
                                             [failure](const kit::Error&) { failure(); });
    };
    // A search asks for its first page by number; the whole list's first page does not.
    list_->decorate = [](kit::Dictionary& params, bool first) {
        // The presence of this key is what marks a search, so the literal has to stay equal to
        // spec.searchKey above.
        if (first && params["keyWord"]) {
            params.set("page", kit::Value(1));
        }
    };
    bindOrgList(list_, tableView,
                kit::weakly(self, [](const std::shared_ptr<SchoolOrgSearch>& me, bool empty) {
                    empty ? HUD::showBGLoadEmptyWithMessage(me, std::string(kEmpty)) : HUD::hideBGLoading(me);
                    // The bar is brought forward whether or not the list is empty, so it ends up
                    // above a message page and above the cover.
                    me->view()->bringSubviewToFront(me->searchView);
                }));
    list_->view.toast = kit::weakly(self, [](const std::shared_ptr<SchoolOrgSearch>& me,
                                             const std::string& text) { HUD::showToast(me, text); });
    list_->view.screen = self;
    list_->view.failed =
        kit::weakly(self, [](SchoolOrgSearch& me) { me.view()->bringSubviewToFront(me.searchView); });
    list_->view.online = kit::weakly(self, [](BSViewController& me) { return me.isConnectNet(false); });
    onListPulls(
        *tableView, self, [](SchoolOrgSearch& me) { me.list_->loadFirst(false); },
        [](SchoolOrgSearch& me) { me.list_->loadMore(); });
    list_->loadFirst(true);
}

void SchoolOrgSearch::viewWillAppear(bool animated) {
    BSViewController::viewWillAppear(animated);
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(true, false);
    }
}

// Opens the editing state: the message page goes, the cover is spread over the table, and the
// button appears with the tag that filterButtonClick checks. hiddenKey undoes this when the
// keyboard closes, and acts just when editing_ was set here.
void SchoolOrgSearch::textFieldDidBeginEditing(kit::TextField&) {
    editing_ = true;
    HUD::hideBGLoading(sharedAs<kit::ViewController>());
    view()->bringSubviewToFront(filterView);
    filterView->setHidden(false);
    filterView->showFilter2(tableView->frame().height());
    filterView->hiddenTableView();
    filterBuuton->tag = kSearchTag;
    filterBuuton->setTitle(std::string("搜索"));
    filterBuuton->setImage(nullptr);
    filterBuuton->setHidden(false);
    searchView->setBackgroundColor(orgGradient(searchView->frame()));
}

// Searches for the field's text or reports it as blank. Blank means empty or made up of spaces and
// tabs, since find_first_not_of returns npos for both. Any other word is sent as typed, including
// spaces around it. Setting searchSent_ tells textFieldShouldReturn and filterButtonClick, which
// close the keyboard, that a search has already gone out.
void SchoolOrgSearch::keywordCheck() {
    const std::string text = searchTextField->text();
    if (text.find_first_not_of(" \t") == std::string::npos) {
        // Leaving by a tap on the cover says nothing; the tap is spent.
        if (filterView->isTapSpace) {
            filterView->isTapSpace = false;
        } else {
            HUD::showToast(sharedAs<kit::ViewController>(), std::string(kEmptyKeyword));
        }
        return;
    }
    queryWord = text;
    searchSent_ = true;
    loadSearchDataWithString(text);
    view()->endEditing(true);
}

// The usual starting point of a search: the return key and the button both end editing, and the
// keyboard's hiding leads here. With no entry under way the notice is ignored, otherwise an
// unrelated keyboard could send the old word again.
void SchoolOrgSearch::hiddenKey() {
    if (!editing_) {
        return;
    }
    // Cleared before keywordCheck, which ends editing itself; if it were still set, a second
    // notice would run the search again.
    editing_ = false;
    filterBuuton->setHidden(true);
    filterBuuton->tag = kScanTag;
    filterBuuton->setTitle(std::string("扫一扫"));
    keywordCheck();
    filterView->hiddenFilter(nullptr);
}

// Traced for "chess": the flag is lowered, endEditing hides the keyboard, hiddenKey calls
// keywordCheck, which sends the search and raises the flag, and the fallback at the end is
// skipped. A blank word returns false before that with the keyboard still open, so the user can go
// on typing.
bool SchoolOrgSearch::textFieldShouldReturn(kit::TextField& field) {
    const std::string text = field.text();
    if (text.find_first_not_of(" \t") == std::string::npos) {
        HUD::showToast(sharedAs<kit::ViewController>(), std::string(kEmptyKeyword));
        return false;
    }
    // Closing the keyboard searches for the word; the return key asks only when no entry was
    // on to close, so that one press sends one search.
    searchSent_ = false;
    view()->endEditing(true);
    if (!searchSent_) {
        queryWord = text;
        loadSearchDataWithString(text);
    }
    return true;
}

// Forgets the remembered word but leaves the rows as they are; returning true lets the field empty
// itself.
bool SchoolOrgSearch::textFieldShouldClear(kit::TextField&) {
    queryWord.reset();
    return true;
}

// endEditing can run hiddenKey before it returns, so searchSent_ has to be lowered before that
// call and read after it. The button is also reset here, for the case that no entry was under way
// and hiddenKey left it alone.
void SchoolOrgSearch::filterButtonClick() {
    filterBuuton->setHidden(false);
    searchView->setBackgroundColor(orgGradient(searchView->frame()));
    // Only a search: this list opens no scanner.
    if (filterBuuton->tag != kSearchTag) {
        return;
    }
    // Closing the keyboard searches. The word is checked once more only when that sent nothing:
    // a blank word is then said to be blank, and one tap never sends the search twice.
    searchSent_ = false;
    view()->endEditing(true);
    filterBuuton->setHidden(true);
    filterBuuton->tag = kScanTag;
    filterBuuton->setTitle(std::string("扫一扫"));
    if (!searchSent_) {
        keywordCheck();
    }
}

// Checks for a blank word itself, so it can be called without going through keywordCheck. A
// message page left by an earlier result is taken away before the new search starts.
void SchoolOrgSearch::loadSearchDataWithString(const std::string& keyword) {
    const auto self = sharedAs<kit::ViewController>();
    if (keyword.find_first_not_of(" \t") == std::string::npos) {
        HUD::showToast(self, std::string(kEmptyKeyword));
        return;
    }
    HUD::hideBGLoading(self);
    list_->search(keyword, true);
}

void SchoolOrgSearch::backButtonClicked() {
    if (auto navigation = navigationController()) {
        navigation->popViewController(true);
    }
}

std::size_t SchoolOrgSearch::numberOfRowsInSection(kit::TableView&, std::size_t) {
    return list_ ? list_->rows().size() : 0;
}

std::shared_ptr<kit::TableViewCell> SchoolOrgSearch::cellForRowAtIndexPath(kit::TableView& table,
                                                                           const kit::IndexPath& path) {
    if (!list_ || path.row >= list_->rows().size()) {
        return nullptr;
    }
    auto cell =
        std::dynamic_pointer_cast<SearchCell>(table.dequeueReusableCellWithIdentifier(kClubSearchCellId));
    if (!cell) {
        cell = kit::create<SearchCell>(kit::TableViewCellStyle::Default, kClubSearchCellId);
    }
    cell->setSearchModel(SchoolOrgSearchResultModel::fromDictionary(list_->rows()[path.row]));
    return cell;
}

std::optional<double> SchoolOrgSearch::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) {
    return editType == 2 ? 53.0 : 95.0;
}

// ---- Latest activities -------------------------------------------------------------------------

LatestActivityListView::LatestActivityListView(const Kind& kind, const kit::Rect& frame)
    : kit::View(frame), kind_(kind) {}

// The values are the type sent with the request, the row height, the cell reuse id and whether an
// empty list shows a hint. This kind asks for type 2 and does show the hint.
MyTableView::MyTableView(const kit::Rect& frame)
    : LatestActivityListView({2, 214, "MyTableViewCellId", true}, frame) {}

// The height leaves out 64 points for the bar at the top. It is a starting size, which an owner
// can replace with setFrame.
std::shared_ptr<MyTableView> MyTableView::myTableView() {
    return kit::create<MyTableView>(kit::Rect(0, 0, orgScreenWidth(), orgScreenHeight() - 64));
}

// Asks for type 1, whose rows are 40 points shorter than those of type 2: 174 against 214.
AllTableView::AllTableView(const kit::Rect& frame)
    : LatestActivityListView({1, 174, "AllTableViewCellId", false}, frame) {}

std::shared_ptr<AllTableView> AllTableView::allTableView() {
    return kit::create<AllTableView>(kit::Rect(0, 0, orgScreenWidth(), orgScreenHeight() - 64));
}

// Same type and row height as MyTableView; it differs in its reuse id and in having no hint for an
// empty list.
ChoseTable::ChoseTable(const kit::Rect& frame)
    : LatestActivityListView({2, 214, "ChoseTableCellId", false}, frame) {}

std::shared_ptr<ChoseTable> ChoseTable::choseTable() {
    return kit::create<ChoseTable>(kit::Rect(0, 0, orgScreenWidth(), orgScreenHeight() - 64));
}

// Builds the table and its list but loads nothing; the owner starts the first load with
// tableView->beginRefreshing(). It reads kind_, which the constructor has set, and needs a shared
// pointer to itself, which the constructor could not obtain because no shared_ptr owns the object
// at that point.
void LatestActivityListView::didCreate() {
    kit::View::didCreate();
    setBackgroundColor(orgHex("#E7E7E7"));
    tableView = kit::create<kit::RefreshTableView>(bounds(), kit::TableViewStyle::Plain);
    tableView->setBackgroundColor(orgHex("#E7E7E7"));
    tableView->setSeparatorStyle(kit::TableViewCellSeparatorStyle::None);
    auto self = sharedAs<LatestActivityListView>();
    tableView->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
    tableView->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
    addSubview(tableView);
    // emptyHint_ stays null for kinds without a hint, so code that uses it later has to test it
    // first.
    if (kind_.emptyHint) {
        emptyHint_ = EmptyHintView::emptyHintView();
        emptyHint_->setHidden(true);
        addSubview(emptyHint_);
    }

    PagedListSpec spec;
    spec.route = OrgRoutes::kInfoActList;
    if (auto school = orgStored("userSchoolId")) {
        spec.fixedParams.set("schoolId", kit::Value(*school));
    }
    // Sent whenever a user is stored, whatever the kind's type.
    if (auto user = orgStored("userIdNumber")) {
        spec.fixedParams.set("userId", kit::Value(*user));
    }
    spec.fixedParams.set("type", kit::Value(kind_.type));
    spec.rowsPath = {"data"};
    spec.endRule = PagedEnd::ShortPage;
    spec.sendFirstPage = true;
    spec.pageSize = kListPageRows;
    spec.idKey = "activityId";
    list_ = kit::create<PagedList>(spec);
    list_->send = pagedSendThrough(&OriginizationWebTool::Org_GetRequest);
    bindOrgList(list_, tableView, kit::weakly(self, [](LatestActivityListView& me, bool empty) {
                    if (me.emptyHint_) {
                        me.emptyHint_->setHidden(!empty);
                    }
                }));
    // This is a view and not a screen, so it is given to the list as host, where the screens above
    // set view.screen.
    list_->view.host = self;
    // Hides the hint after a failure, because an empty table then does not show that there are no
    // activities.
    list_->view.failed = kit::weakly(self, [](LatestActivityListView& me) {
        if (me.emptyHint_) {
            me.emptyHint_->setHidden(true);
        }
    });
    onListPulls(
        *tableView, self, [](LatestActivityListView& me) { me.loadCellData(); },
        [](LatestActivityListView& me) { me.loadMoreCellData(); });
}

void LatestActivityListView::layoutSubviews() {
    kit::View::layoutSubviews();
    tableView->setFrame(bounds());
    if (emptyHint_) {
        // Centres the 140 by 60 hint across the screen's width and down the view's own height: a
        // width of 375 gives x = 117.5, a height of 603 gives y = 271.5.
        emptyHint_->setFrame(kit::Rect((orgScreenWidth() - 140) / 2, (bounds().height() - 60) / 2, 140, 60));
    }
}

void LatestActivityListView::loadCellData() {
    list_->loadFirst(false);
}

void LatestActivityListView::loadMoreCellData() {
    list_->loadMore();
}

std::size_t LatestActivityListView::numberOfRowsInSection(kit::TableView&, std::size_t) {
    return list_->rows().size();
}

std::shared_ptr<kit::TableViewCell>
LatestActivityListView::cellForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& path) {
    auto cell =
        std::dynamic_pointer_cast<LatestNewsCell>(table.dequeueReusableCellWithIdentifier(kind_.reuseId));
    if (!cell) {
        cell = kit::create<LatestNewsCell>(kit::TableViewCellStyle::Default, kind_.reuseId);
    }
    if (path.row < list_->rows().size()) {
        cell->topSpace = 5;
        cell->setLatestNewsModel(SchoolOrgLatestNewsModel::fromDictionary(list_->rows()[path.row]));
    }
    return cell;
}

std::optional<double> LatestActivityListView::heightForRowAtIndexPath(kit::TableView&,
                                                                      const kit::IndexPath&) {
    return kind_.rowHeight;
}

void LatestActivityListView::didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& path) {
    if (path.row < list_->rows().size()) {
        // A view cannot push a page itself, so the screen that holds it is looked up first.
        orgOpenActivityPage(orgScreenOf(sharedAs<kit::View>()),
                            list_->rows()[path.row]["activityId"].stringValue());
    }
}

void SchoolOrgLatestMoreNoramlCon::viewDidLoad() {
    BSViewController::viewDidLoad();
    hidesBottomBarWhenPushed = true;
    allTableView = AllTableView::allTableView();
    allTableView->setFrame(view()->bounds());
    // The view's size can still change after viewDidLoad; the flexible width and height make the
    // list follow it.
    allTableView->autoresizingMask = kit::AutoresizingFlexibleWidth | kit::AutoresizingFlexibleHeight;
    view()->addSubview(allTableView);
    // Starts the first load, which the list view leaves to its owner.
    allTableView->tableView->beginRefreshing();
}

// Shows the navigation bar, where the other screens here hide it: this one has no bar of its own,
// so without it there would be no back button on the page.
void SchoolOrgLatestMoreNoramlCon::viewWillAppear(bool animated) {
    BSViewController::viewWillAppear(animated);
    hidesBottomBarWhenPushed = true;
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(false, false);
    }
}

void SchoolOrgLatestMoreController::viewDidLoad() {
    BSViewController::viewDidLoad();
    hidesBottomBarWhenPushed = true;
    // The pager is placed below the custom bar by hand; automatic insets could push its content
    // down a second time.
    automaticallyAdjustsScrollViewInsets = false;
    const double width = orgScreenWidth();
    const double height = orgScreenHeight() - 64;
    auto self = sharedAs<SchoolOrgLatestMoreController>();
    naviBar = LatestMoreNaviBar::latestMoreNaviBar();
    naviBar->setFrame(kit::Rect(0, 0, width, 64));
    naviBar->setBackgroundColor(orgGradient(naviBar->bounds()));
    naviBar->backView->setFrame(kit::Rect(0, 20, width, 44));
    naviBar->backView->setBackgroundColor(orgGradient(kit::Rect(0, 20, width, 44)));
    naviBar->delegate = std::static_pointer_cast<LatestMoreNaviBarDelegate>(self);
    view()->addSubview(naviBar);
    contentView = kit::create<kit::ScrollView>(kit::Rect(0, 64, width, height));
    // Room for two pages side by side. The content height of 0 keeps the pager from scrolling
    // vertically, which is left to the tables inside it.
    contentView->setContentSize(kit::Size(2 * view()->bounds().width(), 0));
    contentView->pagingEnabled = true;
    contentView->setBackgroundColor(kit::Color::grayColor());
    contentView->setDelegate(std::static_pointer_cast<kit::ScrollViewDelegate>(self));
    // Index 0 puts the pager behind the bar that was added before it.
    view()->insertSubview(contentView, 0);
    allTableView = AllTableView::allTableView();
    allTableView->setFrame(kit::Rect(0, 0, width, height));
    // At offset 0 this adds allTableView and starts its load. The right-hand page is not made
    // until it is first visited.
    scrollViewDidEndScrollingAnimation(*contentView);
}

void SchoolOrgLatestMoreController::viewWillAppear(bool animated) {
    BSViewController::viewWillAppear(animated);
    hidesBottomBarWhenPushed = true;
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(true, false);
    }
}

// Left and right share one handler, which tells the buttons apart by their tag.
void SchoolOrgLatestMoreController::leftBtnAction(kit::Button& button) {
    buttonBarClicked(button);
}

void SchoolOrgLatestMoreController::rightBtnAction(kit::Button& button) {
    buttonBarClicked(button);
}

void SchoolOrgLatestMoreController::backBtnAction() {
    if (auto navigation = navigationController()) {
        navigation->popViewController(true);
    }
}

// The tag serves as the page index: at a width of 375, tag 1 gives an offset of 375 and tag 0
// gives 0. A jump without animation brings no end-of-animation callback, so that method is called
// by hand to place and load the page.
void SchoolOrgLatestMoreController::buttonBarClicked(const kit::Button& button) {
    naviBar->indicatorAnimation(button);
    contentView->setContentOffset(kit::Point(static_cast<double>(button.tag) * contentView->bounds().width(),
                                             contentView->contentOffset().y),
                                  false);
    scrollViewDidEndScrollingAnimation(*contentView);
}

// Places and refreshes the page at the current offset. The quotient is truncated, so 374 / 375 is
// still the left page and 375 / 375 the right one. A width of 0 counts as left, which avoids
// dividing by zero.
void SchoolOrgLatestMoreController::scrollViewDidEndScrollingAnimation(kit::ScrollView& scrollView) {
    const double width = scrollView.bounds().width();
    const bool right = width > 0 && static_cast<long>(scrollView.contentOffset().x / width) != 0;
    std::shared_ptr<LatestActivityListView> page;
    if (!right) {
        page = allTableView;
    } else {
        // Made on the first visit and kept, so later switches reuse the same view.
        if (!myTableView) {
            myTableView = MyTableView::myTableView();
            myTableView->setFrame(kit::Rect(0, 0, width, scrollView.bounds().height()));
        }
        page = myTableView;
    }
    auto frame = page->frame();
    page->setFrame(kit::Rect(scrollView.contentOffset().x, 0, frame.width(), scrollView.bounds().height()));
    // Runs on each visit, so returning to a page reloads it.
    page->tableView->beginRefreshing();
    if (page->superview() != contentView) {
        contentView->addSubview(page);
    }
}

// Treats a finished swipe like a tap on the button of the page it stopped at, so the indicator
// moves and the page refreshes. Paging has already stopped on a multiple of the width, so setting
// the offset again moves nothing.
void SchoolOrgLatestMoreController::scrollViewDidEndDecelerating(kit::ScrollView& scrollView) {
    const double width = scrollView.bounds().width();
    const bool right = width > 0 && static_cast<long>(scrollView.contentOffset().x / width) != 0;
    buttonBarClicked(right ? *naviBar->rightBtn : *naviBar->leftBtn);
}

} // namespace pellak
