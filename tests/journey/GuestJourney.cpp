// A guest looks around: after 随便看看 the home tiles of what the school shows everyone (its
// notices, clubs, market, lost-and-found and activities) open with their contents, and the ones
// that need a signed-in person ask for a sign-in; nothing says the data failed to load, and the
// servers refuse the guest nothing the app asked for (the fixture checks every refusal).

#include "Steps.h"

#include <gtest/gtest.h>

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
        logOut();
        ASSERT_TRUE(tapOn("随便看看"));
        settle();
        ASSERT_NO_FATAL_FAILURE(putOffUpdate());
        for (int i = 0; i < 3 && !isDrawn("首页") && backArrowDrawn(); ++i) {
            ASSERT_TRUE(goBack());
        }
        ASSERT_TRUE(kit::testing::tapTab("首页"));
        settle();
        standIn.clearRequests();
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

} // namespace
} // namespace pellak::testing
