#include "activitymanage/ParticipantListScreen.h"

#include "CoreLib/Color+Custom.h"
#include "CoreLib/ViewController+HUD.h"
#include "Entity/CommentEntity.h"
#include "account/OtherHomeCon.h"
#include "activity/ListScreenView.h"
#include "activitymanage/ParticipantCells.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/AlertController.h"
#include "kit/ui/AttributedString.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ScreenRegistry.h"
#include "widgets/MyMBProgressHUD.h"
#include "widgets/PagedList.h"
#include "widgets/ReviewListBars.h"

#include <algorithm>

namespace pellak {

namespace {

constexpr const char* kListCellId = "ASMCellReuseID";
constexpr const char* kListEditCellId = "ASMEditCellReuseID";
constexpr double kListSearchHeight = 44;
constexpr double kListBottomHeight = 42;

kit::Color listHex(const char* text) {
    return Custom::colorWithHexString(kit::Value(text));
}

std::string listStored(const char* key) {
    return kit::UserDefaults::standard().stringForKey(key).value_or("");
}

const char* listIconFor(const std::string& title) {
    if (title == "拒绝") {
        return "jujue_2x_.png";
    }
    if (title == "通过") {
        return "tongguo_2x_.png";
    }
    if (title == "取消资格") {
        return "quxiao_2x_.png";
    }
    if (title == "异常审核") {
        return "yichang_2x_";
    }
    return "xiaoxi_2x_.png";
}

const char* listColourFor(const std::string& title) {
    return title == "拒绝" || title == "取消资格" || title == "异常审核" ? "#FD5056" : "#32CB97";
}

} // namespace

ParticipantListScreen::ParticipantListScreen(ManagerList kind) : kind_(kind) {}

void ParticipantListScreen::configTitleView() {
    const auto& values = managerListValues(kind_);
    if (titleString.empty()) {
        titleString = values.titleWithStar;
    }
    if (!needShowRedStar) {
        titleLabel.reset();
        navigationItem()->setTitleView(nullptr);
        return;
    }
    kit::TextAttributes white;
    white.font = kit::Font::boldSystemFont(17);
    white.foregroundColor = kit::Color::whiteColor();
    kit::AttributedString text(titleString, white);
    if (values.starIndex < text.length()) {
        kit::TextAttributes red;
        red.foregroundColor = kit::Color::colorWithRed(1, 0.23, 0.19);
        text.addAttributes(red, kit::Range(values.starIndex, 1));
    }
    titleLabel = kit::create<kit::Label>(kit::Rect(0, 0, 120, 44));
    titleLabel->setTextAlignment(kit::TextAlignment::Center);
    titleLabel->setAttributedText(text);
    navigationItem()->setTitleView(titleLabel);
}

void ParticipantListScreen::configureFromHub(int type, const std::string& title, const std::string& withStar,
                                             const std::string& activityId, bool redStar,
                                             bool configureTitle) {
    managerType = type;
    setTitle(title);
    if (!withStar.empty()) {
        titleString = withStar;
    }
    activity_id = activityId;
    needShowRedStar = redStar;
    if (configureTitle) {
        configTitleView();
    }
}

void ParticipantListScreen::viewDidLoad() {
    BSViewController::viewDidLoad();
    const auto& values = managerListValues(kind_);
    if (!title() || title()->empty()) {
        setTitle(std::string(values.title));
    }
    view()->setBackgroundColor(listHex(values.tableBackground));
    list_ = kit::create<PagedList>(managerListSpec(kind_, activity_id));
    std::weak_ptr<ParticipantListScreen> weak = sharedAs<ParticipantListScreen>();
    list_->view = listScreenView(
        sharedAs<BSViewController>(),
        [](BSViewController& screen) { return static_cast<ParticipantListScreen&>(screen).tableView; },
        ListScreenLook{std::string(kEmpty)});
    kit::dispatch::main([weak] {
        auto me = weak.lock();
        if (!me) {
            return;
        }
        me->initNaviBarItem();
        me->initSearchView();
        me->initTableView();
        me->initBottomView();
        me->list_->loadFirst(true);
    });
}

void ParticipantListScreen::viewWillAppear(bool animated) {
    BSViewController::viewWillAppear(animated);
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(false, false);
    }
}

// ---- Set-up ------------------------------------------------------------------------------------

