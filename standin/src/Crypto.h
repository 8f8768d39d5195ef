#pragma once
// The stand-in's cryptography: MD5 digests as the app sends them, random texts for tokens and
// reply keys, and the server's side of encrypted replies: the AES key text encrypted block by
// block with the RSA private key (PKCS#1 type-1 padding) and Base64-encoded, for the "sk" header;
// the reply text padded to whole blocks, encrypted with AES-128-CBC (key text as key and IV,
// zero-filled to 16 bytes) and Base64-encoded, for the body.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace standin::crypto {

// 32 lowercase hex digits of the MD5 of the bytes.
std::string md5Hex(std::string_view text);
// Random lowercase letters and digits from the system's generator.
std::string randomText(std::size_t length);

// The private key's PEM text is read from this file on every call.
std::filesystem::path defaultPrivateKeyPath();
// The public half of a private key file, as PEM ("BEGIN PUBLIC KEY"); "" when unreadable.
std::string publicKeyPem(const std::filesystem::path& privateKey = defaultPrivateKeyPath());

// The "sk" value: one RSA block per chunk of key text, joined, as Base64 text; "" on failure.
std::string encryptKey(const std::vector<std::string>& chunks,
                       const std::filesystem::path& privateKey = defaultPrivateKeyPath());
// The body: text padded to a whole number of 16-byte blocks with `pad` bytes (none when already
// whole), encrypted, as Base64 text.
std::string encryptBody(std::string_view text, std::string_view keyText, char pad = '\0');
// Raw AES-128-CBC of whole blocks without padding, as Base64; "" when not whole blocks.
std::string encryptBlocks(std::string_view blocks, std::string_view keyText);

} // namespace standin::crypto
