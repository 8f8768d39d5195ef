#pragma once
// kit::Image: an immutable picture, shared by std::shared_ptr<Image>.
//
// Pixels: one std::uint32_t per pixel, 0xAARRGGBB in the machine's byte order, red, green and blue
// premultiplied by alpha, rows top to bottom, stride exactly width * 4 bytes: the memory layout of
// Cairo's ARGB32 image surfaces, so the renderer can wrap the pixels without converting.
//
// Size: an image has a scale (pixels per point); its size in points is pixels / scale.
// Cap insets (points) make an image resizable: drawn into a larger rectangle, the corners keep
// their size and the edges and middle stretch or tile. An animated image holds its frames and a
// duration; its own pixels are those of the first frame.
//
// Every operation that can fail (bad bytes, missing files, empty results) answers null; none throws.

#include "kit/foundation/Object.h"
#include "kit/foundation/Value.h"
#include "kit/graphics/Color.h"
#include "kit/graphics/Geometry.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kit {

enum class ImageRenderingMode { Automatic, AlwaysOriginal, AlwaysTemplate };
enum class ImageResizingMode { Tile, Stretch };

class Image;
struct ImageAccess;
using ImagePtr = std::shared_ptr<Image>;

class Image : public Object {
public:
    // The largest side accepted from decoders and factories, in pixels.
    static constexpr int maxDimension = 16384;
    // The most pixels a decoded picture gets: 4096 x 4096, several times what the largest screen
    // shows, zoom included. A larger JPEG is decoded at a smaller scale; a larger PNG is refused.
    static constexpr long long maxDecodedPixels = 4096LL * 4096;

    // pixels must hold width * height values in the layout described above; answers null when it
    // does not, or for a non-positive or oversized width or height or a scale that is not positive.
    static ImagePtr fromPixels(int width, int height, std::vector<std::uint32_t> pixels, double scale = 1);
    // A picture of size points at scale filled with colour (a pattern colour is tiled).
    static ImagePtr imageWithColor(const Color& color, Size size = {1, 1}, double scale = 1);

    // PNG or JPEG bytes (recognised by their signature), turned upright as a JPEG's orientation
    // tag says. Bytes that stop short give null, as do pictures too large (see maxDecodedPixels).
    static ImagePtr decode(const Data& bytes, double scale = 1);
    // A file decoded as above; a name ending in "@2x" or "@3x" (before the extension) gives that
    // scale. No caching. Nothing of a file that checkFile does not take is read.
    static ImagePtr fromFile(const std::filesystem::path& path);

    // What a picture file is, told before it is read from its size and the few bytes of its
    // header: a regular file of at most kLargestFileBytes, a PNG or a JPEG by its signature, whose
    // header gives a size the decoder takes (a PNG of at most maxDecodedPixels, a JPEG, decoded at
    // a smaller scale when larger, of at most kLargestFilePixels). A phone's photo fits.
    enum class FileCheck { Picture, NotAPicture, TooLargeFile, TooManyPixels };
    static constexpr std::uintmax_t kLargestFileBytes = std::uintmax_t{20} << 20;
    static constexpr long long kLargestFilePixels = 100'000'000;
    static FileCheck checkFile(const std::filesystem::path& path);

    // An image of the bundle's images folder, cached in memory. "name", "name.png" and "name.jpg"
    // find the same picture; the files tried are name@2x, name, name@3x, each as .png, then .jpg,
    // then .jpeg. A name ending in @2x or @3x asks for exactly that file and scale. When no file
    // is found, numbered frames name0 (or name1), name1, ... make an animated image (1/30 s a
    // frame). Names that leave the folder ("..", absolute paths) find nothing.
    static ImagePtr named(const std::string& name);
    // The name the picture was found under by named (without its extension), also for a copy
    // sharing its pixels (other insets or rendering mode), while the picture lives; "" for a
    // picture not found by name. Tests name the pictures a screen draws by it.
    static std::string nameOf(const Image& image);
    // Frames name0 (or name1), name1, ... as one animated image of the given duration.
    static ImagePtr animatedImageNamed(const std::string& name, double duration);
    // Forgets the cached named images.
    static void clearNamedCache();
    // The named images' cache keeps at most this many bytes of decoded pixels (4 a pixel, every
    // frame of an animated image): past it the least recently asked for leave first, except the
    // newest, which is being shown. A picture still on screen stays alive with its view, and asked
    // for again it is found there instead of being read a second time. The bound holds the icons
    // and bar backgrounds the screens share.
    static constexpr std::size_t kNamedCacheBytes = std::size_t{4} << 20;
    // A picture of more decoded bytes than this (a screen's background, a banner, the placeholder
    // a banner shows until its download arrives) belongs to the screens showing it: the bound does
    // not keep it, it lives as long as a view holds it (found there when asked for meanwhile) and
    // is read anew once none does. Kept, one of them would push out dozens of the shared icons,
    // and a placeholder would stay decoded long after the picture that replaced it.
    static constexpr std::size_t kNamedCacheLargestBytes = kNamedCacheBytes / 8;
    // The decoded bytes the cache holds now.
    static std::size_t namedCacheBytes();

