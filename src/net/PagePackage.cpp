/*
 * Installs a page package by unpacking beside the old pages and swapping folders by rename. unzip
 * writes the archive to its fixed place and unzipWithName does the rest: unpackInto walks the
 * entries and checks each name and type, and extractEntry writes the files. One byte budget and
 * one map of used stretches run through the whole archive, so the limits hold for the sum of the
 * entries and not for each alone. The zip and the work folders have fixed names, so installs into
 * the same folder must run one after another.
 */
#include "net/PagePackage.h"

#include "kit/foundation/FileManager.h"
#include "kit/foundation/Sandbox.h"

#include <unzip.h>

#include <array>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <vector>

namespace pellak {

namespace {

constexpr unsigned kUnixHost = 3;
constexpr unsigned long kFileTypeMask = 0170000;
constexpr unsigned long kSymbolicLink = 0120000;

struct ZipCloser {
    // unique_ptr skips its deleter for a null pointer, so a failed open needs no closing.
    void operator()(void* zip) const { unzClose(zip); }
};
using Zip = std::unique_ptr<void, ZipCloser>;

// The entry's path inside the folder, or nothing when it would lead out of it.
std::optional<std::filesystem::path> safeRelativePath(const std::string& name) {
    // A colon is refused anywhere in the name, which covers drive prefixes such as "C:".
    if (name.empty() || name.front() == '/' || name.front() == '\\' || name.find(':') != std::string::npos) {
        return std::nullopt;
    }
    std::filesystem::path relative;
    std::size_t start = 0;
    // The loop also runs with start equal to the size, so "a/" ends in an empty part that is
    // skipped, giving "a".
    while (start <= name.size()) {
        // Both separators split the name, so "a\..\b" is caught like "a/../b", while "a/./b//c"
        // becomes a/b/c.
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) {
            end = name.size();
        }
        const std::string part = name.substr(start, end - start);
        if (part == "..") {
            return std::nullopt;
        }
        if (!part.empty() && part != ".") {
            relative /= part;
        }
        start = end + 1;
    }
    return relative;
}

bool isLink(const unz_file_info64& info) {
    // The high byte of the version names the host that made the entry; with Unix there, the upper
    // half of the attributes holds the file mode. For example, 0xA1FF0000 shifted by 16 is
    // 0120777, and the mask leaves 0120000, a link.
    return (info.version >> 8) == kUnixHost && ((info.external_fa >> 16) & kFileTypeMask) == kSymbolicLink;
}

// The stretches of the archive that entries' compressed bytes took so far, start to end. Entries
// that share their bytes would unpack one body many times over: an archive of kilobytes could
// write gigabytes.
using Stretches = std::map<std::uint64_t, std::uint64_t>;

// The stretches held never overlap, so looking at the two neighbours is enough. With 100 to 200
// taken, a claim of 20 bytes at 90 fails on the next stretch, 10 bytes at 150 on the previous one,
// and 50 bytes at 200 pass.
bool claimStretch(Stretches& taken, std::uint64_t start, std::uint64_t length) {
    // Compared by subtraction, because start + length could wrap round and look small.
    if (length > std::numeric_limits<std::uint64_t>::max() - start) {
        return false;
    }
    const std::uint64_t end = start + length;
    auto next = taken.lower_bound(start);
    if (next != taken.end() && next->first < end) {
        return false;
    }
    if (next != taken.begin() && std::prev(next)->second > start) {
        return false;
    }
    // An empty entry takes no bytes, but two of them at one place are still one body twice.
    if (length == 0 && next != taken.end() && next->first == start) {
        return false;
    }
    // A stretch with the same start has been refused by now, so this always inserts.
    taken.emplace(start, end);
    return true;
}

bool extractEntry(void* zip, const std::filesystem::path& target, std::uint64_t compressedSize,
                  std::uint64_t& budget, Stretches& taken) {
    if (unzOpenCurrentFile(zip) != UNZ_OK) {
        return false;
    }
    // The position is that of the compressed data only once the entry is open and before the first
    // read, which moves it on.
    if (!claimStretch(taken, static_cast<std::uint64_t>(unzGetCurrentFileZStreamPos64(zip)),
                      compressedSize)) {
        unzCloseCurrentFile(zip);
        return false;
    }
    kit::FileManager::createPrivateFile(target);
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    std::array<char, 64 * 1024> buffer{};
    bool ok = static_cast<bool>(out);
    while (ok) {
        const int read = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()));
        // The budget counts the bytes that really come out, not the size the archive declares. The
        // negative error code is tested first, since the cast would turn it into a huge number.
        if (read < 0 || static_cast<std::uint64_t>(read) > budget) {
            ok = false;
            break;
        }
        if (read == 0) {
            break;
        }
        budget -= static_cast<std::uint64_t>(read);
        out.write(buffer.data(), read);
        ok = static_cast<bool>(out);
    }
    // A CRC mismatch shows only when the entry is closed.
    return unzCloseCurrentFile(zip) == UNZ_OK && ok;
}

