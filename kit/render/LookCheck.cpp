/*
 * Draws the screen or a single view tree into a canvas of its own while a LookRecord notes which
 * views were drawn and which labels were cut, then turns that record and the picture into a list
 * of problems. Both entry points end in report(), which runs the label, bare area and navigation
 * stack checks over one shared list. A null root means the whole screen was drawn and places are
 * in screen coordinates; otherwise they are in root's. The record holds plain view pointers, so
 * the tree must stay alive and unchanged from the drawing until the report is done.
 */
#include "kit/render/LookCheck.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/Format.h"
#include "kit/graphics/Canvas.h"
#include "kit/render/internal/RenderSupport.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace kit::render {

namespace {

using detail::LookRecord;

// Below half opaque, a pixel shows mostly what is under the windows.
constexpr unsigned kBareAlpha = 128;
// Specks smaller than this many pixels (a rounded corner's antialiasing) are not areas.
constexpr std::size_t kSmallestArea = 9;
// Nested stacks and trees deeper than this are not followed.
constexpr int kDeepest = 256;

// Rounds to the nearest whole number, halves away from zero. Only the text is rounded; a problem's
// area keeps its fractions.
std::string number(double v) {
    return kit::format("%ld", static_cast<long>(std::lround(v)));
}

std::string rectText(const Rect& r) {
    return number(r.x()) + "," + number(r.y()) + " " + number(r.width()) + "x" + number(r.height());
}

// The class name of the screen whose view holds view (itself included), or "": for a view of a
// navigation stack's own (its bar), the screen on top of the stack.
std::string screenOf(const View* view) {
    // Climbs from the view itself and stops at the first one with a controller. The plain pointer
    // outlives the local parent at the end of each step, which works because the tree still owns
    // that view.
    for (int depth = 0; view && depth < kDeepest; ++depth) {
        if (auto controller = view->viewController()) {
            auto stack = std::dynamic_pointer_cast<NavigationController>(controller);
            auto top = stack ? stack->topViewController() : nullptr;
            return top ? top->className() : controller->className();
        }
        auto parent = view->superview();
        view = parent.get();
    }
    return {};
}

// Where view's bounds lie in the coordinates of the check: the screen's, or root's.
Rect placeOf(const View& view, const std::shared_ptr<View>& root) {
    if (root) {
        return view.convertRectTo(view.bounds(), root);
    }
    // Without a root the conversion stops at the top of the tree, so the window's own position is
    // added below: a label at 15,50 in a window at 0,20 is reported at 15,70.
    Rect r = view.convertRectTo(view.bounds(), nullptr);
    std::shared_ptr<const View> top;
    for (auto v = view.superview(); v; v = v->superview()) {
        top = v;
    }
    if (top && dynamic_cast<const Window*>(top.get())) {
        r = r.offsetBy(top->frame().x(), top->frame().y());
    }
    return r;
}

// Whether view, drawn, shows something a person reads as a title: text or a picture.
bool showsTitle(const View& view, const LookRecord& record, int depth = 0) {
    // A view the drawing skipped, hidden or outside the clip, ends the search there, subviews
    // included. A label with no text or an image view with no image does not: its subviews are
    // still looked at.
    if (!record.drawn.count(&view) || depth > kDeepest) {
        return false;
    }
    if (auto* label = dynamic_cast<const Label*>(&view)) {
        if (!label->displayText().empty()) {
            return true;
        }
    }
    if (auto* image = dynamic_cast<const ImageView*>(&view)) {
        if (image->image()) {
            return true;
        }
    }
    return std::any_of(view.subviews().begin(), view.subviews().end(),
                       [&](const auto& sub) { return sub && showsTitle(*sub, record, depth + 1); });
}

// Whether view, drawn, is something to tap back with: a button, or a view holding one.
bool showsWayBack(const View& view, const LookRecord& record, int depth = 0) {
    if (!record.drawn.count(&view) || depth > kDeepest) {
        return false;
    }
    // Either sign is enough on its own, without looking at the subviews: being a Control, or
    // having userInteractionEnabled set.
    if (dynamic_cast<const Control*>(&view) || view.userInteractionEnabled) {
        return true;
    }
    return std::any_of(view.subviews().begin(), view.subviews().end(),
                       [&](const auto& sub) { return sub && showsWayBack(*sub, record, depth + 1); });
}

// Whether a screen that hides its stack's bar draws a bar of its own in its top band: a control at
// the band's left end (its way back) and, right of it, a text, picture or control (its title).
bool drawsOwnBar(const std::shared_ptr<View>& screenView, const LookRecord& record) {
    constexpr double kBand = 70;
    constexpr double kBackEnd = 60;
    bool back = false;
    bool title = false;
    // Walks the tree level by level. A view that was not drawn is dropped with everything below
    // it.
    std::deque<std::pair<const View*, int>> pending{{screenView.get(), 0}};
    while (!pending.empty()) {
        auto [view, depth] = pending.front();
        pending.pop_front();
        if (!record.drawn.count(view) || depth > kDeepest) {
            continue;
        }
        if (view != screenView.get()) {
            const Rect place = placeOf(*view, screenView);
            // Only a view lying wholly in the top 70 points can count, but the subviews of a
            // taller one are still queued, so a bar inside a full-height container is found.
            if (place.maxY() <= kBand && place.width() > 0) {
                const bool control = dynamic_cast<const Control*>(view) != nullptr;
                // A control starting left of 60 and at most 80 wide is the way back, and the else
                // keeps it from being the title as well. A control at 10, 44 wide, counts as back;
                // one at 40, 100 wide, counts as title.
                if (control && place.minX() < kBackEnd && place.width() <= kBackEnd + 20) {
                    back = true;
                } else if (place.minX() >= kBackEnd / 2 && (control || showsTitle(*view, record))) {
                    title = true;
                }
            }
        }
        for (const auto& sub : view->subviews()) {
            if (sub) {
                pending.emplace_back(sub.get(), depth + 1);
            }
        }
    }
    return back && title;
}

// Finds the stacks through the views that were drawn, so a stack that is not showing is not
// reported.
void checkStacks(const LookRecord& record, const std::shared_ptr<View>& root, std::vector<LookProblem>& out) {
    for (const View* view : record.drawn) {
        auto stack = std::dynamic_pointer_cast<NavigationController>(view->viewController());
        // Controllers other than stacks are passed over, and so are stacks of one screen, which
        // have nothing to go back to. Comparing with the stack's own view ties each report to that
        // one view.
        if (!stack || stack->viewControllers().size() < 2 || stack->view().get() != view) {
            continue;
        }
        auto top = stack->topViewController();
        const auto& bar = stack->navigationBar();
        std::vector<std::string> missing;
        // Not being hidden is not enough: a bar that is transparent or outside the clip is missing
        // from the record and counts as not drawn.
        const bool barDrawn = bar && !stack->isNavigationBarHidden() && record.drawn.count(bar.get());
        if (!barDrawn) {
            // A top screen that draws a bar of its own makes up for the stack's, and the stack is
            // then left out of the report.
            if (top && top->viewIfLoaded() && drawsOwnBar(top->viewIfLoaded(), record)) {
                continue;
            }
            missing = {"bar", "title", "back arrow"};
        } else {
            auto title = bar->currentTitleView();
            if (!title || !showsTitle(*title, record)) {
                missing.push_back("title");
            }
            // The standard back button counts only when it is switched on, exists and was drawn.
            // Failing that, one left item that can be tapped is enough.
            bool back =
                bar->showsBackButton() && bar->backButton() && record.drawn.count(bar->backButton().get());
            for (const auto& item : bar->leftItemViews()) {
                back = back || (item && showsWayBack(*item, record));
            }
            if (!back) {
                missing.push_back("back arrow");
            }
        }
        if (missing.empty()) {
            continue;
        }
        LookProblem problem;
        problem.kind = LookProblem::Kind::PushedScreenWithoutBar;
        problem.screen = top ? top->className() : stack->className();
        for (const auto& part : missing) {
            problem.missing += (problem.missing.empty() ? "" : ", ") + part;
        }
        // The area is that of the whole stack, not of the bar, which may have no place at all.
        problem.area = placeOf(*view, root);
        out.push_back(std::move(problem));
    }
}

// The screen whose view is deepest under point (screen coordinates), or "".
std::string screenAt(Point point) {
    // Windows are drawn in list order, so going through them backwards meets the topmost first.
    // One that holds the point but yields no screen name lets the search go on to the window
    // below.
    auto windows = Application::shared().windows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        const auto& window = *it;
        if (!window || window->isHidden() || !window->frame().contains(point)) {
            continue;
        }
        std::string found = screenOf(window.get());
        std::shared_ptr<View> view = window;
        // The point in the window's coordinates. It stays in them all the way down: each subview
        // converts it from the window, not from its parent.
        Point local = Point(point.x - window->frame().x(), point.y - window->frame().y());
        for (int depth = 0; view && depth < kDeepest; ++depth) {
            std::shared_ptr<View> inner;
            const auto& subs = view->subviews();
            // The last subview is drawn on top, so it is tried first. Only the first one hit is
            // followed, with no return to its siblings if nothing is found inside.
            for (auto s = subs.rbegin(); s != subs.rend(); ++s) {
                const auto& sub = *s;
                if (sub && !sub->isHidden() && sub->alpha() > 0 &&
                    sub->bounds().contains(sub->convertPointFrom(local, window))) {
                    inner = sub;
                    break;
                }
            }
            view = inner;
            if (view && view->viewController()) {
                // Each deeper controller replaces the name found so far, so the innermost one
                // wins.
                found = view->viewController()->className();
            }
        }
        if (!found.empty()) {
            return found;
        }
    }
    return {};
}

