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

// The algorithm fetched from the default provider once: a digest named by EVP_md5() or
// EVP_sha1() is looked up again at every call.
const EVP_MD* fetched(const char* name, const EVP_MD* fallback) {
    const EVP_MD* found = EVP_MD_fetch(nullptr, name, nullptr);
    return found != nullptr ? found : fallback;
}

} // namespace

kit::Data md5(const void* bytes, std::size_t count) {
    static const EVP_MD* const type = fetched("MD5", EVP_md5());
    return digest(bytes, count, type);
}

kit::Data sha1(const void* bytes, std::size_t count) {
    static const EVP_MD* const type = fetched("SHA1", EVP_sha1());
    return digest(bytes, count, type);
}

} // namespace pellak::Digest
