/*
 * Plays sounds made from small WAVE files on the test's own clock and checks when they complete,
 * and that files which are not sounds give no id. The bytes are built by wave(), stored by the
 * fixture under home() and loaded by createSystemSound; time then moves only as far as advance()
 * takes it. The sound service is shared, so it is reset around each test.
 */
#include "kit/services/SystemSound.h"

#include "kit/foundation/FileManager.h"
#include "kit/testing/Fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using kit::SystemSounds;

// A PCM WAVE file: 8000 samples a second, one channel, 16 bits (16000 bytes a second), with a
// chunk before "fmt " that readers must skip.
kit::Data wave(std::uint32_t dataBytes, bool withFormat = true) {
    kit::Data out;
    // Copies exactly four bytes, the length of a chunk name; this is why "fmt " carries a space.
    auto text = [&out](const char* s) { out.insert(out.end(), s, s + 4); };
    auto u32 = [&out](std::uint32_t v) {
        // Lowest byte first, as WAVE files need: 8000 is 0x1F40 and is written as 40 1F 00 00.
        for (int i = 0; i < 4; ++i) {
            out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        }
    };
    auto u16 = [&out](std::uint16_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    text("RIFF");
    // The overall size is left at zero, so a reader that relied on it would find no chunks.
    u32(0);
    text("WAVE");
    text("LIST");
    // The size says 3 but four bytes follow: chunks start at even offsets, and the padding byte is
    // not counted. A reader that skipped only 3 would miss the next name by one byte.
    u32(3);
    out.insert(out.end(), {'a', 'b', 'c', 0});
    if (withFormat) {
        text("fmt ");
        u32(16);
        u16(1);
        u16(1);
        u32(8000);
        u32(16000);
        // One channel of 16 bits takes 2 bytes a sample, and 8000 of those make the 16000 bytes a
        // second above.
        u16(2);
        u16(16);
    }
    text("data");
    u32(dataBytes);
    out.insert(out.end(), dataBytes, 0);
    return out;
}

class SystemSoundTest : public kit::testing::Test {
protected:
    void SetUp() override {
        Test::SetUp();
        SystemSounds::reset();
    }
    void TearDown() override {
        SystemSounds::reset();
        Test::TearDown();
    }
    std::filesystem::path write(const std::string& name, const kit::Data& bytes) {
        auto path = home() / name;
        kit::FileManager::writeAtomically(path, bytes);
        return path;
    }
};

TEST_F(SystemSoundTest, ASoundCompletesWhenItHasPlayedToItsEnd) {
    auto& sounds = SystemSounds::shared();
    auto id = sounds.createSystemSound(write("chime.wav", wave(8000)));
    ASSERT_TRUE(id);
    EXPECT_NE(*id, kit::SystemSoundIDVibrate);
    // 8000 bytes at 16000 bytes a second last half a second.
    EXPECT_DOUBLE_EQ(*sounds.duration(*id), 0.5);

    std::vector<kit::SystemSoundID> completed;
    sounds.addSystemSoundCompletion(*id, [&](kit::SystemSoundID s) {
        completed.push_back(s);
        // The completion is removed while it is running, which the service has to allow.
        SystemSounds::shared().removeSystemSoundCompletion(s);
    });
    sounds.playSystemSound(*id);
    sounds.playSystemSound(kit::SystemSoundIDVibrate);
    EXPECT_EQ(sounds.playedSounds(), (std::vector<kit::SystemSoundID>{*id, kit::SystemSoundIDVibrate}));
    // At 0.45 the sound of 0.5 seconds is still playing; the next step reaches 0.55 and passes its
    // end.
    kit::testing::advance(0.45);
    EXPECT_TRUE(completed.empty());
    kit::testing::advance(0.1);
    EXPECT_EQ(completed, std::vector<kit::SystemSoundID>{*id});

    // Its completion removed itself: a second play completes silently.
    sounds.playSystemSound(*id);
    kit::testing::advance(1);
    EXPECT_EQ(completed.size(), 1u);
}

TEST_F(SystemSoundTest, FilesThatAreNotSoundsMakeNoSound) {
    auto& sounds = SystemSounds::shared();
    EXPECT_FALSE(sounds.createSystemSound(home() / "missing.wav"));
    EXPECT_FALSE(sounds.createSystemSound(write("text.wav", kit::Data{'h', 'e', 'l', 'l', 'o'})));
    EXPECT_FALSE(sounds.createSystemSound(write("noformat.wav", wave(100, false))));
    auto cut = wave(100);
    // Twenty bytes end right after the size of the first chunk, before its contents, the format or
    // any sound data.
    cut.resize(20);
    EXPECT_FALSE(sounds.createSystemSound(write("cut.wav", cut)));

    // No id has been handed out in this test. Playing an unknown one is ignored and not even
    // recorded.
    sounds.playSystemSound(77);
    EXPECT_TRUE(sounds.playedSounds().empty());
}

} // namespace
