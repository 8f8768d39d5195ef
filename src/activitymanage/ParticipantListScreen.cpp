/*
 * Runs the participant lists as one screen whose differences come from tables: its row names the
 * list, edit rows, search place and way back, and values() and rowsValues() give texts and
 * switches. viewDidLoad makes the list state and the edit mode, then setUpViews builds search
 * strip, table and bottom bar and loads the first page. Searches go to the list, which redraws
 * through the view given to it. Buttons of rows and bar end in sendChange, which reloads after
 * success, or in the message box, whose text comes back through donClick. The ticks live in the
 * list and are found by id.
 */
#include "activitymanage/ParticipantListScreen.h"

#include "CoreLib/Color+Custom.h"
#include "CoreLib/String+Formatter.h"
#include "CoreLib/ViewController+HUD.h"
#include "Entity/CommentEntity.h"
#include "account/OtherHomeCon.h"
#include "activity/ListScreenView.h"
#include "activitymanage/ManagerRecords.h"
#include "activitymanage/ParticipantCells.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Application.h"
#include "kit/ui/AttributedString.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ScreenRegistry.h"
#include "kit/ui/Window.h"
#include "org/OrgMoreScanController.h"
#include "widgets/FilterView.h"
#include "widgets/GradualColorLayerTool.h"
#include "widgets/MyMBProgressHUD.h"
#include "widgets/PagedList.h"
#include "widgets/ReviewEditMode.h"

#include <algorithm>

namespace pellak {

namespace {

// Used both for the bar and for the space the table gives up in edit mode, so that the last row
// does not end under the bar.
constexpr double kListBottomHeight = 42;
constexpr const char* kListNoticeNote = "(在您确定以后，我们会以消息形式通知对方)";
// The wording without brackets belongs to the older lists' questions; the others put the bracketed
// note under theirs.
constexpr const char* kListNoticePlain = "在您确定以后，我们会以消息形式通知对方";

kit::Color listHex(const char* text) {
    return Custom::colorWithHexString(kit::Value(text));
}

// A value that is not stored reads as the empty string, so a request built with it still carries
// the key.
std::string listStored(const char* key) {
    return kit::UserDefaults::standard().stringForKey(key).value_or("");
}

kit::Color listGradient(const kit::Rect& frame) {
    return GradualColorLayerTool::BgImageFromColors({listHex("#32cbbb"), listHex("#42de8e")}, frame);
}

// Picture and colour of a bar button follow from its title, so a changed title in the list's table
// changes them too. A title not named here, such as "发送消息" or "群发消息", gets the message picture and
// the green.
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

// Closes the keyboard whichever field has it. For the lists that watch the keyboard this also ends
// keyword entry, because its hiding calls hiddenKey.
void listEndEditing() {
    if (auto window = kit::Application::shared().keyWindow()) {
        window->endEditing(true);
    }
}

} // namespace

// Two fixed tables, returned by reference and valid for the whole run. Anything but Review gets
// the plain tick rows. A null failedText means that the list keeps its own failure texts.
const EditRowsValues& editRowsValues(EditRows rows) {
    static const EditRowsValues ticks{.whiteTitle = false,
                                      .failedText = nullptr,
                                      .reviewEditMode = false,
                                      .backArrow = false,
                                      .placeholder = "输入姓名搜索",
                                      .quietChanges = false,
                                      .changeSpendsSelection = false};
    static const EditRowsValues review{.whiteTitle = true,
                                       .failedText = ParticipantListScreen::kRequestFailed,
                                       .reviewEditMode = true,
                                       .backArrow = true,
                                       .placeholder = "快速查找同学",
                                       .quietChanges = true,
                                       .changeSpendsSelection = true};
    return rows == EditRows::Review ? review : ticks;
}

ParticipantListScreen::ParticipantListScreen(ParticipantScreenRow row) : row_(row) {}

// Sets only the kind; edit rows, search place, cell names and way back keep the defaults of
// ParticipantScreenRow.
ParticipantListScreen::ParticipantListScreen(ManagerList kind)
    : row_([kind] {
          ParticipantScreenRow row;
          row.kind = kind;
          return row;
      }()) {}

// Before viewDidLoad there is no state, and callers get an empty pointer. It is static because the
// function returns a reference, which must not point to a local.
const std::shared_ptr<PagedList>& ParticipantListScreen::list() const {
    static const std::shared_ptr<PagedList> none;
    return state_ ? state_->list() : none;
}

bool ParticipantListScreen::ownTopBar() const {
    return values().ownTopBar;
}

// False as well before the edit mode is made, so layout and row code may ask at any time.
bool ParticipantListScreen::inEditMode() const {
    return editMode_ && editMode_->editing();
}

// Sets the title view for the star, in an order that matters: the header's lists and the
// search-bar review have rules of their own and return before the general case. Only the general
// case also takes a star away again; the others leave the title view alone when no star is due.
void ParticipantListScreen::configTitleView() {
    const auto& values = this->values();
    // A text given by the opener wins over the one from the list's table.
    if (titleString.empty()) {
        titleString = values.titleWithStar;
    }
    if (headerFamily() && values.headerStar == HeaderStar::WhenNotAsked) {
        // This list stars its title when the opener does not ask for the star, marking its fourth
        // character.
        if (!needShowRedStar) {
            kit::AttributedString text(title().value_or("") + "*", kit::TextAttributes{});
            // The range needs a fourth character. A title of three characters makes 4 with the
            // star, and the mark falls on the star itself; a title of two makes 3 and stays
            // without red, as the range would reach past its end.
            if (text.length() > 3) {
                kit::TextAttributes red;
                red.foregroundColor = kit::Color::colorWithRed(1, 0.23, 0.19);
                text.addAttributes(red, kit::Range(3, 1));
            }
            titleLabel = kit::create<kit::Label>(kit::Rect(0, 0, 77, 44));
            titleLabel->setTextAlignment(kit::TextAlignment::Center);
            titleLabel->setAttributedText(text);
            navigationItem()->setTitleView(titleLabel);
        }
        return;
    }
    if (headerFamily()) {
        if (needShowRedStar) {
            titleLabel = reviewStarTitle(titleString, values.starIndex, 77);
            navigationItem()->setTitleView(titleLabel);
        }
        return;
    }
    if (reviewRows()) {
        // The search-bar review only ever adds its star; its plain title stays otherwise.
        if (needShowRedStar) {
            titleLabel = reviewStarTitle(values.titleWithStar, values.starIndex, 77);
            navigationItem()->setTitleView(titleLabel);
        }
        return;
    }
    // Dropping the title view removes a starred label set by an earlier call, so the screen can be
    // configured again without a star.
    if (!needShowRedStar) {
        titleLabel.reset();
        navigationItem()->setTitleView(nullptr);
        return;
    }
    titleLabel = reviewStarTitle(titleString, values.starIndex, values.starTitleWidth);
    navigationItem()->setTitleView(titleLabel);
}

// The opener's settings, to be given before the view loads: viewDidLoad hands activity_id to the
// list state when it makes it, and a later change would not reach that state. An empty withStar
// leaves titleString as it was.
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
    // Comes last because configTitleView reads the title, the starred text and the star flag set
    // above.
    if (configureTitle) {
        configTitleView();
    }
}