// The areas of the picture less than half opaque, as the bounding boxes of connected pixels.
void checkBareAreas(const Image& picture, const std::shared_ptr<View>& root, std::vector<LookProblem>& out) {
    // Scans the pixels row by row, and from each bare one not yet taken floods outwards to find
    // the whole area it belongs to.
    const int w = picture.pixelWidth(), h = picture.pixelHeight();
    const double scale = picture.scale() > 0 ? picture.scale() : 1;
    // Read through plain pointers: every pixel of every screen checked passes the scan below,
    // and the unoptimised test build would otherwise make calls for each.
    const std::uint32_t* pixels = picture.pixels().data();
    const std::size_t total = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    // Which bare pixels an area already took: made at the first bare pixel, as most screens have
    // none.
    std::vector<char> seenPixels;
    char* seen = nullptr;
    // Alpha is the top byte of a pixel: 127 is bare, 128 is not.
    auto bare = [pixels](std::size_t index) { return (pixels[index] >> 24) < kBareAlpha; };
    std::deque<std::pair<int, int>> queue;
    for (std::size_t index0 = 0; index0 < total; ++index0) {
        if (!bare(index0)) {
            continue;
        }
        if (!seen) {
            seenPixels.assign(total, 0);
            seen = seenPixels.data();
        }
        if (seen[index0]) {
            continue;
        }
        // Turns the index back into column and row: in a picture 320 wide, index 650 is column 10
        // of row 2. The loop body runs only when there are pixels, so w is not zero here.
        const int x0 = static_cast<int>(index0 % static_cast<std::size_t>(w));
        const int y0 = static_cast<int>(index0 / static_cast<std::size_t>(w));
        int minX = x0, maxX = x0, minY = y0, maxY = y0;
        std::size_t count = 0;
        // A pixel is marked when it is queued, not when it is taken out. Otherwise several
        // neighbours could queue the same pixel and count would come out too high.
        seen[index0] = 1;
        queue.emplace_back(x0, y0);
        while (!queue.empty()) {
            auto [x, y] = queue.front();
            queue.pop_front();
            ++count;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
            // Left, right, up and down only: areas that touch just at a corner are reported
            // separately.
            const int nx[] = {x - 1, x + 1, x, x};
            const int ny[] = {y, y, y - 1, y + 1};
            for (int k = 0; k < 4; ++k) {
                if (nx[k] < 0 || ny[k] < 0 || nx[k] >= w || ny[k] >= h) {
                    continue;
                }
                const std::size_t index =
                    static_cast<std::size_t>(ny[k]) * static_cast<std::size_t>(w) + nx[k];
                if (!seen[index] && bare(index)) {
                    seen[index] = 1;
                    queue.emplace_back(nx[k], ny[k]);
                }
            }
        }
        // A bare patch of 3 by 3 is reported, one of 8 pixels is not. The pixels of a dropped
        // speck stay marked, so the scan does not flood them again.
        if (count < kSmallestArea) {
            continue;
        }
        LookProblem problem;
        problem.kind = LookProblem::Kind::BareArea;
        // The largest column and row belong to the area, hence the + 1: columns 0 to 319 are 320
        // wide. Dividing by the scale turns pixels into points. The box of an irregular area can
        // also take in pixels that are not bare.
        problem.area = Rect(minX / scale, minY / scale, (maxX - minX + 1) / scale, (maxY - minY + 1) / scale);
        // On the whole screen, the name comes from what lies under the centre of the box, which in
        // an irregular area need not be bare itself.
        problem.screen = root ? screenOf(root.get()) : screenAt(problem.area.center());
        out.push_back(std::move(problem));
    }
}

