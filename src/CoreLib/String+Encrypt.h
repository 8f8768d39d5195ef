#pragma once
// Base64 between texts and bytes with the strict codec: standard alphabet, padded output, and
// padding required on input (a text that is not whole groups of four is refused).

#include "kit/foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace pellak::Encrypt {

// Base64 text of the text's UTF-8 bytes.
std::string encodeBase64String(std::string_view text);
// The decoded bytes read as UTF-8; nothing when the input is not padded Base64 of the standard
// alphabet or the bytes are not UTF-8.
std::optional<std::string> decodeBase64String(std::string_view base64);
// Base64 text of the bytes.
std::string encodeBase64Data(const kit::Data& data);
// decodeBase64String of bytes holding Base64 text.
std::optional<std::string> decodeBase64Data(const kit::Data& base64);

} // namespace pellak::Encrypt
