#pragma once
// kit::ScrollView: a view whose bounds origin is the content offset, so moving the offset scrolls
// the subviews (hit testing and coordinate conversion follow, as they read the bounds).
//
// The resting range of the offset is [-contentInset.top/left, contentSize + inset.bottom/right -
// bounds size] (never below the minimum). An axis scrolls when the content plus its insets is
// larger than the bounds, or when alwaysBounce* is set for it.
//
// Dragging: the finger moves the content one to one inside the range; past an edge the content
// follows the finger at half the rate (rubber-banding) when bounces is on, and stops at the edge
// otherwise. On release (endDragging) the target offset is worked out: back into the range when
// the content was pulled past an edge, the nearest page (or the next one in the flick's direction)
// when paging, else where a flick with that velocity comes to rest (deceleration rate 0.998 a
// millisecond, stopping at the edges), else where it is. The delegate may change the target in
// scrollViewWillEndDragging. A target different from the offset decelerates towards it on the kit
// clock (isDecelerating, scrollViewWillBeginDecelerating ... scrollViewDidEndDecelerating).
//
// Velocities are in points per millisecond, in content coordinates (a finger moving up scrolls
// the content with a positive y velocity).
//
// Animated moves (setContentOffset(offset, true), setZoomScale(scale, true), deceleration) step on
// a 60 Hz kit timer, so tests drive them with kit::testing::advance; every step reports
// scrollViewDidScroll (or scrollViewDidZoom). A new offset set without animation, or a finger
// touching down, stops a running move.
//
// Touches: the scroll view's pan recognizer starts a drag once the finger
// has moved 10 points along an axis the view can scroll, and then cancels the touches of the
// views under the finger (a cell that was about to be tapped). Of nested scroll views the
// innermost one that can scroll in the finger's direction takes the drag.

#include "kit/ui/View.h"

#include <memory>

namespace kit {

class GestureRecognizer;
class ScrollView;
class Timer;

// The scroll view's delegate. Every member is optional (the defaults do nothing; a scroll view
// without a zooming view does not zoom).
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    // After every change of the content offset.
    virtual void scrollViewDidScroll(ScrollView&) {}
    virtual void scrollViewWillBeginDragging(ScrollView&) {}
    // On release; velocity in points per millisecond. The target may be changed.
    virtual void scrollViewWillEndDragging(ScrollView&, Point /*velocity*/, Point& /*targetContentOffset*/) {}
    virtual void scrollViewDidEndDragging(ScrollView&, bool /*willDecelerate*/) {}
    virtual void scrollViewWillBeginDecelerating(ScrollView&) {}
    virtual void scrollViewDidEndDecelerating(ScrollView&) {}
    // After an animated setContentOffset (or scrollToRow) has come to its end.
    virtual void scrollViewDidEndScrollingAnimation(ScrollView&) {}
    // The subview that zooming scales; nothing means the scroll view does not zoom.
    virtual std::shared_ptr<View> viewForZoomingInScrollView(ScrollView&) { return nullptr; }
    virtual void scrollViewDidZoom(ScrollView&) {}
};

class ScrollView : public View {
public:
    // The length of an animated setContentOffset, in kit clock seconds.
    static constexpr double scrollAnimationDuration = 0.3;
    // How far the finger must move before a touch becomes a drag, in points.
    static constexpr double dragThreshold = 10;

    ScrollView();
    explicit ScrollView(const Rect& frame);
    ~ScrollView() override;
    void didCreate() override;

