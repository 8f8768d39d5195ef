#pragma once
// The app's short message sound: a soft two-tone chime, as 16-bit mono PCM WAV bytes. The same
// bytes on every run.

#include <cstdint>
#include <vector>

namespace imagegen {

std::vector<std::uint8_t> chimeWav();

} // namespace imagegen
