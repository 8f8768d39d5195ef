// The device's camera: a frame at once from a source, a picture later from a taker (a picture file
// chosen through the photo picker, as the desktop takes them), and the look for a QR code in what
// either gives.

#include "kit/services/Camera.h"

#include "kit/foundation/Dispatch.h"
#include "kit/graphics/QR.h"
#include "kit/services/PhotoLibrary.h"
#include "kit/testing/Fixture.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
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
    Camera::shared().setTaker([frame](const Camera::Reply& reply) {
        reply({frame, std::nullopt, false});
        reply({});
    });
    EXPECT_FALSE(Camera::shared().givesFrames());
    EXPECT_FALSE(Camera::shared().takePicture());
    Camera::shared().capture(record);
    EXPECT_EQ(got.size(), 2u);
    kit::testing::runUntilIdle();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[2], frame);
}

TEST_F(CameraTest, PictureFilesAreReadOffTheMainLoopAndAFileThatGivesNoneSaysWhy) {
    Camera::shared().setTaker(Camera::pictureFiles());
    const auto code = codeFile("code.png", "hello");
    const auto text = file("notes.png", kit::Data{'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'});
    // A PNG header the decoder takes, and nothing of the picture after it.
    auto png = kit::qr::generateWithSide("cut", 300)->pngData();
    png.resize(40);
    const auto cut = file("cut.png", png);
    // A chooser that left the file out (and said why itself).
    const auto nothing = home() / "left-out";
    chooseInTurn({code, text, cut, nothing, std::nullopt});

    struct Heard {
        ImagePtr picture;
        std::optional<std::string> refused;
    };
    std::vector<Heard> heard;
    auto take = [&] {
        const auto before = heard.size();
        Heard one;
        bool answered = false;
        Camera::shared().capture(
            [&](const ImagePtr& picture) {
                one.picture = picture;
                answered = true;
            },
            [&](const std::string& why) { one.refused = why; });
        EXPECT_TRUE(kit::testing::runUntil([&] { return answered; }));
        heard.push_back(one);
        return heard.size() > before;
    };
    // The picture of a code.
    ASSERT_TRUE(take());
    ASSERT_TRUE(heard[0].picture);
    EXPECT_FALSE(heard[0].refused);
    EXPECT_EQ(kit::qr::read(*heard[0].picture), std::vector<std::string>{"hello"});
    // No picture: none, and why, without asking again.
    ASSERT_TRUE(take());
    EXPECT_FALSE(heard[1].picture);
    EXPECT_EQ(heard[1].refused, std::string(kit::PhotoLibrary::kNotAPictureMessage));
    ASSERT_TRUE(take());
    EXPECT_FALSE(heard[2].picture);
    EXPECT_EQ(heard[2].refused, std::string(kit::PhotoLibrary::kUnreadableMessage));
    EXPECT_EQ(picks, 3u);
}

TEST_F(CameraTest, AShotTellsACancelFromARefusalAndTheChoosersOwnRefusal) {
    Camera::shared().setTaker(Camera::pictureFiles());
    const auto text = file("notes.png", kit::Data{'n', 'o', 't'});
    kit::PhotoPicker::setChooser([&](const kit::PhotoPickRequest&, kit::PhotoPicker::Answer reply) {
        ++picks;
        if (picks == 1) {
            reply(std::nullopt); // cancelled
        } else if (picks == 2) {
            reply(std::vector<std::filesystem::path>{}); // left out by the chooser, which said why
        } else {
            reply(std::vector<std::filesystem::path>{text});
        }
    });
    std::vector<Camera::Shot> shots;
    for (int i = 0; i < 3; ++i) {
        Camera::shared().takeShot([&](const Camera::Shot& shot) { shots.push_back(shot); });
        ASSERT_TRUE(kit::testing::runUntil([&] { return shots.size() == static_cast<std::size_t>(i + 1); }));
    }
    EXPECT_FALSE(shots[0].picture);
    EXPECT_FALSE(shots[0].refusal);
    EXPECT_EQ(shots[1].refusal, std::string());
    EXPECT_EQ(shots[2].refusal, std::string(kit::PhotoLibrary::kNotAPictureMessage));
    for (const auto& shot : shots) {
        EXPECT_FALSE(shot.live);
    }
}

