/*
 * Saves pictures into albums, which are folders of files under PhotoLibrary::root(), and reads
 * them back, then does the same kind of round trip with the picker and the camera. Saving and
 * picking answer through a callback on a later turn of the run loop, so tests must run the loop
 * before they look at a result. What the picker and the camera return is supplied by the test
 * through a chooser and a source.
 */
#include "kit/services/Camera.h"
#include "kit/services/PhotoLibrary.h"

#include "kit/testing/Fixture.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

class PhotoLibraryTest : public kit::testing::Test {
protected:
    // The chooser and the camera source set below hold references to a test's locals or to the
    // fixture, so they must be removed before those are gone.
    void TearDown() override {
        kit::PhotoPicker::setChooser(nullptr);
        kit::Camera::reset();
        kit::testing::Test::TearDown();
    }

    // Turns the callback into a plain return value; an empty result means the picture was saved,
    // so EXPECT_FALSE(save(...)) expects success. The callback writes to locals of this function,
    // which is why the loop is run before returning.
    std::optional<kit::Error> save(const kit::ImagePtr& image, const std::string& album) {
        std::optional<kit::Error> result;
        bool done = false;
        kit::PhotoLibrary::saveImage(image, album, [&](const std::optional<kit::Error>& error) {
            result = error;
            done = true;
        });
        EXPECT_FALSE(done); // answered on the next turn
        kit::testing::runUntilIdle();
        EXPECT_TRUE(done);
        return result;
    }

    // Two plain colours, so a single pixel tells which picture a file holds.
    kit::ImagePtr red = kit::Image::imageWithColor(kit::Color::redColor(), {3, 2});
    kit::ImagePtr blue = kit::Image::imageWithColor(kit::Color::blueColor(), {3, 2});
};

TEST_F(PhotoLibraryTest, SavingMakesTheAlbumAndKeepsTheOrder) {
    EXPECT_TRUE(kit::PhotoLibrary::albums().empty());
    EXPECT_FALSE(save(red, "quenzo"));
    EXPECT_FALSE(save(blue, "quenzo"));
    // The second save found the album already there and did not add another of the same name.
    EXPECT_EQ(kit::PhotoLibrary::albums(), std::vector<std::string>{"quenzo"});
    const auto files = kit::PhotoLibrary::assets("quenzo");
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].parent_path(), kit::PhotoLibrary::root() / "quenzo");
    auto first = kit::PhotoLibrary::imageForAsset(files[0]);
    auto second = kit::PhotoLibrary::imageForAsset(files[1]);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->colorAt(0, 0), kit::Color::redColor());
    EXPECT_EQ(second->colorAt(0, 0), kit::Color::blueColor());

    // Without a callback no error can be reported, so the number of files is the only evidence of
    // the save.
    kit::PhotoLibrary::saveToSavedPhotos(red, nullptr);
    kit::testing::runUntilIdle();
    EXPECT_EQ(kit::PhotoLibrary::assets(kit::PhotoLibrary::kSavedPhotosAlbum).size(), 1u);
}

TEST_F(PhotoLibraryTest, HostileAlbumNamesAndMissingPicturesAreRefused) {
    // An empty name or "." would mean the root itself, ".." its parent, and a slash another
    // folder. The explicit length 3 keeps the null byte inside the last name.
    for (const std::string& name : {std::string(), std::string("."), std::string(".."), std::string("../x"),
                                    std::string("a/b"), std::string("a\0b", 3)}) {
        SCOPED_TRACE(name);
        auto error = save(red, name);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), kit::PhotoLibrary::kErrorBadAlbumName);
        EXPECT_TRUE(kit::PhotoLibrary::assets(name).empty());
    }
    // This is where "../x" would have ended up had it been joined to the root.
    EXPECT_FALSE(std::filesystem::exists(kit::PhotoLibrary::root().parent_path() / "x"));
    // The album name is a good one here, so only the missing picture can be the reason for the
    // error.
    auto error = save(nullptr, "quenzo");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), kit::PhotoLibrary::kErrorNoImage);
}

TEST_F(PhotoLibraryTest, DamagedFilesInAnAlbumDecodeToNothing) {
    std::filesystem::create_directories(kit::PhotoLibrary::root() / "a");
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before it is listed. Its six bytes begin like a PNG and then stop.
    std::ofstream(kit::PhotoLibrary::root() / "a" / "IMG_000001.png") << std::string("\x89PNG\0\0", 6);
    const auto files = kit::PhotoLibrary::assets("a");
    // Listing does not decode: the damaged file counts as an asset and fails only when its picture
    // is asked for.
    ASSERT_EQ(files.size(), 1u);
    EXPECT_FALSE(kit::PhotoLibrary::imageForAsset(files[0]));
    EXPECT_FALSE(save(red, "a")); // numbering goes on after the damaged one
    EXPECT_EQ(kit::PhotoLibrary::assets("a").size(), 2u);
}

TEST_F(PhotoLibraryTest, PickerAnswersThroughTheChooserCutToTheMaximum) {
    // The outer optional tells whether the callback ran at all; the inner one is empty when the
    // pick was cancelled.
    std::optional<std::optional<std::vector<std::filesystem::path>>> answer;
    auto record = [&](const std::optional<std::vector<std::filesystem::path>>& files) { answer = files; };

    kit::PhotoPicker::pick({.maximumCount = 2}, record); // no chooser: cancelled
    kit::testing::runUntilIdle();
    ASSERT_TRUE(answer);
    EXPECT_FALSE(*answer);

    kit::PhotoPickRequest seen;
    kit::PhotoPicker::setChooser([&](const kit::PhotoPickRequest& request, kit::PhotoPicker::Answer reply) {
        seen = request;
        // Replies from inside the chooser, with one file more than asked for. The picker itself
        // has to cut the three to two and keep their order.
        reply(std::vector<std::filesystem::path>{"a", "b", "c"});
    });
    answer.reset();
    kit::PhotoPicker::pick({.maximumCount = 2}, record);
    EXPECT_FALSE(answer);
    kit::testing::runUntilIdle();
    EXPECT_EQ(seen.maximumCount, 2);
    ASSERT_TRUE(answer && *answer);
    EXPECT_EQ(**answer, (std::vector<std::filesystem::path>{"a", "b"}));
}

TEST_F(PhotoLibraryTest, CameraWithoutASourceIsNotAvailable) {
    EXPECT_FALSE(kit::Camera::shared().isAvailable());
    EXPECT_FALSE(kit::Camera::shared().takePicture());
    kit::Camera::shared().setSource([this] { return red; });
    EXPECT_TRUE(kit::Camera::shared().isAvailable());
    EXPECT_EQ(kit::Camera::shared().takePicture(), red);
}

} // namespace
