#include "Chime.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace imagegen {

namespace {

constexpr int sampleRate = 22050;
constexpr double duration = 0.75;

// One bell-like note: a sine with a quiet octave, a short attack and an exponential decay.
double note(double t, double start, double frequency, double decay) {
    double local = t - start;
    if (local < 0) {
        return 0;
    }
    constexpr double attack = 0.006;
    double envelope = std::min(1.0, local / attack) * std::exp(-local / decay);
    double phase = 2 * std::numbers::pi * frequency * local;
    return envelope * (std::sin(phase) + 0.18 * std::sin(2 * phase));
}

void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xff));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xff));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

void tag(std::vector<std::uint8_t>& out, const char* four) {
    out.insert(out.end(), four, four + 4);
}

} // namespace

std::vector<std::uint8_t> chimeWav() {
    const int samples = static_cast<int>(duration * sampleRate);
    std::vector<std::int16_t> pcm(static_cast<std::size_t>(samples));
    for (int s = 0; s < samples; ++s) {
        double t = static_cast<double>(s) / sampleRate;
        // G5 then C6, the second a little longer; the tail fades to silence so it ends without a click.
        double v = 0.32 * note(t, 0.0, 783.99, 0.16) + 0.32 * note(t, 0.14, 1046.5, 0.22);
        double tail = std::clamp((duration - t) / 0.05, 0.0, 1.0);
        pcm[static_cast<std::size_t>(s)] = static_cast<std::int16_t>(std::lround(v * tail * 32767));
    }

    const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples * 2);
    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    tag(out, "RIFF");
    put32(out, 36 + dataBytes);
    tag(out, "WAVE");
    tag(out, "fmt ");
    put32(out, 16);
    put16(out, 1); // PCM
    put16(out, 1); // mono
    put32(out, sampleRate);
    put32(out, sampleRate * 2); // bytes a second
    put16(out, 2);              // bytes a frame
    put16(out, 16);             // bits a sample
    tag(out, "data");
    put32(out, dataBytes);
    for (std::int16_t v : pcm) {
        put16(out, static_cast<std::uint16_t>(v));
    }
    return out;
}

} // namespace imagegen
