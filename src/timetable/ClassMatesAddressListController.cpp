/*
 * Lists the classmates of the stored class number by initial and opens the timetable of the one
 * tapped. A tap prepares a grid screen in vc; createCourse fetches the timetable, files it in the
 * local store under the classmate's id and only then pushes the grid. importClassmate starts from
 * a grid: it asks the server to import the classmate's courses, fetches the user's own list afresh
 * and files that under the user's id. Both paths write through storeTimetable.
 */
#include "timetable/ClassMatesAddressListController.h"

#include "CoreLib/ChineseString.h"
#include "CoreLib/Color+Custom.h"
#include "CoreLib/ViewController+HUD.h"
#include "Entity/ClassMatesVO.h"
#include "Entity/CourceVO.h"
#include "base/Gates.h"
#include "kit/foundation/Format.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/ui/Gestures.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TableViewCell.h"
#include "net/PortAPI+Course.h"
#include "store/CourceDataService.h"
#include "store/ObjectStore.h"
#include "timetable/CulumScheduleViewController.h"
#include "timetable/EduCourseLeadingTool.h"
#include "timetable/TimetableNames.h"
#include "widgets/MyMBProgressHUD.h"

#include <algorithm>

namespace pellak {

using namespace timetable;

// Flattens courses into one entry per time slot, each repeating its course's name, teacher and
// remarks: a course with three slots gives three entries. Null courses are skipped and a course
// without slots leaves nothing. The entries go to replaceCourceTimes in one call, and an empty
// list is passed on too. It uses the main thread's context, so call it there.
bool ClassMatesAddressListController::storeTimetable(const std::string& owner,
                                                     const std::vector<std::shared_ptr<CourceVO>>& courses) {
    std::vector<CourceDataService::SlotOfCourse> slots;
    for (const auto& course : courses) {
        if (!course) {
            continue;
        }
        for (const auto& slot : course->coursetime) {
            slots.push_back(
                {slot, course->coursename, course->teacherName, course->teacherid, course->remarks, {}});
        }
    }
    return CourceDataService::replaceCourceTimes(owner, slots, ObjectStore::context());
}

void ClassMatesAddressListController::loadView() {
    edgesForExtendedLayout = kit::RectEdgeNone;
    const auto screen = kit::Screen::main().bounds();
    auto root = kit::create<kit::View>(kit::Rect(0, 0, screen.width(), screen.height() - 64));
    root->setBackgroundColor(kit::Color::whiteColor());
    tableview = kit::create<kit::TableView>(root->bounds());
    tableview->setHidden(true);
    root->addSubview(tableview);
    setView(root);
}

void ClassMatesAddressListController::viewDidLoad() {
    BSViewController::viewDidLoad();
    setTitle(std::string(kTitle));
    tableview->setDataSource(sharedAs<ClassMatesAddressListController>());
    tableview->setDelegate(sharedAs<ClassMatesAddressListController>());
    initData();
}

// Runs on loading and again when the failure message is tapped. The sections are emptied first
// because the failure handler shows its message only when there are none, and must not judge by an
// earlier list.
void ClassMatesAddressListController::initData() {
    LetterResultArr.clear();
    const auto classId = kit::UserDefaults::standard().stringForKey(kUserClassNumber);
    PortAPI::getClassmatesList(
        *this, classId,
        kit::weakly(
            sharedAs<ClassMatesAddressListController>(),
            [](ClassMatesAddressListController& self,
               const std::vector<std::shared_ptr<ClassMatesVO>>& mates) { self.showClassmates(mates); }),
        kit::weaklyAfter([] { MyMBProgressHUD::hidden(); }, sharedAs<ClassMatesAddressListController>(),
                         [](const std::shared_ptr<ClassMatesAddressListController>& self,
                            const PortAPI::Failure& failure) {
                             // A network failure gets no toast from here, but the message that can
                             // be tapped to retry appears for either kind while the list is empty.
                             if (!failure.isNetworkFailure()) {
                                 HUD::showToast(self, failure.text());
                             }
                             if (self->LetterResultArr.empty()) {
                                 self->showState(kListFailed, true);
                             }
                         }));
}

// Keeps at most one message on screen: the old label goes before anything else, so a null text
// simply clears it. Without a loaded view there is nothing to put a label in.
void ClassMatesAddressListController::showState(const char* text, bool failed) {
    if (stateView) {
        stateView->removeFromSuperview();
        stateView = nullptr;
    }
    if (!text || !isViewLoaded()) {
        return;
    }
    const auto bounds = view()->bounds();
    auto label = kit::create<kit::Label>(kit::Rect(20, bounds.height() / 3, bounds.width() - 40, 44));
    label->setText(std::string(text));
    label->setTextAlignment(kit::TextAlignment::Center);
    label->setNumberOfLines(0);
    label->setFont(kit::Font::systemFont(15));
    label->setTextColor(kit::Color::lightGrayColor());
    if (failed) {
        // Labels ignore touches unless this is set, so only the failure message can be tapped. Its
        // handler holds the controller weakly, because the controller keeps the label in stateView
        // and a strong hold would form a cycle.
        label->userInteractionEnabled = true;
        label->addGestureRecognizer(kit::create<kit::TapGestureRecognizer>(
            kit::weakly(sharedAs<ClassMatesAddressListController>(),
                        [](ClassMatesAddressListController& self, kit::GestureRecognizer&) {
                            self.showState(nullptr, false);
                            self.initData();
                        })));
    }
    view()->addSubview(label);
    stateView = label;
}

void ClassMatesAddressListController::showClassmates(
    const std::vector<std::shared_ptr<ClassMatesVO>>& mates) {
    std::vector<std::pair<std::string, Row>> keyed; // sort key, row
    for (const auto& mate : mates) {
        // A classmate without a userid is left out even when named, since a tap needs the id to
        // fetch the timetable and to file it.
        if (!mate || !mate->name || !mate->userid) {
            continue;
        }
        const auto sorted = ChineseString::ReturnSortChineseArrar(kit::Array{kit::Value(*mate->name)});
        const std::string cleaned = sorted.empty() ? std::string() : sorted.front().string;
        const std::string key = sorted.empty() ? std::string() : sorted.front().pinYin;
        // A name empty after cleaning still has its row, under "#".
        const std::string letter = key.empty() ? "#" : key.substr(0, 1);
        keyed.push_back(
            {key.empty() ? "#" : key, Row{cleaned.empty() ? *mate->name : cleaned, letter, mate}});
    }
    // Equal keys keep the order received. # sorts before letters in ASCII, so its section precedes
    // theirs.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    indexArray.clear();
    LetterResultArr.clear();
    for (auto& [key, row] : keyed) {
        // Sorted keys put equal letters next to each other, so only the last title needs a look:
        // letters #, L, L, Z make three sections of one, two and one rows. The letter is read
        // before the row is moved away below.
        if (indexArray.empty() || indexArray.back() != row.letter) {
            indexArray.push_back(row.letter);
            LetterResultArr.emplace_back();
        }
        LetterResultArr.back().push_back(std::move(row));
    }
    tableview->reloadData();
    tableview->setHidden(LetterResultArr.empty());
    // With rows, the null text also takes away a message left from an earlier attempt. An empty
    // list is a valid answer, so its message cannot be tapped to retry.
    showState(LetterResultArr.empty() ? kNoClassmates : nullptr, false);
}

std::size_t ClassMatesAddressListController::numberOfRowsInSection(kit::TableView&, std::size_t section) {
    return section < LetterResultArr.size() ? LetterResultArr[section].size() : 0;
}

std::shared_ptr<kit::TableViewCell>
ClassMatesAddressListController::cellForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& path) {
    auto cell = table.dequeueReusableCellWithIdentifier("Cell");
    if (!cell) {
        cell = kit::create<kit::TableViewCell>(kit::TableViewCellStyle::Default, "Cell");
    }
    cell->setAccessoryType(kit::TableViewCellAccessoryType::DisclosureIndicator);
    cell->selectionStyle = kit::TableViewCellSelectionStyle::None;
    if (path.section < LetterResultArr.size() && path.row < LetterResultArr[path.section].size()) {
        cell->textLabel()->setText(LetterResultArr[path.section][path.row].name);
    }
    return cell;
}

