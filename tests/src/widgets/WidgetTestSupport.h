#pragma once
// Shared pieces of the widget tests: the UI fixture with the widgets' process-wide state reset,
// and the gallery: one PNG per widget under the build folder's gallery/widgets, for people to
// look at (never compared).

#include "kit/render/Renderer.h"
#include "kit/services/Camera.h"
#include "kit/services/ImageLoader.h"
#include "kit/services/PhotoLibrary.h"
#include "kit/testing/UI.h"
#include "kit/ui/View.h"
#include "kit/ui/Window.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace pellak::widgettest {

inline void writeGallery(const std::string& name, const std::shared_ptr<kit::View>& view) {
    auto picture = kit::render::snapshot(view, 2);
    ASSERT_TRUE(picture) << name;
    const auto folder = std::filesystem::current_path() / "gallery" / "widgets";
    std::filesystem::create_directories(folder);
    const auto bytes = picture->pngData();
    std::ofstream(folder / (name + ".png"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void writeGallery(const std::string& name, const std::shared_ptr<kit::Window>& window) {
    auto picture = kit::render::snapshot(window, 2);
    ASSERT_TRUE(picture) << name;
    const auto folder = std::filesystem::current_path() / "gallery" / "widgets";
    std::filesystem::create_directories(folder);
    const auto bytes = picture->pngData();
    std::ofstream(folder / (name + ".png"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// PNG bytes that declare far more pixels than any picture may have (200000 x 200000), stopping
// after the header.
inline std::string hugeDeclaredPng() {
    std::string png = "\x89PNG\r\n\x1a\n";
    auto big32 = [](std::string& out, std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            out.push_back(static_cast<char>((v >> shift) & 0xff));
        }
    };
    std::string chunk = "IHDR";
    big32(chunk, 200000);
    big32(chunk, 200000);
    chunk += std::string("\x08\x06\x00\x00\x00", 5);
    big32(png, 13);
    png += chunk;
    big32(png, static_cast<std::uint32_t>(
                   crc32(0, reinterpret_cast<const Bytef*>(chunk.data()), static_cast<uInt>(chunk.size()))));
    return png;
}

class WidgetTest : public kit::testing::UITest {
protected:
    void SetUp() override {
        kit::testing::UITest::SetUp();
        kit::ImageLoader::resetShared();
    }
    void TearDown() override {
        kit::ImageLoader::resetShared();
        kit::Camera::reset();
        kit::PhotoPicker::setChooser(nullptr);
        kit::testing::UITest::TearDown();
    }
};

} // namespace pellak::widgettest
