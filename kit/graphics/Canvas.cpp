#include "kit/graphics/Canvas.h"

#include "kit/graphics/internal/ImageSupport.h"
#include "kit/graphics/internal/PangoSupport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>

#include <cairo.h>
#include <pango/pangocairo.h>

namespace kit {

namespace is = imagesupport;
namespace ps = pangosupport;

namespace {

bool finite(double v) {
    return std::isfinite(v);
}
bool finite(Point p) {
    return finite(p.x) && finite(p.y);
}
bool finite(const Rect& r) {
    return finite(r.origin) && finite(r.size.width) && finite(r.size.height);
}

struct State {
    Color fill = Color::blackColor();
    Color stroke = Color::blackColor();
    double lineWidth = 1;
    LineCap cap = LineCap::Butt;
    LineJoin join = LineJoin::Miter;
    std::vector<double> dash;
    double dashPhase = 0;
    double alpha = 1;
    bool shadow = false;
    Size shadowOffset;
    double shadowBlur = 0;
    Color shadowColor;
    // A transform that flattened everything (a zero scale): nothing shows until restore.
    bool degenerate = false;
};

void tracePath(cairo_t* cr, const Path& path) {
    cairo_new_path(cr);
    for (const Path::Element& e : path.elements()) {
        switch (e.kind) {
        case Path::Kind::Move:
            if (finite(e.points[0])) {
                cairo_move_to(cr, e.points[0].x, e.points[0].y);
            }
            break;
        case Path::Kind::Line:
            if (finite(e.points[0])) {
                cairo_line_to(cr, e.points[0].x, e.points[0].y);
            }
            break;
        case Path::Kind::Curve:
            if (finite(e.points[0]) && finite(e.points[1]) && finite(e.points[2])) {
                cairo_curve_to(cr, e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y, e.points[2].x,
                               e.points[2].y);
            }
            break;
        case Path::Kind::Arc:
            if (finite(e.points[0]) && finite(e.radius) && finite(e.startAngle) && finite(e.endAngle)) {
                if (e.clockwise) {
                    cairo_arc(cr, e.points[0].x, e.points[0].y, e.radius, e.startAngle, e.endAngle);
                } else {
                    cairo_arc_negative(cr, e.points[0].x, e.points[0].y, e.radius, e.startAngle, e.endAngle);
                }
            }
            break;
        case Path::Kind::Close:
            cairo_close_path(cr);
            break;
        }
    }
}

cairo_fill_rule_t cairoRule(FillRule rule) {
    return rule == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING;
}

void applyStroke(cairo_t* cr, const State& s) {
    cairo_set_line_width(cr, s.lineWidth);
    cairo_set_line_cap(cr, s.cap == LineCap::Round    ? CAIRO_LINE_CAP_ROUND
                           : s.cap == LineCap::Square ? CAIRO_LINE_CAP_SQUARE
                                                      : CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, s.join == LineJoin::Round   ? CAIRO_LINE_JOIN_ROUND
                            : s.join == LineJoin::Bevel ? CAIRO_LINE_JOIN_BEVEL
                                                        : CAIRO_LINE_JOIN_MITER);
    cairo_set_miter_limit(cr, 10);
    cairo_set_dash(cr, s.dash.empty() ? nullptr : s.dash.data(), static_cast<int>(s.dash.size()),
                   s.dashPhase);
}

// A pattern reading the image's pixels so that user rectangle `dest` shows the image's pixel
// rectangle `src` (x, y, w, h in pixels).
cairo_pattern_t* imagePattern(cairo_surface_t* surface, const Rect& dest, const Rect& src,
                              cairo_extend_t extend) {
    // The whole picture is drawn from the surface itself: a part of it goes through a
    // sub-surface, which Cairo composites on a slower road.
    const bool whole = src.x() == 0 && src.y() == 0 &&
                       src.width() == cairo_image_surface_get_width(surface) &&
                       src.height() == cairo_image_surface_get_height(surface);
    cairo_surface_t* part =
        whole ? cairo_surface_reference(surface)
              : cairo_surface_create_for_rectangle(surface, src.x(), src.y(), src.width(), src.height());
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(part);
    cairo_surface_destroy(part);
    cairo_matrix_t m;
    cairo_matrix_init_scale(&m, src.width() / dest.width(), src.height() / dest.height());
    cairo_matrix_translate(&m, -dest.x(), -dest.y());
    cairo_pattern_set_matrix(pattern, &m);
    cairo_pattern_set_extend(pattern, extend);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
    return pattern;
}

// Where a picture drawn into rect lands on the device, when it is drawn upright (no rotation, no
// flip): the rectangle in device pixels, and whether one of its pixels falls on one device pixel.
struct DevicePlacement {
    double x = 0, y = 0, width = 0, height = 0;
    double scaleX = 1, scaleY = 1; // the device scale
    bool pixelForPixel = false;
};

std::optional<DevicePlacement> devicePlacement(cairo_t* cr, const Rect& rect, const Rect& src) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (m.xy != 0 || m.yx != 0 || !(m.xx > 0) || !(m.yy > 0)) {
        return std::nullopt;
    }
    DevicePlacement placed;
    cairo_surface_get_device_scale(cairo_get_group_target(cr), &placed.scaleX, &placed.scaleY);
    const double kx = m.xx * placed.scaleX, ky = m.yy * placed.scaleY;
    placed.x = (m.xx * rect.x() + m.x0) * placed.scaleX;
    placed.y = (m.yy * rect.y() + m.y0) * placed.scaleY;
    placed.width = rect.width() * kx;
    placed.height = rect.height() * ky;
    if (!std::isfinite(placed.x) || !std::isfinite(placed.y) || !std::isfinite(placed.width) ||
        !std::isfinite(placed.height)) {
        return std::nullopt;
    }
    constexpr double kTolerance = 1e-6;
    placed.pixelForPixel = std::abs(placed.width - src.width()) <= kTolerance &&
                           std::abs(placed.height - src.height()) <= kTolerance;
    return placed;
}

// The device rectangle of whole pixels nearest to the placement, in the user space of the
// identity transform (the device scale alone).
Rect wholePixels(const DevicePlacement& placed, double width, double height) {
    return Rect(std::round(placed.x) / placed.scaleX, std::round(placed.y) / placed.scaleY,
                width / placed.scaleX, height / placed.scaleY);
}

// A picture's pixels at a size, as the per-thread surface caches below know them.
struct Key {
    const void* pixels = nullptr;
    int width = 0;
    int height = 0;
    bool operator==(const Key&) const = default;
};

// Pictures drawn again and again at one size other than their own (a list's photos shrunk into
// their cells, frame after frame of a scroll) are scaled once, into a copy of the drawn size
// that later frames copy pixel for pixel. A size is kept the second time a picture is drawn at
// it, so pictures drawn once (or at a new size every frame, as in a zoom) never are. The copies
// are kept per thread within a byte bound, the least recently used leaving first, each tied to
// the picture's pixels so that a picture gone never lends its copy to a newer one at the same
// address.
class ScaledCopies {
public:
    static ScaledCopies& forThread() {
        thread_local ScaledCopies copies;
        return copies;
    }
    ~ScaledCopies() {
        for (Entry& e : entries_) {
            cairo_surface_destroy(e.copy);
        }
    }

