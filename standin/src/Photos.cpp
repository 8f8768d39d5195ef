// Photo uploads of the REST server's boards ("rest/schoolMarket/upload",
// "rest/lostFound/uploadLostImg", "rest/activity/upload", "rest/notice/upload"), the head picture
// the pages send ("rest/user/{id}/updateHead") and the object files the image host serves.

#include "standin/src/Addresses.h"
#include "standin/src/Common.h"
#include "standin/src/Crypto.h"
#include "standin/src/Envelope.h"
#include "standin/src/Families.h"
#include "standin/src/State.h"

#include "kit/foundation/FileManager.h"

#include <fstream>
#include <sstream>

namespace standin {

namespace {

constexpr std::size_t kMaxPhoto = 10 * 1024 * 1024;

} // namespace

bool storeObject(Context& context, const std::string& key, const std::string& bytes,
                 const std::string& contentType) {
    // Stored under a name of our own, never under the key itself.
    const std::string name = crypto::md5Hex(key);
    kit::FileManager::createPrivateFile(context.state.folder() / "uploads" / name);
    std::ofstream out(context.state.folder() / "uploads" / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        return false;
    }
    context.state.insert("uploads", {{"key", key},
                                     {"file", name},
                                     {"contentType", contentType},
                                     {"size", bytes.size()},
                                     {"time", nowText()}});
    return true;
}

Reply uploadPhoto(Context& context, const Request& request, const char* module) {
    const Request::File* file = request.file("filename");
    if (!file || file->content.empty()) {
        return envelope::restFail("没有收到图片");
    }
    if (file->content.size() > kMaxPhoto) {
        return envelope::restFail("图片不能超过10MB");
    }
    // The picture is the signed-in user's: the session token says who, and a "userId" sent
    // with it must be that user.
    const auto user = tokenUser(context, request);
    if (!user || (!request.field("userId").empty() && idOf(request.field("userId")) != idOf((*user)["id"]))) {
        return envelope::restFail(envelope::kUnknownUser);
    }
    const std::string key = std::string("photos/") + module + "/" +
                            crypto::md5Hex(file->content + nowText() + crypto::randomText(8));
    if (!storeObject(context, key, file->content, "image/jpeg")) {
        return envelope::restFail("图片保存失败");
    }
    const std::string address = "{image}" + key;
    const auto id =
        context.state.insert("photos", {{"imgPath", address}, {"module", module}, {"userId", idText(*user)}});
    return envelope::restOk({{"fileAddress", address}, {"listFileAddress", address}, {"photoId", id}});
}

namespace {

// The pictures of the pages' forms: an identity photo, a notice's or an approval's pictures.
Reply uploadNotice(Context& context, const Request& request) {
    return uploadPhoto(context, request, "notice");
}

// "rest/user/{id}/updateHead": the user the path names takes the picture as their head picture;
// only that user's own session may send it.
Reply updateHead(Context& context, const Request& request) {
    constexpr std::string_view prefix = "rest/user/";
    constexpr std::string_view suffix = "/updateHead";
    const std::string& route = request.route;
    std::optional<std::int64_t> named;
    if (route.size() > prefix.size() + suffix.size()) {
        named = idOf(route.substr(prefix.size(), route.size() - prefix.size() - suffix.size()));
    }
    auto user = tokenUser(context, request);
    if (!user || !named || idOf((*user)["id"]) != named) {
        return envelope::restRefused(envelope::kNotYou);
    }
    Reply reply = uploadPhoto(context, request, "head");
    if (reply.body.value("result", 0) == 1) {
        (*user)["header"] = reply.body.value("fileAddress", "");
        context.state.update("users", *named, *user);
    }
    return reply;
}

} // namespace

void addRestPhotoPaths(RouteTable& routes) {
    routes["rest/notice/upload"] = {uploadNotice};
    // The path's number is the acting user, checked by the handler.
    routes["rest/user/{id}/updateHead"] = {updateHead, false, false, Access::SignedIn, {}};
}

json photosFor(Context& context, const std::string& imageIds) {
    json out = json::array();
    std::istringstream ids(imageIds);
    std::string id;
    while (std::getline(ids, id, ',')) {
        if (auto number = idOf(id)) {
            if (auto photo = context.state.get("photos", *number)) {
                out.push_back({{"id", *number}, {"imgPath", photo->value("imgPath", "")}});
            }
        }
    }
    return out;
}

} // namespace standin
