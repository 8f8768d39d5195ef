// The hosts that answer by path: web pages and the page package, pictures (seed and uploaded),
// the cloud upload store, and the outside weather and store-lookup services.
//
// Upload store: "POST /" with a multipart body of "token" (an upload token the route server
// issued), "key" (optional: the object key; the store makes one when it is missing) and "file"
// (the bytes). It answers {"key", "hash"}; an unknown token gets 401 and {"error"}, a key taken
// by other bytes 614 (the key it chose itself names the bytes, so the same bytes again succeed). The image
// host serves every stored object at "/<key>" and the seed's pictures at "/seed/<name>", the
// captcha's drawn anew for each captcha handed out.

#include "kit/foundation/FileManager.h"
#include "kit/foundation/Text.h"
#include "kit/graphics/Image.h"
#include "standin/src/Addresses.h"
#include "standin/src/CampusActivities.h"
#include "standin/src/ClubPages.h"
#include "standin/src/Common.h"
#include "standin/src/Crypto.h"
#include "standin/src/Envelope.h"
#include "standin/src/Families.h"
#include "standin/src/Pages.h"
#include "standin/src/State.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace standin {

namespace fs = std::filesystem;

namespace {

// Uploaded objects larger than this are refused.
constexpr std::size_t kMaxObject = 10 * 1024 * 1024;

std::string contentTypeOf(const std::string& name) {
    const auto dot = name.rfind('.');
    const std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
    if (ext == "html" || ext == "htm") {
        return "text/html;charset=utf-8";
    }
    if (ext == "js") {
        return "application/javascript";
    }
    if (ext == "css") {
        return "text/css";
    }
    if (ext == "png") {
        return "image/png";
    }
    if (ext == "jpg" || ext == "jpeg") {
        return "image/jpeg";
    }
    if (ext == "json") {
        return "application/json";
    }
    if (ext == "zip") {
        return "application/zip";
    }
    return "application/octet-stream";
}

// A relative path of plain segments only: no "..", no empty segments, no backslashes or control
// characters, nothing absolute.
bool isPlainPath(const std::string& path) {
    if (path.empty() || path.size() > 512 || path.front() == '/') {
        return false;
    }
    std::size_t start = 0;
    while (start <= path.size()) {
        const auto slash = path.find('/', start);
        const std::string segment =
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (segment.empty() || segment == "." || segment == "..") {
            return false;
        }
        for (unsigned char c : segment) {
            if (c < 0x20 || c == 0x7f || c == '\\') {
                return false;
            }
        }
        if (slash == std::string::npos) {
            break;
        }
        start = slash + 1;
    }
    return true;
}

// Object keys as the app makes them: letters, digits and "/_-." in plain segments.
bool isObjectKey(const std::string& key) {
    if (!isPlainPath(key) || key.size() > 256) {
        return false;
    }
    for (unsigned char c : key) {
        if (!std::isalnum(c) && c != '/' && c != '_' && c != '-' && c != '.') {
            return false;
        }
    }
    return true;
}

Reply notFound() {
    return Reply::file("not found", "text/plain", 404);
}

Reply fileUnder(const fs::path& folder, const std::string& relative) {
    if (!isPlainPath(relative)) {
        return notFound();
    }
    std::error_code ec;
    const fs::path path = folder / relative;
    if (!fs::is_regular_file(path, ec) || fs::is_symlink(path, ec)) {
        return notFound();
    }
    return Reply::file(kit::FileManager::readText(path).value_or(std::string()), contentTypeOf(relative));
}

// A captcha's picture asked with its state ("seed/captcha@2x.png?c=<state>"): the seed's picture
// crossed by three strokes that the state places and colours, so each captcha handed out is drawn
// anew while its code stays the seed's.
Reply captchaPicture(const fs::path& seedPicture, const std::string& state) {
    auto picture = kit::Image::fromFile(seedPicture);
    if (!picture) {
        return notFound();
    }
    const int width = picture->pixelWidth();
    const int height = picture->pixelHeight();
    std::vector<std::uint32_t> pixels = picture->pixels();
    std::mt19937 random(static_cast<std::uint32_t>(std::hash<std::string>{}(state)));
    for (int stroke = 0; stroke < 3; ++stroke) {
        const std::uint32_t colour = 0xFF000000U | (random() & 0x7F7F7FU);
        const double x0 = random() % static_cast<unsigned>(width);
        const double y0 = random() % static_cast<unsigned>(height);
        const double x1 = random() % static_cast<unsigned>(width);
        const double y1 = random() % static_cast<unsigned>(height);
        const int steps = static_cast<int>(std::hypot(x1 - x0, y1 - y0)) + 1;
        for (int i = 0; i <= steps; ++i) {
            const int cx = static_cast<int>(x0 + (x1 - x0) * i / steps);
            const int cy = static_cast<int>(y0 + (y1 - y0) * i / steps);
            for (int y = std::max(0, cy - 2); y <= std::min(height - 1, cy + 2); ++y) {
                for (int x = std::max(0, cx - 2); x <= std::min(width - 1, cx + 2); ++x) {
                    pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                           static_cast<std::size_t>(x)] = colour;
                }
            }
        }
    }
    auto drawn = kit::Image::fromPixels(width, height, std::move(pixels), picture->scale());
    if (!drawn) {
        return notFound();
    }
    const auto png = drawn->pngData();
    return Reply::file(std::string(png.begin(), png.end()), "image/png");
}

