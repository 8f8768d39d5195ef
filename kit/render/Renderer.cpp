#include "kit/render/Renderer.h"

#include "kit/foundation/Clock.h"
#include "kit/graphics/Pixels.h"
#include "kit/render/internal/RenderSupport.h"
#include "kit/ui/AnimationClock.h"
#include "kit/ui/Application.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/View.h"
#include "kit/ui/Window.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <typeinfo>
#include <unordered_map>

namespace kit::render {

namespace detail {

void markMoving(Pass& pass, const Rect& rect, double at) {
    pass.moving = true;
    if (pass.motion.everywhere) {
        return;
    }
    // The rect's corners in the canvas's own units (through every transform on the way), a little
    // wider for antialiasing.
    double xs[4] = {rect.minX(), rect.maxX(), rect.minX(), rect.maxX()};
    double ys[4] = {rect.minY(), rect.minY(), rect.maxY(), rect.maxY()};
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (int i = 0; i < 4; ++i) {
        cairo_user_to_device(pass.cr, &xs[i], &ys[i]);
        x0 = std::min(x0, xs[i]);
        y0 = std::min(y0, ys[i]);
        x1 = std::max(x1, xs[i]);
        y1 = std::max(y1, ys[i]);
    }
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) {
        markMovingEverywhere(pass);
        return;
    }
    pass.motion.add(Rect(x0, y0, x1 - x0, y1 - y0).insetBy(-2, -2), at);
}

void markMovingEverywhere(Pass& pass) {
    pass.moving = true;
    pass.motion.addEverywhere(pass.time);
}

namespace {

bool finite(double v) {
    return std::isfinite(v);
}

bool finite(const AffineTransform& t) {
    return finite(t.a) && finite(t.b) && finite(t.c) && finite(t.d) && finite(t.tx) && finite(t.ty);
}

bool finite(const Rect& r) {
    return finite(r.origin.x) && finite(r.origin.y) && finite(r.size.width) && finite(r.size.height);
}

template <class T> const T* as(const AnimatedValue& value) {
    return std::get_if<T>(&value);
}

// The geometry keys: frame, bounds and their parts, centre and position. False for another key.
bool applyGeometry(Presentation& p, const View& view, const std::string& key, const AnimatedValue& value,
                   bool additive) {
    if (key == "frame") {
        if (const Rect* r = as<Rect>(value)) {
            Rect f = r->standardized();
            if (additive) {
                Rect model = view.frame();
                f = {model.x() + f.x(), model.y() + f.y(), model.width() + f.width(),
                     model.height() + f.height()};
            }
            p.center = f.center();
            // Under a transform the frame only moves the view, as setting it does.
            if (p.transform.isIdentity()) {
                p.bounds.size = f.size;
            }
        }
    } else if (key == "bounds") {
        if (const Rect* r = as<Rect>(value)) {
            p.bounds = additive ? Rect(p.bounds.x() + r->x(), p.bounds.y() + r->y(),
                                       p.bounds.width() + r->width(), p.bounds.height() + r->height())
                                : r->standardized();
        }
    } else if (key == "bounds.size") {
        if (const Size* s = as<Size>(value)) {
            p.bounds.size = additive ? Size(p.bounds.width() + s->width, p.bounds.height() + s->height) : *s;
        }
    } else if (key == "bounds.origin") {
        if (const Point* o = as<Point>(value)) {
            p.bounds.origin = additive ? p.bounds.origin.offsetBy(o->x, o->y) : *o;
        }
    } else if (key == "center" || key == "position") {
        if (const Point* c = as<Point>(value)) {
            p.center = additive ? p.center.offsetBy(c->x, c->y) : *c;
        }
    } else if (key == "position.x" || key == "center.x") {
        if (const double* d = as<double>(value)) {
            p.center.x = additive ? p.center.x + *d : *d;
        }
    } else if (key == "position.y" || key == "center.y") {
        if (const double* d = as<double>(value)) {
            p.center.y = additive ? p.center.y + *d : *d;
        }
    } else {
        return false;
    }
    return true;
}

// The transform keys. The whole transform replaces the model's (or adds to it); a part of it
// (rotation, scale, translation) is applied on top of the transform so far, the way key-path
// animations of a layer's transform combine. False for another key.
bool applyTransform(Presentation& p, const std::string& key, const AnimatedValue& value, bool additive) {
    if (key == "transform") {
        if (const AffineTransform* t = as<AffineTransform>(value)) {
            p.transform = additive ? t->concat(p.transform) : *t;
        }
        return true;
    }
    std::optional<AffineTransform> part;
    const double* d = as<double>(value);
    if (key == "transform.rotation" || key == "transform.rotation.z") {
        part = d ? std::optional(AffineTransform::rotation(*d)) : std::nullopt;
    } else if (key == "transform.scale") {
        part = d ? std::optional(AffineTransform::scale(*d, *d)) : std::nullopt;
    } else if (key == "transform.scale.x") {
        part = d ? std::optional(AffineTransform::scale(*d, 1)) : std::nullopt;
    } else if (key == "transform.scale.y") {
        part = d ? std::optional(AffineTransform::scale(1, *d)) : std::nullopt;
    } else if (key == "transform.translation") {
        if (const Size* s = as<Size>(value)) {
            part = AffineTransform::translation(s->width, s->height);
        } else if (const Point* q = as<Point>(value)) {
            part = AffineTransform::translation(q->x, q->y);
        }
    } else if (key == "transform.translation.x") {
        part = d ? std::optional(AffineTransform::translation(*d, 0)) : std::nullopt;
    } else if (key == "transform.translation.y") {
        part = d ? std::optional(AffineTransform::translation(0, *d)) : std::nullopt;
    } else {
        return false;
    }
    if (part) {
        p.transform = part->concat(p.transform);
    }
    return true;
}

// The appearance keys: opacity, colours, corners, border and shadow, each kept in its range.
void applyAppearance(Presentation& p, const std::string& key, const AnimatedValue& value, bool additive) {
    const double* d = as<double>(value);
    const Color* c = as<Color>(value);
    auto sum = [additive](double model, double animated) { return additive ? model + animated : animated; };
    if ((key == "alpha" || key == "opacity") && d) {
        p.alpha = std::clamp(sum(p.alpha, *d), 0.0, 1.0);
    } else if (key == "backgroundColor" && c) {
        p.backgroundColor = *c;
    } else if (key == "cornerRadius" && d) {
        p.cornerRadius = std::max(0.0, sum(p.cornerRadius, *d));
    } else if (key == "borderWidth" && d) {
        p.borderWidth = std::max(0.0, sum(p.borderWidth, *d));
    } else if (key == "borderColor" && c) {
        p.borderColor = *c;
    } else if (key == "shadowOpacity" && d) {
        p.shadowOpacity = std::clamp(sum(p.shadowOpacity, *d), 0.0, 1.0);
    } else if (key == "shadowRadius" && d) {
        p.shadowRadius = std::max(0.0, sum(p.shadowRadius, *d));
    } else if (key == "shadowOffset") {
        if (const Size* s = as<Size>(value)) {
            p.shadowOffset = *s;
        }
    } else if (key == "shadowColor" && c) {
        p.shadowColor = *c;
    }
}

// Applies one animated value to the presentation; keys follow the layer's key paths, and a value
// of the wrong kind for its key changes nothing.
void apply(Presentation& p, const View& view, const std::string& key, const AnimatedValue& value,
           bool additive) {
    if (!applyGeometry(p, view, key, value, additive) && !applyTransform(p, key, value, additive)) {
        applyAppearance(p, key, value, additive);
    }
}

} // namespace

bool Presentation::hasShadow() const {
    return shadowOpacity > 0 && shadowColor.value_or(Color::blackColor()).alpha() > 0;
}

Presentation present(const View& view, double time) {
    Presentation p;
    p.center = view.center();
    p.bounds = view.bounds();
    p.transform = view.transform();
    p.alpha = view.alpha();
    p.backgroundColor = view.backgroundColor();
    const Layer& layer = view.layer;
    p.cornerRadius = std::max(0.0, layer.cornerRadius);
    p.borderWidth = std::max(0.0, layer.borderWidth);
    p.borderColor = layer.borderColor;
    p.shadowColor = layer.shadowColor;
    p.shadowOffset = layer.shadowOffset;
    p.shadowOpacity = std::clamp(layer.shadowOpacity, 0.0, 1.0);
    p.shadowRadius = std::max(0.0, layer.shadowRadius);
    for (const auto& [key, animation] : view.propertyAnimations()) {
        apply(p, view, key, animation.valueAt(time), animation.additive);
    }
    for (const auto& [key, animation] : layer.animations) {
        apply(p, view, animation.keyPath.empty() ? key : animation.keyPath, animation.valueAt(time),
              animation.additive);
    }
    // A layer that clips to its bounds clips its own shadow too, which falls outside them: nothing
    // of it shows, so none is drawn (nor the layer's group and blurred mask made for it).
    if (layer.masksToBounds) {
        p.shadowOpacity = 0;
    }
    return p;
}

const Look& lookFor(const View& view) {
    static const std::vector<LookEntry> entries = [] {
        std::vector<LookEntry> looks;
        addListLooks(looks);
        addBarLooks(looks);
        addControlLooks(looks);
        return looks;
    }();
    // By the address of the type's record, asked for every view of every frame: a type with two
    // such records (one per shared object) is only looked up twice. A few slots by address answer
    // first, without a division or a walk of a bucket's chain.
    struct Slot {
        const std::type_info* type = nullptr;
        const Look* look = nullptr;
    };
    static std::array<Slot, 64> slots;
    static std::unordered_map<const std::type_info*, const Look*> byType;
    static const Look none;
    const std::type_info* type = &typeid(view);
    Slot& slot = slots[(reinterpret_cast<std::uintptr_t>(type) >> 3) % slots.size()];
    if (slot.type == type) {
        return *slot.look;
    }
    auto it = byType.find(type);
    if (it == byType.end()) {
        const LookEntry* entry = pickLook(entries, view);
        it = byType.emplace(type, entry ? &entry->look : &none).first;
    }
    slot = {type, it->second};
    return *it->second;
}

const LookEntry* pickLook(const std::vector<LookEntry>& entries, const View& view) {
    const LookEntry* best = nullptr;
    for (const LookEntry& entry : entries) {
        if (entry.matches(view) && (!best || entry.derivesFrom(*best))) {
            best = &entry;
        }
    }
    return best;
}

} // namespace detail

