// The ciphers: the first byte gives the key's length (up to 32 bytes), the key follows, the rest
// is the message. Decrypting anything is harmless; what is encrypted decrypts to the message.
#include "Check.h"
#include "CoreLib/Data+Encryption.h"
#include "net/DES3Util.h"

#include <algorithm>
#include <string>

using namespace pellak;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto input = fuzz::text(data, size);
    if (input.empty()) {
        return 0;
    }
    std::size_t keyLength = std::min<std::size_t>(static_cast<std::uint8_t>(input[0]) % 33, input.size() - 1);
    std::string_view key = input.substr(1, keyLength);
    std::string_view message = input.substr(1 + keyLength);
    kit::Data bytes(message.begin(), message.end());

    Encryption::AESDecryptWithKey(bytes, key);
    Encryption::decryptWithKey(bytes, key, Encryption::kAlgorithmDES);
    auto sealed = Encryption::AESEncryptWithKey(bytes, key);
    FUZZ_CHECK(sealed);
    FUZZ_CHECK(sealed->size() % 16 == 0 && sealed->size() > bytes.size());
    FUZZ_CHECK(Encryption::AESDecryptWithKey(*sealed, key) == bytes);

    DES3Util::AES128Decrypt(message, std::string(key), std::string(key));
    DES3Util::AES128Decrypt(message, std::nullopt, std::nullopt);
    return 0;
}
