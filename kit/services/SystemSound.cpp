/*
 * Measures WAVE files and simulates playing them with timers. createSystemSound stores the length
 * that waveDuration finds, and playSystemSound records the play and looks for a completion once
 * that length has passed. Sounds and completions are kept apart, joined only by the identifier.
 */
#include "kit/services/SystemSound.h"

#include "kit/foundation/Dispatch.h"

#include <array>
#include <cstring>
#include <fstream>

namespace kit {

namespace {

// Builds the number byte by byte, whatever the byte order of the machine: 44 AC 00 00 (hex) gives
// 44100.
std::uint32_t le32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

} // namespace

// Walks the chunks until "data" and works from the headers alone; the samples are not read. The
// walk ends without a length after 64 chunks.
std::optional<double> waveDuration(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::array<unsigned char, 12> riff{};
    if (!in.read(reinterpret_cast<char*>(riff.data()), riff.size()) ||
        std::memcmp(riff.data(), "RIFF", 4) != 0 || std::memcmp(riff.data() + 8, "WAVE", 4) != 0) {
        return std::nullopt;
    }
    std::optional<std::uint32_t> byteRate;
    // Chunks: four-letter id, little-endian size, body padded to an even length.
    for (int chunks = 0; chunks < 64; ++chunks) {
        std::array<unsigned char, 8> header{};
        if (!in.read(reinterpret_cast<char*>(header.data()), header.size())) {
            return std::nullopt;
        }
        const std::uint32_t size = le32(header.data() + 4);
        if (std::memcmp(header.data(), "fmt ", 4) == 0) {
            std::array<unsigned char, 16> format{};
            if (size < format.size() || !in.read(reinterpret_cast<char*>(format.data()), format.size())) {
                return std::nullopt;
            }
            // Bytes 8 to 11 of the format body hold the average number of bytes per second.
            byteRate = le32(format.data() + 8);
            // Skips what is left of the body and its padding: a size of 18 skips 2 bytes, and a
            // size of 17 skips 1 and 1 of padding.
            in.seekg(static_cast<std::streamoff>(size - format.size() + (size & 1u)), std::ios::cur);
        } else if (std::memcmp(header.data(), "data", 4) == 0) {
            // The rate must come first, as "data" alone gives no time, and a rate of 0 would
            // divide by zero.
            if (!byteRate || *byteRate == 0) {
                return std::nullopt;
            }
            // 176400 bytes at 88200 bytes per second last 2.0 seconds.
            return static_cast<double>(size) / *byteRate;
        } else {
            in.seekg(static_cast<std::streamoff>(size) + (size & 1u), std::ios::cur);
        }
        if (!in) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

SystemSounds& SystemSounds::shared() {
    static SystemSounds sounds;
    return sounds;
}

void SystemSounds::reset() {
    auto& s = shared();
    s.sounds_.clear();
    s.completions_.clear();
    s.played_.clear();
    s.next_ = 1;
    // Numbering starts at 1 again, so a timer from before the reset could hit a new sound with the
    // same identifier; the new generation makes it do nothing.
    ++s.generation_;
}

std::optional<SystemSoundID> SystemSounds::createSystemSound(const std::filesystem::path& file) {
    auto length = waveDuration(file);
    if (!length) {
        return std::nullopt;
    }
    // Steps over the reserved identifier: 4094 is followed by 4096.
    if (next_ == SystemSoundIDVibrate) {
        ++next_;
    }
    const SystemSoundID id = next_++;
    sounds_[id] = *length;
    return id;
}

std::optional<double> SystemSounds::duration(SystemSoundID sound) const {
    if (sound == SystemSoundIDVibrate) {
        return kVibrationDuration;
    }
    auto it = sounds_.find(sound);
    return it == sounds_.end() ? std::nullopt : std::optional<double>(it->second);
}

void SystemSounds::playSystemSound(SystemSoundID sound) {
    auto length = duration(sound);
    if (!length) {
        return;
    }
    played_.push_back(sound);
    const unsigned long generation = generation_;
    dispatch::after(*length, [sound, generation] {
        auto& sounds = shared();
        if (sounds.generation_ != generation) {
            return;
        }
        // Looked up at the end of the play, so a completion added, replaced or removed while the
        // sound runs counts.
        auto it = sounds.completions_.find(sound);
        if (it == sounds.completions_.end() || !it->second) {
            return;
        }
        Completion completion = it->second; // it may remove itself
        completion(sound);
    });
}

// The identifier is not checked, so vibration can have a completion too. An empty completion is
// stored but skipped when the sound ends.
void SystemSounds::addSystemSoundCompletion(SystemSoundID sound, Completion completion) {
    completions_[sound] = std::move(completion);
}

void SystemSounds::removeSystemSoundCompletion(SystemSoundID sound) {
    completions_.erase(sound);
}

} // namespace kit
