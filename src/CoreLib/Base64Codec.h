#pragma once
// The Base64 work shared by the library's three Base64 readers and its writers (standard
// alphabet, "=" padding). Each reader decides for itself which characters it skips, which it
// rejects and how it treats a short final group; the codec only turns clean symbols into bytes.

#include "kit/foundation/Value.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pellak::Base64Codec {

// A character of the standard alphabet (A-Z, a-z, 0-9, "+", "/").
bool isAlphabet(char c);
// Padded Base64 text of the bytes, without line breaks.
std::string encode(const std::uint8_t* bytes, std::size_t count);
// The bytes of a run of alphabet characters without padding. A final group of two or three
// characters gives one or two bytes; a final lone character is dropped.
kit::Data decodeSymbols(std::string_view symbols);

} // namespace pellak::Base64Codec
