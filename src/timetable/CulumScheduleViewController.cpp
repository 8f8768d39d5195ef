/*
 * Runs the weekly timetable screen: course slots come from the store or the server, are grouped
 * into items and reach the scrolling grid as coloured blocks. Most redraws travel by notification:
 * fetched courses, a picked week or a return to the screen post kUpdateCoureceMainNotify, and
 * updateCoureceMain rebuilds courseDataArray from the stored rows. selectZoushuWeek and
 * displayedOwner decide which rows are read, and timeArray has to fill the week lists before the
 * header or title can use them. viewWillAppear chooses between a classmate's grid, the user's own
 * grid and the saved picture.
 */
#include "timetable/CulumScheduleViewController.h"

#include "CoreLib/Color+Custom.h"
#include "CoreLib/MessageAlert.h"
#include "CoreLib/ViewController+HUD.h"
#include "Entity/CourceVO.h"
#include "base/Gates.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/FileManager.h"
#include "kit/foundation/Format.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Sandbox.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Animation.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/EscapeKey.h"
#include "kit/ui/Gestures.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TableViewCell.h"
#include "net/PortAPI+Course.h"
#include "store/CourceDataService.h"
#include "store/ObjectStore.h"
#include "timetable/ClassMatesAddressListController.h"
#include "timetable/CourceSettingController.h"
#include "timetable/CourceThemeService.h"
#include "timetable/CourseCreateViewControllerTest.h"
#include "timetable/CourseDetailViewController.h"
#include "timetable/CulumGlobal.h"
#include "timetable/EduCourseLeadingTool.h"
#include "timetable/ThemeController.h"
#include "timetable/TimetableNames.h"
#include "widgets/MyMBProgressHUD.h"

#include <algorithm>

namespace pellak {

using namespace timetable;

namespace {

constexpr double kImportBarHeight = 44;

// Holds the grids weakly, so being registered does not keep a closed screen alive. viewDidLoad
// adds entries and liveTimetableGrids drops the expired ones.
std::vector<std::weak_ptr<CulumScheduleViewController>>& gridRegistry() {
    static std::vector<std::weak_ptr<CulumScheduleViewController>> grids;
    return grids;
}

kit::Color gridScreenHex(const char* text) {
    return Custom::colorWithHexString(kit::Value(text));
}

// Gives the course that stands for an item's title, place and colour. A group must not be empty,
// since front() on an empty vector is undefined; updateCoureceMain stores a vector only for two or
// more courses.
const CourseVO& firstOf(const CulumScheduleViewController::Item& item) {
    if (const auto* one = std::get_if<CourseVO>(&item)) {
        return *one;
    }
    return std::get<std::vector<CourseVO>>(item).front();
}

} // namespace

// Clears expired entries first, then locks the rest. The returned pointers own their grids, so a
// caller that keeps the list also keeps those screens alive.
std::vector<std::shared_ptr<CulumScheduleViewController>> liveTimetableGrids() {
    std::vector<std::shared_ptr<CulumScheduleViewController>> live;
    auto& grids = gridRegistry();
    grids.erase(std::remove_if(grids.begin(), grids.end(), [](const auto& weak) { return weak.expired(); }),
                grids.end());
    for (const auto& weak : grids) {
        if (auto grid = weak.lock()) {
            live.push_back(grid);
        }
    }
    return live;
}

std::string CulumScheduleViewController::userId() {
    return kit::UserDefaults::standard().stringForKey(kUserIdNumber).value_or("");
}

// Rows are selected by this id, so isClassMates and classMatesId must be set before a load.
// Writing fetched courses uses userId() instead, which keeps a classmate's id out of the user's
// own replacement.
std::string CulumScheduleViewController::displayedOwner() const {
    return isClassMates ? classMatesId : userId();
}

// ---- Life cycle --------------------------------------------------------------------------------

void CulumScheduleViewController::loadView() {
    // The order of addSubview calls below is the stacking order: background, dates, grid, import
    // bar and, on top, the timetable picture. Both the bar and the picture start hidden, and
    // viewWillAppear decides which of them is shown.
    edgesForExtendedLayout = kit::RectEdgeNone;
    const auto screen = kit::Screen::main().bounds();
    const double width = screen.width();
    const double height = screen.height() - 64;
    auto root = kit::create<kit::View>(kit::Rect(0, 0, width, height));
    root->setBackgroundColor(gridScreenHex("#e6f8f6"));

    backImageView = kit::create<kit::ImageView>(root->bounds());
    backImageView->contentMode = kit::ContentMode::ScaleAspectFill;
    backImageView->setClipsToBounds(true);
    backImageView->setImage(kit::Image::named("bg_syllabus1"));
    root->addSubview(backImageView);

    culumDateView = kit::create<CulumDateView>(kit::Rect(0, 0, width, CulumDateView::kHeight));
    root->addSubview(culumDateView);

    coreseScrollV = kit::create<CourseScrollView>(
        kit::Rect(0, CulumDateView::kHeight, width, height - CulumDateView::kHeight));
    // The height makes room for all 15 periods. The width of 0 leaves nothing to scroll sideways.
    coreseScrollV->setContentSize(kit::Size(0, CourseVO::kPeriods * CourseScrollView::kPitch));
    for (int period = 1; period <= CourseVO::kPeriods; ++period) {
        auto label =
            kit::create<kit::Label>(kit::Rect(0, (period - 1) * CourseScrollView::kPitch + 1,
                                              CulumDateView::kMonthWidth, CourseScrollView::kPeriodHeight));
        // The tag sets the period labels apart from the course blocks in the same scroll view;
        // initButtonUI relies on it to recolour the labels only.
        label->tag = CourseScrollView::kStaticTag;
        label->setText(std::to_string(period));
        label->setFont(kit::Font::systemFont(12));
        label->setTextColor(gridScreenHex("666666"));
        label->setTextAlignment(kit::TextAlignment::Center);
        label->setBackgroundColor(kit::Color::colorWithWhite(1, 0.6));
        coreseScrollV->addSubview(label);
    }
    root->addSubview(coreseScrollV);

    leadingView = kit::create<kit::View>(kit::Rect(0, height - kImportBarHeight, width, kImportBarHeight));
    leadingView->setBackgroundColor(gridScreenHex("#32cbbb"));
    classMateNameLable = kit::create<kit::Label>(kit::Rect(15, 0, width - 110, kImportBarHeight));
    classMateNameLable->setTextColor(kit::Color::whiteColor());
    classMateNameLable->setFont(kit::Font::systemFont(15));
    leadingView->addSubview(classMateNameLable);
    leadingButton_ = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(width - 90, 7, 80, 30));
    leadingButton_->setTitle(std::string("导入课表"));
    leadingButton_->setTitleColor(gridScreenHex("#32cbbb"));
    leadingButton_->titleLabel()->setFont(kit::Font::systemFont(14));
    leadingButton_->setBackgroundColor(kit::Color::whiteColor());
    leadingButton_->layer.cornerRadius = 4;
    leadingView->addSubview(leadingButton_);
    leadingView->setHidden(true);
    root->addSubview(leadingView);

