#include "CoreLib/XTSandbox.h"

#include "kit/foundation/FileManager.h"
#include "kit/foundation/Sandbox.h"
#include "kit/testing/Fixture.h"

#include <filesystem>

namespace {

using namespace pellak;

class XTSandboxTest : public kit::testing::Test {};

TEST_F(XTSandboxTest, FolderPathsInTheSandbox) {
    const auto library = kit::Sandbox::library().string();
    EXPECT_EQ(XTSandbox::appPath(), (home() / "Applications").string());
    EXPECT_EQ(XTSandbox::docPath(), kit::Sandbox::documents().string());
    EXPECT_EQ(XTSandbox::libPrefPath(), library + "/Preference");
    EXPECT_EQ(XTSandbox::libCachePath(), library + "/Caches");
    // Inside Library, not the system's temporary folder nor the sandbox's own tmp.
    EXPECT_EQ(XTSandbox::tmpPath(), library + "/tmp");
    EXPECT_EQ(XTSandbox::docPath().rfind(home().string(), 0), 0u);
}

TEST_F(XTSandboxTest, TouchMakesMissingFoldersAndLeavesWhatExists) {
    const auto nested = home() / "Library" / "Caches" / "a" / "b";
    EXPECT_TRUE(XTSandbox::touch(nested.string()));
    EXPECT_TRUE(kit::FileManager::isDirectory(nested));
    EXPECT_TRUE(XTSandbox::touch(nested.string()));

    // A file already there counts as there; nothing is made in its place.
    const auto file = home() / "note.txt";
    ASSERT_TRUE(kit::FileManager::writeAtomically(file, std::string_view("x")));
    EXPECT_TRUE(XTSandbox::touch(file.string()));
    EXPECT_FALSE(kit::FileManager::isDirectory(file));
    EXPECT_EQ(kit::FileManager::readText(file), "x");

    // A folder cannot be made below a file, nor from the empty path.
    EXPECT_FALSE(XTSandbox::touch((file / "inside").string()));
    EXPECT_FALSE(XTSandbox::touch(""));
}

} // namespace
