// The daily course reminder: its scheduling on the run loop's clock, the day it speaks of, and the
// dialog at launch and on delivery.

#include "AppFixture.h"

#include "app/AppScreens.h"
#include "app/BSNavigationController.h"
#include "util/PellakUitlCommon.h"

#include <gtest/gtest.h>

namespace pellak::testing {

// Runs the reminder against a clock the tests set, with 20:00, week 9 and user 7 stored by the
// fixture. Scheduling is checked through the list of local notifications, and the dialog through
// the course hook, which notes each question in asked and answers with hasCourse. The stored flag
// isTaskSHow keeps a second dialog away while one is up, so the tests also check that it is
// cleared. Moments are written as text; one that does not parse fails the test here but lets it
// run on.
kit::Date shanghai(const char* text) {
    auto date = PellakUitlCommon::createByString(std::string(text), "yyyy/MM/dd HH:mm");
    EXPECT_TRUE(date) << text;
    return date.value_or(kit::Date());
}

namespace {

class ReminderTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        defaults().setBool(true, "TurriculumTell");
        defaults().setObject(kit::Value("20:00"), "TurriculumTellTime");
        defaults().setObject(kit::Value("9"), "TeachWeek");
        defaults().setObject(kit::Value("7"), "userIdNumber");
        // Joins its arguments as week/user/day, so "9/7/6" is week 9, user 7, Saturday. A list
        // left empty shows that the code stopped before asking about a course.
        shellHooks().selectCourceTimeByWeek = [this](const std::string& week, const std::string& user,
                                                     const std::string& day) {
            asked.push_back(week + "/" + user + "/" + day);
            return hasCourse;
        };
    }
    void at(const char* time) { clock().set(shanghai(time).timeIntervalSince1970()); }

    std::vector<std::string> asked;
    bool hasCourse = true;
};

TEST_F(ReminderTest, ScheduledAtTheNextReminderTimeAndRepeatedDaily) {
    // An hour past today's 20:00, so the first firing falls on the next day, here across the
    // year's end.
    at("2025/12/31 21:00");
    DefaultService::createTimeTurriculum();
    auto scheduled = kit::LocalNotifications::shared().scheduledLocalNotifications();
    ASSERT_EQ(scheduled.size(), 1u);
    EXPECT_EQ(scheduled[0].fireDate, shanghai("2026/01/01 20:00"));
    EXPECT_EQ(scheduled[0].alertBody, DefaultService::kReminderText);
    EXPECT_EQ(scheduled[0].applicationIconBadgeNumber, 1);
    EXPECT_EQ(scheduled[0].repeatInterval, kit::CalendarUnit::Day);
    EXPECT_EQ(scheduled[0].userInfo["Turriculum"].stringValue(), "Turriculum");
    EXPECT_EQ(scheduled[0].soundName, kit::LocalNotificationDefaultSoundName);

    kit::Application::shared().applicationIconBadgeNumber = 3;
    // 21:00 plus 22 h 59 min is 19:59, one minute short; the next 60 seconds reach 20:00 exactly.
    kit::testing::advance(22 * 3600 + 59 * 60);
    EXPECT_TRUE(kit::LocalNotifications::shared().delivered().empty());
    kit::testing::advance(60);
    ASSERT_EQ(kit::LocalNotifications::shared().delivered().size(), 1u);
    // Delivered to the application: one off the badge, and the dialog's checks ran.
    EXPECT_EQ(kit::Application::shared().applicationIconBadgeNumber, 2);
    EXPECT_FALSE(asked.empty());
    // By now the 2 January delivery has come too, and the entry still listed has moved on to 3
    // January.
    kit::testing::advance(24 * 3600);
    EXPECT_EQ(kit::LocalNotifications::shared().delivered().size(), 2u);
    EXPECT_EQ(kit::LocalNotifications::shared().scheduledLocalNotifications()[0].fireDate,
              shanghai("2026/01/03 20:00"));
}

