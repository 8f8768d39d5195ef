// Text formatting and percent escaping. The first line is a format text used with a fixed set
// of arguments (and with none); the whole input is escaped and unescaped: escaping then
// unescaping gives the text back (when it is UTF-8), and what unescapes escapes to text that unescapes the
// same.
#include "Check.h"
#include "CoreLib/String+HTTP.h"
#include "CoreLib/String+OAURLEncodingAdditions.h"
#include "kit/foundation/Format.h"
#include "kit/foundation/Text.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto input = fuzz::text(data, size);
    auto [format, rest] = fuzz::splitLine(input);
    kit::format(format);
    kit::format(format, 42, -7, 3.25, "text", std::string(rest), true, 1e300, -0.0);

    std::string escaped = kit::text::addingPercentEscapes(input);
    auto back = kit::text::replacingPercentEscapes(escaped);
    // Unescaping answers nothing for bytes that are not UTF-8.
    FUZZ_CHECK(back ? *back == input : !kit::text::isValidUtf8(input));
    if (auto unescaped = kit::text::replacingPercentEscapes(input)) {
        auto again = kit::text::replacingPercentEscapes(kit::text::addingPercentEscapes(*unescaped));
        FUZZ_CHECK(again && *again == *unescaped);
    }
    pellak::OAURLEncodingAdditions::encodeUTF8(input);
    pellak::HTTP::urlAction(format, rest);
    return 0;
}
