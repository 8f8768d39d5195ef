#include "web/FileTool.h"

#include "Entity/PrivilegeVO.h"
#include "kit/foundation/FileManager.h"
#include "kit/foundation/Format.h"
#include "kit/foundation/Sandbox.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/ToastCenter.h"
#include "kit/web/WebFileAccess.h"
#include "net/PagePackage.h"
#include "util/Common.h"
#include "util/PellakUitlCommon.h"
#include "web/WebServices.h"

#include <cstdio>
#include <filesystem>

namespace pellak {

namespace fs = std::filesystem;

namespace {

// Tells the user that location is off and can be turned on in the settings.
constexpr const char* kLocationRefusedMessage = "你没有打开定位功能，请到设置中打开定位功能";

void logLine(const std::string& line) {
    std::fprintf(stderr, "page package: %s\n", line.c_str());
}

bool reportInstall(bool installed) {
    if (!installed) {
        logLine("the archive is damaged, too large or leaves its folder; the pages in use stay");
    }
    return installed;
}

// The plain or picture variant of the score and timetable pages, as the school configuration
// says for the user's identity; "" when no entry counts.
std::string recordsPage(const char* picture, const char* plain) {
    const std::string userType = kit::UserDefaults::standard().stringForKey("userType").value_or("");
    std::string name;
    // The loop does not stop at a match, so the last entry that fits the identity and has its info
    // decides. A scoreType of "1" picks the picture page, any other value the plain one.
    for (const auto& entry : WebServices::shared().eduEntries()) {
        if (entry.identity == userType && entry.info) {
            name = entry.scoreType == "1" ? picture : plain;
        }
    }
    return name;
}

std::string fileName(long code) {
    switch (code) {
    case 1:
        return "retrievePassword.html";
    case 2:
        return "userIndex.html";
    case 4:
        return "index.html";
    case 5:
        return "about.html";
    case 6:
        return "classRoom.html";
    case 7:
        return "notice.html";
    case 8:
        return "address.html";
    case 10:
        return recordsPage("scoreImg.html", "score.html");
    case 11:
        return recordsPage("courseImg.html", "course.html");
    case 12:
        // The location is updated before the map page is named. A refusal only shows the message;
        // the page opens either way.
        if (!WebServices::shared().updateLocation()) {
            kit::ToastCenter::defaultCenter().addToast(std::string(kLocationRefusedMessage));
        }
        return "map.html";
    case 13:
        return "noticeDetail.html";
    case 14:
        return "BindEdu.html";
    default:
        return "";
    }
}

} // namespace

// The name must be relative: joining an absolute path with "/" would drop the documents folder.
std::string FileTool::getDocumentPathWith(const std::string& name) {
    return (fs::path(Common::dirDoc()) / name).string();
}

std::optional<std::string> FileTool::findFileWithName(const std::string& name, const std::string& path) {
    if (!kit::FileManager::exists(path)) {
        WebServices::shared().updateHtml();
    }
    auto entries = kit::FileManager::contentsOfDirectory(path);
    if (!entries) {
        return std::nullopt;
    }
    for (const auto& entry : *entries) {
        const std::string full = (fs::path(path) / entry).string();
        // The name is tested before descending, so a folder of that name is itself the result.
        // Entries are taken in turn: with "a/index.html" and "index.html" side by side, folder "a"
        // comes first and its file wins.
        if (entry == name) {
            return full;
        }
        // Linked folders are not entered, so a link back to a parent cannot make the recursion
        // endless.
        if (kit::FileManager::isDirectory(full) && !fs::is_symlink(full)) {
            if (auto found = findFileWithName(name, full)) {
                return found;
            }
        }
    }
    return std::nullopt;
}

std::string FileTool::findHtmlFilePath(long code) {
    const std::string name = fileName(code);
    std::optional<std::string> path;
    if (!name.empty()) {
        // findFileWithName checks for a missing folder itself; the other branch does it for codes
        // without a file name, so that either way the update check starts.
        path = findFileWithName(name, getDocumentPathWith(kPackageFolder));
    } else if (!kit::FileManager::exists(getDocumentPathWith(kPackageFolder))) {
        WebServices::shared().updateHtml();
    }
    std::string address = "file://" + (path ? *path : std::string("(null)"));
    if (code == 7) {
        auto privilege = PrivilegeVO::stored();
        std::optional<std::string> ids;
        if (kit::UserDefaults::standard().integerForKey("noSeeSchoolMessage") >= 1) {
            const std::string user = kit::UserDefaults::standard().stringForKey("userIdNumber").value_or("");
            ids = PellakUitlCommon::spalider(WebServices::shared().unseenSchoolNoticeIds(user));
        }
        address += "?type=" + std::to_string(privilege ? privilege->notice : 0) +
                   "&noSeeNoticeIds=" + (ids ? *ids : std::string("(null)"));
    }
    return address;
}

bool FileTool::unzip(const kit::Data& bytes, const std::string& name) {
    return reportInstall(PagePackage::unzip(bytes, name));
}

bool FileTool::unzipWithName(const std::string& name) {
    return reportInstall(PagePackage::unzipWithName(name));
}

void FileTool::limitWebViewsToPackage() {
    // A function is handed over instead of a path, so the folder is worked out at the time of the
    // call.
    kit::WebFileAccess::setFolder([] { return getDocumentPathWith(kPackageFolder); });
}

bool FileTool::isNoPage(const std::string& address) {
    // Compares the beginning only, because code 7 carries its query even on the address of a page
    // not found.
    return address.rfind(kNoPage, 0) == 0;
}

std::string FileTool::getCacheDic() {
    return kit::Sandbox::caches().string();
}

void FileTool::copyFileFrom(const std::string& from, const std::string& to) {
    kit::FileManager::copy(from, to);
}

} // namespace pellak