    // The picture's pixels scaled to width x height (a new reference), or null when that size
    // is not kept.
    cairo_surface_t* find(const Image& image, cairo_surface_t* source, int width, int height) {
        const auto& storage = ImageAccess::storage(image);
        const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
        if (!storage || width <= 0 || height <= 0 || bytes > kLargestCopy) {
            return nullptr;
        }
        const Key key{storage.get(), width, height};
        // Only the entry found is asked whether its picture is still there: asking every entry
        // on every picture drawn reads each one's count of owners, memory the frame's pixels have
        // pushed out of the caches. Copies of pictures gone are dropped when a copy is made.
        for (std::size_t i = entries_.size(); i-- > 0;) {
            if (entries_[i].key != key) {
                continue;
            }
            if (entries_[i].source.expired()) {
                drop(i);
                break;
            }
            Entry hit = entries_[i];
            entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
            entries_.push_back(hit);
            return cairo_surface_reference(hit.copy);
        }
        // A mark left by a picture gone does not count for a newer one at the same address.
        auto seen = std::find_if(seen_.begin(), seen_.end(),
                                 [&](const Seen& s) { return s.key == key && !s.source.expired(); });
        if (seen == seen_.end()) {
            seen_[next_++ % seen_.size()] = {key, storage};
            return nullptr;
        }
        *seen = Seen{};
        cairo_surface_t* copy = scaled(source, image.pixelWidth(), image.pixelHeight(), width, height);
        if (!copy) {
            return nullptr;
        }
        dropExpired();
        while (!entries_.empty() && bytes_ + bytes > kBound) {
            evictOldest();
        }
        entries_.push_back({key, storage, copy, bytes});
        bytes_ += bytes;
        return cairo_surface_reference(copy);
    }

private:
    static constexpr std::size_t kBound = 4u * 1024u * 1024u;
    static constexpr std::size_t kLargestCopy = 1024u * 1024u;

    struct Seen {
        Key key;
        std::weak_ptr<const std::vector<std::uint32_t>> source;
    };
    struct Entry {
        Key key;
        std::weak_ptr<const std::vector<std::uint32_t>> source;
        cairo_surface_t* copy = nullptr;
        std::size_t bytes = 0;
    };

    static cairo_surface_t* scaled(cairo_surface_t* source, int sw, int sh, int width, int height) {
        // An opaque picture's copy is opaque too: its edges are padded, never faded out.
        cairo_surface_t* copy =
            cairo_image_surface_create(cairo_image_surface_get_format(source), width, height);
        if (cairo_surface_status(copy) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(copy);
            return nullptr;
        }
        cairo_t* c = cairo_create(copy);
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(source);
        cairo_matrix_t m;
        cairo_matrix_init_scale(&m, static_cast<double>(sw) / width, static_cast<double>(sh) / height);
        cairo_pattern_set_matrix(pattern, &m);
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
        cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
        cairo_set_operator(c, CAIRO_OPERATOR_SOURCE);
        cairo_set_source(c, pattern);
        cairo_paint(c);
        cairo_pattern_destroy(pattern);
        cairo_destroy(c);
        cairo_surface_flush(copy);
        return copy;
    }

    void evictOldest() {
        bytes_ -= entries_.front().bytes;
        cairo_surface_destroy(entries_.front().copy);
        entries_.erase(entries_.begin());
    }

    void drop(std::size_t i) {
        bytes_ -= entries_[i].bytes;
        cairo_surface_destroy(entries_[i].copy);
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
    }

    void dropExpired() {
        for (std::size_t i = entries_.size(); i-- > 0;) {
            if (entries_[i].source.expired()) {
                drop(i);
            }
        }
    }

    std::vector<Entry> entries_; // the most recently used last
    std::array<Seen, 64> seen_{};
    std::size_t next_ = 0;
    std::size_t bytes_ = 0;
};

// The surface Cairo reads a picture through, kept per thread for the pictures drawn recently:
// a picture drawn frame after frame would otherwise cost a new surface (and its allocations)
// each time. A kept surface does not keep the picture's pixels alive: it is handed out only
// while the caller holds the picture, and one whose pixels are gone is never handed out again,
// not even to newer pixels at the same address.
class KeptSurfaces {
public:
    static KeptSurfaces& forThread() {
        thread_local KeptSurfaces kept;
        return kept;
    }
    ~KeptSurfaces() {
        for (Entry& e : entries_) {
            cairo_surface_destroy(e.surface);
        }
    }