void ParticipantListScreen::initNaviBarItem() {
    std::weak_ptr<ParticipantListScreen> weak = sharedAs<ParticipantListScreen>();
    auto bind = [weak](void (ParticipantListScreen::*member)()) {
        return [weak, member](kit::Control&) {
            if (auto me = weak.lock()) {
                ((*me).*member)();
            }
        };
    };
    editButton_ = reviewBarTextButton("编辑");
    editButton_->addTarget(kit::ControlEventTouchUpInside, bind(&ParticipantListScreen::editButtonClicked));
    selectAllButton_ = reviewBarTextButton("全选");
    selectAllButton_->addTarget(kit::ControlEventTouchUpInside,
                                bind(&ParticipantListScreen::selectAllButtonClicked));
    cancelSelectAllButton_ = reviewBarTextButton("取消全选");
    cancelSelectAllButton_->addTarget(kit::ControlEventTouchUpInside,
                                      bind(&ParticipantListScreen::cancelSelectAllButtonClicked));
    editType = 1;
    showNormalItems();
}

void ParticipantListScreen::initSearchView() {
    const double width = view()->bounds().width();
    searchView = kit::create<kit::View>(kit::Rect(0, 0, width, kListSearchHeight));
    searchView->setBackgroundColor(listHex("#CFCFCF"));
    auto box = kit::create<kit::View>(kit::Rect(10, 7, width - 80, 30));
    box->setBackgroundColor(kit::Color::whiteColor());
    box->layer.cornerRadius = 5;
    box->setClipsToBounds(true);
    searchView->addSubview(box);
    searchTextField = kit::create<kit::TextField>(kit::Rect(8, 0, width - 96, 30));
    searchTextField->setPlaceholder(std::string("输入姓名搜索"));
    searchTextField->setFont(kit::Font::systemFont(14));
    searchTextField->delegate =
        std::static_pointer_cast<kit::TextFieldDelegate>(sharedAs<ParticipantListScreen>());
    box->addSubview(searchTextField);
    searchButton = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(width - 64, 7, 56, 30));
    searchButton->setTitle(std::string("搜索"));
    searchButton->setTitleColor(kit::Color::whiteColor());
    searchButton->setBackgroundColor(listHex("#32CBBB"));
    searchButton->titleLabel()->setFont(kit::Font::systemFont(14));
    searchButton->layer.cornerRadius = 5;
    std::weak_ptr<ParticipantListScreen> weak = sharedAs<ParticipantListScreen>();
    searchButton->addTarget(kit::ControlEventTouchUpInside, [weak](kit::Control&) {
        if (auto me = weak.lock()) {
            me->searchFor(me->searchTextField->text());
        }
    });
    searchView->addSubview(searchButton);
    view()->addSubview(searchView);
}

void ParticipantListScreen::initTableView() {
    const auto bounds = view()->bounds();
    tableView = kit::create<kit::RefreshTableView>(
        kit::Rect(0, kListSearchHeight, bounds.width(), bounds.height() - kListSearchHeight),
        kit::TableViewStyle::Plain);
    tableView->setBackgroundColor(listHex(managerListValues(kind_).tableBackground));
    tableView->setSeparatorStyle(kit::TableViewCellSeparatorStyle::None);
    auto self = sharedAs<ParticipantListScreen>();
    tableView->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
    tableView->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
    tableView->setPullingDelegate(std::static_pointer_cast<kit::RefreshTableViewDelegate>(self));
    view()->addSubview(tableView);
}

