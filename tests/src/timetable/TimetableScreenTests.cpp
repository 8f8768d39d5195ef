// The timetable screens against the stand-in: the grid's first fill from the server and its week
// (odd and even weeks), every live grid reloading on one notification, classmate mode, blocks
// placed as the grid's pitch says (slots it cannot place left out), the overlap chooser, adding a
// course with two slots, and deleting one only after the question is answered.

#include "support/SignIn.h"
#include "support/StandIn.h"

#include "CoreLib/MessageAlert.h"
#include "Entity/CourceVO.h"
#include "kit/foundation/DateFormatter.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Timer.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/testing/UI.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TextField.h"
#include "kit/ui/ToastCenter.h"
#include "kit/ui/Window.h"
#include "net/NetworkObject.h"
#include "net/Object+PortAPI.h"
#include "store/CourceDataService.h"
#include "store/ObjectStore.h"
#include "timetable/ClassMatesAddressListController.h"
#include "timetable/CourseCreateViewControllerTest.h"
#include "timetable/CourseDetailViewController.h"
#include "timetable/CulumScheduleViewController.h"
#include "timetable/EnglishViewController.h"
#include "timetable/TimetableNames.h"
#include "widgets/MyMBProgressHUD.h"

#include <gtest/gtest.h>

namespace pellak::testing {
namespace {

class TimetableScreenTest : public kit::testing::StandInTest {
protected:
    // The base class goes first, since the lines after it rely on its clock and server. The
    // singletons are cleared here as well as in TearDown, so a test does not depend on how the one
    // before it ended.
    void SetUp() override {
        StandInTest::SetUp();
        NetworkObject::reset();
        ObjectStore::reset();
        kit::ToastCenter::resetDefaultCenter();
        kit::Keyboard::reset();
        MyMBProgressHUD::reset();
        window = kit::create<kit::Window>(kit::Screen::main().bounds());
        window->makeKeyAndVisible();
        // Monday 14 December 2026, 09:00 in Shanghai: week 15 of the term that starts 2026-09-07.
        kit::DateFormatter formatter("yyyy-MM-dd HH:mm");
        // The date fixes what the grids show: 2026-09-07 plus 98 days is 14 December, so 14 full
        // weeks have passed and week 15 begins. Moving it breaks the week numbers, the header
        // dates and the slots stored for week 15.
        clock().set(formatter.dateFromString("2026-12-14 09:00")->timeIntervalSince1970());
    }
    void TearDown() override {
        // Queued work is run out while the window, store and network still exist, so that no late
        // callback lands in state already reset. The screens go next, then the shared objects, and
        // the base class last, the reverse of SetUp.
        kit::testing::runUntilIdle();
        window->setRootViewController(nullptr);
        window->setHidden(true);
        window.reset();
        MyMBProgressHUD::hidden();
        MyMBProgressHUD::reset();
        kit::ToastCenter::resetDefaultCenter();
        kit::Keyboard::reset();
        kit::Application::reset();
        ObjectStore::reset();
        NetworkObject::reset();
        StandInTest::TearDown();
    }
    // A fatal failure in signIn ends this helper and not the test that called it, though the test
    // is still marked as failed.
    void login() { ASSERT_NO_FATAL_FAILURE(testing::signIn(*sender, testing::kStudent)); }
    // Puts a plain root controller in the window and pushes the grid on top of it, so screens
    // opened later can be popped back to the grid. It replaces navigation on every call. The
    // layout pass at the end gives the views their frames. The grid may still be empty on return,
    // as the first fill comes from the server; tests that need those courses wait for blocks.
    std::shared_ptr<CulumScheduleViewController> openGrid() {
        auto root = kit::create<kit::ViewController>();
        navigation = kit::create<kit::NavigationController>(root);
        window->setRootViewController(navigation);
        kit::testing::runUntilIdle();
        auto grid = kit::create<CulumScheduleViewController>();
        navigation->pushViewController(grid, false);
        kit::testing::runUntilIdle();
        kit::Application::shared().layoutWindows();
        return grid;
    }
    // Collects the course blocks among the scroll view's subviews; the cast drops the views of
    // other types. The order is that of the subviews, so callers must not read a day or period
    // from the index.
    static std::vector<std::shared_ptr<CourseView>>
    blocks(const std::shared_ptr<CulumScheduleViewController>& grid) {
        std::vector<std::shared_ptr<CourseView>> out;
        for (const auto& view : grid->coreseScrollV->subviews()) {
            if (auto block = std::dynamic_pointer_cast<CourseView>(view)) {
                out.push_back(block);
            }
        }
        return out;
    }
    // One title per block, sorted so that lists can be compared whatever order the blocks were
    // added in. Duplicates stay: a course with two separate blocks is listed twice, which the
    // adding test counts on.
    static std::vector<std::string> titles(const std::shared_ptr<CulumScheduleViewController>& grid) {
        std::vector<std::string> out;
        for (const auto& block : blocks(grid)) {
            out.push_back(block->title);
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    // Looks through all the application's windows and not just the fixture's, so an alert in a
    // window of its own is found too. Alerts whose isShow is false are passed over, and null means
    // none is showing.
    static std::shared_ptr<MessageAlert> shownAlert() {
        for (const auto& window : kit::Application::shared().windows()) {
            if (auto alert = kit::testing::findView<MessageAlert>(
                    window, [](const MessageAlert& a) { return a.isShow; })) {
                return alert;
            }
        }
        return nullptr;
    }
    // Returns whether the condition came true, so wrap the call in ASSERT_TRUE; otherwise a test
    // would go on after a wait that ran out.
    bool waitFor(const std::function<bool()>& condition) { return kit::testing::runUntil(condition, 20); }
    // Matches by plain substring, so the route given should be long enough to fit one request
    // only. A trailing space, as in the CET test, keeps out longer routes that start the same way.
    std::vector<std::string> requestsTo(const std::string& route) const {
        std::vector<std::string> out;
        for (const auto& line : standInLog()) {
            if (line.find(route) != std::string::npos) {
                out.push_back(line);
            }
        }
        return out;
    }

    std::shared_ptr<kit::Object> sender = kit::create<kit::Object>();
    std::shared_ptr<kit::Window> window;
    // Null until openGrid, or a test that builds its own stack, sets it.
    std::shared_ptr<kit::NavigationController> navigation;
};

// A guest's timetable holds nothing of anyone's and no term's start: its header still names the
// week's month and dates (the current week taken for the first).
TEST_F(TimetableScreenTest, AGuestsEmptyTimetableStillNamesTheWeeksDates) {
    // No login comes before this, which is what makes the user a guest.
    auto grid = openGrid();
    kit::testing::advance(1);
    kit::testing::runUntilIdle();
    EXPECT_TRUE(blocks(grid).empty());
    EXPECT_EQ(grid->culumDateView->monthButton->titleForState(kit::ControlStateNormal), "12月");
    EXPECT_EQ(grid->culumDateView->weeks[0]->titleForState(kit::ControlStateNormal), " 14\r\n周一");
    // The seven headings run from Monday to Sunday, so the last one is 14 + 6 = 20.
    EXPECT_EQ(grid->culumDateView->weeks[6]->titleForState(kit::ControlStateNormal), " 20\r\n周日");
}

TEST_F(TimetableScreenTest, FirstOpenFillsTheStoreAndShowsTheCurrentWeek) {
    login();
    auto grid = openGrid();
    // The store starts empty, so the first block can appear only once the server's answer has been
    // stored and drawn.
    ASSERT_TRUE(waitFor([&] { return !blocks(grid).empty(); }));
    EXPECT_EQ(grid->currentweek, 15);
    EXPECT_EQ(grid->selectZoushuWeek, "15");
    // The title carries (本周) while the chosen week is the current one; after week 16 is picked
    // below, the mark is gone.
    EXPECT_EQ(grid->titleButton->titleForState(kit::ControlStateNormal), "第15周(本周) ▾");
    // Week 15 is odd: physics, not the lab of the even weeks; the lecture of weeks 3, 6, 9, 12 is
    // not on.
    const auto shown = titles(grid);
    EXPECT_NE(std::find(shown.begin(), shown.end(), "大学物理"), shown.end());
    EXPECT_EQ(std::find(shown.begin(), shown.end(), "物理实验"), shown.end());
    EXPECT_EQ(std::find(shown.begin(), shown.end(), "创新创业讲座"), shown.end());
    // The rows are the signed-in user's.
    EXPECT_TRUE(CourceDataService::selectIsCourceTimeByUserId("1", ObjectStore::context()));
    // The header names Monday the 14th.
    kit::testing::runUntilIdle();
    EXPECT_EQ(grid->culumDateView->weeks[0]->titleForState(kit::ControlStateNormal), " 14\r\n周一");
    EXPECT_EQ(grid->culumDateView->monthButton->titleForState(kit::ControlStateNormal), "12月");

    // Picking week 16 in the drop-down shows the even-week lab instead.
    grid->clickTitleView();
    kit::testing::runUntilIdle();
    ASSERT_TRUE(grid->weekView);
    // Rows count from zero, so row 15 is week 16.
    grid->didSelectRowAtIndexPath(*grid->weekView->tableview, kit::IndexPath(0, 15));
    kit::testing::runUntilIdle();
    const auto even = titles(grid);
    EXPECT_NE(std::find(even.begin(), even.end(), "物理实验"), even.end());
    EXPECT_EQ(std::find(even.begin(), even.end(), "大学物理"), even.end());
    EXPECT_EQ(grid->titleButton->titleForState(kit::ControlStateNormal), "第16周 ▾");
}

TEST_F(TimetableScreenTest, BlocksSitOnTheGridPitchAndUnplaceableSlotsAreLeftOut) {
    login();
    auto& db = ObjectStore::context();
    // Builds a slot for week 15, the current week, so that a slot missing from the grid is missing
    // because of its day or periods and not its week.
    auto slot = [](const char* id, const char* day, const char* begin, const char* end, const char* course) {
        auto made = CourseTime::create();
        made->ctid = id;
        made->usercourseid = course;
        made->weeks = "15";
        made->day = day;
        made->begin = begin;
        made->end = end;
        return made;
    };
    // Slots 1, 2 and 8 can be placed. The others each break one rule: day 9 is past Sunday,
    // periods 4 to 2 run backwards, 一 is not a digit, period 99 is off the grid, and day -1 is
    // below the first. Slots 1 and 8 have the same day and periods but different courses, which
    // makes the shared block.
    for (const auto& [id, day, begin, end, course] :
         std::vector<std::tuple<const char*, const char*, const char*, const char*, const char*>>{
             {"1", "3", "3", "4", "a"},
             {"2", "1", "5", "8", "b"},
             {"3", "9", "1", "2", "c"},
             {"4", "1", "4", "2", "c"},
             {"5", "一", "1", "2", "c"},
             {"6", "2", "1", "99", "c"},
             {"7", "-1", "1", "2", "c"},
             {"8", "3", "3", "4", "d"}}) {
        // The rows belong to user 1, the signed-in student, and are stored before the grid opens
        // so that its first load finds them.
        CourceDataService::createOrUpdateCourceTime(*slot(id, day, begin, end, course),
                                                    std::string("课") + course, "", "", "1", "", db);
    }
    auto grid = openGrid();
    kit::testing::runUntilIdle();
    const auto shown = blocks(grid);
    ASSERT_EQ(shown.size(), 2u); // the two slots of day 3 share one block
    const double width = grid->coreseScrollV->squreWidth;
    const double startX = grid->coreseScrollV->startX;
    for (const auto& block : shown) {
        // The flag is set on the block that holds two courses, so it tells the two blocks apart
        // without relying on their order.
        if (block->isSingleCUrriculum) {
            EXPECT_EQ(block->coureInfos.size(), 2u);
            // Day 3 is the third column, so x is two column widths, each with a 1-point gap, past
            // startX. The rows have a 63-point pitch and start at 1: period 3 gives 2 * 63 + 1 =
            // 127. The height is 62 for each period, here 2 * 62 = 124.
            EXPECT_EQ(block->frame(), kit::Rect(2 * (width + 1) + startX, 127, width, 124));
        } else {
            // Day 1 is the first column, so x is startX itself. Period 5 gives 4 * 63 + 1 = 253,
            // and the four periods 5 to 8 give 4 * 62 = 248.
            EXPECT_EQ(block->frame(), kit::Rect(startX, 253, width, 248));
        }
    }
    // Both courses of the shared block get their own colour, the first one "76AAF2".
    EXPECT_EQ(grid->courseColorArray.size(), 2u);

    // A tap on the shared block offers both courses.
    for (const auto& block : shown) {
        if (block->isSingleCUrriculum) {
            grid->selectCourse(*block);
        }
    }
    kit::testing::runUntilIdle();
    auto chooser = kit::testing::findView<CourseSelectView>(grid->view());
    ASSERT_TRUE(chooser);
    EXPECT_EQ(chooser->coursesArr.size(), 2u);
}

TEST_F(TimetableScreenTest, EveryLiveGridReloadsAndAClassmatePostSwitchesThem) {
    login();
    auto& db = ObjectStore::context();
    auto own = CourseTime::create();
    own->ctid = "1";
    own->usercourseid = "a";
    own->weeks = "15";
    own->day = "1";
    own->begin = "1";
    own->end = "2";
    CourceDataService::createOrUpdateCourceTime(*own, "自己的课", "", "", "1", "", db);
    auto first = openGrid();
    // The first grid stays alive under the second, held by the navigation stack and by the local
    // variable, so a covered grid is tested along with the one on top.
    auto second = kit::create<CulumScheduleViewController>();
    navigation->pushViewController(second, false);
    kit::testing::runUntilIdle();
    EXPECT_EQ(liveTimetableGrids().size(), 2u);
    EXPECT_EQ(titles(first), std::vector<std::string>{"自己的课"});

    auto mate = CourseTime::create();
    mate->ctid = "9";
    mate->usercourseid = "m";
    mate->weeks = "15";
    mate->day = "2";
    mate->begin = "1";
    mate->end = "2";
    // Stored under user 4, so it must not show while the grids display user 1's courses.
    CourceDataService::createOrUpdateCourceTime(*mate, "同学的课", "", "", "4", "", db);
    kit::Dictionary info;
    info.set("from", kit::Value("class"));
    info.set("classmates", kit::Value("4"));
    // The notification names no grid: it carries the mode in "from" and the owner's id in
    // "classmates", the same "4" the slot above was stored under. Both grids are expected to act
    // on it.
    kit::NotificationCenter::defaultCenter().post(timetable::kUpdateCoureceMainNotify, nullptr,
                                                  kit::Value(info));
    kit::testing::runUntilIdle();
    EXPECT_TRUE(first->isClassMates);
    EXPECT_TRUE(second->isClassMates);
    // Equality with the whole list also proves that the user's own course has gone, not merely
    // that the classmate's was added.
    EXPECT_EQ(titles(first), std::vector<std::string>{"同学的课"});
    EXPECT_EQ(titles(second), std::vector<std::string>{"同学的课"});
}

// The classmates chooser never stays blank: a class with none to show says so, and a list that
// fails says so in place of the table, where a tap asks for it again.
TEST_F(TimetableScreenTest, TheClassmatesChooserSaysWhenItHasNoneOrItsListFailed) {
    // One pass of the loop: who signs in, whether the server then fails, and the text expected in
    // place of the table. The failing flag also decides whether the retry is tried.
    struct Case {
        const char* name;
        const char* phone;
        const char* password;
        bool failing;
        const char* said;
    };
    // Both passes run in the same fixture without a reset between them; the second signs in as
    // another user and openGrid gives it a new navigation stack.
    for (const Case c :
         {Case{"none to show", "13800000003", "ganbu123", false, "暂无同学"},
          Case{"list failing", "13800000001", "xuesheng123", true, "同学列表加载失败，点击重新加载"}}) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(testing::signIn(*sender, {c.phone, c.password}));
        // Set after the sign-in, so that the sign-in is not among the requests made to fail.
        standIn.setFailingAll(c.failing);
        openGrid();
        auto chooser = kit::create<ClassMatesAddressListController>();
        navigation->pushViewController(chooser, false);
        ASSERT_TRUE(waitFor([&] { return chooser->stateView != nullptr; }));
        kit::testing::runUntilIdle();
        auto label = std::dynamic_pointer_cast<kit::Label>(chooser->stateView);
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text(), std::optional<std::string>(c.said));
        EXPECT_TRUE(chooser->tableview->isHidden());
        if (c.failing) {
            // The server has to recover before the tap, or the retry would fail like the first
            // request. This also leaves it working when the loop ends.
            standIn.setFailingAll(false);
            ASSERT_TRUE(kit::testing::tap(chooser->stateView));
            ASSERT_TRUE(waitFor([&] { return !chooser->tableview->isHidden(); }));
            // A successful reload must remove the message as well as show the table again, and the
            // list must really hold someone.
            EXPECT_FALSE(chooser->stateView);
            EXPECT_FALSE(chooser->LetterResultArr.empty());
        }
    }
}

TEST_F(TimetableScreenTest, AddingACourseWithTwoSlotsGoesToTheServerThenTheGrid) {
    login();
    auto grid = openGrid();
    // Waiting for the first fill keeps its requests and redraws from mixing with those of the new
    // course.
    ASSERT_TRUE(waitFor([&] { return !blocks(grid).empty(); }));
    auto editor = kit::create<CourseCreateViewControllerTest>();
    navigation->pushViewController(editor, false);
    kit::testing::runUntilIdle();

    // Nothing is sent without a name, nor with a slot left empty.
    editor->doneClick();
    EXPECT_EQ(kit::testing::lastToast(), CourseCreateViewControllerTest::kNoName);
    // With the name given, the next refusal can come only from the slot that is still empty, hence
    // the different toast.
    editor->courseNameText->setText(std::string("编译原理"));
    kit::testing::advance(5); // the first toast has gone
    editor->doneClick();
    kit::testing::advance(5);
    EXPECT_EQ(kit::testing::lastToast(), CourseCreateViewControllerTest::kIncomplete);

    // The last argument is the slot's index. Slot 0 exists from the start, while slot 1 may be
    // filled in only after addTimeClick has made it.
    editor->saveTimeSlelectResultCell({"2", "9", "10"}, 0);
    // Both slots include week 15, the week the grid is showing; without it their blocks would not
    // appear in the final count.
    editor->saveWeekSelecedResultCell({"13", "15"}, 0);
    editor->saveClassRomCell("三教101", 0);
    editor->addTimeClick();
    // Slot 1 gets a time and weeks but no classroom, so the save below also shows that a room is
    // not required.
    editor->saveTimeSlelectResultCell({"4", "11", "12"}, 1);
    editor->saveWeekSelecedResultCell({"15"}, 1);
    editor->doneClick();
    // The editor leaves the stack once the save has succeeded, so the grid being on top again
    // marks the end of the exchange.
    ASSERT_TRUE(waitFor([&] { return navigation->topViewController() == grid; }));
    kit::testing::runUntilIdle();
    // One request in total: the two refused attempts sent nothing, and both slots travelled
    // together.
    EXPECT_EQ(requestsTo("course/course/QWRk").size(), 1u);
    const auto shown = titles(grid);
    // The slots are on different days, so they make two blocks with the same title.
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "编译原理"), 2);
}