    // A new reference to the picture's surface.
    cairo_surface_t* surfaceOf(const Image& image) {
        const auto& storage = ImageAccess::storage(image);
        if (!storage) {
            return is::newSurface(image);
        }
        const Key key{storage.get(), image.pixelWidth(), image.pixelHeight()};
        for (std::size_t i = entries_.size(); i-- > 0;) {
            if (entries_[i].key != key) {
                continue;
            }
            Entry hit = entries_[i];
            entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
            if (hit.pixels.expired()) {
                cairo_surface_destroy(hit.surface);
                break;
            }
            entries_.push_back(hit);
            return cairo_surface_reference(hit.surface);
        }
        auto* data = reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(storage->data()));
        cairo_surface_t* surface = cairo_image_surface_create_for_data(
            data, is::isOpaque(image) ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, image.pixelWidth(),
            image.pixelHeight(), image.pixelWidth() * 4);
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
            return surface;
        }
        if (entries_.size() >= kKept) {
            cairo_surface_destroy(entries_.front().surface);
            entries_.erase(entries_.begin());
        }
        entries_.push_back({key, storage, surface});
        return cairo_surface_reference(surface);
    }

private:
    static constexpr std::size_t kKept = 64;
    struct Entry {
        Key key;
        std::weak_ptr<const std::vector<std::uint32_t>> pixels;
        cairo_surface_t* surface = nullptr;
    };
    std::vector<Entry> entries_; // the most recently drawn last
};

// A pattern colour's picture enlarged a whole number of times, as a fill samples it: a bar's
// gradient of one pixel a point, filled frame after frame at two device pixels a point, is
// sampled once into a copy of the device's pixels (kept per thread while the picture lives, at
// most 8 copies and 16 MiB), which the fill then copies pixel for pixel.
class EnlargedPatterns {
public:
    static EnlargedPatterns& forThread() {
        thread_local EnlargedPatterns kept;
        return kept;
    }
    ~EnlargedPatterns() {
        for (Entry& e : entries_) {
            cairo_surface_destroy(e.surface);
        }
    }

    // A new reference to the copy of the picture (held by owner) enlarged kx x ky times, or null.
    cairo_surface_t* copyOf(const std::shared_ptr<Image>& owner, int kx, int ky) {
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            Entry& e = entries_[i];
            if (e.kx == kx && e.ky == ky && !e.image.owner_before(owner) && !owner.owner_before(e.image) &&
                !e.image.expired()) {
                return cairo_surface_reference(e.surface);
            }
        }
        const Image& image = *owner;
        const long w = static_cast<long>(image.pixelWidth()) * kx,
                   h = static_cast<long>(image.pixelHeight()) * ky;
        constexpr long kMostBytes = 16L << 20;
        if (w <= 0 || h <= 0 || w * h * 4 > kMostBytes / 2) {
            return nullptr;
        }
        cairo_surface_t* source = KeptSurfaces::forThread().surfaceOf(image);
        cairo_surface_t* copy = cairo_image_surface_create(cairo_image_surface_get_format(source),
                                                           static_cast<int>(w), static_cast<int>(h));
        cairo_t* c = cairo_create(copy);
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(source);
        cairo_matrix_t m;
        cairo_matrix_init_scale(&m, 1.0 / kx, 1.0 / ky);
        cairo_pattern_set_matrix(pattern, &m);
        // Repeated as the fill tiles it, so its edges are sampled alike.
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
        cairo_set_source(c, pattern);
        cairo_set_operator(c, CAIRO_OPERATOR_SOURCE);
        cairo_paint(c);
        cairo_pattern_destroy(pattern);
        cairo_destroy(c);
        cairo_surface_destroy(source);
        if (cairo_surface_status(copy) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(copy);
            return nullptr;
        }
        const std::size_t bytes = static_cast<std::size_t>(w * h * 4);
        // Copies of pictures gone leave first, then the oldest.
        for (std::size_t i = entries_.size(); i-- > 0;) {
            if (entries_[i].image.expired()) {
                drop(i);
            }
        }
        while (!entries_.empty() &&
               (entries_.size() >= 8 || bytes_ + bytes > static_cast<std::size_t>(kMostBytes))) {
            drop(0);
        }
        entries_.push_back({owner, kx, ky, copy, bytes});
        bytes_ += bytes;
        return cairo_surface_reference(copy);
    }

private:
    struct Entry {
        std::weak_ptr<Image> image;
        int kx, ky;
        cairo_surface_t* surface;
        std::size_t bytes;
    };
    void drop(std::size_t i) {
        cairo_surface_destroy(entries_[i].surface);
        bytes_ -= entries_[i].bytes;
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    std::vector<Entry> entries_;
    std::size_t bytes_ = 0;
};

// How many device pixels one pixel of a pattern's picture covers, when that is 2, 4 or 8 (or 1 one
// way) and the picture's tiles start on whole device pixels (else 0).
std::pair<int, int> wholeEnlargement(cairo_t* cr, const Image& image) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    double sx = 1, sy = 1;
    cairo_surface_get_device_scale(cairo_get_group_target(cr), &sx, &sy);
    if (m.xy != 0 || m.yx != 0 || !(image.scale() > 0)) {
        return {0, 0};
    }
    const double kx = m.xx * sx / image.scale(), ky = m.yy * sy / image.scale();
    const double ox = m.x0 * sx, oy = m.y0 * sy;
    auto whole = [](double v) { return std::isfinite(v) && std::abs(v - std::round(v)) < 1e-9; };
    // Powers of two only: the fill then steps through the picture by exact fractions, as the copy
    // does (a third is rounded, and the two roads round it apart).
    auto power = [](double k) { return k == 1 || k == 2 || k == 4 || k == 8; };
    if (!power(kx) || !power(ky) || (kx == 1 && ky == 1) || !whole(ox) || !whole(oy)) {
        return {0, 0};
    }
    return {static_cast<int>(std::lround(kx)), static_cast<int>(std::lround(ky))};
}