void ParticipantListScreen::initBottomView() {
    const auto bounds = view()->bounds();
    const auto& values = managerListValues(kind_);
    bottomView = kit::create<kit::View>(
        kit::Rect(0, bounds.height() - kListBottomHeight, bounds.width(), kListBottomHeight));
    bottomView->setBackgroundColor(listHex("#FFFFFF"));
    const std::string left = values.bottomLeft;
    const std::string right = values.bottomRight;
    std::weak_ptr<ParticipantListScreen> weak = sharedAs<ParticipantListScreen>();
    bottomLeft = reviewBottomButton(values.bottomLeft, listColourFor(left), listIconFor(left));
    bottomLeft->addTarget(kit::ControlEventTouchUpInside, [weak](kit::Control&) {
        if (auto me = weak.lock()) {
            me->bottomLeftClicked();
        }
    });
    bottomView->addSubview(bottomLeft);
    if (right.empty()) {
        bottomLeft->setFrame(kit::Rect(0, 0, bounds.width(), kListBottomHeight));
    } else {
        bottomLeft->setFrame(kit::Rect(0, 0, bounds.width() / 2, kListBottomHeight));
        bottomRight = reviewBottomButton(values.bottomRight, listColourFor(right), listIconFor(right));
        bottomRight->setFrame(kit::Rect(bounds.width() / 2, 0, bounds.width() / 2, kListBottomHeight));
        bottomRight->addTarget(kit::ControlEventTouchUpInside, [weak](kit::Control&) {
            if (auto me = weak.lock()) {
                me->bottomRightClicked();
            }
        });
        bottomView->addSubview(bottomRight);
        auto line = kit::create<kit::View>(kit::Rect(bounds.width() / 2, 10, 1, 22));
        line->setBackgroundColor(listHex("#F2F2F2"));
        bottomView->addSubview(line);
    }
    bottomView->setHidden(true);
    view()->addSubview(bottomView);
}

// ---- Rows --------------------------------------------------------------------------------------

std::vector<kit::Value> ParticipantListScreen::shownRows() const {
    if (!list_) {
        return {};
    }
    std::vector<kit::Value> rows = list_->rows();
    if (inEditMode() && managerListValues(kind_).rowType == 0) {
        std::erase_if(rows, [](const kit::Value& row) { return row["selected"].stringValue() == "2"; });
    }
    return rows;
}

std::size_t ParticipantListScreen::numberOfRowsInSection(kit::TableView&, std::size_t) {
    return shownRows().size();
}

std::optional<double> ParticipantListScreen::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) {
    return inEditMode() ? ActivityManagersBaseViewEditCell::kHeight : ActivityManagersBaseViewCell::kHeight;
}

