#include "web/FileTool.h"

#include "Entity/PrivilegeVO.h"
#include "kit/foundation/FileManager.h"
#include "kit/foundation/Format.h"
#include "kit/foundation/Sandbox.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/ToastCenter.h"
#include "util/Common.h"
#include "util/PellakUitlCommon.h"
#include "web/WebServices.h"

#include <minizip/unzip.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace pellak {

namespace fs = std::filesystem;

namespace {

constexpr const char* kUnpackingSuffix = ".unpacking";
constexpr const char* kLocationRefusedMessage = "你没有打开定位功能，请到设置中打开定位功能";

void logLine(const std::string& line) {
    std::fprintf(stderr, "page package: %s\n", line.c_str());
}

// The plain or picture variant of the score and timetable pages, as the school configuration
// says for the user's identity; "" when no entry counts.
std::string recordsPage(const char* picture, const char* plain) {
    const std::string userType = kit::UserDefaults::standard().stringForKey("userType").value_or("");
    std::string name;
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

// An entry path that stays inside the folder: relative, no "..", no NUL, no backslash.
bool safeEntryName(const std::string& name) {
    if (name.empty() || name.find('\0') != std::string::npos || name.find('\\') != std::string::npos ||
        name[0] == '/') {
        return false;
    }
    for (const auto& part : fs::path(name)) {
        if (part == "..") {
            return false;
        }
    }
    return true;
}

// Unpacks every entry of the archive into the (new, empty) folder; false on the first entry
// that cannot be read or written.
bool extractAll(unzFile zip, const fs::path& into) {
    int status = unzGoToFirstFile(zip);
    if (status == UNZ_END_OF_LIST_OF_FILE) {
        return true;
    }
    while (status == UNZ_OK) {
        char name[1024];
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK ||
            info.size_filename >= sizeof name) {
            logLine("an entry's name cannot be read");
            return false;
        }
        const std::string entry(name);
        if (!safeEntryName(entry)) {
            logLine("the entry \"" + entry + "\" leaves the package folder");
            return false;
        }
        const fs::path target = into / entry;
        if (entry.back() == '/') {
            if (!kit::FileManager::createDirectory(target)) {
                return false;
            }
        } else {
            if (!kit::FileManager::createDirectory(target.parent_path()) ||
                unzOpenCurrentFile(zip) != UNZ_OK) {
                logLine("the entry \"" + entry + "\" cannot be opened");
                return false;
            }
            std::ofstream out(target, std::ios::binary | std::ios::trunc);
            char buffer[16384];
            int read = 0;
            while ((read = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0) {
                out.write(buffer, read);
            }
            const bool closed = unzCloseCurrentFile(zip) == UNZ_OK; // a CRC mismatch fails here
            out.close();
            if (read < 0 || !closed || !out) {
                logLine("the entry \"" + entry + "\" is damaged or cut short");
                return false;
            }
        }
        status = unzGoToNextFile(zip);
    }
    return status == UNZ_END_OF_LIST_OF_FILE;
}

} // namespace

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
        if (entry == name) {
            return full;
        }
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
    kit::FileManager::writeAtomically(getDocumentPathWith(kArchiveName), bytes);
    return unzipWithName(name);
}

bool FileTool::unzipWithName(const std::string& name) {
    const fs::path archive = getDocumentPathWith(kArchiveName);
    const fs::path destination = getDocumentPathWith(name);
    const fs::path unpacking = destination.string() + kUnpackingSuffix;
    kit::FileManager::remove(unpacking);
    bool ok = false;
    if (unzFile zip = unzOpen64(archive.string().c_str())) {
        ok = kit::FileManager::createDirectory(unpacking) && extractAll(zip, unpacking);
        unzClose(zip);
    } else {
        logLine("the archive cannot be opened");
    }
    if (ok) {
        kit::FileManager::remove(destination);
        ok = kit::FileManager::move(unpacking, destination);
    }
    if (!ok) {
        kit::FileManager::remove(unpacking);
    }
    kit::FileManager::remove(archive);
    return ok;
}

std::string FileTool::getCacheDic() {
    return kit::Sandbox::caches().string();
}

void FileTool::copyFileFrom(const std::string& from, const std::string& to) {
    kit::FileManager::copy(from, to);
}

} // namespace pellak