// Sets color as the source (a pattern colour tiles its image from the user origin). Answers the
// alpha still to apply: 1 when it went into the colour.
double setColorSource(cairo_t* cr, const Color& color, double alpha) {
    if (!color.isPattern()) {
        cairo_set_source_rgba(cr, color.red(), color.green(), color.blue(), color.alpha() * alpha);
        return 1;
    }
    const Image& image = *color.pattern();
    if (const auto [kx, ky] = wholeEnlargement(cr, image); kx > 0) {
        if (cairo_surface_t* copy = EnlargedPatterns::forThread().copyOf(color.pattern(), kx, ky)) {
            cairo_pattern_t* pattern = cairo_pattern_create_for_surface(copy);
            cairo_surface_destroy(copy);
            cairo_matrix_t m;
            cairo_matrix_init_scale(&m, image.scale() * kx, image.scale() * ky);
            cairo_pattern_set_matrix(pattern, &m);
            cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
            cairo_set_source(cr, pattern);
            cairo_pattern_destroy(pattern);
            return color.alpha() * alpha;
        }
    }
    cairo_surface_t* surface = KeptSurfaces::forThread().surfaceOf(image);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
    cairo_surface_destroy(surface);
    cairo_matrix_t m;
    cairo_matrix_init_scale(&m, image.scale(), image.scale());
    cairo_pattern_set_matrix(pattern, &m);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    cairo_set_source(cr, pattern);
    cairo_pattern_destroy(pattern);
    return color.alpha() * alpha;
}

// Fills or strokes the current path with color at alpha.
void paintPath(cairo_t* cr, const Color& color, double alpha, bool stroke) {
    bool group = color.isPattern() && color.alpha() * alpha < 1;
    if (group) {
        cairo_push_group(cr);
    }
    double rest = setColorSource(cr, color, alpha);
    if (stroke) {
        cairo_stroke(cr);
    } else {
        cairo_fill(cr);
    }
    if (group) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, rest);
    }
}

int pixelsFor(double points, double scale) {
    double v = points * scale;
    if (!std::isfinite(v) || v <= 0) {
        return 0;
    }
    return static_cast<int>(std::ceil(v - 1e-6));
}

} // namespace

// On a canvas's surface: the pixels it draws into, which live as long as the surface does (a
// window may hold the surface past the canvas, to show what it drew).
const cairo_user_data_key_t kOwnedPixelsKey{};

void deleteOwnedPixels(void* pixels) {
    delete static_cast<is::Pixels*>(pixels);
}

struct Canvas::Impl {
    // The pixels the surface draws into (the surface's own), handed to the picture takeImage
    // makes when nothing else holds the surface.
    is::Pixels* pixels = nullptr;
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    // The surface's references held by the canvas and its context alone.
    unsigned int ownReferences = 0;
    Size size;
    double scale = 1;
    int pw = 0, ph = 0;
    State state;
    std::vector<State> saved;

    ~Impl() {
        if (cr) {
            cairo_destroy(cr);
        }
        if (surface) {
            cairo_surface_destroy(surface);
        }
    }

    cairo_surface_t* newLayer() const {
        cairo_surface_t* layer = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
        cairo_surface_set_device_scale(layer, scale, scale);
        return layer;
    }

    // Runs a drawing operation, with the shadow under it when one is set.
    // Any callable taking the context: a lambda is called as it is, without the allocation a
    // std::function of its captures would cost on every drawing operation.
    template <typename Op> void perform(Op&& op) {
        if (state.degenerate || pw == 0 || ph == 0) {
            return;
        }
        if (!state.shadow) {
            cairo_save(cr);
            op(cr);
            cairo_restore(cr);
            return;
        }
        // Draw into a layer of the same geometry (the canvas's clip applies when compositing).
        cairo_surface_t* layer = newLayer();
        cairo_t* lc = cairo_create(layer);
        cairo_matrix_t m;
        cairo_get_matrix(cr, &m);
        cairo_set_matrix(lc, &m);
        op(lc);
        cairo_destroy(lc);
        cairo_surface_flush(layer);

        is::Pixels shadow = is::copyPixels(layer);
        is::blur(shadow.data(), pw, ph, state.shadowBlur / 2 * scale);
        cairo_surface_t* shadowSurface = cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(shadow.data()), CAIRO_FORMAT_ARGB32, pw, ph, pw * 4);
        cairo_surface_set_device_scale(shadowSurface, scale, scale);

        cairo_save(cr);
        cairo_identity_matrix(cr);
        const Color& sc = state.shadowColor;
        cairo_set_source_rgba(cr, sc.red(), sc.green(), sc.blue(), sc.alpha() * state.alpha);
        cairo_mask_surface(cr, shadowSurface, state.shadowOffset.width, state.shadowOffset.height);
        cairo_set_source_surface(cr, layer, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_surface_destroy(shadowSurface);
        cairo_surface_destroy(layer);
    }

    void fillPath(const Path& path, FillRule rule) {
        perform([&](cairo_t* c) {
            tracePath(c, path);
            cairo_set_fill_rule(c, cairoRule(rule));
            paintPath(c, state.fill, state.alpha, false);
        });
    }

    void strokePath(const Path& path) {
        if (!(state.lineWidth > 0)) {
            return;
        }
        perform([&](cairo_t* c) {
            tracePath(c, path);
            applyStroke(c, state);
            paintPath(c, state.stroke, state.alpha, true);
        });
    }