std::shared_ptr<kit::View> ClassMatesAddressListController::viewForHeaderInSection(kit::TableView&,
                                                                                   std::size_t section) {
    const double w = kit::Screen::main().bounds().width();
    auto label = kit::create<kit::Label>(kit::Rect(0, 0, w, 30));
    label->setBackgroundColor(Custom::colorWithHexString(kit::Value("f7f7f7")));
    label->setFont(kit::Font::systemFont(15));
    label->setTextColor(Custom::colorWithHexString(kit::Value("999999")));
    // The label itself is the header view, so the two spaces serve as its left margin.
    label->setText(section < indexArray.size() ? "  " + indexArray[section] : std::string());
    return label;
}

void ClassMatesAddressListController::didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& path) {
    if (!isConnectNet()) {
        return;
    }
    if (path.section >= LetterResultArr.size() || path.row >= LetterResultArr[path.section].size()) {
        return;
    }
    const Row& row = LetterResultArr[path.section][path.row];
    // A new grid is made for each accepted tap and fully set up before the request goes out,
    // because the reply handler only pushes it. classMatesId is the same id createCourse files the
    // slots under.
    vc = kit::create<CulumScheduleViewController>();
    vc->isClassMates = true;
    vc->bNeddHiddenImport = true;
    vc->classMatesId = row.mate->userid.value_or("");
    vc->classMatesName = row.name;
    createCourse(row.mate, row.name);
}

