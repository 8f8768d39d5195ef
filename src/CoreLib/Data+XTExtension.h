#pragma once
// Digests and Base64 on bytes.

#include "kit/foundation/Value.h"

#include <string>

namespace pellak::XTExtension {

// The 16 raw bytes of the MD5 of the bytes.
kit::Data md5Digest(const kit::Data& data);
// The 20 raw bytes of the SHA-1 of the bytes.
kit::Data sha1Digest(const kit::Data& data);
// The MD5 of the bytes as 32 upper-case hex digits.
std::string MD5String(const kit::Data& data);
// The bytes as padded Base64 text, without line breaks.
std::string base64Encoded(const kit::Data& data);
// The bytes read as Base64 text, leniently: bytes outside the alphabet are skipped, reading stops
// at the first "=", and a final group that "=" does not close is dropped. Never fails.
kit::Data base64Decoded(const kit::Data& data);

} // namespace pellak::XTExtension