// Makes the parts in the order they depend on each other: the state, then the settings of its
// list, then the edit mode, then the views. Nothing is asked from the server until setUpViews has
// built the table.
void ParticipantListScreen::viewDidLoad() {
    BSViewController::viewDidLoad();
    const auto& values = this->values();
    // A title the opener has set stays; the table's title is only the fallback.
    if (!title() || title()->empty()) {
        setTitle(std::string(values.title));
    }
    if (rowsValues().whiteTitle) {
        // Its title is a label of its own, white on the bar.
        titleLabel = kit::create<kit::Label>(kit::Rect(0, 0, 70, 25));
        titleLabel->setText(std::string(values.title));
        titleLabel->setTextColor(kit::Color::whiteColor());
        navigationItem()->setTitleView(titleLabel);
    }
    // From here on list() gives the real list, so its settings can be changed only after this
    // line.
    state_ = kit::create<ParticipantListState>(row_.kind, activity_id);
    auto& spec = list()->mutableSpec();
    spec.searchWaitText = kSearching;
    // Both failures, of a change and of a load, get the same text; without one the list's own
    // texts stay.
    if (const char* failed = rowsValues().failedText) {
        spec.changeFailedText = failed;
        spec.listFailedText = std::string(failed);
    }
    // Where a pull-up goes after a search: with FirstPage it starts the pages again, otherwise the
    // rule of the list's own settings stands.
    if (row_.afterSearch == AfterSearch::FirstPage) {
        spec.searchNextPage = spec.firstPage;
    }
    // The table is looked up by a function and not passed, because it does not exist yet; it is
    // made in setUpViews.
    list()->view = listScreenView(
        sharedAs<BSViewController>(),
        [](BSViewController& screen) { return static_cast<ParticipantListScreen&>(screen).tableView; },
        ListScreenLook{std::string(kEmpty)});
    ReviewEditDesign design;
    // Applies to both forms of the sign-up review, with tick rows or with the search bar's rows,
    // as both have this row kind.
    if (values.rowKind == RowKind::Review) {
        // A refused applicant can be neither ticked nor changed again.
        design.tickable = [](const kit::Value& row) { return row["selected"].stringValue() != "2"; };
    }
    if (rowsValues().reviewEditMode) {
        // "返回" leaves edit mode; "全选" toggles; "编辑" always enters.
        design.leaveTitle = std::string("返回");
        design.selectAllToggles = true;
        design.entersWithoutRows = true;
    }
    // The measures of the bar buttons differ by place. A list with its own top bar gets none,
    // since its edit mode is never attached to a navigation bar.
    if (onHeader()) {
        design.crossPicture = kit::Rect(10, 5, 20, 20);
        design.tallBack = true;
    } else if (!ownTopBar() && !reviewRows()) {
        design.crossPicture = kit::Rect(5, 8, 15, 15);
        design.narrowBack = true;
    }
    // Made for every list, even where it is not attached: shownRows asks it for the rows, and the
    // bottom bar's handlers use it without a test.
    editMode_ = kit::create<ReviewEditMode>(design);
    if (onHeader()) {
        // The header's lists are set up at once.
        setUpViews();
        return;
    }
    // The other lists build their views in a later turn of the main queue. Until then table, strip
    // and bottom bar are null, which is why layoutList and the reload callback test for them. The
    // weak binding drops the call if the screen has gone by then.
    kit::dispatch::main(
        kit::weakly(sharedAs<ParticipantListScreen>(), [](ParticipantListScreen& me) { me.setUpViews(); }));
}

// The order is fixed by what each part reads. The strip comes before the table, whose top is the
// strip's lower edge, and the table before the dimming cover, which copies its position. On the
// header, the header view comes first because table and bar are hung on it. The load comes last,
// when there is a table to show its rows.
void ParticipantListScreen::setUpViews() {
    if (!ownTopBar()) {
        attachEditMode();
    }
    if (onHeader()) {
        initManagerBaseView();
        initTableView();
        initBottomView();
        list()->loadFirst(true);
        view()->setBackgroundColor(listHex("#E7E7E7"));
        return;
    }
    // Any closing of the keyboard, by a tap, a key or a call, thus ends keyword entry in one
    // place. The header's lists have returned above and do not listen.
    kit::NotificationCenter::defaultCenter().addObserver(
        std::weak_ptr<const void>(sharedAs<ParticipantListScreen>()), kit::KeyboardWillHideNotification,
        nullptr,
        kit::weakly(sharedAs<ParticipantListScreen>(),
                    [](ParticipantListScreen& me, const kit::Notification&) { me.hiddenKey(); }));
    ownTopBar() ? initOwnTopBar() : initSearchView();
    initTableView();
    initBottomView();
    initFilterView();
    list()->loadFirst(true);
    // Under the bar's place the screen shows the app's gradient, as the bar does.
    view()->setBackgroundColor(listGradient(kit::Rect(0, 0, view()->bounds().width(), 64)));
}

// The later lists on the search header. An older list can stand on the header too; onHeader() is
// true for it, but not this.
bool ParticipantListScreen::headerFamily() const {
    return onHeader() && values().age == ListAge::Current;
}

// Builds the header once and takes over its strip and keyword field, so searchView and
// searchTextField here are the header's own objects and not copies. The header then reports to
// this screen as its delegate.
void ParticipantListScreen::initManagerBaseView() {
    if (managerBaseView) {
        return;
    }
    managerBaseView = ActivityManagersBaseView::activityManagersBaseView();
    managerBaseView->managerType = managerType;
    managerBaseView->setBackgroundColor(listHex("#E7E7E7"));
    managerBaseView->delegate =
        std::static_pointer_cast<ActivityManagersBaseViewDelegate>(sharedAs<ParticipantListScreen>());
    searchView = managerBaseView->searchView;
    searchTextField = managerBaseView->searchTextField;
    view()->addSubview(managerBaseView);
}

// Connects the edit mode with the screen. The screen owns the edit mode, so every callback holds
// the screen weakly; a strong pointer in one of them would keep both alive forever.
void ParticipantListScreen::attachEditMode() {
    auto me = sharedAs<ParticipantListScreen>();
    {
        me->editMode_->attach(me, kit::weakly(me, &ParticipantListScreen::list));
        if (me->values().age == ListAge::Older) {
            for (const auto& button : {me->editMode_->editButton, me->editMode_->selectAllButton,
                                       me->editMode_->cancelSelectAllButton}) {
                button->titleLabel()->setFont(kit::Font::systemFont(14));
            }
        }
        me->editMode_->reload = kit::weakly(me, [](ParticipantListScreen& again) {
            if (again.tableView) {
                again.tableView->reloadData();
            }
        });
        // Entering shows the bar and shortens the table, leaving does the reverse. An open message
        // box is closed both ways, because its recipients were chosen in the mode just left.
        me->editMode_->modeChanged = kit::weakly(me, [](ParticipantListScreen& again, bool editing) {
            again.bottomView->setHidden(!editing);
            again.layoutList();
            again.hideSendMsgViewIfNeeded();
            if (!editing && again.rowsValues().reviewEditMode) {
                // Leaving edit mode shows the list as the server has it now.
                again.list()->loadFirst(true);
            }
        });
        me->editMode_->back = kit::weakly(me, [](ParticipantListScreen& again) {
            // The later lists of the search header leave edit mode only by the cross.
            if (!again.headerFamily()) {
                again.goBack();
            }
        });
        me->editMode_->normalLeftItems =
            kit::weakly(me, [](const std::shared_ptr<ParticipantListScreen>& again) {
                std::vector<std::shared_ptr<kit::BarButtonItem>> items;
                // A presented list, and the search-bar review, go back by the picture of an arrow.
                if (again->row_.back == BackBy::Dismiss || again->rowsValues().backArrow) {
                    auto back = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(0, 0, 24, 30));
                    back->setImage(kit::Image::named(kBackImage));
                    back->addTarget(
                        kit::ControlEventTouchUpInside,
                        kit::weakly(again, [](ParticipantListScreen& me, kit::Control&) { me.goBack(); }));
                    items.push_back(kit::create<kit::BarButtonItem>(back));
                }
                return items;
            });
        me->editMode_->showNormalItems();
    }
}

void ParticipantListScreen::viewWillAppear(bool animated) {
    BSViewController::viewWillAppear(animated);
    if (onHeader()) {
        // The header's lists leave the bar as keyword entry left it.
        return;
    }
    // Set at each appearance, because a page pushed over this one may have left the bar in another
    // state. A list with its own top bar hides it, the others bring it back.
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(ownTopBar(), false);
    }
}

// The older list takes its message box away when it is left or goes, so that the app-wide keyboard
// manager does not stay off behind it.
void ParticipantListScreen::viewWillDisappear(bool animated) {
    BSViewController::viewWillDisappear(animated);
    if (values().age == ListAge::Older) {
        removeCustomTextView();
        // Cleared together with the box, so that a later scroll or mode change does not try to
        // remove it again.
        needRemoveSendMsgTextView_ = false;
    }
}

