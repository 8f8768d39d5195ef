#pragma once
// A text read as a date with a date-format pattern ("yyyy-MM-dd HH:mm:ss") in the device's time
// zone, through one formatter shared by the whole process (made on first use; its pattern is
// replaced on every call). Calls are serialised, so two threads never see each other's pattern.

#include "kit/foundation/Date.h"

#include <optional>
#include <string>

namespace pellak::XTDate {

// The date the whole text stands for, or nothing when it does not match the pattern.
std::optional<kit::Date> dateWithFormate(const std::string& text, const std::string& format);

} // namespace pellak::XTDate
