#pragma once
// FileTool: the local page package on disk (class operations only, no state). The package is
// the folder "html5" in the documents folder, unpacked from the archive "html5.zip"; pages are
// found by file name at any depth, and a page code names one page.
//
// Unpacking is the page package install's (net/PagePackage): never half a package, nothing
// outside the folder, bounded in size.

#include "kit/foundation/Data.h"

#include <optional>
#include <string>

namespace pellak {

class FileTool {
public:
    FileTool() = delete;

    static constexpr const char* kPackageFolder = "html5";
    static constexpr const char* kArchiveName = "html5.zip";
    // The address of a page the package does not hold.
    static constexpr const char* kNoPage = "file://(null)";

    // The page's "file://" address (code 7 with the notice query), or "file://(null)".
    static std::string findHtmlFilePath(long code);
    // The path of the first file or folder of that name under the folder (depth first, entries
    // in name order), or nothing. A missing folder starts the package update check.
    static std::optional<std::string> findFileWithName(const std::string& name, const std::string& path);
    // The documents folder's path with the name appended.
    static std::string getDocumentPathWith(const std::string& name);
    // Writes the bytes as the archive file, then unpacks it into the named folder.
    static bool unzip(const kit::Data& bytes, const std::string& name);
    // Unpacks the archive file already in the documents folder into the named folder. The
    // archive file is deleted either way.
    static bool unzipWithName(const std::string& name);
    // Web views show "file:" pages of the package folder and no other file (see
    // kit::WebFileAccess); the folder follows the sandbox.
    static void limitWebViewsToPackage();
    // True for the address findHtmlFilePath gives a page the package does not hold.
    static bool isNoPage(const std::string& address);
    // The caches folder's path.
    static std::string getCacheDic();
    // Copies a file; the outcome is not reported.
    static void copyFileFrom(const std::string& from, const std::string& to);
};

} // namespace pellak
