#pragma once
// The text in which dictionaries are printed into logs: "{\n", then "\t<key> = <value>,\n" for
// each entry in order, then "}", with the last comma of the text removed. Values print in their
// own form, so nested dictionaries and arrays follow these rules too, without extra indentation.
// The locale is ignored.

#include "kit/foundation/Value.h"

#include <string>

namespace pellak::Log {

std::string descriptionWithLocale(const kit::Dictionary& dictionary, const kit::Value& locale = {});

} // namespace pellak::Log
