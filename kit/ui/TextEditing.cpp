/*
 * Splits text into the characters a user perceives and builds the editing steps of text inputs on
 * that split. characterRanges is the base: characters, characterBefore and bullets walk its
 * ranges, and typeCharacters and rangeToDelete work through those. Positions count UTF-16 units
 * while the text itself stays UTF-8. Nothing is kept between calls; an input passes in its text,
 * selection and callbacks.
 */
#include "kit/ui/TextEditing.h"

#include "kit/foundation/Text.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/Responder.h"
#include "kit/ui/internal/TextBreaks.h"

#include <unicode/ubrk.h>
#include <unicode/utypes.h>

namespace kit::textediting {

std::vector<Range> characterRanges(std::string_view text) {
    std::vector<Range> ranges;
    const std::u16string u16 = kit::text::toUtf16(text);
    if (u16.empty()) {
        return ranges;
    }
    // The quick path takes only ASCII and common ideographs; anything else, such as an accented
    // letter or an emoji, makes it answer nullopt and goes on to ICU.
    if (auto plain = detail::plainCharacterRanges(u16)) {
        return std::move(*plain);
    }
    UErrorCode status = U_ZERO_ERROR;
    // ICU reads u16 in place rather than copying it, so the buffer must stay alive and unchanged
    // until ubrk_close.
    UBreakIterator* it = ubrk_open(UBRK_CHARACTER, "", reinterpret_cast<const UChar*>(u16.data()),
                                   static_cast<int32_t>(u16.size()), &status);
    if (U_FAILURE(status) || !it) {
        // Fall back to single code units, keeping surrogate pairs whole.
        for (std::size_t i = 0; i < u16.size();) {
            std::size_t n = (u16[i] >= 0xD800 && u16[i] <= 0xDBFF && i + 1 < u16.size()) ? 2 : 1;
            ranges.emplace_back(i, n);
            i += n;
        }
        return ranges;
    }
    int32_t start = ubrk_first(it);
    for (int32_t end = ubrk_next(it); end != UBRK_DONE; start = end, end = ubrk_next(it)) {
        ranges.emplace_back(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
    }
    ubrk_close(it);
    return ranges;
}

std::vector<std::string> characters(std::string_view text) {
    std::vector<std::string> result;
    for (const Range& r : characterRanges(text)) {
        result.push_back(kit::text::substr16(text, r.location, r.length));
    }
    return result;
}

Range characterBefore(std::string_view text, std::size_t index16) {
    if (index16 == 0) {
        return {};
    }
    Range last;
    for (const Range& r : characterRanges(text)) {
        if (r.location >= index16) {
            break;
        }
        last = r;
    }
    // A cut inside a character deletes up to the index only.
    if (last.max() > index16) {
        // For an e with a combining accent (units 0 and 1), index16 1 finds {0, 2}, which is cut
        // to {0, 1}.
        last.length = index16 - last.location;
    }
    return last;
}

std::string bullets(std::string_view text) {
    std::string result;
    for (std::size_t i = characterRanges(text).size(); i > 0; --i) {
        result += "\u2022";
    }
    return result;
}

Range clamp(std::string_view text, Range range) {
    const std::size_t length = kit::text::length16(text);
    range.location = std::min(range.location, length);
    // Subtracts the location already clamped, so the unsigned result can't wrap: in a text of 5
    // units {3, 10} becomes {3, 2} and {9, 2} becomes {5, 0}.
    range.length = std::min(range.length, length - range.location);
    return range;
}

Range endOf(std::string_view text) {
    return Range(kit::text::length16(text), 0);
}

std::optional<Range> rangeToDelete(std::string_view text, Range selection) {
    if (selection.length > 0) {
        return selection;
    }
    if (selection.location == 0) {
        return std::nullopt;
    }
    return characterBefore(text, selection.location);
}

Range replace(std::string& text, Range range, std::string_view replacement) {
    text = kit::text::replace16(text, range, replacement);
    // Replacing {1, 3} of "hello" by "XY" gives "hXYo" and the insertion point {3, 0}.
    return Range(range.location + kit::text::length16(replacement), 0);
}

bool typeCharacters(std::string_view text, const std::function<bool()>& editing,
                    const std::function<bool(const std::string&)>& type) {
    bool all = true;
    for (const std::string& character : characters(text)) {
        if (!editing()) {
            return false;
        }
        // type runs first, so an earlier refusal doesn't short-circuit the characters after it.
        all = type(character) && all;
    }
    return all;
}

bool beginEditing(Responder& input, const std::function<bool()>& shouldBegin,
                  const std::function<bool()>& become) {
    if (input.isFirstResponder()) {
        return true;
    }
    if (!input.canBecomeFirstResponder()) {
        return false;
    }
    auto self = input.shared_from_this(); // the delegate may drop the last other reference
    if (!shouldBegin()) {
        return false;
    }
    // Lives until the return, so it spans the whole of become().
    Keyboard::HandOver handOver;
    return become();
}

bool endEditing(Responder& input, const std::function<bool()>& shouldEnd,
                const std::function<bool()>& resign) {
    if (!input.isFirstResponder()) {
        return true;
    }
    auto self = input.shared_from_this();
    if (!Responder::isForcingResign() && !shouldEnd()) {
        return false;
    }
    return resign();
}

} // namespace kit::textediting
