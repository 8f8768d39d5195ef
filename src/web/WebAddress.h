#pragma once
// Reading the parts of a page address, and which addresses are the operator's own: the bridge
// takes commands only from the operator's pages, and the user's session travels only to them.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pellak::WebAddress {

struct Parts {
    std::string scheme; // lower case
    std::string host;   // lower case, without user, port and brackets
    std::string port;   // as written after the host, without ":"; empty when none is written
    std::string path;
    std::string query;    // after "?", without it
    std::string fragment; // after "#", without it
    bool hasFragment = false;
};

// The parts of an address with a scheme ("http://host/path?query#fragment", "file:///path"), read
// as the browser engine reads it (the URL standard): without the controls and spaces that lead or
// trail it, nor any tab or line break; in a special scheme's address (http, https, file, ...) a
// backslash is a "/", so the authority ends at the first "/", backslash, "?" or "#" and its host
// follows the last "@" before that; outside "file:", the authority follows any run of slashes and
// backslashes after the scheme, or none ("http:/host", "http:host"). Nothing for a text without a
// valid scheme ("https//host", "www.host/page", "") or with a NUL byte.
std::optional<Parts> parse(std::string_view address);

// True for an "http" or "https" address on one of the operator's servers: the host and the port of
// a server address in the settings. A server named without a port is the host's web ports (80 and
// 443); one named with a port is that port alone, so another service on the same host (another
// port of the machine the servers share) is never taken for the operator's. The address must reach
// the operator's server both as written and once escaped as the app escapes what it opens, so that
// no rewrite between this check and the engine sends the session elsewhere: an address with a
// backslash, a tab or a line break before its path is not the operator's.
bool isOperatorAddress(std::string_view address);
// True for a "file:" address of a page inside the installed page package.
bool isPackagePage(std::string_view address);
// The bridge's rule: operator pages and package pages.
bool isTrustedPage(std::string_view address);

} // namespace pellak::WebAddress