ParticipantListScreen::~ParticipantListScreen() {
    if (values().age == ListAge::Older) {
        removeCustomTextView();
    }
}

// ---- Set-up ------------------------------------------------------------------------------------

void ParticipantListScreen::initSearchView() {
    // Builds the strip in its resting state: a white box almost as wide as the screen and no
    // search button. changeSearchViewBak switches between this look and that of keyword entry, so
    // measures changed here must be changed there too.
    const double width = view()->bounds().width();
    searchView = kit::create<kit::View>(kit::Rect(0, 0, width, kSearchHeight));
    searchView->setBackgroundColor(listHex("#CFCFCF"));
    searchAllView = kit::create<kit::View>(kit::Rect(10, 7, width - 20, 30));
    searchAllView->setBackgroundColor(kit::Color::whiteColor());
    searchAllView->layer.cornerRadius = 5;
    searchAllView->layer.borderWidth = 0.1;
    searchAllView->layer.borderColor = kit::Color::whiteColor();
    searchAllView->setClipsToBounds(true);
    searchView->addSubview(searchAllView);
    // A tap anywhere in the box starts keyword entry, as a tap in the field does.
    auto box = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(0, 0, width - 20, 30));
    // The tap area follows the white box, which loses 64 points of width during keyword entry. The
    // text field does not follow by itself; changeSearchViewBak sets its frame.
    box->autoresizingMask = kit::AutoresizingFlexibleWidth;
    box->addTarget(
        kit::ControlEventTouchUpInside,
        kit::weakly(sharedAs<ParticipantListScreen>(), [](ParticipantListScreen& me, kit::Control&) {
            if (me.searchTextField) {
                me.searchTextField->becomeFirstResponder();
            }
        }));
    searchAllView->addSubview(box);
    searchTextField = kit::create<kit::TextField>(kit::Rect(8, 0, width - 36, 30));
    searchTextField->setPlaceholder(std::string(rowsValues().placeholder));
    searchTextField->setFont(kit::Font::systemFont(14));
    searchTextField->setClearButtonMode(kit::TextFieldViewMode::WhileEditing);
    searchTextField->delegate =
        std::static_pointer_cast<kit::TextFieldDelegate>(sharedAs<ParticipantListScreen>());
    searchAllView->addSubview(searchTextField);
    filterBuuton = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(width - 64, 7, 56, 30));
    filterBuuton->setTitleColor(kit::Color::whiteColor());
    filterBuuton->titleLabel()->setFont(kit::Font::systemFont(15));
    filterBuuton->addTarget(
        kit::ControlEventTouchUpInside,
        kit::weakly(sharedAs<ParticipantListScreen>(),
                    [](ParticipantListScreen& me, kit::Control&) { me.filterButtonClick(); }));
    // At a width of 375 the resting box spans 10 to 365 and the button 311 to 367. They overlap,
    // so the button may show only while the box is narrowed.
    filterBuuton->setHidden(true);
    if (reviewRows()) {
        // A plain search bar in the app's colours: no keyword entry, the search key searches.
        searchView->setBackgroundColor(listGradient(kit::Rect(0, 0, width, kSearchHeight)));
    }
    searchView->addSubview(filterBuuton);
    view()->addSubview(searchView);
}

// Builds the bar that stands in for the navigation bar, 20 points down to clear the status bar. At
// a width of 375 the back button spans 4 to 40, the box 44 to 307 and the right button 311 to 367.
// All three fit side by side, so nothing is resized for keyword entry.
void ParticipantListScreen::initOwnTopBar() {
    const double width = view()->bounds().width();
    searchView = kit::create<kit::View>(kit::Rect(0, 20, width, kSearchHeight));
    searchView->setBackgroundColor(listGradient(kit::Rect(0, 0, width, kSearchHeight)));
    backButton = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(4, 7, 36, 30));
    backButton->setImage(kit::Image::named(kBackImage));
    backButton->addTarget(kit::ControlEventTouchUpInside,
                          kit::weakly(sharedAs<ParticipantListScreen>(),
                                      [](ParticipantListScreen& me, kit::Control&) { me.goBack(); }));
    searchView->addSubview(backButton);
    searchAllView = kit::create<kit::View>(kit::Rect(44, 7, width - 112, 30));
    searchAllView->setBackgroundColor(kit::Color::whiteColor());
    searchAllView->layer.cornerRadius = 5;
    searchAllView->layer.borderWidth = 0.1;
    searchAllView->layer.borderColor = kit::Color::whiteColor();
    searchAllView->setClipsToBounds(true);
    searchView->addSubview(searchAllView);
    auto box = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(0, 0, width - 112, 30));
    box->addTarget(
        kit::ControlEventTouchUpInside,
        kit::weakly(sharedAs<ParticipantListScreen>(), [](ParticipantListScreen& me, kit::Control&) {
            if (me.searchTextField) {
                me.searchTextField->becomeFirstResponder();
            }
        }));
    searchAllView->addSubview(box);
    searchTextField = kit::create<kit::TextField>(kit::Rect(8, 0, width - 128, 30));
    searchTextField->setPlaceholder(std::string("输入姓名搜索"));
    searchTextField->setFont(kit::Font::systemFont(14));
    searchTextField->setClearButtonMode(kit::TextFieldViewMode::WhileEditing);
    searchTextField->delegate =
        std::static_pointer_cast<kit::TextFieldDelegate>(sharedAs<ParticipantListScreen>());
    searchAllView->addSubview(searchTextField);
    // Until the field is first used the button scans a club's code to apply.
    filterBuuton = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(width - 64, 7, 56, 30));
    filterBuuton->setTitleColor(kit::Color::whiteColor());
    filterBuuton->titleLabel()->setFont(kit::Font::systemFont(15));
    // The tag, not the title, decides what a tap does in filterButtonClick; the two are changed
    // together in changeFilterButton.
    filterBuuton->tag = kScanTag;
    filterBuuton->setTitle(std::string(kScanTitle));
    filterBuuton->addTarget(
        kit::ControlEventTouchUpInside,
        kit::weakly(sharedAs<ParticipantListScreen>(),
                    [](ParticipantListScreen& me, kit::Control&) { me.filterButtonClick(); }));
    searchView->addSubview(filterBuuton);
    view()->addSubview(searchView);
}

// Makes the table and places it. On the header it gets a fixed frame there; elsewhere layoutList
// computes it from the strip, which must exist by now.
void ParticipantListScreen::initTableView() {
    tableView = kit::create<kit::RefreshTableView>(kit::Rect(), kit::TableViewStyle::Plain);
    tableView->setBackgroundColor(listHex(values().tableBackground));
    tableView->setSeparatorStyle(kit::TableViewCellSeparatorStyle::None);
    auto self = sharedAs<ParticipantListScreen>();
    tableView->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
    tableView->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
    tableView->setPullingDelegate(std::static_pointer_cast<kit::RefreshTableViewDelegate>(self));
    if (reviewRows()) {
        // One list of every applicant: no pulls.
        tableView->setHeaderHidden(true);
        tableView->setFooterHidden(true);
        tableView->bounces = false;
    }
    if (onHeader()) {
        // Under the header's strip; the later lists reach past the bottom bar, the last rows
        // scrolling clear of it.
        const auto screen = kit::Screen::main().bounds();
        const double top = ActivityManagersBaseView::kStripHeight;
        // With a screen 667 high an older list gets 629 points and ends level with the screen. A
        // later list gets the full 667 from 38 on and so reaches 38 points past it, which the
        // bottom inset of 100 makes up for when scrolling.
        tableView->setFrame(
            kit::Rect(0, top, screen.width(), headerFamily() ? screen.height() : screen.height() - top));
        if (headerFamily()) {
            tableView->setContentInset(kit::EdgeInsets(0, 0, 100, 0));
        }
        managerBaseView->addSubview(tableView);
        return;
    }
    view()->addSubview(tableView);
    layoutList();
}

