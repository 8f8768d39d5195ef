// Corners of the app a person meets on the way: the picture cache's size in the settings, in
// units of 1,000; a club's name and introduction counted as the platform counts characters (one
// beyond the basic plane is two); one's own page asked for from an activity's page while the
// device is offline.

#include "Steps.h"

#include "kit/net/Reachability.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace pellak::testing {
namespace {

using kit::testing::describeScreen;
using kit::testing::isDrawn;

class CornersJourney : public WalkJourney {
protected:
    void SetUp() override {
        WalkJourney::SetUp();
        journey = "corners";
    }
    void TearDown() override {
        kit::net::Reachability::setDeviceStatus(kit::net::NetworkStatus::ReachableViaWiFi);
        WalkJourney::TearDown();
    }
    // How many times the text was toasted.
    static long toastCount(const std::string& text) {
        const auto shown = kit::testing::toastHistory();
        return std::count(shown.begin(), shown.end(), text);
    }
};

// The settings say how much the picture cache holds in units of 1,000 bytes: 500,000 bytes of
// pictures read "500.00K".
TEST_F(CornersJourney, TheSettingsGiveTheCacheSizeInThousands) {
    start();
    openSettings();
    ASSERT_TRUE(kit::testing::scrollUntilDrawn("清理缓存"));
    ASSERT_TRUE(tapOn("清理缓存"));
    ASSERT_TRUE(waitDrawn("确认")) << describeScreen();
    ASSERT_TRUE(tapOn("确认"));
    EXPECT_TRUE(waitDrawn("0.00K")) << describeScreen();
    ASSERT_TRUE(goBack());

    // Pictures the person looked at since: half a million bytes of them.
    const auto folder = kit::ImageLoader::diskFolder();
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "0123456789abcdef", std::ios::binary) << std::string(500000, 'p');
    openSettings();
    ASSERT_TRUE(kit::testing::scrollUntilDrawn("清理缓存"));
    pass("cache-size");
    EXPECT_TRUE(isDrawn("500.00K")) << describeScreen();
}

// The president renames his club in characters beyond the basic plane (𠮷), each taking two of
// the twelve places a name has: the name field stops at six of them, and six go to the server;
// each one added to the introduction counts two of its 120.
TEST_F(CornersJourney, AClubsNameAndIntroductionCountAstralCharactersAsTwo) {
    start("13800000003", "ganbu123");
    ASSERT_TRUE(tapOn("社团组织"));
    ASSERT_TRUE(waitDrawn("社长")) << describeScreen();
    // His club is the picture above his position.
    ASSERT_TRUE(kit::testing::tapNear("社长", 0, -40));
    settle();
    ASSERT_TRUE(waitDrawn("社团ID:10501")) << describeScreen();
    ASSERT_TRUE(tapOn("信息"));
    ASSERT_TRUE(waitDrawn("社团信息")) << describeScreen();
    // The information's 编辑, below the head's.
    ASSERT_TRUE(kit::testing::tapText("编辑", 1));
    settle();
    ASSERT_TRUE(waitDrawn("46/120")) << describeScreen();

    ASSERT_TRUE(kit::testing::tapField("青年志愿者协会"));
    ASSERT_TRUE(kit::testing::press(kit::testing::Key::Backspace, 7));
    ASSERT_TRUE(kit::testing::type("𠮷𠮷𠮷𠮷𠮷𠮷"));
    // A seventh would pass twelve.
    EXPECT_NONFATAL_FAILURE(kit::testing::type("𠮷"), "a character was refused");
    settle();
    EXPECT_TRUE(isDrawn("𠮷𠮷𠮷𠮷𠮷𠮷")) << describeScreen();
    ASSERT_TRUE(kit::testing::tapTextPart("我们是一群热心公益的青年志愿者"));
    ASSERT_TRUE(kit::testing::type("𠮷𠮷"));
    settle();
    pass("club-astral");
    EXPECT_TRUE(isDrawn("50/120")) << describeScreen();
    ASSERT_TRUE(tapOn("保存"));
    ASSERT_TRUE(waitFor([&] { return requestCount("yardmesh/ClubOrganization/ClubEditInfo") == 1; }));
    EXPECT_TRUE(received("yardmesh/ClubOrganization/ClubEditInfo", "clubName", "𠮷𠮷𠮷𠮷𠮷𠮷"));
}

// The officer on his own activity's page, offline: its organiser's name is himself, and a tap on
// it says the network is gone instead of opening his own page, which could only fail.
TEST_F(CornersJourney, OnesOwnPageIsNotOpenedOffline) {
    start("13800000003", "ganbu123");
    ASSERT_TRUE(tapOn("校园活动"));
    ASSERT_TRUE(waitDrawn("活动管理")) << describeScreen();
    ASSERT_TRUE(kit::testing::scrollUntilDrawn("冬日志愿服务日")) << describeScreen();
    ASSERT_TRUE(tapOn("冬日志愿服务日"));
    ASSERT_TRUE(page::shows("冬日志愿服务日")) << page::html();
    std::string organiser;
    for (const auto& [text, href] : page::links()) {
        if (href.starts_with("ios://showOtherUser--")) {
            organiser = href;
        }
    }
    ASSERT_EQ(organiser, "ios://showOtherUser--3") << page::html();

    kit::net::Reachability::setDeviceStatus(kit::net::NetworkStatus::NotReachable);
    settle();
    // What going offline said has gone: the tap's own message is not one already on screen.
    kit::testing::advance(kit::ToastCenter::defaultCenter().secondsUntilShown());
    const std::string offline = "当前网络不可用，请检查你的网络设置";
    const long told = toastCount(offline);
    ASSERT_TRUE(page::follow(organiser));
    settle();
    pass("own-page-offline");
    EXPECT_EQ(toastCount(offline), told + 1);
    EXPECT_TRUE(page::shows("冬日志愿服务日")) << describeScreen() << page::html();
}

} // namespace
} // namespace pellak::testing
