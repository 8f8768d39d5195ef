/*
 * Makes, checks and transforms pictures whose pixels sit in one shared, read-only vector. Bytes
 * from files pass a cheap header check, then a decoder, and end in fromPixels, which tests sizes
 * and scale before a picture is made. Operations that change only a picture's attributes copy its
 * Parts and share the vector; those that change pixels fill a fresh vector or draw on a Canvas.
 * The imagesupport helpers wrap pixels as Cairo surfaces, copy them back and blur them, with a
 * table in each thread remembering which vectors are opaque. Exceptions caught on the way become
 * null or empty results.
 */
#include "kit/graphics/Image.h"

#include "kit/graphics/Canvas.h"
#include "kit/graphics/internal/ImageSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <unordered_map>
#include <utility>

namespace kit {

namespace is = imagesupport;

namespace {

// A second limit beside the one on each side: 16384 x 4096 is exactly this many pixels and passes,
// while 16384 x 16384 has allowed sides but is refused.
constexpr long long maxPixels = 64LL * 1024 * 1024;

// Turns an exception from the allocation into null, so callers need only test the pointer.
ImagePtr makeImage(Image::Parts parts) {
    try {
        return std::make_shared<Image>(std::move(parts));
    } catch (...) {
        return nullptr;
    }
}

// The starting point for every copy that shares pixels: the caller changes one or two fields and
// hands the rest on. A field added to Parts has to be copied here too, or such copies silently
// fall back to its default.
Image::Parts partsOf(const Image& image) {
    Image::Parts parts;
    parts.pixels = ImageAccess::storage(image);
    parts.width = image.pixelWidth();
    parts.height = image.pixelHeight();
    parts.scale = image.scale();
    parts.capInsets = image.capInsets();
    parts.resizingMode = image.resizingMode();
    parts.renderingMode = image.renderingMode();
    parts.frames = image.images();
    parts.duration = image.duration();
    return parts;
}

// The scale a file name asks for: "name@2x.png" is 2, "name@3x" is 3, anything else 1.
double scaleOfFileName(const std::filesystem::path& path) {
    std::string stem = path.stem().string();
    // The size must exceed three, so a file called just "@2x.png" has no name before the suffix
    // and counts as scale 1.
    if (stem.size() > 3 && stem.compare(stem.size() - 3, 3, "@2x") == 0) {
        return 2;
    }
    if (stem.size() > 3 && stem.compare(stem.size() - 3, 3, "@3x") == 0) {
        return 3;
    }
    return 1;
}

// Cairo calls this when the surface goes. It deletes the heap-held shared_ptr, which gives up one
// reference; the pixels themselves go only if that was the last.
void destroyStorage(void* data) {
    delete static_cast<std::shared_ptr<const std::vector<std::uint32_t>>*>(data);
}

// Cairo tells user data apart by the key's address, so the contents do not matter, but the object
// must stay at one place for the whole run.
const cairo_user_data_key_t storageKey{};

} // namespace

// ---- internal helpers

namespace imagesupport {

// Takes long long so that callers can pass sums not yet known to fit an int. The sides are tested
// first, which keeps the product from overflowing.
bool validDimensions(long long width, long long height) {
    return width > 0 && height > 0 && width <= Image::maxDimension && height <= Image::maxDimension &&
           width * height <= maxPixels;
}

namespace {

// Whether pictures' pixels are all opaque, worked out once for each picture a thread draws. The
// answer is kept with the pixels' address while they live: pixels gone never lend theirs to newer
// ones at the same address.
class Opacity {
public:
    // One table a thread, so lookups need no lock; a picture drawn by two threads is scanned once
    // in each.
    static Opacity& forThread() {
        thread_local Opacity table;
        return table;
    }