void ClassMatesAddressListController::createCourse(const std::shared_ptr<ClassMatesVO>& mate,
                                                   const std::string&) {
    const std::string mateId = mate->userid.value_or("");
    MyMBProgressHUD::show(std::string(kWait));
    // Success has two steps: filing, which needs no controller, then the push. In this order the
    // timetable is in the store before the grid comes up. A reply without a timetable is filed as
    // an empty list.
    PortAPI::lookClassmatesList(
        *this, mateId,
        kit::weaklyAfter(
            [mateId](const std::shared_ptr<ClassMatesCouserListVO>& timetable) {
                // Fetched first, filed after: a failed fetch keeps the copy the user had.
                storeTimetable(mateId,
                               timetable ? timetable->courseArray : std::vector<std::shared_ptr<CourceVO>>{});
                MyMBProgressHUD::hidden();
            },
            sharedAs<ClassMatesAddressListController>(),
            [](ClassMatesAddressListController& self, const std::shared_ptr<ClassMatesCouserListVO>&) {
                auto navigation = self.navigationController();
                if (navigation && self.vc) {
                    navigation->pushViewController(self.vc, true);
                }
            }),
        kit::weaklyAfter([] { MyMBProgressHUD::hidden(); }, sharedAs<ClassMatesAddressListController>(),
                         [](const std::shared_ptr<ClassMatesAddressListController>& self,
                            const PortAPI::Failure& failure) {
                             if (!failure.isNetworkFailure()) {
                                 HUD::showToast(self, failure.text());
                             }
                         }));
}

void ClassMatesAddressListController::bsBackAction() {
    if (auto navigation = navigationController()) {
        const auto& stack = navigation->viewControllers();
        // Index 0 is the root, so stack[1] is the screen just above it. If that is a grid, its
        // classmate flag is cleared before the base class handles the way back; another type makes
        // the cast null and is left alone.
        if (stack.size() > 1) {
            if (auto grid = std::dynamic_pointer_cast<CulumScheduleViewController>(stack[1])) {
                grid->isClassMates = false;
            }
        }
    }
    BSViewController::bsBackAction();
}

// Works in stages, each begun only when the one before succeeded: the permission check, the import
// on the server, and a fresh query of the user's own courses, which are then stored. Local rows
// change only at the last stage, so an earlier failure leaves them as they were.
void ClassMatesAddressListController::importClassmate(
    const std::shared_ptr<CulumScheduleViewController>& grid, const std::string& mateId) {
    if (!PrivillgateTool::judgeAuthenWithEduCourse(EduCourseLeadingTool::courseAuthed(), grid)) {
        return;
    }
    MyMBProgressHUD::show(std::string("正在导入"));
    std::weak_ptr<CulumScheduleViewController> weak = grid;
    PortAPI::leadingInClassmatesList(
        *grid, mateId,
        [weak] {
            auto grid = weak.lock();
            // With the grid gone no second request starts, so no later callback would take the HUD
            // down.
            if (!grid) {
                MyMBProgressHUD::hidden();
                return;
            }
            PortAPI::querySingleCource(
                *grid,
                kit::weaklyAfter(
                    [](const std::vector<std::shared_ptr<CourceVO>>& courses) {
                        // Filed before the next step posts the notification, so a listener that
                        // reads the store finds the new courses.
                        storeTimetable(CulumScheduleViewController::userId(), courses);
                        kit::UserDefaults::standard().setBool(false, kShowImageCourse);
                        MyMBProgressHUD::hidden();
                    },
                    grid,
                    [](const std::shared_ptr<CulumScheduleViewController>& grid,
                       const std::vector<std::shared_ptr<CourceVO>>&) {
                        auto navigation = grid->navigationController();
                        if (!navigation) {
                            return;
                        }
                        const auto stack = navigation->viewControllers();
                        HUD::showToast(grid, std::string("导入成功"));
                        // Root, own grid, classmate list and this grid make four entries, and
                        // stack[1] is the grid to return to. With root, list and this grid the
                        // cast gives null. With just two entries stack[1] would be this grid
                        // itself, which the size check rules out.
                        std::shared_ptr<CulumScheduleViewController> own =
                            stack.size() > 2
                                ? std::dynamic_pointer_cast<CulumScheduleViewController>(stack[1])
                                : nullptr;
                        if (own) {
                            // Cleared before the notification and the pop, so the grid no longer
                            // counts as a classmate's when either reaches it.
                            own->isClassMates = false;
                            kit::NotificationCenter::defaultCenter().post(kUpdateCoureceMainNotify);
                            navigation->popToViewController(own, true);
                        } else {
                            // Opened without the user's own grid below: show the user's timetable here.
                            grid->isClassMates = false;
                            grid->iAmNotYourClassMates();
                            kit::NotificationCenter::defaultCenter().post(kUpdateCoureceMainNotify);
                        }
                    }),
                kit::weaklyAfter([] { MyMBProgressHUD::hidden(); }, grid,
                                 [](const std::shared_ptr<CulumScheduleViewController>& grid,
                                    const PortAPI::Failure& failure) {
                                     if (!failure.isNetworkFailure()) {
                                         HUD::showToast(grid, std::to_string(failure.value.integerValue()));
                                     }
                                 }));
        },
        kit::weaklyAfter([] { MyMBProgressHUD::hidden(); }, grid,
                         [](const std::shared_ptr<CulumScheduleViewController>& grid,
                            const PortAPI::Failure& failure) { HUD::showToast(grid, failure.text()); }));
}

} // namespace pellak
