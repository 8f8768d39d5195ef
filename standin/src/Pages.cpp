/*
 * Escapes text for HTML and wraps a body in the shell the generated pages share. htmlPage escapes
 * the title itself but not the body, so callers escape their own texts with htmlEscaped before
 * joining them; placeholders are replaced last, over the whole page.
 */
#include "standin/src/Pages.h"

#include "standin/src/State.h"

namespace standin {

std::string htmlEscaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Each input character is looked at once, so the "&" of a reference just written is not
        // escaped again: "<b" gives "&lt;b", not "&amp;lt;b".
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

Reply htmlPage(Context& context, const std::string& title, const std::string& body, int status) {
    const std::string html = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
                             "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1, "
                             "user-scalable=no\">\n<title>" +
                             htmlEscaped(title) +
                             "</title>\n<link rel=\"stylesheet\" href=\"{page}style.css\">\n"
                             "<script src=\"{page}bridge.js\"></script>\n</head>\n<body>\n" +
                             body + "</body>\n</html>\n";
    return Reply::file(context.state.withAddresses(html), "text/html;charset=utf-8", status);
}

} // namespace standin
