/*
 * Runs the management hub of one activity: each appearance, and each kNotify notification, fetches
 * the counts and then rebuilds the table from the reply. Every section holds one row, and rowsFor
 * decides which row a section stands for by the management type. countInSection maps the same
 * section numbers to counts on its own, and the header methods go by section number too, so a
 * change to the rows must be carried through all of them. A type without rows gets an alert in
 * place of the step header and scan button.
 */
#include "activity/ActivityManagerController.h"

#include "CoreLib/Color+Custom.h"
#include "CoreLib/String+XTSize.h"
#include "activity/ActivityLists.h"
#include "activity/ActivityManagerTopView.h"
#include "activity/AdminActivityScanController.h"
#include "activity/ManagerListTarget.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/ui/AlertController.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ScreenRegistry.h"
#include "kit/ui/TableViewCell.h"
#include "net/Object+HttpWithSession.h"
#include "net/WebTools.h"
#include "widgets/MyMBProgressHUD.h"

namespace pellak {

namespace {

constexpr const char* kHubCountsRoute = "r=activity/ActManage/Hq5rmSw";

kit::Color hubHex(const char* text) {
    return Custom::colorWithHexString(kit::Value(text));
}

// The label on the hub's row, not the title of the list it opens: the exception row reads 异常审核
// here, while openRow names its screen 异常管理.
const char* hubNameOf(ActivityManagerController::Row row) {
    using Row = ActivityManagerController::Row;
    switch (row) {
    case Row::Review:
        return "报名审核";
    case Row::Selected:
        return "入选人管理";
    case Row::SignedIn:
        return "签到人管理";
    case Row::Exception:
        return "异常审核";
    }
    return "";
}

} // namespace

// Built on the first call and shared by later ones; the quoted keys are the names looked up in the
// reply's data.
const model::Schema& AdminActivityManageInfoModel::fields() {
    static const auto schema = model::schema<AdminActivityManageInfoModel>("AdminActivityManageInfoModel")({
        {"entersum", &AdminActivityManageInfoModel::entersum},
        {"capsum", &AdminActivityManageInfoModel::capsum},
        {"signsum", &AdminActivityManageInfoModel::signsum},
    });
    return schema;
}

// ---- Row ---------------------------------------------------------------------------------------

AcitivtyManagerCell::AcitivtyManagerCell()
    : kit::TableViewCell(kit::TableViewCellStyle::Default, kIdentifier) {}

// The content view owns both labels and the cell points to them weakly. Each label must therefore
// be added before its local pointer goes out of scope, or it would be gone at once.
void AcitivtyManagerCell::didCreate() {
    kit::TableViewCell::didCreate();
    selectionStyle = kit::TableViewCellSelectionStyle::None;
    auto title = kit::create<kit::Label>(kit::Rect(15, 12, 90, 20));
    title->setFont(kit::Font::systemFont(14));
    contentView()->addSubview(title);
    buttonTitle = title;
    auto note = kit::create<kit::Label>(kit::Rect(100, 12, 230, 20));
    note->setFont(kit::Font::systemFont(12));
    contentView()->addSubview(note);
    exceptionBtnLabel = note;
}

void AcitivtyManagerCell::initRedCycle() {
    // A refilled row keeps one circle: the earlier one would show its old count beside the new.
    if (auto old = redCycle.lock()) {
        old->removeFromSuperview();
    }
    auto circle = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(0, 0, 13, 13));
    // Half the height of 13, so the ends stay round when layoutRedCycleWithTitle widens the
    // circle.
    circle->layer.cornerRadius = 6.5;
    circle->setClipsToBounds(true);
    circle->contentMode = kit::ContentMode::Center;
    circle->titleLabel()->setFont(kit::Font::systemFont(14));
    circle->setTitleColor(kit::Color::whiteColor());
    circle->setBackgroundColor(hubHex("#FD5056"));
    circle->setTitle(std::string("2"));
    // The circle is a button and could take the tap itself; switched off, it leaves the touch to
    // the row beneath.
    circle->userInteractionEnabled = false;
    contentView()->addSubview(circle);
    redCycle = circle;
}

