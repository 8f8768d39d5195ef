/*
 * Packs the regular files below a folder into a zip and derives a version text from the same
 * bytes. Paths are collected and sorted first; each file's contents then pass through the optional
 * transform, enter the fingerprint and go into a ".tmp" file beside the target. The target is
 * replaced by a rename once the zip has closed without error, and the caller's package is filled
 * in last.
 */
#include "standin/src/PagePackage.h"

#include "standin/src/Crypto.h"

#include "kit/foundation/FileManager.h"

#include <zip.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

namespace standin {

namespace fs = std::filesystem;

bool buildPagePackage(
    const fs::path& pagesFolder, const fs::path& archive, PagePackage* package, std::string* error,
    const std::function<std::string(const std::string& name, std::string bytes)>& transform) {
    auto fail = [&](const std::string& message) {
        if (error) {
            *error = message;
        }
        return false;
    };
    std::vector<fs::path> files;
    std::error_code ec;
    // An error ends the loop through ec, so a folder read only in part is reported below instead
    // of packed.
    for (auto it = fs::recursive_directory_iterator(pagesFolder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file(ec) && !it->is_symlink(ec)) {
            files.push_back(it->path());
        }
    }
    if (ec) {
        return fail("cannot read the pages folder " + pagesFolder.string());
    }
    // Directory iteration has no defined order, and both the archive and the fingerprint depend on
    // it.
    std::sort(files.begin(), files.end());
    kit::FileManager::createDirectory(archive.parent_path());
    const fs::path temporary = archive.string() + ".tmp";
    // The package lies beside the state: its user's alone, as every file there.
    kit::FileManager::createPrivateFile(temporary);
    zipFile zip = zipOpen64(temporary.c_str(), APPEND_STATUS_CREATE);
    if (!zip) {
        return fail("cannot create " + temporary.string());
    }
    std::string fingerprint;
    bool ok = true;
    for (const auto& path : files) {
        const std::string name = fs::relative(path, pagesFolder).generic_string();
        std::ifstream in(path, std::ios::binary);
        std::ostringstream contents;
        contents << in.rdbuf();
        const std::string bytes = transform ? transform(name, contents.str()) : contents.str();
        // A file name cannot hold a zero byte, so the separators keep names and digests from
        // running together.
        fingerprint += name + '\0' + crypto::md5Hex(bytes) + '\0';
        zip_fileinfo info{};
        // tm_mon counts from 0, so this is 1 January 2025.
        info.tmz_date.tm_year = 2025;
        info.tmz_date.tm_mon = 0;
        info.tmz_date.tm_mday = 1;
        if (zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                  Z_DEFAULT_COMPRESSION, bytes.size() > 0xffffffffu) != ZIP_OK ||
            zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size())) != ZIP_OK ||
            zipCloseFileInZip(zip) != ZIP_OK) {
            ok = false;
            break;
        }
    }
    // zipClose comes first in the test so that the handle is released even when an entry failed.
    if (zipClose(zip, nullptr) != ZIP_OK || !ok) {
        fs::remove(temporary, ec);
        return fail("cannot write " + temporary.string());
    }
    fs::rename(temporary, archive, ec);
    if (ec) {
        return fail("cannot write " + archive.string());
    }
    if (package) {
        package->version = crypto::md5Hex(fingerprint).substr(0, 8);
        package->size = fs::file_size(archive, ec);
    }
    return true;
}

} // namespace standin
