// The seeded student and their timetable, against the stand-in servers, acting only on what is
// drawn: the grid opens on the current teaching week from the home screen's tile, the week list
// steps to the next week, a course with two time slots is added, edited and deleted (after the
// question), the timetable is imported from the academic system through its captcha, a
// classmate's timetable is looked at and copied, a CET result is queried, and a classmate is
// called from the class address book. Every screen passed is saved as a PNG under the build
// folder.

#include "JourneyFixture.h"

#include "app/AppScreens.h"
#include "app/DefaultService.h"
#include "app/MainTabViewController.h"
#include "kit/foundation/DateFormatter.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/net/OperationQueue.h"
#include "kit/testing/UI.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/PickerView.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/TextField.h"
#include "kit/ui/ToastCenter.h"
#include "kit/ui/Window.h"
#include "net/Object+HTTP.h"
#include "net/Object+PortAPI.h"
#include "widgets/MyMBProgressHUD.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace pellak::testing {
namespace {

constexpr const char* kCaptcha = "7k3m"; // the code the stand-in's captcha picture shows

class TimetableJourney : public JourneyTest {
protected:
    void SetUp() override {
        JourneyTest::SetUp();
        // Monday 14 December 2026, 09:00 in the school's zone: week 15 of the seeded term.
        kit::DateFormatter formatter("yyyy-MM-dd HH:mm");
        clock().set(formatter.dateFromString("2026-12-14 09:00")->timeIntervalSince1970());
    }
    void TearDown() override {
        settle();
        if (window) {
            window->setRootViewController(nullptr);
        }
        window.reset();
        JourneyTest::TearDown();
    }
    bool save(const std::string& step) { return saveScreen("timetable-" + step); }
    static bool wait(const std::function<bool()>& done) { return kit::testing::runUntil(done, 20); }
    // Lets the answers of the requests in flight arrive and be shown, and animations end.
    static void settle() {
        kit::testing::runUntil([] { return false; }, 0.5);
        kit::testing::advance(1);
        kit::testing::runUntilIdle();
    }
    static std::vector<std::string> texts() { return kit::testing::screenTexts(); }
    static bool shows(const std::string& text) {
        const auto all = texts();
        return std::find(all.begin(), all.end(), text) != all.end();
    }
    static bool showsPart(const std::string& part) {
        const auto all = texts();
        return std::any_of(all.begin(), all.end(),
                           [&](const std::string& text) { return text.find(part) != std::string::npos; });
    }
    // The label drawn with the text, in any window (the newest first).
    static std::shared_ptr<kit::Label> label(const std::string& text) {
        auto windows = kit::Application::shared().windows();
        for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
            if ((*it)->isHidden()) {
                continue;
            }
            if (auto found = kit::testing::findView<kit::Label>(*it, [&](const kit::Label& l) {
                    return l.text() == text && kit::testing::isVisible(l);
                })) {
                return found;
            }
        }
        return nullptr;
    }
    // A tap where the text is drawn (on a row or a button, they take it).
    static bool tapText(const std::string& text) {
        auto found = label(text);
        if (!found) {
            ADD_FAILURE() << "no \"" << text << "\" drawn";
            return false;
        }
        kit::testing::tapAt(kit::testing::screenCenter(found));
        kit::testing::advance(1);
        return true;
    }
    // The back arrow at the left end of the navigation bar.
    static void tapBack() {
        kit::testing::tapAt(kit::testing::keyWindow(), kit::Point(22, 42));
        kit::testing::advance(1);
    }
    // The right-most item of the navigation bar.
    static void tapBarRight(int fromRight = 0) {
        const double w = kit::Screen::main().bounds().width();
        kit::testing::tapAt(kit::testing::keyWindow(), kit::Point(w - 22 - 44 * fromRight, 42));
        kit::testing::advance(1);
    }
    // The text field drawn with the placeholder.
    static std::shared_ptr<kit::TextField> field(const std::string& placeholder) {
        return kit::testing::findView<kit::TextField>(
            kit::testing::keyWindow(), [&](const kit::TextField& f) {
                return f.placeholder() == placeholder && kit::testing::isVisible(f);
            });
    }
    std::size_t sentTo(const std::string& route) const {
        std::size_t n = 0;
        for (const auto& request : standIn.requests()) {
            if (request.route == route) {
                ++n;
            }
        }
        return n;
    }
    std::vector<standin::RecordedRequest> requestsTo(const std::string& route) const {
        std::vector<standin::RecordedRequest> out;
        for (const auto& request : standIn.requests()) {
            if (request.route == route) {
                out.push_back(request);
            }
        }
        return out;
    }
    void logIn() {
        bool done = false;
        PortAPI::login(
            *sender, "13800000001", "xuesheng123", [&] { done = true; },
            [](const PortAPI::Failure& failure) { ADD_FAILURE() << failure.text(); });
        ASSERT_TRUE(wait([&] { return done; }));
    }
    // The home screen with the school's modules.
    void openHome() {
        defaults().setBool(true, "isFirst");
        logIn();
        window = kit::create<kit::Window>(kit::Screen::main().bounds());
        window->makeKeyAndVisible();
        window->setRootViewController(makeScreen("MainTabViewController"));
        kit::testing::runUntilIdle();
        kit::NotificationCenter::defaultCenter().post(DefaultService::kUpdateConfigureVersionNotify);
        settleRequests();
        ASSERT_TRUE(wait([] {
            kit::testing::runUntilIdle();
            return !MyMBProgressHUD::isShow();
        }));
        ASSERT_TRUE(wait([] { return label("课程表") != nullptr; }));
    }
    // A tap on the first label drawn with a text holding the part.
    static bool tapPart(const std::string& part) {
        auto found = kit::testing::findView<kit::Label>(kit::testing::keyWindow(), [&](const kit::Label& l) {
            return l.text().value_or("").find(part) != std::string::npos && kit::testing::isVisible(l);
        });
        if (!found) {
            ADD_FAILURE() << "nothing with \"" << part << "\" drawn";
            return false;
        }
        kit::testing::tapAt(kit::testing::screenCenter(found));
        kit::testing::advance(1);
        return true;
    }
    // The nth text field, from the top, drawn with the placeholder.
    static std::shared_ptr<kit::TextField> nthField(const std::string& placeholder, std::size_t n) {
        auto all =
            kit::testing::findViews<kit::TextField>(kit::testing::keyWindow(), [&](const kit::TextField& f) {
                return f.placeholder() == placeholder && kit::testing::isVisible(f);
            });
        // Top to bottom as drawn.
        std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) {
            return kit::testing::screenCenter(a).y < kit::testing::screenCenter(b).y;
        });
        return n < all.size() ? all[n] : nullptr;
    }
    // Fills the slot row: its weeks (0 every week, 1 odd weeks), weekday and periods on the picker
    // wheels (rows from 0), and its classroom.
    void addSlot(std::size_t row, int weeks, int day, int first, int last, const std::string& room) {
        auto weekField = nthField("点击选择周数", row);
        ASSERT_TRUE(weekField);
        ASSERT_TRUE(kit::testing::tap(weekField));
        kit::testing::advance(1);
        ASSERT_TRUE(kit::testing::tap(kit::testing::findButton(window, weeks == 0 ? "全选" : "单周")));
        ASSERT_TRUE(kit::testing::tap(kit::testing::findButton(window, "完成")));
        kit::testing::advance(1);
        auto periodField = nthField("点击选择节数", row);
        ASSERT_TRUE(periodField);
        ASSERT_TRUE(kit::testing::tap(periodField));
        kit::testing::advance(1);
        auto wheels = kit::testing::findView<kit::PickerView>(window);
        ASSERT_TRUE(wheels);
        wheels->pickRow(day, 0);
        wheels->pickRow(first, 1);
        wheels->pickRow(last, 2);
        ASSERT_TRUE(kit::testing::tap(kit::testing::findButton(window, "完成")));
        kit::testing::advance(1);
        auto roomField = nthField("请输入教室", row);
        ASSERT_TRUE(roomField);
        ASSERT_TRUE(kit::testing::tap(roomField));
        ASSERT_TRUE(kit::testing::typeText(roomField, room));
        kit::testing::pressReturn(roomField);
        kit::testing::advance(1);
    }
    // The button of the dialog on top (in the newest window that draws one).
    static bool tapDialogButton(const std::string& title) {
        auto windows = kit::Application::shared().windows();
        for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
            if ((*it)->isHidden()) {
                continue;
            }
            if (auto button = kit::testing::findView<kit::Button>(*it, [&](const kit::Button& b) {
                    return b.titleForState(kit::ControlStateNormal) == title && kit::testing::isVisible(b);
                })) {
                const bool tapped = kit::testing::tap(button);
                kit::testing::advance(1);
                return tapped;
            }
        }
        ADD_FAILURE() << "no button \"" << title << "\" drawn";
        return false;
    }
    // Shown, or waiting its turn behind the toast on screen.
    static bool toasted(const std::string& text) {
        const auto& center = kit::ToastCenter::defaultCenter();
        const auto shown = center.history();
        const auto waiting = center.pendingTexts();
        return std::find(shown.begin(), shown.end(), text) != shown.end() ||
               std::find(waiting.begin(), waiting.end(), text) != waiting.end();
    }
    std::shared_ptr<kit::Window> window;
};