// Needs model, methodType and the title's text to be set first, because the circle is placed
// behind the measured name. A missing count arrives as "" and not "0", so it still shows a circle,
// without digits.
void AcitivtyManagerCell::layoutRedCycleWithTitle(std::int64_t section) {
    const std::string count = ActivityManagerController::countInSection(model.get(), section, methodType);
    auto title = buttonTitle.lock();
    if (count == "0" || !title) {
        // A reused cell may still carry the circle of the row it showed before.
        if (auto circle = redCycle.lock()) {
            circle->setHidden(true);
        }
        return;
    }
    initRedCycle();
    auto circle = redCycle.lock();
    circle->setTitle(count);
    const double nameWidth =
        XTSize::sizeWithFontByHeight(title->text().value_or(""), kit::Font::systemFont(14), 30).width;
    // Two digits and more do not fit the 13-point disc: it grows into a pill around them.
    const double countWidth = XTSize::sizeWithFontByHeight(count, kit::Font::systemFont(14), 13).width;
    // A name 56 wide in the title at (15, 12) puts the circle at x = 15 + 56 + 10 = 81 and y = 2.
    // A count 7.8 wide gives 8 + 5 = 13, the plain disc; one 16.2 wide gives 17 + 5 = 22.
    circle->setFrame(kit::Rect(title->frame().x() + nameWidth + 10, title->frame().y() - 10,
                               std::max(13.0, std::ceil(countWidth) + 5), 13));
}

// The order of the list is the order of the sections. Every type not named here, 0 and 3 among
// them, gets all four rows, and cellForRowAtIndexPath relies on that when it asks for type 0.
std::vector<ActivityManagerController::Row> ActivityManagerController::rowsFor(std::int64_t methodType) {
    switch (methodType) {
    case 1:
    case 4:
        return {};
    case 2:
        return {Row::Review, Row::Selected};
    case 5:
        return {Row::Selected};
    case 6:
        return {Row::Selected, Row::SignedIn, Row::Exception};
    default:
        return {Row::Review, Row::Selected, Row::SignedIn, Row::Exception};
    }
}

// Looks a count up by row, for openRow, where countInSection does so by section. No reply yet
// gives "0", but a reply lacking the field gives "", which openRow takes as some.
std::string ActivityManagerController::countFor(Row row) const {
    if (!model) {
        return "0";
    }
    switch (row) {
    case Row::Review:
        return model->entersum.value_or("");
    case Row::Selected:
        return model->capsum.value_or("");
    case Row::SignedIn:
        return model->signsum.value_or("");
    case Row::Exception:
        return "0";
    }
    return "0";
}

// Has to agree with rowsFor, since the section number alone does not name the row. Section 1 is
// the signed-in row for type 6 and reads signsum, but the selected row for type 2 and reads
// capsum. Type 5 starts with the selected row, so its section 0 reads capsum.
std::string ActivityManagerController::countInSection(const AdminActivityManageInfoModel* counts,
                                                      std::int64_t section, std::int64_t methodType) {
    if (!counts) {
        return "0";
    }
    const bool selectedFirst = methodType == 5 || methodType == 6;
    switch (section) {
    case 0:
        return (selectedFirst ? counts->capsum : counts->entersum).value_or("");
    case 1:
        return (methodType == 6 ? counts->signsum : counts->capsum).value_or("");
    case 2:
        // For type 6 this section is the exception row, which has no count; with all four rows
        // that one is section 3 and falls to the default.
        return methodType == 6 ? "0" : counts->signsum.value_or("");
    default:
        return "0";
    }
}

void ActivityManagerController::viewDidLoad() {
    BSViewController::viewDidLoad();
    view()->setBackgroundColor(hubHex("#E7E7E7"));
    // For these types topView and scanButton stay null and no observer is registered.
    if (rowsFor(activitymethodtype).empty()) {
        showBackInfo();
        return;
    }
    const auto bounds = view()->bounds();
    topView = ActivityManagerTopView::activityManagerTopView();
    topView->setFrame(kit::Rect(0, 0, bounds.width(), ActivityManagerTopView::kHeight));
    view()->addSubview(topView);
    // At a fixed height under the rows: the view reaches below the screen's bottom edge by the
    // bars' height, so a place counted from its bottom is cut off.
    scanButton = kit::create<kit::Button>(kit::ButtonType::Custom,
                                          kit::Rect((bounds.width() - 345) / 2, 439, 345, 41));
    // The 345-point button would not fit here. At a width of 320 the narrower one starts at x = 10
    // and also sits higher, at 376.
    if (bounds.width() < 345) {
        scanButton->setFrame(kit::Rect((bounds.width() - 300) / 2, 376, 300, 41));
    }
    scanButton->setTitle(std::string("开始扫码签到"));
    scanButton->setTitleColor(hubHex("#FFFFFF"));
    scanButton->setBackgroundColor(kit::Color::colorWithRed(48 / 255.0, 203 / 255.0, 185 / 255.0));
    const auto owner = sharedAs<ActivityManagerController>();
    scanButton->addTarget(
        kit::ControlEventTouchUpInside,
        kit::weakly(owner, [](ActivityManagerController& me, kit::Control&) { me.scanBtnClicked(); }));
    scanButton->setHidden(!showsScan(activitymethodtype));
    view()->addSubview(scanButton);
    // Registered once per screen, so a post refreshes the counts even while another screen covers
    // the hub. The weak binding keeps the observer from holding the screen alive.
    kit::NotificationCenter::defaultCenter().addObserver(
        owner, kNotify, nullptr,
        kit::weakly(owner, [](ActivityManagerController& me, const kit::Notification&) {
            me.loadActivityManagerData();
        }));
}

