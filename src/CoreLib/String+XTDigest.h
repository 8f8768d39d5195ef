#pragma once
// Digests of a text's UTF-8 bytes as lower-case hex. Passwords and pay passwords go to the
// server as the md5Digest of what the user typed.

#include <string>
#include <string_view>

namespace pellak::XTDigest {

// MD5 of the whole text, 32 lower-case hex digits (zero characters included).
std::string md5Digest(std::string_view text);
// SHA-1 of the whole text, 40 lower-case hex digits.
std::string sha1Digest(std::string_view text);

} // namespace pellak::XTDigest
