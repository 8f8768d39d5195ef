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
    std::string path;
    std::string query;    // after "?", without it
    std::string fragment; // after "#", without it
    bool hasFragment = false;
};

// The parts of an address with a scheme ("http://host/path?query#fragment", "file:///path");
// nothing for a text without a valid scheme ("https//host", "www.host/page", "").
std::optional<Parts> parse(std::string_view address);

// The hosts of the operator's servers: the hosts of every server address in the settings.
std::vector<std::string> operatorHosts();
// True for an "http" or "https" address whose host is one of the operator's hosts.
bool isOperatorAddress(std::string_view address);
// True for a "file:" address of a page inside the installed page package.
bool isPackagePage(std::string_view address);
// The bridge's rule: operator pages and package pages.
bool isTrustedPage(std::string_view address);

} // namespace pellak::WebAddress
