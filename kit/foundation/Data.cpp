/*
 * Copies bytes between strings and byte vectors, so results share no storage with their inputs;
 * only toString checks that the bytes are UTF-8.
 */
#include "kit/foundation/Data.h"

#include "kit/foundation/Text.h"

#include <algorithm>

namespace kit::data {

Data fromString(std::string_view text) {
    return Data(text.begin(), text.end());
}

std::optional<std::string> toString(const Data& data) {
    std::string text(data.begin(), data.end());
    if (!text::isValidUtf8(text)) {
        return std::nullopt;
    }
    return text;
}

// The high four bits come first: 0x2F gives digits[2], '2', then digits[15], 'f'.
std::string hex(const Data& data) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(data.size() * 2);
    for (std::uint8_t byte : data) {
        out.push_back(digits[byte >> 4]);
        out.push_back(digits[byte & 0xF]);
    }
    return out;
}

void append(Data& data, const Data& more) {
    if (&data == &more) {
        // Inserting a vector's own range into it is not allowed; double it through a copy.
        const Data copy = more;
        data.insert(data.end(), copy.begin(), copy.end());
        return;
    }
    data.insert(data.end(), more.begin(), more.end());
}

// The view must not point into data itself, because growing the vector may move its storage.
void append(Data& data, std::string_view bytes) {
    data.insert(data.end(), bytes.begin(), bytes.end());
}

} // namespace kit::data
