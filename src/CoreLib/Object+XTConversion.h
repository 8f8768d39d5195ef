#pragma once
// Converting any value to text, number, date or bytes. A value is converted from its own kind:
// a text is read as text even when it looks like a number. Dates go through the pattern
// "yyyy-MM-dd HH:mm:ss" in the device's time zone, or through seconds since 1970.
//
// A conversion the value's kind has no form for (a dictionary to a number, a number to bytes)
// is a caller's mistake: it is logged and answers nothing.

#include "kit/foundation/Date.h"
#include "kit/foundation/Value.h"

#include <optional>
#include <string>

namespace pellak::XTConversion {

// Text itself; a number's decimal text; a date in local "yyyy-MM-dd HH:mm:ss"; bytes read as
// UTF-8 (nothing when they are not UTF-8); anything else its description. Nothing for nothing.
std::optional<std::string> toString(const kit::Value& value);
// A text's double value (0 when it is not a number); a number itself; a date's seconds since
// 1970 (fractions kept). Nothing for nothing and for other kinds.
kit::Value toNumber(const kit::Value& value);
// A text read with "yyyy-MM-dd HH:mm:ss" (nothing when it does not read); the date that many
// seconds after 1970 for a number; a date itself. Nothing for nothing and for other kinds.
std::optional<kit::Date> toDate(const kit::Value& value);
// A text's UTF-8 bytes; bytes themselves. Nothing for nothing and for other kinds.
std::optional<kit::Data> toData(const kit::Value& value);

} // namespace pellak::XTConversion