    courceImage = kit::create<kit::ImageView>(root->bounds());
    courceImage->contentMode = kit::ContentMode::ScaleAspectFit;
    courceImage->setBackgroundColor(kit::Color::whiteColor());
    courceImage->setHidden(true);
    root->addSubview(courceImage);
    setView(root);
}

void CulumScheduleViewController::viewDidLoad() {
    BSViewController::viewDidLoad();
    // Registered once the view exists, so the grids handed out by liveTimetableGrids have had
    // their views loaded.
    gridRegistry().push_back(sharedAs<CulumScheduleViewController>());
    const auto owner = sharedAs<CulumScheduleViewController>();
    auto& center = kit::NotificationCenter::defaultCenter();
    center.addObserver(
        owner, kUpdateCoureceMainNotify, nullptr,
        kit::weakly(owner, [](CulumScheduleViewController& self, const kit::Notification& note) {
            self.updateCoureceMain(note.userInfo);
        }));
    center.addObserver(owner, kUpdateCoureceImageNotify, nullptr,
                       kit::weakly(owner, [](CulumScheduleViewController& self, const kit::Notification&) {
                           self.reloadViewImage();
                       }));
    center.addObserver(
        owner, kChangeCourseBackground, nullptr,
        kit::weakly(owner, [](CulumScheduleViewController& self, const kit::Notification& note) {
            const kit::Value entry = note.userInfo["coursetheme"];
            // A theme note without a "coursetheme" dictionary is ignored, and the current
            // background stays.
            if (entry.isDictionary()) {
                self.changeBackGroundImage(
                    CourseThemeVO::createThemeVO(entry["image"].stringValue(), entry["isNow"].stringValue(),
                                                 entry["isPhotoLibary"].stringValue()));
            }
        }));
    leadingButton_->addTarget(
        kit::ControlEventTouchUpInside,
        kit::weakly(owner, [](CulumScheduleViewController& self, kit::Control&) { self.leadingButton(); }));
    coreseScrollV->addCourseDelegate =
        std::static_pointer_cast<CourseScrollViewDelegate>(sharedAs<CulumScheduleViewController>());
    // Must run before updateHeader, which takes its dates from arrayTime and its week from
    // selectZoushuWeek, both filled here.
    timeArray();
    // The week's dates head the grid from the start: a timetable with nothing to load (a guest's, or
    // one refused before it asks) still shows them.
    updateHeader();
    // Read once, so the deferred block and the load below act on the same answer. In picture mode
    // both the label recolouring and the course load are skipped here; initImageUI does the
    // recolouring when the screen appears.
    const bool picture = kit::UserDefaults::standard().boolForKey(kShowImageCourse);
    kit::dispatch::main(kit::weakly(owner, [picture](CulumScheduleViewController& self) {
        self.getMySkin();
        CourceThemeService::createCourseTheme(ObjectStore::context());
        if (!picture) {
            self.initButtonUI();
        }
    }));
    if (!picture) {
        initDataForSelf();
    }
}

// The mode is chosen anew on every appearance, because the picture flag in the user defaults can
// change while another screen is on top.
void CulumScheduleViewController::viewWillAppear(bool animated) {
    BSViewController::viewWillAppear(animated);
    if (isClassMates) {
        iAmYourClassMates();
    } else {
        iAmNotYourClassMates();
    }
}

// Takes the week list away at once, without the closing animation. The flag has to be cleared with
// it: if it stayed true, the next tap on the title would try to close a list that is gone instead
// of opening one.
void CulumScheduleViewController::viewWillDisappear(bool animated) {
    BSViewController::viewWillDisappear(animated);
    if (weekView) {
        weekView->removeFromSuperview();
        weekView.reset();
    }
    isShowWeekChanKanView = false;
    if (skinbutton) {
        skinbutton->removeFromSuperview();
    }
}

