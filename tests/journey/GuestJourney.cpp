// A guest looks around: after 随便看看 the home tiles of what the school shows everyone (its clubs,
// market, lost-and-found and activities) open with their lists, and a record of each opens with
// its contents; nothing says the data failed to load, and the servers refuse the guest nothing the
// app asked for (the fixture checks every refusal). The discover tab's activity pages act for
// whoever is signed in.

#include "Steps.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace pellak::testing {
namespace {

using kit::testing::describeScreen;
using kit::testing::isDrawn;
using kit::testing::isDrawnPart;

class GuestJourney : public WalkJourney {
protected:
    void SetUp() override {
        WalkJourney::SetUp();
        journey = "guest";
    }

    // The student logs out, and whoever has the device next taps 随便看看 on the login screen.
    // Ends on the home tab.
    void enterAsGuest() {
        start();
        ASSERT_NO_FATAL_FAILURE(becomeGuest());
        ASSERT_TRUE(kit::testing::tapTab("首页"));
        settle();
        standIn.clearRequests();
    }

    // The signed-in person logs out and taps 随便看看; the screen left is the guest's first.
    void becomeGuest() {
        logOut();
        ASSERT_TRUE(tapOn("随便看看"));
        settle();
        ASSERT_NO_FATAL_FAILURE(putOffUpdate());
        for (int i = 0; i < 3 && !isDrawn("首页") && backArrowDrawn(); ++i) {
            ASSERT_TRUE(goBack());
        }
    }

    static bool loadFailed() { return isDrawnPart("加载数据失败") || toasted("加载数据失败"); }
};

TEST_F(GuestJourney, AGuestOpensTheHomeTilesOfPublicContentAndTheRecordsTheyList) {
    ASSERT_NO_FATAL_FAILURE(enterAsGuest());
    pass("home");
    // Each public tile, something its list shows that comes from the servers, and that record
    // opened: its own screen or page shows it.
    struct Tile {
        const char* tile;
        const char* record;
        const char* opened; // drawn (or on the page) once the record is open
    };
    const Tile tiles[] = {
        {"社团组织", "青年志愿者协会", "社团ID:10501"},
        {"二手市场", "几乎全新山地自行车", "第80件宝贝"},
        {"失物招领", "捡到校园卡", "捡到校园卡"},
        {"校园活动", "春季植树活动", "春季植树活动"},
    };
    for (const Tile& tile : tiles) {
        SCOPED_TRACE(tile.tile);
        ASSERT_TRUE(kit::testing::tapTab("首页"));
        settle();
        ASSERT_TRUE(tapOn(tile.tile));
        settle();
        ASSERT_TRUE(waitDrawnPart(tile.record)) << describeScreen();
        EXPECT_FALSE(loadFailed()) << describeScreen();
        pass(std::string("tile-") + tile.tile);
        // A club is opened by its picture, above its name; the other records by their title.
        if (tile.tile == std::string("社团组织")) {
            const auto name = frameOf(tile.record);
            ASSERT_TRUE(name) << describeScreen();
            kit::testing::tapAt({name->midX(), name->minY() - 20});
        } else {
            ASSERT_TRUE(kit::testing::tapTextPart(tile.record)) << describeScreen();
        }
        settle();
        EXPECT_TRUE(waitFor([&] { return isDrawnPart(tile.opened) || page::shows(tile.opened); }))
            << describeScreen() << "\n"
            << page::html();
        EXPECT_FALSE(loadFailed()) << describeScreen();
        pass(std::string("record-") + tile.tile);
        for (int i = 0; i < 3 && (backArrowDrawn() || page::backLink()); ++i) {
            ASSERT_TRUE(goBack());
        }
    }
}

// The discover tab's activity list opens each activity's page for the person signed in: the student
// signs up there, and the servers hold her sign-up. A guest's page asks for a sign-in instead, and
// so does its sign-up.
TEST_F(GuestJourney, TheDiscoverTabsActivityPageSignsTheStudentUpAndAsksAGuestToSignIn) {
    const auto signedUp = [this] {
        for (const auto& text : standIn.rowsOf("campusParticipants")) {
            const auto row = nlohmann::json::parse(text);
            if (row.value("activityId", 0) == 113 && row.value("userId", 0) == 1) {
                return true;
            }
        }
        return false;
    };
    const auto openLecture = [] {
        ASSERT_TRUE(kit::testing::tapTab("发现"));
        settle();
        ASSERT_TRUE(page::tap("校园活动")) << page::html();
        settle();
        ASSERT_TRUE(page::tap("人工智能前沿讲座")) << page::html();
        settle();
        ASSERT_TRUE(waitFor([] { return page::shows("人工智能前沿讲座"); })) << page::html();
    };
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_FALSE(signedUp());
    ASSERT_NO_FATAL_FAILURE(openLecture());
    EXPECT_FALSE(page::shows("登录后可以报名")) << page::html();
    pass("lecture-student");
    ASSERT_TRUE(page::tap("报名参加")) << page::html();
    settle();
    EXPECT_TRUE(waitFor([] { return page::shows("报名成功，请等待审核"); })) << page::html();
    EXPECT_TRUE(page::shows("报名审核中")) << page::html();
    EXPECT_TRUE(signedUp());
    pass("lecture-signed-up");
    for (int i = 0; i < 3 && page::backLink(); ++i) {
        ASSERT_TRUE(goBack());
    }

    ASSERT_NO_FATAL_FAILURE(becomeGuest());
    ASSERT_NO_FATAL_FAILURE(openLecture());
    EXPECT_TRUE(page::shows("登录后可以报名、收藏和评论")) << page::html();
    EXPECT_FALSE(page::shows("报名审核中")) << page::html();
    pass("lecture-guest");
    // Its 报名参加 asks for a sign-in, and nobody new is signed up.
    const auto participants = standIn.rowsOf("campusParticipants").size();
    ASSERT_TRUE(page::tap("报名参加")) << page::html();
    settle();
    EXPECT_TRUE(waitFor([] { return page::shows("请先登录"); })) << page::html();
    EXPECT_EQ(standIn.rowsOf("campusParticipants").size(), participants);
    pass("lecture-guest-asked");
}

} // namespace
} // namespace pellak::testing
