/*
 * Runs the course form: a header with name and teacher, one table row per slot, then rows for
 * adding a slot, the remarks and, in modify mode, deletion. shiduanArray is the working copy; a
 * slot cell carries its row number and the save methods write to the slot at that index, so the
 * table is reloaded whenever a slot is added or removed. doneClick collects pending text, checks
 * the form, turns the slots into JSON and sends them. The replies change the local store before
 * they post the notification, because a listening screen reads the store again.
 */
#include "timetable/CourseCreateViewControllerTest.h"

#include "CoreLib/Color+Custom.h"
#include "CoreLib/ViewController+HUD.h"
#include "CoreLib/ViewController+NavBar.h"
#include "Entity/CourceVO.h"
#include "kit/foundation/Json.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/TextField.h"
#include "kit/ui/Window.h"
#include "net/PortAPI+Course.h"
#include "store/CourceDataService.h"
#include "store/ObjectStore.h"
#include "timetable/TimetableNames.h"
#include "util/Common.h"
#include "widgets/MyMBProgressHUD.h"

namespace pellak {

using namespace timetable;

namespace {

kit::Color editorHex(const char* text) {
    return Custom::colorWithHexString(kit::Value(text));
}

// A slot made here goes to the server with "-1" as its id, since createJsonString sends ctid
// unchanged.
std::shared_ptr<CourseTime> newSlot() {
    auto slot = CourseTime::create();
    slot->ctid = "-1";
    slot->usercourseid = "0";
    return slot;
}

bool valid(const std::string& text) {
    return Common::judgeValidString(kit::Value(text));
}

std::string editorUser() {
    return kit::UserDefaults::standard().stringForKey(kUserIdNumber).value_or("");
}

std::shared_ptr<kit::TextField> editorField(const kit::Rect& frame, const char* placeholder,
                                            const std::string& text) {
    auto field = kit::create<kit::TextField>(frame);
    field->setPlaceholder(std::string(placeholder));
    field->setFont(kit::Font::systemFont(15));
    field->setText(text);
    return field;
}

} // namespace

void CourseCreateViewControllerTest::loadView() {
    edgesForExtendedLayout = kit::RectEdgeNone;
    const auto screen = kit::Screen::main().bounds();
    const double w = screen.width();
    auto root = kit::create<kit::View>(kit::Rect(0, 0, w, screen.height() - 64));
    root->setBackgroundColor(editorHex("#f2f2f2"));
    tableview = kit::create<kit::TableView>(root->bounds());
    tableview->setSeparatorStyle(kit::TableViewCellSeparatorStyle::None);
    tableview->setBackgroundColor(editorHex("#f2f2f2"));
    auto header = kit::create<kit::View>(kit::Rect(0, 0, w, 100));
    header->setBackgroundColor(kit::Color::whiteColor());
    const char* titles[] = {"课程名称", "任课老师"};
    for (int i = 0; i < 2; ++i) {
        // The titles land at y 5 and 50 (5 + 1 * 45), the same values the two text fields below
        // use; keep them in step. The second row ends at 94, inside the header's 100.
        auto title = kit::create<kit::Label>(kit::Rect(15, 5 + i * 45, 80, 44));
        title->setText(std::string(titles[i]));
        title->setFont(kit::Font::systemFont(15));
        title->setTextColor(editorHex("666666"));
        header->addSubview(title);
    }
    // The fields copy coureName and teacherName once, so whoever opens the editor must set both
    // before the view loads. From then on the fields hold the current text, and doneClick reads
    // them, not the members.
    courseNameText = editorField(kit::Rect(100, 5, w - 115, 44), "请输入课程名称", coureName);
    teachNameText = editorField(kit::Rect(100, 50, w - 115, 44), "请输入老师姓名", teacherName);
    header->addSubview(courseNameText);
    header->addSubview(teachNameText);
    tableview->setTableHeaderView(header);
    root->addSubview(tableview);
    setView(root);
}

void CourseCreateViewControllerTest::viewDidLoad() {
    BSViewController::viewDidLoad();
    setTitle(std::string(kTitle));
    NavBar::setRightButtonWithTitle(
        sharedAs<kit::ViewController>(), std::string("确定"),
        kit::weakly(sharedAs<CourseCreateViewControllerTest>(),
                    [](CourseCreateViewControllerTest& self) { self.doneClick(); }));
    // In create mode the list arrives empty. One blank slot gives the form its first row, which
    // deleteTimeClick never removes, so the list is not empty from here on.
    if (shiduanArray.empty()) {
        shiduanArray.push_back(newSlot());
    }
    tableview->setDataSource(sharedAs<CourseCreateViewControllerTest>());
    tableview->setDelegate(sharedAs<CourseCreateViewControllerTest>());
    tableview->reloadData();
}

// ---- Slot rows ---------------------------------------------------------------------------------

void CourseCreateViewControllerTest::addTimeClick() {
    // The reload builds the slot cells anew from the array, which gives the added slot its cell
    // and row number.
    shiduanArray.push_back(newSlot());
    tableview->reloadData();
}

void CourseCreateViewControllerTest::deleteTimeClick(int row) {
    if (row <= 0 || static_cast<std::size_t>(row) >= shiduanArray.size()) {
        return; // the first slot stays
    }
    // Stays unset until the first removal, so the modify request can tell "nothing removed" from a
    // list of ids. Removing the slots with ids 7 and then 9 gives "7" and then "7,9".
    if (!delepramaStr) {
        delepramaStr = std::string();
    }
    if (!delepramaStr->empty()) {
        *delepramaStr += ",";
    }
    *delepramaStr += shiduanArray[row]->ctid;
    // The id has to be read before this erase, after which the same index means the next slot or
    // none. Later slots move up by one, and the reload gives their cells the new row numbers.
    shiduanArray.erase(shiduanArray.begin() + row);
    tableview->reloadData();
}

// Replaces the slot's weeks with the comma form that CourceWeekTool::split takes apart: 1, 2 and 5
// become "1,2,5". An empty choice stores an empty text, which doneClick then checks like the other
// required values.
void CourseCreateViewControllerTest::saveWeekSelecedResultCell(const std::vector<std::string>& weeks,
                                                               int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= shiduanArray.size()) {
        return;
    }
    std::string joined;
    for (const auto& week : weeks) {
        joined += (joined.empty() ? "" : ",") + week;
    }
    shiduanArray[row]->weeks = joined;
}

