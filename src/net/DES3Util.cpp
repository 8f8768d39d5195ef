/*
 * Turns texts into Base64 AES-CBC ciphertext and back through OpenSSL's EVP interface. The
 * operations share one path: key and IV are settled first, runCipher does the work, and Base64 is
 * decoded before a decryption or encoded after an encryption. Nothing is kept between calls; the
 * fixed key and IV are read from the settings each time. A failed step comes back as an empty
 * optional, which the callers hand on.
 */
#include "net/DES3Util.h"

#include "CoreLib/Base64Codec.h"
#include "kit/foundation/Data.h"
#include "kit/foundation/Settings.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace pellak {

namespace {

constexpr std::size_t kBlock = 16;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// The first `size` UTF-8 bytes of the text, zero-filled.
std::vector<std::uint8_t> keyBytes(std::string_view text, std::size_t size) {
    // OpenSSL is given only a pointer to the key and the IV, no length, so the vector must have
    // the full size the cipher reads. With size 16, "abc" becomes three bytes and 13 zeros, and a
    // 20-byte text loses its last four.
    std::vector<std::uint8_t> out(size, 0);
    std::copy_n(text.begin(), std::min(size, text.size()), out.begin());
    return out;
}

// Base64 text to bytes; characters outside the alphabet (padding, line breaks) are skipped.
kit::Data base64Decode(std::string_view text) {
    std::string symbols;
    symbols.reserve(text.size());
    for (char c : text) {
        if (Base64Codec::isAlphabet(c)) {
            symbols += c;
        }
    }
    return Base64Codec::decodeSymbols(symbols);
}

std::optional<kit::Data> runCipher(const EVP_CIPHER* cipher, bool encrypt, bool padding,
                                   const kit::Data& input, const std::vector<std::uint8_t>& key,
                                   const std::vector<std::uint8_t>& iv) {
    // The unique_ptr frees the context on each way out, the early returns included.
    CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!context ||
        EVP_CipherInit_ex(context.get(), cipher, nullptr, key.data(), iv.data(), encrypt ? 1 : 0) != 1) {
        return std::nullopt;
    }
    EVP_CIPHER_CTX_set_padding(context.get(), padding ? 1 : 0);
    // The output buffer: the input length plus one block.
    kit::Data output(input.size() + kBlock);
    // EVP_CipherUpdate may hold back bytes, so the final call appends after what it wrote.
    // Encrypting 20 bytes with padding on writes 16, then 16 more: 32 of the 36 reserved, and the
    // resize drops the rest.
    int written = 0;
    int finalWritten = 0;
    if (EVP_CipherUpdate(context.get(), output.data(), &written, input.data(),
                         static_cast<int>(input.size())) != 1 ||
        EVP_CipherFinal_ex(context.get(), output.data() + written, &finalWritten) != 1) {
        return std::nullopt;
    }
    output.resize(static_cast<std::size_t>(written + finalWritten));
    return output;
}

// An empty setting counts as unset, so callers can tell it from a usable value and stop.
std::optional<std::string> fixedSetting(const char* key) {
    std::string value = kit::Settings::shared().text(key);
    if (value.empty()) {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::optional<std::string> DES3Util::AES128Decrypt(std::string_view text,
                                                   const std::optional<std::string>& key,
                                                   const std::optional<std::string>& iv) {
    if (!key || !iv) {
        return std::nullopt;
    }
    const kit::Data ciphertext = base64Decode(text);
    // Padding is off in this mode, so only whole blocks can be decrypted: 32 bytes pass, 20 are
    // refused before OpenSSL is called.
    if (ciphertext.size() % kBlock != 0) {
        return std::nullopt;
    }
    auto plain =
        runCipher(EVP_aes_128_cbc(), false, false, ciphertext, keyBytes(*key, kBlock), keyBytes(*iv, kBlock));
    if (!plain) {
        return std::nullopt;
    }
    // Zeros that AES128Encrypt appended are still at the end of this text.
    return kit::data::toString(*plain);
}

namespace {

std::optional<std::string> encryptBlocks(std::string_view blocks, std::string_view key, std::string_view iv) {
    if (blocks.size() % kBlock != 0) {
        return std::nullopt;
    }
    const kit::Data input(blocks.begin(), blocks.end());
    auto encrypted =
        runCipher(EVP_aes_128_cbc(), true, false, input, keyBytes(key, kBlock), keyBytes(iv, kBlock));
    if (!encrypted) {
        return std::nullopt;
    }
    return Base64Codec::encode(encrypted->data(), encrypted->size());
}

} // namespace

std::optional<std::string> DES3Util::AES128Encrypt(std::string_view text) {
    const auto key = fixedSetting(kFixedKeySetting);
    const auto iv = fixedSetting(kFixedIVSetting);
    if (!key || !iv) {
        return std::nullopt;
    }
    std::string padded(text);
    // Adds between 1 and 16 zeros: 5 bytes get 11, 16 bytes get 16. encryptBlocks relies on this,
    // as it refuses a partial block.
    padded.append(kBlock - padded.size() % kBlock, '\0');
    return encryptBlocks(padded, *key, *iv);
}

std::optional<std::string> DES3Util::AES128Decrypt(std::string_view text) {
    return AES128Decrypt(text, fixedSetting(kFixedKeySetting), fixedSetting(kFixedIVSetting));
}

std::optional<std::string> DES3Util::AES256Encrypt(std::string_view text) {
    const auto key = fixedSetting(kFixedKeySetting);
    if (!key) {
        return std::nullopt;
    }
    const kit::Data input(text.begin(), text.end());
    // Padding is on here, so the text goes in as it is, at any length.
    auto encrypted = runCipher(EVP_aes_256_cbc(), true, true, input, keyBytes(*key, 32),
                               std::vector<std::uint8_t>(kBlock, 0));
    if (!encrypted) {
        return std::nullopt;
    }
    return Base64Codec::encode(encrypted->data(), encrypted->size());
}

} // namespace pellak