    // frames must be non-empty (null frames are skipped); the result has the first frame's
    // pixels, scale and size.
    static ImagePtr animatedImage(std::vector<ImagePtr> frames, double duration);

    int pixelWidth() const { return width_; }
    int pixelHeight() const { return height_; }
    double scale() const { return scale_; }
    Size size() const { return {width_ / scale_, height_ / scale_}; }

    const std::vector<std::uint32_t>& pixels() const { return *pixels_; }
    // The premultiplied value at (x, y); 0 outside the picture.
    std::uint32_t pixel(int x, int y) const;
    // The colour at (x, y), not premultiplied; clear outside the picture.
    Color colorAt(int x, int y) const;
    bool hasTransparency() const;

    const EdgeInsets& capInsets() const { return capInsets_; }
    ImageResizingMode resizingMode() const { return resizingMode_; }
    bool isResizable() const { return !capInsets_.isZero(); }
    ImageRenderingMode renderingMode() const { return renderingMode_; }
    const std::vector<ImagePtr>& images() const { return frames_; }
    double duration() const { return duration_; }
    bool isAnimated() const { return !frames_.empty(); }

    // Copies sharing the pixels, with other insets (points) or rendering mode.
    ImagePtr resizableImage(const EdgeInsets& capInsets,
                            ImageResizingMode mode = ImageResizingMode::Tile) const;
    // The older form, stretched: left/top caps, and right/bottom caps that leave a one-point
    // middle (width - left - 1, height - top - 1); a zero cap makes that whole direction stretch.
    ImagePtr stretchableImage(int leftCapWidth, int topCapHeight) const;
    ImagePtr withRenderingMode(ImageRenderingMode mode) const;

    // Encoded bytes; empty on failure. JPEG has no alpha: transparent parts come out black (the
    // premultiplied colour). quality is 0..1 (clamped).
    Data pngData() const;
    Data jpegData(double quality) const;

    // The whole picture drawn into size points at scale (proportions not kept).
    ImagePtr scaledToSize(Size size, double scale = 1) const;
    // The part inside rect, in pixels (clipped to the picture; null when nothing is left).
    ImagePtr cropped(const Rect& pixelRect) const;
    // This picture seen through mask, which is stretched to this picture's size. A mask with
    // transparency lets this picture through where it is opaque (its alpha); an opaque mask lets
    // it through where it is light (its grey level), as a grey mask image does on the platform.
    ImagePtr masked(const Image& mask) const;
    // A Gaussian blur; radius is the standard deviation in pixels. With expand the picture grows by
    // the blur's reach (ceil(3 * radius) pixels) on every side so the edges fade out; without it
    // the size stays and the edges blur against themselves.
    ImagePtr blurred(double radius, bool expand = false) const;
    // The same pixels with another scale (null for a scale that is not positive).
    ImagePtr withScale(double scale) const;

    // Use the factories; public only for std::make_shared.
    struct Parts;
    explicit Image(Parts parts);

private:
    friend struct ImageAccess;

    std::shared_ptr<const std::vector<std::uint32_t>> pixels_;
    int width_ = 0;
    int height_ = 0;
    double scale_ = 1;
    EdgeInsets capInsets_;
    ImageResizingMode resizingMode_ = ImageResizingMode::Tile;
    ImageRenderingMode renderingMode_ = ImageRenderingMode::Automatic;
    std::vector<ImagePtr> frames_;
    double duration_ = 0;
};

struct Image::Parts {
    std::shared_ptr<const std::vector<std::uint32_t>> pixels;
    int width = 0;
    int height = 0;
    double scale = 1;
    EdgeInsets capInsets;
    ImageResizingMode resizingMode = ImageResizingMode::Tile;
    ImageRenderingMode renderingMode = ImageRenderingMode::Automatic;
    std::vector<ImagePtr> frames;
    double duration = 0;
};

} // namespace kit
