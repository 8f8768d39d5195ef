#pragma once
// Internal to kit/render (included by its .cpp files only): what the tree walk and the drawing of
// the standard view types share.

#include "kit/graphics/Canvas.h"
#include "kit/graphics/Color.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Geometry.h"
#include "kit/graphics/Image.h"
#include "kit/graphics/TextMeasurer.h"
#include "kit/render/Renderer.h"
#include "kit/ui/AttributedString.h"
#include <numbers>

#include <cairo.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace kit {

class View;

namespace render::detail {

inline constexpr double pi = std::numbers::pi;

// What a look check gathers while it draws: every view drawn, and the labels drawn cut with the
// text as drawn.
struct LookRecord {
    std::unordered_set<const View*> drawn;
    std::vector<std::pair<std::shared_ptr<View>, std::string>> cutLabels;
};

struct WalkTrail;

// One drawing pass: the canvas (whose cairo context every step draws with) and the time the
// animations are sampled at.
struct Pass {
    Canvas& canvas;
    cairo_t* cr;
    double time;
    // The layer time of the view being drawn and how fast it runs against the clock: each layer's
    // animations are sampled in its own time, so a frozen layer (speed 0) draws them where they stand.
    double layerTime = time;
    double layerRate = 1;
    int depth = 0; // nesting of the tree walk (a guard against endless trees)
    // The clips around what is being drawn whose edges blend (rounded, or cutting pixels): there
    // what lies under a view shows through its edge even where it covers the pixels whole.
    int softClips = 0;
    // The layers whose masks are being drawn: a mask that contains its own layer is left out.
    std::vector<const View*> masking = {};
    // Set when something drawn changes with time alone (an animation in flight or waiting for its
    // delay, a spinning indicator, an animated picture, rows fading in).
    bool moving = false;
    // Where and when what moves changes (filled beside `moving`).
    Motion motion = {};
    // Filled while a look check draws (null otherwise).
    LookRecord* record = nullptr;
    // The order the screen's last frame walked its views in, when the pass draws the screen.
    WalkTrail* trail = nullptr;
};

// Marks a part drawn at rect (in the current user space) as changing with time alone, next at
// `at` (clock time). A part whose reach is not known passes no rect: the whole picture moves.
void markMoving(Pass& pass, const Rect& rect, double at);
void markMovingEverywhere(Pass& pass);

// The whole device pixels of a view's background (bounds, in the context's user space) that its
// opaque subviews from `first` on paint over, none overlapping another: the background is filled
// around them.
// clipSeen: the clip's extents in user space where the caller has just taken them, else null.
std::vector<Rect> coveredPixels(cairo_t* cr, const View& view, const Rect& bounds, std::size_t first,
                                const Rect* clipSeen = nullptr);

// drawView and drawScreen, recording what a look check needs when record is set.
bool drawViewRecording(Canvas& canvas, const std::shared_ptr<View>& view, double time, LookRecord* record,
                       Motion* motion = nullptr);
bool drawScreenRecording(Canvas& canvas, LookRecord* record);

// What a view looks like at a moment: its model values with the animations in flight applied.
struct Presentation {
    Point center;
    Rect bounds;
    AffineTransform transform;
    double alpha = 1;
    std::optional<Color> backgroundColor;
    double cornerRadius = 0;
    double borderWidth = 0;
    Color borderColor;
    std::optional<Color> shadowColor;
    Size shadowOffset;
    double shadowOpacity = 0;
    double shadowRadius = 0;