// Starts with no height; textFieldDidBeginEditing gives it the table's height when keyword entry
// starts. It is added after table and bar and therefore lies over them. layoutList later keeps its
// top at the table's.
void ParticipantListScreen::initFilterView() {
    // The dimming cover of keyword entry: no table of its own, a tap on it leaves the entry.
    filterView = kit::create<FilterView>(
        kit::Rect(tableView->frame().x(), tableView->frame().y(), view()->bounds().width(), 0));
    filterView->initTabelView();
    filterView->hiddenTableView();
    view()->addSubview(filterView);
}

// The search-bar review's own bottom bar: two halves that lead to the same handlers as the bars of
// the other lists. On a width of 375 each is 187.5 wide, with picture and text at fixed places
// inside.
void ParticipantListScreen::initCheckBottomView() {
    const auto bounds = view()->bounds();
    const double w = bounds.width();
    bottomView =
        kit::create<kit::View>(kit::Rect(0, bounds.height() - kListBottomHeight, w, kListBottomHeight));
    bottomView->setBackgroundColor(kit::Color::whiteColor());
    const kit::Color grey(0.8527, 0.8527, 0.8527, 1);
    const std::pair<const char*, const char*> halves[] = {{"拒绝", "jujue_2x_.png"},
                                                          {"通过", "tongguo_2x_.png"}};
    for (std::size_t i = 0; i < 2; ++i) {
        auto button = kit::create<kit::Button>(kit::ButtonType::Custom,
                                               kit::Rect(static_cast<double>(i) * w / 2, 2, w / 2, 40));
        auto picture = kit::create<kit::ImageView>(kit::Rect(55, 10, 22, 22));
        picture->setImage(kit::Image::named(halves[i].second));
        // Picture and label lie on top of the button and must let taps through to it.
        picture->userInteractionEnabled = false;
        button->addSubview(picture);
        auto label = kit::create<kit::Label>(kit::Rect(82, 10, 45, 22));
        label->setText(std::string(halves[i].first));
        label->setTextAlignment(kit::TextAlignment::Left);
        label->setFont(kit::Font::systemFont(18));
        label->userInteractionEnabled = false;
        button->addSubview(label);
        const bool refuse = i == 0;
        button->addTarget(kit::ControlEventTouchUpInside,
                          kit::weakly(sharedAs<ParticipantListScreen>(),
                                      [refuse](ParticipantListScreen& me, kit::Control&) {
                                          refuse ? me.bottomLeftClicked() : me.bottomRightClicked();
                                      }));
        bottomView->addSubview(button);
    }
    auto line = kit::create<kit::View>(kit::Rect(0, 0, w, 2));
    line->setBackgroundColor(grey);
    bottomView->addSubview(line);
    auto divider = kit::create<kit::View>(kit::Rect(w / 2, 10, 1, 22));
    divider->setBackgroundColor(grey);
    bottomView->addSubview(divider);
    bottomView->setHidden(true);
    view()->addSubview(bottomView);
}

// Builds the bar from the titles in the list's table and keeps it hidden; the edit mode's
// modeChanged shows it.
void ParticipantListScreen::initBottomView() {
    if (reviewRows()) {
        initCheckBottomView();
        return;
    }
    const auto bounds = view()->bounds();
    const auto& values = this->values();
    std::vector<ReviewBarButton> buttons;
    const std::string left = values.bottomLeft;
    buttons.push_back({values.bottomLeft, listColourFor(left), listIconFor(left),
                       kit::weakly(sharedAs<ParticipantListScreen>(),
                                   [](ParticipantListScreen& me) { me.bottomLeftClicked(); })});
    const std::string right = values.bottomRight;
    // An empty right title means a bar with a single button.
    if (!right.empty()) {
        buttons.push_back({values.bottomRight, listColourFor(right), listIconFor(right),
                           kit::weakly(sharedAs<ParticipantListScreen>(),
                                       [](ParticipantListScreen& me) { me.bottomRightClicked(); })});
    }
    // A list with its own top bar keeps its (never shown) bar where a list under the navigation
    // bar has it: 64 points above the screen's bottom edge.
    const double barY = ownTopBar() || onHeader()
                            ? kit::Screen::main().bounds().height() - kListBottomHeight - 64
                            : bounds.height() - kListBottomHeight;
    // The header's lists show each picture beside its title; the others place it at a fixed x
    // inside its button, the title centred on its own.
    std::optional<double> pictureX;
    // Leaving pictureX empty asks for the picture beside the title; a value fixes its place in the
    // button.
    if (!onHeader()) {
        pictureX = bounds.width() * values.barPictureShare - values.barPictureOffset;
    }
    bottomView = reviewBatchBar(kit::Rect(0, barY, bounds.width(), kListBottomHeight), buttons, pictureX);
    bottomView->setHidden(true);
    (onHeader() ? std::static_pointer_cast<kit::View>(managerBaseView) : view())->addSubview(bottomView);
}

// Fits the table between the strip and the bottom edge, or the bottom bar in edit mode. It has to
// be called after each change of the strip, the navigation bar or the mode. With a view 600 high
// and a strip ending at 44 the table gets 556 points, and 514 while editing.
void ParticipantListScreen::layoutList() {
    // The search header's lists are moved by the header's reports alone.
    if (!tableView || !searchView || onHeader()) {
        return;
    }
    const auto bounds = view()->bounds();
    const double top = searchView->frame().y() + searchView->frame().height();
    // Keyword entry hides the navigation bar: the screen, and the list with it, reach the top.
    const double height = bounds.height() - top - (inEditMode() ? kListBottomHeight : 0);
    // A view still smaller than the strip and the bar gives height 0, never a negative one.
    tableView->setFrame(kit::Rect(0, top, bounds.width(), std::max(0.0, height)));
    if (filterView) {
        auto frame = filterView->frame();
        filterView->setFrame(kit::Rect(frame.x(), top, frame.width(), frame.height()));
    }
}

// ---- Keyword entry -----------------------------------------------------------------------------

void ParticipantListScreen::clickSearchView(bool entering) {
    // Set before anything moves, because hiddenKey tests it: once it is false, a further closing
    // of the keyboard does nothing.
    keywordEntry_ = entering;
    if (ownTopBar()) {
        // The bar stays where it is, under the status bar, and the navigation bar hidden.
        layoutList();
        return;
    }
    auto frame = searchView->frame();
    // Without the navigation bar the strip would lie under the status bar, so it moves down by 20
    // and back to 0 afterwards. The list is laid out last, since its place depends on both the
    // strip and the bar.
    searchView->setFrame(kit::Rect(frame.x(), entering ? 20 : 0, frame.width(), frame.height()));
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(entering, false);
    }
    layoutList();
}

// Switches the strip's look for keyword entry (true) or rest (false). It changes no state of the
// entry itself; that is clickSearchView's part.
void ParticipantListScreen::changeSearchViewBak(bool changed) {
    filterBuuton->setHidden(!changed);
    const double width = view()->bounds().width();
    if (ownTopBar()) {
        // This bar keeps its colour and measures in both states.
        searchView->setBackgroundColor(listGradient(kit::Rect(0, 0, width, kSearchHeight)));
        return;
    }
    // At a width of 375 the box shrinks from 355 to 291 and ends at 301, which leaves 10 points
    // before the button at 311. The field is then set 8 points in from both ends of the box.
    searchAllView->setFrame(kit::Rect(10, 7, changed ? width - 84 : width - 20, 30));
    searchTextField->setFrame(kit::Rect(8, 0, searchAllView->frame().width() - 16, 30));
    searchView->setBackgroundColor(changed ? listGradient(kit::Rect(0, 0, width, 64)) : listHex("#CFCFCF"));
}

// Makes the button a search button (false) or restores its resting role (true). Only the list with
// its own top bar has another role to restore, the scan; elsewhere the button is hidden at rest
// and keeps its title.
void ParticipantListScreen::changeFilterButton(bool back) {
    if (back) {
        if (ownTopBar()) {
            filterBuuton->tag = kScanTag;
            filterBuuton->setTitle(std::string(kScanTitle));
        }
        return;
    }
    filterBuuton->tag = kSearchTag;
    filterBuuton->setTitle(std::string("搜索"));
    filterBuuton->setImage(nullptr);
}

