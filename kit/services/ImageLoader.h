#pragma once
// kit::ImageLoader: pictures fetched by address, kept in a memory cache (least recently used pictures
// leave first once the memory limit is passed) and a disk cache under Library/Caches/images (the bytes
// as the server sent them, one file per address).
// A load answers from memory or disk at once (the completion runs before load() returns); otherwise it
// downloads over kit::net, reports progress on the main run loop and completes there. Loads of one
// address while it downloads share that download: each is answered when it ends, and the download stops
// once every load sharing it was cancelled. The disk cache is bounded too: past its limit the files read
// or written longest ago leave first. Its files are outside input: one too large to be a picture, of
// another kind or cut off is removed when met. A download running when either cache is emptied answers
// its loads but keeps nothing, and a later load of its address downloads anew.
// Cancelling a load means its completion never runs. An address that failed once is
// refused at once on later loads unless the load asks for failed addresses to be retried.
// Pictures that do not decode count as failures; decoding is bounded by kit::Image's limits.
// Main thread only.

#include "kit/foundation/Error.h"
#include "kit/foundation/Object.h"
#include "kit/foundation/Value.h"
#include "kit/graphics/Image.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kit {

enum class ImageCacheType { None, Memory, Disk };

struct ImageLoadOptions {
    // Try again an address that failed before instead of refusing it.
    bool retryFailed = false;
};

// A running load; cancel() stops it and its completion never runs.
class ImageLoad : public Object {
public:
    void cancel();
    bool isCancelled() const { return cancelled_; }
    bool isFinished() const { return finished_; }

private:
    friend class ImageLoader;
    bool cancelled_ = false;
    bool finished_ = false;
    // Takes the load out of the download it shares (which stops when none is left). It holds the
    // download weakly: the exchange keeps itself alive while it runs, and its blocks keep the
    // load; a strong link back would hold both forever when an exchange is dropped.
    std::function<void()> leave_;
};

class ImageLoader {
public:
    // Bytes received so far and bytes expected (-1 when the server did not say).
    using Progress = std::function<void(std::int64_t received, std::int64_t expected)>;
    // The picture or the error, where it came from, and the address asked for.
    using Completion = std::function<void(const ImagePtr& image, const std::optional<Error>& error,
                                          ImageCacheType cacheType, const std::string& url)>;

    static constexpr std::size_t kDefaultMemoryLimit = 64u * 1024u * 1024u;
    static constexpr std::uintmax_t kDefaultDiskLimit = 128u * 1024u * 1024u;
    // A cached file larger than this is no picture the loader kept: it is removed unread.
    static constexpr std::uintmax_t kLargestDiskFile = 32u * 1024u * 1024u;

    static ImageLoader& shared();
    // Forgets the memory cache, failed addresses and the memory limit (tests); the disk cache
    // lives in the sandbox.
    static void resetShared();

    // Starts a load; never null. An empty address fails at once with a bad-address error.
    std::shared_ptr<ImageLoad> load(const std::string& url, ImageLoadOptions options, Progress progress,
                                    Completion completion);

    // The cached picture (memory, then disk), or null.
    ImagePtr cachedImage(const std::string& url);
    // Whether the disk cache holds a file for the address, told without reading it (a load may
    // still find it damaged and download the picture anew).
    bool hasDiskCopy(const std::string& url) const;
    // Keeps the bytes of a picture for the address in both caches; false when they do not decode.
    bool store(const std::string& url, const Data& bytes);
    void remove(const std::string& url);

    // Memory cache: the bytes its pictures take (4 a pixel) and how many there are.
    std::size_t memoryCost() const;
    std::size_t memoryCount() const;
    void setMemoryLimit(std::size_t bytes);
    void clearMemory();
    // Disk cache: total size of its files and their number, and the size it is kept within.
    std::uintmax_t diskSize() const;
    std::size_t diskCount() const;
    std::uintmax_t diskLimit() const;
    void setDiskLimit(std::uintmax_t bytes);
    // Downloads running now (one per address, however many loads share it).
    std::size_t downloadCount() const;
    void clearDisk();
    static std::filesystem::path diskFolder();

    ImageLoader(const ImageLoader&) = delete;
    ImageLoader& operator=(const ImageLoader&) = delete;
    ~ImageLoader();

private:
    ImageLoader();
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace kit