// Expects day, first period and last period in this order. With fewer than three elements the slot
// keeps its old values; further elements are ignored.
void CourseCreateViewControllerTest::saveTimeSlelectResultCell(const std::vector<std::string>& dayAndPeriods,
                                                               int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= shiduanArray.size() || dayAndPeriods.size() < 3) {
        return;
    }
    shiduanArray[row]->day = dayAndPeriods[0];
    shiduanArray[row]->begin = dayAndPeriods[1];
    shiduanArray[row]->end = dayAndPeriods[2];
}

void CourseCreateViewControllerTest::saveClassRomCell(const std::string& room, int row) {
    if (row >= 0 && static_cast<std::size_t>(row) < shiduanArray.size()) {
        shiduanArray[row]->classrome = room;
    }
}

// remarkText changes only when editing ends, not while the user types, so code that needs the
// latest remarks must end editing first, as doneClick does.
void CourseCreateViewControllerTest::textViewDidEndEditing(kit::TextView& view) {
    remarkText = view.text();
}

// ---- Saving ------------------------------------------------------------------------------------

std::string CourseCreateViewControllerTest::createJsonString() const {
    // The array follows the order of the rows. The keys are those of the request and differ from
    // the member names in places: ctid goes out as "id", classrome as "classroom". If writing
    // fails, the result is an empty array text.
    kit::Array slots;
    for (const auto& slot : shiduanArray) {
        kit::Dictionary item;
        item.set("id", kit::Value(slot->ctid));
        item.set("classroom", kit::Value(slot->classrome));
        item.set("end", kit::Value(slot->end));
        item.set("weeks", kit::Value(slot->weeks));
        item.set("day", kit::Value(slot->day));
        item.set("begin", kit::Value(slot->begin));
        slots.add(kit::Value(item));
    }
    return kit::json::write(kit::Value(slots)).value_or("[]");
}

// The store holds one record per slot, with the course's name, teacher and remarks repeated in
// each. A course without slots therefore leaves nothing in the store.
void CourseCreateViewControllerTest::storeCourse(const CourceVO& course) {
    for (const auto& slot : course.coursetime) {
        CourceDataService::createOrUpdateCourceTime(*slot, course.coursename, course.teacherName,
                                                    course.teacherid, editorUser(), course.remarks,
                                                    ObjectStore::context());
    }
}