// The cut was noted during the drawing, together with the text as drawn. The full text and the
// place are read from the label only now.
void checkLabels(const LookRecord& record, const std::shared_ptr<View>& root, std::vector<LookProblem>& out) {
    for (const auto& [view, drawn] : record.cutLabels) {
        auto* label = dynamic_cast<Label*>(view.get());
        if (!label) {
            continue;
        }
        LookProblem problem;
        problem.kind = LookProblem::Kind::TruncatedLabel;
        problem.screen = screenOf(label);
        problem.drawnText = drawn;
        problem.fullText = label->displayText();
        problem.area = placeOf(*label, root);
        out.push_back(std::move(problem));
    }
}

// The order of the checks is the order of the list: labels, bare areas, stacks. Without a picture
// only the bare areas are left out.
std::vector<LookProblem> report(const LookRecord& record, const Image* picture,
                                const std::shared_ptr<View>& root) {
    std::vector<LookProblem> out;
    checkLabels(record, root, out);
    if (picture) {
        checkBareAreas(*picture, root, out);
    }
    checkStacks(record, root, out);
    return out;
}

} // namespace

std::string LookProblem::description() const {
    std::string where = screen.empty() ? std::string() : " in " + screen;
    switch (kind) {
    case Kind::TruncatedLabel:
        return "truncated label \"" + drawnText + "\" (whole text \"" + fullText + "\")" + where + " at " +
               rectText(area);
    case Kind::BareArea:
        return "bare area " + rectText(area) + where;
    case Kind::PushedScreenWithoutBar:
        // Names the screen directly, so where and the area are not part of this line.
        return "pushed screen " + screen + " without its " + missing;
    }
    return {};
}