    void drawImage(cairo_t* c, const Image& image, const Rect& rect, double alpha) {
        // A small picture with nothing to show (the clear pictures bars are given to hide their
        // background or shadow) draws nothing: stretched over a bar it would cost a filtered pass
        // over each of its pixels every frame. Large pictures are not looked through for it.
        constexpr std::size_t kLookedThrough = 256;
        const auto& pixels = image.pixels();
        if (pixels.size() <= kLookedThrough &&
            std::all_of(pixels.begin(), pixels.end(), [](std::uint32_t p) { return (p >> 24) == 0; })) {
            return;
        }
        cairo_surface_t* surface = KeptSurfaces::forThread().surfaceOf(image);
        Size isz = image.size();
        double sc = image.scale();
        // Stretches the pixel rectangle src over dest.
        auto drawPart = [&](const Rect& dest, const Rect& src) {
            if (dest.width() <= 0 || dest.height() <= 0 || src.width() <= 0 || src.height() <= 0) {
                return;
            }
            cairo_pattern_t* pattern = imagePattern(surface, dest, src, CAIRO_EXTEND_PAD);
            cairo_save(c);
            cairo_set_source(c, pattern);
            cairo_rectangle(c, dest.x(), dest.y(), dest.width(), dest.height());
            cairo_clip(c);
            cairo_paint_with_alpha(c, alpha);
            cairo_restore(c);
            cairo_pattern_destroy(pattern);
        };
        if (!image.isResizable()) {
            const Rect whole(0, 0, image.pixelWidth(), image.pixelHeight());
            const auto placed = devicePlacement(c, rect, whole);
            cairo_surface_t* copy = nullptr;
            if (placed && !placed->pixelForPixel) {
                const int width = static_cast<int>(std::round(placed->width));
                const int height = static_cast<int>(std::round(placed->height));
                copy = ScaledCopies::forThread().find(image, surface, width, height);
                if (copy) {
                    cairo_surface_destroy(surface);
                    surface = copy;
                }
            }
            if (placed && (placed->pixelForPixel || copy)) {
                // One pixel to a device pixel, at whole device pixels: at a fraction of a pixel
                // Cairo would filter every pixel through its slow path and blur the edges by half a
                // pixel besides. Drawn in the user space of the device scale alone.
                // The matrix, source and clip set here go with the state perform() restores (an
                // operation always draws between its own save and restore).
                const double width = cairo_image_surface_get_width(surface);
                const double height = cairo_image_surface_get_height(surface);
                cairo_identity_matrix(c);
                const Rect dest = wholePixels(*placed, width, height);
                cairo_pattern_t* pattern =
                    imagePattern(surface, dest, Rect(0, 0, width, height), CAIRO_EXTEND_PAD);
                cairo_set_source(c, pattern);
                cairo_new_path(c);
                cairo_rectangle(c, dest.x(), dest.y(), dest.width(), dest.height());
                if (alpha >= 1) {
                    // Its rectangle filled, on whole device pixels, paints what a clip to it and
                    // a paint would, without making and dropping a clip for every picture.
                    cairo_fill(c);
                } else {
                    cairo_clip(c);
                    cairo_paint_with_alpha(c, alpha);
                }
                cairo_pattern_destroy(pattern);
            } else {
                drawPart(rect, whole);
            }
            cairo_surface_destroy(surface);
            return;
        }
        // Nine parts: corners at their size, edges and middle stretched or tiled.
        EdgeInsets caps = image.capInsets();
        double l = std::min(caps.left, isz.width), r = std::min(caps.right, std::max(0.0, isz.width - l));
        double t = std::min(caps.top, isz.height), b = std::min(caps.bottom, std::max(0.0, isz.height - t));
        double dl = l, dr = r, dt = t, db = b;
        if (dl + dr > rect.width() && dl + dr > 0) {
            double f = rect.width() / (dl + dr);
            dl *= f;
            dr *= f;
        }
        if (dt + db > rect.height() && dt + db > 0) {
            double f = rect.height() / (dt + db);
            dt *= f;
            db *= f;
        }
        double sx[4] = {0, std::round(l * sc), std::round((isz.width - r) * sc),
                        static_cast<double>(image.pixelWidth())};
        double sy[4] = {0, std::round(t * sc), std::round((isz.height - b) * sc),
                        static_cast<double>(image.pixelHeight())};
        double dx[4] = {rect.minX(), rect.minX() + dl, rect.maxX() - dr, rect.maxX()};
        double dy[4] = {rect.minY(), rect.minY() + dt, rect.maxY() - db, rect.maxY()};
        bool tileMode = image.resizingMode() == ImageResizingMode::Tile;
        cairo_save(c);
        cairo_set_antialias(c, CAIRO_ANTIALIAS_NONE);
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col) {
                Rect dest(dx[col], dy[row], dx[col + 1] - dx[col], dy[row + 1] - dy[row]);
                Rect src(sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]);
                bool tiled = tileMode && (row == 1 || col == 1);
                if (tiled) {
                    // Tile along the sides that grow; keep the cap sides mapped exactly.
                    double tw = col == 1 ? src.width() / sc : dest.width();
                    double th = row == 1 ? src.height() / sc : dest.height();
                    if (dest.width() <= 0 || dest.height() <= 0 || src.width() <= 0 || src.height() <= 0) {
                        continue;
                    }
                    cairo_pattern_t* pattern =
                        imagePattern(surface, Rect(dest.x(), dest.y(), tw, th), src, CAIRO_EXTEND_REPEAT);
                    cairo_save(c);
                    cairo_set_source(c, pattern);
                    cairo_rectangle(c, dest.x(), dest.y(), dest.width(), dest.height());
                    cairo_clip(c);
                    cairo_paint_with_alpha(c, alpha);
                    cairo_restore(c);
                    cairo_pattern_destroy(pattern);
                } else {
                    drawPart(dest, src);
                }
            }
        }
        cairo_restore(c);
        cairo_surface_destroy(surface);
    }

    bool drawRuns(cairo_t* c, std::string_view text, const std::vector<std::pair<std::size_t, Font>>& runs,
                  Point origin, const Color& color) {
        ps::drawingContext(c);
        PangoLayout* scratch = nullptr;
        const ps::ShapedLine shaped = ps::shapedRuns(text, runs, scratch);
        const bool drawn = shaped.layout != nullptr;
        if (drawn) {
            double alphaLeft = setColorSource(c, color, state.alpha);
            bool group = alphaLeft < 1;
            if (group) {
                cairo_push_group(c);
                setColorSource(c, color, 1);
            }
            cairo_move_to(c, origin.x, origin.y - shaped.baseline);
            pango_cairo_show_layout(c, shaped.layout);
            if (group) {
                cairo_pop_group_to_source(c);
                cairo_paint_with_alpha(c, alphaLeft);
            }
        }
        if (scratch) {
            g_object_unref(scratch);
        }
        return drawn;
    }

    void drawLines(cairo_t* c, const TextLayout& layout, const Rect& rect, const TextStyle& style) {
        ps::drawingContext(c);
        if (style.lineBreakMode == LineBreakMode::Clip) {
            cairo_rectangle(c, rect.x(), rect.y(), rect.width(), rect.height());
            cairo_clip(c);
        }
        double alphaLeft = setColorSource(c, style.color, state.alpha);
        bool group = alphaLeft < 1;
        if (group) {
            cairo_push_group(c);
            setColorSource(c, style.color, 1);
        }
        for (std::size_t i = 0; i < layout.lines.size(); ++i) {
            const TextLine& line = layout.lines[i];
            if (line.text.empty()) {
                continue;
            }
            double x = rect.minX();
            if (style.alignment == TextAlignment::Center) {
                x = rect.minX() + (rect.width() - line.width) / 2;
            } else if (style.alignment == TextAlignment::Right) {
                x = rect.maxX() - line.width;
            }
            double baseline = rect.minY() + layout.lineTop(i) + layout.metrics.ascender;
            PangoLayout* scratch = nullptr;
            const ps::ShapedLine shaped = ps::shapedLine(line.text, style.font, scratch);
            cairo_move_to(c, x, baseline - shaped.baseline);
            pango_cairo_show_layout(c, shaped.layout);
            if (scratch) {
                g_object_unref(scratch);
            }
        }
        if (group) {
            cairo_pop_group_to_source(c);
            cairo_paint_with_alpha(c, alphaLeft);
        }
    }
};

