#include "kit/services/ImageLoader.h"

#include "kit/foundation/FileManager.h"
#include "kit/foundation/Sandbox.h"
#include "kit/foundation/WeakBind.h"
#include "kit/net/HTTPRequestOperation.h"
#include "kit/net/URLError.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <iterator>
#include <list>
#include <set>
#include <system_error>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kit {

namespace {

using Operation = net::HTTPRequestOperation;

// The address failed before and is not tried again.
constexpr long kFileDoesNotExist = -1100;

// A stable name for the address: 64-bit FNV-1a in hex (the same address finds its file again
// after a restart, which std::hash does not promise).
std::string cacheFileName(const std::string& url) {
    std::uint64_t hash = 1469598103934665603ULL;
    for (unsigned char c : url) {
        hash ^= c;
        hash *= 1099511628211ULL;
    }
    char buffer[17];
    std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(hash));
    return buffer;
}

std::size_t imageCost(const ImagePtr& image) {
    return static_cast<std::size_t>(image->pixelWidth()) * static_cast<std::size_t>(image->pixelHeight()) *
           4u;
}

// Whether the entry is a regular file of this user's with no other name: nothing else in the
// cache (a link, a device, another user's file, a name shared with a file elsewhere) is read,
// counted or written through.
bool ownRegularFile(const struct stat& status) {
    return S_ISREG(status.st_mode) && status.st_uid == ::geteuid() && status.st_nlink == 1;
}

// The cache's folder, a real folder of this user's open to them alone (one made wider by an older
// version is narrowed); false when something else is in its place.
bool readyDiskFolder(const std::filesystem::path& folder) {
    FileManager::createDirectory(folder);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat status {};
    const auto mode = static_cast<mode_t>(FileManager::privateFolderPermissions);
    const bool ok = ::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() &&
                    ((status.st_mode & 07777) == mode || ::fchmod(fd, mode) == 0);
    ::close(fd);
    return ok;
}

// The bytes of a cached file, which counts as read now (the last to leave when the cache is
// trimmed); nothing for a missing one, and nothing (the entry removed) for one that is not a
// regular file of ours or too large to be a picture kept here.
std::optional<Data> readCacheFile(const std::filesystem::path& path) {
    // Not followed if a link, not waited on if a pipe.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ELOOP) {
            ::unlink(path.c_str());
        }
        return std::nullopt;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !ownRegularFile(status) ||
        static_cast<std::uintmax_t>(status.st_size) > ImageLoader::kLargestDiskFile) {
        ::close(fd);
        ::unlink(path.c_str());
        return std::nullopt;
    }
    Data bytes(static_cast<std::size_t>(status.st_size));
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    ::futimens(fd, nullptr);
    ::close(fd);
    return bytes;
}

// Writes a new file at path, never through what is there (a link, another's file): whatever is
// at the name goes, and the file is made afresh, the user's alone.
bool writeNewFile(const std::filesystem::path& path, const Data& bytes) {
    ::unlink(path.c_str());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          static_cast<mode_t>(FileManager::defaultFilePermissions));
    if (fd < 0) {
        return false;
    }
    bool ok = true;
    for (std::size_t written = 0; ok && written < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        ok = n > 0;
        written += ok ? static_cast<std::size_t>(n) : 0;
    }
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        ::unlink(path.c_str());
    }
    return ok;
}

// The cache's files (not its partial writes), oldest first by the time they were last read or
// written.
std::vector<std::pair<std::filesystem::path, std::uintmax_t>>
filesOldestFirst(const std::filesystem::path& folder) {
    std::vector<std::tuple<std::filesystem::file_time_type, std::filesystem::path, std::uintmax_t>> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        struct stat status {};
        if (entry.path().extension() == ".part" || ::lstat(entry.path().c_str(), &status) != 0 ||
            !ownRegularFile(status)) {
            continue;
        }
        found.emplace_back(entry.last_write_time(error), entry.path(),
                           static_cast<std::uintmax_t>(status.st_size));
    }
    std::sort(found.begin(), found.end());
    std::vector<std::pair<std::filesystem::path, std::uintmax_t>> files;
    for (auto& [time, path, size] : found) {
        files.emplace_back(std::move(path), size);
    }
    return files;
}

} // namespace

