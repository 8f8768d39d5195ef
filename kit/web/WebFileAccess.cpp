/*
 * Judges an address in two stages: its text is first reduced to a decoded path, then that path and
 * the named folder are both resolved on disk and compared. The folder comes from a callback held
 * in one mutex-guarded state for the whole process and asked again at each check, so a changed
 * answer counts from the next check on. Each step that fails ends in nothing, without telling the
 * caller which one it was.
 */
#include "kit/web/WebFileAccess.h"

#include "kit/foundation/Mutex.h"
#include "kit/foundation/Text.h"

#include <filesystem>
#include <system_error>

namespace kit::WebFileAccess {

namespace {

namespace fs = std::filesystem;

struct Installed {
    Mutex mutex;
    std::function<std::string()> folder KIT_GUARDED_BY(mutex);
};

Installed& installed() {
    static Installed* shared = new Installed; // never destroyed: used until exit
    return *shared;
}

// Only the text is folded to lower case, so the prefix must be passed in lower case or it never
// matches.
bool startsWithNoCase(const std::string& text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != prefix[i]) {
            return false;
        }
    }
    return true;
}

// The decoded path of "file://" + ("" or "localhost") + "/...", without query and fragment;
// nothing for any other shape, a bad escape, a NUL or a "." or ".." segment.
std::optional<std::string> pathOf(const std::string& url) {
    if (!startsWithNoCase(url, "file://")) {
        return std::nullopt;
    }
    std::string rest = url.substr(7);
    if (startsWithNoCase(rest, "localhost/")) {
        // Drops the 9 letters of "localhost" and keeps the slash: "localhost/a.html" becomes
        // "/a.html".
        rest = rest.substr(9);
    }
    if (rest.empty() || rest.front() != '/') {
        return std::nullopt; // a host of its own, or no path
    }
    // Cut before decoding, so an escaped "%3F" or "%23" stays part of the file's name.
    const auto cut = rest.find_first_of("?#");
    if (cut != std::string::npos) {
        rest.resize(cut);
    }
    auto decoded = text::replacingPercentEscapes(rest);
    if (!decoded || decoded->find('\0') != std::string::npos) {
        return std::nullopt;
    }
    // Segments are checked after decoding: "/a/%2E%2E/b" has become "/a/../b" and is refused.
    std::size_t start = 1;
    while (start <= decoded->size()) {
        const auto slash = decoded->find('/', start);
        const std::string_view segment = std::string_view(*decoded).substr(
            start, slash == std::string::npos ? std::string::npos : slash - start);
        if (segment == "." || segment == "..") {
            return std::nullopt;
        }
        if (slash == std::string::npos) {
            break;
        }
        start = slash + 1;
    }
    return decoded;
}

} // namespace

void setFolder(std::function<std::string()> folder) {
    auto& state = installed();
    MutexLock lock(state.mutex);
    state.folder = std::move(folder);
}

std::optional<std::string> folder() {
    std::function<std::string()> named;
    {
        auto& state = installed();
        MutexLock lock(state.mutex);
        // Copied under the lock and called after it is released, so the callback may itself call
        // setFolder.
        named = state.folder;
    }
    std::string path = named ? named() : std::string();
    if (path.empty()) {
        return std::nullopt;
    }
    return path;
}

// Wider than what pathOf accepts: "file:a.html" counts as a file address here, yet allowedFile
// gives nothing for it.
bool isFileAddress(const std::string& url) {
    return startsWithNoCase(url, "file:");
}

std::optional<std::string> allowedFile(const std::string& url) {
    auto path = pathOf(url);
    if (!path) {
        return std::nullopt;
    }
    const auto named = folder();
    if (!named) {
        return std::nullopt;
    }
    std::error_code ec;
    const fs::path root = fs::canonical(*named, ec);
    if (ec || !fs::is_directory(root, ec)) {
        return std::nullopt;
    }
    // Fails for a path that does not exist, which therefore gives nothing.
    const fs::path file = fs::canonical(*path, ec);
    if (ec || !fs::is_regular_file(file, ec) || ec) {
        return std::nullopt;
    }
    // The closing slash keeps a sibling out: "/app/pages-old/x" does not begin with "/app/pages/".
    const std::string rootText = root.string() + "/";
    const std::string fileText = file.string();
    if (fileText.compare(0, rootText.size(), rootText) != 0) {
        return std::nullopt;
    }
    return fileText;
}

} // namespace kit::WebFileAccess
