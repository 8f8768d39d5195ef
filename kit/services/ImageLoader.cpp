#include "kit/services/ImageLoader.h"

#include "kit/foundation/FileManager.h"
#include "kit/foundation/Sandbox.h"
#include "kit/net/HTTPRequestOperation.h"
#include "kit/net/URLError.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <list>
#include <set>
#include <system_error>
#include <unordered_map>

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

std::optional<Data> readCacheFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return Data(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

void ImageLoad::cancel() {
    if (cancelled_ || finished_) {
        return;
    }
    cancelled_ = true;
    if (auto operation = std::dynamic_pointer_cast<Operation>(operation_.lock())) {
        operation_.reset();
        operation->cancel();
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
    const auto path = diskFolder() / cacheFileName(url);
    auto bytes = readCacheFile(path);
    if (!bytes) {
        return nullptr;
    }
    auto image = Image::decode(*bytes);
    if (!image) {
        // A damaged file would be read and refused on every load; it goes.
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        return nullptr;
    }
    state_->keep(url, image);
    return image;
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
    FileManager::createDirectory(folder);
    const auto path = folder / cacheFileName(url);
    const auto temporary = folder / (cacheFileName(url) + ".part");
    {
        FileManager::createPrivateFile(temporary);
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            out.close();
            std::filesystem::remove(temporary, error);
            return true; // the memory cache still has it
        }
    }
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::filesystem::remove(temporary, error);
    }
    return true;
}

void ImageLoader::remove(const std::string& url) {
    state_->drop(url);
    std::error_code ignored;
    std::filesystem::remove(diskFolder() / cacheFileName(url), ignored);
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
        load->operation_.reset();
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

    net::URLRequest request;
    request.url = url;
    auto operation = Operation::operationWithRequest(request);
    std::weak_ptr<ImageLoad> weakLoad = load;
    if (progress) {
        operation->setDownloadProgressBlock(
            [weakLoad, progress](std::int64_t, std::int64_t total, std::int64_t expected) {
                auto running = weakLoad.lock();
                if (running && !running->cancelled_ && !running->finished_) {
                    progress(total, expected);
                }
            });
    }
    // The blocks keep the load alive until the exchange ends, so a caller may drop its handle.
    operation->setCompletionBlockWithSuccess(
        [this, finish, url](const Operation::Ptr& op, const Value&) {
            if (store(url, op->responseData())) {
                finish(state_->memoryImage(url), std::nullopt, ImageCacheType::None);
                return;
            }
            state_->failed.insert(url);
            finish(nullptr, net::makeURLError(net::URLError::CannotDecodeContentData, url),
                   ImageCacheType::None);
        },
        [this, finish, url, load](const Operation::Ptr&, const Error& error) {
            if (load->cancelled_) {
                return;
            }
            state_->failed.insert(url);
            finish(nullptr, error, ImageCacheType::None);
        });
    load->operation_ = operation;
    operation->start();
    return load;
}

std::size_t ImageLoader::memoryCost() const {
    return state_->cost;
}

std::size_t ImageLoader::memoryCount() const {
    return state_->lru.size();
}

std::size_t ImageLoader::memoryLimit() const {
    return state_->limit;
}

void ImageLoader::setMemoryLimit(std::size_t bytes) {
    state_->limit = bytes;
    state_->trim();
}

void ImageLoader::clearMemory() {
    state_->lru.clear();
    state_->index.clear();
    state_->cost = 0;
}

std::uintmax_t ImageLoader::diskSize() const {
    std::uintmax_t total = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(diskFolder(), error)) {
        if (entry.is_regular_file(error)) {
            total += entry.file_size(error);
        }
    }
    return total;
}

std::size_t ImageLoader::diskCount() const {
    std::size_t count = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(diskFolder(), error)) {
        if (entry.is_regular_file(error)) {
            ++count;
        }
    }
    return count;
}

void ImageLoader::clearDisk() {
    std::error_code ignored;
    std::filesystem::remove_all(diskFolder(), ignored);
}

} // namespace kit