void ActivityManagerController::viewWillAppear(bool animated) {
    BSViewController::viewWillAppear(animated);
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(false, false);
    }
    // Loading here and not in viewDidLoad brings fresh counts when the user comes back from a list
    // that may have changed them.
    loadActivityManagerData();
}

void ActivityManagerController::showBackInfo() {
    auto alert = kit::AlertController::alertController(
        std::string("无需管理"), std::string("该活动不需要活动管理"), kit::AlertControllerStyle::Alert);
    alert->addAction(kit::AlertAction::actionWithTitle(
        std::string("确定"), kit::AlertActionStyle::Cancel,
        kit::weakly(sharedAs<ActivityManagerController>(),
                    [](ActivityManagerController& me, kit::AlertAction&) {
                        if (me.navigationController()) {
                            me.navigationController()->popViewController(true);
                        }
                    })));
    // Put off to a later turn of the main queue because viewDidLoad, which calls this, is still
    // running. The queued call holds the alert strongly, as nothing else does until it is
    // presented, and the screen weakly.
    kit::dispatch::main(
        kit::weakly(sharedAs<ActivityManagerController>(),
                    [alert](ActivityManagerController& me) { me.presentViewController(alert, true); }));
}

void ActivityManagerController::loadActivityManagerData() {
    // Offline, the counts and the table of the last good reply stay as they are.
    if (!isConnectNet(false)) {
        return;
    }
    MyMBProgressHUD::show(std::string("请稍等"));
    kit::Dictionary params{{"activityId", kit::Value(activity_id)}};
    // Held strongly by the reply handler, so the screen lives until the request ends even if it
    // has been popped meanwhile.
    auto self = sharedAs<ActivityManagerController>();
    WebTools::webTools_GetRequest(
        HttpWithSession::routeServer() + kHubCountsRoute, kit::Value(params.mutableCopy()),
        [self](const kit::Value& reply) {
            // Comes before the checks, so that a refused reply also takes the progress display
            // down.
            MyMBProgressHUD::hidden();
            // A reply with no error field counts as refused, just like a non-zero one; the earlier
            // model and table then remain.
            if (!reply.isDictionary() || !reply["error"] || reply["error"].integerValue() != 0) {
                return;
            }
            self->model = AdminActivityManageInfoModel::fromDictionary(reply["data"]);
            if (!self->model) {
                // A successful reply without usable data still yields a model. Its counts are all
                // missing, so they read as "" where a null model would read as "0".
                self->model = AdminActivityManageInfoModel::create();
            }
            // Must follow the assignment, because each cell copies the model pointer while it is
            // being filled.
            self->initTableView();
        },
        [](const kit::Error&) { MyMBProgressHUD::hidden(); });
}

void ActivityManagerController::initTableView() {
    // Each good reply builds a new table; without this the old one would stay underneath.
    if (tableView) {
        tableView->removeFromSuperview();
    }
    const auto bounds = view()->bounds();
    // Over the lower part of the step header; shorter on the 4-inch phones.
    const bool small = bounds.width() < 375;
    tableView = kit::create<kit::TableView>(kit::Rect(0, 136, bounds.width(), small ? 200 : 229),
                                            kit::TableViewStyle::Plain);
    tableView->setBackgroundColor(hubHex("#E7E7E7"));
    tableView->setSeparatorStyle(kit::TableViewCellSeparatorStyle::None);
    tableView->scrollEnabled = false;
    auto self = sharedAs<ActivityManagerController>();
    tableView->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
    tableView->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
    // Added after the scan button, so it lies in front of it. The taller table ends at 136 + 229 =
    // 365 and the shorter at 336, both above the button's top edge at 439 or 376.
    view()->addSubview(tableView);
    tableView->reloadData();
}

std::size_t ActivityManagerController::numberOfSectionsInTableView(kit::TableView&) {
    // Types 1 and 4 have no rows, yet viewWillAppear loads for them too, so a table can appear
    // behind their alert. It gets four sections, which cellForRowAtIndexPath fills from type 0.
    return rowsFor(activitymethodtype).empty() ? 4 : rowsFor(activitymethodtype).size();
}

std::size_t ActivityManagerController::numberOfRowsInSection(kit::TableView&, std::size_t) {
    return 1;
}

std::optional<double> ActivityManagerController::heightForRowAtIndexPath(kit::TableView&,
                                                                         const kit::IndexPath&) {
    return 44.0;
}

