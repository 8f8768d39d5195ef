#pragma once
// Installing the local page package: the zip "html5.zip" in the documents folder is unpacked into
// a new folder beside the pages in use, and only a complete unpack replaces them. Entries whose
// path would leave the folder (absolute paths, "..", links) fail the install, as does an archive
// that cannot be read, or one that would unpack to more than the limits below. A failed install
// leaves the pages in use as they were. The zip is removed in every case.

#include "kit/foundation/Data.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace pellak {

class PagePackage {
public:
    PagePackage() = delete;

    static constexpr const char* kZipName = "html5.zip";
    static constexpr const char* kFolderName = "html5";
    // A page package is a few megabytes; far more means a damaged or hostile archive, whether
    // downloaded or unpacked.
    static constexpr std::uint64_t kMaximumPackageBytes = 64ull << 20;
    static constexpr std::uint64_t kMaximumUnpackedBytes = 128ull << 20;
    static constexpr std::size_t kMaximumEntries = 20000;

    // Unpacks the documents folder's "html5.zip" into the folder of that name there.
    static bool unzipWithName(const std::string& folderName);
    // Writes the data to "html5.zip" first, then as unzipWithName.
    static bool unzip(const kit::Data& zip, const std::string& folderName);

    // The documents folder's path of a name.
    static std::filesystem::path documentPath(const std::string& name);
};

} // namespace pellak
