/*
 * Runs pile up in the order they were added, and overlaps are settled only on reading, when
 * attributesAt folds the covering runs together. Lengths and ranges count UTF-16 units, not the
 * stored string's bytes. An index that no run covers yields default attributes.
 */
#include "kit/ui/AttributedString.h"

#include "kit/foundation/Text.h"

namespace kit {

TextAttributes TextAttributes::merged(const TextAttributes& other) const {
    TextAttributes r = *this;
    if (other.font) {
        r.font = other.font;
    }
    if (other.foregroundColor) {
        r.foregroundColor = other.foregroundColor;
    }
    if (other.backgroundColor) {
        r.backgroundColor = other.backgroundColor;
    }
    // The offset travels with its colour, so an offset set without a shadow colour is ignored.
    if (other.shadowColor) {
        r.shadowColor = other.shadowColor;
        r.shadowOffset = other.shadowOffset;
    }
    // A later run can switch underline on but not off.
    r.underline = r.underline || other.underline;
    return r;
}

AttributedString::AttributedString(std::string text, const TextAttributes& attributes)
    : text_(std::move(text)) {
    if (!(attributes == TextAttributes())) {
        addAttributes(attributes, Range(0, length()));
    }
}

std::size_t AttributedString::length() const {
    return text::length16(text_);
}

void AttributedString::addAttributes(const TextAttributes& attributes, Range range) {
    const std::size_t len = length();
    if (range.location >= len) {
        return;
    }
    // The subtraction cannot wrap, since location is below len here: in a text of length 5,
    // location 3 with length 10 is cut to length 2.
    range.length = std::min(range.length, len - range.location);
    if (range.length == 0) {
        return;
    }
    runs_.push_back({range, attributes});
}

void AttributedString::append(const AttributedString& other) {
    // Taken before the text grows: appending to a 4-unit text moves a run at 1 to 5.
    const std::size_t offset = length();
    text_ += other.text_;
    for (TextRun run : other.runs_) {
        run.range.location += offset;
        runs_.push_back(run);
    }
}

TextAttributes AttributedString::attributesAt(std::size_t index) const {
    TextAttributes r;
    for (const auto& run : runs_) {
        if (run.range.contains(index)) {
            r = r.merged(run.attributes);
        }
    }
    return r;
}

std::vector<Font> AttributedString::fonts() const {
    std::vector<Font> fonts;
    for (const auto& run : runs_) {
        if (run.attributes.font) {
            fonts.push_back(*run.attributes.font);
        }
    }
    return fonts;
}

} // namespace kit