// Starts keyword entry. The search-bar review has no such state: its strip stays and its search
// key does the work.
void ParticipantListScreen::textFieldDidBeginEditing(kit::TextField&) {
    if (reviewRows()) {
        return;
    }
    // Without this, hiddenKey would take the closing keyboard for that of an earlier message box
    // and would not end the entry.
    isSendMessageBtnClicked_ = false;
    HUD::hideBGLoading(sharedAs<kit::ViewController>());
    clickSearchView(true);
    filterView->setHidden(false);
    // Comes after clickSearchView, which has just resized the table; read earlier, the height
    // would be that of the resting layout.
    filterView->showFilter2(tableView->frame().height());
    filterView->hiddenTableView();
    changeFilterButton(false);
    changeSearchViewBak(true);
}

// Decides what the end of keyword entry does: a word is searched, an empty field gets a hint, or
// nothing when the entry was left by a tap on the cover.
void ParticipantListScreen::keywordCheck() {
    const std::string text = searchTextField->text();
    if (Formatter::isNullOrEmpty(kit::Value(text))) {
        // Leaving by a tap on the cover says nothing; the tap is spent.
        if (filterView->isTapSpace) {
            filterView->isTapSpace = false;
        } else {
            HUD::showToast(sharedAs<kit::ViewController>(), std::string(kEmptyKeyword));
        }
        return;
    }
    // Tells filterButtonClick and textFieldShouldReturn, which clear it before they close the
    // keyboard, that the search has already gone out.
    searchSent_ = true;
    searchFor(text);
    listEndEditing();
}

// Ends keyword entry when the keyboard closes, whatever closed it. Strip, navigation bar and
// button go back to rest first, then the word is checked. Leaving with a word in the field
// therefore searches for it, even by a tap on the cover.
void ParticipantListScreen::hiddenKey() {
    // The message text box's keyboard, or no keyword entry: nothing to leave.
    if (isSendMessageBtnClicked_ || !keywordEntry_) {
        return;
    }
    changeSearchViewBak(false);
    clickSearchView(false);
    changeFilterButton(true);
    // This may close the keyboard again and so call hiddenKey a second time.
    // clickSearchView(false) has cleared keywordEntry_ by then, and that second call returns at
    // once.
    keywordCheck();
    filterView->hiddenFilter(nullptr);
}

// The button beside the keyword field. With the own top bar it has two roles, told apart by its
// tag: scan at rest, search during entry. On the other strips it only searches.
void ParticipantListScreen::filterButtonClick() {
    if (ownTopBar()) {
        filterBuuton->setHidden(false);
        changeSearchViewBak(true);
        if (filterBuuton->tag != kSearchTag) {
            if (auto navigation = navigationController()) {
                navigation->pushViewController(kit::create<OrgMoreScanController>(), true);
            }
            return;
        }
        // Ending the entry searches (or leaves quietly on a blank word). The word is checked once
        // more only when that sent nothing: a blank word is said to be blank, and one tap never
        // sends the search twice.
        searchSent_ = false;
        // The test below counts on the keyboard's hiding running hiddenKey within this call. With
        // "abc" in the field keywordCheck has then set searchSent_ and the second check is
        // skipped.
        listEndEditing();
        changeSearchViewBak(false);
        changeFilterButton(true);
        if (!searchSent_) {
            keywordCheck();
        }
        return;
    }
    if (filterBuuton->tag != kSearchTag) {
        return;
    }
    changeSearchViewBak(true);
    listEndEditing();
    keywordCheck();
}

// The keyboard's return key, with a rule for each kind of strip. Except in the search-bar review
// an empty word gets a hint, and the field stays open for typing.
bool ParticipantListScreen::textFieldShouldReturn(kit::TextField& field) {
    const std::string text = field.text();
    if (reviewRows()) {
        // The word goes as typed; an empty one asks for every applicant.
        queryWord = text;
        list()->search(text, true);
        listEndEditing();
        return true;
    }
    if (Formatter::isNullOrEmpty(kit::Value(text))) {
        HUD::showToast(sharedAs<kit::ViewController>(), std::string(kEmptyKeyword));
        return false;
    }
    if (ownTopBar()) {
        // Closing the keyboard searches for the word; the key asks only when no entry was on to
        // close, so that one press sends one search.
        searchSent_ = false;
        listEndEditing();
        // Still false when no entry was on, as hiddenKey then returns before it checks the word.
        if (!searchSent_) {
            searchFor(text);
        }
        return true;
    }
    searchFor(text);
    listEndEditing();
    return true;
}

bool ParticipantListScreen::textFieldShouldClear(kit::TextField&) {
    // Forgets only the remembered word; the rows on screen stay until the next search or load.
    queryWord.reset();
    return true;
}

// Remembers the word and starts the search. The empty test stands here as well, so no caller can
// send an empty word this way; the search-bar review, where an empty word is allowed, goes to the
// list directly.
void ParticipantListScreen::searchFor(const std::string& keyword) {
    if (Formatter::isNullOrEmpty(kit::Value(keyword))) {
        HUD::showToast(sharedAs<kit::ViewController>(), std::string(kEmptyKeyword));
        return;
    }
    queryWord = keyword;
    list()->search(keyword, true);
}

// ---- The search header -------------------------------------------------------------------------

void ParticipantListScreen::clickSearchViewInBaseView(ActivityManagersBaseView& header, bool barHidden) {
    auto strip = header.searchView->frame();
    strip.origin.y = barHidden ? 20 : 0;
    header.searchView->setFrame(strip);
    // The list follows the strip and grows (or shrinks) by a bar's height at every report.
    auto frame = tableView->frame();
    // The strip is 38 high when the header builds it at that measure, so the table's top moves
    // from 38 to 58 when entry starts and back again when it ends.
    frame.origin.y = strip.y() + strip.height();
    frame.size.height += barHidden ? kSearchHeight : -kSearchHeight;
    tableView->setFrame(frame);
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(barHidden, false);
    }
}

void ParticipantListScreen::changeSearchViewBakInBaseView(ActivityManagersBaseView& header, bool changed) {
    header.searchView->setBackgroundColor(
        changed ? listGradient(kit::Rect(0, 0, view()->bounds().width(), 44)) : listHex("#CFCFCF"));
    // The search button of the header shows during keyword entry only.
    header.beginSearchBtn->setHidden(!changed);
}

// An empty word answers false and leaves the keyboard up, so that the user can go on typing after
// the hint.
bool ParticipantListScreen::textFieldShouldReturnInBaseView(ActivityManagersBaseView&,
                                                            kit::TextField& field) {
    const std::string text = field.text();
    if (Formatter::isNullOrEmpty(kit::Value(text))) {
        HUD::showToast(sharedAs<kit::ViewController>(), std::string(kEmptyKeyword));
        return false;
    }
    searchFor(text);
    listEndEditing();
    return true;
}

// Unlike the return key, this button closes the keyboard even when the word is empty and only a
// hint was shown.
void ParticipantListScreen::beginSearchInBaseView(ActivityManagersBaseView&, const std::string& text) {
    if (Formatter::isNullOrEmpty(kit::Value(text))) {
        HUD::showToast(sharedAs<kit::ViewController>(), std::string(kEmptyKeyword));
    } else {
        // The bar's search leaves the last word entered with the return key as it was.
        list()->search(text, true);
    }
    listEndEditing();
}

// ---- Records -----------------------------------------------------------------------------------

// ---- Rows --------------------------------------------------------------------------------------

std::vector<kit::Value> ParticipantListScreen::shownRows() const {
    // The table may ask before the view has loaded, when there is no list yet.
    if (!list()) {
        return {};
    }
    // Row count and cells both come from here, so a row's index means the same in both. The edit
    // mode may hold back rows, which is why list()->rows() must not be indexed with a table
    // position.
    return editMode_ ? editMode_->shown(list()->rows()) : list()->rows();
}