// An open source chooser is dropped once the screen has gone, so it does not wait there on return.
void CulumScheduleViewController::viewDidDisappear(bool animated) {
    BSViewController::viewDidDisappear(animated);
    removeCourseSourceView();
}

void CulumScheduleViewController::bsBackAction() {
    courceImage->setHidden(true);
    BSViewController::bsBackAction();
}

bool CulumScheduleViewController::judgeEduSystem() const {
    return EduCourseLeadingTool::canImport();
}

// ---- Weeks and loading -------------------------------------------------------------------------

void CulumScheduleViewController::timeArray() {
    // Copies the computed weeks into the members the header, title and week list read. The
    // selected week is overwritten too, so a call after the user picked a week discards that
    // choice. The missing term start is reported once per controller, guarded by
    // termStartToastShown_.
    const auto weeks = TeachingWeeks::timeArray(CourceDataService::getSchoolOpenTime(ObjectStore::context()),
                                                kit::Date::now());
    arrayTime = weeks.arrayTime;
    weekArry = weeks.weekArry;
    currentweek = weeks.currentweek;
    selectZoushuWeek = weeks.selectZoushuWeek;
    if (!weeks.hasTermStart && !termStartToastShown_) {
        termStartToastShown_ = true;
        HUD::showToast(sharedAs<kit::ViewController>(), std::string(kNoTermStart));
    }
}

// Flattens courses into slots, with the course's name, teacher and remark repeated on each one,
// because the store keeps time slots and not courses. A course with two slots gives two entries;
// one without slots gives none. The result is stored under the user's own id.
void CulumScheduleViewController::storeCourses(const std::vector<std::shared_ptr<CourceVO>>& courses) {
    std::vector<CourceDataService::SlotOfCourse> slots;
    for (const auto& course : courses) {
        for (const auto& slot : course->coursetime) {
            slots.push_back(
                {slot, course->coursename, course->teacherName, course->teacherid, course->remarks, {}});
        }
    }
    CourceDataService::replaceCourceTimes(userId(), slots, ObjectStore::context());
}

// Fills the user's own grid. A refused permission check stops everything; otherwise stored rows
// are preferred, the server is asked only when there are none and the device is online, and an
// offline user without rows is offered the course sources.
void CulumScheduleViewController::initDataForSelf() {
    if (isClassMates) {
        return;
    }
    isShowWeekChanKanView = false;
    auto self = sharedAs<CulumScheduleViewController>();
    if (!PrivillgateTool::judgeAuthenWithEduCourse(EduCourseLeadingTool::courseAuthed(), self)) {
        return;
    }
    const bool online = isConnectNet(false);
    const bool hasRows = CourceDataService::selectIsCourceTimeByUserId(userId(), ObjectStore::context());
    // With rows in the store no request is made, even online, so this path does not pick up
    // changes on the server.
    if (hasRows || !online) {
        if (hasRows) {
            kit::NotificationCenter::defaultCenter().post(kUpdateCoureceMainNotify);
        } else {
            showCourseView();
        }
        return;
    }
    PortAPI::querySingleCource(
        *self,
        kit::weakly(
            self,
            [](CulumScheduleViewController& me, const std::vector<std::shared_ptr<CourceVO>>& courses) {
                // Storing comes before the notification because updateCoureceMain reads the rows
                // back from the store and receives no courses itself.
                me.storeCourses(courses);
                kit::NotificationCenter::defaultCenter().post(kUpdateCoureceMainNotify);
                kit::UserDefaults::standard().setBool(true, kFirstIntoCourse);
            }),
        kit::weakly(self, [](const std::shared_ptr<CulumScheduleViewController>& me,
                             const PortAPI::Failure& failure) {
            auto& defaults = kit::UserDefaults::standard();
            if (failure.isNetworkFailure()) {
                // No answer: the grid stays as it was, or offers the sources when it is empty.
                me->showCourseView();
                return;
            }
            const auto code = failure.value.integerValue();
            // A 404 is taken as the server having no timetable, so the stored rows go as well. The
            // first time this happens the academic-system import is started directly;
            // kFirstIntoCourse is then set, and later 404 answers show the source chooser.
            if (code == 404) {
                CourceDataService::deleteCourceTimeByUserId(userId(), ObjectStore::context());
                if (defaults.boolForKey(kFirstIntoCourse)) {
                    me->showCourseView();
                } else {
                    defaults.setBool(true, kFirstIntoCourse);
                    me->leadingEduCource();
                }
                return;
            }
            HUD::showToast(me, std::to_string(code));
            // The store is asked again because rows may have been added while the request was
            // running. If there are some they are drawn, otherwise the sources are offered.
            if (CourceDataService::selectIsCourceTimeByUserId(userId(), ObjectStore::context())) {
                kit::NotificationCenter::defaultCenter().post(kUpdateCoureceMainNotify);
            } else {
                me->showCourseView();
            }
        }));
}