    bool of(const std::shared_ptr<const std::vector<std::uint32_t>>& pixels) {
        // all_of would call an empty vector opaque, so that case is answered before the scan.
        if (!pixels || pixels->empty()) {
            return false;
        }
        if (auto it = known_.find(pixels.get()); it != known_.end() && !it->second.pixels.expired()) {
            return it->second.opaque;
        }
        // A full table first drops the entries whose pixels are gone. If 1024 living ones remain
        // it is emptied altogether, which costs only new scans, never a wrong answer.
        if (known_.size() >= kKept) {
            std::erase_if(known_, [](const auto& entry) { return entry.second.pixels.expired(); });
            if (known_.size() >= kKept) {
                known_.clear();
            }
        }
        const bool opaque =
            std::all_of(pixels->begin(), pixels->end(), [](std::uint32_t p) { return (p >> 24) == 0xFF; });
        // An expired entry may still sit under this address. Assigning replaces it, where a plain
        // insert would keep the old answer.
        known_.insert_or_assign(pixels.get(), Known{pixels, opaque});
        return opaque;
    }

private:
    static constexpr std::size_t kKept = 1024;
    struct Known {
        // Weak, so that remembering an answer does not keep a picture's pixels in memory.
        std::weak_ptr<const std::vector<std::uint32_t>> pixels;
        bool opaque = false;
    };
    std::unordered_map<const void*, Known> known_;
};

} // namespace

// Keyed by the pixel storage, not the Image, so copies with other insets, scale or rendering mode
// share one answer.
bool isOpaque(const Image& image) {
    return Opacity::forThread().of(ImageAccess::storage(image));
}

// The caller owns the returned surface and must destroy it. The surface may outlive the image, as
// it holds its own reference to the pixels.
cairo_surface_t* newSurface(const Image& image) {
    const auto& storage = ImageAccess::storage(image);
    // Cairo only reads a source surface, the cast does not lead to writes. An opaque picture is
    // handed over without alpha (the same bytes): Cairo then copies it over what is below instead
    // of blending every pixel.
    auto* data = reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(storage->data()));
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(data, isOpaque(image) ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32,
                                            image.pixelWidth(), image.pixelHeight(), image.pixelWidth() * 4);
    // Cairo does not copy the data it is given, so a shared_ptr travels with the surface and keeps
    // the vector alive until destroyStorage runs.
    cairo_surface_set_user_data(
        surface, &storageKey, new std::shared_ptr<const std::vector<std::uint32_t>>(storage), destroyStorage);
    return surface;
}

namespace {

// count zeros, as a range: a vector built from it is cleared by this file's own code. Its
// copying loop, instantiated for a type of this file alone, is compiled here, optimised in the
// test build; a vector sized with resize calls std::fill, which the unoptimised programs and
// libraries also export, and their copy is the one a shared library's call reaches.
struct Zeros {
    using iterator_category = std::random_access_iterator_tag;
    using value_type = std::uint32_t;
    using difference_type = std::ptrdiff_t;
    using pointer = const std::uint32_t*;
    using reference = std::uint32_t;

    std::ptrdiff_t at = 0;

