/*
 * Turns bytes into Base64 and back with OpenSSL's block functions, feeding them pieces whose
 * lengths fit an int. Pieces hold whole groups, so the results can simply be joined and only the
 * last piece can be short. Decoding takes bare symbols: callers filter the text first, and
 * decodeSymbols completes and trims the final group itself.
 */
#include "CoreLib/Base64Codec.h"

#include <algorithm>
#include <openssl/evp.h>

namespace pellak::Base64Codec {

namespace {

// OpenSSL counts in int; long inputs go through in pieces of whole groups.
constexpr std::size_t kBytesPerPiece = 3 * 4096;
constexpr std::size_t kSymbolsPerPiece = 4 * 4096;

} // namespace

bool isAlphabet(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

std::string encode(const std::uint8_t* bytes, std::size_t count) {
    std::string out;
    out.reserve((count + 2) / 3 * 4);
    // 12288 bytes become 16384 symbols; the extra byte takes the terminating NUL that
    // EVP_EncodeBlock writes.
    unsigned char piece[kSymbolsPerPiece + 1];
    for (std::size_t done = 0; done < count;) {
        const std::size_t n = std::min(kBytesPerPiece, count - done);
        const int written = EVP_EncodeBlock(piece, bytes + done, static_cast<int>(n));
        out.append(reinterpret_cast<const char*>(piece), static_cast<std::size_t>(written));
        done += n;
    }
    return out;
}

kit::Data decodeSymbols(std::string_view symbols) {
    const std::size_t full = symbols.size() / 4 * 4;
    const std::size_t rest = symbols.size() % 4;
    std::string text(symbols.substr(0, full));
    if (rest >= 2) {
        // Complete the last group with zero bits and keep only the bytes its symbols carry.
        text.append(symbols.substr(full));
        // "A" stands for zero bits. "QUI" has rest 3 and becomes "QUIA", which decodes to three
        // bytes, of which keep = 0 + 2 leaves "AB".
        text.append(4 - rest, 'A');
    }
    const std::size_t keep = full / 4 * 3 + (rest >= 2 ? rest - 1 : 0);
    kit::Data out(text.size() / 4 * 3);
    std::size_t written = 0;
    for (std::size_t done = 0; done < text.size();) {
        const std::size_t n = std::min(kSymbolsPerPiece, text.size() - done);
        const int got =
            EVP_DecodeBlock(out.data() + written, reinterpret_cast<const unsigned char*>(text.data() + done),
                            static_cast<int>(n));
        if (got < 0) {
            return {};
        }
        written += static_cast<std::size_t>(got);
        done += n;
    }
    // OpenSSL counts three bytes for every group, so the filler's zero bytes are cut off here.
    out.resize(std::min(keep, written));
    return out;
}

} // namespace pellak::Base64Codec
