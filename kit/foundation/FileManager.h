#pragma once
// kit::FileManager: the file operations the app uses, on std::filesystem paths. Every operation
// reports failure through its result (false, nothing, empty) and never throws.

#include "kit/foundation/Value.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

class FileManager {
public:
    // Anything at path (a dangling symbolic link counts as nothing).
    static bool exists(const std::filesystem::path& path);
    static bool isDirectory(const std::filesystem::path& path);

    // Creates the folder, with every missing parent when intermediates is true, each folder it
    // makes open to the user alone (privateFolderPermissions). True when the folder exists
    // afterwards (also when it already did); false when something else is in the way.
    static bool createDirectory(const std::filesystem::path& path, bool intermediates = true);
    // Makes an empty file open to the user alone (defaultFilePermissions) where there is none, or
    // narrows the one there to that, before a stream writes it; false when it cannot (a link or
    // a folder is in the way).
    static bool createPrivateFile(const std::filesystem::path& path);

    // Removes a file or a whole folder. True when something was removed; false when nothing was
    // there or it could not be removed.
    static bool remove(const std::filesystem::path& path);

    // Copies a file or a folder (recursively) to a destination that must not exist yet.
    static bool copy(const std::filesystem::path& from, const std::filesystem::path& to);
    // Moves a file or a folder to a destination that must not exist yet (across file systems
    // too).
    static bool move(const std::filesystem::path& from, const std::filesystem::path& to);

    // The names (not paths) of a folder's entries, sorted; nothing when it is not a readable
    // folder.
    static std::optional<std::vector<std::string>> contentsOfDirectory(const std::filesystem::path& path);

    // Size in bytes of a regular file (symbolic links followed); nothing for anything else.
    static std::optional<std::uint64_t> fileSize(const std::filesystem::path& path);

    // Writes the bytes to a temporary file beside path, flushes it to the disk and renames it over
    // path, so a reader sees the old content or the new, never a part. The file gets the given
    // permission bits (the process umask does not narrow or widen them). The parent folder must
    // exist.
    static bool writeAtomically(const std::filesystem::path& path, const kit::Data& bytes,
                                std::filesystem::perms permissions = defaultFilePermissions);
    static bool writeAtomically(const std::filesystem::path& path, std::string_view text,
                                std::filesystem::perms permissions = defaultFilePermissions);

    static std::optional<kit::Data> readData(const std::filesystem::path& path);
    static std::optional<std::string> readText(const std::filesystem::path& path);

    // What the app writes is the user's alone: the machine's other users read none of it.
    static constexpr std::filesystem::perms defaultFilePermissions =
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
    static constexpr std::filesystem::perms privateFolderPermissions = std::filesystem::perms::owner_all;
};

} // namespace kit