std::shared_ptr<kit::TableViewCell> ParticipantListScreen::cellForRowAtIndexPath(kit::TableView& table,
                                                                                 const kit::IndexPath& path) {
    const auto rows = shownRows();
    if (path.row >= rows.size()) {
        return nullptr;
    }
    const kit::Value& row = rows[path.row];
    std::weak_ptr<ParticipantListScreen> weak = sharedAs<ParticipantListScreen>();
    ParticipantRowActions actions;
    actions.head = [weak](const kit::Value& tapped) {
        if (auto me = weak.lock()) {
            me->openUser(tapped);
        }
    };
    if (inEditMode() && checkEditRows) {
        auto cell = std::dynamic_pointer_cast<ActivityCheckEditTableViewCell>(
            table.dequeueReusableCellWithIdentifier(ActivityCheckEditTableViewCell::kIdentifier));
        if (!cell) {
            cell = kit::create<ActivityCheckEditTableViewCell>();
            cell->selectionStyle = kit::TableViewCellSelectionStyle::None;
        }
        cell->delegate =
            std::static_pointer_cast<SelectButtonGetIndexDelegate>(sharedAs<ParticipantListScreen>());
        cell->setModel(row, list_->isSelected(list_->idOf(row)));
        return cell;
    }
    if (inEditMode()) {
        auto cell = std::dynamic_pointer_cast<ActivityManagersBaseViewEditCell>(
            table.dequeueReusableCellWithIdentifier(kListEditCellId));
        if (!cell) {
            cell = kit::create<ActivityManagersBaseViewEditCell>(kListEditCellId);
        }
        actions.tick = [weak](const kit::Value& tapped, bool ticked) {
            if (auto me = weak.lock()) {
                me->list_->setSelected(me->list_->idOf(tapped), ticked);
            }
        };
        cell->actions = actions;
        cell->setDic(row, list_->isSelected(list_->idOf(row)));
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<ActivityManagersBaseViewCell>(
        table.dequeueReusableCellWithIdentifier(kListCellId));
    if (!cell) {
        cell = kit::create<ActivityManagersBaseViewCell>(kListCellId);
    }
    actions.left = [weak](const kit::Value& tapped) {
        if (auto me = weak.lock()) {
            me->rowLeft(tapped);
        }
    };
    actions.right = [weak](const kit::Value& tapped) {
        if (auto me = weak.lock()) {
            me->rowRight(tapped);
        }
    };
    actions.big = [weak](const kit::Value& tapped) {
        if (auto me = weak.lock()) {
            me->rowBig(tapped);
        }
    };
    cell->actions = actions;
    cell->managerType = managerListValues(kind_).rowType;
    cell->dic = row;
    cell->configButtons();
    return cell;
}

void ParticipantListScreen::scrollViewDidScroll(kit::ScrollView&) {
    hideSendMsgViewIfNeeded();
}

void ParticipantListScreen::pullingTableViewDidStartRefreshing(kit::RefreshTableView&) {
    std::weak_ptr<ParticipantListScreen> weak = sharedAs<ParticipantListScreen>();
    kit::dispatch::main([weak] {
        if (auto me = weak.lock()) {
            me->list_->loadFirst(false);
        }
    });
}

void ParticipantListScreen::pullingTableViewDidStartLoading(kit::RefreshTableView&) {
    std::weak_ptr<ParticipantListScreen> weak = sharedAs<ParticipantListScreen>();
    kit::dispatch::main([weak] {
        if (auto me = weak.lock()) {
            me->list_->loadMore();
        }
    });
}

void ParticipantListScreen::openUser(const kit::Value& row) {
    auto navigation = navigationController();
    if (!navigation) {
        return;
    }
    auto card = std::make_shared<CommentEntity>();
    card->userId = row["userId"].integerValue();
    auto page = kit::create<OtherHomeCon>();
    page->commentEntity = card;
    page->type = 1;
    page->hidesBottomBarWhenPushed = true;
    navigation->pushViewController(page, true);
}

// ---- Search ------------------------------------------------------------------------------------

bool ParticipantListScreen::textFieldShouldReturn(kit::TextField& field) {
    searchFor(field.text());
    return true;
}

void ParticipantListScreen::searchFor(const std::string& keyword) {
    const bool blank = keyword.find_first_not_of(" \t") == std::string::npos;
    if (blank) {
        HUD::showToast(sharedAs<kit::ViewController>(), std::string(kEmptyKeyword));
        return;
    }
    if (searchTextField) {
        // Hiding the keyboard sends nothing more: one search per commit.
        searchTextField->resignFirstResponder();
    }
    HUD::hideBGLoading(sharedAs<kit::ViewController>());
    list_->search(keyword, true);
}

// ---- Edit mode ---------------------------------------------------------------------------------

void ParticipantListScreen::showNormalItems() {
    navigationItem()->setRightBarButtonItem(kit::create<kit::BarButtonItem>(editButton_));
    navigationItem()->setLeftBarButtonItems({});
    navigationItem()->setHidesBackButton(false);
    if (dismissesOnBack) {
        std::weak_ptr<ParticipantListScreen> weak = sharedAs<ParticipantListScreen>();
        auto back = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(0, 0, 24, 30));
        back->setImage(kit::Image::named(kBackImage));
        back->addTarget(kit::ControlEventTouchUpInside, [weak](kit::Control&) {
            if (auto me = weak.lock()) {
                me->goBack();
            }
        });
        navigationItem()->setLeftBarButtonItems({kit::create<kit::BarButtonItem>(back)});
    }
}

void ParticipantListScreen::goBack() {
    auto navigation = navigationController();
    if (!navigation) {
        return;
    }
    if (dismissesOnBack) {
        navigation->dismissViewController(true);
    } else {
        navigation->popViewController(true);
    }
}

void ParticipantListScreen::showEditItems() {
    navigationItem()->setRightBarButtonItem(kit::create<kit::BarButtonItem>(selectAllButton_));
    std::weak_ptr<ParticipantListScreen> weak = sharedAs<ParticipantListScreen>();
    navigationItem()->setHidesBackButton(true);
    navigationItem()->setLeftBarButtonItems(reviewEditLeftItems(
        [weak] {
            if (auto me = weak.lock()) {
                me->goBack();
            }
        },
        [weak] {
            if (auto me = weak.lock()) {
                me->cancelButtonClicked();
            }
        }));
}

void ParticipantListScreen::editButtonClicked() {
    if (list_->rows().empty()) {
        HUD::showToast(sharedAs<kit::ViewController>(), std::string(kNoData));
        return;
    }
    if (managerListValues(kind_).rowType == 0 &&
        std::all_of(list_->rows().begin(), list_->rows().end(),
                    [](const kit::Value& row) { return row["selected"].stringValue() == "2"; })) {
        HUD::showToast(sharedAs<kit::ViewController>(), std::string(kAllRefused));
        return;
    }
    editType = 2;
    list_->clearSelection();
    showEditItems();
    bottomView->setHidden(false);
    tableView->setFrame(kit::Rect(0, kListSearchHeight, view()->bounds().width(),
                                  view()->bounds().height() - kListSearchHeight - kListBottomHeight));
    tableView->reloadData();
    hideSendMsgViewIfNeeded();
}

