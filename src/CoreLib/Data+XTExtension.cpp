/*
 * Offers digests and Base64 on byte buffers by handing them to Digest and Base64Codec. The code's
 * own work is writing the MD5 as hex and filtering lenient Base64 input before decoding.
 */
#include "CoreLib/Data+XTExtension.h"

#include "CoreLib/Base64Codec.h"
#include "CoreLib/Digest.h"

namespace pellak::XTExtension {

kit::Data md5Digest(const kit::Data& data) {
    return Digest::md5(data.data(), data.size());
}

kit::Data sha1Digest(const kit::Data& data) {
    return Digest::sha1(data.data(), data.size());
}

std::string MD5String(const kit::Data& data) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (std::uint8_t byte : md5Digest(data)) {
        // High half first: the byte 0x3A becomes "3A".
        out += kDigits[byte >> 4];
        out += kDigits[byte & 15];
    }
    return out;
}

std::string base64Encoded(const kit::Data& data) {
    return Base64Codec::encode(data.data(), data.size());
}

kit::Data base64Decoded(const kit::Data& data) {
    std::string symbols;
    symbols.reserve(data.size());
    bool closed = false;
    for (std::uint8_t byte : data) {
        const char c = static_cast<char>(byte);
        if (c == '=') {
            closed = true;
            break;
        }
        if (Base64Codec::isAlphabet(c)) {
            symbols += c;
        }
    }
    // Four symbols carry three bytes, so the remainder is the unfinished group. "QUJDRA==" leaves
    // 2 symbols, closed by "=", and decodes to "ABCD"; "QUJDRA" without "=" is cut to "QUJD" and
    // gives "ABC".
    const std::size_t pending = symbols.size() % 4;
    if (!closed || pending == 1) {
        // An open final group carries no whole byte we can trust; a lone symbol before "=" is
        // malformed and gives nothing either.
        symbols.resize(symbols.size() - pending);
    }
    return Base64Codec::decodeSymbols(symbols);
}

} // namespace pellak::XTExtension