    bool hasShadow() const;
};

Presentation present(const View& view, double time);

// The standard look of a view type: content drawn after the background and before the subviews,
// an overlay drawn after the subviews, and how far the drawing may reach outside the bounds
// (the bounds when not given).
// A container may also fade its subviews in (rows just inserted): subviewAlpha multiplies a
// subview's alpha (1: unchanged). opaqueContent tells where the content paints every pixel
// opaquely (bounds coordinates; null where it does not), so that nothing drawn before shows.
// contentReach bounds what the content draws (bounds coordinates; null: anywhere).
struct Look {
    void (*content)(Pass&, View&, const Presentation&) = nullptr;
    void (*overlay)(Pass&, View&, const Presentation&) = nullptr;
    Rect (*extent)(const View&, const Presentation&) = nullptr;
    double (*subviewAlpha)(Pass&, View& parent, View& subview) = nullptr;
    Rect (*opaqueContent)(const View&, const Presentation&) = nullptr;
    Rect (*contentReach)(const View&, const Presentation&) = nullptr;
    // The content and overlay put back every part of the context's state they change but the
    // source and the path (they draw through the canvas, which saves and restores around each
    // drawing, or fill with a colour they set): the walk then keeps only the matrix around the
    // view, not the whole state. A view with neither content nor overlay needs no such word.
    bool keepsContextState = false;
};

// A look for a view type T (made by lookOf<T>). A view takes the look of the most derived type
// it is, whatever the order the looks were added in: a subclass's look added after its base's
// still wins, and a type without a look of its own takes its nearest base's.
struct LookEntry {
    bool (*matches)(const View&);
    Look look;
    // The entry's type, compared at run time: a null T* thrown by throwType converts to another
    // entry's type exactly when T derives from it (catchesType answers whether it does).
    void (*throwType)();
    bool (*catchesType)(void (*thrower)());

    // Whether this entry's type derives from (or is) other's type.
    bool derivesFrom(const LookEntry& other) const { return other.catchesType(throwType); }
};

template <class T> bool isA(const View& view) {
    return dynamic_cast<const T*>(&view) != nullptr;
}

template <class T> LookEntry lookOf(Look look) {
    return {isA<T>, look, [] { throw static_cast<const T*>(nullptr); },
            [](void (*thrower)()) {
                try {
                    thrower();
                } catch (const T*) {
                    return true;
                } catch (...) {
                }
                return false;
            }};
}

// The entry of the most derived type the view is, or nothing.
const LookEntry* pickLook(const std::vector<LookEntry>& entries, const View& view);

// The look for a view's dynamic type (none: an empty look), remembered per type.
const Look& lookFor(const View& view);

// Each drawing file adds its looks, in any order.
void addControlLooks(std::vector<LookEntry>& looks);
void addBarLooks(std::vector<LookEntry>& looks);
void addListLooks(std::vector<LookEntry>& looks);

// ---- Drawing helpers ---------------------------------------------------------------------------

// A rounded rectangle (or a plain one for a radius of 0) as the current path.
void roundedRectPath(cairo_t* cr, const Rect& rect, double radius);
void fill(cairo_t* cr, const Rect& rect, double radius, const Color& color);
// A border of width inside rect.
void strokeInside(cairo_t* cr, const Rect& rect, double radius, double width, const Color& color);
// A hairline (one device pixel) along y from x0 to x1.
void hairline(Pass& pass, double x0, double x1, double y, const Color& color);

// An image drawn into rect; template images (and tint, when given) are filled with the tint.
void drawImage(Pass& pass, const Image& image, const Rect& rect, std::optional<Color> tint = std::nullopt);

// text laid out by the installed measurer, remembered for the next frames (labels redraw the same
// texts frame after frame). The cache follows the installed measurer and stays small.
TextLayout layoutText(std::string_view text, const Font& font, const TextLayoutOptions& options);

// One line of text, cut with "…" to maxWidth (infinite: not cut), its top at y, aligned in
// [x, x + width] (the width is the line box; the text is measured).
struct LineStyle {
    Font font;
    Color color = Color::blackColor();
    TextAlignment alignment = TextAlignment::Left;
    std::optional<Color> shadowColor;
    Size shadowOffset;
};
// Draws a line vertically centred in rect (cut to the rect's width); answers the text's width.
double drawLineCentered(Pass& pass, std::string_view text, const Rect& rect, const LineStyle& style);

// Rich text: each run in its own font and colour, lines as laid out for the whole text (by
// layoutAttributed); a cut line keeps the runs of what it shows, its "…" takes the attributes of the
// character before it. asShadow: the text alone, all in baseColor (a label's shadow).
void drawAttributed(Pass& pass, const AttributedString& text, const TextLayout& layout, const Rect& rect,
                    const Font& baseFont, const Color& baseColor, TextAlignment alignment,
                    bool asShadow = false);

// The greys and blues the standard views use.
inline Color barBackground() {
    return Color(247.0 / 255, 247.0 / 255, 247.0 / 255);
}

} // namespace render::detail
} // namespace kit