// Rebuilds the grid from the store. A note marked "class" first switches this controller to that
// classmate, which changes what displayedOwner returns for the query below; a note without user
// info keeps the current owner.
void CulumScheduleViewController::updateCoureceMain(const kit::Value& userInfo) {
    if (userInfo.isDictionary() && userInfo["from"].stringValue() == "class") {
        isClassMates = true;
        classMatesId = userInfo["classmates"].stringValue();
    }
    kit::dispatch::main(kit::weakly(sharedAs<CulumScheduleViewController>(),
                                    [](CulumScheduleViewController& self) { self.updateHeader(); }));
    courseDataArray.clear();
    const auto rows =
        CourceDataService::selectCourceTimeByWeek(selectZoushuWeek, displayedOwner(), ObjectStore::context());
    if (rows.empty()) {
        // The "no course" message appears only for the first empty load in a row of redraws.
        // Picking a week sets the counter back to 0, so an empty week chosen by hand is reported
        // again.
        if (showMessageCount == 0) {
            HUD::showToast(sharedAs<kit::ViewController>(), std::string(kNoCourse));
        }
        ++showMessageCount;
    }
    std::vector<std::vector<CourseVO>> groups;
    for (const auto& row : rows) {
        auto course = CourseVO::fromSlot(*row);
        if (!course) {
            continue; // a slot the grid cannot place
        }
        // Courses share a group only when weekday, first and last period all match. Two courses on
        // Tuesday 1 to 2 become one block, while a third on Tuesday 1 to 3 gets its own;
        // selectCourse brings such overlaps together on a tap.
        auto group = std::find_if(groups.begin(), groups.end(), [&](const std::vector<CourseVO>& members) {
            const auto& first = members.front();
            return first.numDay == course->numDay && first.numBegin == course->numBegin &&
                   first.numEnd == course->numEnd;
        });
        if (group != groups.end()) {
            group->push_back(*course);
        } else {
            groups.push_back({*course});
        }
    }
    // A group of one is stored as a plain CourseVO, so the variant's vector form stands for at
    // least two courses. courseCellWithIndex uses that form to mark a shared block.
    for (auto& group : groups) {
        if (group.size() == 1) {
            courseDataArray.emplace_back(group.front());
        } else {
            courseDataArray.emplace_back(std::move(group));
        }
    }
    // Cleared before the redraw so that getColorWithCourseID hands out the palette from its
    // beginning. Otherwise courses of weeks shown earlier would go on using up colours.
    courseColorArray.clear();
    coreseScrollV->reloadView();
}

void CulumScheduleViewController::updateHeader() {
    // The bare number is wrapped as a label because weekOfLabel reads that form: "5" becomes
    // "第5周". Anything it cannot read falls back to week 1.
    const auto week = TeachingWeeks::weekOfLabel("第" + selectZoushuWeek + "周").value_or(1);
    if (arrayTime.size() < static_cast<std::size_t>(week)) {
        return;
    }
    // Weeks count from 1 and the array from 0, so week 5 is at index 4. The size check above keeps
    // this in range when fewer weeks were computed.
    const kit::Date monday = arrayTime[week - 1];
    culumDateView->monthButton->setTitle(
        kit::format("%ld月", static_cast<long>(TeachingWeeks::monthOf(monday))));
    for (int j = 1; j <= 7 && j <= static_cast<int>(culumDateView->weeks.size()); ++j) {
        // The column's date is the Monday plus whole days: j = 3 adds two days and gives
        // Wednesday. The month button uses the Monday alone, so a week that crosses a month end
        // shows the month it starts in.
        const kit::Date day(monday.timeIntervalSince1970() + (j - 1) * TeachingWeeks::kDay);
        culumDateView->weeks[j - 1]->setTitle(kit::format(" %ld\r\n%@",
                                                          static_cast<long>(TeachingWeeks::dayOf(day)),
                                                          kit::Value(TeachingWeeks::getWeekStr(j))));
    }
}

// ---- Modes -------------------------------------------------------------------------------------

void CulumScheduleViewController::iAmYourClassMates() {
    // Sets up the read-only grid of a classmate. The views are shown again explicitly, adding is
    // switched off and an add button already in the grid is removed, since clearing bAllowAddNew
    // alone would not take that button away.
    classMateNameLable->setText(kit::format("%@的课程表", kit::Value(classMatesName)));
    leadingView->setHidden(false);
    coreseScrollV->setHidden(false);
    culumDateView->setHidden(false);
    backImageView->setHidden(false);
    courceImage->setHidden(true);
    coreseScrollV->setContentSize(kit::Size(0, CourseVO::kPeriods * CourseScrollView::kPitch));
    coreseScrollV->bAllowAddNew = false;
    if (coreseScrollV->button) {
        coreseScrollV->button->removeFromSuperview();
    }
    setTileView();
    // The note carries the classmate's id, and updateCoureceMain takes the owner to load from it.
    kit::Dictionary info;
    info.set("from", kit::Value("class"));
    info.set("classmates", kit::Value(classMatesId));
    kit::NotificationCenter::defaultCenter().post(kUpdateCoureceMainNotify, nullptr, kit::Value(info));
}

