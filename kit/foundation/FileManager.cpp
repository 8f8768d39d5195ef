/*
 * Wraps std::filesystem and POSIX calls so that failure comes back as false or nullopt, using
 * plain system calls where open flags, permission bits or flushing matter. Creating, removing,
 * copying and moving test paths with symlink_status, so a link counts as an entry itself, even a
 * dangling one. Both writeAtomically overloads end in writeFileAtomically, and readData and
 * readText share readWhole. Between calls, only the counter and random generator behind temporary
 * names are kept.
 */
#include "kit/foundation/FileManager.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace kit {

namespace fs = std::filesystem;

bool FileManager::exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

bool FileManager::isDirectory(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

bool FileManager::createDirectory(const fs::path& path, bool intermediates) {
    if (path.empty()) {
        return false;
    }
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
        return true;
    }
    // The missing folders, outermost first.
    std::vector<fs::path> missing;
    // Walks upwards until something exists. For "a/b/c" with only "a" present, missing holds
    // a/b/c, then a/b, and the reverse loop below makes a/b first. The root is its own parent, so
    // the walk ends there; without intermediates only the path itself is tried.
    for (fs::path at = path; !at.empty() && !fs::exists(fs::symlink_status(at, ec)); at = at.parent_path()) {
        missing.push_back(at);
        if (!intermediates || at == at.parent_path()) {
            break;
        }
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        // EEXIST is let through, as another process may have made the folder meanwhile; the final
        // is_directory decides whether what stands there is a folder.
        if (::mkdir(it->c_str(), static_cast<mode_t>(privateFolderPermissions)) != 0 && errno != EEXIST) {
            return false;
        }
    }
    return fs::is_directory(path, ec);
}

bool FileManager::createPrivateFile(const fs::path& path) {
    // No O_TRUNC, so an existing file keeps its content. O_NOFOLLOW refuses a link as the last
    // part of the path, and O_NONBLOCK keeps the open from hanging on a FIFO with no reader.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK,
                          static_cast<mode_t>(defaultFilePermissions));
    if (fd < 0) {
        return false;
    }
    struct stat status {};
    // The mode given to open applies only to a new file and is cut by the umask, so fchmod sets
    // the exact bits in both cases.
    const bool ok = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
                    ::fchmod(fd, static_cast<mode_t>(defaultFilePermissions)) == 0;
    ::close(fd);
    return ok;
}

bool FileManager::remove(const fs::path& path) {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(path, ec))) {
        return false;
    }
    // Does not follow links: a link to a folder is removed and the folder stays.
    auto removed = fs::remove_all(path, ec);
    return !ec && removed != static_cast<std::uintmax_t>(-1) && removed > 0;
}

bool FileManager::copy(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    auto status = fs::symlink_status(from, ec);
    if (ec || !fs::exists(status) || fs::exists(fs::symlink_status(to, ec))) {
        return false;
    }
    if (fs::is_directory(status)) {
        fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    } else if (fs::is_symlink(status)) {
        fs::copy_symlink(from, to, ec);
    } else {
        fs::copy_file(from, to, fs::copy_options::none, ec);
    }
    if (ec) {
        // Leave no half-copied folder behind.
        std::error_code ignored;
        fs::remove_all(to, ignored);
        return false;
    }
    return true;
}

bool FileManager::move(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(from, ec)) || fs::exists(fs::symlink_status(to, ec))) {
        return false;
    }
    fs::rename(from, to, ec);
    if (!ec) {
        return true;
    }
    // rename cannot cross file systems. Only that error leads to copying, and the source is
    // removed only after the whole copy succeeded.
    if (ec != std::errc::cross_device_link) {
        return false;
    }
    if (!copy(from, to)) {
        return false;
    }
    fs::remove_all(from, ec);
    return true;
}

std::optional<std::vector<std::string>> FileManager::contentsOfDirectory(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_directory(path, ec)) {
        return std::nullopt;
    }
    fs::directory_iterator it(path, ec);
    if (ec) {
        return std::nullopt;
    }
    std::vector<std::string> names;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) {
            return std::nullopt;
        }
        names.push_back(it->path().filename().string());
    }
    // A failed increment turns the iterator into the end iterator, so the loop stops and the error
    // shows up here; a partial list is never returned.
    if (ec) {
        return std::nullopt;
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<std::uint64_t> FileManager::fileSize(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        return std::nullopt;
    }
    auto size = fs::file_size(path, ec);
    if (ec) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(size);
}

namespace {

// The process id separates processes and the counter separates calls within one; the generator is
// per thread, so it needs no lock. A result looks like ".tmp-812-0-40213".
std::string temporarySuffix() {
    static std::atomic<unsigned> counter{0};
    thread_local std::mt19937_64 random{std::random_device{}()};
    return ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)) + "-" +
           std::to_string(random() % 1000000);
}

bool writeAll(int fd, const std::uint8_t* bytes, std::size_t size) {
    while (size > 0) {
        // write may take fewer bytes than asked, so the loop moves on by what was written; after
        // EINTR the same bytes are tried again.
        ssize_t written = ::write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool writeFileAtomically(const fs::path& path, const std::uint8_t* bytes, std::size_t size, fs::perms perms) {
    if (path.empty() || !path.has_filename()) {
        return false;
    }
    fs::path temporary = path;
    // Appended to the file name, so the temporary lies in the same folder: rename cannot replace a
    // file on another file system.
    temporary += temporarySuffix();
    auto mode = static_cast<mode_t>(perms & fs::perms::mask);
    // O_EXCL: never write through a file (or link) someone else put at the temporary name.
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0) {
        return false;
    }
    // The bytes must reach the disk before the rename, or a crash could leave the final name on
    // incomplete content.
    bool ok = ::fchmod(fd, mode) == 0 && writeAll(fd, bytes, size) && ::fsync(fd) == 0;
    // close stands first in the expression so the descriptor is released even when an earlier step
    // failed.
    ok = (::close(fd) == 0) && ok;
    if (ok) {
        ok = ::rename(temporary.c_str(), path.c_str()) == 0;
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    // Make the rename itself durable.
    fs::path parent = path.has_parent_path() ? path.parent_path() : fs::path(".");
    int dir = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

} // namespace

bool FileManager::writeAtomically(const fs::path& path, const kit::Data& bytes, fs::perms permissions) {
    return writeFileAtomically(path, bytes.data(), bytes.size(), permissions);
}

bool FileManager::writeAtomically(const fs::path& path, std::string_view text, fs::perms permissions) {
    return writeFileAtomically(path, reinterpret_cast<const std::uint8_t*>(text.data()), text.size(),
                               permissions);
}

namespace {

template <class Buffer> std::optional<Buffer> readWhole(const fs::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    Buffer buffer;
    // Only a hint: the loop reads to the end of the file, so one that grew since fstat is still
    // read whole.
    buffer.reserve(static_cast<std::size_t>(info.st_size));
    char chunk[65536];
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) {
            break;
        }
        buffer.insert(buffer.end(), chunk, chunk + n);
    }
    ::close(fd);
    return buffer;
}

} // namespace

std::optional<kit::Data> FileManager::readData(const fs::path& path) {
    return readWhole<kit::Data>(path);
}

std::optional<std::string> FileManager::readText(const fs::path& path) {
    return readWhole<std::string>(path);
}

} // namespace kit
