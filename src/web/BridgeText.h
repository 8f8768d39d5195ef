#pragma once
// The texts of the page-to-app bridge: how a command's address is read and how the arguments of
// a page share are decoded.

#include <optional>
#include <string>
#include <string_view>

namespace pellak::BridgeText {

// The command text of an address: percent escapes replaced as UTF-8. Nothing when an escape does
// not decode (a "%" without two hex digits, bytes that are not UTF-8) or the text holds a NUL.
std::optional<std::string> commandText(std::string_view address);

// A command's first argument as the page wrote it when it is an address. The browser engine hands
// a command over as an address, whose host runs from after "ios://" to the next "/": a page's
// "ios://name--http://host/a" comes as "ios://name--http//host/a", the colon of the host's empty
// port dropped. An argument beginning "http//" or "https//" gets its colon back; any other is
// unchanged.
std::string addressArgument(std::string_view argument);

// "\u" with four hex digits read as that character (pairs of surrogates joined), the other
// backslash escapes of a quoted text ("\n", "\t", "\\", "\"", ...) read as their characters, then
// the four characters backslash "r" backslash "n" turned into a line feed. A text whose escapes
// do not read (a "\u" without four hex digits, a lone surrogate) comes back unchanged.
std::string replaceUnicode(std::string_view text);
// "+" becomes a space, then percent escapes are replaced as UTF-8 (unchanged when they do not
// decode).
std::string decodeFromPercentEscapeString(std::string_view text);
// Percent escapes replaced as UTF-8 (unchanged when they do not decode).
std::string URLDecodedString(std::string_view text);

} // namespace pellak::BridgeText
