/*
 * Converts texts and bytes to Base64 and back, leaving the symbol work to Base64Codec. Both
 * decoders end in decodeStrict, which checks the shape of the input and strips the padding before
 * the codec sees it.
 */
#include "CoreLib/String+Encrypt.h"

#include "CoreLib/Base64Codec.h"
#include "kit/foundation/Data.h"

namespace pellak::Encrypt {

namespace {

// Whole groups of four, alphabet characters, and at most two "=" only at the very end.
std::optional<kit::Data> decodeStrict(std::string_view base64) {
    // An empty text passes, since 0 is a multiple of four, and reaches the codec with no symbols.
    if (base64.size() % 4 != 0) {
        return std::nullopt;
    }
    std::size_t padding = 0;
    // Counts from the end: "TQ==" gives a padding of 2 and leaves the symbols "TQ".
    while (padding < base64.size() && base64[base64.size() - 1 - padding] == '=') {
        ++padding;
    }
    if (padding > 2) {
        return std::nullopt;
    }
    const std::string_view symbols = base64.substr(0, base64.size() - padding);
    // An "=" before the final run, as in "T=Q=", is still among the symbols and meets this check.
    for (char c : symbols) {
        if (!Base64Codec::isAlphabet(c)) {
            return std::nullopt;
        }
    }
    return Base64Codec::decodeSymbols(symbols);
}

} // namespace

std::string encodeBase64String(std::string_view text) {
    return Base64Codec::encode(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

std::optional<std::string> decodeBase64String(std::string_view base64) {
    auto bytes = decodeStrict(base64);
    if (!bytes) {
        return std::nullopt;
    }
    return kit::data::toString(*bytes);
}

std::string encodeBase64Data(const kit::Data& data) {
    return Base64Codec::encode(data.data(), data.size());
}

std::optional<std::string> decodeBase64Data(const kit::Data& base64) {
    return decodeBase64String(std::string_view(reinterpret_cast<const char*>(base64.data()), base64.size()));
}

} // namespace pellak::Encrypt
