// Ways back where no screen lies under the one shown, and Escape over what is laid on top. The
// Discover tab's pages open one another inside the tab: each page shows under the tab's one bar,
// and its own 返回 and Escape each go back one page, down to the tab's first page, where Escape has
// nothing left to do. A guest's prompt to sign in closes on Escape as on its 容我再看看.

#include "Steps.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace pellak::testing {
namespace {

using kit::testing::describeScreen;
using kit::testing::isDrawn;

class WayBackJourney : public WalkJourney {
protected:
    void SetUp() override {
        WalkJourney::SetUp();
        journey = "way-back";
    }

    // Whether the page shown is the stand-in's page of that path.
    static bool onPage(const std::string& path) {
        const std::string address = page::address();
        return address.substr(0, address.find('?')).ends_with(path);
    }

    // Taps what the page shows and lets the app settle.
    static bool tapPage(const std::string& title) {
        const bool tapped = page::tap(title);
        settle();
        return tapped;
    }

    // The page shows under the tab's bar, with its way back as a line of its own and no bar of
    // its own stacked under the tab's.
    static void expectOneBar() {
        EXPECT_EQ(kit::testing::topTitle(), std::optional<std::string>("发现")) << describeScreen();
        EXPECT_EQ(page::html().find("class=\"bar\""), std::string::npos) << page::html();
        EXPECT_TRUE(page::backLink()) << page::html();
    }

    // The two ways back a person takes on a page: its own 返回, and Escape.
    struct Way {
        const char* name;
        std::function<bool()> take;
    };
    const Way ways[2] = {{"返回", [] { return page::tap("‹ 返回"); }},
                         {"Escape", [] { return kit::testing::press(kit::testing::Key::Escape); }}};
};

TEST_F(WayBackJourney, TheDiscoverTabsPagesGoBackOnePageAtATimeByTheirWayBackAndEscape) {
    ASSERT_NO_FATAL_FAILURE(launchAndSignIn(kStudentPhone, kStudentPassword));
    ASSERT_TRUE(kit::testing::tapTab("发现"));
    settle();
    ASSERT_TRUE(onPage("find/findhome.html")) << page::address();
    pass("discover");
    // Nothing lies behind the tab's first page: Escape is not taken, and the page stays.
    EXPECT_FALSE(kit::testing::press(kit::testing::Key::Escape));
    settle();
    EXPECT_TRUE(onPage("find/findhome.html")) << page::address();

    // The activity list, opened from the first page, goes back to it either way.
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        ASSERT_TRUE(tapPage("校园活动"));
        ASSERT_TRUE(onPage("find/activity.html")) << page::address();
        expectOneBar();
        ASSERT_TRUE(way.take());
        settle();
        EXPECT_TRUE(onPage("find/findhome.html")) << page::address();
        EXPECT_EQ(kit::testing::topTitle(), std::optional<std::string>("发现")) << describeScreen();
    }

    // Each activity of the list opens its page, which goes back to the list either way.
    ASSERT_TRUE(tapPage("校园活动"));
    pass("activities");
    for (const char* title : {"人工智能前沿讲座", "冬日志愿服务日", "新年迎新晚会"}) {
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(title) + " " + way.name);
            ASSERT_TRUE(tapPage(title));
            ASSERT_TRUE(onPage("activity/activedetail.html")) << page::address();
            EXPECT_TRUE(page::shows(title)) << page::html();
            expectOneBar();
            if (way.name == ways[0].name) {
                pass(std::string("activity-") + title);
            }
            ASSERT_TRUE(way.take());
            settle();
            EXPECT_TRUE(onPage("find/activity.html")) << page::address();
        }
    }
}

// The prompt a guest meets where a screen needs a signed-in person (我的's head picture, the
// circle's 去登录): Escape is its 容我再看看, and the screen under it stays as it was.
TEST_F(WayBackJourney, EscapeClosesTheGuestsSignInPromptAsItsCancelDoes) {
    start();
    logOut();
    ASSERT_TRUE(tapOn("随便看看"));
    putOffUpdate();
    for (int i = 0; i < 3 && !isDrawn("首页") && backArrowDrawn(); ++i) {
        ASSERT_TRUE(goBack());
    }
    struct Place {
        const char* tab;
        std::function<bool()> ask;
        std::function<bool()> stays; // what the screen under the prompt shows
    };
    const Place places[] = {
        {"我的", [] { return kit::testing::tapImage("login_head_Image"); },
         [] { return kit::testing::isPictureDrawn("login_head_Image"); }},
        {"校园圈", [] { return kit::testing::tapText("去登录"); },
         [] { return isDrawn("登录后才能查看校园圈"); }},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.tab);
        ASSERT_TRUE(kit::testing::tapTab(place.tab));
        settle();
        ASSERT_TRUE(place.ask());
        settle();
        ASSERT_TRUE(waitDrawn("容我再看看")) << describeScreen();
        pass(std::string("prompt-") + place.tab);
        EXPECT_TRUE(kit::testing::press(kit::testing::Key::Escape));
        settle();
        EXPECT_FALSE(isDrawn("容我再看看")) << describeScreen();
        EXPECT_FALSE(isDrawn("欢迎登录")) << "Escape signed the guest in: " << describeScreen();
        EXPECT_TRUE(place.stays()) << describeScreen();
    }
}

} // namespace
} // namespace pellak::testing
