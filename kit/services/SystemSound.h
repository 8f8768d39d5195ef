#pragma once
// kit::SystemSounds: short alert sounds and vibration, as the phone's system sound service offers
// them. A sound is made from a file and named by an identifier; playing it starts it, and the
// completion registered for it runs when it has played to its end. Vibration is the reserved
// identifier SystemSoundIDVibrate, which needs no file.
//
// Linux has no speaker the kit drives, so playing is recorded (playedSounds) and lasts as long as
// the sound would: a sound file is a RIFF WAVE file whose header gives its length; the completion
// runs that long after the play, on the main run loop's clock (tests drive it with
// kit::testing::advance). Vibration lasts kVibrationDuration.
// Everything runs on the main thread.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace kit {

using SystemSoundID = std::uint32_t;
inline constexpr SystemSoundID SystemSoundIDVibrate = 4095;

class SystemSounds {
public:
    static constexpr double kVibrationDuration = 0.4;

    using Completion = std::function<void(SystemSoundID)>;

    static SystemSounds& shared();
    // Forgets every sound, completion and play (tests).
    static void reset();

    // A new sound for the file; nothing when the file is missing or not a WAVE file with a length.
    std::optional<SystemSoundID> createSystemSound(const std::filesystem::path& file);
    // Starts the sound (unknown identifiers play nothing and complete never).
    void playSystemSound(SystemSoundID sound);
    // One completion per sound; adding again replaces it.
    void addSystemSoundCompletion(SystemSoundID sound, Completion completion);
    void removeSystemSoundCompletion(SystemSoundID sound);

    // The length of a sound in seconds, or nothing for an unknown identifier.
    std::optional<double> duration(SystemSoundID sound) const;
    // Every sound started, in order (vibrations included).
    const std::vector<SystemSoundID>& playedSounds() const { return played_; }

    SystemSounds(const SystemSounds&) = delete;
    SystemSounds& operator=(const SystemSounds&) = delete;

private:
    SystemSounds() = default;

    std::map<SystemSoundID, double> sounds_;
    std::map<SystemSoundID, Completion> completions_;
    std::vector<SystemSoundID> played_;
    SystemSoundID next_ = 1;
    unsigned long generation_ = 0;
};

// The length in seconds of a RIFF WAVE file's sound, or nothing when the bytes are not one.
std::optional<double> waveDuration(const std::filesystem::path& file);

} // namespace kit
