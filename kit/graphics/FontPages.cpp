#include "kit/graphics/FontPages.h"

#include "kit/foundation/MainThread.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <string>
#include <string_view>

namespace kit {

namespace {

// Threads other than the main one that made a text context and were not yet reported ended.
std::atomic<int> otherTextThreads{0};

bool endsWithFontSuffix(std::string_view path) {
    constexpr std::string_view kSuffixes[] = {".ttf", ".ttc", ".otf", ".otc"};
    if (path.size() < 5) {
        return false;
    }
    std::string tail(path.substr(path.size() - 4));
    std::transform(tail.begin(), tail.end(), tail.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::find(std::begin(kSuffixes), std::end(kSuffixes), tail) != std::end(kSuffixes);
}

} // namespace

namespace detail {

void noteTextThreadStarted() {
    thread_local bool counted = false;
    if (!counted && !onMainThread()) {
        counted = true;
        otherTextThreads.fetch_add(1, std::memory_order_acq_rel);
    }
}

} // namespace detail

void textThreadEnded() {
    int now = otherTextThreads.load(std::memory_order_acquire);
    while (now > 0 && !otherTextThreads.compare_exchange_weak(now, now - 1, std::memory_order_acq_rel)) {
    }
}

bool releaseFontFilePages() {
    if (!detail::onMainThread() || otherTextThreads.load(std::memory_order_acquire) != 0) {
        return false;
    }
    // A line: "start-end perms offset dev inode   path". Only private read-only mappings of a
    // font file by its full path: nothing in them can differ from the file.
    std::ifstream maps("/proc/self/maps");
    if (!maps) {
        return false;
    }
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    std::string line;
    while (std::getline(maps, line)) {
        std::uintptr_t start = 0, end = 0;
        char perms[5] = {};
        int pathAt = -1;
        if (std::sscanf(line.c_str(), "%" SCNxPTR "-%" SCNxPTR " %4s %*s %*s %*s %n", &start, &end, perms,
                        &pathAt) != 3 ||
            pathAt <= 0) {
            continue;
        }
        const std::string_view path = std::string_view(line).substr(static_cast<std::size_t>(pathAt));
        if (std::string_view(perms) != "r--p" || path.empty() || path.front() != '/' ||
            !endsWithFontSuffix(path) || end <= start || start % page != 0 || end % page != 0) {
            continue;
        }
        madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED);
    }
    return true;
}

} // namespace kit

namespace {

// A font file read with pread rather than mapped (FT_New_Face below). FreeType reads a face's
// tables in many small pieces, mostly one after another: the last block read is kept, and a piece
// inside it is copied from there.
struct FontFile {
    FT_StreamRec stream{}; // first: FreeType hands back its address
    int fd = -1;
    unsigned long blockStart = 0;
    unsigned long blockLength = 0;
    static constexpr unsigned long kBlock = 16 * 1024;
    unsigned char block[kBlock];
};

bool readFully(int fd, unsigned char* buffer, unsigned long count, unsigned long offset,
               unsigned long& done) {
    done = 0;
    while (done < count) {
        const ssize_t n = pread(fd, buffer + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return n == 0;
        }
        done += static_cast<unsigned long>(n);
    }
    return true;
}

unsigned long readFontFile(FT_Stream stream, unsigned long offset, unsigned char* buffer,
                           unsigned long count) {
    // A count of 0 asks only whether the offset lies within the file (0: it does).
    if (count == 0) {
        return offset <= stream->size ? 0 : 1;
    }
    auto* file = reinterpret_cast<FontFile*>(stream);
    unsigned long done = 0;
    if (count > FontFile::kBlock / 2) {
        readFully(file->fd, buffer, count, offset, done);
        return done;
    }
    const auto inBlock = [&] {
        return offset >= file->blockStart && offset - file->blockStart + count <= file->blockLength;
    };
    if (!inBlock()) {
        // From the page the piece starts in, so that a step back within it is served too.
        const unsigned long start = offset & ~4095UL;
        file->blockLength = 0;
        unsigned long read = 0;
        readFully(file->fd, file->block, FontFile::kBlock, start, read);
        file->blockStart = start;
        file->blockLength = read;
    }
    if (inBlock()) {
        std::memcpy(buffer, file->block + (offset - file->blockStart), count);
        return count;
    }
    readFully(file->fd, buffer, count, offset, done); // past the file's end: what there is
    return done;
}

void closeFontFile(FT_Stream stream) {
    auto* file = reinterpret_cast<FontFile*>(stream);
    close(file->fd);
    delete file;
}

} // namespace

// The faces Cairo opens for drawing and measuring text come through here (the executables export
// this definition, so it is the one the font libraries find first). FreeType maps a font file it
// opens by name and reads its tables and outlines in place: each outline read faults in the 64 KB
// around it, and over a few screens of Chinese text the CJK files' pages came to megabytes of the
// process's resident set. Read with pread instead, the file's pages stay in the system's file
// cache and the process holds only what FreeType keeps of them.
extern "C" FT_Error FT_New_Face(FT_Library library, const char* path, FT_Long index, FT_Face* face) {
    if (!path || !face) {
        return FT_Err_Invalid_Argument;
    }
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return FT_Err_Cannot_Open_Resource;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0 ||
        static_cast<unsigned long long>(info.st_size) > 0xffffffffULL) {
        close(fd);
        return FT_Err_Cannot_Open_Resource;
    }
    auto* file = new (std::nothrow) FontFile;
    if (!file) {
        close(fd);
        return FT_Err_Out_Of_Memory;
    }
    file->fd = fd;
    FT_Stream stream = &file->stream;
    stream->size = static_cast<unsigned long>(info.st_size);
    stream->descriptor.value = fd;
    stream->read = readFontFile;
    stream->close = closeFontFile;
    FT_Open_Args args{};
    args.flags = FT_OPEN_STREAM;
    args.stream = stream;
    // FreeType closes the stream (closeFontFile) with the face, or at once when it fails to open.
    return FT_Open_Face(library, &args, index, face);
}