TEST_F(TimetableJourney, TheStudentStepsWeeksAndAddsEditsAndDeletesACourse) {
    openHome();
    ASSERT_TRUE(tapText("课程表"));
    ASSERT_TRUE(wait([] { return showsPart("第15周"); }));
    settle();
    // Week 15 is odd: the odd-week courses show, the even-week ones do not.
    EXPECT_TRUE(showsPart("大学物理"));
    EXPECT_FALSE(showsPart("物理实验"));
    EXPECT_TRUE(save("01-week15"));

    // The week list steps to week 16.
    auto title = kit::testing::findView<kit::Button>(window, [](const kit::Button& b) {
        return b.titleForState(kit::ControlStateNormal).value_or("").find("第15周") != std::string::npos;
    });
    ASSERT_TRUE(title);
    ASSERT_TRUE(kit::testing::tap(title));
    kit::testing::advance(1);
    EXPECT_TRUE(save("02-week-list"));
    // The list scrolls down to the next week.
    std::shared_ptr<kit::View> list = label("第1周");
    while (list && !std::dynamic_pointer_cast<kit::ScrollView>(list)) {
        list = list->superview();
    }
    ASSERT_TRUE(list);
    auto scroller = std::static_pointer_cast<kit::ScrollView>(list);
    auto reachable = [&] {
        auto week = label("第16周");
        return week && kit::testing::hitViewAt(kit::testing::screenCenter(week)) != nullptr &&
               kit::testing::screenCenter(week).y < kit::testing::screenCenter(scroller).y;
    };
    for (int i = 0; i < 10 && !reachable(); ++i) {
        kit::testing::drag(scroller, -200);
        kit::testing::advance(1);
    }
    ASSERT_TRUE(tapText("第16周"));
    settle();
    EXPECT_TRUE(showsPart("物理实验"));
    EXPECT_FALSE(showsPart("大学物理"));
    EXPECT_TRUE(save("03-week16"));

    // An empty cell (Saturday, fifth period) offers "+", which opens the editor.
    auto saturday = kit::testing::findView<kit::Label>(window, [](const kit::Label& l) {
        return l.text().value_or("").find("周六") != std::string::npos && kit::testing::isVisible(l);
    });
    auto fifth = label("5");
    ASSERT_TRUE(saturday && fifth);
    const kit::Point cell(kit::testing::screenCenter(saturday).x, kit::testing::screenCenter(fifth).y);
    kit::testing::tapAt(cell);
    kit::testing::advance(1);
    EXPECT_TRUE(save("04-plus"));
    kit::testing::tapAt(cell);
    kit::testing::advance(1);
    ASSERT_TRUE(wait([] { return shows("课程创建"); }));
    ASSERT_TRUE(kit::testing::typeText(field("请输入课程名称"), "机器学习导论"));
    ASSERT_TRUE(kit::testing::typeText(field("请输入老师姓名"), "周老师"));
    // Two time slots: every week on Saturday 5-6 in 博学楼201, odd weeks on Sunday 1-2.
    addSlot(0, 0, 5, 4, 5, "博学楼201");
    ASSERT_TRUE(tapText("添加时段"));
    addSlot(1, 1, 6, 0, 1, "博学楼305");
    EXPECT_TRUE(save("05-editor"));
    ASSERT_TRUE(kit::testing::tap(kit::testing::findButton(window, "确定")));
    ASSERT_TRUE(wait([&] { return sentTo("course/course/QWRk") == 1; }));
    settle();
    const auto added = requestsTo("course/course/QWRk").front();
    EXPECT_EQ(added.field("courseName"), "机器学习导论");
    const std::string slots = added.field("courseTime");
    EXPECT_NE(slots.find("博学楼201"), std::string::npos) << slots;
    EXPECT_NE(slots.find("博学楼305"), std::string::npos) << slots;
    // Back on the grid, week 16 shows the new course.
    ASSERT_TRUE(wait([] { return showsPart("机器学习导论"); }));
    EXPECT_TRUE(save("06-added"));

    // Edited: a new name.
    ASSERT_TRUE(tapPart("机器学习导论"));
    ASSERT_TRUE(wait([] { return shows("编辑"); }));
    EXPECT_TRUE(save("07-detail"));
    ASSERT_TRUE(kit::testing::tap(kit::testing::findButton(window, "编辑")));
    kit::testing::advance(1);
    auto name = kit::testing::findView<kit::TextField>(
        window, [](const kit::TextField& f) { return f.text() == "机器学习导论"; });
    ASSERT_TRUE(name);
    ASSERT_TRUE(kit::testing::tap(name));
    ASSERT_TRUE(kit::testing::deleteBackward(name, 6));
    ASSERT_TRUE(kit::testing::typeText(name, "深度学习"));
    ASSERT_TRUE(kit::testing::tap(kit::testing::findButton(window, "确定")));
    ASSERT_TRUE(wait([&] { return sentTo("course/course/RWRpdA") == 1; }));
    settle();
    EXPECT_EQ(requestsTo("course/course/RWRpdA").front().field("courseName"), "深度学习");
    wait([] { return showsPart("深度学习"); });
    EXPECT_TRUE(save("08-edited"));
    ASSERT_TRUE(showsPart("深度学习"));

    // Deleted, after the question is answered.
    while (!showsPart("大学物理") && !showsPart("物理实验")) { // back on the grid
        tapBack();
    }
    ASSERT_TRUE(tapPart("深度学习"));
    ASSERT_TRUE(wait([] { return shows("编辑"); }));
    ASSERT_TRUE(kit::testing::tap(kit::testing::findButton(window, "编辑")));
    kit::testing::advance(1);
    // The delete button is at the foot of the editor.
    auto editorTable = kit::testing::findView<kit::ScrollView>(
        window, [](const kit::ScrollView& v) { return kit::testing::isVisible(v); });
    ASSERT_TRUE(editorTable);
    for (int i = 0; i < 5 && !kit::testing::findButton(window, "删除课程"); ++i) {
        kit::testing::drag(editorTable, -300);
        kit::testing::advance(1);
    }
    ASSERT_TRUE(kit::testing::tap(kit::testing::findButton(window, "删除课程")));
    kit::testing::advance(1);
    EXPECT_TRUE(save("09-delete-question"));
    EXPECT_EQ(sentTo("course/course/RGVs"), 0u);
    ASSERT_TRUE(tapDialogButton("确认"));
    ASSERT_TRUE(wait([&] { return sentTo("course/course/RGVs") == 1; }));
    settle();
    ASSERT_TRUE(wait([] { return showsPart("物理实验"); }));
    EXPECT_FALSE(showsPart("深度学习"));
    EXPECT_TRUE(save("10-deleted"));
}