TEST_F(CameraTest, TheLookForACodeAsksForPicturesUntilOneHasACodeAndStopsAtACancelOrWhenLetGo) {
    Camera::shared().setTaker(Camera::pictureFiles());
    const auto blank =
        file("blank.png", kit::Image::imageWithColor(kit::Color::whiteColor(), {50, 50})->pngData());
    const auto code = codeFile("club.png", R"({"id": 507})");
    std::vector<std::string> found;
    std::vector<std::optional<std::string>> ended;
    auto look = [&] {
        Camera::Look handlers;
        handlers.found = [&](const std::string& text) { found.push_back(text); };
        handlers.ended = [&](const std::optional<std::string>& refusal) { ended.push_back(refusal); };
        return Camera::shared().scanCodes(0.5, std::move(handlers));
    };
    // A chosen picture without a code: the look ends saying so, and nothing more is asked (the
    // screen asks again once the person has read why).
    chooseInTurn({blank, code});
    auto scan = look();
    ASSERT_TRUE(kit::testing::runUntil([&] { return ended.size() == 1; }));
    EXPECT_EQ(ended[0], std::string(Camera::kNoCodeMessage));
    kit::testing::advance(5);
    EXPECT_EQ(picks, 1u);
    EXPECT_TRUE(found.empty());
    // The next look reads the picture of a code.
    scan = look();
    ASSERT_TRUE(kit::testing::runUntil([&] { return !found.empty(); }));
    EXPECT_EQ(picks, 2u);
    EXPECT_EQ(found, std::vector<std::string>{R"({"id": 507})"});
    kit::testing::advance(5);
    EXPECT_EQ(picks, 2u);
    ended.clear();

    // The person cancels: the look ends, saying so, and nothing more is asked.
    picks = 0;
    chooseInTurn({std::nullopt});
    scan = look();
    ASSERT_TRUE(kit::testing::runUntil([&] { return ended.size() == 1; }));
    EXPECT_FALSE(ended[0]);
    kit::testing::advance(5);
    EXPECT_EQ(picks, 1u);

    // A file that is no picture: the look ends with why.
    picks = 0;
    chooseInTurn({file("notes.png", kit::Data{'n', 'o'})});
    scan = look();
    ASSERT_TRUE(kit::testing::runUntil([&] { return ended.size() == 2; }));
    EXPECT_EQ(ended[1], std::string(kit::PhotoLibrary::kNotAPictureMessage));
    kit::testing::advance(5);
    EXPECT_EQ(picks, 1u);

    // A running camera's frames without a code: the next is asked for after the interval, with
    // no word; let go while it waits, none follows.
    int shots = 0;
    Camera::shared().setTaker([&, blankFrame = kit::Image::imageWithColor(
                                      kit::Color::whiteColor(), {50, 50})](const Camera::Reply& reply) {
        ++shots;
        reply({blankFrame, std::nullopt, true});
    });
    scan = look();
    ASSERT_TRUE(kit::testing::runUntil([&] {
        kit::testing::advance(0.5);
        return shots >= 3;
    }));
    EXPECT_EQ(ended.size(), 2u);
    scan.reset();
    const int asked = shots;
    kit::testing::advance(5);
    EXPECT_EQ(shots, asked);
    EXPECT_EQ(ended.size(), 2u);

    // A source's frames are looked at every interval until the handle goes, each one seen.
    found.clear();
    auto frame = kit::qr::generateWithSide("frame", 300);
    int frames = 0;
    Camera::shared().setSource([&] {
        ++frames;
        return frame;
    });
    std::vector<ImagePtr> seen;
    Camera::Look handlers;
    handlers.found = [&](const std::string& text) { found.push_back(text); };
    handlers.seen = [&](const ImagePtr& picture) { seen.push_back(picture); };
    scan = Camera::shared().scanCodes(0.5, std::move(handlers));
    kit::testing::advance(1);
    EXPECT_EQ(frames, 2);
    EXPECT_EQ(found, (std::vector<std::string>{"frame", "frame"}));
    EXPECT_EQ(seen, (std::vector<ImagePtr>{frame, frame}));
    scan.reset();
    kit::testing::advance(1);
    EXPECT_EQ(frames, 2);
}