void ParticipantListScreen::selectAllButtonClicked() {
    const bool review = managerListValues(kind_).rowType == 0;
    list_->selectAll(
        [review](const kit::Value& row) { return !review || row["selected"].stringValue() != "2"; });
    navigationItem()->setRightBarButtonItem(kit::create<kit::BarButtonItem>(cancelSelectAllButton_));
    tableView->reloadData();
}

void ParticipantListScreen::cancelSelectAllButtonClicked() {
    list_->clearSelection();
    navigationItem()->setRightBarButtonItem(kit::create<kit::BarButtonItem>(selectAllButton_));
    tableView->reloadData();
}

void ParticipantListScreen::cancelButtonClicked() {
    editType = 1;
    list_->clearSelection();
    showNormalItems();
    bottomView->setHidden(true);
    tableView->setFrame(kit::Rect(0, kListSearchHeight, view()->bounds().width(),
                                  view()->bounds().height() - kListSearchHeight));
    tableView->reloadData();
    hideSendMsgViewIfNeeded();
}

// ---- Actions -----------------------------------------------------------------------------------

void ParticipantListScreen::confirm(const std::string& title, const std::string& message,
                                    std::function<void()> action) {
    auto alert = kit::AlertController::alertController(title, message, kit::AlertControllerStyle::Alert);
    kit::TextAttributes grey;
    grey.foregroundColor = listHex("#999999");
    grey.font = kit::Font::systemFont(12);
    alert->setAttributedMessage(kit::AttributedString(message, grey));
    alert->addAction(kit::AlertAction::actionWithTitle(std::string("取消"), kit::AlertActionStyle::Cancel));
    alert->addAction(kit::AlertAction::actionWithTitle(std::string("确定"), kit::AlertActionStyle::Default,
                                                       [action](kit::AlertAction&) { action(); }));
    presentViewController(alert, true);
}

namespace {
constexpr const char* kListNoticeNote = "(在您确定以后，我们会以消息形式通知对方)";
constexpr const char* kListCreditNote = "(针对无法通过正常的扫码签到进行加分、加次数的人，进行的手动操作.)";
} // namespace

void ParticipantListScreen::rowLeft(const kit::Value& row) {
    const std::string id = list_->idOf(row);
    std::weak_ptr<ParticipantListScreen> weak = sharedAs<ParticipantListScreen>();
    switch (managerListValues(kind_).rowType) {
    case 0:
        confirm("确定要拒绝该学生？", kListNoticeNote, [weak, id] {
            if (auto me = weak.lock()) {
                me->sendChange({id}, false, ParticipantState::kRefused, std::nullopt, false);
            }
        });
        break;
    case 1:
        confirm("确定要取消该学生的资格？", kListNoticeNote, [weak, id] {
            if (auto me = weak.lock()) {
                me->sendChange(
                    {id}, false, ParticipantState::kCancelled,
                    me->kind_ == ManagerList::AdminSignManager ? 100 : ParticipantState::kCancelled, false);
            }
        });
        break;
    case 3:
        openMessageBox(1, id);
        break;
    default:
        break;
    }
}

void ParticipantListScreen::rowRight(const kit::Value& row) {
    const std::string id = list_->idOf(row);
    std::weak_ptr<ParticipantListScreen> weak = sharedAs<ParticipantListScreen>();
    switch (managerListValues(kind_).rowType) {
    case 0:
        sendChange({id}, false, ParticipantState::kSelected, ParticipantState::kSelected, false);
        break;
    case 1:
        openMessageBox(1, id);
        break;
    case 3:
        confirm("异常审核", std::string("确定给该学生记1次志愿者积累？") + kListCreditNote, [weak, id] {
            if (auto me = weak.lock()) {
                me->sendChange({id}, false, ParticipantState::kSignedIn, ParticipantState::kSignedIn, true);
            }
        });
        break;
    default:
        break;
    }
}

void ParticipantListScreen::rowBig(const kit::Value& row) {
    if (managerListValues(kind_).rowType == 2) {
        openMessageBox(1, list_->idOf(row));
    }
}

