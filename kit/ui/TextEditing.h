#pragma once
// Helpers shared by the text inputs: user-perceived characters (grapheme clusters: an emoji with
// its modifiers, a letter with its accents) as UTF-16 ranges, so typing and deleting never split
// one; and the steps of editing that text fields and text views take alike.

#include "kit/foundation/Range.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit {
class Responder;
}

namespace kit::textediting {

// The characters of text, as UTF-16 ranges in order.
std::vector<Range> characterRanges(std::string_view text);
// The characters of text, each as its own UTF-8 text.
std::vector<std::string> characters(std::string_view text);
// The range of the character that ends at or spans UTF-16 index16 - 1; {0, 0} at the start.
Range characterBefore(std::string_view text, std::size_t index16);
// One bullet ("•") per character, as secure entry shows a text.
std::string bullets(std::string_view text);

// ---- Editing steps (all positions in UTF-16 units)

// The range cut to the text.
Range clamp(std::string_view text, Range range);
// The insertion point at the end of the text.
Range endOf(std::string_view text);
// What deleting backward removes: the selection, else the character before the insertion point;
// nothing at the start of the text.
std::optional<Range> rangeToDelete(std::string_view text, Range selection);
// Replaces a range (within the text) by replacement; answers the insertion point after it.
Range replace(std::string& text, Range range, std::string_view replacement);
// Types text one character at a time through type, which answers whether it took the character.
// An earlier character may end editing (a delegate, a return that resigns): the rest is then
// dropped and the answer is false; otherwise it is whether every character was taken.
bool typeCharacters(std::string_view text, const std::function<bool()>& editing,
                    const std::function<bool(const std::string&)>& type);

// A text input's becomeFirstResponder: true when it is first responder already; false when it
// cannot become one or its delegate refuses (shouldBegin); else become() (the base class's),
// with the keyboard handed over from any input that ends editing meanwhile.
bool beginEditing(Responder& input, const std::function<bool()>& shouldBegin,
                  const std::function<bool()>& become);
// A text input's resignFirstResponder: true when it is not first responder; false when its
// delegate refuses (shouldEnd, not asked when resigning is forced); else resign() (the base
// class's).
bool endEditing(Responder& input, const std::function<bool()>& shouldEnd,
                const std::function<bool()>& resign);

} // namespace kit::textediting