void ImageLoad::cancel() {
    if (cancelled_ || finished_) {
        return;
    }
    cancelled_ = true;
    if (auto leave = std::move(leave_)) {
        leave_ = nullptr;
        leave();
    }
}

struct ImageLoader::State {
    struct Entry {
        std::string url;
        ImagePtr image;
        std::size_t cost = 0;
    };
    std::list<Entry> lru; // most recently used first
    std::unordered_map<std::string, std::list<Entry>::iterator> index;
    std::size_t cost = 0;
    std::size_t limit = kDefaultMemoryLimit;
    std::set<std::string> failed;
    // One download per address; the loads waiting for it, each with its progress and its end.
    struct Waiter {
        const ImageLoad* load;
        Progress progress;
        std::function<void(const ImagePtr&, const std::optional<Error>&, ImageCacheType)> finish;
    };
    struct Fetch {
        std::weak_ptr<Object> operation;
        std::vector<Waiter> waiters;
        bool abandoned = false; // every load left it; it was cancelled
        // The caches were emptied while it ran: what it brings goes to its loads, not into them.
        bool outlivedCaches = false;
    };
    std::unordered_map<std::string, std::shared_ptr<Fetch>> fetches;
    // The disk cache's bytes, counted at its first write.
    std::optional<std::uintmax_t> diskBytes;
    std::uintmax_t diskLimit = kDefaultDiskLimit;

    // The downloads running now keep nothing of what they bring, and later loads of their
    // addresses start their own: what was asked before the caches were emptied (by the person
    // who signed out, say) is not found in them afterwards.
    void outliveRunningFetches() {
        std::erase_if(outlived, [](const std::weak_ptr<Fetch>& fetch) { return fetch.expired(); });
        for (auto& [url, fetch] : fetches) {
            fetch->outlivedCaches = true;
            outlived.push_back(fetch);
        }
        fetches.clear();
    }
    // Those downloads, while they run.
    std::vector<std::weak_ptr<Fetch>> outlived;

    // The running download of the address, if a load can still join it.
    std::shared_ptr<Fetch> runningFetch(const std::string& url) {
        auto found = fetches.find(url);
        if (found == fetches.end()) {
            return nullptr;
        }
        if (found->second->abandoned || found->second->operation.expired()) {
            fetches.erase(found);
            return nullptr;
        }
        return found->second;
    }

    // Takes the fetch's waiters (it has ended) and forgets it.
    std::vector<Waiter> end(const std::string& url, const std::shared_ptr<Fetch>& fetch) {
        auto found = fetches.find(url);
        if (found != fetches.end() && found->second == fetch) {
            fetches.erase(found);
        }
        return std::exchange(fetch->waiters, {});
    }

    // Counts a file written into the disk cache and keeps the cache within its limit, the files
    // used longest ago leaving first (the one just written stays).
    void wrote(const std::filesystem::path& written, std::uintmax_t bytes, std::uintmax_t replaced) {
        const auto folder = written.parent_path();
        if (!diskBytes) {
            std::uintmax_t total = 0;
            for (const auto& [path, size] : filesOldestFirst(folder)) {
                total += size;
            }
            diskBytes = total;
        } else {
            *diskBytes = *diskBytes + bytes - std::min(replaced, *diskBytes);
        }
        if (*diskBytes <= diskLimit) {
            return;
        }
        std::uintmax_t total = 0;
        const auto files = filesOldestFirst(folder);
        for (const auto& [path, size] : files) {
            total += size;
        }
        std::error_code error;
        for (const auto& [path, size] : files) {
            if (total <= diskLimit) {
                break;
            }
            if (path != written && std::filesystem::remove(path, error)) {
                total -= size;
            }
        }
        diskBytes = total;
    }

    ImagePtr memoryImage(const std::string& url) {
        auto found = index.find(url);
        if (found == index.end()) {
            return nullptr;
        }
        lru.splice(lru.begin(), lru, found->second);
        return found->second->image;
    }

    void keep(const std::string& url, const ImagePtr& image) {
        drop(url);
        const std::size_t pictureCost = imageCost(image);
        lru.push_front({url, image, pictureCost});
        index[url] = lru.begin();
        cost += pictureCost;
        trim();
    }

    void drop(const std::string& url) {
        auto found = index.find(url);
        if (found == index.end()) {
            return;
        }
        cost -= found->second->cost;
        lru.erase(found->second);
        index.erase(found);
    }