Canvas::Canvas(Size size, double scale, bool opaque) : impl_(std::make_unique<Impl>()) {
    if (!std::isfinite(scale) || scale <= 0) {
        scale = 1;
    }
    impl_->scale = scale;
    int pw = pixelsFor(size.width, scale), ph = pixelsFor(size.height, scale);
    if (!is::validDimensions(pw, ph)) {
        pw = ph = 0;
    }
    impl_->pw = pw;
    impl_->ph = ph;
    impl_->size = pw > 0 ? size : Size();
    // Rows of 4-byte pixels need no padding: the surface draws straight into the pixels a
    // picture holds.
    if (pw > 0 && cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, pw) == pw * 4) {
        auto owned = std::make_unique<is::Pixels>(
            is::clearedPixels(static_cast<std::size_t>(pw) * static_cast<std::size_t>(ph)));
        cairo_surface_t* surface = cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(owned->data()), CAIRO_FORMAT_ARGB32, pw, ph, pw * 4);
        if (cairo_surface_set_user_data(surface, &kOwnedPixelsKey, owned.get(), deleteOwnedPixels) ==
            CAIRO_STATUS_SUCCESS) {
            impl_->pixels = owned.release();
            impl_->surface = surface;
        } else {
            cairo_surface_destroy(surface);
        }
    }
    if (!impl_->surface) {
        impl_->surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
    }
    cairo_surface_set_device_scale(impl_->surface, scale, scale);
    impl_->cr = cairo_create(impl_->surface);
    impl_->ownReferences = cairo_surface_get_reference_count(impl_->surface);
    if (opaque && pw > 0) {
        cairo_set_source_rgb(impl_->cr, 0, 0, 0);
        cairo_paint(impl_->cr);
    }
}

Canvas::~Canvas() = default;
Canvas::Canvas(Canvas&&) noexcept = default;
Canvas& Canvas::operator=(Canvas&&) noexcept = default;

Size Canvas::size() const {
    return impl_->size;
}
double Canvas::scale() const {
    return impl_->scale;
}
int Canvas::pixelWidth() const {
    return impl_->pw;
}
int Canvas::pixelHeight() const {
    return impl_->ph;
}

ImagePtr Canvas::makeImage() const {
    if (impl_->pw == 0 || impl_->ph == 0) {
        return nullptr;
    }
    try {
        return Image::fromPixels(impl_->pw, impl_->ph, is::copyPixels(impl_->surface), impl_->scale);
    } catch (...) {
        return nullptr;
    }
}

ImagePtr Canvas::takeImage() {
    // Pixels another holder of the surface may still read are copied, not taken.
    if (impl_->pw == 0 || impl_->ph == 0 || !impl_->pixels ||
        cairo_surface_get_reference_count(impl_->surface) != impl_->ownReferences) {
        return makeImage();
    }
    cairo_surface_flush(impl_->surface);
    cairo_destroy(impl_->cr);
    is::Pixels pixels = std::move(*impl_->pixels);
    cairo_surface_finish(impl_->surface);
    cairo_surface_destroy(impl_->surface);
    ImagePtr image;
    try {
        image = Image::fromPixels(impl_->pw, impl_->ph, std::move(pixels), impl_->scale);
    } catch (...) {
    }
    impl_->pixels = nullptr;
    impl_->pw = impl_->ph = 0;
    impl_->size = Size();
    impl_->state = State{};
    impl_->saved.clear();
    impl_->surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 0, 0);
    cairo_surface_set_device_scale(impl_->surface, impl_->scale, impl_->scale);
    impl_->cr = cairo_create(impl_->surface);
    return image;
}

void* Canvas::nativeContext() const {
    return impl_->cr;
}

void Canvas::save() {
    impl_->saved.push_back(impl_->state);
    cairo_save(impl_->cr);
}

void Canvas::restore() {
    if (impl_->saved.empty()) {
        return;
    }
    impl_->state = std::move(impl_->saved.back());
    impl_->saved.pop_back();
    cairo_restore(impl_->cr);
}

void Canvas::translate(double dx, double dy) {
    concat(AffineTransform::translation(dx, dy));
}

void Canvas::scaleBy(double sx, double sy) {
    concat(AffineTransform::scale(sx, sy));
}

void Canvas::rotate(double angle) {
    if (!std::isfinite(angle)) {
        impl_->state.degenerate = true;
        return;
    }
    concat(AffineTransform::rotation(angle));
}

void Canvas::concat(const AffineTransform& t) {
    bool valid = std::isfinite(t.a) && std::isfinite(t.b) && std::isfinite(t.c) && std::isfinite(t.d) &&
                 std::isfinite(t.tx) && std::isfinite(t.ty) && t.isInvertible();
    if (!valid) {
        // Cairo refuses such a matrix; the platform draws nothing through it.
        impl_->state.degenerate = true;
        return;
    }
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    cairo_transform(impl_->cr, &m);
}

