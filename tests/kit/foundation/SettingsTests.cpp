/*
 * Checks how settings are layered: the bundle's Info.json gives the base values, a JSON file named
 * by PELLAK_SETTINGS replaces or adds single keys, and override() changes keys in memory. The
 * fixture writes a small bundle, points PELLAK_RESOURCES at it and resets both shared objects. A
 * test that changes the environment calls Settings::reset() before it reads.
 */
#include "kit/foundation/Settings.h"

#include "ScopedEnv.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/FileManager.h"
#include "kit/testing/Fixture.h"

#include <gtest/gtest.h>

namespace {

using kit::Settings;
using kit::Value;
using kit::testing::ScopedEnv;

class SettingsTest : public kit::testing::Test {
protected:
    void SetUp() override {
        kit::testing::Test::SetUp();
        auto folder = home() / "bundle";
        std::filesystem::create_directories(folder);
        kit::FileManager::writeAtomically(
            folder / "Info.json",
            R"({"Settings":{"RouteServer":"http://127.0.0.1:9527/index.php?","RestServer":"http://127.0.0.1/pellak/","Port":81}})");
        // The variable has to be in place before the two resets, so that whatever loads next finds
        // the test bundle.
        resources_.emplace("PELLAK_RESOURCES", folder.string());
        kit::Bundle::resetMain();
        Settings::reset();
    }
    void TearDown() override {
        // The variable goes first, so that nothing loaded after the resets is taken from the test
        // folder.
        resources_.reset();
        kit::Bundle::resetMain();
        Settings::reset();
        kit::testing::Test::TearDown();
    }

    // Optional because the folder is known only in SetUp, and so that TearDown can end it before
    // the resets.
    std::optional<ScopedEnv> resources_;
};

TEST_F(SettingsTest, ValuesComeFromTheBundle) {
    ScopedEnv none("PELLAK_SETTINGS", std::nullopt);
    Settings::reset();
    EXPECT_EQ(Settings::shared().text("RouteServer"), "http://127.0.0.1:9527/index.php?");
    // The port is a number in the JSON, and text() gives it as digits.
    EXPECT_EQ(Settings::shared().text("Port"), "81");
    EXPECT_EQ(Settings::shared().text("Missing"), "");
    EXPECT_FALSE(Settings::shared().contains("Missing"));
}

TEST_F(SettingsTest, TheSettingsFileOverridesKeyByKey) {
    auto file = home() / "settings.json";
    kit::FileManager::writeAtomically(file, R"({"RestServer":"http://127.0.0.1:40123/pellak/","Extra":"x"})");
    ScopedEnv env("PELLAK_SETTINGS", file.string());
    Settings::reset();
    EXPECT_EQ(Settings::shared().text("RestServer"), "http://127.0.0.1:40123/pellak/");
    EXPECT_EQ(Settings::shared().text("RouteServer"), "http://127.0.0.1:9527/index.php?");
    EXPECT_EQ(Settings::shared().text("Extra"), "x");
}

TEST_F(SettingsTest, AnUnreadableSettingsFileLeavesTheBundlesValues) {
    ScopedEnv env("PELLAK_SETTINGS", (home() / "missing.json").string());
    Settings::reset();
    EXPECT_EQ(Settings::shared().text("RestServer"), "http://127.0.0.1/pellak/");
}

TEST_F(SettingsTest, OverridesLastUntilReset) {
    ScopedEnv none("PELLAK_SETTINGS", std::nullopt);
    Settings::override("RestServer", Value("http://127.0.0.1:5000/pellak/"));
    // An empty Value hides the bundle's key instead of storing an empty text, so both contains()
    // and all() lose it until the reset.
    Settings::override("RouteServer", Value());
    EXPECT_EQ(Settings::shared().text("RestServer"), "http://127.0.0.1:5000/pellak/");
    EXPECT_FALSE(Settings::shared().contains("RouteServer"));
    EXPECT_FALSE(Settings::shared().all().contains("RouteServer"));
    Settings::reset();
    EXPECT_EQ(Settings::shared().text("RestServer"), "http://127.0.0.1/pellak/");
    EXPECT_TRUE(Settings::shared().contains("RouteServer"));
}

} // namespace
