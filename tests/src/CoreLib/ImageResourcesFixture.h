#pragma once
// Points the app bundle at an images folder of the test's own, filled by the test with small
// pictures, so lookups by name find exactly what the test made. Everything goes back afterwards.

#include "kit/foundation/Bundle.h"
#include "kit/foundation/FileManager.h"
#include "kit/graphics/Canvas.h"
#include "kit/graphics/Image.h"
#include "kit/testing/Fixture.h"

#include <cstdlib>
#include <optional>
#include <string>

namespace pellak::testing {

class ImageResourcesTest : public kit::testing::Test {
protected:
    void SetUp() override {
        kit::testing::Test::SetUp();
        if (const char* previous = std::getenv("PELLAK_RESOURCES")) {
            previous_ = previous;
        }
        resources_ = home() / "resources";
        kit::FileManager::createDirectory(resources_ / "images");
        setenv("PELLAK_RESOURCES", resources_.c_str(), 1);
        kit::Bundle::resetMain();
        kit::Image::clearNamedCache();
    }

    void TearDown() override {
        if (previous_) {
            setenv("PELLAK_RESOURCES", previous_->c_str(), 1);
        } else {
            unsetenv("PELLAK_RESOURCES");
        }
        kit::Bundle::resetMain();
        kit::Image::clearNamedCache();
        kit::testing::Test::TearDown();
    }

    // Writes a picture as images/<file> (a PNG; the name's scale suffix is the caller's).
    void addImage(const std::string& file, const kit::ImagePtr& image) {
        kit::FileManager::writeAtomically(resources_ / "images" / file, image->pngData());
    }
    void addImage(const std::string& file, kit::Size size, const kit::Color& color) {
        addImage(file, kit::Image::imageWithColor(color, size));
    }

    const std::filesystem::path& resources() const { return resources_; }

private:
    std::filesystem::path resources_;
    std::optional<std::string> previous_;
};

// A picture whose left half is one colour and right half another.
inline kit::ImagePtr halves(kit::Size size, const kit::Color& left, const kit::Color& right,
                            double scale = 1) {
    kit::Canvas canvas(size, scale);
    canvas.setFillColor(left);
    canvas.fillRect({0, 0, size.width / 2, size.height});
    canvas.setFillColor(right);
    canvas.fillRect({size.width / 2, 0, size.width / 2, size.height});
    return canvas.makeImage();
}

} // namespace pellak::testing