    // Held weakly. Tables and collection views answer their own delegate kinds from the same slot.
    std::shared_ptr<ScrollViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::weak_ptr<ScrollViewDelegate>& delegate) { delegate_ = delegate; }

    // Geometry of the content.
    Size contentSize() const { return contentSize_; }
    virtual void setContentSize(Size size);
    Point contentOffset() const { return bounds().origin; }
    // Moves the content at once (stopping any running move), or animated over 0.3 s.
    void setContentOffset(Point offset);
    void setContentOffset(Point offset, bool animated);
    const EdgeInsets& contentInset() const { return contentInset_; }
    void setContentInset(const EdgeInsets& insets);
    EdgeInsets scrollIndicatorInsets;

    bool pagingEnabled = false;
    bool bounces = true;
    bool alwaysBounceVertical = false;
    bool alwaysBounceHorizontal = false;
    bool showsVerticalScrollIndicator = true;
    bool showsHorizontalScrollIndicator = true;
    // With scrolling off, drags (simulated or by touch) do nothing; offsets set in code still apply.
    bool scrollEnabled = true;
    bool scrollsToTop = true;
    // The fraction of the velocity kept each millisecond while decelerating.
    double decelerationRate = 0.998;

    // The resting range of the offset.
    Point minimumContentOffset() const;
    Point maximumContentOffset() const;
    bool canScrollHorizontally() const;
    bool canScrollVertically() const;

    // Zoom: scales the delegate's viewForZoomingInScrollView, which is placed at the content's
    // origin; the content size becomes its scaled size.
    double minimumZoomScale = 1;
    double maximumZoomScale = 1;
    double zoomScale() const { return zoomScale_; }
    // Clamped to [minimumZoomScale, maximumZoomScale]; nothing happens without a zooming view.
    void setZoomScale(double scale, bool animated = false);
    bool isZooming() const { return zooming_; }

    // The finger is down on the scroll view / the finger is moving the content / the content moves
    // on after the finger left.
    bool isTracking() const { return tracking_; }
    bool isDragging() const { return dragging_; }
    bool isDecelerating() const { return decelerating_; }
    // The drag under way is the desktop wheel's (its finger is Touch::byWheel).
    bool isWheelDragging() const { return dragging_ && wheelDragging_; }
    // An animated setContentOffset or setZoomScale is running.
    bool isScrollAnimating() const;

    // Simulated gestures (tests and scripted scrolling). drag moves the finger by (dx, dy) and
    // lifts it without velocity; flick lifts it with the given velocity (points per millisecond,
    // in content coordinates), so the content decelerates on. The parts can be called one by one:
    // beginDragging, dragBy (any number of times), endDragging; byWheel: the desktop wheel drags.
    void drag(double dx, double dy);
    void flick(double dx, double dy, Point velocity);
    void beginDragging(bool byWheel = false);
    void dragBy(double dx, double dy);
    void endDragging(Point velocity = {});

    // Setting the bounds origin scrolls too.
    void setBounds(const Rect& bounds) override;

    // Used by the pan recognizer.
    void touchDown();
    void touchUp();

protected:
    // Called after every change of the content offset, before the delegate hears of it. The
    // default asks for layout.
    virtual void contentOffsetDidChange();
    // Called once a drag has begun, before the delegate hears of it.
    virtual void draggingDidBegin() {}
    // Called on release before the target offset is worked out (insets changed here count).
    virtual void draggingWillEnd() {}
    // Called after the delegate heard scrollViewDidEndDragging.
    virtual void draggingDidEnd(bool /*willDecelerate*/) {}
    // Moves to the offset over the duration without reporting the end of an animation to the
    // delegate (for content that settles after an inset change).
    void settleContentOffset(Point offset, double duration = scrollAnimationDuration);
    // The offset clamped into the resting range.
    Point clampedOffset(Point offset) const;
    // Stops a running offset or zoom animation where it is.
    void stopScrollAnimation();

private:
    enum class MoveKind { Animation, Deceleration, Settle, Zoom };
    struct Move {
        MoveKind kind = MoveKind::Animation;
        Point from, to;
        double fromScale = 1, toScale = 1;
        double begin = 0;
        double duration = 0;
        double rate = 0; // deceleration: fraction kept each millisecond
    };

    void applyOffset(Point offset);
    void startMove(const Move& move);
    void step();
    void finishMove();
    void applyZoom(double scale);
    double rubberBand(double raw, double min, double max) const;
    double unRubberBand(double offset, double min, double max) const;
    Point decelerationTarget(Point velocity) const;
    Point pageTarget(Point velocity) const;

    std::weak_ptr<ScrollViewDelegate> delegate_;
    Size contentSize_;
    EdgeInsets contentInset_;
    double zoomScale_ = 1;
    bool zooming_ = false;
    bool tracking_ = false;
    bool dragging_ = false;
    bool wheelDragging_ = false;
    bool decelerating_ = false;
    Point dragRaw_;
    Point dragStartOffset_;
    std::shared_ptr<Timer> timer_;
    Move move_;
    bool moving_ = false;
    std::shared_ptr<GestureRecognizer> pan_;
};

using ScrollViewPtr = std::shared_ptr<ScrollView>;

} // namespace kit
