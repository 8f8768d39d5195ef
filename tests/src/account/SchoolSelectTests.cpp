// The school picker: grouping by area in the server's order (schools without an area under
// "其他"), the area column, the wildcard search and its empty result, choosing a school, and a
// failing list request.

#include "LoginFixture.h"

#include "Entity/SchoolSelectVO.h"
#include "account/SchoolSelectController.h"
#include "kit/ui/Button.h"
#include "kit/ui/ScrollView.h"

#include <gtest/gtest.h>

namespace pellak::testing {
namespace {

using kit::testing::ServerReply;

constexpr const char* kSchools = "config/CollectionSchool";

// Works with either server and collects the schools that the picker hands back, so a test can
// count the calls.
template <class Base> class SchoolFixture : public Base {
protected:
    // A modal screen needs a presenter, so a plain controller becomes the root first. Each call
    // replaces that root, which gives a loop a new picker for each reply.
    std::shared_ptr<SchoolSelectController> presentPicker() {
        auto below = kit::create<kit::ViewController>();
        this->window->setRootViewController(below);
        kit::testing::runUntilIdle();
        auto picker = kit::create<SchoolSelectController>();
        // The block captures the fixture, so a choice lands in chosen without the test having to
        // wait on the picker.
        picker->TapBackBlock = [this](const std::shared_ptr<SchoolSelectVO>& school) {
            chosen.push_back(school);
        };
        below->presentViewController(kit::create<BSNavigationController>(picker), false);
        kit::testing::runUntilIdle();
        this->settle(*picker);
        // The tests compare button frames and tap on views, which needs a finished layout.
        kit::Application::shared().layoutWindows();
        return picker;
    }
    static std::vector<std::string> areaTitles(const std::shared_ptr<SchoolSelectController>& picker) {
        std::vector<std::string> out;
        for (const auto& button : kit::testing::findViews<kit::Button>(picker->cityScrollView)) {
            out.push_back(button->currentTitle().value_or(""));
        }
        return out;
    }
    static std::vector<std::string> shownNames(const std::shared_ptr<SchoolSelectController>& picker) {
        std::vector<std::string> out;
        for (const auto& school : picker->dataArray) {
            out.push_back(school->schoolName.value_or(""));
        }
        // Checked on every use, so the names returned are also known to match the number of rows
        // in the table.
        EXPECT_EQ(picker->schoolTable->numberOfRowsInSection(0), picker->dataArray.size());
        return out;
    }
    std::vector<std::shared_ptr<SchoolSelectVO>> chosen;
};

using SchoolOnStandIn = SchoolFixture<StandInScreens>;
using SchoolOnScript = SchoolFixture<ScriptedScreens>;

// Beside ordinary schools the list holds an empty area, a null area, an entry that is no object, a
// name with an asterisk and one with quotation marks. The ids are numbers, while the picker hands
// them back as text.
constexpr const char* kMixedList = R"({"error":0,"data":[
    {"id":1,"name":"青澜大学","area":"杭州","appName":"a"},
    {"id":2,"name":"青澜理工学院","area":"杭州"},
    {"id":3,"name":"东湖理工学院","area":"武汉"},
    {"id":4,"name":"无名学院","area":""},
    {"id":5,"name":"Star*大学","area":null},
    {"id":6,"name":"江城大学","area":"武汉"},
    "junk",
    {"id":7,"name":"西岭\"大学\"","area":"成都"}]})";

TEST_F(SchoolOnStandIn, TheSeedSchoolsOneAreaEach) {
    auto picker = presentPicker();
    EXPECT_EQ(picker->title(), "学校选择");
    EXPECT_FALSE(MyMBProgressHUD::isShow());
    EXPECT_EQ(areaTitles(picker), (std::vector<std::string>{"浙江·杭州", "湖北·武汉", "福建·厦门"}));
    // Only the first area's schools are listed at the start, not the whole reply.
    EXPECT_EQ(shownNames(picker), std::vector<std::string>{"青澜大学"});
}

