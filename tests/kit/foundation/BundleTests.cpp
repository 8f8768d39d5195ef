/*
 * Checks how Bundle finds its resource folder, reads Info.json from it and turns a resource name
 * into a path. Most tests build a small folder under the fixture's home and either hand it to a
 * Bundle directly or point the shared main bundle at it through an environment variable. The main
 * bundle keeps its folder until resetMain is called, so a change to the variable needs a reset
 * before the next use of main(). The lookups also cover names that would lead out of the folder,
 * which must find nothing.
 */
#include "kit/foundation/Bundle.h"

#include "ScopedEnv.h"
#include "kit/foundation/FileManager.h"
#include "kit/testing/Fixture.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using kit::Bundle;
using kit::testing::ScopedEnv;

class BundleTest : public kit::testing::Test {
protected:
    void TearDown() override {
        // The main bundle is shared by the whole program, so it is dropped after each test;
        // otherwise a later test could still see a folder made by this one.
        Bundle::resetMain();
        kit::testing::Test::TearDown();
    }

    fs::path makeResources() {
        auto folder = home() / "bundle";
        fs::create_directories(folder / "images");
        kit::FileManager::writeAtomically(folder / "Info.json",
                                          R"({"CFBundleDisplayName":"Test","Settings":{"RouteServer":"x"}})");
        kit::FileManager::writeAtomically(folder / "rsa_public_key.der", "key");
        kit::FileManager::writeAtomically(folder / "images" / "logo@2x.png", "png");
        // Lies beside the bundle folder, not in it. Since the file really exists, a lookup that
        // followed ".." would find it, and the cases below would fail instead of passing merely
        // because nothing is there.
        kit::FileManager::writeAtomically(home() / "outside.txt", "no");
        return folder;
    }
};

TEST_F(BundleTest, TheAppsOwnInfoDictionaryNamesTheApp) {
    // The real bundle (found through the environment or beside the test program).
    Bundle::resetMain();
    auto& bundle = Bundle::main();
    // Only the kinds of the values are checked, not their contents, so the app's name or version
    // can change without touching this test.
    for (const char* key : {"CFBundleShortVersionString", "CFBundleVersion", "CFBundleIdentifier",
                            "CFBundleDisplayName", "CFBundleName"}) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(bundle.objectForInfoDictionaryKey(key).isText());
    }
    EXPECT_TRUE(bundle.objectForInfoDictionaryKey("Settings").isDictionary());
    EXPECT_TRUE(bundle.objectForInfoDictionaryKey("CFBundleURLTypes").isArray());
}

TEST_F(BundleTest, ResourcesFolderComesFromTheEnvironment) {
    auto folder = makeResources();
    // The order matters: the folder must exist and the variable must be set before the reset,
    // because the next main() call is what looks for the folder.
    ScopedEnv env("PELLAK_RESOURCES", folder.string());
    Bundle::resetMain();
    EXPECT_EQ(Bundle::main().resourcePath(), folder);
    EXPECT_EQ(Bundle::main().objectForInfoDictionaryKey("CFBundleDisplayName").textOr(), "Test");
    EXPECT_TRUE(Bundle::main().objectForInfoDictionaryKey("missing").isNone());
    auto info = Bundle::main().infoDictionary();
    EXPECT_FALSE(info.isMutable());
    // Being read-only must reach down to nested dictionaries, or a caller could alter the shared
    // settings through an inner one.
    EXPECT_FALSE(info["Settings"].dictionary()->isMutable());
}

TEST_F(BundleTest, ResourceLookup) {
    auto folder = makeResources();
    Bundle bundle(folder);
    // Name and type are joined with a dot. With an empty type, as in the next check, the name is
    // taken whole and no dot is added; the third argument names a subfolder.
    EXPECT_EQ(bundle.pathForResource("rsa_public_key", "der"), folder / "rsa_public_key.der");
    EXPECT_EQ(bundle.pathForResource("rsa_public_key.der", ""), folder / "rsa_public_key.der");
    EXPECT_EQ(bundle.pathForResource("logo@2x", "png", "images"), folder / "images" / "logo@2x.png");

    struct Case {
        const char* name;
        const char* type;
        const char* directory;
    };
    // "../outside", "outside" in ".." and "a/../../outside" all lead to the real outside.txt. The
    // absolute entries matter because joining an absolute path with std::filesystem discards the
    // folder on the left, so a plain join would leave the bundle.
    const Case missing[] = {
        {"rsa_public_key", "pem", ""},
        {"", "png", ""},
        {"images", "", ""}, // a folder is no resource
        {"../outside", "txt", ""},
        {"outside", "txt", ".."},
        {"/etc/passwd", "", ""},
        {"logo@2x", "png", "/images"},
        {"a/../../outside", "txt", ""},
    };
    for (const auto& c : missing) {
        SCOPED_TRACE(std::string(c.directory) + "/" + c.name + "." + c.type);
        EXPECT_FALSE(bundle.pathForResource(c.name, c.type, c.directory));
    }
}

TEST_F(BundleTest, MissingOrBrokenInfoGivesAnEmptyDictionary) {
    // The folder is never created: building a Bundle on it must not fail, and its dictionary is
    // simply empty.
    Bundle empty(home() / "nothing-here");
    EXPECT_TRUE(empty.infoDictionary().empty());
    fs::create_directories(home() / "broken");
    // This is valid JSON, but its root is an array, so the dictionary has to come out empty
    // although parsing succeeds.
    kit::FileManager::writeAtomically(home() / "broken" / "Info.json", "[1, 2]");
    EXPECT_TRUE(Bundle(home() / "broken").infoDictionary().empty());
}

} // namespace
