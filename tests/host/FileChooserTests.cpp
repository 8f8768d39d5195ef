/*
 * Checks which of the files a person chose are handed on as pictures, and that a photo chooser
 * already set is not replaced. The fixture writes real files into the sandbox's home, so the
 * filter is judged on names, contents and sizes on disk. Each case compares both the list of paths
 * taken and the one message reported. The chooser is state shared through PhotoPicker, so it is
 * cleared after each test.
 */
#include "kit/host/FileChooser.h"

#include "kit/foundation/Sandbox.h"
#include "kit/graphics/Image.h"
#include "kit/services/PhotoLibrary.h"
#include "kit/testing/Fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

class HostFileChooserTest : public kit::testing::Test {
protected:
    // Drops the chooser before the base class tears down; the one set below captures a local by
    // reference and would otherwise outlive it.
    void TearDown() override {
        kit::PhotoPicker::setChooser(nullptr);
        kit::testing::Test::TearDown();
    }
    // The temporary stream closes at the end of its statement, so the bytes are on disk before the
    // path is returned.
    std::filesystem::path file(const std::string& name, const std::string& bytes) {
        const auto path = kit::Sandbox::home() / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // The flag alone picks the encoding, not the suffix, so callers must keep the two in step.
    std::filesystem::path picture(const std::string& name, bool jpeg = false) {
        const auto image = kit::Image::imageWithColor(kit::Color::orangeColor(), {8, 8});
        const auto data = jpeg ? image->jpegData(0.8) : image->pngData();
        return file(name, std::string(data.begin(), data.end()));
    }
    // A PNG whose header claims the size given (nothing after it).
    std::filesystem::path pngClaiming(const std::string& name, std::uint32_t width, std::uint32_t height) {
        // The length is given because the literal holds zero bytes: 8 of signature, 4 of chunk
        // length and 4 of chunk type make 16.
        std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
        for (std::uint32_t v : {width, height}) {
            // Highest byte first, as PNG stores numbers: 100000 becomes 00 01 86 a0.
            for (int shift : {24, 16, 8, 0}) {
                bytes += static_cast<char>((v >> shift) & 0xff);
            }
        }
        // Width and height take 8 bytes; these five complete the 13 that the chunk length
        // announces.
        return file(name, bytes + std::string(5, '\0'));
    }
};

TEST_F(HostFileChooserTest, OnlyPicturesTheAppTakesReachThePickerInTheOrderChosenAndTheFirstRefusalIsSaid) {
    // The suffixes vary in case and spelling, and the names are chosen out of alphabetical order,
    // so a sorted result would fail.
    const auto second = picture("b.JPG", true);
    const auto first = picture("a.png");
    const auto third = picture("c.jpeg", true);
    const auto folder = kit::Sandbox::home() / "album.png";
    std::filesystem::create_directories(folder);
    struct Case {
        const char* name;
        std::vector<std::filesystem::path> chosen;
        std::vector<std::filesystem::path> taken;
        std::string said;
    };
    // A picture file of 30 MB (holes, so that the disk is spared).
    const auto huge = picture("huge.png");
    // Growing a valid PNG keeps its header intact, leaving size as the reason for refusal.
    std::filesystem::resize_file(huge, 30u << 20);
    const std::vector<Case> cases = {
        {"pictures, in the order chosen", {second, first, third}, {second, first, third}, ""},
        {"nothing", {}, {}, ""},
        {"a text named as a picture",
         {file("notes.png", "not a picture at all"), first},
         {first},
         kit::PhotoLibrary::kNotAPictureMessage},
        {"a text", {file("notes.txt", "x"), first}, {first}, kit::PhotoLibrary::kNotAPictureMessage},
        {"a name without a suffix", {file("png", "x")}, {}, kit::PhotoLibrary::kNotAPictureMessage},
        {"an empty file", {file("empty.jpg", "")}, {}, kit::PhotoLibrary::kNotAPictureMessage},
        {"a PNG cut off in its header",
         {file("cut.png", "\x89PNG\r\n")},
         {},
         kit::PhotoLibrary::kNotAPictureMessage},
        {"a folder, a file gone",
         {folder, kit::Sandbox::home() / "gone.png"},
         {},
         kit::PhotoLibrary::kNotAPictureMessage},
        {"30 MB", {huge, first}, {first}, kit::PhotoLibrary::kTooLargeFileMessage},
        {"more pixels than the app decodes",
         {pngClaiming("wide.png", 100000, 100000)},
         {},
         kit::PhotoLibrary::kTooManyPixelsMessage},
        {"no pixels at all", {pngClaiming("none.png", 0, 10)}, {}, kit::PhotoLibrary::kNotAPictureMessage},
        {"the first refusal is the one said",
         {pngClaiming("wide.png", 100000, 100000), file("n.png", "x")},
         {},
         kit::PhotoLibrary::kTooManyPixelsMessage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh for each case, so a message cannot carry over into one that expects none.
        std::string said;
        EXPECT_EQ(kit::host::pictureFiles(c.chosen, &said), c.taken);
        EXPECT_EQ(said, c.said);
    }
}

TEST_F(HostFileChooserTest, AnInstalledChooserIsKept) {
    int asked = 0;
    kit::PhotoPicker::setChooser([&](const kit::PhotoPickRequest&, kit::PhotoPicker::Answer answer) {
        ++asked;
        answer(std::nullopt);
    });
    EXPECT_FALSE(kit::host::installPhotoChooser(nullptr));
    // The count can rise only if the chooser set above is still the one asked, and asked before
    // pick returns.
    kit::PhotoPicker::pick({}, nullptr);
    EXPECT_EQ(asked, 1);
}

} // namespace
