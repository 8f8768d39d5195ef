// The log text of dictionaries and arrays is the values' own description: every "%@" of a
// container prints this way, in logs and in formatted texts alike.

#include "CoreLib/Array+Log.h"
#include "CoreLib/Dictionary+Log.h"

namespace pellak::Log {

std::string descriptionWithLocale(const kit::Dictionary& dictionary, const kit::Value&) {
    return kit::Value(dictionary).description();
}

std::string descriptionWithLocale(const kit::Array& array, const kit::Value&) {
    return kit::Value(array).description();
}

} // namespace pellak::Log