void ParticipantListScreen::bottomLeftClicked() {
    const auto ids = list_->selectedIds();
    const auto& values = managerListValues(kind_);
    if (ids.empty()) {
        HUD::showToast(sharedAs<kit::ViewController>(), std::string(kTickFirst));
        return;
    }
    std::weak_ptr<ParticipantListScreen> weak = sharedAs<ParticipantListScreen>();
    const std::string count = std::to_string(ids.size());
    switch (values.rowType) {
    case 0:
        confirm("你确定要拒绝这" + count + "名学生?", kListNoticeNote, [weak, ids] {
            if (auto me = weak.lock()) {
                me->sendChange(ids, true, ParticipantState::kRefused, std::nullopt, false);
            }
        });
        break;
    case 1:
        confirm("你确定要取消这" + count + "名学生的资格?", kListNoticeNote, [weak, ids] {
            if (auto me = weak.lock()) {
                me->sendChange(
                    ids, true, ParticipantState::kCancelled,
                    me->kind_ == ManagerList::AdminSignManager ? 100 : ParticipantState::kCancelled, false);
            }
        });
        break;
    default:
        // "群发消息" and the exception review's "发送消息".
        openMessageBox(2, {});
        break;
    }
}

void ParticipantListScreen::bottomRightClicked() {
    const auto ids = list_->selectedIds();
    if (ids.empty()) {
        HUD::showToast(sharedAs<kit::ViewController>(), std::string(kTickFirst));
        return;
    }
    std::weak_ptr<ParticipantListScreen> weak = sharedAs<ParticipantListScreen>();
    switch (managerListValues(kind_).rowType) {
    case 0:
        sendChange(ids, true, ParticipantState::kSelected, ParticipantState::kSelected, false);
        break;
    case 1:
        openMessageBox(2, {});
        break;
    case 3:
        confirm("异常审核", std::string("确定给这些学生记1次志愿者积累？") + kListCreditNote, [weak, ids] {
            if (auto me = weak.lock()) {
                me->sendChange(ids, true, ParticipantState::kSignedIn, ParticipantState::kSignedIn, true);
            }
        });
        break;
    default:
        break;
    }
}

void ParticipantListScreen::sendChange(const std::vector<std::string>& ids, bool batch, int state,
                                       std::optional<int> push, bool unusual) {
    std::string joined;
    for (const auto& id : ids) {
        joined += (joined.empty() ? "" : ",") + id;
    }
    // The batch route takes the ids joined; one id goes to the single route.
    const bool many = batch && (kind_ != ManagerList::ExceptionManager || ids.size() > 1);
    kit::Dictionary params;
    params.set("activityId", kit::Value(activity_id));
    params.set(many ? "userIds" : "userId", kit::Value(joined));
    params.set("selected", kit::Value(state));
    // The organiser acting is the signed-in user.
    params.set("selfId", kit::Value(listStored("userIdNumber")));
    if (push) {
        params.set("push", kit::Value(*push));
    }
    if (unusual) {
        params.set("unusual", kit::Value(1));
    }
    if (auto school = kit::UserDefaults::standard().stringForKey("userSchoolId")) {
        params.set("schoolId", kit::Value(*school));
    }
    const bool cancelling = kind_ == ManagerList::SignManager || kind_ == ManagerList::AdminSignManager;
    if (auto version = kit::UserDefaults::standard().stringForKey("appVersion"); version && cancelling) {
        params.set("version", kit::Value(*version));
    }
    PagedList::Change change{many ? ManagerRoutes::kOperateMany : ManagerRoutes::kOperate, params, batch, {}};
    if (kind_ == ManagerList::ExceptionManager) {
        std::weak_ptr<ParticipantListScreen> weak = sharedAs<ParticipantListScreen>();
        change.applied = [weak](const kit::Value&) {
            if (auto me = weak.lock()) {
                HUD::showToast(me, me->list_->spec().changeDoneText);
                me->list_->loadFirst(true);
            }
        };
    }
    list_->change(std::move(change));
    if (batch && inEditMode() && selectAllButton_) {
        navigationItem()->setRightBarButtonItem(kit::create<kit::BarButtonItem>(selectAllButton_));
    }
}

// ---- Messages ----------------------------------------------------------------------------------

