#pragma once
// A date written with a date-format pattern ("yyyy-MM-dd HH:mm:ss") in the device's time zone,
// through one formatter shared by the whole process (made on first use; its pattern is replaced on
// every call). Calls are serialised, so two threads never see each other's pattern.

#include "kit/foundation/Date.h"

#include <string>

namespace pellak::XTFormate {

// The date written with the pattern; empty for an unusable pattern or a date that is not a
// finite number.
std::string stringWithFormate(kit::Date date, const std::string& format);

} // namespace pellak::XTFormate
