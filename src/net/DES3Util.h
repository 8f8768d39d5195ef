#pragma once
// DES3Util: the AES routines of encrypted replies (class operations only; despite the name it
// holds AES). Texts in, texts out; every failure answers nothing.
//  - AES128Decrypt(text, key, iv): Base64 text -> AES-128-CBC plaintext, no padding removed.
//    Key and IV are the first 16 UTF-8 bytes of their texts, zero-filled when shorter. Nothing
//    when the Base64 is unreadable, the ciphertext is not whole 16-byte blocks or the plaintext
//    is not UTF-8.
//  - AES128Encrypt(text) / AES128Decrypt(text): the same cipher with the fixed key and IV of the
//    settings "AESFixedKey" and "AESFixedIV" (16 ASCII digits each; nothing while unset). The
//    plaintext is zero-filled to the next whole block, a whole block of zeros when it already
//    ends on one.
//  - AES256Encrypt(text): AES-256-CBC with PKCS#7 padding, a zero IV and the fixed key's UTF-8
//    bytes zero-filled to 32, as Base64 text.

#include <optional>
#include <string>
#include <string_view>

namespace pellak {

class DES3Util {
public:
    DES3Util() = delete;

    static constexpr const char* kFixedKeySetting = "AESFixedKey";
    static constexpr const char* kFixedIVSetting = "AESFixedIV";

    static std::optional<std::string> AES128Decrypt(std::string_view text,
                                                    const std::optional<std::string>& key,
                                                    const std::optional<std::string>& iv);
    static std::optional<std::string> AES128Encrypt(std::string_view text);
    static std::optional<std::string> AES128Decrypt(std::string_view text);
    static std::optional<std::string> AES256Encrypt(std::string_view text);
};

} // namespace pellak
