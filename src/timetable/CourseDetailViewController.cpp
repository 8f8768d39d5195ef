/*
 * Shows one course as a coloured top area and a table with one section per stored slot, plus a
 * last section for the remark if there is one. initCourceData fills courceTimeArry from the local
 * store, and the top area, the sections and the editor's starting values are all derived from it,
 * so it has to run first. The edit button opens the editor with the slots; when the editor has
 * saved or deleted, its notification leads back to recicevUplpadUI, which reads the store again
 * and redraws.
 */
#include "timetable/CourseDetailViewController.h"

#include "CoreLib/Color+Custom.h"
#include "CoreLib/String+Formatter.h"
#include "CoreLib/ViewController+NavBar.h"
#include "Entity/CourceVO.h"
#include "kit/foundation/Format.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/TextView.h"
#include "store/CourceDataService.h"
#include "store/ObjectStore.h"
#include "timetable/CourceWeekTool.h"
#include "timetable/CourseCreateViewControllerTest.h"
#include "timetable/CourseRecords.h"
#include "timetable/TimetableNames.h"

namespace pellak {

namespace {

kit::Color detailHex(const char* text) {
    return Custom::colorWithHexString(kit::Value(text));
}

std::shared_ptr<kit::Label> detailLabel(const kit::Rect& frame, const std::string& text, const char* colour) {
    auto label = kit::create<kit::Label>(frame);
    label->setText(text);
    label->setFont(kit::Font::systemFont(15));
    label->setTextColor(detailHex(colour));
    return label;
}

} // namespace

void CourseDetailViewController::loadView() {
    edgesForExtendedLayout = kit::RectEdgeNone;
    const auto screen = kit::Screen::main().bounds();
    auto root = kit::create<kit::View>(kit::Rect(0, 0, screen.width(), screen.height() - 64));
    root->setBackgroundColor(detailHex("#e3e1e2"));
    // Starts at 80 and is 80 shorter than the root, which leaves room for the top area that
    // createTopView builds with that height. Change the two together.
    myTableView = kit::create<kit::TableView>(kit::Rect(0, 80, screen.width(), screen.height() - 64 - 80));
    myTableView->setSeparatorStyle(kit::TableViewCellSeparatorStyle::None);
    myTableView->setBackgroundColor(detailHex("#e3e1e2"));
    root->addSubview(myTableView);
    setView(root);
}

void CourseDetailViewController::viewDidLoad() {
    BSViewController::viewDidLoad();
    const auto owner = sharedAs<CourseDetailViewController>();
    // Registered for the life of the screen, not just while it is visible, because the change
    // comes while the editor lies on top of it.
    kit::NotificationCenter::defaultCenter().addObserver(
        owner, timetable::kUpdateCoureceMainNotify, nullptr,
        kit::weakly(
            sharedAs<CourseDetailViewController>(),
            [](CourseDetailViewController& self, const kit::Notification&) { self.recicevUplpadUI(); }));
    // Must come before createTopView and before the table gets its data source, as both read
    // courceTimeArry.
    initCourceData();
    setTitle(std::string(kTitle));
    // A classmate's course can be looked at but not edited, so the button is left out.
    if (!isClassMate) {
        NavBar::setRightButtonWithTitle(
            sharedAs<kit::ViewController>(), std::string("编辑"),
            kit::weakly(owner, [](CourseDetailViewController& self) { self.editClick(); }));
    }
    myTableView->setDataSource(sharedAs<CourseDetailViewController>());
    myTableView->setDelegate(sharedAs<CourseDetailViewController>());
    createTopView();
}

// An empty userid means the signed-in user; otherwise the slots of the given user are read. The
// result replaces the old list, and it is empty once the course has been deleted.
void CourseDetailViewController::initCourceData() {
    const std::string owner =
        userid.empty() ? kit::UserDefaults::standard().stringForKey(timetable::kUserIdNumber).value_or("")
                       : userid;
    courceTimeArry = CourceDataService::selectCourceTimeByID(courseID, owner, ObjectStore::context());
}

void CourseDetailViewController::recicevUplpadUI() {
    initCourceData();
    myTableView->reloadData();
    // The name and teacher may have been edited too: the top shows what is stored now.
    if (topView) {
        // createTopView adds a new view and overwrites topView, so the old one must leave the
        // screen first or both would lie on top of each other.
        topView->removeFromSuperview();
        createTopView();
    }
}

void CourseDetailViewController::editClick() {
    if (courceTimeArry.empty()) {
        return; // nothing of the course is left to edit
    }
    auto editor = kit::create<CourseCreateViewControllerTest>();
    // The editor works on copies, so changes that are given up there do not show up in this
    // screen's list.
    for (const auto& slot : courceTimeArry) {
        editor->shiduanArray.push_back(copySlot(*slot));
    }
    // Name and teacher are repeated in the slot records, so the first one speaks for the course.
    // Setting courseId is what puts the editor in modify mode. All of this has to be set before
    // the push, because the editor fills its text fields when its view loads.
    editor->teacherName = courceTimeArry.front()->teacherName.value_or("");
    editor->coureName = courceTimeArry.front()->coursename.value_or("");
    editor->courseId = courseID;
    editor->coursetimeId = ctid;
    editor->remarkText = remark;
    if (auto navigation = navigationController()) {
        navigation->pushViewController(editor, true);
    }
}

void CourseDetailViewController::createTopView() {
    const double w = kit::Screen::main().bounds().width();
    topView = kit::create<kit::View>(kit::Rect(0, 0, w, 80));
    topView->setBackgroundColor(detailHex("#b5e3de"));
    // Without slots there is no record to take the names from: the title then says that the course
    // is deleted and the teacher stays empty.
    const auto first = courceTimeArry.empty() ? nullptr : courceTimeArry.front();
    auto name = kit::create<kit::Label>(kit::Rect(15, 10, w - 15, 20));
    name->setFont(kit::Font::systemFont(18));
    name->setTextColor(detailHex("666666"));
    name->setAdjustsFontSizeToFitWidth(true);
    name->setText(first ? first->coursename.value_or("") : std::string("课程已删除"));
    topView->addSubview(name);
    auto person = kit::create<kit::ImageView>(kit::Rect(13, 40, 25, 23));
    person->setImage(kit::Image::named("people_login"));
    person->contentMode = kit::ContentMode::ScaleAspectFit;
    topView->addSubview(person);
    auto teacher = kit::create<kit::Label>(kit::Rect(40, 42, w - 55, 30));
    teacher->setFont(kit::Font::systemFont(18));
    teacher->setTextColor(detailHex("999999"));
    teacher->setText(first ? first->teacherName.value_or("") : std::string());
    topView->addSubview(teacher);
    view()->addSubview(topView);
}

bool CourseDetailViewController::hasRemark() const {
    return !Formatter::isNullOrEmpty(kit::Value(remark));
}

std::size_t CourseDetailViewController::numberOfSectionsInTableView(kit::TableView&) {
    // The remark's section index equals the number of slots. With three slots and a remark there
    // are four sections: 0 to 2 for the slots, 3 for the remark. The header and cell methods rely
    // on this.
    return courceTimeArry.size() + (hasRemark() ? 1 : 0);
}

std::optional<double> CourseDetailViewController::heightForHeaderInSection(kit::TableView&,
                                                                           std::size_t section) {
    // Headers with a caption are 25 high, the others are plain gaps of 5. Three slots and a remark
    // give 25, 5, 5, 25.
    if (section == 0 || (hasRemark() && section == courceTimeArry.size())) {
        return 25;
    }
    return 5;
}

std::shared_ptr<kit::View> CourseDetailViewController::viewForHeaderInSection(kit::TableView& table,
                                                                              std::size_t section) {
    const double w = kit::Screen::main().bounds().width();
    // heightForHeaderInSection returns a value on both of its paths, so it can be dereferenced
    // without a check.
    auto header = kit::create<kit::View>(kit::Rect(0, 0, w, *heightForHeaderInSection(table, section)));
    header->setBackgroundColor(detailHex("#e3e1e2"));
    std::string text;
    // The remark is tested before section 0: when no slots are left, section 0 is the remark's
    // section and needs its caption.
    if (hasRemark() && section == courceTimeArry.size()) {
        text = "  课程备注";
    } else if (section == 0) {
        text = "  课程信息";
    }
    if (!text.empty()) {
        auto label = kit::create<kit::Label>(kit::Rect(0, 0, w - 15, 25));
        label->setFont(kit::Font::systemFont(17));
        label->setTextColor(detailHex("666666"));
        label->setText(text);
        header->addSubview(label);
    }
    return header;
}

std::shared_ptr<kit::TableViewCell>
CourseDetailViewController::cellForRowAtIndexPath(kit::TableView&, const kit::IndexPath& path) {
    const double w = kit::Screen::main().bounds().width();
    const double h = 80;
    auto cell = kit::create<kit::TableViewCell>(kit::TableViewCellStyle::Default, "CourseDetailCell");
    cell->selectionStyle = kit::TableViewCellSelectionStyle::None;
    auto content = cell->contentView();
    // Must come before the list is indexed: the remark's section lies one past the last slot.
    if (path.section >= courceTimeArry.size()) {
        auto remarkView = kit::create<kit::TextView>(kit::Rect(0, 0, w, h));
        remarkView->setText(remark);
        remarkView->setFont(kit::Font::systemFont(15));
        // The remark is for reading only here; it is changed in the editor.
        remarkView->userInteractionEnabled = false;
        content->addSubview(remarkView);
        return cell;
    }
    const auto& slot = *courceTimeArry[path.section];
    auto back = kit::create<kit::ImageView>(kit::Rect(0, 0, 80, h));
    back->setImage(kit::Image::named("cource_detail_cell_back"));
    content->addSubview(back);
    auto day = detailLabel(kit::Rect(0, 0, 80, 20), kit::format("周  %@", kit::Value(slot.day)), "666666");
    // The label is shrunk to its text first, because the centre is worked out from its real
    // height. With a height of 18 the centre is 40 - 5 - 9 = 26, so the text ends at 35, 5 above
    // the middle of the cell.
    day->sizeToFit();
    day->setCenter(kit::Point(40, h / 2 - 5 - day->frame().height() / 2));
    content->addSubview(day);
    auto periods =
        detailLabel(kit::Rect(0, 0, 80, 20),
                    kit::format("%@-%@节", kit::Value(slot.begin), kit::Value(slot.end)), "666666");
    periods->sizeToFit();
    // Uses the full height, not half: with 18 the centre is 40 + 5 + 18 = 63 and the text runs
    // from 54 to 72.
    periods->setCenter(kit::Point(40, h / 2 + 5 + periods->frame().height()));
    content->addSubview(periods);
    // A long list of weeks (odd weeks of the whole term) takes a second line.
    auto weeks = detailLabel(kit::Rect(90, 0, w - 95, h / 2),
                             CourceWeekTool::getWeekStr(CourceWeekTool::split(slot.weeks)), "666666");
    // Weeks without neighbours cannot be joined, so 1,3,5,7 keeps its full length. The text has no
    // spaces to break at, hence the wrapping by character.
    weeks->setNumberOfLines(2);
    weeks->setLineBreakMode(kit::LineBreakMode::CharWrap);
    content->addSubview(weeks);
    // Lies at y 39 between the weeks in the upper half and the place in the lower half, and starts
    // at x 80, where the picture ends.
    auto line = kit::create<kit::View>(kit::Rect(80, h / 2 - 1, w - 80, 1));
    line->setBackgroundColor(kit::Color::lightGrayColor().withAlpha(0.2));
    content->addSubview(line);
    content->addSubview(detailLabel(kit::Rect(90, h / 2, w - 95, h / 2),
                                    kit::format("地点：%@", kit::Value(slot.classrome)), "999999"));
    return cell;
}

} // namespace pellak
