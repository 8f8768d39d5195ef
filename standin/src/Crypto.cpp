/*
 * Produces MD5 digests, random texts, RSA private-key blocks and AES-128-CBC ciphertext with
 * OpenSSL's EVP functions. encryptKey works with a private key read from a PEM file, and
 * publicKeyPem gives the public half that opens its blocks. encryptBody pads a text and hands it
 * to encryptBlocks, which takes whole 16-byte blocks only. Functions that can fail report it with
 * an empty text, so callers must check for that. No state is kept between calls, and the key file
 * is read again each time.
 */
#include "standin/src/Crypto.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>

#include <cstdio>
#include <memory>

namespace standin::crypto {

namespace {

// EVP_EncodeBlock writes 4 characters for every 3 bytes begun, plus a closing zero byte that its
// result does not count. For 16 bytes the buffer holds 25 and the text is cut to 24.
std::string base64(const unsigned char* bytes, std::size_t length) {
    std::string out(4 * ((length + 2) / 3) + 1, '\0');
    const int written =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes, static_cast<int>(length));
    out.resize(static_cast<std::size_t>(written));
    return out;
}

using KeyPointer = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

// A file that cannot be opened or parsed gives a null pointer, which callers test. The pointer
// owns the key and frees it.
KeyPointer loadPrivateKey(const std::filesystem::path& path) {
    std::FILE* file = std::fopen(path.c_str(), "r");
    EVP_PKEY* key = file ? PEM_read_PrivateKey(file, nullptr, nullptr, nullptr) : nullptr;
    if (file) {
        std::fclose(file);
    }
    return {key, &EVP_PKEY_free};
}

} // namespace

// Each byte becomes two lower-case digits, high half first, which makes 32 characters.
std::string md5Hex(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr) != 1) {
        return {};
    }
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

std::string randomText(std::size_t length) {
    static constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::vector<unsigned char> bytes(length);
    if (length > 0 && RAND_bytes(bytes.data(), static_cast<int>(length)) != 1) {
        return {};
    }
    std::string out;
    for (unsigned char byte : bytes) {
        // Maps a byte to one of the 36 characters: 200 % 36 is 20, which is "u".
        out += alphabet[byte % 36];
    }
    return out;
}

std::filesystem::path defaultPrivateKeyPath() {
    return std::filesystem::path(STANDIN_DATA_DIR) / "keys/reply_private_key.pem";
}

std::string publicKeyPem(const std::filesystem::path& privateKey) {
    auto key = loadPrivateKey(privateKey);
    if (!key) {
        return {};
    }
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
    if (!bio || PEM_write_bio_PUBKEY(bio.get(), key.get()) != 1) {
        return {};
    }
    char* data = nullptr;
    // The data still belongs to the BIO, so it is copied into the string before the BIO is freed.
    const long length = BIO_get_mem_data(bio.get(), &data);
    return length > 0 ? std::string(data, static_cast<std::size_t>(length)) : std::string();
}

// Every chunk becomes an RSA block of its own; the blocks are joined in order and Base64 is
// applied once to the whole. The padding takes 11 bytes, so a 2048-bit key accepts at most 245
// bytes per chunk. One failing chunk empties the entire result.
std::string encryptKey(const std::vector<std::string>& chunks, const std::filesystem::path& privateKey) {
    auto key = loadPrivateKey(privateKey);
    if (!key) {
        return {};
    }
    std::string joined;
    for (const auto& chunk : chunks) {
        std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(
            EVP_PKEY_CTX_new(key.get(), nullptr), &EVP_PKEY_CTX_free);
        std::string block(static_cast<std::size_t>(EVP_PKEY_get_size(key.get())), '\0');
        // Holds the buffer size going in and the number of bytes written coming out.
        std::size_t length = block.size();
        // Signing without a digest is the raw private-key operation with type-1 padding.
        if (!context || EVP_PKEY_sign_init(context.get()) != 1 ||
            EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) != 1 ||
            EVP_PKEY_sign(context.get(), reinterpret_cast<unsigned char*>(block.data()), &length,
                          reinterpret_cast<const unsigned char*>(chunk.data()), chunk.size()) != 1) {
            return {};
        }
        joined += block.substr(0, length);
    }
    return base64(reinterpret_cast<const unsigned char*>(joined.data()), joined.size());
}

std::string encryptBlocks(std::string_view blocks, std::string_view keyText) {
    if (blocks.size() % 16 != 0) {
        return {};
    }
    // The key is always 16 bytes: a longer text is cut, a shorter one is filled up with zero
    // bytes.
    unsigned char key[16] = {};
    for (std::size_t i = 0; i < 16 && i < keyText.size(); ++i) {
        key[i] = static_cast<unsigned char>(keyText[i]);
    }
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                            &EVP_CIPHER_CTX_free);
    std::string out(blocks.size() + 16, '\0');
    int written = 0;
    int tail = 0;
    // The key is passed twice because it also serves as the initialization vector; the decrypting
    // side must do the same.
    if (!context || EVP_EncryptInit_ex(context.get(), EVP_aes_128_cbc(), nullptr, key, key) != 1) {
        return {};
    }
    // The input is already whole blocks, so OpenSSL's own padding would append another 16 bytes.
    EVP_CIPHER_CTX_set_padding(context.get(), 0);
    if (EVP_EncryptUpdate(context.get(), reinterpret_cast<unsigned char*>(out.data()), &written,
                          reinterpret_cast<const unsigned char*>(blocks.data()),
                          static_cast<int>(blocks.size())) != 1 ||
        EVP_EncryptFinal_ex(context.get(), reinterpret_cast<unsigned char*>(out.data()) + written, &tail) !=
            1) {
        return {};
    }
    return base64(reinterpret_cast<const unsigned char*>(out.data()),
                  static_cast<std::size_t>(written + tail));
}

// Adds `pad` up to the next multiple of 16: 20 bytes get 12 more, 32 bytes get none. The output
// does not tell how many were added. An empty text gives an empty result, just as a failure does.
std::string encryptBody(std::string_view text, std::string_view keyText, char pad) {
    std::string padded(text);
    if (padded.size() % 16 != 0) {
        padded.append(16 - padded.size() % 16, pad);
    }
    return encryptBlocks(padded, keyText);
}

} // namespace standin::crypto