TEST_F(TimetableJourney, TheStudentImportsThroughTheCaptchaThenCopiesAClassmatesTimetable) {
    openHome();
    ASSERT_TRUE(tapText("课程表"));
    ASSERT_TRUE(wait([] { return showsPart("第15周"); }));
    settle();

    // The academic system, through its captcha.
    tapBarRight();
    ASSERT_TRUE(wait([] { return shows("从教务系统导入"); }));
    EXPECT_TRUE(save("20-settings"));
    ASSERT_TRUE(tapText("从教务系统导入"));
    ASSERT_TRUE(tapDialogButton("确认"));
    ASSERT_TRUE(wait([] { return field("验证码") != nullptr; }));
    settle();
    EXPECT_TRUE(save("21-captcha"));
    ASSERT_TRUE(kit::testing::typeText(field("验证码"), kCaptcha));
    ASSERT_TRUE(kit::testing::tap(kit::testing::findButton(kit::testing::keyWindow(), "确定")));
    ASSERT_TRUE(wait([] { return toasted("导入成功"); }));
    EXPECT_TRUE(save("22-imported"));
    settle();
    ASSERT_TRUE(wait([] { return showsPart("软件工程导论"); }));
    EXPECT_FALSE(showsPart("大学物理"));
    EXPECT_TRUE(save("23-imported-grid"));

    // A classmate's timetable, looked at, then copied over the student's own.
    tapBarRight();
    ASSERT_TRUE(wait([] { return shows("导入同学课表"); }));
    ASSERT_TRUE(tapText("导入同学课表"));
    ASSERT_TRUE(wait([] { return shows("孙晓婷"); }));
    settle();
    EXPECT_TRUE(save("24-classmates"));
    ASSERT_TRUE(tapText("孙晓婷"));
    ASSERT_TRUE(wait([] { return shows("孙晓婷的课程表"); }));
    ASSERT_TRUE(wait([] { return showsPart("日语入门"); }));
    settle();
    EXPECT_TRUE(save("25-classmate-grid"));
    ASSERT_TRUE(tapText("导入课表"));
    ASSERT_TRUE(tapDialogButton("确认"));
    ASSERT_TRUE(wait([&] { return sentTo("course/course/SW1wb3J0TWF0ZQ") == 1; }));
    settle();
    ASSERT_TRUE(wait([] { return !shows("孙晓婷的课程表") && showsPart("日语入门"); }));
    EXPECT_FALSE(showsPart("软件工程导论"));
    EXPECT_TRUE(save("26-copied"));
}