AffineTransform Canvas::transform() const {
    cairo_matrix_t m;
    cairo_get_matrix(impl_->cr, &m);
    return {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
}

void Canvas::clipToRect(const Rect& rect) {
    if (!finite(rect)) {
        return;
    }
    Rect r = rect.standardized();
    cairo_new_path(impl_->cr);
    cairo_rectangle(impl_->cr, r.x(), r.y(), r.width(), r.height());
    cairo_clip(impl_->cr);
}

void Canvas::clipToRoundedRect(const Rect& rect, double radius) {
    if (!finite(rect) || !finite(radius)) {
        return;
    }
    clipToPath(Path::roundedRect(rect, radius));
}

void Canvas::clipToPath(const Path& path, FillRule rule) {
    tracePath(impl_->cr, path);
    cairo_set_fill_rule(impl_->cr, cairoRule(rule));
    cairo_clip(impl_->cr);
    cairo_set_fill_rule(impl_->cr, CAIRO_FILL_RULE_WINDING);
}

void Canvas::setFillColor(const Color& color) {
    impl_->state.fill = color;
}
void Canvas::setStrokeColor(const Color& color) {
    impl_->state.stroke = color;
}
void Canvas::setLineWidth(double width) {
    impl_->state.lineWidth = std::isfinite(width) && width > 0 ? width : 0;
}
void Canvas::setLineCap(LineCap cap) {
    impl_->state.cap = cap;
}
void Canvas::setLineJoin(LineJoin join) {
    impl_->state.join = join;
}

void Canvas::setLineDash(std::vector<double> lengths, double phase) {
    bool valid = !lengths.empty() && std::isfinite(phase);
    bool anyPositive = false;
    for (double v : lengths) {
        if (!std::isfinite(v) || v < 0) {
            valid = false;
        }
        anyPositive = anyPositive || v > 0;
    }
    if (!valid || !anyPositive) {
        // Cairo rejects such dashes; a solid line is the sensible reading.
        impl_->state.dash.clear();
        impl_->state.dashPhase = 0;
        return;
    }
    impl_->state.dash = std::move(lengths);
    impl_->state.dashPhase = phase;
}

void Canvas::setAlpha(double alpha) {
    impl_->state.alpha = std::isnan(alpha) ? 0 : std::clamp(alpha, 0.0, 1.0);
}

void Canvas::setShadow(Size offset, double blur, const Color& color) {
    if (!std::isfinite(offset.width) || !std::isfinite(offset.height) || !std::isfinite(blur)) {
        clearShadow();
        return;
    }
    impl_->state.shadow = color.alpha() > 0;
    impl_->state.shadowOffset = offset;
    impl_->state.shadowBlur = std::max(blur, 0.0);
    impl_->state.shadowColor = color;
}

void Canvas::clearShadow() {
    impl_->state.shadow = false;
}

void Canvas::fillRect(const Rect& rect) {
    if (finite(rect)) {
        impl_->fillPath(Path::rect(rect), FillRule::NonZero);
    }
}

void Canvas::clearRect(const Rect& rect) {
    if (!finite(rect) || impl_->state.degenerate) {
        return;
    }
    Rect r = rect.standardized();
    cairo_t* cr = impl_->cr;
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_new_path(cr);
    cairo_rectangle(cr, r.x(), r.y(), r.width(), r.height());
    cairo_fill(cr);
    cairo_restore(cr);
}

void Canvas::fillRoundedRect(const Rect& rect, double radius) {
    if (finite(rect) && finite(radius)) {
        impl_->fillPath(Path::roundedRect(rect, radius), FillRule::NonZero);
    }
}

void Canvas::strokeRoundedRect(const Rect& rect, double radius) {
    if (finite(rect) && finite(radius)) {
        impl_->strokePath(Path::roundedRect(rect, radius));
    }
}

void Canvas::fillEllipse(const Rect& rect) {
    if (finite(rect)) {
        impl_->fillPath(Path::ellipse(rect), FillRule::NonZero);
    }
}

void Canvas::strokeEllipse(const Rect& rect) {
    if (finite(rect)) {
        impl_->strokePath(Path::ellipse(rect));
    }
}

void Canvas::strokeLine(Point from, Point to) {
    Path path;
    path.moveTo(from);
    path.lineTo(to);
    impl_->strokePath(path);
}

void Canvas::fillPath(const Path& path, FillRule rule) {
    impl_->fillPath(path, rule);
}

void Canvas::strokePath(const Path& path) {
    impl_->strokePath(path);
}

namespace {

cairo_pattern_t* withStops(cairo_pattern_t* pattern, const std::vector<GradientStop>& stops) {
    std::vector<GradientStop> sorted = stops;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const GradientStop& a, const GradientStop& b) { return a.location < b.location; });
    for (const GradientStop& s : sorted) {
        double at = std::isfinite(s.location) ? std::clamp(s.location, 0.0, 1.0) : 0.0;
        cairo_pattern_add_color_stop_rgba(pattern, at, s.color.red(), s.color.green(), s.color.blue(),
                                          s.color.alpha());
    }
    return pattern;
}

void paintGradient(cairo_t* c, cairo_pattern_t* pattern, double alpha) {
    cairo_set_source(c, pattern);
    cairo_paint_with_alpha(c, alpha);
}

} // namespace

