/*
 * Builds two lists of ways to fill a timetable: the settings page, which also clears it, and a
 * chooser laid over the whole screen. In both, the import row appears if
 * EduCourseLeadingTool::canImport() agrees, so rows are known by choice numbers and not by
 * position: 1 import, 2 classmate, 3 create. The settings page acts on a choice itself in
 * courceHandele, while the chooser hands it to its delegate. Handlers that outlive the call hold
 * their object weakly, since the views that store them belong to that same object.
 */
#include "timetable/CourceSettingController.h"

#include "CoreLib/Color+Custom.h"
#include "CoreLib/MessageAlert.h"
#include "CoreLib/ViewController+HUD.h"
#include "Entity/ConfigureVO.h"
#include "base/Gates.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Animation.h"
#include "kit/ui/Button.h"
#include "kit/ui/EscapeKey.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Switch.h"
#include "net/PortAPI+Course.h"
#include "store/CourceDataService.h"
#include "store/ObjectStore.h"
#include "timetable/ClassMatesAddressListController.h"
#include "timetable/CourseCreateViewControllerTest.h"
#include "timetable/CulumScheduleViewController.h"
#include "timetable/EduCourseLeadingTool.h"
#include "timetable/TimetableNames.h"
#include "util/PellakUitlCommon.h"
#include "widgets/MyMBProgressHUD.h"

namespace pellak {

using namespace timetable;

namespace {

// Callers pass the digits both with and without a leading "#", so the parser behind this has to
// take either form.
kit::Color settingHex(const char* text) {
    return Custom::colorWithHexString(kit::Value(text));
}

// Height of one row; rows are placed 51 apart, and the spare unit lets the grey root show through
// as a divider.
constexpr double kSettingRow = 50;

} // namespace

// The root is sized by hand from the screen, 64 short of its full height; viewDidLoad takes its
// row width from this view.
void CourceSettingController::loadView() {
    edgesForExtendedLayout = kit::RectEdgeNone;
    const auto screen = kit::Screen::main().bounds();
    const double w = screen.width();
    auto root = kit::create<kit::View>(kit::Rect(0, 0, w, screen.height() - 64));
    root->setBackgroundColor(settingHex("#f2f2f2"));
    setView(root);
}

bool CourceSettingController::judgeEduSystem() const {
    return EduCourseLeadingTool::canImport();
}

void CourceSettingController::viewDidLoad() {
    BSViewController::viewDidLoad();
    setTitle(std::string(kTitle));
    const double w = view()->bounds().width();
    // There may be no entry for the user type, or an entry without a course; both leave picture
    // false, and the import row then gets the plain title and an arrow.
    const auto entry = JudgeIsHaveEduTool::returnEduVOByUserType();
    const auto course = entry ? entry->course : nullptr;
    const bool picture = course && course->type == "1";
    const bool edu = judgeEduSystem();
    // The action travels with the title because a row's index shifts when the import row is left
    // out: "导入同学课表" is second with it and first without it, yet its action is 2 both times.
    struct RowSpec {
        std::string title;
        int action; // 1 edu, 2 classmate, 3 create, 4 clear
    };
    std::vector<RowSpec> rows;
    if (edu) {
        rows.push_back({picture ? "以图片形式显示课程表" : "从教务系统导入", 1});
    }
    rows.push_back({"导入同学课表", 2});
    rows.push_back({"自己创建课程", 3});
    rows.push_back({"清空课程表", 4});
    // With four rows the tops fall at 15, 66, 117 and 168; without the import row the list simply
    // ends one row earlier.
    double y = 15;
    for (const auto& row : rows) {
        auto button = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(0, y, w, kSettingRow));
        button->setBackgroundColor(kit::Color::whiteColor());
        auto label = kit::create<kit::Label>(kit::Rect(15, 0, w - 90, kSettingRow));
        label->setText(row.title);
        label->setFont(kit::Font::systemFont(16));
        label->setTextColor(settingHex(row.action == 4 ? "ff686d" : "333333"));
        // The label covers most of the button, so it must let touches through for the row to react
        // to a tap on its text.
        label->userInteractionEnabled = false;
        button->addSubview(label);
        const int action = row.action;
        // In the picture case the row carries a switch and gets no tap target of its own; the
        // switch alone reacts. The switch starts from the stored kShowImageCourse setting.
        if (action == 1 && picture) {
            switchBtn = kit::create<kit::Switch>(kit::Rect(w - 66, (kSettingRow - 31) / 2, 51, 31));
            switchBtn->setOn(kit::UserDefaults::standard().boolForKey(kShowImageCourse));
            switchBtn->addTarget(
                kit::ControlEventValueChanged,
                kit::weakly(sharedAs<CourceSettingController>(),
                            [](CourceSettingController& self, kit::Control&) { self.clickSwitch(); }));
            button->addSubview(switchBtn);
            button->userInteractionEnabled = true;
            leadingEduBtn = button;
        } else {
            auto arrow = kit::create<kit::ImageView>(kit::Rect(w - 27, (kSettingRow - 22) / 2, 12, 22));
            arrow->setImage(kit::Image::named("checkGay"));
            arrow->userInteractionEnabled = false;
            button->addSubview(arrow);
            if (action == 1) {
                leadingEduBtn = button;
                arrowImageV = arrow;
            }
            // The action is captured by value, as the handler runs long after this loop's
            // variables are gone.
            button->addTarget(kit::ControlEventTouchUpInside,
                              kit::weakly(sharedAs<CourceSettingController>(),
                                          [action](CourceSettingController& self, kit::Control&) {
                                              // Clearing goes straight to its confirmation and
                                              // skips the authentication check that courceHandele
                                              // makes for choices 1 and 2.
                                              if (action == 4) {
                                                  self.clearCourceData();
                                              } else {
                                                  self.courceHandele(action);
                                              }
                                          }));
        }
        view()->addSubview(button);
        y += kSettingRow + 1;
    }
}

