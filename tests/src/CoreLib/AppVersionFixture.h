#pragma once
// Points the app bundle at a resources folder of the test's own, whose Info.json declares the
// version given, so tests can "update" the app. The bundle goes back to its own folder afterwards.

#include "kit/foundation/Bundle.h"
#include "kit/foundation/FileManager.h"
#include "kit/testing/Fixture.h"

#include <cstdlib>
#include <optional>
#include <string>

namespace pellak::testing {

class AppVersionTest : public kit::testing::Test {
protected:
    void SetUp() override {
        kit::testing::Test::SetUp();
        if (const char* previous = std::getenv("PELLAK_RESOURCES")) {
            previous_ = previous;
        }
        resources_ = home() / "resources";
        kit::FileManager::createDirectory(resources_);
        setenv("PELLAK_RESOURCES", resources_.c_str(), 1);
        installVersion("1.0");
    }

    void TearDown() override {
        if (previous_) {
            setenv("PELLAK_RESOURCES", previous_->c_str(), 1);
        } else {
            unsetenv("PELLAK_RESOURCES");
        }
        kit::Bundle::resetMain();
        kit::testing::Test::TearDown();
    }

    // Rewrites Info.json with the version (nothing: without one) and makes the bundle read it.
    void installVersion(const std::optional<std::string>& version) {
        std::string info = R"({"CFBundleIdentifier": "com.pellak.campus", "CFBundleVersion": "77")";
        if (version) {
            info += R"(, "CFBundleShortVersionString": ")" + *version + "\"";
        }
        info += "}";
        kit::FileManager::writeAtomically(resources_ / "Info.json", info);
        kit::Bundle::resetMain();
    }

private:
    std::filesystem::path resources_;
    std::optional<std::string> previous_;
};

} // namespace pellak::testing
