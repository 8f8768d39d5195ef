#pragma once
// The server's side of encrypted replies, for tests: the AES key text encrypted block by block
// with an RSA private key (PKCS#1 type-1 padding) and Base64-encoded, for the "sk" header; the
// reply text padded to whole blocks, encrypted with AES-128-CBC (key text as key and IV, zero-
// filled to 16 bytes) and Base64-encoded, for the body.

#include <filesystem>
#include <string>
#include <vector>

namespace kit::testing::ReplyCipher {

// The private half of the key pair whose public half is the app's "rsa_public_key" resource.
std::filesystem::path privateKeyPath();
// A private key the app does not know.
std::filesystem::path otherPrivateKeyPath();
// The public half in PKCS#1 form ("BEGIN RSA PUBLIC KEY").
std::filesystem::path pkcs1PublicKeyPath();

// The "sk" value: one RSA block per chunk of key text, joined, as Base64 text.
std::string encryptKey(const std::vector<std::string>& chunks,
                       const std::filesystem::path& key = privateKeyPath());
inline std::string encryptKey(const std::string& keyText) {
    return encryptKey(std::vector<std::string>{keyText});
}

// The body: text padded to a whole number of 16-byte blocks with `pad` bytes (none when already
// whole), encrypted, as Base64 text.
std::string encryptBody(const std::string& text, const std::string& keyText, char pad = '\0');
// Raw AES-128-CBC without padding of whole blocks (the test checks the length), as Base64.
std::string encryptBlocks(const std::string& blocks, const std::string& keyText);

} // namespace kit::testing::ReplyCipher