TEST_F(SchoolOnScript, SchoolsAreGroupedByTheRunsOfTheirAreas) {
    script(kSchools, kMixedList);
    auto picker = presentPicker();
    // Without an area: "其他"; the later school of 武汉 lies in the run of "其他".
    EXPECT_EQ(areaTitles(picker), (std::vector<std::string>{"杭州", "武汉", "其他", "成都"}));
    // The groups by id are 1 and 2, then 3, then 4, 5 and 6, then 7. An area already seen opens no
    // second heading, so school 6 joins the group open at that point, and "junk" is dropped.
    ASSERT_EQ(picker->allSchoolData.size(), 4u);
    EXPECT_EQ(picker->allSchoolData[2].size(), 3u);
    EXPECT_EQ(picker->allSchoolData[2][2]->schoolName, "江城大学");
    EXPECT_EQ(shownNames(picker), (std::vector<std::string>{"青澜大学", "青澜理工学院"}));

    // The column: tags -1, -2, ...; the first white; stacked with one point between.
    auto buttons = kit::testing::findViews<kit::Button>(picker->cityScrollView);
    ASSERT_EQ(buttons.size(), 4u);
    // On a screen 320 points wide this gives floor(89.6) = 89 for the width and floor(33.998) = 33
    // for the height, so the second button starts at 34.
    const double width = std::floor(kit::Screen::main().bounds().width() * 0.28);
    // The tag is the negative of the position counted from one, so selectButton is -1 for the
    // first area and -3 for the third.
    EXPECT_EQ(buttons[1]->tag, -2);
    EXPECT_EQ(buttons[1]->frame(),
              kit::Rect(0, std::floor(width * 0.382) + 1, width, std::floor(width * 0.382)));
    EXPECT_EQ(buttons[0]->backgroundColor(), kit::Color::whiteColor());
    EXPECT_EQ(picker->cityScrollView->contentSize().height, buttons[3]->frame().maxY());

    // Choosing an area; choosing it again changes nothing.
    ASSERT_TRUE(kit::testing::tap(buttons[2]));
    EXPECT_EQ(picker->selectButton, -3);
    EXPECT_EQ(buttons[2]->backgroundColor(), kit::Color::whiteColor());
    // The highlight has to move: the area chosen before loses its white when another is selected.
    EXPECT_NE(buttons[0]->backgroundColor(), kit::Color::whiteColor());
    EXPECT_EQ(shownNames(picker), (std::vector<std::string>{"无名学院", "Star*大学", "江城大学"}));
    ASSERT_TRUE(kit::testing::tap(buttons[2]));
    EXPECT_EQ(picker->selectButton, -3);
}

TEST_F(SchoolOnScript, SearchKeepsMatchingSchoolsInTheirGroups) {
    script(kSchools, kMixedList);
    auto picker = presentPicker();
    struct Case {
        const char* text;
        std::vector<std::string> areas;
        std::vector<std::string> firstGroup;
    };
    // The text may match anywhere in a name, "?" takes one character and "*" any run. Case
    // matters, so "star" finds nothing while "Star" does. Quotation marks are ordinary characters,
    // and a text of blanks brings back the full list.
    const Case cases[] = {
        {"理工", {"杭州", "武汉"}, {"青澜理工学院"}},
        {"青?大学", {"杭州"}, {"青澜大学"}},
        {"东*院", {"武汉"}, {"东湖理工学院"}},
        {"star", {}, {}},
        {"Star", {"其他"}, {"Star*大学"}},
        {"\"大学\"", {"成都"}, {"西岭\"大学\""}},
        {"没有这所", {}, {}},
        {"  ", {"杭州", "武汉", "其他", "成都"}, {"青澜大学", "青澜理工学院"}},
        {"", {"杭州", "武汉", "其他", "成都"}, {"青澜大学", "青澜理工学院"}},
    };
    // One picker serves all rows, so each search has to start from the full list; the rows after
    // an empty result would otherwise find nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        picker->searchBar->setText(c.text);
        // The delegate method is called by hand with the same text as the bar holds, as it would
        // be after typing.
        picker->textDidChange(*picker->searchBar, c.text);
        EXPECT_EQ(areaTitles(picker), c.areas);
        EXPECT_EQ(shownNames(picker), c.firstGroup);
        // A search puts the selection back on the first area, even when no area is left to select.
        EXPECT_EQ(picker->selectButton, -1);
    }
}

