#pragma once
// JSON text to and from kit::Value.
//  - parse: strict JSON (RFC 8259): the whole text is read, a NUL byte anywhere is an error;
//    top-level fragments (a lone number or text) are allowed; containers come back mutable;
//    integers and reals stay apart; null is kept as the null marker. Invalid text, text nested
//    deeper than kMaxDepth containers, and text that would build more than maximumValues(its
//    length) values or take more than maximumBytes(its length) of memory, answers none and never
//    throws.
//  - parseDroppingNulls: the same, but a null-valued key is removed from every dictionary at any
//    depth (nulls inside arrays stay, they are elements).
//  - parse with an ElementReading: the same, but the elements of one array are handed on one at
//    a time as they are read, each as a tree of its own that is let go once the reading has made
//    what stands for it; the rest of the text is read into a tree as ever. A long list is never
//    held whole as values, only as what its elements were made into. The bounds hold as above,
//    but what an element's tree took is given back once the element is handed on.
//  - write: compact or pretty text; answers nothing when the value holds something JSON cannot
//    express (none, data, dates, objects, a text that is not UTF-8, a real that is not finite) or
//    nests deeper than kMaxDepth containers, so that whatever it writes parse reads back.

#include "kit/foundation/Value.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit::json {

// The deepest nesting of arrays and objects read or written; replies of the app nest a few levels.
inline constexpr int kMaxDepth = 512;

// The most values (elements, entries, and the containers themselves) a text of this many bytes
// may build. A value takes about 40 bytes in memory and 2 bytes in the text at the least ("0,"),
// so a text of bare numbers would cost twenty times its length. Replies name their fields and
// carry about 10 bytes a value or more.
constexpr std::size_t maximumValues(std::size_t textLength) {
    return 65536 + textLength / 8;
}

// The most memory, in bytes, reading a text of this many bytes may hold at any moment: the values
// it built so far, the containers still open and the stacks they wait on, counted as they grow.
// Dictionaries cost most (an entry takes 48 bytes, its key shared with the text's other entries of
// that name): records of short fields, the densest replies servers send, take about five times
// their text.
// The reader underneath also holds the token it is reading, which the bound leaves room for.
constexpr std::size_t maximumBytes(std::size_t textLength) {
    return (std::size_t{8} << 20) + 8 * textLength;
}

// How the elements of one array of a text are read as they arrive.
struct ElementReading {
    // The keys that lead from the top-level dictionary to the array (none: the top-level array).
    // Only an array found there is read element by element; anything else there is read as ever.
    std::vector<std::string> path;
    // What stands in the array for an element (none leaves the element out). It is called on the
    // reading thread, in the elements' order; an exception it throws fails the whole text.
    std::function<Value(Value element)> element;
};

Value parse(std::string_view text);
Value parse(const kit::Data& utf8);
Value parseDroppingNulls(std::string_view text);
Value parse(std::string_view text, const ElementReading& reading);
Value parseDroppingNulls(std::string_view text, const ElementReading& reading);
std::optional<std::string> write(const Value& value, bool pretty = false);
// Whether write answers a and b alike (the same text, or nothing for both), told without writing
// either: the same kinds (booleans, integers and reals apart), reals to the bit, texts to the
// byte, dictionaries' keys in the same order. None, data, dates and objects are never alike.
bool writesAlike(const Value& a, const Value& b);

} // namespace kit::json
