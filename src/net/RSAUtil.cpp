/*
 * Undoes a private-key RSA operation with the matching public key and strips the block padding by
 * hand. decryptString turns the PEM text into an OpenSSL key, decodes the ciphertext, then works
 * through it one key-sized block at a time and joins the payloads. The key and the ciphertext go
 * through the same lenient Base64 step. The OpenSSL objects sit in owning pointers, so each early
 * return frees them.
 */
#include "net/RSAUtil.h"

#include "CoreLib/Base64Codec.h"
#include "kit/foundation/Data.h"

#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <memory>

namespace pellak {

namespace {

using KeyPointer = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using ContextPointer = std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)>;

kit::Data base64Symbols(std::string_view text) {
    std::string symbols;
    for (char c : text) {
        if (Base64Codec::isAlphabet(c)) {
            symbols += c;
        }
    }
    return Base64Codec::decodeSymbols(symbols);
}

// The DER inside PEM text: the Base64 lines between the marker lines.
kit::Data derFromPem(std::string_view pem) {
    std::string body;
    std::size_t position = 0;
    while (position < pem.size()) {
        std::size_t end = pem.find('\n', position);
        if (end == std::string_view::npos) {
            end = pem.size();
        }
        const std::string_view line = pem.substr(position, end - position);
        // Marker lines must go as a whole: the letters of "BEGIN" belong to the Base64 alphabet,
        // so base64Symbols would keep them and spoil the DER.
        if (line.find("-----") == std::string_view::npos) {
            body.append(line);
        }
        // Steps over the newline. After a last line without one, position ends past the size and
        // the loop stops.
        position = end + 1;
    }
    return base64Symbols(body);
}

KeyPointer loadPublicKey(std::string_view pem) {
    const kit::Data der = derFromPem(pem);
    if (der.empty()) {
        return KeyPointer(nullptr, &EVP_PKEY_free);
    }
    const unsigned char* cursor = der.data();
    KeyPointer key(d2i_PUBKEY(nullptr, &cursor, static_cast<long>(der.size())), &EVP_PKEY_free);
    if (!key) {
        // The second parser must start at the first byte again, wherever the first one left the
        // cursor.
        cursor = der.data();
        key.reset(d2i_PublicKey(EVP_PKEY_RSA, nullptr, &cursor, static_cast<long>(der.size())));
    }
    // The X.509 form can also hold keys of other kinds, such as elliptic-curve ones, which the
    // block handling below cannot use.
    if (key && EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_RSA) {
        key.reset();
    }
    return key;
}

} // namespace

std::optional<std::string> RSAUtil::decryptString(std::string_view base64, std::string_view publicKey) {
    KeyPointer key = loadPublicKey(publicKey);
    if (!key) {
        return std::nullopt;
    }
    const int blockSize = EVP_PKEY_get_size(key.get());
    const kit::Data cipher = base64Symbols(base64);
    // Only whole blocks are accepted: with a 2048-bit key (256 bytes), 512 bytes make two blocks
    // and 300 bytes are refused.
    if (blockSize <= 11 || cipher.empty() || cipher.size() % static_cast<std::size_t>(blockSize) != 0) {
        return std::nullopt;
    }
    ContextPointer context(EVP_PKEY_CTX_new(key.get(), nullptr), &EVP_PKEY_CTX_free);
    // With no padding mode, OpenSSL hands back the complete block, so the loop below can check and
    // remove the padding itself.
    if (!context || EVP_PKEY_encrypt_init(context.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_NO_PADDING) != 1) {
        return std::nullopt;
    }
    kit::Data joined;
    kit::Data block(static_cast<std::size_t>(blockSize));
    for (std::size_t offset = 0; offset < cipher.size(); offset += static_cast<std::size_t>(blockSize)) {
        // The raw public-key operation (the inverse of the server's private-key one).
        std::size_t length = block.size();
        if (EVP_PKEY_encrypt(context.get(), block.data(), &length, cipher.data() + offset,
                             static_cast<std::size_t>(blockSize)) != 1 ||
            length != block.size()) {
            return std::nullopt;
        }
        if (block[0] != 0x00 || block[1] != 0x01) {
            return std::nullopt;
        }
        // For a block 00 01 FF FF 00 61 62 the separator is found at 4 and end stops at 7, so
        // bytes 5 and 6, "ab", are the payload.
        std::size_t separator = 2;
        while (separator < length && block[separator] != 0x00) {
            ++separator;
        }
        // Without a zero byte after the padding there is no payload to find, and the whole text is
        // given up, earlier blocks included.
        if (separator == length) {
            return std::nullopt;
        }
        std::size_t end = separator + 1;
        while (end < length && block[end] != 0x00) {
            ++end;
        }
        joined.insert(joined.end(), block.begin() + static_cast<std::ptrdiff_t>(separator + 1),
                      block.begin() + static_cast<std::ptrdiff_t>(end));
    }
    return kit::data::toString(joined);
}

} // namespace pellak