void Canvas::drawLinearGradient(const std::vector<GradientStop>& stops, Point start, Point end,
                                bool extendStart, bool extendEnd) {
    if (stops.empty() || !finite(start) || !finite(end)) {
        return;
    }
    impl_->perform([&](cairo_t* c) {
        cairo_pattern_t* pattern =
            withStops(cairo_pattern_create_linear(start.x, start.y, end.x, end.y), stops);
        // Cairo extends both ends or neither; one end alone is extended by clipping away the
        // other end's side.
        bool extend = extendStart || extendEnd;
        cairo_pattern_set_extend(pattern, extend ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
        if (extend && !(extendStart && extendEnd)) {
            // Clip away the side that must stay unpainted: beyond the start or beyond the end.
            double dx = end.x - start.x, dy = end.y - start.y;
            double len = std::hypot(dx, dy);
            if (len > 0) {
                double ux = dx / len, uy = dy / len;
                Point anchor = extendStart ? end : start;
                double sign = extendStart ? 1 : -1; // direction of the forbidden side
                // A large quad covering the allowed half-plane.
                constexpr double far = 1e6;
                double px = -uy, py = ux;
                Point a{anchor.x + px * far, anchor.y + py * far};
                Point b{anchor.x - px * far, anchor.y - py * far};
                Point b2{b.x - sign * ux * far, b.y - sign * uy * far};
                Point a2{a.x - sign * ux * far, a.y - sign * uy * far};
                cairo_new_path(c);
                cairo_move_to(c, a.x, a.y);
                cairo_line_to(c, b.x, b.y);
                cairo_line_to(c, b2.x, b2.y);
                cairo_line_to(c, a2.x, a2.y);
                cairo_close_path(c);
                cairo_clip(c);
            }
        }
        paintGradient(c, pattern, impl_->state.alpha);
        cairo_pattern_destroy(pattern);
    });
}

void Canvas::drawRadialGradient(const std::vector<GradientStop>& stops, Point startCenter, double startRadius,
                                Point endCenter, double endRadius, bool extendStart, bool extendEnd) {
    if (stops.empty() || !finite(startCenter) || !finite(endCenter) || !finite(startRadius) ||
        !finite(endRadius)) {
        return;
    }
    startRadius = std::max(0.0, startRadius);
    endRadius = std::max(0.0, endRadius);
    impl_->perform([&](cairo_t* c) {
        cairo_pattern_t* pattern =
            withStops(cairo_pattern_create_radial(startCenter.x, startCenter.y, startRadius, endCenter.x,
                                                  endCenter.y, endRadius),
                      stops);
        bool extend = extendStart || extendEnd;
        cairo_pattern_set_extend(pattern, extend ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
        if (extend && !extendEnd) {
            // Nothing outside the end circle.
            cairo_new_path(c);
            cairo_arc(c, endCenter.x, endCenter.y, endRadius, 0, 2 * std::numbers::pi);
            cairo_clip(c);
        } else if (extend && !extendStart && startRadius > 0) {
            // Nothing inside the start circle.
            cairo_new_path(c);
            cairo_set_fill_rule(c, CAIRO_FILL_RULE_EVEN_ODD);
            double x0, y0, x1, y1;
            cairo_clip_extents(c, &x0, &y0, &x1, &y1);
            cairo_rectangle(c, x0, y0, x1 - x0, y1 - y0);
            cairo_new_sub_path(c);
            cairo_arc(c, startCenter.x, startCenter.y, startRadius, 0, 2 * std::numbers::pi);
            cairo_clip(c);
        }
        paintGradient(c, pattern, impl_->state.alpha);
        cairo_pattern_destroy(pattern);
    });
}

void Canvas::drawImage(const Image& image, const Rect& rect) {
    if (!finite(rect) || rect.isEmpty()) {
        return;
    }
    Rect r = rect.standardized();
    impl_->perform([&](cairo_t* c) { impl_->drawImage(c, image, r, impl_->state.alpha); });
}

void Canvas::drawImage(const Image& image, const Rect& bounds, ContentMode mode) {
    if (!finite(bounds)) {
        return;
    }
    drawImage(image, contentRect(mode, image.size(), bounds));
}

void Canvas::drawImage(const Image& image, Point point) {
    drawImage(image, Rect(point, image.size()));
}

void Canvas::fillMask(const Image& mask, const Rect& rect, const Color& color) {
    if (!finite(rect) || rect.isEmpty()) {
        return;
    }
    Rect r = rect.standardized();
    impl_->perform([&](cairo_t* c) {
        cairo_surface_t* surface = KeptSurfaces::forThread().surfaceOf(mask);
        cairo_pattern_t* pattern =
            imagePattern(surface, r, Rect(0, 0, mask.pixelWidth(), mask.pixelHeight()), CAIRO_EXTEND_PAD);
        cairo_surface_destroy(surface);
        cairo_rectangle(c, r.x(), r.y(), r.width(), r.height());
        cairo_clip(c);
        double rest = setColorSource(c, color, impl_->state.alpha);
        if (rest < 1) {
            cairo_push_group(c);
            setColorSource(c, color, 1);
            cairo_mask(c, pattern);
            cairo_pop_group_to_source(c);
            cairo_paint_with_alpha(c, rest);
        } else {
            cairo_mask(c, pattern);
        }
        cairo_pattern_destroy(pattern);
    });
}

void Canvas::drawText(std::string_view text, const Rect& rect, const TextStyle& style) {
    if (text.empty() || !finite(rect.origin)) {
        return;
    }
    Rect r = rect.standardized();
    TextLayoutOptions options;
    options.maxWidth = r.width() > 0 ? r.width() : std::numeric_limits<double>::infinity();
    options.maxHeight = r.height() > 0 ? r.height() : std::numeric_limits<double>::infinity();
    options.numberOfLines = style.numberOfLines;
    options.lineBreakMode = style.lineBreakMode;
    TextLayout layout = TextMeasurer::current()->layout(text, style.font, options);
    drawText(layout, r, style);
}

void Canvas::drawText(const TextLayout& layout, const Rect& rect, const TextStyle& style) {
    if (layout.lines.empty() || !finite(rect.origin)) {
        return;
    }
    Rect r = rect.standardized();
    if (!finite(r)) {
        r.size = layout.size;
    }
    impl_->perform([&](cairo_t* c) { impl_->drawLines(c, layout, r, style); });
}

void Canvas::drawText(std::string_view text, Point point, const Font& font, const Color& color) {
    if (text.empty() || !finite(point)) {
        return;
    }
    TextStyle style;
    style.font = font;
    style.color = color;
    TextLayout layout = TextMeasurer::current()->layout(text, font);
    drawText(layout, Rect(point, layout.size), style);
}

bool Canvas::drawTextRuns(std::string_view text, const std::vector<std::pair<std::size_t, Font>>& runs,
                          Point origin, const Color& color) {
    if (text.empty() || runs.empty() || !finite(origin)) {
        return false;
    }
    bool drawn = false;
    impl_->perform([&](cairo_t* c) { drawn = impl_->drawRuns(c, text, runs, origin, color); });
    return drawn;
}

} // namespace kit