    // The newest picture stays even when it alone passes the limit: it is on screen.
    void trim() {
        while (cost > limit && lru.size() > 1) {
            cost -= lru.back().cost;
            index.erase(lru.back().url);
            lru.pop_back();
        }
    }
};

ImageLoader::ImageLoader() : state_(std::make_unique<State>()) {}
ImageLoader::~ImageLoader() = default;

ImageLoader& ImageLoader::shared() {
    static ImageLoader loader;
    return loader;
}

void ImageLoader::resetShared() {
    shared().state_ = std::make_unique<State>();
}

std::filesystem::path ImageLoader::diskFolder() {
    return Sandbox::caches() / "images";
}

ImagePtr ImageLoader::cachedImage(const std::string& url) {
    if (auto image = state_->memoryImage(url)) {
        return image;
    }
    const auto folder = diskFolder();
    if (!readyDiskFolder(folder)) {
        return nullptr;
    }
    const auto path = folder / cacheFileName(url);
    auto bytes = readCacheFile(path);
    if (!bytes) {
        return nullptr;
    }
    std::error_code error;
    auto image = Image::decode(*bytes);
    if (!image) {
        // A damaged file would be read and refused on every load; it goes.
        if (std::filesystem::remove(path, error) && state_->diskBytes) {
            *state_->diskBytes -= std::min<std::uintmax_t>(bytes->size(), *state_->diskBytes);
        }
        return nullptr;
    }
    state_->keep(url, image);
    return image;
}

bool ImageLoader::hasDiskCopy(const std::string& url) const {
    struct stat status {};
    const auto path = diskFolder() / cacheFileName(url);
    return ::lstat(path.c_str(), &status) == 0 && ownRegularFile(status);
}

bool ImageLoader::store(const std::string& url, const Data& bytes) {
    auto image = Image::decode(bytes);
    if (!image) {
        return false;
    }
    state_->keep(url, image);
    state_->failed.erase(url);
    std::error_code error;
    const auto folder = diskFolder();
    if (!readyDiskFolder(folder)) {
        return true; // the memory cache still has it
    }
    const auto path = folder / cacheFileName(url);
    const auto temporary = folder / (cacheFileName(url) + ".part");
    struct stat status {};
    const std::uintmax_t replaced = ::lstat(path.c_str(), &status) == 0 && ownRegularFile(status)
                                        ? static_cast<std::uintmax_t>(status.st_size)
                                        : 0;
    if (!writeNewFile(temporary, bytes)) {
        return true;
    }
    // The rename puts the file in place of whatever the name held (a link is replaced, not
    // followed).
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        return true;
    }
    state_->wrote(path, bytes.size(), replaced);
    return true;
}

void ImageLoader::remove(const std::string& url) {
    state_->drop(url);
    std::error_code ignored;
    std::filesystem::remove(diskFolder() / cacheFileName(url), ignored);
    state_->diskBytes.reset(); // counted again at the next write
}

