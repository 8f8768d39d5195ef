#pragma once
// RSAUtil: recovering a text that a server encrypted with its RSA private key, using the public
// key (class operations only).

#include <optional>
#include <string>
#include <string_view>

namespace pellak {

class RSAUtil {
public:
    RSAUtil() = delete;

    // base64: Base64 text (characters outside the alphabet are skipped) of one or more blocks,
    // each as long as the key. Each block goes through the raw public-key operation and must then
    // read 0x00 0x01, padding, 0x00; its payload runs from there to the next zero byte or the
    // block's end. The joined payloads, read as UTF-8, are the result. publicKey: PEM text (an
    // X.509 SubjectPublicKeyInfo or a PKCS#1 RSA public key, Base64 DER between marker lines).
    // Nothing on any failure.
    static std::optional<std::string> decryptString(std::string_view base64, std::string_view publicKey);
};

} // namespace pellak