TEST_F(TimetableScreenTest, DeletingACourseGoesAtOnceAndReturnsToTheGrid) {
    login();
    auto grid = openGrid();
    ASSERT_TRUE(waitFor([&] { return !blocks(grid).empty(); }));
    const auto slots = CourceDataService::selectCourceTimeByID("1", "1", ObjectStore::context());
    // Without this, the check at the end that the slots are gone would pass even if there had
    // never been any.
    ASSERT_FALSE(slots.empty());
    auto editor = kit::create<CourseCreateViewControllerTest>();
    // The editor is given an existing course by setting its fields before it is pushed, so they
    // are in place when its view loads.
    editor->courseId = std::string("1");
    editor->coureName = "高等数学";
    editor->shiduanArray = slots;
    navigation->pushViewController(editor, false);
    kit::testing::runUntilIdle();
    editor->deleteCourseClick();
    kit::testing::runUntilIdle();
    // Checked before waiting for the grid, since a question would be on screen at this point if
    // the deletion asked one.
    EXPECT_FALSE(shownAlert());
    ASSERT_TRUE(waitFor([&] { return navigation->topViewController() == grid; }));
    EXPECT_EQ(requestsTo("course/course/RGVs").size(), 1u);
    // The local rows must go as well as the server's, or the grid would draw the course again from
    // the store.
    EXPECT_TRUE(CourceDataService::selectCourceTimeByID("1", "1", ObjectStore::context()).empty());
}

