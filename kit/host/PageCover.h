#pragma once
// What of the app's drawing lies over a web view. In the window a page is not drawn by the app: it
// is a native window laid over the app's picture (the engine's process's X window, or the module's
// widget), so it would hide whatever the app draws above the web view and take its input: a screen
// presented over it, an alert, a toast, a sheet, a pad, a bar laid over the page, the status bar.
// The host shows the page live only in the largest part of the web view's frame that nothing of
// the app's drawing covers (when that is all of it, the page shows whole); everywhere else the app
// draws the web view itself, with the picture last seen of the page (PagePicture) under what
// covers it.
//
// "Above" is the order the app draws in: the later siblings of the view and of each of its
// superviews (and their subviews), and the windows drawn after its window. The status bar is left
// out: a page laid under it (its own header reaching up behind the bar, as pages are made for the
// phone) keeps its colours in the strip, which no picture of the page would have. Only what draws counts: a
// view with a background, a border or a shadow, a view that draws content of its own, and the kit's drawn
// views (labels with text, image views with a picture, controls, bars, indicators, pickers, text views, other
// web views); a bare container counts only by what its subviews draw. Hidden views and views
// without alpha are left out with their subviews; a view that clips to its bounds clips what its
// subviews cover. Transforms count by the bounding box they make. What lies inside the web view
// itself is the engine's (its scroll view, the host's picture).

#include "kit/graphics/Geometry.h"
#include "kit/host/WebEngineModule.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kit {
class Image;
class ImageView;
class View;
} // namespace kit

namespace kit::host {

// The rectangles, in screen points, where the app draws above the view; a rectangle inside another
// is left out. Empty when nothing is drawn above it, or when the view is in no window.
std::vector<Rect> drawnAbove(const View& view);

// The largest rectangle of frame that no cover overlaps (touching edges do not overlap); null
// when covers leave nothing. Among rectangles of the same area, the one nearest the top.
Rect largestUncovered(const Rect& frame, const std::vector<Rect>& covers);

struct PageExposure {
    // The view's bounds in screen points.
    Rect frame;
    // The largest part of frame nothing covers: all of it, a part, or null (none).
    Rect live;
    // What the app draws over the view (drawnAbove).
    std::vector<Rect> covers;

    bool whole() const { return live == frame; }
};

// Where the view's page shows, or nothing when the view is not on screen (in no window, in a
// hidden window, hidden itself or by a superview, or without alpha).
std::optional<PageExposure> exposureOf(const View& view);

// The parts of `from` outside every hole.
std::vector<WidgetPlace> subtractPlaces(const WidgetPlace& from, const std::vector<WidgetPlace>& holes);

// One web view's page as the window shows it: where it goes, what of it shows live and what the
// app draws over, and the picture of the page the app draws in the web view (over the view's own
// drawing) where the page does not show. The picture holds what each part of the page showed when
// the road that shows it last read it there (keep); parts never read are white, as a page not yet
// drawn. It is hidden while the page shows whole.
class PageShow {
public:
    // pixels: the window's pixel of a screen point; pixelsPerPoint: how many a point takes.
    PageShow(View& view, std::function<Point(Point)> pixels, std::function<double()> pixelsPerPoint);
    ~PageShow();
    PageShow(const PageShow&) = delete;
    PageShow& operator=(const PageShow&) = delete;

    // Where the page goes now (nothing: not on screen): its place, the largest part of it nothing
    // covers, and what covers the rest, in the page's pixels.
    std::optional<PagePlacement> update();
    // The part of the page (its pixels) as it showed live, to draw where it no longer does.
    void keep(const WidgetPlace& part, const PagePixels& pixels);
    // The page is gone (its engine stopped): the picture goes too, and the view shows as it draws.
    void forget();

private:
    void showPicture(bool shown);

    View& view_;
    std::function<Point(Point)> pixels_;
    std::function<double()> pixelsPerPoint_;
    std::weak_ptr<ImageView> picture_;
    bool pictureShown_ = false;
    // The page's size in pixels and the scale the picture is kept at, and the picture kept: its
    // pixels are the only copy of what was read (a page's picture is a screen's worth of memory),
    // the next part read starting from them.
    int keptWidth_ = 0;
    int keptHeight_ = 0;
    double keptScale_ = 0;
    std::shared_ptr<Image> kept_;
};

} // namespace kit::host
