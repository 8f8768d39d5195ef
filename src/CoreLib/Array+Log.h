#pragma once
// The text in which arrays are printed into logs: "[\n", then "<value>,\n" for each element in
// order, then "]", with the last comma of the text removed. The locale is ignored.

#include "kit/foundation/Value.h"

#include <string>

namespace pellak::Log {

std::string descriptionWithLocale(const kit::Array& array, const kit::Value& locale = {});

} // namespace pellak::Log
