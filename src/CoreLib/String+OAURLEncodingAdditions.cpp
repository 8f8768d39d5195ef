/*
 * Escapes an address through kit::text::addingPercentEscapes, which alone decides what stays
 * unescaped.
 */
#include "CoreLib/String+OAURLEncodingAdditions.h"

#include "kit/foundation/Text.h"

namespace pellak::OAURLEncodingAdditions {

std::string encodeUTF8(std::string_view text) {
    return kit::text::addingPercentEscapes(text);
}

} // namespace pellak::OAURLEncodingAdditions
