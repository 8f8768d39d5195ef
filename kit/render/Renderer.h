#pragma once
// kit::render: draws view trees with Cairo and Pango, the way the phone composites its layers.
//
// For each view, back to front: its position, transform and alpha (animations in flight sampled
// at its layer's time: the clock's monotonic time through the layers' speeds and offsets), the
// layer's shadow, the background colour with the corner
// radius, the clip (clipsToBounds / masksToBounds, rounded by the corner radius), the standard
// look of the kit's own view types (label text, images by content mode, bars, switches...), the
// view's own draw(Canvas&) when it draws content, the subviews in order, and the layer's border on
// top. Hidden views and views with no alpha are skipped with their subviews.
//
// A snapshot lays the tree out first (as the display pass would) and drops finished animations.
// Everything runs on the main thread.

#include "kit/graphics/Canvas.h"
#include "kit/graphics/Image.h"

#include <limits>
#include <memory>

namespace kit {

class View;
class Window;

namespace render {

// The view and its subviews drawn over the view's bounds, at the screen's scale or the one given
// (pixels per point). The view's own position and transform are left out; its alpha applies.
// Null for a view without area (or a null view); a hidden view gives a transparent picture.
ImagePtr snapshot(const std::shared_ptr<View>& view);
ImagePtr snapshot(const std::shared_ptr<View>& view, double scale);
// A window drawn the same way (it fills the screen).
ImagePtr snapshot(const std::shared_ptr<Window>& window);
ImagePtr snapshot(const std::shared_ptr<Window>& window, double scale);

// Every visible window of the application, lowest level first, on a picture of the screen's size.
ImagePtr snapshotScreen();
ImagePtr snapshotScreen(double scale);

// Draws the view tree into canvas: the view's bounds origin at the canvas's current user origin
// (its own position and transform left out, its alpha applied), animations sampled at the layer
// times that time (monotonic clock seconds) gives. No layout is run.
// Both drawing calls answer whether the picture changes with time alone (an animation in flight
// or waiting for its delay, a spinning activity indicator, an animated picture, table rows fading
// in): a live display draws again on its next frame while they answer true.
bool drawView(Canvas& canvas, const std::shared_ptr<View>& view, double time);

// What of a drawn picture changes with time alone, so that a live display redraws no more of it,
// and no more often, than that: a spinner turns twelve steps a second in its own small square.
struct Motion {
    bool moving = false;      // as the drawing calls answer
    bool everywhere = false;  // something moves whose reach is not followed (animations in flight)
    Rect area = Rect::null(); // what changes, in the canvas's own units (before any transform drawn with),
                              // when not everywhere
    double nextChange = std::numeric_limits<double>::infinity(); // clock time of the next change

    // Takes in what a moving part drawn at `area` (the canvas's own units) changes next at `at`.
    void add(const Rect& area, double at);
    // Takes in a moving part whose reach is not followed: the whole picture, on every frame.
    void addEverywhere(double at);
    void merge(const Motion& other);
};
// drawView that also says where and when the picture changes with time alone.
bool drawView(Canvas& canvas, const std::shared_ptr<View>& view, double time, Motion& motion);
// Draws every visible window, each at its frame, into a canvas of screen coordinates. Runs the
// layout pass first.
bool drawScreen(Canvas& canvas);
// Paints colour over the canvas (of screen coordinates) except where the windows, as they stand
// now, are sure to paint opaquely: the largest square-cornered opaque background in the lowest
// window shown, with nothing in flight, translucent, masked or transformed on the way (lists'
// rows are not looked into), taken at whole device pixels. What the canvas held there never shows
// once drawScreen has drawn, so a frame need not clear it first. Runs no layout.
void paintUncovered(Canvas& canvas, const Color& color);
// Whether the window, as it stands now, paints the whole screen of that size (screen coordinates)
// opaquely, by the rules of paintUncovered: what lies under it never shows.
bool coversScreen(const Window& window, Size screenSize);

} // namespace render
} // namespace kit
