#pragma once
// Symmetric ciphers over bytes: CBC mode with PKCS#7 padding and an all-zero initialisation
// vector, the key given as text. The key is the text's first 16 UTF-8 bytes, a shorter key padded
// with zero bytes (so keys that share their first 16 bytes are the same key).
//
// Every operation answers nothing on failure: a wrong key (bad padding), a ciphertext that is not
// whole blocks, an unknown algorithm.

#include "kit/foundation/Value.h"

#include <optional>
#include <string_view>

namespace pellak::Encryption {

// The algorithm numbers the callers pass.
inline constexpr int kAlgorithmAES128 = 0;
inline constexpr int kAlgorithmDES = 1;

std::optional<kit::Data> encryptWithKey(const kit::Data& data, std::string_view key, int algorithm);
std::optional<kit::Data> decryptWithKey(const kit::Data& data, std::string_view key, int algorithm);

std::optional<kit::Data> AESEncryptWithKey(const kit::Data& data, std::string_view key);
std::optional<kit::Data> AESDecryptWithKey(const kit::Data& data, std::string_view key);
// Single DES is not offered: these always answer nothing.
std::optional<kit::Data> DESEncryptWithKey(const kit::Data& data, std::string_view key);
std::optional<kit::Data> DESDecryptWithKey(const kit::Data& data, std::string_view key);

// Public-key encryption with a key file is not offered: always nothing.
std::optional<kit::Data> RSAEncryptWithPath(const kit::Data& data, std::string_view path);

} // namespace pellak::Encryption