TEST_F(ReminderTest, OnlyOneReminderAndNoneWhenOffOrWithoutATime) {
    at("2025/12/12 10:00");
    DefaultService::createTimeTurriculum();
    // The second call must replace the pending reminder, or each repeat would add another alert
    // for the same time.
    DefaultService::createTimeTurriculum();
    ASSERT_EQ(kit::LocalNotifications::shared().scheduledLocalNotifications().size(), 1u);
    EXPECT_EQ(kit::LocalNotifications::shared().scheduledLocalNotifications()[0].fireDate,
              shanghai("2025/12/12 20:00"));

    defaults().setBool(false, "TurriculumTell");
    // With the setting off, the call still has work to do: it withdraws the reminder scheduled
    // above.
    DefaultService::createTimeTurriculum();
    EXPECT_TRUE(kit::LocalNotifications::shared().scheduledLocalNotifications().empty());

    defaults().setBool(true, "TurriculumTell");
    defaults().removeObjectForKey("TurriculumTellTime");
    DefaultService::createTimeTurriculum();
    EXPECT_TRUE(kit::LocalNotifications::shared().scheduledLocalNotifications().empty());

    // There is no such hour or minute, so the text counts as no time and nothing is scheduled.
    defaults().setObject(kit::Value("25:99"), "TurriculumTellTime");
    DefaultService::createTimeTurriculum();
    EXPECT_TRUE(kit::LocalNotifications::shared().scheduledLocalNotifications().empty());
}

TEST_F(ReminderTest, TheDayTheReminderSpeaksOf) {
    struct Case {
        const char* moment;
        const char* week;
        const char* day;
    };
    const Case cases[] = {
        {"2025/12/10 08:30", "9", "3"},  // Wednesday morning: today
        {"2025/12/10 12:59", "9", "3"},  // still the morning
        {"2025/12/10 13:00", "9", "4"},  // afternoon: tomorrow
        {"2025/12/14 20:00", "10", "1"}, // Sunday evening: Monday of the next week
        {"2025/12/13 20:00", "9", "7"},  // Saturday evening: Sunday
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.moment);
        std::string day;
        // Before 13:00 the reminder speaks of today, from then on of tomorrow. Days run from 1 for
        // Monday to 7 for Sunday, so Sunday evening wraps to day 1 and week "9" becomes "10". The
        // week is returned; the day comes back through the last argument.
        EXPECT_EQ(DefaultService::reminderDayOf(shanghai(c.moment), "9", day), c.week);
        EXPECT_EQ(day, c.day);
    }
}

TEST_F(ReminderTest, TheLaunchDialogOnlyBeforeTheReminderTime) {
    struct Case {
        const char* now;
        bool course;
        bool reminderOn;
        bool dialog;
    };
    // The dialog needs the reminder switched on, a course on the day in question and a time no
    // later than 20:00. The last three cases each fail one of these.
    const Case cases[] = {
        {"2025/12/12 19:00", true, true, true},   {"2025/12/12 20:00", true, true, true}, // this very minute
        {"2025/12/12 21:00", true, true, false},  {"2025/12/12 19:00", false, true, false},
        {"2025/12/12 19:00", true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.now);
        at(c.now);
        hasCourse = c.course;
        defaults().setBool(c.reminderOn, "TurriculumTell");
        asked.clear();
        DefaultService::task();
        kit::testing::runUntilIdle();
        auto alert = shownMessageAlert();
        EXPECT_EQ(alert != nullptr, c.dialog);
        if (c.dialog) {
            EXPECT_EQ(asked, std::vector<std::string>{"9/7/6"}); // Friday evening: Saturday
            EXPECT_TRUE(defaults().boolForKey("isTaskSHow"));
            // The first button closes the dialog and drops the guard; otherwise the next case
            // would start blocked.
            alert->buttonAction(*alert->buttonAtIndex(0));
            kit::testing::advance(1);
        }
        EXPECT_FALSE(defaults().boolForKey("isTaskSHow"));
    }
}

