// The Base64 readers: the page reader (Base64Tool), the lenient byte reader and the strict text
// reader. Any text is read without harm; what a reader accepts writes back as text it reads to
// the same bytes; and the input's own bytes, written as Base64, read back unchanged by each.
#include "Check.h"
#include "CoreLib/Base64Codec.h"
#include "CoreLib/Base64Tool.h"
#include "CoreLib/Data+XTExtension.h"
#include "CoreLib/String+Encrypt.h"

#include <string>

using namespace pellak;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto input = fuzz::text(data, size);
    auto raw = fuzz::bytes(data, size);

    if (auto decoded = Base64Tool::dataWithBase64EncodedString(input)) {
        auto again =
            Base64Tool::dataWithBase64EncodedString(Base64Codec::encode(decoded->data(), decoded->size()));
        FUZZ_CHECK(again && *again == *decoded);
    }
    Base64Tool::textFromBase64String(std::string(input));

    auto lenient = XTExtension::base64Decoded(raw);
    auto lenientText = XTExtension::base64Encoded(lenient);
    FUZZ_CHECK(XTExtension::base64Decoded(kit::Data(lenientText.begin(), lenientText.end())) == lenient);

    if (auto strict = Encrypt::decodeBase64String(input)) {
        FUZZ_CHECK(Encrypt::decodeBase64String(Encrypt::encodeBase64String(*strict)) == strict);
    }
    Encrypt::decodeBase64Data(raw);

    // The input as bytes, through every writer and reader.
    std::string encoded = Base64Codec::encode(raw.data(), raw.size());
    FUZZ_CHECK(Base64Tool::dataWithBase64EncodedString(encoded) == raw);
    FUZZ_CHECK(XTExtension::base64Decoded(kit::Data(encoded.begin(), encoded.end())) == raw);
    FUZZ_CHECK(Encrypt::encodeBase64Data(raw) == encoded);
    FUZZ_CHECK(XTExtension::base64Encoded(raw) == encoded);
    return 0;
}
