// JSON both ways: any text is read without harm; whatever is read and can be written reads
// back as an equal value, and from then on writing and reading change nothing. (A real with no
// fraction is written as an integer, so the first rewrite may differ: -0.0 is written "-0" and
// reads back as the integer 0.)
#include "kit/foundation/Json.h"
#include "Check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto input = fuzz::text(data, size);
    kit::json::parseDroppingNulls(input);
    kit::Value value = kit::json::parse(input);
    if (value.isNone()) {
        return 0;
    }
    for (bool pretty : {false, true}) {
        auto written = kit::json::write(value, pretty);
        if (!written) {
            continue;
        }
        kit::Value again = kit::json::parse(*written);
        FUZZ_CHECK(!again.isNone());
        FUZZ_CHECK(again == value);
        auto rewritten = kit::json::write(again, pretty);
        FUZZ_CHECK(rewritten);
        auto settled = kit::json::write(kit::json::parse(*rewritten), pretty);
        FUZZ_CHECK(settled && *settled == *rewritten);
    }
    return 0;
}
