/*
 * Scrolls content by moving the origin of the view's bounds, driven by touches, direct calls or a
 * timer. The private recognizer turns a touch into touchDown, beginDragging, dragBy, endDragging
 * and touchUp; if the release leaves some way to go, endDragging fills in a Move, which step
 * advances by clock time until finishMove. Animation, settling, deceleration and zoom share a
 * single Move, so a new one takes the place of the old. Offset changes go through applyOffset to
 * setBounds, which tells the delegate. Delegate callbacks can re-enter these methods, so several
 * flags are read again after them.
 */
#include "kit/ui/ScrollView.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/Timer.h"
#include "kit/foundation/WeakBind.h"
#include "kit/ui/GestureRecognizer.h"

#include <algorithm>
#include <cmath>

namespace kit {

namespace {

// Seconds between steps. Positions come from the clock, so this sets how smooth a move looks, not
// how long it takes.
constexpr double kFrameInterval = 1.0 / 60;
// Below this speed (points per millisecond) a release does not decelerate, and a flick does not
// turn the page.
constexpr double kMinimumVelocity = 0.05;
// Seconds taken to reach a page, an edge or a target picked by the delegate after a release.
constexpr double kSettleDuration = 0.3;

// The scroll view that took the drag of the current touch, so that an outer scroll view leaves a
// drag to the inner one that already began it.
std::weak_ptr<ScrollView> gDraggingScrollView;

bool finite(Point p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// Starts fast and slows to a stop: half the time covers 0.75 of the way.
double easeOut(double p) {
    return 1 - (1 - p) * (1 - p);
}

// Slow at both ends, with the halves meeting at 0.5: a quarter of the time covers 0.125 of the
// way.
double easeInOut(double p) {
    return p < 0.5 ? 2 * p * p : 1 - 2 * (1 - p) * (1 - p);
}

Point lerp(Point a, Point b, double p) {
    return {a.x + (b.x - a.x) * p, a.y + (b.y - a.y) * p};
}

// Turns touches into drags of its scroll view.
class ScrollPanRecognizer : public GestureRecognizer {
public:
    explicit ScrollPanRecognizer(std::weak_ptr<ScrollView> scrollView) : scrollView_(std::move(scrollView)) {}

    void touchesBegan(const std::vector<Touch>& touches) override {
        GestureRecognizer::touchesBegan(touches);
        auto sv = scrollView_.lock();
        if (!sv || touches.empty()) {
            return;
        }
        // Window coordinates are used because scrolling shifts the view's own coordinates under
        // the finger, which would distort the distances.
        start_ = last_ = touches.front().locationInWindow;
        lastTime_ = touches.front().timestamp;
        byWheel_ = touches.front().byWheel;
        velocity_ = {};
        // A new touch starts without an owner; the first scroll view to begin a drag claims it in
        // touchesMoved.
        gDraggingScrollView.reset();
        sv->touchDown();
    }

    void touchesMoved(const std::vector<Touch>& touches) override {
        GestureRecognizer::touchesMoved(touches);
        auto sv = scrollView_.lock();
        if (!sv || touches.empty()) {
            return;
        }
        const Touch& t = touches.front();
        Point p = t.locationInWindow;
        double dx = p.x - last_.x, dy = p.y - last_.y;
        // Timestamps are in seconds, while velocities here are in points per millisecond.
        double dt = (t.timestamp - lastTime_) * 1000;
        if (dt > 0) {
            // The sign is that of the content offset, opposite to the finger: a finger moving up 8
            // points in 16 ms gives y = 0.5. When no time has passed, the previous velocity is
            // kept, which avoids dividing by zero.
            velocity_ = {-dx / dt, -dy / dt};
        }
        last_ = p;
        lastTime_ = t.timestamp;
        GestureState s = state();
        if (s == GestureState::Possible) {
            double tx = p.x - start_.x, ty = p.y - start_.y;
            // The longer axis decides the direction, and a tie counts as horizontal. A move of (3,
            // 12) is vertical with 12 points along it, so it is tested against
            // canScrollVertically.
            bool horizontal = std::fabs(tx) >= std::fabs(ty);
            double along = horizontal ? std::fabs(tx) : std::fabs(ty);
            if (along < ScrollView::dragThreshold) {
                return;
            }
            bool can = horizontal ? sv->canScrollHorizontally() : sv->canScrollVertically();
            auto other = gDraggingScrollView.lock();
            // Failing here, rather than waiting, drops this recognizer out for the rest of the
            // touch when the view cannot scroll that way or another scroll view already has the
            // drag.
            if (!sv->scrollEnabled || !can || (other && other != sv)) {
                setState(GestureState::Failed);
                return;
            }
            setState(GestureState::Began);
            if (state() != GestureState::Began) {
                return; // the delegate refused
            }
            gDraggingScrollView = sv;
            sv->beginDragging(byWheel_);
            // The whole distance since the touch began is applied, so the content catches up with
            // the finger instead of losing the threshold distance. Later moves add just their own
            // step, since last_ is already up to date.
            sv->dragBy(tx, ty);
            return;
        }
        if (s == GestureState::Began || s == GestureState::Changed) {
            sv->dragBy(dx, dy);
            setState(GestureState::Changed);
        }
    }

    void touchesEnded(const std::vector<Touch>& touches) override {
        GestureRecognizer::touchesEnded(touches);
        auto sv = scrollView_.lock();
        GestureState s = state();
        if (s == GestureState::Began || s == GestureState::Changed) {
            setState(GestureState::Ended);
            if (sv) {
                sv->endDragging(velocity_);
            }
        } else if (s == GestureState::Possible) {
            setState(GestureState::Failed);
        }
        if (sv) {
            // Runs for plain taps too, since touchDown marked the view as tracking without waiting
            // for a drag.
            sv->touchUp();
        }
        if (gDraggingScrollView.lock() == sv) {
            gDraggingScrollView.reset();
        }
    }

    void touchesCancelled(const std::vector<Touch>& touches) override {
        auto sv = scrollView_.lock();
        // Read before the base class handles the cancel, because the state may no longer show
        // afterwards that a drag was under way.
        GestureState s = state();
        GestureRecognizer::touchesCancelled(touches);
        if (sv && (s == GestureState::Began || s == GestureState::Changed)) {
            // Zero velocity means a cancelled drag is not flung on, yet content past an edge still
            // returns and a paging view still goes to the nearest page.
            sv->endDragging({});
        }
        if (sv) {
            sv->touchUp();
        }
        if (gDraggingScrollView.lock() == sv) {
            gDraggingScrollView.reset();
        }
    }

    // Printed as the scroll view's pan recognizer, the name it is known by, not the kit's own.
    std::string className() const override { return "ScrollViewPanGestureRecognizer"; }

private:
    std::weak_ptr<ScrollView> scrollView_;
    Point start_, last_;
    double lastTime_ = 0;
    // Velocity of the content offset over the latest move, in points per millisecond; handed to
    // endDragging on release.
    Point velocity_;
    bool byWheel_ = false;
};

} // namespace

ScrollView::ScrollView() {
    setClipsToBounds(true);
}

ScrollView::ScrollView(const Rect& frame) : View(frame) {
    setClipsToBounds(true);
}

ScrollView::~ScrollView() {
    // The view can go away in the middle of a move, while its repeating timer is still scheduled.
    if (timer_) {
        timer_->invalidate();
    }
}

void ScrollView::didCreate() {
    View::didCreate();
    // Made here and not in the constructors, because no shared pointer to the view exists while it
    // is being constructed. The recognizer holds the view weakly, so the two do not keep each
    // other alive.
    pan_ = kit::create<ScrollPanRecognizer>(sharedAs<ScrollView>());
    addGestureRecognizer(pan_);
}

// ---------------------------------------------------------------------------------------------
// Geometry

void ScrollView::setContentSize(Size size) {
    if (!std::isfinite(size.width) || !std::isfinite(size.height)) {
        return;
    }
    contentSize_ = {std::max(0.0, size.width), std::max(0.0, size.height)};
    setNeedsLayout();
    // Content that shrank under a resting view pulls the offset back to the new end.
    if (!tracking_ && !dragging_ && !decelerating_ && !moving_) {
        // An offset past the new end is corrected, and one before the start is left alone. In a
        // view 568 high without insets, content shrinking from 1000 to 700 takes an offset of 432
        // back to 132.
        Point o = contentOffset(), max = maximumContentOffset(), min = minimumContentOffset();
        Point fixed = o;
        if (o.x > max.x && o.x > min.x) {
            fixed.x = std::max(max.x, min.x);
        }
        if (o.y > max.y && o.y > min.y) {
            fixed.y = std::max(max.y, min.y);
        }
        applyOffset(fixed);
    }
}

void ScrollView::setContentInset(const EdgeInsets& insets) {
    contentInset_ = insets;
    setNeedsLayout();
}

Point ScrollView::minimumContentOffset() const {
    return {-contentInset_.left, -contentInset_.top};
}

// Never less than the minimum, so content smaller than the view has a single resting offset and
// std::clamp always gets ordered limits. Content 1000 high with a bottom inset of 20 in a view 568
// high ends at 452.
Point ScrollView::maximumContentOffset() const {
    Point min = minimumContentOffset();
    Size b = bounds().size;
    return {std::max(min.x, contentSize_.width + contentInset_.right - b.width),
            std::max(min.y, contentSize_.height + contentInset_.bottom - b.height)};
}

// Content that fits exactly does not scroll, unless alwaysBounceHorizontal is set.
bool ScrollView::canScrollHorizontally() const {
    return alwaysBounceHorizontal ||
           contentSize_.width + contentInset_.left + contentInset_.right > bounds().width();
}

bool ScrollView::canScrollVertically() const {
    return alwaysBounceVertical ||
           contentSize_.height + contentInset_.top + contentInset_.bottom > bounds().height();
}

Point ScrollView::clampedOffset(Point offset) const {
    Point min = minimumContentOffset(), max = maximumContentOffset();
    return {std::clamp(offset.x, min.x, max.x), std::clamp(offset.y, min.y, max.y)};
}

void ScrollView::setBounds(const Rect& bounds) {
    Point old = this->bounds().origin;
    View::setBounds(bounds);
    // A change of size alone does not count as scrolling. The origin is read back from the view,
    // so what is compared is the value the base class really stored.
    if (this->bounds().origin != old) {
        auto self = sharedAs<ScrollView>(); // the delegate may drop the last reference
        contentOffsetDidChange();
        if (auto d = delegate()) {
            d->scrollViewDidScroll(*this);
        }
    }
}

void ScrollView::contentOffsetDidChange() {
    setNeedsLayout();
}

// Leaves the range unchecked, so that rubber-banding and callers can go past the edges, and leaves
// a running move alone, so that step can use it. An unchanged or non-finite offset is dropped
// without telling the delegate.
void ScrollView::applyOffset(Point offset) {
    if (!finite(offset) || offset == contentOffset()) {
        return;
    }
    Rect b = bounds();
    setBounds({offset, b.size});
}

void ScrollView::setContentOffset(Point offset) {
    // Without this the next step of a running move would overwrite the new offset.
    stopScrollAnimation();
    applyOffset(offset);
}

void ScrollView::setContentOffset(Point offset, bool animated) {
    if (!animated) {
        setContentOffset(offset);
        return;
    }
    if (!finite(offset)) {
        return;
    }
    stopScrollAnimation();
    if (offset == contentOffset()) {
        return;
    }
    startMove({.kind = MoveKind::Animation,
               .from = contentOffset(),
               .to = offset,
               .duration = scrollAnimationDuration});
}

void ScrollView::settleContentOffset(Point offset, double duration) {
    if (!finite(offset)) {
        return;
    }
    // Asking again for the target already being approached lets the move run on; restarting it
    // each time would keep resetting the easing.
    if (moving_ && move_.kind == MoveKind::Settle && move_.to == offset) {
        return;
    }
    stopScrollAnimation();
    if (offset == contentOffset()) {
        return;
    }
    if (duration <= 0) {
        applyOffset(offset);
        return;
    }
    startMove({.kind = MoveKind::Settle, .from = contentOffset(), .to = offset, .duration = duration});
}

// ---------------------------------------------------------------------------------------------
// Moves on the clock

bool ScrollView::isScrollAnimating() const {
    return moving_ && (move_.kind == MoveKind::Animation || move_.kind == MoveKind::Zoom);
}

// The caller fills in the ends, kind and duration, and the start time is stamped here. A timer
// that is still valid is reused, so replacing a move does not leave two timers stepping it.
void ScrollView::startMove(const Move& move) {
    move_ = move;
    move_.begin = Clock::current().monotonic();
    moving_ = true;
    if (move_.kind == MoveKind::Zoom) {
        zooming_ = true;
    }
    if (!timer_ || !timer_->isValid()) {
        timer_ = Timer::scheduledTimer(
            kFrameInterval, true, kit::weakly(sharedAs<ScrollView>(), [](ScrollView& self) { self.step(); }));
    }
}

// Leaves the content where it is and makes no delegate call; the end-of-scrolling callbacks come
// from finishMove, for moves that ran their full time.
void ScrollView::stopScrollAnimation() {
    if (!moving_) {
        return;
    }
    moving_ = false;
    if (timer_) {
        timer_->invalidate();
        timer_.reset();
    }
    if (move_.kind == MoveKind::Deceleration) {
        decelerating_ = false;
    }
    if (move_.kind == MoveKind::Zoom) {
        zooming_ = false;
    }
}

void ScrollView::step() {
    if (!moving_) {
        if (timer_) {
            timer_->invalidate();
            timer_.reset();
        }
        return;
    }
    // Holds the view until the step is over, since a delegate called during it may release the
    // last outside reference.
    auto self = sharedAs<ScrollView>();
    double elapsed = Clock::current().monotonic() - move_.begin;
    // Progress follows elapsed time, not the number of ticks, so a late tick catches up. A move
    // without a duration finishes on its first step.
    double t = move_.duration > 0 ? std::clamp(elapsed / move_.duration, 0.0, 1.0) : 1.0;
    double p = t;
    switch (move_.kind) {
    case MoveKind::Animation:
    case MoveKind::Zoom:
        p = easeInOut(t);
        break;
    case MoveKind::Settle:
        p = easeOut(t);
        break;
    case MoveKind::Deceleration:
        if (move_.rate > 0 && move_.rate < 1) {
            // The content slows down by the same fraction each millisecond.
            double total = 1 - std::pow(move_.rate, move_.duration * 1000);
            // Distance covered so far as a share of the distance covered over the full duration,
            // so the curve ends at 1. With a rate of 0.998 over 2.3 s, half the time gives 0.9 /
            // 0.99, about 0.91 of the way.
            p = total > 0 ? (1 - std::pow(move_.rate, elapsed * 1000)) / total : 1;
            p = std::clamp(p, 0.0, 1.0);
        } else {
            p = easeOut(t);
        }
        break;
    }
    if (t >= 1) {
        p = 1;
    }
    if (move_.kind == MoveKind::Zoom) {
        applyZoom(move_.fromScale + (move_.toScale - move_.fromScale) * p);
    } else {
        // The last step uses the target itself, so rounding in lerp cannot leave the offset
        // slightly off.
        applyOffset(t >= 1 ? move_.to : lerp(move_.from, move_.to, p));
    }
    // A callback during the change above may have stopped the move, and then no end is reported.
    if (t >= 1 && moving_) {
        finishMove();
    }
}

void ScrollView::finishMove() {
    MoveKind kind = move_.kind;
    // The move and its timer are cleared before the delegate is told, so a callback can start a
    // new move that the rest of this method will not cancel.
    moving_ = false;
    if (timer_) {
        timer_->invalidate();
        timer_.reset();
    }
    auto d = delegate();
    switch (kind) {
    case MoveKind::Animation:
        if (d) {
            d->scrollViewDidEndScrollingAnimation(*this);
        }
        break;
    case MoveKind::Deceleration:
        decelerating_ = false;
        if (d) {
            d->scrollViewDidEndDecelerating(*this);
        }
        break;
    case MoveKind::Zoom:
        zooming_ = false;
        break;
    case MoveKind::Settle:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Dragging

void ScrollView::touchDown() {
    // Tracking means a finger is down, whether or not it ever becomes a drag.
    tracking_ = true;
    // A finger on moving content stops it.
    if (moving_ && move_.kind != MoveKind::Zoom) {
        stopScrollAnimation();
    }
}

void ScrollView::touchUp() {
    tracking_ = false;
}

// Past an edge the content follows at half the finger's distance: with min 0, a raw position of
// -40 shows as -20.
double ScrollView::rubberBand(double raw, double min, double max) const {
    if (raw < min) {
        return min - (min - raw) / 2;
    }
    if (raw > max) {
        return max + (raw - max) / 2;
    }
    return raw;
}

// Exact inverse of rubberBand, turning a shown -20 back into a raw -40.
double ScrollView::unRubberBand(double offset, double min, double max) const {
    if (offset < min) {
        return min - (min - offset) * 2;
    }
    if (offset > max) {
        return max + (offset - max) * 2;
    }
    return offset;
}

void ScrollView::beginDragging(bool byWheel) {
    if (!scrollEnabled || dragging_) {
        return;
    }
    auto self = sharedAs<ScrollView>();
    stopScrollAnimation();
    tracking_ = true;
    dragging_ = true;
    wheelDragging_ = byWheel;
    Point o = contentOffset(), min = minimumContentOffset(), max = maximumContentOffset();
    dragStartOffset_ = o;
    // dragRaw_ is where the content would be without resistance. Starting from the inverse keeps
    // content caught beyond an edge in place; using the shown -20 as raw would make it jump to -10
    // on the first move.
    dragRaw_ = bounces ? Point{unRubberBand(o.x, min.x, max.x), unRubberBand(o.y, min.y, max.y)} : o;
    draggingDidBegin();
    if (auto d = delegate()) {
        d->scrollViewWillBeginDragging(*this);
    }
}

// Takes finger movement, so the offset changes the opposite way: dy = -30 adds 30. The sum is kept
// in dragRaw_ and resistance is applied to the total, which stops it compounding with each move
// and lets a returning finger retrace its path.
void ScrollView::dragBy(double dx, double dy) {
    if (!dragging_ || !std::isfinite(dx) || !std::isfinite(dy)) {
        return;
    }
    Point o = contentOffset(), min = minimumContentOffset(), max = maximumContentOffset();
    Point next = o;
    if (canScrollHorizontally()) {
        dragRaw_.x -= dx;
        next.x = bounces ? rubberBand(dragRaw_.x, min.x, max.x) : std::clamp(dragRaw_.x, min.x, max.x);
    }
    if (canScrollVertically()) {
        dragRaw_.y -= dy;
        next.y = bounces ? rubberBand(dragRaw_.y, min.y, max.y) : std::clamp(dragRaw_.y, min.y, max.y);
    }
    applyOffset(next);
}

Point ScrollView::decelerationTarget(Point velocity) const {
    Point o = contentOffset();
    Point projected = o;
    if (decelerationRate > 0 && decelerationRate < 1) {
        // Sum of the distances left when speed shrinks by the rate each millisecond. At 0.998 the
        // factor is 499, so 1 point per millisecond carries the content 499 points, before
        // clamping.
        double factor = decelerationRate / (1 - decelerationRate);
        if (std::fabs(velocity.x) >= kMinimumVelocity && canScrollHorizontally()) {
            projected.x += velocity.x * factor;
        }
        if (std::fabs(velocity.y) >= kMinimumVelocity && canScrollVertically()) {
            projected.y += velocity.y * factor;
        }
    }
    // Clamping also applies without a flick, so content released beyond an edge gets that edge as
    // its target.
    return clampedOffset(projected);
}

Point ScrollView::pageTarget(Point velocity) const {
    Point o = contentOffset();
    Size page = bounds().size;
    // Works out one axis. With pages 320 wide, content 960 and offset 400, the position is 1.25: a
    // slow release rounds to page 1 (320), a forward flick goes to page 2 (640) and a backward
    // flick to page 1.
    auto axis = [](double offset, double size, double content, double v, double min, double max) {
        if (size <= 0) {
            return std::clamp(offset, min, max);
        }
        double position = offset / size;
        double index = std::round(position);
        if (v >= kMinimumVelocity) {
            index = std::floor(position) + 1;
        } else if (v <= -kMinimumVelocity) {
            index = std::ceil(position) - 1;
        }
        // The small subtraction keeps a rounding error in the division from adding an empty page
        // at the end; a partly filled last page still counts.
        double pages = std::max(1.0, std::ceil(content / size - 1e-9));
        index = std::clamp(index, 0.0, pages - 1);
        return std::clamp(index * size, min, max);
    };
    Point min = minimumContentOffset(), max = maximumContentOffset();
    return {axis(o.x, page.width, contentSize_.width, velocity.x, min.x, max.x),
            axis(o.y, page.height, contentSize_.height, velocity.y, min.y, max.y)};
}

// The order matters to delegates: they hear of the coming end first and may change the target,
// then learn whether deceleration follows, and then that it begins. dragging_ stays true through
// the first two calls.
void ScrollView::endDragging(Point velocity) {
    if (!dragging_) {
        return;
    }
    auto self = sharedAs<ScrollView>();
    if (!finite(velocity)) {
        velocity = {};
    }
    tracking_ = false;
    draggingWillEnd();
    Point o = contentOffset();
    Point freeTarget = decelerationTarget(velocity);
    Point target = pagingEnabled ? pageTarget(velocity) : freeTarget;
    Point proposed = target;
    auto d = delegate();
    if (d) {
        d->scrollViewWillEndDragging(*this, velocity, target);
    }
    // A target the delegate made non-finite is replaced by the one worked out here.
    if (!finite(target)) {
        target = proposed;
    }
    bool willDecelerate = std::hypot(target.x - o.x, target.y - o.y) > 1e-6;
    if (d) {
        d->scrollViewDidEndDragging(*this, willDecelerate);
    }
    dragging_ = false;
    wheelDragging_ = false;
    draggingDidEnd(willDecelerate);
    if (!willDecelerate || dragging_ || moving_) {
        return; // a callback may have started something else meanwhile
    }
    decelerating_ = true;
    if (d) {
        d->scrollViewWillBeginDecelerating(*this);
    }
    if (!decelerating_) {
        return;
    }
    Move m;
    m.kind = MoveKind::Deceleration;
    // Read again rather than taken from o, because the callbacks may have moved the content.
    m.from = contentOffset();
    m.to = target;
    // A free flick slows down by the deceleration rate; a target at an edge, a page or the
    // delegate's own choice is reached with an easing curve.
    double speed = std::hypot(velocity.x, velocity.y);
    // Content released beyond an edge fails the clampedOffset test, so it eases back over the
    // fixed time.
    bool free = !pagingEnabled && target == proposed && target == freeTarget && o == clampedOffset(o) &&
                speed >= kMinimumVelocity && decelerationRate > 0 && decelerationRate < 1;
    if (free) {
        // Until the speed falls under a hundredth of a point a millisecond.
        double ms = std::log(0.01 / speed) / std::log(decelerationRate);
        // A speed of 1 at a rate of 0.998 takes about 2300 ms to fall to 0.01, giving 2.3 s. The
        // limits keep weak flicks visible and strong ones from running on.
        m.duration = std::clamp(ms / 1000, 0.2, 3.0);
        m.rate = decelerationRate;
    } else {
        m.duration = kSettleDuration;
    }
    startMove(m);
}

// A whole drag without touches, taking finger distances. If beginDragging refuses because
// scrolling is disabled, the other two calls do nothing.
void ScrollView::drag(double dx, double dy) {
    beginDragging();
    dragBy(dx, dy);
    endDragging({});
}

// The distances follow the finger but the velocity follows the offset, so a flick upwards has a
// negative dy and a positive velocity.y.
void ScrollView::flick(double dx, double dy, Point velocity) {
    beginDragging();
    dragBy(dx, dy);
    endDragging(velocity);
}

// ---------------------------------------------------------------------------------------------
// Zoom

void ScrollView::applyZoom(double scale) {
    auto d = delegate();
    // The delegate supplies the view to zoom; without one, neither the scale nor the content size
    // changes.
    auto view = d ? d->viewForZoomingInScrollView(*this) : nullptr;
    if (!view || !std::isfinite(scale) || scale <= 0) {
        return;
    }
    zoomScale_ = scale;
    // The bounds size does not include the transform, so each step scales from the original size
    // and repeated zooms do not compound.
    Size base = view->bounds().size;
    view->setTransform(AffineTransform::scale(scale, scale));
    view->setCenter({base.width * scale / 2, base.height * scale / 2});
    // Set directly, which skips the offset correction in setContentSize. A view of 100 x 50 at
    // scale 2 gives content of 200 x 100 with the view centred at (100, 50).
    contentSize_ = {base.width * scale, base.height * scale};
    setNeedsLayout();
    d->scrollViewDidZoom(*this);
}

void ScrollView::setZoomScale(double scale, bool animated) {
    if (!std::isfinite(scale)) {
        return;
    }
    // Sorting the limits keeps std::clamp valid even if the minimum is set above the maximum.
    double lo = std::min(minimumZoomScale, maximumZoomScale);
    double hi = std::max(minimumZoomScale, maximumZoomScale);
    scale = std::clamp(scale, lo, hi);
    auto d = delegate();
    if (!d || !d->viewForZoomingInScrollView(*this)) {
        return;
    }
    // Stopped before the comparison below, so asking for the scale reached so far halts a running
    // zoom right there.
    if (moving_ && move_.kind == MoveKind::Zoom) {
        stopScrollAnimation();
    }
    if (scale == zoomScale_) {
        return;
    }
    if (!animated) {
        applyZoom(scale);
        return;
    }
    Move m;
    m.kind = MoveKind::Zoom;
    m.fromScale = zoomScale_;
    m.toScale = scale;
    m.from = m.to = contentOffset();
    m.duration = scrollAnimationDuration;
    startMove(m);
}

} // namespace kit