void CourseCreateViewControllerTest::backToGrid() {
    auto navigation = navigationController();
    if (!navigation) {
        return;
    }
    const auto& stack = navigation->viewControllers();
    // With only two screens, position 1 would be the top screen itself and popping to it would go
    // nowhere, so the shorter stack goes back one step instead.
    if (stack.size() >= 3) {
        navigation->popToViewController(stack[1], true);
    } else {
        navigation->popViewController(true);
    }
}

void CourseCreateViewControllerTest::doneClick() {
    // Ending the editing first lets an open remarks view report its text through
    // textViewDidEndEditing, so that remarkText is current when it is sent below.
    if (auto window = kit::Application::shared().keyWindow()) {
        window->endEditing(true);
    }
    auto self = sharedAs<CourseCreateViewControllerTest>();
    if (!valid(courseNameText->text())) {
        HUD::showToast(self, std::string(kNoName));
        return;
    }
    // The teacher is optional: a text that does not pass the check is sent as empty instead of
    // stopping the save.
    if (!valid(teachNameText->text())) {
        teachNameText->setText(std::string());
    }
    // Day, both periods and weeks are required, and the first slot that lacks one stops the save.
    // The room is optional and is emptied when it does not pass.
    for (const auto& slot : shiduanArray) {
        if (!valid(slot->day) || !valid(slot->begin) || !valid(slot->end) || !valid(slot->weeks)) {
            HUD::showToast(self, std::string(kIncomplete));
            return;
        }
        if (!valid(slot->classrome)) {
            slot->classrome.clear();
        }
    }
    // Checked after the form, so missing entries are reported even without a connection.
    if (!isConnectNet()) {
        return;
    }
    const std::string classId = kit::UserDefaults::standard().stringForKey(kUserClassNumber).value_or("");
    MyMBProgressHUD::show(std::string("添加中.."));
    // The reply may arrive after the user has left the editor. The weak pointer keeps the request
    // from holding the screen alive, and each use below has to check it.
    std::weak_ptr<CourseCreateViewControllerTest> weak = self;
    // Shared by both requests. The editor stays open with its entries, so the user can try again.
    auto failed = [](const PortAPI::Failure&) {
        MyMBProgressHUD::show(std::string("上传失败"));
        MyMBProgressHUD::hidden(true, 1);
    };
    if (!isModify()) {
        PortAPI::addSingleCource(
            *self, remarkText, std::string(), std::string(), std::string(), classId, teachNameText->text(),
            courseNameText->text(), createJsonString(),
            [weak](const std::shared_ptr<CourceVO>& course) {
                auto me = weak.lock();
                if (course && me) {
                    me->storeCourse(*course);
                }
                MyMBProgressHUD::hidden();
                if (me) {
                    HUD::showToast(me, std::string("添加成功"));
                }
                // Posted after the course is stored, since listeners read the store at once, and
                // even when the editor is gone, because other screens still need to reload.
                kit::NotificationCenter::defaultCenter().post(kUpdateCoureceMainNotify);
                if (me) {
                    me->backToGrid();
                }
            },
            failed);
        return;
    }
    PortAPI::modifySingleCource(
        *self, courseId, remarkText, teachNameText->text(), courseNameText->text(), createJsonString(),
        delepramaStr, coursetimeId,
        [weak](const std::shared_ptr<CourceVO>& course) {
            auto me = weak.lock();
            if (course) {
                // The course's stored slots go before the returned ones are written; otherwise a
                // slot removed in the editor would stay in the store. The order matters: deleting
                // afterwards would take the new records too.
                CourceDataService::deleteCourceTimeByUserId(editorUser(), course->cid,
                                                            ObjectStore::context());
                if (me) {
                    me->storeCourse(*course);
                }
            }
            MyMBProgressHUD::show(std::string("上传成功"));
            MyMBProgressHUD::hidden(true, 1);
            kit::NotificationCenter::defaultCenter().post(kUpdateCoureceMainNotify);
            // Goes back one screen only, unlike backToGrid: the detail screen that opened the
            // editor is still valid and has reloaded on the notification.
            if (me && me->navigationController()) {
                me->navigationController()->popViewController(true);
            }
        },
        failed);
}

void CourseCreateViewControllerTest::deleteCourseClick() {
    deleteCourse();
}

