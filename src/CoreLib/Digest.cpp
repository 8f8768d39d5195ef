#include "CoreLib/Digest.h"

#include <openssl/evp.h>

namespace pellak::Digest {

namespace {

kit::Data digest(const void* bytes, std::size_t count, const EVP_MD* type) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    static const unsigned char none = 0;
    if (EVP_Digest(bytes ? bytes : &none, count, out, &length, type, nullptr) != 1) {
        return {};
    }
    return kit::Data(out, out + length);
}

} // namespace

kit::Data md5(const void* bytes, std::size_t count) {
    return digest(bytes, count, EVP_md5());
}

kit::Data sha1(const void* bytes, std::size_t count) {
    return digest(bytes, count, EVP_sha1());
}

} // namespace pellak::Digest