std::shared_ptr<ImageLoad> ImageLoader::load(const std::string& url, ImageLoadOptions options,
                                             Progress progress, Completion completion) {
    auto load = create<ImageLoad>();
    auto finish = [load, completion, url](const ImagePtr& image, const std::optional<Error>& error,
                                          ImageCacheType type) {
        if (load->cancelled_ || load->finished_) {
            return;
        }
        load->finished_ = true;
        load->leave_ = nullptr;
        if (completion) {
            completion(image, error, type, url);
        }
    };
    if (url.empty()) {
        finish(nullptr, net::makeURLError(net::URLError::BadURL, url), ImageCacheType::None);
        return load;
    }
    if (auto image = state_->memoryImage(url)) {
        finish(image, std::nullopt, ImageCacheType::Memory);
        return load;
    }
    if (auto image = cachedImage(url)) {
        finish(image, std::nullopt, ImageCacheType::Disk);
        return load;
    }
    if (!options.retryFailed && state_->failed.count(url)) {
        finish(nullptr, net::makeURLError(kFileDoesNotExist, url), ImageCacheType::None);
        return load;
    }

    // The load waits for the address's download, started now unless one is running.
    auto fetch = state_->runningFetch(url);
    const bool starting = !fetch;
    if (starting) {
        fetch = std::make_shared<State::Fetch>();
    }
    fetch->waiters.push_back({load.get(), std::move(progress), finish});
    load->leave_ = kit::weakly(fetch, [raw = load.get()](State::Fetch& shared) {
        std::erase_if(shared.waiters, [raw](const State::Waiter& waiter) { return waiter.load == raw; });
        if (shared.waiters.empty() && !shared.abandoned) {
            shared.abandoned = true;
            if (auto operation = std::dynamic_pointer_cast<Operation>(shared.operation.lock())) {
                operation->cancel();
            }
        }
    });
    if (!starting) {
        return load;
    }

    net::URLRequest request;
    request.url = url;
    auto operation = Operation::operationWithRequest(request);
    operation->setDownloadProgressBlock(
        kit::weakly(fetch, [](State::Fetch& shared, std::int64_t, std::int64_t total, std::int64_t expected) {
            // A copy: a progress report may cancel a load.
            const auto waiters = shared.waiters;
            for (const auto& waiter : waiters) {
                if (waiter.progress && !waiter.load->cancelled_ && !waiter.load->finished_) {
                    waiter.progress(total, expected);
                }
            }
        }));
    // The blocks keep the fetch, and with it its loads, alive until the exchange ends, so a caller
    // may drop its handle.
    operation->setCompletionBlockWithSuccess(
        [this, fetch, url](const Operation::Ptr& op, const Value&) {
            const auto waiters = state_->end(url, fetch);
            if (fetch->abandoned) {
                return;
            }
            ImagePtr image;
            if (fetch->outlivedCaches) {
                image = Image::decode(op->responseData());
            } else if (store(url, op->responseData())) {
                image = state_->memoryImage(url);
            }
            const bool kept = image != nullptr;
            if (!kept && !fetch->outlivedCaches) {
                state_->failed.insert(url);
            }
            for (const auto& waiter : waiters) {
                if (kept) {
                    waiter.finish(image, std::nullopt, ImageCacheType::None);
                } else {
                    waiter.finish(nullptr, net::makeURLError(net::URLError::CannotDecodeContentData, url),
                                  ImageCacheType::None);
                }
            }
        },
        [this, fetch, url](const Operation::Ptr&, const Error& error) {
            const auto waiters = state_->end(url, fetch);
            if (fetch->abandoned) {
                return;
            }
            if (!fetch->outlivedCaches) {
                state_->failed.insert(url);
            }
            for (const auto& waiter : waiters) {
                waiter.finish(nullptr, error, ImageCacheType::None);
            }
        });
    fetch->operation = operation;
    state_->fetches[url] = fetch;
    operation->start();
    return load;
}

std::size_t ImageLoader::memoryCost() const {
    return state_->cost;
}

std::size_t ImageLoader::memoryCount() const {
    return state_->lru.size();
}

void ImageLoader::setMemoryLimit(std::size_t bytes) {
    state_->limit = bytes;
    state_->trim();
}

void ImageLoader::clearMemory() {
    state_->outliveRunningFetches();
    state_->lru.clear();
    state_->index.clear();
    state_->cost = 0;
}

std::uintmax_t ImageLoader::diskSize() const {
    std::uintmax_t total = 0;
    for (const auto& [path, size] : filesOldestFirst(diskFolder())) {
        total += size;
    }
    return total;
}

std::size_t ImageLoader::diskCount() const {
    return filesOldestFirst(diskFolder()).size();
}

void ImageLoader::clearDisk() {
    state_->outliveRunningFetches();
    std::error_code ignored;
    std::filesystem::remove_all(diskFolder(), ignored);
    state_->diskBytes = 0;
}

std::uintmax_t ImageLoader::diskLimit() const {
    return state_->diskLimit;
}

void ImageLoader::setDiskLimit(std::uintmax_t bytes) {
    state_->diskLimit = bytes;
}

std::size_t ImageLoader::downloadCount() const {
    std::size_t running = 0;
    for (const auto& [url, fetch] : state_->fetches) {
        running += !fetch->abandoned && !fetch->operation.expired();
    }
    std::erase_if(state_->outlived, [](const std::weak_ptr<State::Fetch>& weak) {
        auto fetch = weak.lock();
        return !fetch || fetch->abandoned || fetch->operation.expired();
    });
    running += state_->outlived.size();
    return running;
}

} // namespace kit
