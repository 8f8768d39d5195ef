#pragma once
// Escaping picture and page addresses before they are loaded.

#include <string>
#include <string_view>

namespace pellak::OAURLEncodingAdditions {

// The text percent-escaped with the platform's default rule: characters that may not stand in an
// address (the space and every non-ASCII character among them) become the escapes of their UTF-8
// bytes; characters that may, the delimiters "/", "?", "&", "=" and ":" included, stay.
std::string encodeUTF8(std::string_view text);

} // namespace pellak::OAURLEncodingAdditions
