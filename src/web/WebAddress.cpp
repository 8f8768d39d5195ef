#include "web/WebAddress.h"

#include "kit/foundation/Settings.h"
#include "kit/foundation/Text.h"
#include "web/FileTool.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace pellak::WebAddress {

namespace {

// The settings that hold the addresses of the operator's servers.
constexpr const char* kServerSettings[] = {
    "RouteServer", "RestServer",  "RecordsServer", "AlternateRecordsServer", "BuyServer",
    "WebServer",   "ImageServer", "UploadServer",  "PagePackageServer",      "WebAddress",
};

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

// The address as the engine reads it (the URL standard): without the C0 controls and spaces that
// lead or trail it, nor any tab or line break inside it.
std::string engineReading(std::string_view address) {
    while (!address.empty() && static_cast<unsigned char>(address.front()) <= 0x20) {
        address.remove_prefix(1);
    }
    while (!address.empty() && static_cast<unsigned char>(address.back()) <= 0x20) {
        address.remove_suffix(1);
    }
    std::string out;
    out.reserve(address.size());
    for (char c : address) {
        if (c != '\t' && c != '\n' && c != '\r') {
            out += c;
        }
    }
    return out;
}

// The schemes the URL standard calls special, whose addresses the engine reads with a backslash
// as a "/".
bool isSpecial(std::string_view scheme) {
    return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp" ||
           scheme == "file";
}

bool isSlash(char c, bool special) {
    return c == '/' || (special && c == '\\');
}

// A path as the engine takes it: in a special scheme's address a backslash separates its parts as
// a "/" does.
std::string pathOf(std::string_view path, bool special) {
    std::string out(path);
    if (special) {
        std::replace(out.begin(), out.end(), '\\', '/');
    }
    return out;
}

bool validScheme(std::string_view s) {
    if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0]))) {
        return false;
    }
    return std::all_of(s.begin(), s.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
    });
}

} // namespace

std::optional<Parts> parse(std::string_view raw) {
    if (raw.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    const std::string address = engineReading(raw);
    auto colon = address.find(':');
    if (colon == std::string::npos || !validScheme(std::string_view(address).substr(0, colon))) {
        return std::nullopt;
    }
    Parts parts;
    parts.scheme = lower(std::string_view(address).substr(0, colon));
    std::string_view rest = std::string_view(address).substr(colon + 1);
    if (auto hash = rest.find('#'); hash != std::string_view::npos) {
        parts.fragment = std::string(rest.substr(hash + 1));
        parts.hasFragment = true;
        rest = rest.substr(0, hash);
    }
    if (auto q = rest.find('?'); q != std::string_view::npos) {
        parts.query = std::string(rest.substr(q + 1));
        rest = rest.substr(0, q);
    }
    const bool special = isSpecial(parts.scheme);
    // Where the authority begins: after "//"; in a special scheme's address after any run of
    // slashes and backslashes (none, one or several), in a "file:" address after two of them.
    bool hasAuthority = false;
    if (special && parts.scheme != "file") {
        rest.remove_prefix(std::min(rest.size(), rest.find_first_not_of("/\\")));
        hasAuthority = true;
    } else if (rest.size() >= 2 && isSlash(rest[0], special) && isSlash(rest[1], special)) {
        rest.remove_prefix(2);
        hasAuthority = true;
    }
    if (!hasAuthority) {
        parts.path = pathOf(rest, special);
        return parts;
    }
    // The authority ends at the first "/" (or backslash, in a special scheme); the user's part, if
    // any, stands before its last "@".
    const auto end = special ? rest.find_first_of("/\\") : rest.find('/');
    std::string_view authority = rest.substr(0, end);
    parts.path = end == std::string_view::npos ? "" : pathOf(rest.substr(end), special);
    if (auto at = authority.rfind('@'); at != std::string_view::npos) {
        authority.remove_prefix(at + 1);
    }
    if (!authority.empty() && authority[0] == '[') {
        auto close = authority.find(']');
        if (close == std::string_view::npos) {
            authority = std::string_view();
        } else {
            if (close + 1 < authority.size() && authority[close + 1] == ':') {
                parts.port = std::string(authority.substr(close + 2));
            }
            authority = authority.substr(1, close - 1);
        }
    } else if (auto port = authority.find(':'); port != std::string_view::npos) {
        parts.port = std::string(authority.substr(port + 1));
        authority = authority.substr(0, port);
    }
    parts.host = lower(authority);
    return parts;
}

namespace {

// A server's place: its host and its port, empty for a server named without one.
struct Origin {
    std::string host;
    std::string port;
    bool operator==(const Origin&) const = default;
};

std::vector<Origin> operatorOrigins() {
    std::vector<Origin> origins;
    for (const char* key : kServerSettings) {
        auto parts = parse(kit::Settings::shared().text(key));
        if (!parts || parts->host.empty()) {
            continue;
        }
        Origin origin{parts->host, parts->port};
        if (std::find(origins.begin(), origins.end(), origin) == origins.end()) {
            origins.push_back(std::move(origin));
        }
    }
    return origins;
}

// A port as a number's digits without leading zeros ("083" is 83), as the browser reads it.
std::string normalPort(std::string_view port) {
    while (port.size() > 1 && port.front() == '0') {
        port.remove_prefix(1);
    }
    return std::string(port);
}

// The port an address reaches: the one written, else its scheme's.
std::string portOf(const Parts& parts) {
    if (!parts.port.empty()) {
        return normalPort(parts.port);
    }
    return parts.scheme == "https" ? "443" : "80";
}

bool onServer(const Parts& parts, const Origin& server) {
    if (parts.host != server.host) {
        return false;
    }
    const std::string port = portOf(parts);
    return server.port.empty() ? port == "80" || port == "443" : port == normalPort(server.port);
}

} // namespace

namespace {

bool readsAsOperators(std::string_view address) {
    auto parts = parse(address);
    if (!parts || (parts->scheme != "http" && parts->scheme != "https") || parts->host.empty()) {
        return false;
    }
    const auto origins = operatorOrigins();
    return std::any_of(origins.begin(), origins.end(),
                       [&](const Origin& server) { return onServer(*parts, server); });
}

} // namespace

// The app escapes an address before it hands it to the engine, and escaping changes what the engine
// reads: a backslash becomes "%5C", which no longer ends the host ("http://own\@evil/" goes to
// own as written, to evil once escaped), a tab "%09", which is no longer dropped. Only an address
// that reaches the operator's server read both ways is the operator's.
bool isOperatorAddress(std::string_view address) {
    return readsAsOperators(address) && readsAsOperators(kit::text::addingPercentEscapes(address));
}

bool isPackagePage(std::string_view address) {
    auto parts = parse(address);
    if (!parts || parts->scheme != "file" || !parts->host.empty()) {
        return false;
    }
    auto path = kit::text::replacingPercentEscapes(parts->path);
    if (!path) {
        return false;
    }
    std::error_code error;
    auto page = std::filesystem::weakly_canonical(*path, error);
    if (error) {
        return false;
    }
    auto package =
        std::filesystem::weakly_canonical(FileTool::getDocumentPathWith(FileTool::kPackageFolder), error);
    if (error) {
        return false;
    }
    auto [end, _] = std::mismatch(package.begin(), package.end(), page.begin(), page.end());
    return end == package.end() && page != package;
}

bool isTrustedPage(std::string_view address) {
    return isOperatorAddress(address) || isPackagePage(address);
}

} // namespace pellak::WebAddress