std::vector<LookProblem> checkScreenLooks() {
    ImagePtr drawn;
    return checkScreenLooks(drawn);
}

// The scale of 1 makes a pixel of the picture a point of the screen. drawn is replaced whether or
// not problems are found, and also keeps the picture alive while report reads it.
std::vector<LookProblem> checkScreenLooks(ImagePtr& drawn) {
    LookRecord record;
    Canvas canvas(Screen::main().size(), 1);
    detail::drawScreenRecording(canvas, &record);
    drawn = canvas.takeImage();
    return report(record, drawn.get(), nullptr);
}

std::vector<LookProblem> checkLooks(const std::shared_ptr<View>& view) {
    if (!view) {
        return {};
    }
    // Layout comes first, because it may change the bounds that give the canvas its size.
    view->layoutIfNeeded();
    const Size size = view->bounds().size;
    LookRecord record;
    // Written as negated comparisons so that a size that is not a number is turned away too. A
    // view under one point wide or high gives no problems at all.
    if (!(size.width >= 1) || !(size.height >= 1) || !std::isfinite(size.width) ||
        !std::isfinite(size.height)) {
        return {};
    }
    Canvas canvas(size, 1);
    detail::drawViewRecording(canvas, view, Clock::current().monotonic(), &record);
    ImagePtr picture = canvas.takeImage();
    // Passing the view as root makes the places relative to it, and every bare area gets the
    // screen that holds this view.
    return report(record, picture.get(), view);
}

// Each call draws the whole screen again. The lines keep the order of the problems.
std::vector<std::string> lookProblems() {
    std::vector<std::string> lines;
    for (const auto& problem : checkScreenLooks()) {
        lines.push_back(problem.description());
    }
    return lines;
}

} // namespace kit::render