namespace {

using namespace detail;
namespace is = imagesupport;

// The transform from a view's bounds coordinates to its superview's.
AffineTransform localTransform(const Presentation& p) {
    return AffineTransform::translation(-p.bounds.x() - p.bounds.width() / 2,
                                        -p.bounds.y() - p.bounds.height() / 2)
        .concat(p.transform)
        .concat(AffineTransform::translation(p.center.x, p.center.y));
}

void concat(cairo_t* cr, const AffineTransform& t) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    cairo_transform(cr, &m);
}

bool usable(const AffineTransform& t) {
    return std::isfinite(t.a) && std::isfinite(t.b) && std::isfinite(t.c) && std::isfinite(t.d) &&
           std::isfinite(t.tx) && std::isfinite(t.ty) && std::abs(t.determinant()) > 1e-12;
}

double shadowReach(const Presentation& p) {
    return std::max(std::abs(p.shadowOffset.width), std::abs(p.shadowOffset.height)) + 1.5 * p.shadowRadius +
           1;
}

// How far the view's own drawing (without subviews) may reach, in its bounds coordinates.
Rect ownExtent(const View& view, const Presentation& p, const Look& look) {
    Rect e = look.extent ? look.extent(view, p) : p.bounds;
    return e.isNull() ? p.bounds : e;
}

// How far the view and its subviews may draw, in its bounds coordinates (shadows included).
// complete, when given, is cleared when the tree goes deeper than is looked into.
Rect subtreeExtent(const View& view, const Presentation& p, double time, int depth = 0,
                   bool* complete = nullptr) {
    constexpr int deepest = 64;
    Rect e = view.layer.masksToBounds ? p.bounds : ownExtent(view, p, lookFor(view));
    if (!view.layer.masksToBounds && depth >= deepest && !view.subviews().empty() && complete) {
        *complete = false;
    }
    if (!view.layer.masksToBounds && depth < deepest) {
        for (const auto& sub : view.subviews()) {
            if (!sub || sub->isHidden()) {
                continue;
            }
            double subTime = layerLocalTime(sub->layer, time);
            Presentation sp = present(*sub, subTime);
            if (sp.alpha <= 0 || !usable(sp.transform)) {
                continue;
            }
            Rect se = subtreeExtent(*sub, sp, subTime, depth + 1, complete);
            e = e.unionWith(localTransform(sp).apply(se));
        }
    }
    if (p.hasShadow()) {
        double reach = shadowReach(p);
        e = e.unionWith(e.insetBy(-reach, -reach));
    }
    return e;
}