    std::uint32_t operator*() const { return 0; }
    Zeros& operator++() {
        ++at;
        return *this;
    }
    Zeros operator++(int) {
        Zeros before = *this;
        ++at;
        return before;
    }
    // With the random access tag the vector takes this difference as its length before allocating:
    // from Zeros{0} to Zeros{6} makes six pixels in one allocation.
    friend std::ptrdiff_t operator-(const Zeros& a, const Zeros& b) { return a.at - b.at; }
    friend bool operator==(const Zeros& a, const Zeros& b) { return a.at == b.at; }
};

} // namespace

Pixels clearedPixels(std::size_t count) {
    return Pixels(Zeros{0}, Zeros{static_cast<std::ptrdiff_t>(count)});
}

Pixels copyPixels(cairo_surface_t* surface) {
    // Drawing still pending in Cairo must reach memory before the bytes are read directly.
    cairo_surface_flush(surface);
    int w = cairo_image_surface_get_width(surface);
    int h = cairo_image_surface_get_height(surface);
    int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    Pixels out;
    if (!data || w <= 0 || h <= 0) {
        return out;
    }
    // Appended row by row into reserved room: every pixel is written once, none zeroed first.
    out.reserve(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y) {
        // Rows are found by the surface's stride in bytes, which may be more than w * 4. Only w
        // pixels of each are taken, so the result is packed without padding.
        const auto* row =
            reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        out.insert(out.end(), row, row + w);
    }
    return out;
}

namespace {

// Box sizes whose three passes approximate a Gaussian of sigma.
void boxSizes(double sigma, int sizes[3]) {
    // For sigma 2 the ideal width is sqrt(17), about 4.12, so lower is 3 and upper 5. mIdeal is
    // -24 / -16 = 1.5, m rounds to 2, and the passes are 3, 3 and 5 wide.
    constexpr int n = 3;
    double ideal = std::sqrt(12 * sigma * sigma / n + 1);
    int lower = static_cast<int>(std::floor(ideal));
    // Only an odd box has a middle pixel; an even one would shift the picture by half a pixel. It
    // also makes blur's radius, (size - 1) / 2, exact.
    if (lower % 2 == 0) {
        --lower;
    }
    int upper = lower + 2;
    double mIdeal = (12 * sigma * sigma - n * lower * lower - 4 * n * lower - 3 * n) / (-4.0 * lower - 4);
    int m = static_cast<int>(std::lround(mIdeal));
    for (int i = 0; i < n; ++i) {
        sizes[i] = i < m ? lower : upper;
    }
}

// One box pass over `count` values at src[i * step], written to dst likewise; edges clamp.
void boxLine(const std::uint32_t* src, std::uint32_t* dst, int count, std::ptrdiff_t step, int radius) {
    // A box of size 1 changes nothing, yet the values must still be copied, since the next step
    // reads them from dst. Sigma 1 gives sizes 1, 1 and 3, so this does happen.
    if (radius <= 0) {
        for (int i = 0; i < count; ++i) {
            dst[i * step] = src[i * step];
        }
        return;
    }
    const unsigned window = static_cast<unsigned>(2 * radius + 1);
    // Positions outside the line read its first or last value, so the window always holds the same
    // number of values and the divisor never changes.
    auto at = [&](int i) { return src[std::clamp(i, 0, count - 1) * step]; };
    unsigned sum[4] = {0, 0, 0, 0};
    for (int i = -radius; i <= radius; ++i) {
        std::uint32_t p = at(i);
        for (int c = 0; c < 4; ++c) {
            sum[c] += (p >> (c * 8)) & 0xFF;
        }
    }
    // Radius 1 over 0, 0, 90, 0 gives 0, 30, 30, 30. Adding half the window rounds to nearest. The
    // four channels get equal weights and rounding, so a colour that was not above its alpha stays
    // so.
    for (int i = 0; i < count; ++i) {
        std::uint32_t out = 0;
        for (int c = 0; c < 4; ++c) {
            out |= ((sum[c] + window / 2) / window) << (c * 8);
        }
        dst[i * step] = out;
        std::uint32_t add = at(i + radius + 1), sub = at(i - radius);
        for (int c = 0; c < 4; ++c) {
            sum[c] += ((add >> (c * 8)) & 0xFF);
            sum[c] -= ((sub >> (c * 8)) & 0xFF);
        }
    }
}

} // namespace

void blur(std::uint32_t* pixels, int width, int height, double sigma) {
    // Written as a negation so that NaN is turned away along with small values.
    if (!(sigma >= 0.5) || width <= 0 || height <= 0) {
        return;
    }
    // Bounds the boxes to about 4000 pixels, which keeps the channel sums far within 32 bits.
    sigma = std::min(sigma, 2000.0);
    int sizes[3];
    boxSizes(sigma, sizes);
    std::vector<std::uint32_t> temp(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // Each round blurs rows into temp and columns back into pixels. The two steps give a square
    // box, neither reads what it writes, and the result ends where the caller expects it.
    for (int size : sizes) {
        int radius = (size - 1) / 2;
        for (int y = 0; y < height; ++y) {
            std::ptrdiff_t row = static_cast<std::ptrdiff_t>(y) * width;
            boxLine(pixels + row, temp.data() + row, width, 1, radius);
        }
        for (int x = 0; x < width; ++x) {
            // A column is a line whose neighbouring values lie width apart, hence the step.
            boxLine(temp.data() + x, pixels + x, height, width, radius);
        }
    }
}

} // namespace imagesupport

// ---- Image

Image::Image(Parts parts)
    : pixels_(std::move(parts.pixels)), width_(parts.width), height_(parts.height), scale_(parts.scale),
      capInsets_(parts.capInsets), resizingMode_(parts.resizingMode), renderingMode_(parts.renderingMode),
      frames_(std::move(parts.frames)), duration_(parts.duration) {}

ImagePtr Image::fromPixels(int width, int height, std::vector<std::uint32_t> pixels, double scale) {
    // The dimensions come first, so the casts in the size comparison only see positive values.
    // !(scale > 0) also catches NaN, and isfinite catches infinity.
    if (!is::validDimensions(width, height) || !(scale > 0) || !std::isfinite(scale) ||
        pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        return nullptr;
    }
    try {
        Parts parts;
        parts.pixels = std::make_shared<const std::vector<std::uint32_t>>(std::move(pixels));
        parts.width = width;
        parts.height = height;
        parts.scale = scale;
        return makeImage(std::move(parts));
    } catch (...) {
        return nullptr;
    }
}

ImagePtr Image::imageWithColor(const Color& color, Size size, double scale) {
    Canvas canvas(size, scale);
    canvas.setFillColor(color);
    canvas.fillRect({0, 0, size.width, size.height});
    return canvas.takeImage();
}

ImagePtr Image::decode(const Data& bytes, double scale) {
    if (!(scale > 0) || !std::isfinite(scale)) {
        return nullptr;
    }
    try {
        is::Pixels pixels;
        int w = 0, h = 0;
        bool ok = false;
        // The length is tested before any byte is indexed. Bytes matching neither signature leave
        // ok false and end like a failed decode.
        if (bytes.size() >= 8 && bytes[0] == 0x89 && bytes[1] == 'P' && bytes[2] == 'N' && bytes[3] == 'G') {
            ok = is::decodePng(bytes.data(), bytes.size(), pixels, w, h);
        } else if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) {
            ok = is::decodeJpeg(bytes.data(), bytes.size(), pixels, w, h);
        }
        if (!ok) {
            return nullptr;
        }
        return fromPixels(w, h, std::move(pixels), scale);
    } catch (...) {
        return nullptr;
    }
}

