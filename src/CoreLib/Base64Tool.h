#pragma once
// The Base64 reader for texts handed over by web pages: white space and "=" may stand anywhere
// and are skipped, padding is optional, and any other character outside the standard alphabet
// makes the whole text unreadable.

#include "kit/foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace pellak {

class Base64Tool {
public:
    // The decoded bytes; empty bytes for an empty text; nothing for a character outside the
    // alphabet (white space and "=" aside), a text that is not ASCII, or a final group of a
    // single character.
    static std::optional<kit::Data> dataWithBase64EncodedString(std::string_view string);
    // The empty text for nothing or the empty text; otherwise the decoded bytes read as UTF-8,
    // or nothing when they cannot be decoded or are not UTF-8.
    static std::optional<std::string> textFromBase64String(const std::optional<std::string>& string);
};

} // namespace pellak