// clip: the clip's extents in the current user space when the caller has them (a superset
// will do), else null.
void drawTree(Pass& pass, View& view, bool root, double fade = 1, const Rect* clip = nullptr);

Rect clipExtents(cairo_t* cr) {
    double x0, y0, x1, y1;
    cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

// The blurred shadow of what the group pattern holds, moved by the offset.
void drawShadow(Pass& pass, cairo_pattern_t* content, const Presentation& p) {
    cairo_surface_t* surface = nullptr;
    if (cairo_pattern_get_surface(content, &surface) != CAIRO_STATUS_SUCCESS || !surface ||
        cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) {
        return;
    }
    cairo_surface_flush(surface);
    int w = cairo_image_surface_get_width(surface);
    int h = cairo_image_surface_get_height(surface);
    if (w <= 0 || h <= 0) {
        return;
    }
    double sx = 1, sy = 1, ox = 0, oy = 0;
    cairo_surface_get_device_scale(surface, &sx, &sy);
    cairo_surface_get_device_offset(surface, &ox, &oy);
    is::Pixels pixels = is::copyPixels(surface);
    if (pixels.size() != static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) {
        return;
    }
    if (p.shadowRadius > 0) {
        is::blur(pixels.data(), w, h, p.shadowRadius / 2 * sx);
    }
    cairo_surface_t* blurred = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(pixels.data()), CAIRO_FORMAT_ARGB32, w, h, w * 4);
    cairo_surface_set_device_scale(blurred, sx, sy);
    cairo_surface_set_device_offset(blurred, ox, oy);
    cairo_pattern_t* mask = cairo_pattern_create_for_surface(blurred);
    cairo_matrix_t m;
    cairo_pattern_get_matrix(content, &m);
    cairo_pattern_set_matrix(mask, &m);
    cairo_t* cr = pass.cr;
    cairo_save(cr);
    cairo_translate(cr, p.shadowOffset.width, p.shadowOffset.height);
    Color c = p.shadowColor.value_or(Color::blackColor());
    cairo_set_source_rgba(cr, c.red(), c.green(), c.blue(), c.alpha() * p.shadowOpacity);
    cairo_mask(cr, mask);
    cairo_restore(cr);
    cairo_pattern_destroy(mask);
    cairo_surface_destroy(blurred);
}

// How far a subview and its subviews may draw, in its superview's bounds coordinates (null when
// it draws nothing or its reach is not known).
Rect reachInSuperview(View& sub, double time) {
    const double subTime = layerLocalTime(sub.layer, time);
    const Presentation sp = present(sub, subTime);
    if (!finite(sp.bounds) || !finite(sp.transform) || !finite(sp.center.x) || !finite(sp.center.y) ||
        !usable(sp.transform)) {
        return Rect::null();
    }
    const Rect reach = localTransform(sp).apply(subtreeExtent(sub, sp, subTime)).insetBy(-1, -1);
    return finite(reach) ? reach : Rect::null();
}

// The scale of the surface drawn on (device units hold scale x scale pixels), where user space
// is not turned or sheared; false where it is.
bool unturnedScale(cairo_t* cr, double& sx, double& sy) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (m.xy != 0 || m.yx != 0) {
        return false;
    }
    sx = 1;
    sy = 1;
    cairo_surface_get_device_scale(cairo_get_group_target(cr), &sx, &sy);
    return true;
}

// Whether a rect in user space lies on whole device pixels (a clip to it cuts none).
bool onWholePixels(cairo_t* cr, const Rect& r) {
    double sx = 1, sy = 1;
    if (!unturnedScale(cr, sx, sy)) {
        return false;
    }
    double x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY();
    cairo_user_to_device(cr, &x0, &y0);
    cairo_user_to_device(cr, &x1, &y1);
    for (double edge : {x0 * sx, x1 * sx, y0 * sy, y1 * sy}) {
        if (!std::isfinite(edge) || std::abs(edge - std::round(edge)) > 1e-6) {
            return false;
        }
    }
    return true;
}

// The clip of a view that masks to its bounds, with rounded corners or without. The rounded one
// is set only around what may reach into a corner; what stays clear of all four is clipped by
// the rectangle, where both clip the same pixels.
class ClipScope {
public:
    ClipScope(cairo_t* cr, std::optional<Rect> bounds, double radius, int* softClips = nullptr)
        : cr_(cr), softClips_(softClips), bounds_(bounds) {
        if (bounds_) {
            radius_ = std::min({radius, bounds_->width() / 2, bounds_->height() / 2});
            if (!(radius_ > 0)) {
                radius_ = 0;
                set(Mode::Rectangle);
            }
        }
    }
    ~ClipScope() { end(); }
    ClipScope(const ClipScope&) = delete;
    ClipScope& operator=(const ClipScope&) = delete;

    bool rounded() const { return bounds_ && radius_ > 0; }
    // Whether a clip is set now.
    bool clipping() const { return mode_ != Mode::None; }
    // Clipped by the rounded corners.
    void wholly() {
        if (rounded()) {
            set(Mode::Rounded);
        }
    }
    // Clipped for a drawing that reaches no further than reach (null: anywhere).
    void around(const Rect& reach) {
        if (!rounded()) {
            return;
        }
        set(reach.isNull() || touchesCorner(reach) ? Mode::Rounded : Mode::Rectangle);
    }
    void end() {
        if (mode_ != Mode::None) {
            cairo_restore(cr_);
            if (soft_ && softClips_) {
                --*softClips_;
            }
            soft_ = false;
            mode_ = Mode::None;
        }
    }

private:
    enum class Mode { None, Rectangle, Rounded };

    bool touchesCorner(const Rect& reach) const {
        const Rect& b = *bounds_;
        const double r = radius_;
        for (const Rect& corner :
             {Rect(b.minX(), b.minY(), r, r), Rect(b.maxX() - r, b.minY(), r, r),
              Rect(b.minX(), b.maxY() - r, r, r), Rect(b.maxX() - r, b.maxY() - r, r, r)}) {
            if (reach.intersects(corner)) {
                return true;
            }
        }
        return false;
    }