void CulumScheduleViewController::iAmNotYourClassMates() {
    leadingView->setHidden(true);
    // Picture mode hides the grid, dates and background, reads the file again and returns early,
    // so neither the week drop-down nor a course reload happens. The source chooser is removed as
    // well, as it would otherwise lie over the picture.
    if (kit::UserDefaults::standard().boolForKey(kShowImageCourse)) {
        coreseScrollV->setHidden(true);
        culumDateView->setHidden(true);
        backImageView->setHidden(true);
        courceImage->setHidden(false);
        reloadViewImage();
        removeCourseSourceView();
        initImageUI();
        setImageTitle();
        return;
    }
    coreseScrollV->setHidden(false);
    culumDateView->setHidden(false);
    backImageView->setHidden(false);
    courceImage->setHidden(true);
    coreseScrollV->setContentSize(kit::Size(0, CourseVO::kPeriods * CourseScrollView::kPitch));
    coreseScrollV->bAllowAddNew = true;
    setTileView();
    // The first pass with the flag unset only sets it and posts nothing, leaving the first fill to
    // the load started in viewDidLoad. Later appearances post, so edits made on other screens show
    // up on return.
    if (fromAppMain) {
        kit::NotificationCenter::defaultCenter().post(kUpdateCoureceMainNotify);
    } else {
        fromAppMain = true;
    }
}

// Importing replaces the user's own timetable, so it is confirmed first. The alert is dismissed
// before the import starts, and the classmate's id is read when the user confirms, not when the
// alert is built.
void CulumScheduleViewController::leadingButton() {
    MessageAlert::alert()
        ->setTitle(kWarmTip)
        ->setMessage(kit::format("导入%@的课程，将清空自己的课程表", kit::Value(classMatesName)))
        ->addButton(kCancel, nullptr, MessageAlert::ButtonRole::Cancel)
        ->addButton(kConfirm,
                    kit::weaklyAfter(
                        [](MessageAlert& alert) { alert.dismiss(); }, sharedAs<CulumScheduleViewController>(),
                        [](const std::shared_ptr<CulumScheduleViewController>& self, MessageAlert&) {
                            ClassMatesAddressListController::importClassmate(self, self->classMatesId);
                        }))
        ->show();
}

void CulumScheduleViewController::reloadViewImage() {
    const auto path = EduCourseLeadingTool::eduImagePath();
    kit::UserDefaults::standard().setObject(kit::Value(path.string()), kImagePath);
    // A missing file clears the image, so an earlier picture is not left on screen.
    courceImage->setImage(kit::FileManager::exists(path) ? kit::Image::fromFile(path) : nullptr);
}

// Replaces the right-hand buttons for picture mode: there is no skin button, since the background
// is hidden, and refresh starts the academic-system import again.
void CulumScheduleViewController::initImageUI() {
    setImageTitle();
    courceImage->userInteractionEnabled = true;
    auto more = kit::create<kit::BarButtonItem>(
        kit::Image::named("right_image"), kit::BarButtonItemStyle::Bordered,
        kit::weakly(sharedAs<CulumScheduleViewController>(),
                    [](CulumScheduleViewController& self, kit::BarButtonItem&) { self.clickMoreItem(); }));
    auto refresh = kit::create<kit::BarButtonItem>(
        kit::Image::named("ic_func_refresh"), kit::BarButtonItemStyle::Bordered,
        kit::weakly(sharedAs<CulumScheduleViewController>(),
                    [](CulumScheduleViewController& self, kit::BarButtonItem&) { self.leadingEduCource(); }));
    more->setTintColor(kit::Color::whiteColor());
    refresh->setTintColor(kit::Color::whiteColor());
    navigationItem()->setRightBarButtonItems({more, refresh});
    initButtonUI();
}

// Puts a plain button without an action in place of the week drop-down, because the picture does
// not change with the week.
void CulumScheduleViewController::setImageTitle() {
    if (skinbutton) {
        skinbutton->removeFromSuperview();
    }
    auto title = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(0, 0, 200, 44));
    title->setTitle(std::string("课程表"));
    title->setTitleColor(kit::Color::whiteColor());
    navigationItem()->setTitleView(title);
}

void CulumScheduleViewController::initButtonUI() {
    for (const auto& subview : culumDateView->subviews()) {
        subview->setBackgroundColor(kit::Color::colorWithWhite(0, 0.1));
    }
    // The scroll view also holds course blocks, so only tagged labels are recoloured. Without the
    // test the blocks would lose their course colours.
    for (const auto& subview : coreseScrollV->subviews()) {
        if (subview->tag == CourseScrollView::kStaticTag) {
            subview->setBackgroundColor(kit::Color::colorWithWhite(0, 0.1));
        }
    }
}

// ---- Blocks ------------------------------------------------------------------------------------

std::optional<kit::Size> CulumScheduleViewController::courseCellSqureSize() {
    return kit::Size(culumDateView->weekWidth, CourseScrollView::kPeriodHeight);
}

std::optional<double> CulumScheduleViewController::courseCellStartX() {
    // Blocks start at the left edge of the first weekday heading, which keeps them in line with
    // the dates above. With no headings the start is 0.
    return culumDateView->weeks.empty() ? 0 : culumDateView->weeks.front()->frame().minX();
}

std::optional<int> CulumScheduleViewController::numberOfCouse() {
    return static_cast<int>(courseDataArray.size());
}