namespace {

// Reads up to four bytes, most significant first: 0x01 0x40 gives 320.
std::uint32_t bigEndian(const unsigned char* at, int bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        value = value << 8 | at[i];
    }
    return value;
}

// A JPEG's size from its frame header, walking the segments before it (their bodies skipped, not
// read), within the first few megabytes; nothing when there is none.
std::optional<std::pair<std::uint32_t, std::uint32_t>> jpegSize(std::ifstream& in) {
    constexpr std::streamoff kSearched = std::streamoff{4} << 20;
    // Skips the two-byte start marker, which checkFile has already matched.
    in.seekg(2);
    unsigned char marker[4];
    while (in && in.tellg() < kSearched) {
        int c = in.get();
        if (c != 0xFF) {
            return std::nullopt;
        }
        // Fill bytes before a marker.
        while ((c = in.get()) == 0xFF) {
        }
        if (c == EOF || c == 0xD9 || c == 0xDA) {
            return std::nullopt; // the end, or the picture's data, before any frame header
        }
        if (c == 0x01 || (c >= 0xD0 && c <= 0xD7)) {
            continue; // markers without a body
        }
        if (!in.read(reinterpret_cast<char*>(marker), 2)) {
            return std::nullopt;
        }
        // A segment's length counts its own two bytes, so less than 2 cannot be right, and the
        // skip below moves by length - 2.
        const std::uint32_t length = bigEndian(marker, 2);
        if (length < 2) {
            return std::nullopt;
        }
        // C0 to CF start a frame, except C4 (Huffman tables), C8 (reserved) and CC (arithmetic
        // coding settings).
        const bool frame = c >= 0xC0 && c <= 0xCF && c != 0xC4 && c != 0xC8 && c != 0xCC;
        if (frame) {
            unsigned char header[5];
            if (length < 7 || !in.read(reinterpret_cast<char*>(header), 5)) {
                return std::nullopt;
            }
            // The five bytes are precision, height, then width, and the pair is given width first:
            // 08 04 38 07 80 becomes 1920 x 1080.
            return std::make_pair(bigEndian(header + 3, 2), bigEndian(header + 1, 2));
        }
        // Seeking past the end is not noticed here; the next read then fails and the walk ends
        // with nothing.
        in.seekg(length - 2, std::ios::cur);
    }
    return std::nullopt;
}

} // namespace