    void set(Mode mode) {
        if (mode == mode_) {
            return;
        }
        end();
        cairo_save(cr_);
        roundedRectPath(cr_, *bounds_, mode == Mode::Rounded ? radius_ : 0);
        cairo_clip(cr_);
        mode_ = mode;
        soft_ = mode_ == Mode::Rounded || !onWholePixels(cr_, *bounds_);
        if (soft_ && softClips_) {
            ++*softClips_;
        }
    }

    cairo_t* cr_;
    int* softClips_;
    std::optional<Rect> bounds_;
    double radius_ = 0;
    Mode mode_ = Mode::None;
    bool soft_ = false; // the clip's edge blends: rounded, or cutting pixels
};

// Asks for a view's fields ahead of their use. The frame's pixels pass through the caches
// between one frame and the next, and a walk of the tree would otherwise wait on memory for each
// view in turn: the next sibling is fetched while the one before it is drawn.
void prefetchView(const View* view) {
    if (!view) {
        return;
    }
    const char* bytes = reinterpret_cast<const char*>(view);
    constexpr std::size_t line = 64;
    for (std::size_t at = 0; at < sizeof(View) + 4 * line; at += line) {
        __builtin_prefetch(bytes + at);
    }
}

} // namespace

namespace detail {

// The views a frame of the screen walked, in the order it reached them. The tree of one frame is
// mostly the tree of the next, and between the two the frame's pixels have pushed it out of the
// caches: each view reached asks for the memory of the one the last frame reached a few steps
// later, so that the walk does not wait on memory view after view. What it records is only
// prefetched, never read: a view gone since costs nothing (a prefetch does not fault).
struct WalkTrail {
    struct Step {
        const View* view = nullptr;
        const void* subviews = nullptr; // the subviews' array
        std::size_t subviewCount = 0;
    };
    std::vector<Step> last;
    std::vector<Step> now;

    static WalkTrail& forThread() {
        thread_local WalkTrail trail;
        return trail;
    }

    void begin() {
        last.swap(now);
        now.clear();
        for (std::size_t i = 0; i < kAhead && i < last.size(); ++i) {
            prefetch(last[i]);
        }
    }

    void reached(const View& view) {
        now.push_back({&view, view.subviews().data(), view.subviews().size()});
        if (const std::size_t next = now.size() - 1 + kAhead; next < last.size()) {
            prefetch(last[next]);
        }
    }

private:
    static constexpr std::size_t kAhead = 6;

    static void prefetch(const Step& step) {
        prefetchView(step.view);
        const char* array = static_cast<const char*>(step.subviews);
        const std::size_t bytes =
            std::min<std::size_t>(step.subviewCount, 16) * sizeof(std::shared_ptr<View>);
        for (std::size_t at = 0; at < bytes; at += 64) {
            __builtin_prefetch(array + at);
        }
    }
};

} // namespace detail

namespace {

// Whether a subview paints every point of its frame opaquely before anything else of it: a solid
// opaque background with square corners, at full opacity, neither turned nor scaled, no mask and
// nothing in flight (so its model is what is drawn).
bool paintsFrameOpaquely(const View& sub) {
    if (sub.isHidden() || sub.layer.mask || !sub.propertyAnimations().empty() ||
        !sub.layer.animations.empty() || !(sub.alpha() >= 1) || sub.layer.cornerRadius > 0) {
        return false;
    }
    const auto& color = sub.backgroundColor();
    if (!color || color->isPattern() || !(color->alpha() >= 1)) {
        return false;
    }
    const AffineTransform t = sub.transform();
    return t.a == 1 && t.b == 0 && t.c == 0 && t.d == 1 && t.tx == 0 && t.ty == 0;
}

// Whether filling `cover` (user space) paints every device pixel that `area` touches wholly, so
// nothing drawn there before shows. Only where user space is not turned.
bool fillsPixelsOf(cairo_t* cr, const Rect& cover, const Rect& area) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (m.xy != 0 || m.yx != 0 || area.isNull() || area.isEmpty() || cover.isEmpty()) {
        return false;
    }
    auto device = [&](const Rect& r, double out[4]) {
        double x0 = r.x(), y0 = r.y(), x1 = r.x() + r.width(), y1 = r.y() + r.height();
        cairo_user_to_device(cr, &x0, &y0);
        cairo_user_to_device(cr, &x1, &y1);
        out[0] = std::min(x0, x1);
        out[1] = std::min(y0, y1);
        out[2] = std::max(x0, x1);
        out[3] = std::max(y0, y1);
        return std::isfinite(out[0]) && std::isfinite(out[1]) && std::isfinite(out[2]) &&
               std::isfinite(out[3]);
    };
    double c[4], a[4];
    if (!device(cover, c) || !device(area, a)) {
        return false;
    }
    // The pixels the cover fills wholly against those the area touches at all.
    return std::ceil(c[0]) <= std::floor(a[0]) && std::ceil(c[1]) <= std::floor(a[1]) &&
           std::floor(c[2]) >= std::ceil(a[2]) && std::floor(c[3]) >= std::ceil(a[3]);
}

// What of a view's own drawing opaque subviews drawn later wholly cover: its background where
// one covers all of it that can show, and the subviews before the last one that covers all the
// view may show. Not under a rounded clip, whose soft edge lets what lies under it through.
struct Covered {
    bool background = false;
    std::size_t subviewsBefore = 0; // the first subview drawn
};

} // namespace

