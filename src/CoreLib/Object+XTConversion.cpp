/*
 * Converts a dynamic value by testing its kind and reading it in the form that kind offers.
 * Nothing is answered with nothing before any other test, so only a value that is present but has
 * no suitable form reaches the log. Text and dates share one pattern in both directions.
 */
#include "CoreLib/Object+XTConversion.h"

#include "CoreLib/Date+XTFormate.h"
#include "CoreLib/DebugLog.h"
#include "CoreLib/String+XTDate.h"
#include "kit/foundation/Data.h"
#include "kit/foundation/Format.h"

namespace pellak::XTConversion {

namespace {

constexpr const char* kDateFormat = "yyyy-MM-dd HH:mm:ss";

// The message needs exactly one "%@", which takes the value's class name.
void reportUnconvertible(const char* message, const kit::Value& value) {
    XTLog::debugLog(kit::format(message, value.className()));
}

} // namespace

std::optional<std::string> toString(const kit::Value& value) {
    switch (value.kind()) {
    case kit::Value::Kind::None:
        return std::nullopt;
    case kit::Value::Kind::Text:
        return *value.text();
    case kit::Value::Kind::Date:
        // The pattern stops at whole seconds, so a date turned into text and read back loses its
        // fraction; going through toNumber keeps it.
        return XTFormate::stringWithFormate(*value.date(), kDateFormat);
    case kit::Value::Kind::Data:
        return kit::data::toString(*value.data());
    default:
        // Numbers print in decimal; everything else prints its description.
        return value.description();
    }
}

kit::Value toNumber(const kit::Value& value) {
    if (value.isNone()) {
        return {};
    }
    if (value.isText()) {
        return kit::Value(value.doubleValue());
    }
    if (value.isNumber()) {
        return value;
    }
    if (auto date = value.date()) {
        return kit::Value(date->timeIntervalSince1970());
    }
    reportUnconvertible("该类型（%@）不能转换为NSNumber类型", value);
    return {};
}

std::optional<kit::Date> toDate(const kit::Value& value) {
    if (value.isNone()) {
        return std::nullopt;
    }
    if (const std::string* text = value.text()) {
        return XTDate::dateWithFormate(*text, kDateFormat);
    }
    if (value.isNumber()) {
        // Only a real number counts as seconds: 86400 gives one day after the start of 1970, while
        // the text "86400" has already been read with the date pattern above.
        return kit::Date(value.doubleValue());
    }
    if (auto date = value.date()) {
        return date;
    }
    reportUnconvertible("该类型（%@）不能转换为NSDate类型", value);
    return std::nullopt;
}

std::optional<kit::Data> toData(const kit::Value& value) {
    if (value.isNone()) {
        return std::nullopt;
    }
    if (const std::string* text = value.text()) {
        return kit::data::fromString(*text);
    }
    if (const kit::Data* data = value.data()) {
        return *data;
    }
    reportUnconvertible("该类型（%@）不能转换为NSData类型", value);
    return std::nullopt;
}

} // namespace pellak::XTConversion