Image::FileCheck Image::checkFile(const std::filesystem::path& path) {
    // The error_code overloads report a missing or unreadable path as a value instead of throwing.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        return FileCheck::NotAPicture;
    }
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        return FileCheck::NotAPicture;
    }
    if (size > kLargestFileBytes) {
        return FileCheck::TooLargeFile;
    }
    std::ifstream in(path, std::ios::binary);
    // Just enough for a PNG's size: 8 bytes of signature, 4 of chunk length, 4 of chunk type, then
    // 4 each of width and height.
    unsigned char head[24] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    const auto read = static_cast<std::size_t>(in.gcount());
    std::optional<std::pair<std::uint32_t, std::uint32_t>> dimensions;
    // The JPEG limit stands unless the PNG branch lowers it.
    long long most = kLargestFilePixels;
    static constexpr unsigned char kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (read == sizeof head && std::equal(std::begin(kPng), std::end(kPng), head) &&
        bigEndian(head + 12, 4) == bigEndian(reinterpret_cast<const unsigned char*>("IHDR"), 4)) {
        dimensions = std::make_pair(bigEndian(head + 16, 4), bigEndian(head + 20, 4));
        most = maxDecodedPixels;
    } else if (read >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) {
        // A file shorter than 24 bytes has left the stream failed, and jpegSize could not seek
        // until that is cleared.
        in.clear();
        dimensions = jpegSize(in);
    }
    if (!dimensions || dimensions->first == 0 || dimensions->second == 0) {
        return FileCheck::NotAPicture;
    }
    // Both sides come from the file and may use all 32 bits, so they are multiplied in 64. Only
    // the product is judged here; a single side that is too long is refused later by fromPixels.
    const auto pixels = static_cast<unsigned long long>(dimensions->first) * dimensions->second;
    return pixels > static_cast<unsigned long long>(most) ? FileCheck::TooManyPixels : FileCheck::Picture;
}

ImagePtr Image::fromFile(const std::filesystem::path& path) {
    try {
        if (checkFile(path) != FileCheck::Picture) {
            return nullptr;
        }
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            return nullptr;
        }
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        Data bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return decode(bytes, scaleOfFileName(path));
    } catch (...) {
        return nullptr;
    }
}

ImagePtr Image::animatedImage(std::vector<ImagePtr> frames, double duration) {
    // Null frames go first, as front() is dereferenced below and the frames are kept for drawing.
    std::erase(frames, nullptr);
    if (frames.empty()) {
        return nullptr;
    }
    // Taken before the frames are moved away. Scale, resizing mode and rendering mode come from
    // the first frame; its insets and any frames of its own are replaced.
    Parts parts = partsOf(*frames.front());
    parts.capInsets = {};
    parts.frames = std::move(frames);
    // A negative, infinite or NaN duration is stored as 0, so readers of duration() never meet
    // one.
    parts.duration = std::isfinite(duration) && duration > 0 ? duration : 0;
    return makeImage(std::move(parts));
}

std::uint32_t Image::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return 0;
    }
    return (*pixels_)[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                      static_cast<std::size_t>(x)];
}