// Scrolling is off, so the gaps count against the table's height: four rows of 44 with gaps of 0,
// 19, 1 and 6 take 202 of the 229 points on wider screens.
std::optional<double> ActivityManagerController::heightForHeaderInSection(kit::TableView&,
                                                                          std::size_t section) {
    const bool six = activitymethodtype == 6;
    switch (section) {
    case 0:
        return 0.0;
    case 1:
        // The 19 points make room for the note that viewForHeaderInSection adds under the same
        // condition; the two must change together.
        return six ? 1.0 : 19.0;
    case 2:
        return six ? 6.0 : 1.0;
    default:
        return 6.0;
    }
}

std::shared_ptr<kit::View> ActivityManagerController::viewForHeaderInSection(kit::TableView& table,
                                                                             std::size_t section) {
    auto strip = kit::create<kit::View>(kit::Rect(0, 0, table.bounds().width(), 19));
    strip->setBackgroundColor(hubHex("E7E7E7"));
    if (section == 1 && activitymethodtype != 6) {
        auto note = kit::create<kit::Label>(kit::Rect(10, 0, table.bounds().width() - 10, 19));
        note->setText(std::string("报名审核通过之后，系统会自动发送签到二维码给入选者"));
        note->setFont(kit::Font::systemFont(12));
        note->setTextColor(hubHex("#B4B4B4"));
        strip->addSubview(note);
    }
    return strip;
}

std::shared_ptr<kit::TableViewCell>
ActivityManagerController::cellForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& path) {
    auto cell = std::dynamic_pointer_cast<AcitivtyManagerCell>(
        table.dequeueReusableCellWithIdentifier(AcitivtyManagerCell::kIdentifier));
    if (!cell) {
        cell = kit::create<AcitivtyManagerCell>();
    }
    cell->model = model;
    cell->methodType = activitymethodtype;
    const auto rows = rowsFor(activitymethodtype);
    // The second choice serves types without rows, where sections outnumber the list; the
    // remainder by 4 fits the four rows type 0 gives.
    const Row row = path.section < rows.size() ? rows[path.section] : rowsFor(0)[path.section % 4];
    auto title = cell->buttonTitle.lock();
    auto note = cell->exceptionBtnLabel.lock();
    if (title && note) {
        title->setText(std::string(hubNameOf(row)));
        title->setTextColor(row == Row::Exception ? hubHex("#FD5056") : hubHex("#333333"));
        // Set on every fill, since a reused cell may last have shown the exception row.
        note->setHidden(row != Row::Exception);
        note->setText(std::string("(针对活动结束后未能正常签到的学生)"));
        note->setTextColor(hubHex("#8C8C8C"));
    }
    // Last, because it reads the model, the type and the title's text set above.
    cell->layoutRedCycleWithTitle(static_cast<std::int64_t>(path.section));
    return cell;
}

void ActivityManagerController::didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& path) {
    const auto rows = rowsFor(activitymethodtype);
    // Sections that exist only for types without rows open nothing.
    if (path.section < rows.size()) {
        openRow(rows[path.section]);
    }
}

void ActivityManagerController::openRow(Row row) {
    auto navigation = navigationController();
    if (!navigation) {
        return;
    }
    struct Opening {
        const char* className;
        int managerType;
        const char* title;
        const char* titleString;
        bool star;
    };
    // The last field marks the lists that can carry a star. The exception list cannot, and its
    // starred title is empty.
    Opening opening{};
    switch (row) {
    case Row::Review:
        opening = {"InUseCheckManager", 1, "报名审核", "报名审核*", true};
        break;
    case Row::Selected:
        opening = {"TestSignManager", 1, "入选人管理", "入选人管理*", true};
        break;
    case Row::SignedIn:
        opening = {"InUseSignUpManager", 2, "签到人管理", "签到人管理*", true};
        break;
    case Row::Exception:
        opening = {"InUseExceptionManager", 3, "异常管理", "", false};
        break;
    }
    auto screen = kit::ScreenRegistry::shared().make(opening.className);
    auto target = std::dynamic_pointer_cast<ManagerListTarget>(screen);
    // A name that is not registered, or a screen that does not implement ManagerListTarget, makes
    // the tap do nothing.
    if (!screen || !target) {
        return;
    }
    // Configured before the push, so the list has its activity id when it appears. A review count
    // of "3" asks for the star, and so does a missing one; "0", or no reply yet, does not.
    target->configureFromHub(opening.managerType, opening.title, opening.titleString, activity_id,
                             opening.star && countFor(row) != "0", opening.star);
    navigation->pushViewController(screen, true);
}

void ActivityManagerController::scanBtnClicked() {
    auto navigation = navigationController();
    if (!navigation) {
        return;
    }
    auto scanner = kit::create<AdminActivityScanController>();
    scanner->setTitle(std::string("扫一扫"));
    // Handed over before the push, so the scanner knows its activity from the start.
    scanner->activity_id = activity_id;
    navigation->pushViewController(scanner, true);
}

} // namespace pellak
