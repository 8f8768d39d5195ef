#pragma once
// What the pages the server makes for each request share: text made safe for HTML, and a page
// in the page host's look with the bridge's script.

#include "standin/src/Http.h"

#include <string>
#include <string_view>

namespace standin {

// The text with "&", "<", ">" and both quotes written as character references.
std::string htmlEscaped(std::string_view text);
// A page of the page host: its title, the style sheet and the bridge's script, then the body (HTML
// as given); the servers' placeholders in it become their addresses.
Reply htmlPage(Context& context, const std::string& title, const std::string& body, int status = 200);

} // namespace standin