Color Image::colorAt(int x, int y) const {
    unsigned r, g, b, a;
    is::unpremultiply(pixel(x, y), r, g, b, a);
    return {r / 255.0, g / 255.0, b / 255.0, a / 255.0};
}

// Scans the pixels at every call, stopping at the first that is not opaque; is::isOpaque remembers
// its answer instead.
bool Image::hasTransparency() const {
    return std::any_of(pixels_->begin(), pixels_->end(), [](std::uint32_t p) { return (p >> 24) != 0xFF; });
}

ImagePtr Image::resizableImage(const EdgeInsets& capInsets, ImageResizingMode mode) const {
    Parts parts = partsOf(*this);
    // Negative, infinite and NaN insets become 0. Insets larger than the picture are kept as they
    // are.
    auto clean = [](double v) { return std::isfinite(v) && v > 0 ? v : 0.0; };
    parts.capInsets = {clean(capInsets.top), clean(capInsets.left), clean(capInsets.bottom),
                       clean(capInsets.right)};
    parts.resizingMode = mode;
    return makeImage(std::move(parts));
}

ImagePtr Image::stretchableImage(int leftCapWidth, int topCapHeight) const {
    Size s = size();
    EdgeInsets caps;
    if (leftCapWidth > 0) {
        // For a picture 21 points wide, a left cap of 10 gives a right cap of 10 and a one-point
        // middle. At 8 points wide the right cap would be negative and is held at 0.
        caps.left = leftCapWidth;
        caps.right = std::max(0.0, s.width - leftCapWidth - 1);
    }
    if (topCapHeight > 0) {
        caps.top = topCapHeight;
        caps.bottom = std::max(0.0, s.height - topCapHeight - 1);
    }
    return resizableImage(caps, ImageResizingMode::Stretch);
}

ImagePtr Image::withRenderingMode(ImageRenderingMode mode) const {
    Parts parts = partsOf(*this);
    parts.renderingMode = mode;
    return makeImage(std::move(parts));
}

// Changes the size in points, not the pixels: 200 pixels are 200 points at scale 1 and 100 at
// scale 2. Insets keep their value in points, and the frames of an animated image keep their own
// scale.
ImagePtr Image::withScale(double scale) const {
    if (!(scale > 0) || !std::isfinite(scale)) {
        return nullptr;
    }
    Parts parts = partsOf(*this);
    parts.scale = scale;
    return makeImage(std::move(parts));
}

Data Image::pngData() const {
    try {
        return is::encodePng(*pixels_, width_, height_);
    } catch (...) {
        return {};
    }
}

Data Image::jpegData(double quality) const {
    // clamp lets NaN through, and rounding NaN to an integer has no defined result.
    if (std::isnan(quality)) {
        quality = 0;
    }
    // Quality 0.856 becomes 86. Zero is raised to 1 in the call below, so the encoder is given 1
    // to 100.
    int q = static_cast<int>(std::lround(std::clamp(quality, 0.0, 1.0) * 100));
    try {
        return is::encodeJpeg(*pixels_, width_, height_, std::max(q, 1));
    } catch (...) {
        return {};
    }
}

ImagePtr Image::scaledToSize(Size size, double scale) const {
    Canvas canvas(size, scale);
    canvas.drawImage(*this, {0, 0, size.width, size.height});
    return canvas.takeImage();
}

ImagePtr Image::cropped(const Rect& pixelRect) const {
    // Brought to whole pixels before clipping, so that rounding cannot carry an edge back outside
    // the picture, where the row copies would read beyond the vector.
    Rect r = pixelRect.standardized().integral().intersection(Rect(0, 0, width_, height_));
    if (r.isEmpty()) {
        return nullptr;
    }
    int x0 = static_cast<int>(r.minX()), y0 = static_cast<int>(r.minY());
    int w = static_cast<int>(r.width()), h = static_cast<int>(r.height());
    try {
        is::Pixels out = is::clearedPixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
        for (int y = 0; y < h; ++y) {
            // In a picture 100 pixels wide, a crop starting at (10, 5) copies its first row from
            // index 510.
            const std::uint32_t* src = pixels_->data() + static_cast<std::ptrdiff_t>(y0 + y) * width_ + x0;
            std::memcpy(out.data() + static_cast<std::ptrdiff_t>(y) * w, src,
                        static_cast<std::size_t>(w) * 4);
        }
        // Only the scale is carried over; insets, modes and frames return to their defaults.
        return fromPixels(w, h, std::move(out), scale_);
    } catch (...) {
        return nullptr;
    }
}