// The query naming the viewer that a page was opened with ("userId", "verify", ...), written into
// the links of a page of the host where the page says "{viewerQuery}": the pages it leads to act
// for the same viewer, with or without scripts. Other parts of the query stay behind.
std::string withViewerQuery(std::string page, const Request& request) {
    static const std::string placeholder = "{viewerQuery}";
    if (page.find(placeholder) == std::string::npos) {
        return page;
    }
    std::string query;
    for (const char* name : {"userId", "schoolId", "verify", "from", "version", "classGradeId"}) {
        if (!request.has(name)) {
            continue;
        }
        query += (query.empty() ? "" : "&") + std::string(name) + "=" +
                 kit::text::addingURLComponentEscapes(request.field(name));
    }
    query = htmlEscaped(query);
    for (auto at = page.find(placeholder); at != std::string::npos;
         at = page.find(placeholder, at + query.size())) {
        page.replace(at, placeholder.size(), query);
    }
    return page;
}

} // namespace

std::string pagePath(const std::string& path) {
    const auto start = path.find_first_not_of('/');
    return start == std::string::npos ? std::string() : path.substr(start);
}

bool isPageText(const std::string& name) {
    for (const char* ext : {".html", ".htm", ".js", ".css"}) {
        const std::string_view suffix(ext);
        if (name.size() >= suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
            return true;
        }
    }
    return false;
}

Reply servePage(Context& context, const Request& request, const HostFolders& folders) {
    if (request.path == "/html5.zip") {
        std::error_code ec;
        if (!fs::is_regular_file(folders.archive, ec)) {
            return notFound();
        }
        return Reply::file(kit::FileManager::readText(folders.archive).value_or(std::string()),
                           "application/zip");
    }
    // The app composes some page addresses with a double slash after the host.
    std::string relative = pagePath(request.path);
    if (relative.empty() || relative.back() == '/') {
        relative += "index.html";
    }
    Reply reply = fileUnder(folders.pages, relative);
    if (reply.status == 200 && isPageText(relative)) {
        reply.bytes = withViewerQuery(context.state.withAddresses(std::move(reply.bytes)), request);
    }
    return reply;
}

