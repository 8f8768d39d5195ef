#pragma once
// One-shot message digests over OpenSSL, shared by the text and byte digest helpers.

#include "kit/foundation/Value.h"

#include <cstddef>
#include <cstdint>

namespace pellak::Digest {

kit::Data md5(const void* bytes, std::size_t count);
kit::Data sha1(const void* bytes, std::size_t count);

} // namespace pellak::Digest