// Each slot's row stacks the weekday above the periods at the left of its 80-point row: the weekday
// centred 5 points above the middle less half its height, the periods 5 points below it plus its
// whole height.
TEST_F(TimetableScreenTest, TheDetailPlacesEachSlotsWeekdayAndPeriodsAroundTheRowsMiddle) {
    login();
    auto grid = openGrid();
    // The detail screen is opened by course id alone, so the grid's first fill must already have
    // stored the course's slots.
    ASSERT_TRUE(waitFor([&] { return !blocks(grid).empty(); }));
    const auto slots = CourceDataService::selectCourceTimeByID("1", "1", ObjectStore::context());
    ASSERT_FALSE(slots.empty());
    auto detail = kit::create<CourseDetailViewController>();
    detail->courseID = "1";
    navigation->pushViewController(detail, false);
    kit::testing::runUntilIdle();
    // Frames are compared below, so a layout pass has to come first.
    kit::Application::shared().layoutWindows();
    ASSERT_EQ(detail->courceTimeArry.size(), slots.size());
    const auto& slot = *detail->courceTimeArry[0];
    auto row = detail->myTableView->cellForRowAtIndexPath(kit::IndexPath{0, 0});
    ASSERT_TRUE(row);
    auto day = kit::testing::findLabel(row, "周  " + slot.day);
    auto periods = kit::testing::findLabel(row, slot.begin + "-" + slot.end + "节");
    ASSERT_TRUE(day && periods);
    EXPECT_DOUBLE_EQ(day->frame().midX(), 40);
    EXPECT_DOUBLE_EQ(periods->frame().midX(), 40);
    // For a label 20 points high the middle is 40 - 5 - 10 = 25, so it covers 15 to 35 and ends 5
    // points above the row's middle.
    EXPECT_DOUBLE_EQ(day->frame().midY(), 40 - 5 - day->frame().height() / 2);
    // For the same 20 points the middle is 40 + 5 + 20 = 65, so the label covers 55 to 75. Its
    // bottom is 45 plus one and a half heights, which stays within the 80-point row up to a height
    // of about 23.
    EXPECT_DOUBLE_EQ(periods->frame().midY(), 40 + 5 + periods->frame().height());
    EXPECT_LE(periods->frame().maxY(), 80);
}

