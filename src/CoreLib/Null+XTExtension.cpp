/*
 * Looks up a key in a value, answering nothing for the null marker.
 */
#include "CoreLib/Null+XTExtension.h"

namespace pellak::XTExtension {

kit::Value objectForKey(const kit::Value& receiver, std::string_view key) {
    if (receiver.isNull()) {
        return {};
    }
    return receiver[key];
}

} // namespace pellak::XTExtension