ImagePtr Image::masked(const Image& mask) const {
    try {
        // The mask stretched to this picture's pixels.
        Canvas canvas(Size(width_, height_), 1);
        // Scale 1 matches the canvas, where a point is a pixel, and empty insets make the mask
        // stretch as a whole instead of keeping its corners.
        ImagePtr plain = mask.withScale(1)->resizableImage({});
        if (!plain) {
            return nullptr;
        }
        canvas.drawImage(*plain, Rect(0, 0, width_, height_));
        ImagePtr fitted = canvas.takeImage();
        if (!fitted) {
            return nullptr;
        }
        // Decided once from the mask's own pixels, so one rule holds for the whole picture.
        bool byAlpha = mask.hasTransparency();
        is::Pixels out = is::clearedPixels(pixels_->size());
        std::memcpy(out.data(), pixels_->data(), pixels_->size() * sizeof(std::uint32_t));
        const auto& m = fitted->pixels();
        for (std::size_t i = 0; i < out.size(); ++i) {
            unsigned coverage;
            if (byAlpha) {
                coverage = m[i] >> 24;
            } else {
                unsigned r = (m[i] >> 16) & 0xFF, g = (m[i] >> 8) & 0xFF, b = m[i] & 0xFF;
                // The weights add up to 1000 and 500 rounds to nearest: white gives 255, pure red
                // 76.
                coverage = (r * 299 + g * 587 + b * 114 + 500) / 1000;
            }
            std::uint32_t p = out[i], q = 0;
            for (int c = 0; c < 4; ++c) {
                unsigned v = (p >> (c * 8)) & 0xFF;
                // Alpha is scaled together with the colours, which keeps the pixel premultiplied.
                // A channel of 200 under coverage 128 becomes 100.
                q |= ((v * coverage + 127) / 255) << (c * 8);
            }
            out[i] = q;
        }
        return fromPixels(width_, height_, std::move(out), scale_);
    } catch (...) {
        return nullptr;
    }
}

ImagePtr Image::blurred(double radius, bool expand) const {
    if (!std::isfinite(radius) || radius < 0) {
        radius = 0;
    }
    try {
        int pad = expand ? static_cast<int>(std::ceil(3 * radius)) : 0;
        // Summed in long long, so the padded size can be checked before it is narrowed to int.
        long long w = width_ + 2LL * pad, h = height_ + 2LL * pad;
        if (!is::validDimensions(w, h)) {
            return nullptr;
        }
        is::Pixels out = is::clearedPixels(static_cast<std::size_t>(w * h));
        for (int y = 0; y < height_; ++y) {
            const std::uint32_t* src = pixels_->data() + static_cast<std::ptrdiff_t>(y) * width_;
            // Places the picture pad pixels in from the top and left, leaving a transparent
            // border. With radius 1, a 10 x 10 picture becomes 16 x 16 and its first pixel lands
            // at index 3 * 16 + 3 = 51.
            std::memcpy(out.data() + static_cast<std::ptrdiff_t>(y + pad) * w + pad, src,
                        static_cast<std::size_t>(width_) * 4);
        }
        // A radius below 0.5 leaves the pixels as they are, though expand still adds its border:
        // 0.4 gives two pixels a side.
        is::blur(out.data(), static_cast<int>(w), static_cast<int>(h), radius);
        return fromPixels(static_cast<int>(w), static_cast<int>(h), std::move(out), scale_);
    } catch (...) {
        return nullptr;
    }
}

} // namespace kit
