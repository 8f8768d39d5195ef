#pragma once
// What every journey shares: the stand-in servers, the app assembled as main assembles it, and
// the screens passed saved as PNGs under the build folder for people to look at.

#include "Looks.h"
#include "main/Assembly.h"
#include "net/Object+HttpWithSession.h"
#include "src/app/AppFixture.h"
#include "support/StandIn.h"

#include "kit/graphics/Image.h"
#include "kit/render/Renderer.h"
#include "kit/ui/Keyboard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace pellak::testing {

// Saves what the screen shows now as <name>.png and answers whether it has something drawn; the
// test fails on what the look check finds wrong with it.
inline bool saveScreen(const std::string& name) {
    kit::testing::runUntilIdle();
    auto picture = kit::render::snapshotScreen(1);
    if (!picture) {
        return false;
    }
    const std::filesystem::path folder = PELLAK_JOURNEY_OUT;
    std::filesystem::create_directories(folder);
    const auto png = picture->pngData();
    std::ofstream(folder / (name + ".png"), std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    expectLooksRight(name);
    return png.size() > 1000;
}

// How many of the app's exchanges the stand-in holds open, waiting for news to answer them (the
// push channel's ask): the app waiting, not working. An ask counts as answered from the moment
// the stand-in stored news for it. Set by the journeys' fixture.
inline std::function<std::size_t()>& heldByServers() {
    static std::function<std::size_t()> held;
    return held;
}

class JourneyTest : public kit::testing::StandInTest {
protected:
    void SetUp() override {
        kit::testing::StandInTest::SetUp();
        // The app's asks carry its session token; an ask the app gave up under an earlier
        // session is not the app's any more.
        heldByServers() = [this]() -> std::size_t {
            const std::string token = HttpWithSession::cookieSession()["token"].stringValue();
            return token.empty() ? 0 : standIn.heldPushAsks(token);
        };
        NetworkObject::reset();
        resetShellState();
        kit::PushService::shared().autoAnswer = false;
        // The desktop's keys come from its own keyboard: as the window does, no keyboard rises.
        kit::Keyboard::setOnScreenHeight(0);
        delegate = assembleApp();
    }
    void TearDown() override {
        settleRequests();
        // A person using the app acts only for themself: a request the servers refused for want of
        // a session or a right is a road of the app that ends at a wall.
        for (const auto& line : standInLog()) {
            EXPECT_EQ(line.find("=403"), std::string::npos) << "the stand-in refused the app: " << line;
        }
        resetShellState();
        heldByServers() = nullptr;
        kit::Keyboard::setOnScreenHeight(kit::Keyboard::defaultHeight);
        kit::testing::StandInTest::TearDown();
    }
    static kit::UserDefaults& defaults() { return kit::UserDefaults::standard(); }

    std::shared_ptr<AppDelegate> delegate;
    std::shared_ptr<kit::Object> sender = kit::create<kit::Object>();
};

} // namespace pellak::testing
