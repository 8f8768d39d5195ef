// The device's camera: a frame at once from a source, a picture later from a taker (a picture file
// chosen through the photo picker, as the desktop takes them), and the look for a QR code in what
// either gives.

#include "kit/services/Camera.h"

#include "kit/graphics/QR.h"
#include "kit/services/PhotoLibrary.h"
#include "kit/testing/Fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

using kit::Camera;
using kit::ImagePtr;

class CameraTest : public kit::testing::Test {
protected:
    void SetUp() override {
        kit::testing::Test::SetUp();
        Camera::reset();
        kit::PhotoPicker::setChooser(nullptr);
    }
    void TearDown() override {
        Camera::reset();
        kit::PhotoPicker::setChooser(nullptr);
        kit::testing::Test::TearDown();
    }

    // A file among the person's files: a picture of a code, or bytes of anything.
    std::filesystem::path file(const std::string& name, const kit::Data& bytes) {
        const auto path = home() / name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    std::filesystem::path codeFile(const std::string& name, const std::string& text) {
        return file(name, kit::qr::generateWithSide(text, 300)->pngData());
    }

    // The chooser answers with each of the files in turn (nothing: cancelled), and counts its picks.
    void chooseInTurn(std::vector<std::optional<std::filesystem::path>> answers) {
        kit::PhotoPicker::setChooser(
            [this, answers](const kit::PhotoPickRequest& request, kit::PhotoPicker::Answer reply) {
                EXPECT_EQ(request.maximumCount, 1);
                const auto& next = answers[std::min(picks, answers.size() - 1)];
                ++picks;
                if (next) {
                    reply(std::vector<std::filesystem::path>{*next});
                } else {
                    reply(std::nullopt);
                }
            });
    }

    std::size_t picks = 0;
};

TEST_F(CameraTest, APictureComesFromTheSourceAtOnceOrFromTheTakerLaterAndNeverWithin) {
    std::vector<ImagePtr> got;
    auto record = [&](const ImagePtr& picture) { got.push_back(picture); };

    // No camera: nothing, on a later turn.
    EXPECT_FALSE(Camera::shared().isAvailable());
    Camera::shared().capture(record);
    EXPECT_TRUE(got.empty());
    kit::testing::runUntilIdle();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_FALSE(got[0]);

    // A source's frame.
    auto frame = kit::Image::imageWithColor(kit::Color::blueColor(), {4, 4});
    Camera::shared().setSource([frame] { return frame; });
    EXPECT_TRUE(Camera::shared().givesFrames());
    Camera::shared().capture(record);
    kit::testing::runUntilIdle();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1], frame);

    // A taker answering at once is still heard on a later turn, and once only.
    Camera::shared().setTaker([frame](const Camera::Answer& answer) {
        answer(frame);
        answer(nullptr);
    });
    EXPECT_FALSE(Camera::shared().givesFrames());
    EXPECT_FALSE(Camera::shared().takePicture());
    Camera::shared().capture(record);
    EXPECT_EQ(got.size(), 2u);
    kit::testing::runUntilIdle();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[2], frame);
}

TEST_F(CameraTest, PictureFilesComeThroughThePhotoPickerAndAFileThatIsNoPictureIsAskedForAgain) {
    Camera::shared().setTaker(Camera::pictureFiles());
    const auto code = codeFile("code.png", "hello");
    const auto text = file("notes.png", kit::Data{'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'});
    chooseInTurn({text, code, std::nullopt});
    std::vector<ImagePtr> got;
    Camera::shared().capture([&](const ImagePtr& picture) { got.push_back(picture); });
    kit::testing::runUntilIdle();
    ASSERT_EQ(got.size(), 1u);
    ASSERT_TRUE(got[0]);
    EXPECT_EQ(picks, 2u);
    EXPECT_EQ(kit::qr::read(*got[0]), std::vector<std::string>{"hello"});

    // Cancelled: nothing.
    Camera::shared().capture([&](const ImagePtr& picture) { got.push_back(picture); });
    kit::testing::runUntilIdle();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_FALSE(got[1]);
}

TEST_F(CameraTest, TheLookForACodeAsksForPicturesUntilOneHasACodeAndStopsAtACancelOrWhenLetGo) {
    Camera::shared().setTaker(Camera::pictureFiles());
    const auto blank =
        file("blank.png", kit::Image::imageWithColor(kit::Color::whiteColor(), {50, 50})->pngData());
    const auto code = codeFile("club.png", R"({"id": 507})");
    std::vector<std::string> found;
    auto look = [&] {
        return Camera::shared().scanCodes(0.5, [&](const std::string& text) { found.push_back(text); });
    };

    // A picture without a code: the next is asked for after the interval.
    chooseInTurn({blank, code});
    auto scan = look();
    kit::testing::runUntilIdle();
    EXPECT_EQ(picks, 1u);
    EXPECT_TRUE(found.empty());
    kit::testing::advance(0.5);
    EXPECT_EQ(picks, 2u);
    EXPECT_EQ(found, std::vector<std::string>{R"({"id": 507})"});
    kit::testing::advance(5);
    EXPECT_EQ(picks, 2u);

    // The person cancels: nothing more is asked.
    picks = 0;
    chooseInTurn({std::nullopt});
    scan = look();
    kit::testing::advance(5);
    EXPECT_EQ(picks, 1u);

    // Let go while a picture without a code waits for the next ask: none follows.
    picks = 0;
    chooseInTurn({blank});
    scan = look();
    kit::testing::runUntilIdle();
    scan.reset();
    kit::testing::advance(5);
    EXPECT_EQ(picks, 1u);

    // A source's frames are looked at every interval until the handle goes.
    found.clear();
    auto frame = kit::qr::generateWithSide("frame", 300);
    int frames = 0;
    Camera::shared().setSource([&] {
        ++frames;
        return frame;
    });
    scan = look();
    kit::testing::advance(1);
    EXPECT_EQ(frames, 2);
    EXPECT_EQ(found, (std::vector<std::string>{"frame", "frame"}));
    scan.reset();
    kit::testing::advance(1);
    EXPECT_EQ(frames, 2);
}

} // namespace