TEST_F(CameraTest, ALiveTakersFramesAreSeenAndAChosenPictureIsNot) {
    for (const bool live : {true, false}) {
        SCOPED_TRACE(live);
        auto frame = kit::Image::imageWithColor(kit::Color::whiteColor(), {40, 30});
        Camera::shared().setTaker([frame, live](const Camera::Reply& reply) {
            reply({frame, std::nullopt, live});
        });
        std::vector<ImagePtr> seen;
        Camera::Look handlers;
        handlers.found = [](const std::string&) {};
        handlers.seen = [&](const ImagePtr& picture) { seen.push_back(picture); };
        auto scan = Camera::shared().scanCodes(0.5, std::move(handlers));
        kit::testing::runUntilIdle();
        ASSERT_EQ(seen.size(), live ? 1u : 0u);
        if (live) {
            EXPECT_EQ(seen.front(), frame);
        }
    }
}

// Keeps every worker of the pool busy until let go (or the guard goes), so that what is handed
// to a worker visibly waits while the main loop turns.
class BusyWorkers {
public:
    BusyWorkers() {
        for (int i = 0; i < 4; ++i) {
            kit::dispatch::global([state = state_] {
                std::unique_lock lock(state->mutex);
                state->changed.wait(lock, [&] { return state->free; });
            });
        }
    }
    ~BusyWorkers() { letGo(); }
    void letGo() {
        {
            std::lock_guard lock(state_->mutex);
            state_->free = true;
        }
        state_->changed.notify_all();
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool free = false;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

TEST_F(CameraTest, AChosenPictureIsReadAndSearchedOffTheMainLoop) {
    Camera::shared().setTaker(Camera::pictureFiles());
    chooseInTurn({codeFile("code.png", "hello")});
    {
        // Read: while no worker is free, the main loop turns and no picture comes.
        BusyWorkers busy;
        ImagePtr got;
        bool answered = false;
        Camera::shared().capture([&](const ImagePtr& picture) {
            got = picture;
            answered = true;
        });
        for (int turn = 0; turn < 20; ++turn) {
            kit::testing::runUntilIdle();
        }
        EXPECT_EQ(picks, 1u);
        EXPECT_FALSE(answered) << "the picture was read on the main loop";
        busy.letGo();
        ASSERT_TRUE(kit::testing::runUntil([&] { return answered; }));
        EXPECT_TRUE(got);
    }
    {
        // Searched: a camera's frame, given at once, is looked at by a worker.
        auto frame = kit::qr::generateWithSide("frame", 300);
        Camera::shared().setTaker([frame](const Camera::Reply& reply) {
            reply({frame, std::nullopt, true});
        });
        BusyWorkers busy;
        std::vector<std::string> found;
        auto scan = Camera::shared().scanCodes(0.5, [&](const std::string& text) { found.push_back(text); });
        for (int turn = 0; turn < 20; ++turn) {
            kit::testing::runUntilIdle();
        }
        EXPECT_TRUE(found.empty()) << "the picture was searched on the main loop";
        busy.letGo();
        ASSERT_TRUE(kit::testing::runUntil([&] { return !found.empty(); }));
        EXPECT_EQ(found.front(), "frame");
    }
}

} // namespace
