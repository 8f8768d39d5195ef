// Reading dates. The first line is a pattern and the rest a date text: any pair is read without
// harm. The rest is also read with the patterns the app reads replies with; a date read that way
// writes back as text that reads as the same date.
#include "Check.h"
#include "CoreLib/Date+XTFormate.h"
#include "CoreLib/String+XTDate.h"
#include "kit/foundation/DateFormatter.h"
#include "kit/foundation/TimeZone.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto [pattern, rest] = fuzz::splitLine(fuzz::text(data, size));
    std::string text(rest);
    kit::DateFormatter any{std::string(pattern)};
    any.setTimeZone(kit::TimeZone::utc());
    if (auto date = any.dateFromString(text)) {
        any.stringFromDate(*date);
    }
    pellak::XTDate::dateWithFormate(text, std::string(pattern));

    for (const char* known : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd", "yyyy/MM/dd HH:mm", "yyyyMMddHHmmss"}) {
        kit::DateFormatter formatter{std::string(known)};
        formatter.setTimeZone(kit::TimeZone::utc());
        auto date = formatter.dateFromString(text);
        if (!date) {
            continue;
        }
        auto again = formatter.dateFromString(formatter.stringFromDate(*date));
        FUZZ_CHECK(again && *again == *date);
    }
    return 0;
}