std::size_t ParticipantListScreen::numberOfRowsInSection(kit::TableView&, std::size_t) {
    return shownRows().size();
}

// The heights have to agree with the row kind chosen in cellForRowAtIndexPath. With the own top
// bar they follow the opener's choice and ignore the edit mode.
std::optional<double> ParticipantListScreen::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) {
    if (ownTopBar()) {
        return topBarRows == TopBarRows::Short ? ActivityManagersBaseViewEditCell::kHeight
                                               : ActivityManagersBaseViewCell::kHeight;
    }
    return inEditMode() ? ActivityManagersBaseViewEditCell::kHeight : ActivityManagersBaseViewCell::kHeight;
}

// Picks one of four rows: the search-bar review's edit or normal row, the tick row, or the row
// with buttons. The review's cases come first because they use other cell classes. A reused cell
// gets its delegate or actions and its data again each time.
std::shared_ptr<kit::TableViewCell> ParticipantListScreen::cellForRowAtIndexPath(kit::TableView& table,
                                                                                 const kit::IndexPath& path) {
    const auto rows = shownRows();
    // The rows are read afresh for each cell and may be fewer than when the table counted them.
    if (path.row >= rows.size()) {
        return nullptr;
    }
    const kit::Value& row = rows[path.row];
    const auto self = sharedAs<ParticipantListScreen>();
    ParticipantRowActions actions;
    actions.head = reviewRowAction(self, &ParticipantListScreen::openUser);
    if (inEditMode() && reviewRows()) {
        auto cell = std::dynamic_pointer_cast<ActivityCheckEditTableViewCell>(
            table.dequeueReusableCellWithIdentifier(ActivityCheckEditTableViewCell::kIdentifier));
        if (!cell) {
            cell = kit::create<ActivityCheckEditTableViewCell>();
            cell->selectionStyle = kit::TableViewCellSelectionStyle::None;
        }
        cell->delegate =
            std::static_pointer_cast<SelectButtonGetIndexDelegate>(sharedAs<ParticipantListScreen>());
        // The tick comes from the list's selection and not from the cell, so it survives scrolling
        // and reuse.
        cell->setModel(row, list()->isSelected(list()->idOf(row)));
        return cell;
    }
    if (reviewRows()) {
        auto cell = std::dynamic_pointer_cast<ActivityCheckTableViewCell>(
            table.dequeueReusableCellWithIdentifier(ActivityCheckTableViewCell::kIdentifier));
        if (!cell) {
            cell = kit::create<ActivityCheckTableViewCell>();
            cell->selectionStyle = kit::TableViewCellSelectionStyle::None;
        }
        cell->delegate =
            std::static_pointer_cast<SelectedPassOrRefuseButtonDelegate>(sharedAs<ParticipantListScreen>());
        cell->setModel(row);
        return cell;
    }
    // A list with its own top bar shows the one row kind its opener chose.
    if (ownTopBar() ? topBarRows != TopBarRows::Buttons : inEditMode()) {
        auto cell = std::dynamic_pointer_cast<ActivityManagersBaseViewEditCell>(
            table.dequeueReusableCellWithIdentifier(row_.cells.edit));
        if (!cell) {
            cell = kit::create<ActivityManagersBaseViewEditCell>(row_.cells.edit);
        }
        actions.tick =
            kit::weakly(self, [](ParticipantListScreen& me, const kit::Value& tapped, bool ticked) {
                // Stores the tick under the participant's id, not the row's position, so it stays
                // with the person when rows move.
                me.list()->setSelected(me.list()->idOf(tapped), ticked);
            });
        cell->actions = actions;
        // Must come before setSelectedModel: setDic clears the tick, and the record found by id
        // then brings it back. In the other order each row would show unticked.
        cell->setDic(row);
        const auto records = state_->selectedInfo();
        const auto record = records.find(list()->idOf(row));
        cell->setSelectedModel(record == records.end() ? nullptr : record->second);
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<ActivityManagersBaseViewCell>(
        table.dequeueReusableCellWithIdentifier(row_.cells.row));
    if (!cell) {
        cell = kit::create<ActivityManagersBaseViewCell>(row_.cells.row);
    }
    actions.left = reviewRowAction(self, &ParticipantListScreen::rowLeft);
    actions.right = reviewRowAction(self, &ParticipantListScreen::rowRight);
    actions.big = reviewRowAction(self, &ParticipantListScreen::rowBig);
    cell->actions = actions;
    // The header's exception review keeps the table's highlight on a touched row; every other
    // list shows none.
    cell->selectionStyle = headerFamily() && values().headerHighlightsRows
                               ? kit::TableViewCellSelectionStyle::Default
                               : kit::TableViewCellSelectionStyle::None;
    // The number of the row kind is passed straight on, so the order of RowKind has to match the
    // cases of the cell's managerType. It and dic must be set before configButtons reads them.
    cell->managerType = static_cast<int>(values().rowKind);
    cell->dic = row;
    cell->configButtons();
    return cell;
}

// Scrolling the list closes an open message box.
void ParticipantListScreen::scrollViewDidScroll(kit::ScrollView&) {
    hideSendMsgViewIfNeeded();
}

void ParticipantListScreen::pullingTableViewDidStartRefreshing(kit::RefreshTableView&) {
    pullFirstPage(list());
}

void ParticipantListScreen::pullingTableViewDidStartLoading(kit::RefreshTableView&) {
    pullNextPage(list());
}

// Opens the user's page from a tap on the head. Only the user id is handed over, read as a number;
// the other fields of the entity stay unset. Without a navigation controller nothing happens.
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

// ---- Edit mode ---------------------------------------------------------------------------------

void ParticipantListScreen::goBack() {
    auto navigation = navigationController();
    if (!navigation) {
        return;
    }
    // A presented list closes the whole navigation controller it came in; popping would not work
    // there, as the list is its first page.
    if (row_.back == BackBy::Dismiss) {
        navigation->dismissViewController(true);
    } else {
        navigation->popViewController(true);
    }
}

// This and the next three methods pass on to the edit mode, which exists once viewDidLoad has run;
// they must not be called earlier.
void ParticipantListScreen::editButtonClicked() {
    editMode_->enter();
}

void ParticipantListScreen::selectAllButtonClicked() {
    editMode_->selectAll();
}

void ParticipantListScreen::cancelSelectAllButtonClicked() {
    editMode_->unselectAll();
}

void ParticipantListScreen::cancelButtonClicked() {
    editMode_->leave();
}

// ---- Actions -----------------------------------------------------------------------------------

void ParticipantListScreen::rowLeft(const kit::Value& row) {
    // The id is taken now and kept by the question's callback. The list may be reloaded while the
    // question is open, and the answer still goes to the person asked about.
    const std::string id = list()->idOf(row);
    const bool older = values().age == ListAge::Older;
    // The left button by row kind: refuse, cancel the qualification, or write a message.
    switch (values().rowKind) {
    case RowKind::Review:
        if (rowsValues().quietChanges) {
            // Refusing here asks nothing and sends no notice.
            sendChange({id}, false, ParticipantState::kRefused, std::nullopt, false);
            break;
        }
        reviewConfirm(sharedAs<kit::ViewController>(), "确定要取消该学生的资格？",
                      std::string(kListNoticeNote),
                      kit::weakly(sharedAs<ParticipantListScreen>(), [id](ParticipantListScreen& me) {
                          me.sendChange({id}, false, ParticipantState::kRefused, std::nullopt, false);
                      }));
        break;
    case RowKind::CancelAndMessage:
        reviewConfirm(sharedAs<kit::ViewController>(), "确定要取消该学生的资格？",
                      std::string(older ? kListNoticePlain : kListNoticeNote),
                      kit::weakly(sharedAs<ParticipantListScreen>(),
                                  [id, older](ParticipantListScreen& me) {
                                      // The older list sends 100 as its push value, where the
                                      // later ones repeat the new state.
                                      me.sendChange({id}, false, ParticipantState::kCancelled,
                                                    older ? 100 : ParticipantState::kCancelled, false);
                                  }),
                      older);
        break;
    case RowKind::MessageAndException:
        openMessageBox(MessageTo::OneRow, id);
        break;
    // This row kind hides both half buttons; its wide button reports to rowBig.
    case RowKind::Message:
        break;
    }
}

// The right button by row kind: pass, write a message, or credit a sign-in. Passing asks nothing
// and goes out at once, while a credit is confirmed first.
void ParticipantListScreen::rowRight(const kit::Value& row) {
    const std::string id = list()->idOf(row);
    switch (values().rowKind) {
    case RowKind::Review:
        sendChange({id}, false, ParticipantState::kSelected,
                   rowsValues().quietChanges ? std::nullopt : std::optional<int>(ParticipantState::kSelected),
                   false);
        break;
    case RowKind::CancelAndMessage:
        openMessageBox(MessageTo::OneRow, id);
        break;
    case RowKind::MessageAndException:
        confirmCredit({id}, true);
        break;
    case RowKind::Message:
        break;
    }
}

void ParticipantListScreen::rowBig(const kit::Value& row) {
    // The wide button also appears on a refused applicant of the review, but disabled there, so
    // only the message kind has something to do.
    if (values().rowKind == RowKind::Message) {
        openMessageBox(MessageTo::OneRow, list()->idOf(row));
    }
}

// The left bar button acts on the ticked people. Messages go first, as openMessageBox checks the
// ticks itself; the rest stops when nobody is ticked.
void ParticipantListScreen::bottomLeftClicked() {
    const auto& values = this->values();
    if (values.rowKind == RowKind::Message || values.rowKind == RowKind::MessageAndException) {
        // "群发消息" and the exception review's "发送消息".
        openMessageBox(MessageTo::Ticked, {});
        return;
    }
    const auto ids = editMode_->tickedOrAsk();
    if (ids.empty()) {
        return;
    }
    const bool older = values.age == ListAge::Older;
    // Three ticked people give "你确定要取消这3名学生的资格?".
    const std::string title = "你确定要取消这" + std::to_string(ids.size()) + "名学生的资格?";
    if (values.rowKind == RowKind::Review && rowsValues().quietChanges) {
        // One ticked applicant goes alone, several together; nothing is asked.
        sendChange(ids, ids.size() > 1, ParticipantState::kRefused, std::nullopt, false);
        return;
    }
    if (values.rowKind == RowKind::Review) {
        reviewConfirm(sharedAs<kit::ViewController>(), title, std::string(kListNoticeNote),
                      kit::weakly(sharedAs<ParticipantListScreen>(), [ids](ParticipantListScreen& me) {
                          // Sent as a batch even for one person, unlike the quiet review above.
                          // The ids are those ticked when the question was asked, not when it was
                          // answered.
                          me.sendChange(ids, true, ParticipantState::kRefused, std::nullopt, false);
                      }));
        return;
    }
    reviewConfirm(sharedAs<kit::ViewController>(), title,
                  std::string(older ? kListNoticePlain : kListNoticeNote),
                  kit::weakly(sharedAs<ParticipantListScreen>(),
                              [ids, older](ParticipantListScreen& me) {
                                  me.sendChange(ids, true, ParticipantState::kCancelled,
                                                older ? 100 : ParticipantState::kCancelled, false);
                              }),
                  older);
}

// The right bar button: pass, message or credit for the ticked people. Passing goes out without a
// question in both forms of the review; they differ in how one ticked person is sent and in
// whether a push value goes along.
void ParticipantListScreen::bottomRightClicked() {
    switch (values().rowKind) {
    case RowKind::Review: {
        const auto ids = editMode_->tickedOrAsk();
        if (!ids.empty() && rowsValues().quietChanges) {
            sendChange(ids, ids.size() > 1, ParticipantState::kSelected, std::nullopt, false);
        } else if (!ids.empty()) {
            sendChange(ids, true, ParticipantState::kSelected, ParticipantState::kSelected, false);
        }
        break;
    }
    case RowKind::CancelAndMessage:
        openMessageBox(MessageTo::Ticked, {});
        break;
    case RowKind::MessageAndException: {
        const auto ids = editMode_->tickedOrAsk();
        if (!ids.empty()) {
            confirmCredit(ids, false);
        }
        break;
    }
    case RowKind::Message:
        break;
    }
}

// Asks before a manual credit, in an alert on the later header lists and on a card elsewhere.
// `single` means that the call came from a row's button, not that one person is ticked: the
// wording and the choice of recipients depend on it.
void ParticipantListScreen::confirmCredit(const std::vector<std::string>& ids, bool single) {
    if (headerFamily()) {
        // The header's exception review asks in a plain alert and sends no notice.
        const std::string question =
            std::string(AdminExceptionHintController::kNote) +
            (single ? "确定给该学生记 1次志愿者积累？" : "确定给这些学生记 1次志愿者积累？");
        reviewConfirm(sharedAs<kit::ViewController>(), AdminExceptionHintController::kTitle, question,
                      kit::weakly(sharedAs<ParticipantListScreen>(),
                                  [ids](ParticipantListScreen& me) {
                                      // A single ticked person is sent alone, so the route follows
                                      // the number of ids and not the button used.
                                      me.sendChange(ids, ids.size() > 1, ParticipantState::kSignedIn,
                                                    std::nullopt, true);
                                  }),
                      true);
        return;
    }
    auto card = kit::create<AdminExceptionHintController>();
    single ? card->initHintViewWithSingleStudent() : card->initHintViewWithMutipleStudents();
    card->ExceptionHintConfirmButtonClicked =
        kit::weakly(sharedAs<ParticipantListScreen>(), [ids, single](ParticipantListScreen& me) {
            // The ticked ones as they are when confirmed.
            const auto sent = single ? ids : me.list()->selectedIds();
            // The ticks may have gone since the card opened, for instance when a reload dropped
            // people from the list. An empty change must not be sent.
            if (sent.empty()) {
                HUD::showToast(me.sharedAs<kit::ViewController>(), std::string(kTickFirst));
                return;
            }
            me.sendChange(sent, sent.size() > 1, ParticipantState::kSignedIn, ParticipantState::kSignedIn,
                          true);
        });
    // Keeps the list visible behind the dimmed card.
    card->modalPresentationStyle = kit::ModalPresentationStyle::OverCurrentContext;
    presentViewController(card, false);
}

// Sends a new state for one or more people; all changes of this screen pass through here. The
// caller makes sure that ids is not empty. `batch` picks the route and the key together, and
// `push`, `unusual` and `activityId` are optional extras.
void ParticipantListScreen::sendChange(const std::vector<std::string>& ids, bool batch, int state,
                                       std::optional<int> push, bool unusual, const std::string& activityId) {
    std::string joined;
    for (const auto& id : ids) {
        // The ids "7" and "9" become "7,9"; a single id gets no comma.
        joined += (joined.empty() ? "" : ",") + id;
    }
    kit::Dictionary params;
    // The search-bar review passes the activity of the row itself; otherwise the screen's own
    // activity counts.
    params.set("activityId", kit::Value(activityId.empty() ? activity_id : activityId));
    // The two routes expect different keys, so this test and the one that picks the route below
    // must stay the same.
    params.set(batch ? "userIds" : "userId", kit::Value(joined));
    params.set("selected", kit::Value(state));
    // The sign-up reviews name the organiser; the other lists send the server's fixed actor.
    const bool review = values().rowKind == RowKind::Review;
    if (review) {
        params.set("selfId", kit::Value(listStored("userIdNumber")));
    } else {
        params.set("selfId", kit::Value(100));
    }
    // Without a push value the key is left out altogether, which is not the same as sending 0.
    if (push) {
        params.set("push", kit::Value(*push));
    }
    if (unusual) {
        params.set("unusual", kit::Value(1));
    }
    // Left out when no school is stored, whereas sendMessage sends an empty text in that case.
    if (auto school = kit::UserDefaults::standard().stringForKey("userSchoolId")) {
        params.set("schoolId", kit::Value(*school));
    }
    // Needs both a stored version and a list whose table asks for it.
    if (auto version = kit::UserDefaults::standard().stringForKey("appVersion");
        version && values().changeSendsVersion) {
        params.set("version", kit::Value(*version));
    }
    // The ticks outlast a change: the reload drops only those of people the list no longer shows.
    // The search-bar review starts afresh after a batch.
    PagedList::Change change{batch ? ManagerRoutes::kOperateMany : ManagerRoutes::kOperate,
                             params,
                             batch && rowsValues().changeSpendsSelection,
                             {}};
    // Runs after the change has been accepted: it says so, loads the list again so that the rows
    // show their new state, and for the search-bar review tells the edit mode that its selection
    // is used up.
    change.applied =
        kit::weakly(sharedAs<ParticipantListScreen>(), [](ParticipantListScreen& me, const kit::Value&) {
            HUD::showToast(me.sharedAs<kit::ViewController>(), me.list()->spec().changeDoneText);
            // After a credit the list comes back under the wait box.
            me.list()->loadFirst(me.values().changeReloadWaits);
            if (me.rowsValues().changeSpendsSelection) {
                me.editMode_->selectionSpent();
            }
        });
    list()->change(std::move(change));
}

// ---- Messages ----------------------------------------------------------------------------------

void ParticipantListScreen::openMessageBox(MessageTo to, const std::string& userId) {
    // A message to one row needs no ticks, so only the group message is tested.
    if (to == MessageTo::Ticked && list()->selectedIds().empty()) {
        // Asked before the box opens, so that nothing typed is thrown away.
        HUD::showToast(sharedAs<kit::ViewController>(), std::string(kTickFirst));
        return;
    }
    // Set before the box opens its keyboard. When that keyboard closes, hiddenKey sees the flag
    // and does not take it for the end of a keyword entry.
    isSendMessageBtnClicked_ = true;
    // The box gives back nothing but the text, so the recipient is kept in the state until
    // donClick reads it.
    state_->messageFor(to, userId);
    showCustomTextViewWithDelegate(sharedAs<kit::ViewController>());
    needRemoveSendMsgTextView_ = true;
}

// May be called at any time, as the flag makes it do nothing when no box is open. Scrolling, a
// change of mode and a sent message all end here.
void ParticipantListScreen::hideSendMsgViewIfNeeded() {
    if (needRemoveSendMsgTextView_) {
        removeCustomTextView();
        needRemoveSendMsgTextView_ = false;
    }
}

// Takes the text from the message box and sends it to the recipient stored by openMessageBox, then
// closes the box.
void ParticipantListScreen::donClick(const std::string& text, bool) {
    switch (state_->messageTo()) {
    case MessageTo::OneRow:
        sendMessage(text, state_->messageUserId());
        break;
    case MessageTo::Ticked:
        // Tested again because the ticks may have changed while the text was written. Returning
        // here leaves the box open and the text in it.
        if (list()->selectedIds().empty()) {
            HUD::showToast(sharedAs<kit::ViewController>(), std::string(kTickFirst));
            return;
        }
        sendMessage(text, list()->joinedSelection());
        break;
    case MessageTo::Nobody:
        break;
    }
    hideSendMsgViewIfNeeded();
}

// Sends one text to one person or to the joined selection, both under the same key. Nothing goes
// out without a connection or without a recipient. Here "push" carries the text itself, while in
// sendChange it is a number.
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
    auto me = sharedAs<ParticipantListScreen>();
    list()->send(list()->urlOf(ManagerRoutes::kSendMsg), kit::Value(params.mutableCopy()),
                 kit::weakly(me,
                             [](ParticipantListScreen& screen, const kit::Value& reply) {
                                 // The reply must name its error and the error must be 0. A reply
                                 // such as {"error": 0} counts as sent; an empty dictionary does
                                 // not, although its missing error might otherwise read as 0.
                                 const bool ok = reply.isDictionary() && reply["error"] &&
                                                 reply["error"].integerValue() == 0;
                                 HUD::showToast(screen.sharedAs<kit::ViewController>(),
                                                std::string(ok ? kSent : kSendFailed));
                             }),
                 kit::weakly(me, [](ParticipantListScreen& screen) {
                     HUD::showToast(screen.sharedAs<kit::ViewController>(), std::string(kSendFailed));
                 }));
}