void CourseCreateViewControllerTest::deleteCourse() {
    if (!courseId) {
        return;
    }
    MyMBProgressHUD::show(std::string("删除中..."));
    std::weak_ptr<CourseCreateViewControllerTest> weak = sharedAs<CourseCreateViewControllerTest>();
    // The callback takes its own copy of the id, so the local records are deleted even when the
    // editor no longer exists by the time the server answers.
    const std::string id = *courseId;
    PortAPI::deleteSingleCource(
        *this, id,
        [weak, id] {
            CourceDataService::deleteCourceTimeByUserId(editorUser(), id, ObjectStore::context());
            MyMBProgressHUD::hidden();
            auto me = weak.lock();
            if (me) {
                HUD::showToast(me, std::string("删除成功"));
            }
            kit::NotificationCenter::defaultCenter().post(kUpdateCoureceMainNotify);
            if (me) {
                me->backToGrid();
            }
        },
        [](const PortAPI::Failure&) { MyMBProgressHUD::hidden(); });
}

// ---- Table -------------------------------------------------------------------------------------

std::size_t CourseCreateViewControllerTest::numberOfRowsInSection(kit::TableView&, std::size_t section) {
    // The second section holds the add button and the remarks, and in modify mode a third row with
    // the delete button.
    return section == 0 ? shiduanArray.size() : (isModify() ? 3 : 2);
}

std::optional<double> CourseCreateViewControllerTest::heightForRowAtIndexPath(kit::TableView&,
                                                                              const kit::IndexPath& path) {
    // The first slot row is 35 lower than the others; it is also the one whose delegateButton is
    // hidden in cellForRowAtIndexPath.
    if (path.section == 0) {
        return path.row == 0 ? 176 : 211;
    }
    // The remarks view starts at 10 and is 120 high, so 140 leaves 10 below it. The buttons end at
    // 4 + 36 = 40, which fits both other heights.
    return path.row == 0 ? 44 : path.row == 1 ? 140 : 40;
}

std::shared_ptr<kit::TableViewCell>
CourseCreateViewControllerTest::cellForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& path) {
    const double w = kit::Screen::main().bounds().width();
    if (path.section == 0) {
        auto cell = kit::create<CourceCreateCell>();
        // The cell hands this number back with its edits, and the save methods use it as index
        // into shiduanArray. Cells are created fresh on each request, so no old number survives a
        // reload.
        cell->row = static_cast<int>(path.row);
        cell->tag = cell->row;
        cell->delegateButton->tag = cell->row;
        cell->delegateButton->setHidden(path.row == 0);
        cell->delegate =
            std::static_pointer_cast<CourceCreateCellDelegate>(sharedAs<CourseCreateViewControllerTest>());
        if (path.row < shiduanArray.size()) {
            cell->setUIWith(*shiduanArray[path.row]);
        }
        return cell;
    }
    (void)table;
    auto cell = kit::create<kit::TableViewCell>(kit::TableViewCellStyle::Default,
                                                path.row == 0   ? "CourceCreateCell2"
                                                : path.row == 1 ? "CourceCreateCell3"
                                                                : "CourceCreateCell4");
    cell->selectionStyle = kit::TableViewCellSelectionStyle::None;
    if (path.row == 1) {
        auto remarks = kit::create<kit::TextView>(kit::Rect(15, 10, w - 30, 120));
        remarks->setText(remarkText);
        remarks->setFont(kit::Font::systemFont(15));
        remarks->delegate =
            std::static_pointer_cast<kit::TextViewDelegate>(sharedAs<CourseCreateViewControllerTest>());
        cell->contentView()->addSubview(remarks);
        return cell;
    }
    // Row 1 has returned above, so what is not row 0 is the delete row, which exists only in
    // modify mode.
    const bool add = path.row == 0;
    auto button = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(15, 4, w - 30, 36));
    button->setTitle(std::string(add ? "添加时段" : "删除课程"));
    button->setTitleColor(kit::Color::whiteColor());
    button->setBackgroundColor(editorHex(add ? "32cbbb" : "ff686d"));
    button->layer.cornerRadius = 4;
    // The controller owns the table and so, through it, this button; a strong reference back from
    // the handler would keep them all alive.
    button->addTarget(kit::ControlEventTouchUpInside,
                      kit::weakly(sharedAs<CourseCreateViewControllerTest>(),
                                  [add](CourseCreateViewControllerTest& self, kit::Control&) {
                                      add ? self.addTimeClick() : self.deleteCourseClick();
                                  }));
    cell->contentView()->addSubview(button);
    return cell;
}

} // namespace pellak