namespace detail {

// The whole device pixels of a view's background (bounds, in user space) that opaque subviews
// from `first` on paint over, apart from one another: the background is filled around them.
// Only where user space is not turned; a pixel a cover leaves partly open stays painted, and so
// does a cover overlapping one taken before (filling even-odd would paint their overlap).
std::vector<Rect> coveredPixels(cairo_t* cr, const View& view, const Rect& bounds, std::size_t first,
                                const Rect* clipSeen) {
    std::vector<Rect> holes;
    double sx = 1, sy = 1;
    if (!unturnedScale(cr, sx, sy)) {
        return holes;
    }
    if (!(sx > 0) || !(sy > 0) || !std::isfinite(sx) || !std::isfinite(sy)) {
        return holes;
    }
    auto pixels = [&](const Rect& r, double out[4]) {
        double x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY();
        cairo_user_to_device(cr, &x0, &y0);
        cairo_user_to_device(cr, &x1, &y1);
        out[0] = std::min(x0, x1) * sx;
        out[1] = std::min(y0, y1) * sy;
        out[2] = std::max(x0, x1) * sx;
        out[3] = std::max(y0, y1) * sy;
        return std::isfinite(out[0]) && std::isfinite(out[1]) && std::isfinite(out[2]) &&
               std::isfinite(out[3]);
    };
    // The pixels a rect in user space fills wholly, in device units.
    auto wholePixels = [&](const Rect& r) {
        double p[4];
        if (!pixels(r, p)) {
            return Rect::null();
        }
        const double left = std::ceil(p[0] - 1e-9), top = std::ceil(p[1] - 1e-9);
        const double right = std::floor(p[2] + 1e-9), bottom = std::floor(p[3] + 1e-9);
        return right > left && bottom > top
                   ? Rect(left / sx, top / sy, (right - left) / sx, (bottom - top) / sy)
                   : Rect::null();
    };
    const Rect area = wholePixels(bounds).intersection(wholePixels(clipSeen ? *clipSeen : clipExtents(cr)));
    if (area.isNull() || !(area.width() > 0) || !(area.height() > 0)) {
        return holes;
    }
    constexpr std::size_t most = 16;
    constexpr double smallest = 64; // pixels: a smaller hole saves less than it costs
    // Room for all of them at once, rather than a new buffer each time the list grows.
    holes.reserve(most);
    const auto& subviews = view.subviews();
    for (std::size_t i = first; i < subviews.size() && holes.size() < most; ++i) {
        const View* sub = subviews[i].get();
        if (!sub || !paintsFrameOpaquely(*sub)) {
            continue;
        }
        const Rect hole = wholePixels(sub->frame()).intersection(area);
        if (hole.isNull() || hole.width() < 1 || hole.height() < 1 ||
            hole.width() * hole.height() < smallest) {
            continue;
        }
        const bool overlaps = std::any_of(holes.begin(), holes.end(), [&](const Rect& taken) {
            const Rect both = taken.intersection(hole);
            return !both.isNull() && both.width() > 0 && both.height() > 0;
        });
        if (!overlaps) {
            holes.push_back(hole);
        }
    }
    return holes;
}

} // namespace detail

