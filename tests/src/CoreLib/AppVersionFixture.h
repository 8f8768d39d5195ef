#pragma once
// Points the app bundle at a resources folder of the test's own, whose Info.json declares the
// version given, so tests can "update" the app. The bundle goes back to its own folder afterwards.

#include "ResourcesFixture.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/FileManager.h"

#include <optional>
#include <string>

namespace pellak::testing {

class AppVersionTest : public ResourcesTest {
protected:
    void SetUp() override {
        ResourcesTest::SetUp();
        installVersion("1.0");
    }

    // Rewrites Info.json with the version (nothing: without one) and makes the bundle read it.
    void installVersion(const std::optional<std::string>& version) {
        std::string info = R"({"CFBundleIdentifier": "com.pellak.campus", "CFBundleVersion": "77")";
        if (version) {
            info += R"(, "CFBundleShortVersionString": ")" + *version + "\"";
        }
        info += "}";
        kit::FileManager::writeAtomically(resources() / "Info.json", info);
        kit::Bundle::resetMain();
    }
};

} // namespace pellak::testing