// The row's state says which button was tapped; anything but "refuse" passes the applicant. The
// change takes the activity from the record, and falls back to the screen's when that is empty.
void ParticipantListScreen::selectPassOrRefuseButton(ActivityCheckTableViewCell& cell) {
    const kit::Value& record = cell.model();
    // Nothing is asked and no notice goes with the change.
    sendChange({list()->idOf(record)}, false,
               cell.state == "refuse" ? ParticipantState::kRefused : ParticipantState::kSelected,
               std::nullopt, false, record["activityId"].stringValue());
}

// Turns the tick over in the list's selection, which is what the bottom bar later reads, and then
// sets the cell's picture to match. Changing the picture alone would tick nobody.
void ParticipantListScreen::selectButtonAndGetCell(ActivityCheckEditTableViewCell& cell) {
    const std::string id = list()->idOf(cell.model());
    const bool ticked = !list()->isSelected(id);
    list()->setSelected(id, ticked);
    cell.selectButton->setImage(ticked ? kit::Image::named(ActivityCheckEditTableViewCell::kTickImage)
                                       : nullptr);
}

// ---- Registration ------------------------------------------------------------------------------

const std::vector<ParticipantScreenRow>& participantScreenRows() {
    using enum ManagerList;
    using enum EditRows;
    using enum SearchPlace;
    using enum BackBy;
    // The three sets of reuse names for the cells; the plain one keeps the defaults of
    // ParticipantCells.
    static const ParticipantCells plain{};
    static const ParticipantCells club{"NMCellReuseID", "NMEditCellReuseID"};
    static const ParticipantCells clubs{"SOSCCellReuseID", "SOSCEditCellReuseID"};
    // Each entry gives the registered name, the list, the edit rows, the search place, the cell
    // names and the way back; a field left out at the end keeps its default. Several names share a
    // list kind and differ only in their look, as "InUseSignUpManager" and "AdminSignUpManager"
    // do.
    static const std::vector<ParticipantScreenRow> rows{
        {"TestSignManager", SignManager, Ticks, Bar, plain, Pop},
        {"InUseCheckManager", CheckManager, Ticks, Bar, plain, Pop},
        {"InUseSignUpManager", SignUpManager, Ticks, Bar, plain, Pop},
        {"InUseExceptionManager", ExceptionManager, Ticks, Bar, plain, Pop},
        {"AdminSignManager", AdminSignManager, Ticks, Header, plain, Pop},
        {"NewMoreController", ClubCheck, Ticks, Bar, club, Pop},
        // The same lists on the search header and with a search bar.
        {"AdminSignUpManager", SignUpManager, Ticks, Header, plain, Pop},
        {"AdminExceptionController", ExceptionManager, Ticks, Header, plain, Pop},
        {"ActivityCheckManagerViewController", CheckManager, Review, Bar, plain, Pop},
        // The club sign-up review as the clubs' area shows it: presented in a navigation controller
        // of its own, which its back button closes; after a search a pull-up starts the list's pages
        // again from the first.
        {"SchoolOrgSearchController", ClubCheck, Ticks, Bar, clubs, Dismiss, AfterSearch::FirstPage},
    };
    return rows;
}

// Makes the screens known by name, so it has to run before one is opened that way.
void registerParticipantListScreens() {
    auto& registry = kit::ScreenRegistry::shared();
    for (const auto& row : participantScreenRows()) {
        // Each factory keeps its own copy of the row and makes a new screen on every call, so two
        // open screens share no state.
        registry.registerScreen(row.name, [row] { return kit::create<ParticipantListScreen>(row); });
    }
    registry.registerClass<AdminSignInCheckController>("AdminSignInCheckController");
    registry.registerClass<ActivityManagersBaseController>("ActivityManagersBaseController");
    registerManagerPanelLayouts();
}

} // namespace pellak
