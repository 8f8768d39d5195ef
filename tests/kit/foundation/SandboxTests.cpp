/*
 * Checks where the sandbox puts its home and folders, and when they come to exist on disk. Folder
 * accessors and home() create what they return, while homeLocation() only names a path. Without a
 * home set through setHome, the environment decides: PELLAK_HOME first, then XDG_DATA_HOME, then
 * HOME. ScopedEnv puts each variable back when its block ends.
 */
#include "kit/foundation/Sandbox.h"

#include "ScopedEnv.h"
#include "kit/testing/Fixture.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using kit::Sandbox;
using kit::testing::ScopedEnv;

class SandboxTest : public kit::testing::Test {};

TEST_F(SandboxTest, FoldersLiveUnderTheHomeAndAreMadeOnDemand) {
    EXPECT_EQ(Sandbox::home(), home());
    EXPECT_FALSE(fs::exists(home() / "Documents"));

    struct Case {
        fs::path (*folder)();
        fs::path relative;
    };
    const Case cases[] = {
        {&Sandbox::documents, "Documents"},
        {&Sandbox::library, "Library"},
        {&Sandbox::caches, "Library/Caches"},
        {&Sandbox::preferences, "Library/Preferences"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.relative.string());
        // The accessor has to be called before the directory check, since the call is what makes
        // the folder.
        EXPECT_EQ(c.folder(), home() / c.relative);
        EXPECT_TRUE(fs::is_directory(home() / c.relative));
    }
}

TEST_F(SandboxTest, DefaultHomeFollowsTheEnvironment) {
    ScopedEnv homeVar("HOME", "/home/someone");
    {
        ScopedEnv pellak("PELLAK_HOME", std::nullopt);
        ScopedEnv xdg("XDG_DATA_HOME", std::nullopt);
        EXPECT_EQ(Sandbox::defaultHome(), fs::path("/home/someone/.local/share/pellak"));
    }
    {
        ScopedEnv pellak("PELLAK_HOME", std::nullopt);
        ScopedEnv xdg("XDG_DATA_HOME", "/data");
        EXPECT_EQ(Sandbox::defaultHome(), fs::path("/data/pellak"));
    }
    {
        // Taken as the home itself, with no "pellak" folder added below it as for the other two
        // variables.
        ScopedEnv pellak("PELLAK_HOME", "/srv/pellak-home");
        ScopedEnv xdg("XDG_DATA_HOME", "/data");
        EXPECT_EQ(Sandbox::defaultHome(), fs::path("/srv/pellak-home"));
    }
}

TEST_F(SandboxTest, TheHomesLocationIsToldWithoutMakingIt) {
    const auto other = home() / "elsewhere";
    Sandbox::setHome(other);
    EXPECT_EQ(Sandbox::homeLocation(), other);
    EXPECT_FALSE(fs::exists(other));
    // Removed behind the sandbox's back, a folder is made again by the next accessor.
    EXPECT_EQ(Sandbox::documents(), other / "Documents");
    fs::remove_all(other);
    EXPECT_EQ(Sandbox::documents(), other / "Documents");
    EXPECT_TRUE(fs::is_directory(other / "Documents"));
    {
        ScopedEnv pellak("PELLAK_HOME", (home() / "from-env").string());
        // An empty path drops the home set above, so the variable counts again.
        Sandbox::setHome({});
        EXPECT_EQ(Sandbox::homeLocation(), home() / "from-env");
        EXPECT_FALSE(fs::exists(home() / "from-env"));
    }
}

TEST_F(SandboxTest, EmptyHomeGoesBackToTheDefault) {
    auto other = home() / "other";
    ScopedEnv pellak("PELLAK_HOME", other.string());
    Sandbox::setHome({});
    EXPECT_EQ(Sandbox::home(), other);
    EXPECT_TRUE(fs::is_directory(other));
}

} // namespace
