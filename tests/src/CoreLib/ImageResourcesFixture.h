#pragma once
// Points the app bundle at an images folder of the test's own, filled by the test with small
// pictures, so lookups by name find exactly what the test made. Everything goes back afterwards.

#include "ResourcesFixture.h"

#include "kit/foundation/FileManager.h"
#include "kit/graphics/Canvas.h"
#include "kit/graphics/Image.h"

#include <string>

namespace pellak::testing {

class ImageResourcesTest : public ResourcesTest {
protected:
    void SetUp() override {
        ResourcesTest::SetUp();
        kit::FileManager::createDirectory(resources() / "images");
        kit::Image::clearNamedCache();
    }

    void TearDown() override {
        kit::Image::clearNamedCache();
        ResourcesTest::TearDown();
    }

    // Writes a picture as images/<file> (a PNG; the name's scale suffix is the caller's).
    void addImage(const std::string& file, const kit::ImagePtr& image) {
        kit::FileManager::writeAtomically(resources() / "images" / file, image->pngData());
    }
    void addImage(const std::string& file, kit::Size size, const kit::Color& color) {
        addImage(file, kit::Image::imageWithColor(color, size));
    }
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