namespace {

// Fills a square-cornered background but for the whole pixels in holes (device space), which
// views drawn later paint over: what is painted is the same, the pixels filled fewer.
void fillAround(cairo_t* cr, const Rect& rect, const std::vector<Rect>& holes, const Color& color) {
    if (rect.isEmpty()) {
        return;
    }
    roundedRectPath(cr, rect, 0);
    cairo_matrix_t user;
    cairo_get_matrix(cr, &user);
    cairo_identity_matrix(cr);
    for (const Rect& hole : holes) {
        cairo_rectangle(cr, hole.x(), hole.y(), hole.width(), hole.height());
    }
    cairo_set_matrix(cr, &user);
    const cairo_fill_rule_t rule = cairo_get_fill_rule(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_set_source_rgba(cr, color.red(), color.green(), color.blue(), color.alpha());
    cairo_fill(cr);
    cairo_set_fill_rule(cr, rule);
}

// clipSeen: the clip's extents, taken here when first needed and kept for the caller.
Covered coveredBySubviews(Pass& pass, const View& view, const Presentation& p, const Look& look,
                          std::optional<Rect>& clipSeen) {
    Covered covered;
    constexpr int deepestCover = 200; // below the walk's own limit: the cover is surely drawn
    const auto& subviews = view.subviews();
    if (subviews.empty() || look.subviewAlpha || pass.depth >= deepestCover ||
        (view.layer.masksToBounds && p.cornerRadius > 0)) {
        return covered;
    }
    if (!clipSeen) {
        clipSeen = clipExtents(pass.cr);
    }
    Rect visible = *clipSeen;
    if (view.layer.masksToBounds) {
        visible = visible.intersection(p.bounds);
    }
    const Rect ownArea = visible.intersection(p.bounds);
    for (std::size_t i = subviews.size(); i-- > 0;) {
        const View* sub = subviews[i].get();
        if (!sub || !paintsFrameOpaquely(*sub)) {
            continue;
        }
        const Rect frame = sub->frame();
        if (!covered.background && !ownArea.isNull() && fillsPixelsOf(pass.cr, frame, ownArea)) {
            covered.background = true;
        }
        if (fillsPixelsOf(pass.cr, frame, visible)) {
            covered.background = true;
            covered.subviewsBefore = i;
            break;
        }
    }
    return covered;
}

// Whether content painting `opaque` (user space) opaquely hides the background of bounds: it
// covers every pixel of them, both lying on whole device pixels (a picture there is copied pixel
// for pixel and leaves no edge pixel partly open). Under the view's rounded clip the content and
// the background would share the clip's blended edge, where the background's colour showed as a
// faint ring around the picture: what shows is the picture alone, blended with what lies below.
bool contentHidesBackground(cairo_t* cr, const Rect& bounds, const Rect& opaque) {
    if (opaque.isNull() || bounds.isEmpty()) {
        return false;
    }
    constexpr double slack = 1e-9;
    return opaque.minX() <= bounds.minX() + slack && opaque.minY() <= bounds.minY() + slack &&
           opaque.maxX() >= bounds.maxX() - slack && opaque.maxY() >= bounds.maxY() - slack &&
           onWholePixels(cr, bounds) && onWholePixels(cr, opaque);
}

// Whether a container fades any of its subviews now (rows just inserted).
bool fadesSubviews(Pass& pass, View& view, const Look& look) {
    if (!look.subviewAlpha) {
        return false;
    }
    for (const auto& sub : view.subviews()) {
        if (sub && !sub->isHidden() && look.subviewAlpha(pass, view, *sub) < 1) {
            return true;
        }
    }
    return false;
}

// Background, content, subviews and border, in the view's bounds coordinates.
void drawBody(Pass& pass, View& view, const Presentation& p, const Look& look) {
    cairo_t* cr = pass.cr;
    if (!view.subviews().empty()) {
        prefetchView(view.subviews().front().get());
    }
    const Rect b = p.bounds;
    // The clip's extents as the view starts, taken once for all that asks for them before the
    // view's own clip is set.
    std::optional<Rect> clipSeen;
    Covered covered = coveredBySubviews(pass, view, p, look, clipSeen);
    if (!covered.background && p.backgroundColor && look.opaqueContent) {
        covered.background = contentHidesBackground(cr, b, look.opaqueContent(view, p));
    }
    if (!covered.background && p.backgroundColor &&
        (p.backgroundColor->alpha() > 0 || p.backgroundColor->isPattern())) {
        if (p.backgroundColor->isPattern()) {
            pass.canvas.save();
            pass.canvas.setFillColor(*p.backgroundColor);
            if (p.cornerRadius > 0) {
                pass.canvas.fillRoundedRect(b, p.cornerRadius);
            } else {
                pass.canvas.fillRect(b);
            }
            pass.canvas.restore();
        } else if (p.cornerRadius > 0 || pass.softClips > 0 || pass.depth >= 200 ||
                   view.subviews().size() <= covered.subviewsBefore || fadesSubviews(pass, view, look)) {
            fill(cr, b, p.cornerRadius, *p.backgroundColor);
        } else {
            // Around what opaque subviews paint over (a cell's white card over its grey ground),
            // unless a rounded clip on the way lets their edges show what lies under them.
            if (!clipSeen) {
                clipSeen = clipExtents(cr);
            }
            fillAround(cr, b, coveredPixels(cr, view, b, covered.subviewsBefore, &*clipSeen),
                       *p.backgroundColor);
        }
    }
    // A rounded clip is a mask Cairo composites every drawing through; the parts that stay clear
    // of the corners (a card's texts) are clipped by the plain rectangle instead, which clips
    // them alike.
    ClipScope clip(cr, view.layer.masksToBounds ? std::optional<Rect>(b) : std::nullopt, p.cornerRadius,
                   &pass.softClips);
    if (look.content) {
        // A rounded tag's text, clear of its corners, goes through the rectangle (its reach is
        // worked out only under such a clip).
        if (clip.rounded() && look.contentReach) {
            clip.around(look.contentReach(view, p));
        } else {
            clip.wholly();
        }
        look.content(pass, view, p);
    }
    if (view.drawsContent()) {
        clip.wholly();
        // Drawing goes into the layer's own picture: it never leaves the bounds.
        pass.canvas.save();
        pass.canvas.clipToRect(b);
        view.draw(pass.canvas);
        pass.canvas.restore();
    }
    // By index: a view drawn may not change the tree (so its parent keeps it alive, and no count
    // of owners is touched for it), but a stale index must never read past the end.
    // The clip's extents are taken once for all the subviews: what the rounded clip adds on the
    // way only narrows it.
    std::optional<Rect> clipped;
    for (std::size_t i = covered.subviewsBefore; i < view.subviews().size(); ++i) {
        View* sub = view.subviews()[i].get();
        if (i + 1 < view.subviews().size()) {
            prefetchView(view.subviews()[i + 1].get());
        }
        if (sub && !sub->isHidden()) {
            if (clip.rounded()) {
                clip.around(reachInSuperview(*sub, pass.layerTime));
            }
            if (!clipped) {
                clipped = clip.clipping() || !clipSeen ? clipExtents(cr) : *clipSeen;
            }
            drawTree(pass, *sub, false, look.subviewAlpha ? look.subviewAlpha(pass, view, *sub) : 1,
                     &*clipped);
        }
    }
    if (look.overlay) {
        clip.wholly();
        look.overlay(pass, view, p);
    }
    clip.end();
    if (p.borderWidth > 0 && p.borderColor.alpha() > 0) {
        strokeInside(cr, b, p.cornerRadius, p.borderWidth, p.borderColor);
    }
}

// The view's layer: in a group when it is translucent, casts a shadow or has a mask.
void drawLayer(Pass& pass, View& view, const Presentation& p, const Look& look) {
    const bool shadow = p.hasShadow();
    std::shared_ptr<View> maskView = view.layer.mask;
    if (maskView && (maskView.get() == &view ||
                     std::find(pass.masking.begin(), pass.masking.end(), &view) != pass.masking.end())) {
        maskView.reset(); // a layer cannot mask itself
    }
    const bool group = p.alpha < 1 || shadow || maskView;
    if (!group) {
        drawBody(pass, view, p, look);
        return;
    }
    cairo_t* cr = pass.cr;
    cairo_save(cr);
    // Keep the offscreen picture as small as the drawing can reach.
    Rect area = subtreeExtent(view, p, pass.layerTime);
    bool softClip = false;
    if (finite(area) && !area.isNull()) {
        area = area.insetBy(-1, -1);
        softClip = !onWholePixels(cr, area);
        cairo_new_path(cr);
        cairo_rectangle(cr, area.x(), area.y(), area.width(), area.height());
        cairo_clip(cr);
    }
    pass.softClips += softClip;
    cairo_push_group(cr);
    drawBody(pass, view, p, look);
    cairo_pattern_t* content = cairo_pop_group(cr);
    if (maskView) {
        cairo_push_group(cr);
        pass.masking.push_back(&view);
        drawTree(pass, *maskView, false);
        pass.masking.pop_back();
        cairo_pattern_t* mask = cairo_pop_group(cr);
        cairo_push_group(cr);
        cairo_set_source(cr, content);
        cairo_mask(cr, mask);
        cairo_pattern_destroy(mask);
        cairo_pattern_destroy(content);
        content = cairo_pop_group(cr);
    }
    if (shadow) {
        // The layer's opacity applies to its shadow too.
        Presentation faded = p;
        faded.shadowOpacity *= p.alpha;
        drawShadow(pass, content, faded);
    }
    pass.softClips -= softClip;
    cairo_set_source(cr, content);
    cairo_paint_with_alpha(cr, p.alpha);
    cairo_pattern_destroy(content);
    cairo_restore(cr);
}

// Whether the view draws nothing of its own and holds nothing to draw: no background, border or
// look, no content and no subviews.
bool drawsNothing(const View& view, const Presentation& p, const Look& look) {
    return view.subviews().empty() && !look.content && !look.overlay && !view.drawsContent() &&
           !(p.backgroundColor && (p.backgroundColor->alpha() > 0 || p.backgroundColor->isPattern())) &&
           !(p.borderWidth > 0 && p.borderColor.alpha() > 0);
}

// Marks what the view's animations in flight move. A view sliding up and down by one basic
// animation of its translation alone (a scan line sweeping a window) moves within the band its
// frame sweeps over; the reach of any other animation is not followed.
void markAnimations(Pass& pass, const View& view, const Presentation& p, double time) {
    auto running = [&](const auto& entry) { return entry.second.isRunning(time); };
    if (std::any_of(view.propertyAnimations().begin(), view.propertyAnimations().end(), running)) {
        markMovingEverywhere(pass);
        return;
    }
    const Animation* slide = nullptr;
    for (const auto& entry : view.layer.animations) {
        if (!running(entry)) {
            continue;
        }
        if (slide) {
            markMovingEverywhere(pass);
            return;
        }
        slide = &entry.second;
    }
    if (!slide) {
        return;
    }
    const double* from = std::get_if<double>(&slide->from);
    const double* to = std::get_if<double>(&slide->to);
    const AnimatedValue current = slide->valueAt(time);
    const double* now = std::get_if<double>(&current);
    const AffineTransform& t = p.transform;
    if (slide->keyPath != "transform.translation.y" || !slide->values.empty() || slide->additive || !from ||
        !to || !now || !finite(*from) || !finite(*to) || t.a != 1 || t.b != 0 || t.c != 0 || t.d != 1) {
        markMovingEverywhere(pass);
        return;
    }
    const Rect frame = localTransform(p).apply(p.bounds);
    markMoving(pass,
               frame.offsetBy(0, std::min(*from, *to) - *now)
                   .unionWith(frame.offsetBy(0, std::max(*from, *to) - *now)),
               time);
}

void drawTree(Pass& pass, View& view, bool root, double fade, const Rect* clip) {
    constexpr int maximumDepth = 256;
    if (pass.trail) {
        pass.trail->reached(view);
    }
    if (view.isHidden() || pass.depth >= maximumDepth) {
        return;
    }
    const double time = layerLocalTime(view.layer, pass.layerTime);
    const double rate = pass.layerRate * view.layer.speed;
    view.pruneAnimations(time);
    Presentation p = present(view, time);
    if (!pass.motion.everywhere && rate != 0) {
        markAnimations(pass, view, p, time);
    }
    p.alpha *= std::clamp(fade, 0.0, 1.0);
    if (p.alpha <= 0 || !finite(p.bounds) || !finite(p.center.x) || !finite(p.center.y) ||
        !finite(p.transform)) {
        return;
    }
    cairo_t* cr = pass.cr;
    const Look& look = lookFor(view);
    AffineTransform local =
        root ? AffineTransform::translation(-p.bounds.x(), -p.bounds.y()) : localTransform(p);
    if (!usable(local)) {
        return; // flattened to nothing
    }
    if (!root) {
        // Skip what lies wholly outside the clip (rows scrolled away, views off screen).
        const Rect visible = clip ? *clip : clipExtents(cr);
        const Rect reach = local.apply(ownExtent(view, p, look).unionWith(p.bounds)).insetBy(-1, -1);
        if (!reach.isNull() && !reach.intersects(visible)) {
            if (!p.hasShadow() && (view.layer.masksToBounds || view.subviews().empty())) {
                return;
            }
            // Out of sight itself (a page of tiles beside the one shown), it may still hold
            // subviews in sight, or cast a shadow into it.
            bool complete = true;
            const Rect whole = local.apply(subtreeExtent(view, p, time, 0, &complete)).insetBy(-1, -1);
            if (complete && finite(whole) && !whole.isNull() && !whole.intersects(visible)) {
                return;
            }
        }
    }
    if (pass.record) {
        pass.record->drawn.insert(&view);
    }
    if (!view.layer.mask && !p.hasShadow() && drawsNothing(view, p, look)) {
        return;
    }
    // What the view's own drawing changes of the context besides the matrix is put back by the
    // drawing itself (a clip, a group, a border's stroke and every canvas drawing save and restore
    // around themselves; fills leave only their colour as the source, which every drawing sets
    // before it draws): the matrix alone is kept and set back, where saving the whole state (its
    // clip, font, source and target, each counted again) cost a save and a restore per view. A
    // look that may leave more changed gets the whole state saved.
    const bool wholeState = (look.content || look.overlay) && !look.keepsContextState;
    cairo_matrix_t outer;
    if (wholeState) {
        cairo_save(cr);
    } else {
        cairo_get_matrix(cr, &outer);
    }
    concat(cr, local);
    ++pass.depth;
    const double parentTime = pass.layerTime;
    const double parentRate = pass.layerRate;
    pass.layerTime = time;
    pass.layerRate = rate;
    drawLayer(pass, view, p, look);
    pass.layerTime = parentTime;
    pass.layerRate = parentRate;
    --pass.depth;
    if (wholeState) {
        cairo_restore(cr);
    } else {
        cairo_set_matrix(cr, &outer);
    }
}

double currentTime() {
    return Clock::current().monotonic();
}

bool usableScale(double scale) {
    return std::isfinite(scale) && scale > 0;
}

ImagePtr snapshotView(const std::shared_ptr<View>& view, double scale) {
    if (!view || !usableScale(scale)) {
        return nullptr;
    }
    view->layoutIfNeeded();
    Size size = view->bounds().size;
    if (!(size.width > 0) || !(size.height > 0) || !std::isfinite(size.width) ||
        !std::isfinite(size.height)) {
        return nullptr;
    }
    Canvas canvas(size, scale);
    drawView(canvas, view, currentTime());
    return canvas.takeImage();
}

} // namespace

namespace detail {

bool drawViewRecording(Canvas& canvas, const std::shared_ptr<View>& view, double time, LookRecord* record,
                       Motion* motion) {
    if (!view) {
        return false;
    }
    auto* cr = static_cast<cairo_t*>(canvas.nativeContext());
    Pass pass{canvas, cr, time};
    pass.record = record;
    // The view's superviews' layer times count, though they are not drawn.
    if (auto superview = view->superview()) {
        pass.layerTime = layerTime(*superview, time);
        pass.layerRate = layerRate(*superview);
    }
    cairo_save(cr);
    drawTree(pass, *view, true);
    cairo_restore(cr);
    if (motion) {
        motion->merge(pass.motion);
    }
    return pass.moving;
}

bool drawScreenRecording(Canvas& canvas, LookRecord* record) {
    auto& app = Application::shared();
    app.layoutWindows();
    auto* cr = static_cast<cairo_t*>(canvas.nativeContext());
    Pass pass{canvas, cr, currentTime()};
    pass.record = record;
    pass.trail = &WalkTrail::forThread();
    pass.trail->begin();
    for (const auto& window : app.windows()) {
        if (window) {
            cairo_save(cr);
            drawTree(pass, *window, false);
            cairo_restore(cr);
        }
    }
    return pass.moving;
}

} // namespace detail

bool drawView(Canvas& canvas, const std::shared_ptr<View>& view, double time) {
    return drawViewRecording(canvas, view, time, nullptr);
}

bool drawView(Canvas& canvas, const std::shared_ptr<View>& view, double time, Motion& motion) {
    return drawViewRecording(canvas, view, time, nullptr, &motion);
}

void Motion::add(const Rect& part, double at) {
    moving = true;
    if (!everywhere) {
        area = area.isNull() ? part : area.unionWith(part);
    }
    nextChange = std::min(nextChange, at);
}

void Motion::addEverywhere(double at) {
    moving = true;
    everywhere = true;
    area = Rect::null();
    nextChange = std::min(nextChange, at);
}

void Motion::merge(const Motion& other) {
    if (!other.moving) {
        return;
    }
    if (other.everywhere) {
        addEverywhere(other.nextChange);
    } else {
        add(other.area, other.nextChange);
    }
}

bool drawScreen(Canvas& canvas) {
    return drawScreenRecording(canvas, nullptr);
}

namespace {

// The largest rectangle (screen coordinates) that a view or one of its subviews paints with an
// opaque, square-cornered background, within clip. shift takes the view's bounds coordinates to
// the screen's. Presentation and model agree because nothing may be in flight on the way.
void findCover(const View& view, Point shift, Rect clip, int depth, Rect& best) {
    if (view.isHidden() || !(view.alpha() >= 1) || view.layer.mask || !view.propertyAnimations().empty() ||
        !view.layer.animations.empty() || !view.transform().isIdentity()) {
        return;
    }
    const Rect onScreen = view.bounds().offsetBy(shift.x, shift.y);
    const Rect visible = onScreen.intersection(clip);
    if (visible.isNull() || !(visible.width() > 0) || !(visible.height() > 0)) {
        return;
    }
    const auto background = view.backgroundColor();
    if (background && !background->isPattern() && background->alpha() >= 1 &&
        !(view.layer.cornerRadius > 0)) {
        if (best.isNull() || visible.width() * visible.height() > best.width() * best.height()) {
            best = visible;
        }
        if (visible == clip) {
            return; // nothing inside can cover more
        }
    }
    // A list's rows scroll and fade in; a rounded clip leaves its corners open.
    constexpr int deepest = 12;
    if (depth >= deepest || dynamic_cast<const ScrollView*>(&view) != nullptr || lookFor(view).subviewAlpha ||
        (view.layer.masksToBounds && view.layer.cornerRadius > 0)) {
        return;
    }
    if (view.layer.masksToBounds) {
        clip = visible;
    }
    for (const auto& subview : view.subviews()) {
        if (subview) {
            const Rect frame = subview->frame();
            const Rect bounds = subview->bounds();
            findCover(*subview, {shift.x + frame.x() - bounds.x(), shift.y + frame.y() - bounds.y()}, clip,
                      depth + 1, best);
        }
    }
}

} // namespace

bool coversScreen(const Window& window, Size screenSize) {
    if (window.isHidden()) {
        return false;
    }
    const Rect screen(Point(), screenSize);
    Rect cover = Rect::null();
    const Rect frame = window.frame();
    const Rect bounds = window.bounds();
    findCover(window, {frame.x() - bounds.x(), frame.y() - bounds.y()}, screen, 0, cover);
    return !cover.isNull() && cover == screen;
}

void paintUncovered(Canvas& canvas, const Color& color) {
    const Rect screen(Point(), canvas.size());
    Rect cover = Rect::null();
    for (const auto& window : Application::shared().windows()) {
        if (window && !window->isHidden()) {
            // The lowest window shown: what it leaves open shows the canvas.
            const Rect frame = window->frame();
            const Rect bounds = window->bounds();
            findCover(*window, {frame.x() - bounds.x(), frame.y() - bounds.y()}, screen, 0, cover);
            break;
        }
    }
    auto* cr = static_cast<cairo_t*>(canvas.nativeContext());
    cairo_save(cr);
    cairo_set_source_rgba(cr, color.red(), color.green(), color.blue(), color.alpha());
    if (!cover.isNull()) {
        // Whole device pixels inside the cover: the pixels its edges only partly cover are painted
        // as before, and nothing is painted at a fraction.
        double x0 = cover.minX(), y0 = cover.minY(), x1 = cover.maxX(), y1 = cover.maxY();
        cairo_user_to_device(cr, &x0, &y0);
        cairo_user_to_device(cr, &x1, &y1);
        cairo_identity_matrix(cr);
        const double left = std::ceil(std::min(x0, x1) - 1e-9), top = std::ceil(std::min(y0, y1) - 1e-9);
        const double right = std::floor(std::max(x0, x1) + 1e-9),
                     bottom = std::floor(std::max(y0, y1) + 1e-9);
        x0 = left;
        y0 = top;
        x1 = right;
        y1 = bottom;
        double cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;
        cairo_clip_extents(cr, &cx0, &cy0, &cx1, &cy1);
        if (x1 > x0 && y1 > y0) {
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
            cairo_rectangle(cr, std::floor(cx0), std::floor(cy0), std::ceil(cx1) - std::floor(cx0),
                            std::ceil(cy1) - std::floor(cy0));
            cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
            cairo_fill(cr);
            cairo_restore(cr);
            return;
        }
    }
    cairo_paint(cr);
    cairo_restore(cr);
}

ImagePtr snapshot(const std::shared_ptr<View>& view) {
    return snapshotView(view, Screen::main().scale());
}

ImagePtr snapshot(const std::shared_ptr<View>& view, double scale) {
    return snapshotView(view, scale);
}

ImagePtr snapshot(const std::shared_ptr<Window>& window) {
    return snapshotView(window, Screen::main().scale());
}

ImagePtr snapshot(const std::shared_ptr<Window>& window, double scale) {
    return snapshotView(window, scale);
}

ImagePtr snapshotScreen() {
    return snapshotScreen(Screen::main().scale());
}

ImagePtr snapshotScreen(double scale) {
    if (!usableScale(scale)) {
        return nullptr;
    }
    Canvas canvas(Screen::main().size(), scale);
    drawScreen(canvas);
    return canvas.takeImage();
}

} // namespace kit::render