TEST_F(TimetableScreenTest, ACetQueryByTicketStoresTheResultAndShowsAFreshCard) {
    login();
    // This screen does not need the timetable, so the test builds its own stack instead of calling
    // openGrid.
    auto root = kit::create<kit::ViewController>();
    navigation = kit::create<kit::NavigationController>(root);
    window->setRootViewController(navigation);
    auto form = kit::create<EnglishViewController>();
    navigation->pushViewController(form, false);
    kit::testing::runUntilIdle();
    kit::Application::shared().layoutWindows();
    ASSERT_TRUE(form->cell);
    form->cell->adButtonClick();
    form->cell->nameText->setText(std::string("林小雨"));
    // A number of the wrong length is refused before anything is sent.
    form->cell->numberText->setText(std::string("3301012611001012"));
    form->querryClick();
    EXPECT_EQ(kit::testing::lastToast(), EnglishViewController::kBadNumber);
    EXPECT_TRUE(requestsTo("rest/score/queryCet ").empty());

    form->cell->numberText->setText(std::string("330101261100101"));
    kit::testing::advance(1);
    EXPECT_TRUE(form->queryBtn->isEnabled());
    form->querryClick();
    // Leaving the form is the sign that the answer has come; the cast below then proves that the
    // new screen is the result card and not something else.
    ASSERT_TRUE(waitFor([&] { return navigation->topViewController() != form; }));
    auto card = std::dynamic_pointer_cast<EnglishDetailViewController>(navigation->topViewController());
    ASSERT_TRUE(card);
    kit::testing::runUntilIdle();
    EXPECT_EQ(card->scoreLable->text(), "562");
    EXPECT_EQ(card->passBtn->titleForState(kit::ControlStateNormal), "通过");
    EXPECT_EQ(card->timeLable->text(), "2026.6");
    // The result is also kept in the user defaults, apart from the card that shows it.
    EXPECT_FALSE(kit::UserDefaults::standard().objectForKey("kQuerryCET4").isNil());
    // The form's tick stopped with the result.
    EXPECT_FALSE(form->timer->isValid());
    // A text with a year but no month gives an empty string, not half a date; compare the full
    // "2026.6" above.
    EXPECT_EQ(EnglishDetailViewController::examDate("2026年"), "");
}

} // namespace
} // namespace pellak::testing