Reply serveImage(Context& context, const Request& request, const HostFolders& folders) {
    const std::string key = request.path.substr(request.path.empty() ? 0 : 1);
    static const std::string seed = "seed/";
    if (key == "seed/captcha@2x.png" && !request.field("c").empty()) {
        return captchaPicture(folders.pictures / "captcha@2x.png", request.field("c"));
    }
    if (key.rfind(seed, 0) == 0) {
        return fileUnder(folders.pictures, key.substr(seed.size()));
    }
    if (key.rfind("signcode/", 0) == 0) {
        return serveSignCode(context, key);
    }
    if (key.rfind("clubcode/", 0) == 0) {
        return serveClubCode(context, key);
    }
    if (!isObjectKey(key)) {
        return notFound();
    }
    auto object =
        context.state.first("uploads", [&](const json& row) { return row.value("key", "") == key; });
    if (!object) {
        return notFound();
    }
    std::error_code ec;
    const fs::path path = context.state.folder() / "uploads" / object->value("file", "");
    if (!fs::is_regular_file(path, ec)) {
        return notFound();
    }
    return Reply::file(kit::FileManager::readText(path).value_or(std::string()),
                       object->value("contentType", "image/jpeg"));
}

Reply serveUpload(Context& context, const Request& request) {
    if (request.method != "POST" || request.path != "/") {
        return notFound();
    }
    auto refuse = [](int status, const std::string& message) {
        Reply reply = Reply::of({{"error", message}});
        reply.status = status;
        return reply;
    };
    const std::string token = request.field("token");
    const bool issued =
        !token.empty() &&
        context.state.first("uploadTokens", [&](const json& row) { return row.value("token", "") == token; })
            .has_value();
    if (!issued) {
        return refuse(401, "bad token");
    }
    const Request::File* file = request.file("file");
    if (!file || file->content.empty()) {
        return refuse(400, "file is empty");
    }
    if (file->content.size() > kMaxObject) {
        return refuse(413, "file too large");
    }
    const std::string hash = crypto::md5Hex(file->content);
    std::string key = request.field("key");
    if (key.empty()) {
        key = hash;
    } else if (!isObjectKey(key)) {
        return refuse(400, "bad key");
    }
    if (context.state.first("uploads", [&](const json& row) { return row.value("key", "") == key; })) {
        // A key the store chose names the bytes it holds: the same picture again is already there.
        if (key == hash) {
            return Reply::of({{"key", key}, {"hash", hash}});
        }
        return refuse(614, "file exists");
    }
    const std::string type = file->contentType.empty() || file->contentType == "application/octet-stream"
                                 ? "image/jpeg"
                                 : file->contentType;
    if (!storeObject(context, key, file->content, type)) {
        return refuse(500, "cannot store the file");
    }
    return Reply::of({{"key", key}, {"hash", hash}});
}

Reply serveWeather(Context& context, const Request& request) {
    if (request.path != "/v1/public/yql") {
        return notFound();
    }
    const std::string query = request.field("q");
    const json weather = context.state.object("weather");
    // The query names the city between quotes: text='<city>'.
    const auto open = query.find("text='");
    const auto close = open == std::string::npos ? std::string::npos : query.find('\'', open + 6);
    const std::string city = close == std::string::npos ? "" : query.substr(open + 6, close - open - 6);
    if (city.empty() || !weather.contains(city)) {
        return Reply::of({{"query", {{"count", 0}, {"results", nullptr}}}});
    }
    return Reply::of(
        {{"query", {{"count", 1}, {"results", {{"channel", {{"item", {{"forecast", weather[city]}}}}}}}}}});
}

Reply serveLookup(Context& context, const Request& request) {
    if (request.path != "/CN/lookup") {
        return notFound();
    }
    const json app = context.state.object("storeListing");
    // The app asks with its configured store id, which may be empty: any id but another app's.
    if (!request.field("id").empty() && app.value("trackId", "") != request.field("id")) {
        return Reply::of({{"resultCount", 0}, {"results", json::array()}});
    }
    return Reply::of({{"resultCount", 1}, {"results", json::array({app})}});
}

} // namespace standin