TEST_F(TimetableJourney, TheStudentQueriesACetResultAndCallsAClassmate) {
    openHome();
    ASSERT_TRUE(tapText("成绩查询"));
    ASSERT_TRUE(wait([] { return shows("四六级查询"); }));
    EXPECT_TRUE(save("30-records"));
    ASSERT_TRUE(tapText("四六级查询"));
    ASSERT_TRUE(wait([] { return field("请输入姓名") != nullptr; }));
    settle();
    // The name is filled in with the student's own.
    EXPECT_EQ(field("请输入姓名")->text(), "林小雨");
    ASSERT_TRUE(tapText("准考证号"));
    ASSERT_TRUE(kit::testing::typeText(field("请输入准考证号"), "330101261100101"));
    kit::testing::advance(1); // the query button wakes on the form's tick
    EXPECT_TRUE(save("31-cet-form"));
    ASSERT_TRUE(kit::testing::tap(kit::testing::findButton(window, "查询")));
    ASSERT_TRUE(wait([] { return shows("562"); }));
    settle();
    EXPECT_TRUE(shows("通过"));
    EXPECT_TRUE(save("32-cet-card"));
    EXPECT_EQ(requestsTo("rest/score/queryCet").back().field("examCardNum"), "330101261100101");

    // The class address book, from its home tile: a call goes to the system.
    while (!label("班级通讯录")) {
        tapBack();
    }
    ASSERT_TRUE(tapText("班级通讯录"));
    ASSERT_TRUE(wait([] { return shows("软件工程2301班"); }));
    settle();
    EXPECT_TRUE(save("33-address-book"));
    ASSERT_TRUE(tapText("软件工程2301班"));
    ASSERT_TRUE(wait([] { return shows("赵一鸣"); }));
    settle();
    EXPECT_TRUE(save("34-class-contacts"));
    ASSERT_TRUE(tapText("赵一鸣"));
    ASSERT_TRUE(wait([] { return shows("拨打电话"); }));
    EXPECT_TRUE(save("35-contact-actions"));
    ASSERT_TRUE(tapText("拨打电话"));
    const auto& opened = kit::Application::shared().openedURLs();
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened.back(), "tel:13800000004");
}

} // namespace
} // namespace pellak::testing
