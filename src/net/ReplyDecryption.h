#pragma once
// Encrypted replies. A server that encrypts a reply body sends its AES key text in the "sk"
// response header, encrypted with the server's RSA private key (RSAUtil), and the body as Base64
// AES-128-CBC ciphertext with the key text as key and IV (DES3Util). The plaintext is JSON padded
// with control characters.

#include "kit/foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace pellak::ReplyDecryption {

// The response header that carries the encrypted key.
inline constexpr const char* kKeyHeader = "sk";
// The setting that names the reply public key: PEM text itself, or the name of a bundle resource
// of type "pem" (looked for in "keys/" and at the top of the resources).
inline constexpr const char* kPublicKeySetting = "ReplyPublicKey";
inline constexpr const char* kDefaultPublicKeyResource = "rsa_public_key";

// The public key's PEM text, read afresh on every call; nothing when it cannot be found.
std::optional<std::string> publicKeyText();

// The reply: the key recovered from sk, the text decrypted, control characters trimmed from both
// ends, the rest parsed as JSON with nulls kept. None on any failure.
kit::Value decryptReply(std::string_view sk, std::string_view text);

} // namespace pellak::ReplyDecryption
