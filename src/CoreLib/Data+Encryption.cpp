/*
 * Encrypts and decrypts byte buffers with AES-128 in CBC mode through OpenSSL's EVP interface. The
 * public functions differ just in the algorithm number and direction they pass on; the work is
 * done in run, which checks its input, prepares key and vector, then feeds the data through one
 * cipher context. A failing step gives an empty optional, so partial output never reaches the
 * caller.
 */
#include "CoreLib/Data+Encryption.h"

#include <algorithm>
#include <array>
#include <climits>
#include <memory>
#include <openssl/evp.h>

namespace pellak::Encryption {

namespace {

constexpr std::size_t kKeyLength = 16;
constexpr std::size_t kBlockSize = 16;

// Lets unique_ptr release the context on every return path of run, the early failures included.
struct ContextDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

std::optional<kit::Data> run(const kit::Data& data, std::string_view key, int algorithm, bool encrypt) {
    if (algorithm != kAlgorithmAES128) {
        // Single DES keys are 8 bytes and the callers hand 16; it is also too weak to keep.
        return std::nullopt;
    }
    // EVP takes and reports lengths as int. Keeping one block below INT_MAX makes the cast below
    // exact and leaves room for the padding.
    if (data.size() > static_cast<std::size_t>(INT_MAX) - kBlockSize) {
        return std::nullopt;
    }
    std::array<unsigned char, kKeyLength> keyBytes{};
    std::copy_n(key.begin(), std::min(key.size(), kKeyLength), keyBytes.begin());
    const std::array<unsigned char, kBlockSize> iv{};

    std::unique_ptr<EVP_CIPHER_CTX, ContextDeleter> context(EVP_CIPHER_CTX_new());
    if (!context || EVP_CipherInit_ex(context.get(), EVP_aes_128_cbc(), nullptr, keyBytes.data(), iv.data(),
                                      encrypt ? 1 : 0) != 1) {
        return std::nullopt;
    }
    // Room for the whole input plus one block of padding, whatever the input's length.
    kit::Data out(data.size() + kBlockSize);
    int written = 0;
    int last = 0;
    static const unsigned char empty = 0;
    // Update must come first: it writes the blocks that are complete, and Final then appends the
    // padded block or, when decrypting, checks and strips the padding. Final writes behind what
    // Update produced. The stand-by byte gives empty input a valid pointer.
    if (EVP_CipherUpdate(context.get(), out.data(), &written, data.empty() ? &empty : data.data(),
                         static_cast<int>(data.size())) != 1 ||
        EVP_CipherFinal_ex(context.get(), out.data() + written, &last) != 1) {
        return std::nullopt;
    }
    // Encrypting 20 bytes writes 16 in Update and 16 in Final, so the 36-byte buffer shrinks to
    // 32.
    out.resize(static_cast<std::size_t>(written) + static_cast<std::size_t>(last));
    return out;
}

} // namespace

std::optional<kit::Data> encryptWithKey(const kit::Data& data, std::string_view key, int algorithm) {
    return run(data, key, algorithm, true);
}

std::optional<kit::Data> decryptWithKey(const kit::Data& data, std::string_view key, int algorithm) {
    return run(data, key, algorithm, false);
}

std::optional<kit::Data> AESEncryptWithKey(const kit::Data& data, std::string_view key) {
    return encryptWithKey(data, key, kAlgorithmAES128);
}

std::optional<kit::Data> AESDecryptWithKey(const kit::Data& data, std::string_view key) {
    return decryptWithKey(data, key, kAlgorithmAES128);
}

std::optional<kit::Data> DESEncryptWithKey(const kit::Data& data, std::string_view key) {
    return encryptWithKey(data, key, kAlgorithmDES);
}

std::optional<kit::Data> DESDecryptWithKey(const kit::Data& data, std::string_view key) {
    return decryptWithKey(data, key, kAlgorithmDES);
}

std::optional<kit::Data> RSAEncryptWithPath(const kit::Data&, std::string_view) {
    return std::nullopt;
}

} // namespace pellak::Encryption