TEST_F(ReminderTest, WithoutWeekOrTimeNoDialogAndTheGuardIsCleared) {
    at("2025/12/12 19:00");
    defaults().removeObjectForKey("TeachWeek");
    // A missing week ends the run before the course is looked up, and a guard left set here would
    // block later dialogs.
    DefaultService::task();
    EXPECT_FALSE(shownMessageAlert());
    EXPECT_FALSE(defaults().boolForKey("isTaskSHow"));
    EXPECT_TRUE(asked.empty());
}

TEST_F(ReminderTest, ADialogOnScreenBlocksASecondOne) {
    at("2025/12/12 19:00");
    DefaultService::task2();
    kit::testing::runUntilIdle();
    ASSERT_TRUE(shownMessageAlert());
    asked.clear();
    // The second call must turn back before it asks about a course, which is why asked was emptied
    // just above.
    DefaultService::task2();
    EXPECT_TRUE(asked.empty());
}

TEST_F(ReminderTest, ALeftOverGuardIsClearedAtLaunch) {
    at("2025/12/12 19:00");
    defaults().setBool(true, "isFirst");
    defaults().setBool(true, "isTaskSHow"); // the app ended while a dialog was up
    // The flag is stored, so it outlives the run that set it. Launch has to reset it before the
    // dialog's checks, or no dialog would appear.
    launch();
    EXPECT_TRUE(shownMessageAlert());
}

TEST_F(ReminderTest, ConfirmingOpensTheTimetableOnTheScreenOnDisplay) {
    at("2025/12/12 19:00");
    auto home = makeScreen("AppMainController");
    auto stack = kit::create<BSNavigationController>(home);
    auto window = kit::create<kit::Window>(kit::Rect(0, 0, 375, 667));
    window->setRootViewController(stack);
    window->makeKeyAndVisible();
    kit::testing::runUntilIdle();
    // Registers the screen on display; confirming the dialog pushes the timetable onto this
    // screen's stack.
    delegate->setNowCon(home);
    DefaultService::task2();
    kit::testing::runUntilIdle();
    auto alert = shownMessageAlert();
    ASSERT_TRUE(alert);
    // Index 1 confirms, while index 0 in the other tests only closes the dialog.
    alert->buttonAction(*alert->buttonAtIndex(1));
    kit::testing::advance(1);
    ASSERT_EQ(stack->viewControllers().size(), 2u);
    EXPECT_EQ(stack->topViewController()->className(), "CulumScheduleViewController");
    EXPECT_TRUE(stack->topViewController()->hidesBottomBarWhenPushed);
    EXPECT_FALSE(defaults().boolForKey("isTaskSHow"));
}

TEST_F(ReminderTest, NoDialogOverTheTimetablePicturePage) {
    struct Case {
        std::int64_t code;
        bool dialog;
        bool barHidden;
    };
    for (const Case& c : {Case{11, false, false}, Case{13, true, true}}) {
        SCOPED_TRACE(c.code);
        auto page = makeScreen("WebViewCon");
        delegate->setNowCon(page);
        bool hidden = false;
        // The hooks are set anew in each pass because they capture that pass's code and flag by
        // reference. Code 11 keeps the dialog away and leaves the bar alone; code 13 allows the
        // dialog and has the bar hidden.
        shellHooks().localPageCode = [&](const kit::ViewController& screen) -> std::optional<std::int64_t> {
            if (screen.className() == "WebViewCon") {
                return c.code;
            }
            return std::nullopt;
        };
        shellHooks().hideLocalPageBar = [&](kit::ViewController&) { hidden = true; };
        at("2025/12/12 19:00");
        DefaultService::task2();
        kit::testing::runUntilIdle();
        auto alert = shownMessageAlert();
        EXPECT_EQ(alert != nullptr, c.dialog);
        EXPECT_EQ(hidden, c.barHidden);
        if (alert) {
            alert->buttonAction(*alert->buttonAtIndex(0));
            kit::testing::advance(1);
        }
        // Holds for both codes: the guard must be clear whether the dialog was closed or never
        // shown.
        EXPECT_FALSE(defaults().boolForKey("isTaskSHow"));
    }
}

} // namespace
} // namespace pellak::testing
