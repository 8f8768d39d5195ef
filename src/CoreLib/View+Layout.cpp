/*
 * Reads and writes a view's position and size through its frame and its centre. Each setter hands
 * a small lambda, directly or through another setter, to changeFrame or changeCenter, which reads
 * the current geometry, lets the lambda alter a copy and writes the copy back. Getters ask the
 * view afresh, so no geometry is kept here.
 */
#include "CoreLib/View+Layout.h"

#include "kit/ui/View.h"

namespace pellak::Layout {

namespace {

// Parts of the frame the lambda leaves alone are written back as they were read. With no view, the
// lambda is not called.
template <class Change> void changeFrame(ViewRef view, Change change) {
    if (!view) {
        return;
    }
    kit::Rect frame = view->frame();
    change(frame);
    view->setFrame(frame);
}

// Works on the centre point, so the setters need not know the size to place a view by its middle.
template <class Change> void changeCenter(ViewRef view, Change change) {
    if (!view) {
        return;
    }
    kit::Point center = view->center();
    change(center);
    view->setCenter(center);
}

} // namespace

double left(ViewRef view) {
    return view ? view->frame().origin.x : 0;
}
void setLeft(ViewRef view, double left) {
    // Capturing by reference is enough, since changeFrame runs the lambda before it returns.
    changeFrame(view, [&](kit::Rect& frame) { frame.origin.x = left; });
}
double x(ViewRef view) {
    return left(view);
}
void setX(ViewRef view, double x) {
    setLeft(view, x);
}

double top(ViewRef view) {
    return view ? view->frame().origin.y : 0;
}
void setTop(ViewRef view, double top) {
    changeFrame(view, [&](kit::Rect& frame) { frame.origin.y = top; });
}
double y(ViewRef view) {
    return top(view);
}
void setY(ViewRef view, double y) {
    setTop(view, y);
}

double right(ViewRef view) {
    if (!view) {
        return 0;
    }
    const kit::Rect frame = view->frame();
    return frame.origin.x + frame.size.width;
}
void setRight(ViewRef view, double right) {
    // The width is taken from the frame just read: right 100 with width 30 gives x 70, so right
    // answers 100 afterwards.
    changeFrame(view, [&](kit::Rect& frame) { frame.origin.x = right - frame.size.width; });
}

double bottom(ViewRef view) {
    if (!view) {
        return 0;
    }
    const kit::Rect frame = view->frame();
    return frame.origin.y + frame.size.height;
}
void setBottom(ViewRef view, double bottom) {
    // Bottom 200 with height 50 gives y 150.
    changeFrame(view, [&](kit::Rect& frame) { frame.origin.y = bottom - frame.size.height; });
}

double centerX(ViewRef view) {
    return view ? view->center().x : 0;
}
void setCenterX(ViewRef view, double centerX) {
    changeCenter(view, [&](kit::Point& center) { center.x = centerX; });
}
double centerY(ViewRef view) {
    return view ? view->center().y : 0;
}
void setCenterY(ViewRef view, double centerY) {
    changeCenter(view, [&](kit::Point& center) { center.y = centerY; });
}

double width(ViewRef view) {
    return view ? view->frame().size.width : 0;
}
void setWidth(ViewRef view, double width) {
    // Growing from 30 to 50 at x 70 moves the right edge from 100 to 120 and the centre from 85 to
    // 95. Set the width before setRight or setCenterX when that edge or centre has to hold.
    changeFrame(view, [&](kit::Rect& frame) { frame.size.width = width; });
}
double height(ViewRef view) {
    return view ? view->frame().size.height : 0;
}
void setHeight(ViewRef view, double height) {
    // Likewise moves the bottom edge and the centre, so it belongs before setBottom or setCenterY.
    changeFrame(view, [&](kit::Rect& frame) { frame.size.height = height; });
}

kit::Size size(ViewRef view) {
    return view ? view->frame().size : kit::Size();
}
void setSize(ViewRef view, kit::Size size) {
    // Changes both sides in one frame write, where setWidth followed by setHeight makes two.
    changeFrame(view, [&](kit::Rect& frame) { frame.size = size; });
}
kit::Point origin(ViewRef view) {
    return view ? view->frame().origin : kit::Point();
}
void setOrigin(ViewRef view, kit::Point origin) {
    changeFrame(view, [&](kit::Rect& frame) { frame.origin = origin; });
}

} // namespace pellak::Layout