// Builds one block for an item of courseDataArray, places it and adds it to the scroll view
// itself. An index outside the array gives null. The pointer is returned for the caller's use, not
// for adding it a second time.
std::shared_ptr<kit::View> CulumScheduleViewController::courseCellWithIndex(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= courseDataArray.size()) {
        return nullptr;
    }
    const Item& item = courseDataArray[index];
    auto block = kit::create<CourseView>();
    // The handler is stored in the block, so it refers to the block weakly; a strong pointer would
    // make the block own itself and never be freed.
    block->addTarget(kit::ControlEventTouchUpInside,
                     kit::weakly(sharedAs<CulumScheduleViewController>(),
                                 [weakBlock = std::weak_ptr<CourseView>(block)](
                                     CulumScheduleViewController& self, kit::Control&) {
                                     if (auto tapped = weakBlock.lock()) {
                                         self.selectCourse(*tapped);
                                     }
                                 }));
    const CourseVO& course = firstOf(item);
    // A shared block carries every course of its group for selectCourse, but its title, address
    // and colour come from the first one.
    if (const auto* group = std::get_if<std::vector<CourseVO>>(&item)) {
        block->isSingleCUrriculum = true;
        block->coureInfos = *group;
    } else {
        block->coureInfos = {course};
    }
    block->title = course.strTitle;
    block->address = course.strAddress;
    block->backRectcolorString = getColorWithCourseID(course.strCourseID);
    const double width = coreseScrollV->squreWidth;
    // With width 50 and startX 30, a Wednesday course in periods 3 to 4 gets x = 2 * 51 + 30 =
    // 132, y = 2 * kPitch + 1 and twice the height of one period. The extra 1 in the column step
    // leaves a gap between days.
    block->setWithRect(kit::Rect((course.numDay - 1) * (width + 1) + coreseScrollV->startX,
                                 (course.numBegin - 1) * CourseScrollView::kPitch + 1, width,
                                 CourseScrollView::kPeriodHeight * (course.numEnd - course.numBegin + 1)));
    coreseScrollV->addSubview(block);
    return block;
}

bool CulumScheduleViewController::addNewCourse(int, int) {
    if (auto navigation = navigationController()) {
        navigation->pushViewController(kit::create<CourseCreateViewControllerTest>(), true);
    }
    return true;
}

// Slots of the same course share one colour within a drawing. A new course is recorded before
// returning, as getCourseColor skips only colours already in the list. From the 29th course on the
// fallback colour is repeated.
std::string CulumScheduleViewController::getColorWithCourseID(const std::string& courseId) {
    for (const auto& given : courseColorArray) {
        if (given.courseID == courseId) {
            return given.colorSting;
        }
    }
    const std::string colour = CulumGlobal::getCourseColor(courseColorArray);
    courseColorArray.push_back({courseId, colour});
    return colour;
}

// Collects the tapped block's courses and those overlapping them on the same day. One result opens
// its details directly; several are offered in a chooser, because blocks drawn over each other
// cannot all be tapped.
void CulumScheduleViewController::selectCourse(const CourseView& block) {
    std::vector<CourseVO> related = block.coureInfos;
    // Compares against the growing list, so a course that matches several courses of the block is
    // added once.
    auto listed = [&](const CourseVO& c) {
        return std::any_of(related.begin(), related.end(),
                           [&](const CourseVO& r) { return r.ctid == c.ctid; });
    };
    for (const auto& t : block.coureInfos) {
        for (const auto& item : courseDataArray) {
            std::vector<CourseVO> candidates;
            if (const auto* one = std::get_if<CourseVO>(&item)) {
                candidates.push_back(*one);
            } else {
                candidates = std::get<std::vector<CourseVO>>(item);
            }
            for (const auto& c : candidates) {
                // Matches need a shared first or last period, or one range inside the other.
                // Against 3 to 4, the ranges 3 to 5, 4 to 4 and 1 to 6 match, while 4 to 5 does
                // not. The comparison is with the tapped block's courses only, so a newly added
                // course does not pull in further ones.
                const bool overlapsWhole = c.numBegin == t.numBegin || c.numEnd == t.numEnd ||
                                           (c.numBegin >= t.numBegin && c.numEnd <= t.numEnd) ||
                                           (t.numBegin >= c.numBegin && t.numEnd <= c.numEnd);
                if (!listed(c) && c.numDay == t.numDay && overlapsWhole && c.ctid != t.ctid) {
                    related.push_back(c);
                }
            }
        }
    }
    if (related.size() == 1) {
        openDetail(related.front().remarks, related.front().strCourseID, related.front().ctid);
        return;
    }
    auto chooser = kit::create<CourseSelectView>(kit::Screen::main().bounds());
    chooser->delegate =
        std::static_pointer_cast<CourseSelectViewDelegate>(sharedAs<CulumScheduleViewController>());
    for (const auto& course : related) {
        chooser->coursesArr.push_back(CourseInfoVo::fromCourse(course));
    }
    auto shown = chooser->setView();
    // Made transparent before it is added, so that it fades in instead of flashing up at full
    // strength.
    shown->setAlpha(0);
    view()->addSubview(shown);
    kit::View::animate(0.5, 0.1, kit::AnimationOptionCurveLinear, [shown] { shown->setAlpha(1); });
}

void CulumScheduleViewController::courseSelectViewDidSelectCource(const CourseInfoVo& course) {
    openDetail(course.remark, course.courseId, course.ctid);
}

// Both ways into the details, a direct tap and the chooser, end here. The fields are set before
// the push so the new screen has them when it loads. The user id is filled for a classmate only;
// for the user's own course it stays empty.
void CulumScheduleViewController::openDetail(const std::string& remark, const std::string& courseId,
                                             const std::string& ctid) {
    auto detail = kit::create<CourseDetailViewController>();
    detail->remark = remark;
    detail->courseID = courseId;
    detail->isClassMate = isClassMates;
    detail->ctid = ctid;
    if (isClassMates) {
        detail->userid = classMatesId;
    }
    if (auto navigation = navigationController()) {
        navigation->pushViewController(detail, true);
    }
}