bool unpackInto(const std::filesystem::path& zipPath, const std::filesystem::path& folder) {
    Zip zip(unzOpen64(zipPath.c_str()));
    if (!zip) {
        return false;
    }
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(zip.get(), &global) != UNZ_OK ||
        global.number_entry > PagePackage::kMaximumEntries) {
        return false;
    }
    std::uint64_t budget = PagePackage::kMaximumUnpackedBytes;
    Stretches taken;
    for (int status = unzGoToFirstFile(zip.get()); status != UNZ_END_OF_LIST_OF_FILE;
         status = unzGoToNextFile(zip.get())) {
        if (status != UNZ_OK) {
            return false;
        }
        unz_file_info64 info{};
        std::vector<char> name(1024);
        // The string takes the stated length and not the first NUL, so the next check can see one.
        // A name of 1024 bytes or more is refused, as it would leave no room in the buffer for the
        // terminator.
        if (unzGetCurrentFileInfo64(zip.get(), &info, name.data(), name.size(), nullptr, 0, nullptr, 0) !=
                UNZ_OK ||
            info.size_filename >= name.size()) {
            return false;
        }
        const std::string entry(name.data(), info.size_filename);
        // A NUL inside the name would cut it short somewhere else.
        if (entry.find('\0') != std::string::npos || isLink(info)) {
            return false;
        }
        const auto relative = safeRelativePath(entry);
        if (!relative) {
            return false;
        }
        const std::filesystem::path target = folder / *relative;
        // entry is not empty here, since safeRelativePath has turned an empty name down, so back()
        // is defined.
        const bool directory = entry.back() == '/' || entry.back() == '\\';
        // Parents are created for files too, because an archive may list "a/b.html" without an
        // entry for "a/".
        if (!kit::FileManager::createDirectory(directory ? target : target.parent_path())) {
            return false;
        }
        // A file placed where a folder of an earlier entry stands, or the reverse, fails here.
        if (!directory && !extractEntry(zip.get(), target, info.compressed_size, budget, taken)) {
            return false;
        }
    }
    return true;
}

} // namespace

std::filesystem::path PagePackage::documentPath(const std::string& name) {
    return kit::Sandbox::documents() / name;
}

bool PagePackage::unzipWithName(const std::string& folderName) {
    const auto zipPath = documentPath(kZipName);
    const auto folder = documentPath(folderName);
    const auto fresh = documentPath(folderName + ".unpacking");
    const auto previous = documentPath(folderName + ".previous");
    // Files left in the unpack folder by an interrupted install would otherwise mix with the new
    // pages.
    kit::FileManager::remove(fresh);
    kit::FileManager::remove(previous);

    bool installed = kit::FileManager::createDirectory(fresh) && unpackInto(zipPath, fresh);
    if (installed) {
        // The pages in use step aside only once the new ones are complete.
        std::error_code error;
        if (std::filesystem::exists(folder)) {
            std::filesystem::rename(folder, previous, error);
        }
        // Also clear on a first install, when there was no folder to move aside.
        if (!error) {
            std::filesystem::rename(fresh, folder, error);
            if (error && std::filesystem::exists(previous)) {
                // Moving the old pages back uses its own error code, so the error of the failed
                // rename survives and the install still reports false.
                std::error_code ignored;
                std::filesystem::rename(previous, folder, ignored);
            }
        }
        installed = !error;
    }
    // After a success this folder has already been renamed away; after a failure it holds the
    // partial unpack.
    kit::FileManager::remove(fresh);
    kit::FileManager::remove(previous);
    kit::FileManager::remove(zipPath);
    return installed;
}

bool PagePackage::unzip(const kit::Data& zip, const std::string& folderName) {
    kit::FileManager::createDirectory(kit::Sandbox::documents());
    if (!kit::FileManager::writeAtomically(documentPath(kZipName), zip)) {
        kit::FileManager::remove(documentPath(kZipName));
        return false;
    }
    return unzipWithName(folderName);
}

} // namespace pellak
