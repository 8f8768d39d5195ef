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

bool validScheme(std::string_view s) {
    if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0]))) {
        return false;
    }
    return std::all_of(s.begin(), s.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
    });
}

} // namespace

std::optional<Parts> parse(std::string_view address) {
    if (address.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    auto colon = address.find(':');
    if (colon == std::string_view::npos || !validScheme(address.substr(0, colon))) {
        return std::nullopt;
    }
    Parts parts;
    parts.scheme = lower(address.substr(0, colon));
    std::string_view rest = address.substr(colon + 1);
    if (auto hash = rest.find('#'); hash != std::string_view::npos) {
        parts.fragment = std::string(rest.substr(hash + 1));
        parts.hasFragment = true;
        rest = rest.substr(0, hash);
    }
    if (auto q = rest.find('?'); q != std::string_view::npos) {
        parts.query = std::string(rest.substr(q + 1));
        rest = rest.substr(0, q);
    }
    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        auto slash = rest.find('/');
        std::string_view authority = rest.substr(0, slash);
        parts.path = slash == std::string_view::npos ? "" : std::string(rest.substr(slash));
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
    } else {
        parts.path = std::string(rest);
    }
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

bool isOperatorAddress(std::string_view address) {
    auto parts = parse(address);
    if (!parts || (parts->scheme != "http" && parts->scheme != "https") || parts->host.empty()) {
        return false;
    }
    const auto origins = operatorOrigins();
    return std::any_of(origins.begin(), origins.end(),
                       [&](const Origin& server) { return onServer(*parts, server); });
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
