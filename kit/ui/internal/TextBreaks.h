#pragma once
// Where texts of the common characters may be cut, worked out without ICU's break iterators: the
// ASCII characters and the CJK ideographs (U+4E00..U+9FFF), of which the app's texts are mostly
// made. For these the rules of Unicode's text segmentation and line breaking come down to a few
// cases; ICU's iterators, with their code and data (over a megabyte resident at their first use),
// are then needed only for other texts. Included by the text layout and editing sources only.

#include "kit/foundation/Range.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace kit::detail {

// The grapheme clusters of a UTF-16 text of ASCII and CJK ideographs: each unit its own, except a
// CR followed by an LF; nothing for any other text.
std::optional<std::vector<Range>> plainCharacterRanges(std::u16string_view text);

// Where a line may end in a UTF-16 text of ASCII letters, digits and spaces and CJK ideographs,
// as ICU's line breaker gives them: the positions after which a line may end, ascending, the end
// included (none for an empty text); nothing for any other text.
std::optional<std::vector<std::size_t>> plainLineBreaks(std::u16string_view text);

} // namespace kit::detail