// ---- Week drop-down ----------------------------------------------------------------------------

void CulumScheduleViewController::setTileView() {
    // A new title button is made on each appearance, which also restores the drop-down after
    // picture mode replaced it. Its label comes from the selected week and is left blank when the
    // week list is too short.
    titleButton = kit::create<DropDownButton>();
    titleButton->setFrame(kit::Rect(0, 0, 200, 44));
    titleButton->titleLabel()->setFont(kit::Font::systemFont(20));
    titleButton->setTitleColor(kit::Color::whiteColor());
    const auto week = TeachingWeeks::weekOfLabel("第" + selectZoushuWeek + "周").value_or(1);
    titleButton->setDropTitle(weekArry.size() >= static_cast<std::size_t>(week) ? weekArry[week - 1] : "");
    titleButton->addTarget(
        kit::ControlEventTouchUpInside,
        kit::weakly(sharedAs<CulumScheduleViewController>(),
                    [](CulumScheduleViewController& self, kit::Control&) { self.clickTitleView(); }));
    navigationItem()->setTitleView(titleButton);
    // A classmate's grid gets an empty button list, which also clears buttons set earlier;
    // settings and skin belong to the user's own timetable.
    if (isClassMates) {
        navigationItem()->setRightBarButtonItems({});
        return;
    }
    auto more = kit::create<kit::BarButtonItem>(
        kit::Image::named("right_image"), kit::BarButtonItemStyle::Bordered,
        kit::weakly(sharedAs<CulumScheduleViewController>(),
                    [](CulumScheduleViewController& self, kit::BarButtonItem&) { self.clickMoreItem(); }));
    more->setTintColor(kit::Color::whiteColor());
    auto skin = kit::create<kit::BarButtonItem>(
        kit::Image::named("skin"), kit::BarButtonItemStyle::Bordered,
        kit::weakly(sharedAs<CulumScheduleViewController>(),
                    [](CulumScheduleViewController& self, kit::BarButtonItem&) { self.clickSkinItem(); }));
    skin->setTintColor(kit::Color::whiteColor());
    navigationItem()->setRightBarButtonItems({more, skin});
}

void CulumScheduleViewController::clickTitleView() {
    if (isShowWeekChanKanView) {
        closeWeekView();
        return;
    }
    isShowWeekChanKanView = true;
    initWeekView();
}

void CulumScheduleViewController::initWeekView() {
    const auto size = view()->bounds();
    // The list starts one full height above the screen and slides down into place. Data source and
    // delegate are set before reloadData, which needs them to find any rows.
    weekView = kit::create<WeekChanKan>(kit::Rect(0, -size.height(), size.width(), size.height()));
    weekView->tableview->setDataSource(sharedAs<CulumScheduleViewController>());
    weekView->tableview->setDelegate(sharedAs<CulumScheduleViewController>());
    weekView->uploadView();
    view()->addSubview(weekView);
    weekView->tableview->reloadData();
    // Escape closes the list as a second tap on the title does, keeping the week shown.
    kit::markOverlay(*weekView, kit::weakly(sharedAs<CulumScheduleViewController>(),
                                            &CulumScheduleViewController::closeWeekView));
    // The animation holds its own pointer, as closeWeekView resets the member and may do so before
    // the animation has run.
    auto shown = weekView;
    kit::View::animate(0.1, 0.1, kit::AnimationOptionCurveLinear,
                       [shown, size] { shown->setFrame(kit::Rect(0, 0, size.width(), size.height())); });
}

// Clears the flag and the member before animating, so a second call during the slide finds nothing
// and returns. The local pointer keeps the view alive until the completion step removes it.
void CulumScheduleViewController::closeWeekView() {
    isShowWeekChanKanView = false;
    auto closing = weekView;
    weekView.reset();
    if (!closing) {
        return;
    }
    const auto size = view()->bounds();
    kit::View::animate(
        0.1, 0.1, kit::AnimationOptionCurveLinear,
        [closing, size] { closing->setFrame(kit::Rect(0, -size.height(), size.width(), size.height())); },
        [closing](bool) { closing->removeFromSuperview(); });
}

std::shared_ptr<kit::TableViewCell>
CulumScheduleViewController::cellForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& path) {
    // A reused cell still carries its former text, so the label is set again for every row within
    // the list.
    auto cell = table.dequeueReusableCellWithIdentifier("cell");
    if (!cell) {
        cell = kit::create<kit::TableViewCell>(kit::TableViewCellStyle::Default, "cell");
    }
    if (path.row < weekArry.size()) {
        cell->textLabel()->setText(weekArry[path.row]);
        cell->textLabel()->setTextAlignment(kit::TextAlignment::Center);
    }
    return cell;
}

