/*
 * Hashes a text and writes the digest as hex. The view's own length is passed, so no terminating
 * zero is needed.
 */
#include "CoreLib/String+XTDigest.h"

#include "CoreLib/Digest.h"
#include "kit/foundation/Data.h"

namespace pellak::XTDigest {

std::string md5Digest(std::string_view text) {
    return kit::data::hex(Digest::md5(text.data(), text.size()));
}

std::string sha1Digest(std::string_view text) {
    return kit::data::hex(Digest::sha1(text.data(), text.size()));
}

} // namespace pellak::XTDigest
