#pragma once
// Points the app bundle at a resources folder of the test's own (resources() inside the test's
// home), which the test fills. The bundle goes back to its own folder afterwards.

#include "kit/foundation/Bundle.h"
#include "kit/foundation/FileManager.h"
#include "kit/testing/Fixture.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace pellak::testing {

class ResourcesTest : public kit::testing::Test {
protected:
    void SetUp() override {
        kit::testing::Test::SetUp();
        if (const char* previous = std::getenv("PELLAK_RESOURCES")) {
            previous_ = previous;
        }
        resources_ = home() / "resources";
        kit::FileManager::createDirectory(resources_);
        setenv("PELLAK_RESOURCES", resources_.c_str(), 1);
        kit::Bundle::resetMain();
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

    const std::filesystem::path& resources() const { return resources_; }

private:
    std::filesystem::path resources_;
    std::optional<std::string> previous_;
};

} // namespace pellak::testing
