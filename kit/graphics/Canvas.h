#pragma once
// kit::Canvas: a drawing surface of a size in points at a scale (pixels = ceil(points x scale)),
// drawn with Cairo and Pango underneath. Coordinates are points with the origin at the top left
// and y going down. makeImage() answers what has been drawn as a kit::Image of the same scale.
//
// State (transform, clip, colours, line style, alpha, shadow) is saved and restored together.
// The shadow, when set, is drawn under every following fill, stroke, image and text: a copy of
// what is drawn in the shadow colour, moved by the offset (points, not affected by the transform)
// and blurred with a Gaussian of standard deviation blur / 2.
//
// Text is laid out by the installed kit::TextMeasurer (so it breaks exactly where it was
// measured) and each line is drawn through Pango with the bundled font.
//
// The renderer may need Cairo itself: nativeContext() is the canvas's cairo_t* (cast it in a .cpp
// that includes cairo.h); drawing through it directly bypasses the canvas's shadow and alpha.

#include "kit/graphics/Color.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Geometry.h"
#include "kit/graphics/Image.h"
#include "kit/graphics/Path.h"
#include "kit/graphics/TextMeasurer.h"

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace kit {

enum class LineCap { Butt, Round, Square };
enum class LineJoin { Miter, Round, Bevel };

struct GradientStop {
    double location = 0; // 0..1 along the gradient
    Color color;
};

struct TextStyle {
    Font font;
    Color color = Color::blackColor();
    TextAlignment alignment = TextAlignment::Left;
    LineBreakMode lineBreakMode = LineBreakMode::WordWrap;
    int numberOfLines = 0; // 0: as many as fit in the rectangle's height
};

class Canvas {
public:
    // An empty (transparent) canvas; opaque starts it black and opaque instead. A size that is
    // not positive gives a canvas of no pixels that accepts and ignores drawing.
    explicit Canvas(Size size, double scale = 1, bool opaque = false);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    Canvas(Canvas&&) noexcept;
    Canvas& operator=(Canvas&&) noexcept;

    Size size() const;
    double scale() const;
    int pixelWidth() const;
    int pixelHeight() const;

    // What has been drawn so far (null for a canvas of no pixels).
    ImagePtr makeImage() const;
    // The same picture without a copy of its pixels: the picture takes the canvas's own, and the
    // canvas is left with none (as a canvas of no pixels, it ignores any further drawing).
    ImagePtr takeImage();
    // The cairo_t* the canvas draws with (never null).
    void* nativeContext() const;

    void save();
    void restore();

    void translate(double dx, double dy);
    void scaleBy(double sx, double sy);
    void rotate(double angle); // radians, clockwise on screen
    void concat(const AffineTransform& transform);
    // The current user-to-point transform (identity at first).
    AffineTransform transform() const;

    void clipToRect(const Rect& rect);
    void clipToRoundedRect(const Rect& rect, double radius);
    void clipToPath(const Path& path, FillRule rule = FillRule::NonZero);
    // The clip's bounding box in current user coordinates.

    void setFillColor(const Color& color);
    void setStrokeColor(const Color& color);
    void setLineWidth(double width);
    void setLineCap(LineCap cap);
    void setLineJoin(LineJoin join);
    // Empty lengths: solid lines.
    void setLineDash(std::vector<double> lengths, double phase = 0);
    // Multiplies everything drawn afterwards (0..1).
    void setAlpha(double alpha);
    void setShadow(Size offset, double blur, const Color& color);
    void clearShadow();

    void fillRect(const Rect& rect);
    // Makes the rectangle transparent.
    void clearRect(const Rect& rect);
    void fillRoundedRect(const Rect& rect, double radius);
    void strokeRoundedRect(const Rect& rect, double radius);
    void fillEllipse(const Rect& rect);
    void strokeEllipse(const Rect& rect);
    void strokeLine(Point from, Point to);
    void fillPath(const Path& path, FillRule rule = FillRule::NonZero);
    void strokePath(const Path& path);

    // Gradients paint the whole clip; outside the start..end span nothing is painted unless the
    // end colours are extended.
    void drawLinearGradient(const std::vector<GradientStop>& stops, Point start, Point end,
                            bool extendStart = false, bool extendEnd = false);
    void drawRadialGradient(const std::vector<GradientStop>& stops, Point startCenter, double startRadius,
                            Point endCenter, double endRadius, bool extendStart = false,
                            bool extendEnd = false);

    // The image drawn into rect; a resizable image keeps its caps and stretches or tiles the rest.
    // The pixels are drawn as they are whatever the rendering mode: tinting a template image is
    // fillMask with the tint colour.
    void drawImage(const Image& image, const Rect& rect);
    // The image placed in bounds by a content mode; the whole placed image is drawn, so a caller
    // that must not overflow bounds (aspect fill, centre...) clips first.
    void drawImage(const Image& image, const Rect& bounds, ContentMode mode);
    // At its own size with its top left at point.
    void drawImage(const Image& image, Point point);
    // Paints color wherever mask is opaque, over rect (templates and tinted shapes).
    void fillMask(const Image& mask, const Rect& rect, const Color& color);

    // Text in rect, from its top, broken into lines by the installed measurer; lines that do not
    // fit the height (or the style's line limit) are left out and the last one is cut as the line
    // break mode says (clip mode clips to rect).
    void drawText(std::string_view text, const Rect& rect, const TextStyle& style);
    // Lines laid out earlier (a label that measured already) in rect, aligned by the style.
    void drawText(const TextLayout& layout, const Rect& rect, const TextStyle& style);
    // One line with its top left at point.
    void drawText(std::string_view text, Point point, const Font& font, const Color& color);
    // One line of clean UTF-8 text in runs of fonts (each: the byte where the run starts and its
    // font, the first at 0, each up to the next), each run on the baseline through origin, which
    // is the line's left end, side by side as Pango places them. Drawn through one layout; false
    // (nothing drawn) when the runs cannot be set as one line or are out of order.
    bool drawTextRuns(std::string_view text, const std::vector<std::pair<std::size_t, Font>>& runs,
                      Point origin, const Color& color);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace kit