void CulumScheduleViewController::willDisplayCell(kit::TableView&,
                                                  const std::shared_ptr<kit::TableViewCell>& cell,
                                                  const kit::IndexPath& path) {
    if (path.row >= weekArry.size()) {
        return;
    }
    std::string shown = titleButton ? titleButton->titleForState(kit::ControlStateNormal).value_or("") : "";
    // The title button shows the week label with kMark behind it. The mark is cut off before
    // comparing, otherwise no row would equal the title and the current week would not be
    // highlighted. The other rows are set to black explicitly because a reused cell may still have
    // the highlight colour.
    const std::string mark = DropDownButton::kMark;
    if (shown.size() >= mark.size() && shown.compare(shown.size() - mark.size(), mark.size(), mark) == 0) {
        shown.erase(shown.size() - mark.size());
    }
    cell->textLabel()->setTextColor(weekArry[path.row] == shown ? gridScreenHex("32cbbb")
                                                                : kit::Color::blackColor());
}

// Closes the list whichever row was tapped. The new week has to be stored before the notification,
// since updateCoureceMain and updateHeader read selectZoushuWeek; the title is then changed to the
// tapped label.
void CulumScheduleViewController::didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& path) {
    if (path.row >= weekArry.size()) {
        return;
    }
    const std::string label = weekArry[path.row];
    closeWeekView();
    const auto week = TeachingWeeks::weekOfLabel(label);
    if (!week) {
        return; // a label without a week keeps the week shown
    }
    selectZoushuWeek = std::to_string(*week);
    showMessageCount = 0;
    kit::NotificationCenter::defaultCenter().post(kUpdateCoureceMainNotify);
    if (titleButton) {
        titleButton->setDropTitle(label);
    }
}

// ---- Sources and background --------------------------------------------------------------------

void CulumScheduleViewController::showCourseView() {
    // The tag lookup stops a second chooser from being stacked on the first, as several load
    // results can end here. bNeddHiddenImport suppresses the chooser altogether.
    if (bNeddHiddenImport || view()->viewWithTag(kSourceViewTag)) {
        return;
    }
    auto chooser = kit::create<CourseSourceView>(view()->bounds());
    chooser->tag = kSourceViewTag;
    chooser->delegate =
        std::static_pointer_cast<CourseSourceViewDelegate>(sharedAs<CulumScheduleViewController>());
    chooser->setAlpha(0);
    view()->addSubview(chooser);
    kit::View::animate(0.5, 0.1, kit::AnimationOptionCurveLinear, [chooser] { chooser->setAlpha(1); });
}

void CulumScheduleViewController::removeCourseSourceView() {
    // Without a loaded view there can be no chooser to remove, so the view is not asked for.
    if (!isViewLoaded()) {
        return;
    }
    if (auto chooser = view()->viewWithTag(kSourceViewTag)) {
        chooser->removeFromSuperview();
    }
}

void CulumScheduleViewController::courseSelectViewDidSelectCourse(int choice) {
    auto self = sharedAs<CulumScheduleViewController>();
    // Checked before the chooser is removed, so a refused user still has it on screen.
    if (!PrivillgateTool::judgeAuthenWithEduCourse(EduCourseLeadingTool::courseAuthed(), self)) {
        return;
    }
    removeCourseSourceView();
    auto navigation = navigationController();
    // Choice 1 imports from the academic system after a confirmation, 2 opens the classmates list
    // and 3 the course editor. The last two need a navigation controller; without one, or with
    // another number, only the chooser closes.
    if (choice == 1) {
        EduCourseLeadingTool::confirmAndImport(self);
    } else if (choice == 2 && navigation) {
        navigation->pushViewController(kit::create<ClassMatesAddressListController>(), true);
    } else if (choice == 3 && navigation) {
        navigation->pushViewController(kit::create<CourseCreateViewControllerTest>(), true);
    }
}

void CulumScheduleViewController::reloadCulumSchedule() {
    coreseScrollV->reloadView();
}

// Serves the refresh button and the first 404 answer. When the import is not available it returns
// without a message.
void CulumScheduleViewController::leadingEduCource() {
    if (!judgeEduSystem()) {
        return;
    }
    EduCourseLeadingTool::leadingEduCouse(sharedAs<kit::ViewController>());
}

void CulumScheduleViewController::getMySkin() {
    // With no current theme stored, the background set in loadView stays.
    if (auto theme = CourceThemeService::selectIsNowThemsVO(ObjectStore::context())) {
        changeBackGroundImage(*theme);
    }
}

void CulumScheduleViewController::changeBackGroundImage(const CourseThemeVO& theme) {
    // The value "1" selects the user's own photo in the documents folder; other values load a
    // bundled image by the theme's name. If the photo file is missing the image is cleared and the
    // root view's plain colour shows through.
    if (theme.isPhotoLibary == "1") {
        const auto path = kit::Sandbox::documents() / CourceThemeService::kPhotoFile;
        backImageView->setImage(kit::FileManager::exists(path) ? kit::Image::fromFile(path) : nullptr);
    } else {
        backImageView->setImage(kit::Image::named(theme.image));
    }
}

void CulumScheduleViewController::clickSkinItem() {
    auto chooser = kit::create<ThemeController>();
    // The themes are handed over before the push, so the chooser has its list when its view loads.
    chooser->datas = CourceThemeService::selectCoreseThemeJsonStr(ObjectStore::context());
    if (auto navigation = navigationController()) {
        navigation->pushViewController(chooser, true);
    }
}

void CulumScheduleViewController::clickMoreItem() {
    if (auto navigation = navigationController()) {
        navigation->pushViewController(kit::create<CourceSettingController>(), true);
    }
}

} // namespace pellak