void ParticipantListScreen::openMessageBox(int type, const std::string& userId) {
    if (type == 2 && list_->selectedIds().empty()) {
        // Asked before the box opens, so nothing typed is lost.
        HUD::showToast(sharedAs<kit::ViewController>(), std::string(kTickFirst));
        return;
    }
    sendMsgType = type;
    destinationUserId = userId;
    showCustomTextViewWithDelegate(sharedAs<kit::ViewController>());
    needRemoveSendMsgTextView_ = true;
}

void ParticipantListScreen::hideSendMsgViewIfNeeded() {
    if (needRemoveSendMsgTextView_) {
        removeCustomTextView();
        needRemoveSendMsgTextView_ = false;
    }
}

void ParticipantListScreen::donClick(const std::string& text, bool) {
    if (sendMsgType == 1) {
        sendMessage(text, destinationUserId);
    } else if (sendMsgType == 2) {
        if (list_->selectedIds().empty()) {
            HUD::showToast(sharedAs<kit::ViewController>(), std::string(kTickFirst));
            return;
        }
        sendMessage(text, list_->joinedSelection());
    }
    hideSendMsgViewIfNeeded();
}

void ParticipantListScreen::sendMessage(const std::string& text, const std::string& userIds) {
    if (!isConnectNet(false) || userIds.empty()) {
        return;
    }
    kit::Dictionary params;
    params.set("schoolId", kit::Value(listStored("userSchoolId")));
    params.set("activityId", kit::Value(activity_id));
    params.set("userId", kit::Value(userIds));
    params.set("selfId", kit::Value(listStored("userIdNumber")));
    params.set("push", kit::Value(text));
    std::weak_ptr<ParticipantListScreen> weak = sharedAs<ParticipantListScreen>();
    list_->send(
        list_->urlOf(ManagerRoutes::kSendMsg), kit::Value(params.mutableCopy()),
        [weak](const kit::Value& reply) {
            if (auto me = weak.lock()) {
                const bool ok = reply.isDictionary() && reply["error"] && reply["error"].integerValue() == 0;
                HUD::showToast(me, std::string(ok ? kSent : kSendFailed));
            }
        },
        [weak] {
            if (auto me = weak.lock()) {
                HUD::showToast(me, std::string(kSendFailed));
            }
        });
}

void ParticipantListScreen::selectButtonAndGetCell(ActivityCheckEditTableViewCell& cell) {
    const std::string id = list_->idOf(cell.model());
    const bool ticked = !list_->isSelected(id);
    list_->setSelected(id, ticked);
    cell.selectButton->setImage(ticked ? kit::Image::named(ActivityCheckEditTableViewCell::kTickImage)
                                       : nullptr);
}

// ---- Registration ------------------------------------------------------------------------------

void registerParticipantListScreens() {
    auto& registry = kit::ScreenRegistry::shared();
    const std::pair<const char*, ManagerList> screens[] = {
        {"TestSignManager", ManagerList::SignManager},
        {"InUseCheckManager", ManagerList::CheckManager},
        {"InUseSignUpManager", ManagerList::SignUpManager},
        {"InUseExceptionManager", ManagerList::ExceptionManager},
        {"AdminSignManager", ManagerList::AdminSignManager},
        {"NewMoreController", ManagerList::ClubCheck},
        // The same lists on the search header and with a search bar.
        {"AdminSignUpManager", ManagerList::SignUpManager},
        {"AdminExceptionController", ManagerList::ExceptionManager},
        {"ActivityCheckManagerViewController", ManagerList::CheckManager},
    };
    for (const auto& entry : screens) {
        const ManagerList kind = entry.second;
        const bool checkEditRows = std::string(entry.first) == "ActivityCheckManagerViewController";
        registry.registerScreen(entry.first, [kind, checkEditRows] {
            auto screen = kit::create<ParticipantListScreen>(kind);
            screen->checkEditRows = checkEditRows;
            return screen;
        });
    }
    // The club sign-up review as the clubs' area shows it: presented in a navigation controller
    // of its own, which its back button closes.
    registry.registerScreen("SchoolOrgSearchController", [] {
        auto screen = kit::create<ParticipantListScreen>(ManagerList::ClubCheck);
        screen->dismissesOnBack = true;
        return screen;
    });
    registry.registerClass<AdminSignInCheckController>("AdminSignInCheckController");
    registry.registerClass<ActivityManagersBaseController>("ActivityManagersBaseController");
}

} // namespace pellak
