#include "kit/foundation/Bundle.h"
#include "kit/foundation/Mutex.h"
#include "kit/graphics/Image.h"

#include <list>
#include <map>

namespace kit {

namespace {

namespace fs = std::filesystem;

// Keyed by images folder and name without extension, so a test that points the bundle elsewhere sees its own
// files. Bounded by the decoded bytes of its pictures, least recently asked for leaving first. A
// picture that leaves while a view still shows it stays findable until the last view lets it go:
// asked for again meanwhile, it is the same picture, not a second copy of its pixels. A large
// picture is only ever findable so: the bound never keeps it.
class NamedCache {
public:
    using Key = std::pair<std::string, std::string>;

    ImagePtr find(const Key& key) {
        auto found = entries_.find(key);
        if (found != entries_.end()) {
            uses_.splice(uses_.begin(), uses_, found->second.use);
            return found->second.image;
        }
        auto shown = shown_.find(key);
        if (shown == shown_.end()) {
            return nullptr;
        }
        ImagePtr image = shown->second.lock();
        shown_.erase(shown);
        if (image) {
            keep(key, image);
        }
        return image;
    }

    void keep(const Key& key, const ImagePtr& image) {
        drop(key);
        shown_.erase(key);
        const std::size_t cost = costOf(*image);
        if (cost > Image::kNamedCacheLargestBytes) {
            remember(key, image);
            return;
        }
        uses_.push_front(key);
        entries_.emplace(key, Entry{image, cost, uses_.begin()});
        bytes_ += cost;
        while (bytes_ > Image::kNamedCacheBytes && uses_.size() > 1) {
            leave(uses_.back());
        }
    }

    void clear() {
        entries_.clear();
        uses_.clear();
        shown_.clear();
        bytes_ = 0;
    }

    std::size_t bytes() const { return bytes_; }

    // The name of the picture kept, or still shown after it left, whose pixels these are.
    std::string nameOf(const std::vector<std::uint32_t>* pixels) const {
        for (const auto& [key, entry] : entries_) {
            if (&entry.image->pixels() == pixels) {
                return key.second;
            }
        }
        for (const auto& [key, weak] : shown_) {
            if (auto image = weak.lock(); image && &image->pixels() == pixels) {
                return key.second;
            }
        }
        return {};
    }

private:
    struct Entry {
        ImagePtr image;
        std::size_t cost;
        std::list<Key>::iterator use;
    };

    // The decoded pixels: an animated image shares its first frame's.
    static std::size_t costOf(const Image& image) {
        const auto pixels = [](const Image& one) {
            return static_cast<std::size_t>(one.pixelWidth()) * static_cast<std::size_t>(one.pixelHeight()) *
                   4;
        };
        if (!image.isAnimated()) {
            return pixels(image);
        }
        std::size_t total = 0;
        for (const auto& frame : image.images()) {
            total += pixels(*frame);
        }
        return total;
    }

    // Out of the bound; remembered while something else still holds the picture.
    void leave(const Key& key) {
        auto found = entries_.find(key);
        if (found == entries_.end()) {
            return;
        }
        if (found->second.image.use_count() > 1) {
            remember(key, found->second.image);
        }
        drop(key);
    }

    // Findable while something else holds it.
    void remember(const Key& key, const ImagePtr& image) {
        std::erase_if(shown_, [](const auto& entry) { return entry.second.expired(); });
        shown_.insert_or_assign(key, image);
    }

    void drop(const Key& key) {
        auto found = entries_.find(key);
        if (found == entries_.end()) {
            return;
        }
        bytes_ -= found->second.cost;
        uses_.erase(found->second.use);
        entries_.erase(found);
    }