// Creating a course by hand is handled before the authentication check and so works without it;
// importing and taking a classmate's timetable must pass it first. A number outside 1 to 3 does
// nothing beyond that check.
void CourceSettingController::courceHandele(int choice) {
    auto navigation = navigationController();
    if (choice == 3) {
        if (navigation) {
            navigation->pushViewController(kit::create<CourseCreateViewControllerTest>(), true);
        }
        return;
    }
    auto self = sharedAs<CourceSettingController>();
    if (!PrivillgateTool::judgeAuthenWithEduCourse(EduCourseLeadingTool::courseAuthed(), self)) {
        return;
    }
    if (choice == 2) {
        if (navigation) {
            navigation->pushViewController(kit::create<ClassMatesAddressListController>(), true);
        }
        return;
    }
    if (choice == 1) {
        EduCourseLeadingTool::confirmAndImport(self);
    }
}

// Nothing is deleted until the user confirms. The confirm button's first step needs just the alert
// and closes it; the second needs this controller and starts the clearing.
void CourceSettingController::clearCourceData() {
    MessageAlert::alert()
        ->setTitle(kWarmTip)
        ->setMessage("确定清空课程表信息?")
        ->addButton(kCancel, nullptr, MessageAlert::ButtonRole::Cancel)
        ->addButton(kConfirm,
                    kit::weaklyAfter(
                        [](MessageAlert& alert) { alert.dismiss(); }, sharedAs<CourceSettingController>(),
                        [](CourceSettingController& self, MessageAlert&) { self.clearDataAndWeb(); }))
        ->show();
}

// The server is cleared first and the local store in its success callback, so a failed request
// leaves the local timetable as it was. Each callback hides the progress display opened here; a
// new exit path has to do the same or it stays up.
void CourceSettingController::clearDataAndWeb() {
    MyMBProgressHUD::show(std::string("清空中"));
    std::weak_ptr<CourceSettingController> weak = sharedAs<CourceSettingController>();
    PortAPI::cleanSingleRemind(
        *this,
        [weak] {
            // This stands outside the lock on purpose of order: the server's copy is already
            // cleared, so the local one must go even if the user has left the page. The controller
            // is needed for the toast alone.
            CourceDataService::deleteAllCourceTime(ObjectStore::context());
            if (auto self = weak.lock()) {
                HUD::showToast(self, std::string("清空成功"));
            }
            MyMBProgressHUD::hidden();
        },
        [weak](const PortAPI::Failure& failure) {
            if (auto self = weak.lock()) {
                HUD::showToast(self, failure.text());
            }
            MyMBProgressHUD::hidden();
        });
}

// Passes the switch itself along, so the tool can read its new position.
void CourceSettingController::clickSwitch() {
    EduCourseLeadingTool::leadingEduCouse(switchBtn, sharedAs<kit::ViewController>());
}

// ---- CourseSourceView --------------------------------------------------------------------------

bool CourseSourceView::judgeEduSystem() {
    return EduCourseLeadingTool::canImport();
}

