// Reply decryption, two ways chosen by the first byte. Even: the first line is the "sk" header
// and the rest the body, both as a server might send them; any of it is read without harm. Odd:
// the rest is a reply text the test server's cipher encrypts properly; decrypting it gives what
// reading the text as JSON gives (the text starting and ending with visible characters, since
// the padding trimmed off the ends is made of control characters).
#include "net/ReplyDecryption.h"
#include "Check.h"
#include "kit/foundation/Json.h"
#include "support/ReplyCipher.h"

#include <string>

using namespace pellak;

namespace {

bool visible(char c) {
    auto byte = static_cast<unsigned char>(c);
    return byte > 0x20 && byte != 0x7f;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto input = fuzz::text(data, size);
    if (input.empty()) {
        return 0;
    }
    auto rest = input.substr(1);
    if (input[0] % 2 == 0) {
        auto [sk, body] = fuzz::splitLine(rest);
        ReplyDecryption::decryptReply(sk, body);
        return 0;
    }
    static const std::string keyText = "k3y-0f-th3-r3ply";
    static const std::string sk = kit::testing::ReplyCipher::encryptKey(keyText);
    std::string text(rest);
    kit::Value reply =
        ReplyDecryption::decryptReply(sk, kit::testing::ReplyCipher::encryptBody(text, keyText));
    if (!text.empty() && visible(text.front()) && visible(text.back())) {
        FUZZ_CHECK(reply == kit::json::parse(text));
    }
    return 0;
}