TEST_F(SchoolOnScript, ChoosingASchoolHandsItBackOnceAndCloses) {
    script(kSchools, kMixedList);
    auto picker = presentPicker();
    ASSERT_TRUE(kit::testing::presentedViewController());
    // Cells exist only after the table has been laid out, and cellForRowAtIndexPath is asked for
    // one right away.
    picker->schoolTable->layoutIfNeeded();
    auto cell = picker->schoolTable->cellForRowAtIndexPath(kit::IndexPath(0, 1));
    ASSERT_TRUE(cell);
    ASSERT_TRUE(kit::testing::tap(cell));
    ASSERT_EQ(chosen.size(), 1u);
    // Row 1 of the first group is the second school of 杭州, whose numeric id 2 comes back as text.
    EXPECT_EQ(chosen[0]->select_id, "2");
    EXPECT_EQ(picker->selectIndex, kit::IndexPath(0, 1));
    kit::testing::advance(1);
    EXPECT_FALSE(kit::testing::presentedViewController());
    // Counted again after the picker has closed, so a second call made while closing would be
    // noticed.
    EXPECT_EQ(chosen.size(), 1u);
}

TEST_F(SchoolOnScript, AFailedOrHostileListLeavesThePickerEmptyAndSilent) {
    // The replies fail at different depths: the status, the error field, data that is no list, 500
    // nested brackets, and a NUL inside a key. The last one gives its length of 22, since a string
    // built from the bare literal would end at the NUL.
    const ServerReply replies[] = {
        ServerReply::json("{}", 500),
        ServerReply::json(R"({"error":1,"message":"no"})"),
        ServerReply::json(R"({"error":0,"data":"all"})"),
        ServerReply::json(R"({"error":0,"data":[)" + std::string(500, '[') + "]}"),
        ServerReply::text(std::string("{\"error\":0,\"da\0ta\":[]}", 22), "application/json"),
    };
    for (const auto& reply : replies) {
        kit::ToastCenter::resetDefaultCenter();
        script(kSchools, reply);
        auto picker = presentPicker();
        EXPECT_FALSE(MyMBProgressHUD::isShow());
        EXPECT_TRUE(areaTitles(picker).empty());
        EXPECT_TRUE(picker->dataArray.empty());
        EXPECT_EQ(picker->schoolTable->numberOfRowsInSection(0), 0u);
    }
}

// The matcher is static, so it is tested without a screen or a server.
TEST(SchoolWildcard, MatchesLikeTheShellPattern) {
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    };
    // "?" stands for one whole character, not a byte: 澜 takes three bytes in UTF-8 and still
    // matches. A backslash escapes nothing, so "a*b" fails the pattern that contains one. The
    // parts between asterisks must occur in their order.
    const Case cases[] = {
        {"青澜大学", "*大学*", true}, {"青澜大学", "*大?*", true}, {"青澜大学", "青?大学", true},
        {"青澜大学", "青?学", false}, {"ABC", "*abc*", false},     {"", "**", true},
        {"a*b", "*\\**", false},      {"ab", "a*b*", true},        {"aXbYc", "*a*b*c*", true},
        {"aXbYc", "*a*c*b*", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SchoolSelectController::matchesWildcard(c.name, c.pattern), c.matches)
            << c.name << " " << c.pattern;
    }
}

} // namespace
} // namespace pellak::testing