// Lays a full-screen backdrop button with a centred white box of 60-high rows on it: the heading,
// then the sources. With the import row there are four entries and the box is 240 high, otherwise
// three and 180.
void CourseSourceView::didCreate() {
    kit::View::didCreate();
    const auto screen = kit::Screen::main().bounds();
    setFrame(screen);
    const double s = screen.width();
    const bool edu = judgeEduSystem();
    const auto entry = JudgeIsHaveEduTool::returnEduVOByUserType();
    const int mode = JudgeIsHaveEduTool::isPictureEduCourse(entry ? entry->course : nullptr);
    // The heading takes index 0, so the sources start at index 1; selectSource counts on this.
    sourceArr = {kHeading};
    if (edu) {
        sourceArr.push_back(mode == 2 ? "查看图片课表" : "教务系统导入");
    }
    sourceArr.push_back("同学课表导入");
    sourceArr.push_back("自己创建");
    const double rows = static_cast<double>(sourceArr.size());
    middleView = kit::create<kit::View>(kit::Rect(0, 0, s - 10, 60 * rows));
    middleView->setCenter(kit::Point(s / 2, (screen.height() - 64) / 2));
    middleView->setBackgroundColor(kit::Color::whiteColor());
    PellakUitlCommon::setFlat(middleView, 3, kit::Color::whiteColor(), 0);
    for (std::size_t i = 0; i < sourceArr.size(); ++i) {
        auto row = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(0, 60 * i, s - 10, 60));
        row->setBackgroundColor(kit::Color::whiteColor());
        row->setTitle(sourceArr[i]);
        row->setTitleColor(kit::Color::blackColor());
        row->tag = kFirstRowTag + static_cast<int>(i);
        // Just the sources get a handler and an arrow; the heading is a button too, but with
        // touches switched off.
        if (i > 0) {
            const int tag = row->tag;
            row->addTarget(
                kit::ControlEventTouchUpInside,
                kit::weakly(sharedAs<CourseSourceView>(),
                            [tag](CourseSourceView& self, kit::Control&) { self.selectSource(tag); }));
            auto arrow = kit::create<kit::ImageView>(kit::Rect(0, 0, 12, 22));
            arrow->setImage(kit::Image::named("checkGay"));
            arrow->setCenter(kit::Point(s - 10 - 14, 30));
            arrow->userInteractionEnabled = false;
            row->addSubview(arrow);
        } else {
            row->userInteractionEnabled = false;
        }
        // The last row gets no line, as the box ends there.
        if (i + 1 < sourceArr.size()) {
            auto line = kit::create<kit::View>(kit::Rect(10, 59, s - 30, 1));
            line->setBackgroundColor(kit::Color::lightGrayColor().withAlpha(0.2));
            row->addSubview(line);
        }
        middleView->addSubview(row);
    }
    // The backdrop is itself the button that closes the chooser, and the box lies inside it, so a
    // tap beside the box reaches removeView.
    backView = kit::create<kit::Button>(kit::ButtonType::Custom, screen);
    backView->setBackgroundColor(kit::Color(0.5, 0.5, 0.5, 0.7));
    backView->addTarget(kit::ControlEventTouchUpInside,
                        kit::weakly(sharedAs<CourseSourceView>(),
                                    [](CourseSourceView& self, kit::Control&) { self.removeView(); }));
    backView->addSubview(middleView);
    addSubview(backView);
    // Escape closes the chooser, as a tap beside its rows does.
    kit::markOverlay(
        *this, kit::weakly(sharedAs<CourseSourceView>(), [](CourseSourceView& self) { self.removeView(); }));
}

// Turns a row tag into a choice number. With the import row, tags 8964, 8965 and 8966 give 1, 2
// and 3; without it, 8964 and 8965 are raised by one to 2 and 3. The import check is asked again
// here, so its answer must match the one didCreate laid the rows by. The chooser is not closed
// here; that is left to the delegate.
void CourseSourceView::selectSource(int tag) {
    const int choice = tag - kFirstRowTag + (judgeEduSystem() ? 0 : 1);
    if (auto listener = delegate.lock()) {
        listener->courseSelectViewDidSelectCourse(choice);
    }
}

// Fades for half a second, then takes the views out and last tells the delegate to reload, so the
// reload meets a screen without the chooser. Code that needs the chooser gone must wait for that
// call, not for this method's return.
void CourseSourceView::removeView() {
    kit::View::animate(0.5, 0, kit::AnimationOptionCurveLinear,
                       kit::weakly(sharedAs<CourseSourceView>(),
                                   [](CourseSourceView& self) {
                                       self.backView->setAlpha(0);
                                       self.middleView->setAlpha(0);
                                       self.setAlpha(0.2);
                                   }),
                       kit::weakly(sharedAs<CourseSourceView>(), [](CourseSourceView& self, bool) {
                           self.backView->removeFromSuperview();
                           self.middleView->removeFromSuperview();
                           self.removeFromSuperview();
                           if (auto listener = self.delegate.lock()) {
                               listener->reloadCulumSchedule();
                           }
                       }));
}

} // namespace pellak
