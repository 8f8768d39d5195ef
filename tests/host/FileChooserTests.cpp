#include "kit/host/FileChooser.h"

#include "kit/foundation/Sandbox.h"
#include "kit/services/PhotoLibrary.h"
#include "kit/testing/Fixture.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using kit::host::pictureFiles;

class HostFileChooserTest : public kit::testing::Test {
protected:
    void TearDown() override {
        kit::PhotoPicker::setChooser(nullptr);
        kit::testing::Test::TearDown();
    }
    std::filesystem::path file(const std::string& name) {
        const auto path = kit::Sandbox::home() / name;
        std::ofstream(path) << "x";
        return path;
    }
};

TEST_F(HostFileChooserTest, OnlyPictureFilesReachThePickerInTheOrderChosen) {
    const auto second = file("b.JPG");
    const auto first = file("a.png");
    const auto third = file("c.jpeg");
    const auto text = file("notes.txt");
    const auto bare = file("png");
    const auto folder = kit::Sandbox::home() / "album.png";
    std::filesystem::create_directories(folder);
    const auto gone = kit::Sandbox::home() / "gone.png";
    EXPECT_EQ(pictureFiles({second, text, first, folder, gone, bare, third}),
              (std::vector<std::filesystem::path>{second, first, third}));
    EXPECT_TRUE(pictureFiles({}).empty());
}

TEST_F(HostFileChooserTest, AnInstalledChooserIsKept) {
    int asked = 0;
    kit::PhotoPicker::setChooser([&](const kit::PhotoPickRequest&, kit::PhotoPicker::Answer answer) {
        ++asked;
        answer(std::nullopt);
    });
    EXPECT_FALSE(kit::host::installPhotoChooser(nullptr));
    kit::PhotoPicker::pick({}, nullptr);
    EXPECT_EQ(asked, 1);
}

} // namespace