    std::map<Key, Entry> entries_;
    std::list<Key> uses_; // most recently asked for first
    std::size_t bytes_ = 0;
    std::map<Key, std::weak_ptr<Image>> shown_; // out of the bound, still held elsewhere
};

Guarded<NamedCache>& cache() {
    static auto* shared = new Guarded<NamedCache>; // never destroyed: used until exit
    return *shared;
}

fs::path imagesFolder() {
    return Bundle::main().resourcePath() / "images";
}

bool endsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// A name that stays inside the images folder: relative, no "..", no empty or "." parts.
bool isSafeName(const std::string& name) {
    if (name.empty() || name.find('\0') != std::string::npos || name.find('\\') != std::string::npos) {
        return false;
    }
    fs::path p(name);
    if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) {
        return false;
    }
    for (const auto& part : p) {
        if (part == ".." || part == "." || part.empty()) {
            return false;
        }
    }
    return true;
}

// The name without an image extension.
std::string baseName(const std::string& name) {
    for (const char* ext : {".png", ".jpg", ".jpeg", ".PNG", ".JPG", ".JPEG"}) {
        if (endsWith(name, ext) && name.size() > std::char_traits<char>::length(ext)) {
            return name.substr(0, name.size() - std::char_traits<char>::length(ext));
        }
    }
    return name;
}

// The first existing file for base name (with its scale variants unless the name fixes one).
ImagePtr loadFile(const fs::path& folder, const std::string& base) {
    std::vector<std::string> stems;
    if (endsWith(base, "@2x") || endsWith(base, "@3x")) {
        stems = {base};
    } else {
        stems = {base + "@2x", base, base + "@3x"};
    }
    for (const auto& stem : stems) {
        for (const char* ext : {".png", ".jpg", ".jpeg"}) {
            fs::path candidate = folder / (stem + ext);
            std::error_code ec;
            if (fs::is_regular_file(candidate, ec)) {
                if (ImagePtr image = Image::fromFile(candidate)) {
                    return image;
                }
            }
        }
    }
    return nullptr;
}

std::vector<ImagePtr> loadFrames(const fs::path& folder, const std::string& base) {
    std::vector<ImagePtr> frames;
    ImagePtr first = loadFile(folder, base + "0");
    int index = 0;
    if (!first) {
        first = loadFile(folder, base + "1");
        index = 1;
    }
    if (!first) {
        return frames;
    }
    frames.push_back(first);
    // The platform's own limit on numbered frames.
    for (int i = index + 1; i <= 1024; ++i) {
        ImagePtr frame = loadFile(folder, base + std::to_string(i));
        if (!frame) {
            break;
        }
        frames.push_back(frame);
    }
    return frames;
}

} // namespace

ImagePtr Image::named(const std::string& name) {
    if (!isSafeName(name)) {
        return nullptr;
    }
    try {
        fs::path folder = imagesFolder();
        std::string base = baseName(name);
        auto key = std::make_pair(folder.string(), base);
        {
            auto& named = cache();
            MutexLock lock(named.mutex);
            if (ImagePtr cached = named.value.find(key)) {
                return cached;
            }
        }
        ImagePtr image = loadFile(folder, base);
        if (!image && !endsWith(base, "@2x") && !endsWith(base, "@3x")) {
            auto frames = loadFrames(folder, base);
            if (!frames.empty()) {
                double duration = static_cast<double>(frames.size()) / 30.0;
                image = animatedImage(std::move(frames), duration);
            }
        }
        if (image) {
            auto& named = cache();
            MutexLock lock(named.mutex);
            named.value.keep(key, image);
        }
        return image;
    } catch (...) {
        return nullptr;
    }
}

ImagePtr Image::animatedImageNamed(const std::string& name, double duration) {
    if (!isSafeName(name)) {
        return nullptr;
    }
    try {
        auto frames = loadFrames(imagesFolder(), baseName(name));
        return frames.empty() ? nullptr : animatedImage(std::move(frames), duration);
    } catch (...) {
        return nullptr;
    }
}

void Image::clearNamedCache() {
    auto& named = cache();
    MutexLock lock(named.mutex);
    named.value.clear();
}

std::string Image::nameOf(const Image& image) {
    auto& named = cache();
    MutexLock lock(named.mutex);
    return named.value.nameOf(&image.pixels());
}

std::size_t Image::namedCacheBytes() {
    auto& named = cache();
    MutexLock lock(named.mutex);
    return named.value.bytes();
}

} // namespace kit
