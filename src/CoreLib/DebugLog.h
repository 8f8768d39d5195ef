#pragma once
// The utility library's diagnostic lines (parse failures, conversions a caller should not ask
// for). They go to the standard error stream, one line each, and never stop the program.

#include <string_view>

namespace pellak::XTLog {

void debugLog(std::string_view line);

} // namespace pellak::XTLog
