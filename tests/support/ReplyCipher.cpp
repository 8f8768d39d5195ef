#include "support/ReplyCipher.h"

#include "standin/src/Crypto.h"

namespace kit::testing::ReplyCipher {

// The stand-in servers encrypt their replies with the same key pair; its private half lives with
// them.
std::filesystem::path privateKeyPath() {
    return standin::crypto::defaultPrivateKeyPath();
}

// The folder comes from a macro fixed at compile time; the path is only joined here, without
// looking whether the file exists.
std::filesystem::path otherPrivateKeyPath() {
    return std::filesystem::path(PELLAK_TEST_DATA_DIR) / "keys/other_private_key.pem";
}

std::filesystem::path pkcs1PublicKeyPath() {
    return std::filesystem::path(PELLAK_TEST_DATA_DIR) / "keys/rsa_public_key_pkcs1.pem";
}

std::string encryptKey(const std::vector<std::string>& chunks, const std::filesystem::path& keyPath) {
    return standin::crypto::encryptKey(chunks, keyPath);
}

std::string encryptBlocks(const std::string& blocks, const std::string& keyText) {
    return standin::crypto::encryptBlocks(blocks, keyText);
}

std::string encryptBody(const std::string& text, const std::string& keyText, char pad) {
    return standin::crypto::encryptBody(text, keyText, pad);
}

} // namespace kit::testing::ReplyCipher
