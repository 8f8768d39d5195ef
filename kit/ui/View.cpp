/*
 * Implements the view tree: geometry, parent and child links, layout, coordinate conversion, hit
 * testing, first responder handling and recorded animations. Property setters apply the new value
 * at once and, inside an animation block, also record the change from old to new. A change of size
 * resizes the subviews by their masks and marks the path up to the root, which the layout pass
 * later follows down. Parents own their children through shared pointers, while children point
 * back weakly. Blocks share a global stack, so all of this relies on running on the main thread.
 */
#include "kit/ui/View.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/MainThread.h"
#include "kit/ui/AnimationClock.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/internal/ForcedResign.h"

#include <algorithm>
#include <cstdio>

namespace kit {

namespace {

// One entry per running animation block. Nested blocks stack up, and a change is recorded with the
// timing of the innermost one.
struct AnimationContext {
    double duration = 0;
    double delay = 0;
    unsigned options = 0;
    // Where the animations made in the block end, for the completion.
    std::vector<AnimationClock::End> ends;
};

bool gAnimationsEnabled = true;
std::vector<AnimationContext> gAnimationStack;

AnimationCurve curveFromOptions(unsigned options) {
    // The curve sits in bits 16 and 17: options of 2 << 16 give EaseOut, and 0 there gives
    // EaseInOut.
    switch ((options >> 16) & 3u) {
    case 1:
        return AnimationCurve::EaseIn;
    case 2:
        return AnimationCurve::EaseOut;
    case 3:
        return AnimationCurve::Linear;
    default:
        return AnimationCurve::EaseInOut;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Layer

void Layer::addAnimation(const Animation& animation, const std::string& key) {
    Animation a = animation;
    // A begin time of 0 means "start now", taken in the layer's own time so that its speed and
    // offset apply. An animation already stored under the key is replaced.
    if (a.beginTime == 0) {
        a.beginTime = layerLocalTime(*this, Clock::current().monotonic());
    }
    animations[key] = a;
}

const Animation* Layer::animationForKey(const std::string& key) const {
    auto it = animations.find(key);
    // The pointer leads into the map, so it is valid only until that entry is removed.
    return it == animations.end() ? nullptr : &it->second;
}

// ---------------------------------------------------------------------------------------------
// Geometry

View::View() = default;

View::View(const Rect& frame) {
    View::setFrame(frame);
}

View::~View() = default;

Rect View::frame() const {
    if (transform_.isIdentity()) {
        return {center_.x - bounds_.width() / 2, center_.y - bounds_.height() / 2, bounds_.width(),
                bounds_.height()};
    }
    // The transform acts about the centre, so the rectangle is first placed around the origin. A
    // 100 x 50 view centred at (100, 100) and scaled by 2 has the frame (0, 50, 200, 100).
    Rect local{-bounds_.width() / 2, -bounds_.height() / 2, bounds_.width(), bounds_.height()};
    return transform_.apply(local).offsetBy(center_.x, center_.y);
}

void View::setFrame(const Rect& frame) {
    KIT_DCHECK_MAIN_THREAD();
    Rect f = frame.isNull() ? Rect() : frame.standardized();
    // The old frame is derived from the centre and bounds, so it must be read before either
    // changes.
    Rect old = this->frame();
    Size oldSize = bounds_.size;
    recordAnimation("frame", old, f);
    if (transform_.isIdentity()) {
        center_ = f.center();
        bounds_.size = f.size;
    } else {
        // With a transform the frame is only a view of the geometry: keep the bounds size and
        // move the centre, as the platform does.
        center_ = f.center();
    }
    // A pure move leaves the subviews alone, since their frames are relative to this view. With a
    // transform set, this branch is not reached for any new frame, because the bounds size stays.
    if (oldSize != bounds_.size) {
        applyAutoresizing(oldSize);
        setNeedsLayout();
    }
}

void View::setBounds(const Rect& bounds) {
    KIT_DCHECK_MAIN_THREAD();
    Size oldSize = bounds_.size;
    // Recorded before the assignment, while bounds_ still holds the starting value.
    recordAnimation("bounds", bounds_, bounds);
    bounds_ = bounds.standardized();
    if (oldSize != bounds_.size) {
        applyAutoresizing(oldSize);
        setNeedsLayout();
    }
}

void View::setCenter(Point center) {
    KIT_DCHECK_MAIN_THREAD();
    recordAnimation("center", center_, center);
    center_ = center;
}

void View::setTransform(const AffineTransform& transform) {
    KIT_DCHECK_MAIN_THREAD();
    recordAnimation("transform", transform_, transform);
    transform_ = transform;
}

void View::setBackgroundColor(std::optional<Color> color) {
    KIT_DCHECK_MAIN_THREAD();
    // An animation needs a colour at both ends; a change from or to no colour shows at once.
    if (color && backgroundColor_) {
        recordAnimation("backgroundColor", *backgroundColor_, *color);
    }
    backgroundColor_ = color;
    layer.backgroundColor = color;
    setNeedsDisplay();
}

void View::setAlpha(double alpha) {
    KIT_DCHECK_MAIN_THREAD();
    // Clamped before recording, so that the animation ends on the value that is stored: 1.5
    // becomes 1.
    alpha = std::clamp(alpha, 0.0, 1.0);
    recordAnimation("alpha", alpha_, alpha);
    alpha_ = alpha;
}

void View::setHidden(bool hidden) {
    KIT_DCHECK_MAIN_THREAD();
    if (hidden == hidden_) {
        return;
    }
    hidden_ = hidden;
    if (hidden) {
        // A hidden view keeps no first responder inside it.
        auto first = Responder::currentFirstResponder();
        // (A view still being constructed, such as a window hiding itself, has no owner yet.)
        auto self = std::dynamic_pointer_cast<View>(weak_from_this().lock());
        if (auto v = std::dynamic_pointer_cast<View>(first); v && self && v->isDescendantOf(self)) {
            v->resignFirstResponder();
        }
    }
}

void View::applyAutoresizing(Size oldSize) {
    if (!autoresizesSubviews) {
        return;
    }
    // The caller must have stored the new size already; oldSize is the one the subviews' frames
    // were set for.
    double dw = bounds_.width() - oldSize.width;
    double dh = bounds_.height() - oldSize.height;
    if (dw == 0 && dh == 0) {
        return;
    }
    for (const auto& sub : subviews_) {
        unsigned m = sub->autoresizingMask;
        if (m == AutoresizingNone) {
            continue;
        }
        Rect f = sub->frame();
        auto distribute = [](double delta, double before, double size, double after, bool flexBefore,
                             bool flexSize, bool flexAfter, double& outPos, double& outSize) {
            // The change is shared among the flexible parts in proportion to their present
            // lengths. If a parent grows from 100 to 200 around a subview with x 10, width 50 and
            // right margin 40, both margins flexible, then flexTotal is 50 and x gains 100 * 10 /
            // 50 = 20. The right margin gets the other 80 without being written, as it is what
            // remains.
            double flexTotal = (flexBefore ? before : 0) + (flexSize ? size : 0) + (flexAfter ? after : 0);
            int flexCount = int(flexBefore) + int(flexSize) + int(flexAfter);
            double dBefore = 0, dSize = 0;
            if (flexCount > 0) {
                if (flexTotal > 0) {
                    dBefore = flexBefore ? delta * before / flexTotal : 0;
                    dSize = flexSize ? delta * size / flexTotal : 0;
                } else {
                    // The flexible parts add up to nothing, so there are no proportions to keep
                    // and each takes an equal share. This also avoids a division by zero.
                    dBefore = flexBefore ? delta / flexCount : 0;
                    dSize = flexSize ? delta / flexCount : 0;
                }
            }
            outPos += dBefore;
            outSize += dSize;
        };
        double x = f.x(), w = f.width(), y = f.y(), h = f.height();
        // The far margins are measured against the old size, because the subview's frame still
        // belongs to it.
        double right = oldSize.width - f.maxX(), bottom = oldSize.height - f.maxY();
        distribute(dw, f.x(), f.width(), right, m & AutoresizingFlexibleLeftMargin,
                   m & AutoresizingFlexibleWidth, m & AutoresizingFlexibleRightMargin, x, w);
        distribute(dh, f.y(), f.height(), bottom, m & AutoresizingFlexibleTopMargin,
                   m & AutoresizingFlexibleHeight, m & AutoresizingFlexibleBottomMargin, y, h);
        // Shrinking can take more than the subview has: a width of 60 that must give up 80 stops
        // at 0. A changed size carries on down the tree, as setFrame applies the masks of the next
        // level.
        sub->setFrame({x, y, std::max(0.0, w), std::max(0.0, h)});
    }
}

// ---------------------------------------------------------------------------------------------
// The tree

std::shared_ptr<Window> View::window() const {
    // The climb ends at an override of this method, or with null at a root that has no superview.
    auto parent = superview();
    return parent ? parent->window() : nullptr;
}

void View::attachSubview(const std::shared_ptr<View>& view, std::size_t index) {
    KIT_DCHECK_MAIN_THREAD();
    auto self = sharedAs<View>();
    if (!view || view == self || self->isDescendantOf(view)) {
        return; // a view cannot hold itself or an ancestor
    }
    // Both windows are read before anything moves, since the window hooks run only if they differ.
    auto oldWindow = view->window();
    auto newWindow = window();
    if (view->superview() == self) {
        // Re-ordering within the same parent.
        auto it = std::find(subviews_.begin(), subviews_.end(), view);
        std::size_t oldIndex = static_cast<std::size_t>(it - subviews_.begin());
        subviews_.erase(it);
        // The index counts positions before the view was taken out. Moving A to index 3 in [A, B,
        // C] leaves [B, C] after the erase, so the index becomes 2 and the result is [B, C, A]. No
        // hooks run and no layout is asked for.
        if (index > oldIndex) {
            --index;
        }
        subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(std::min(index, subviews_.size())),
                         view);
        return;
    }
    // The "will" hooks run while the view is still in its old place, and the "did" hooks once it
    // is linked to the new parent.
    view->willMoveToSuperview(self);
    bool windowChanges = oldWindow != newWindow;
    if (windowChanges) {
        view->propagateWillMoveToWindow(newWindow);
    }
    // The old parent must let go before the new link is made, because detachSubview clears the
    // view's superview_.
    if (auto old = view->superview()) {
        old->detachSubview(view);
    }
    // The index is limited to the list as it is now, which hooks may have shortened since the
    // caller chose it.
    subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(std::min(index, subviews_.size())),
                     view);
    view->superview_ = self;
    view->didMoveToSuperview();
    if (windowChanges) {
        view->propagateDidMoveToWindow();
    }
    didAddSubview(view);
    setNeedsLayout();
}

void View::propagateWillMoveToWindow(const std::shared_ptr<Window>& window) {
    willMoveToWindow(window);
    // Walks a copy, because a hook may add or remove subviews and so invalidate iterators into the
    // list.
    for (const auto& sub : std::vector<std::shared_ptr<View>>(subviews_)) {
        sub->propagateWillMoveToWindow(window);
    }
}

void View::propagateDidMoveToWindow() {
    didMoveToWindow();
    for (const auto& sub : std::vector<std::shared_ptr<View>>(subviews_)) {
        sub->propagateDidMoveToWindow();
    }
}

void View::detachSubview(const std::shared_ptr<View>& view) {
    // Called while the view is still in the list, so an override can see it in its place. The
    // hooks on the moving view itself are left to the callers.
    willRemoveSubview(view);
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    if (it != subviews_.end()) {
        subviews_.erase(it);
    }
    view->superview_.reset();
    setNeedsLayout();
}

void View::addSubview(const std::shared_ptr<View>& view) {
    attachSubview(view, subviews_.size());
}

void View::insertSubview(const std::shared_ptr<View>& view, std::size_t index) {
    attachSubview(view, index);
}

void View::insertSubviewAbove(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling) {
    auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
    // Without the sibling among the subviews, the view goes to the front.
    attachSubview(view, it == subviews_.end() ? subviews_.size()
                                              : static_cast<std::size_t>(it - subviews_.begin()) + 1);
}

void View::insertSubviewBelow(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling) {
    auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
    // Without the sibling among the subviews, the view goes to the back.
    attachSubview(view, it == subviews_.end() ? 0 : static_cast<std::size_t>(it - subviews_.begin()));
}

void View::removeFromSuperview() {
    KIT_DCHECK_MAIN_THREAD();
    auto parent = superview();
    if (!parent) {
        return;
    }
    auto self = sharedAs<View>(); // keep alive through the hooks
    // Must be remembered now: after the detach window() can no longer be reached through the
    // parent.
    bool hadWindow = window() != nullptr;
    if (hadWindow) {
        // Editing ends while the view is still in its window and the responder can still be found
        // below it.
        endEditing(true);
    }
    willMoveToSuperview(nullptr);
    if (hadWindow) {
        propagateWillMoveToWindow(nullptr);
    }
    parent->detachSubview(self);
    didMoveToSuperview();
    if (hadWindow) {
        propagateDidMoveToWindow();
    }
}

void View::bringSubviewToFront(const std::shared_ptr<View>& view) {
    KIT_DCHECK_MAIN_THREAD();
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    if (it != subviews_.end()) {
        // Moves one view to the end, where the front is, and keeps the order of the others: B in
        // [A, B, C, D] gives [A, C, D, B].
        std::rotate(it, it + 1, subviews_.end());
    }
}

void View::sendSubviewToBack(const std::shared_ptr<View>& view) {
    KIT_DCHECK_MAIN_THREAD();
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    if (it != subviews_.end()) {
        // Moves one view to the start and shifts those before it up by one: C in [A, B, C, D]
        // gives [C, A, B, D].
        std::rotate(subviews_.begin(), it, it + 1);
    }
}

bool View::isDescendantOf(const std::shared_ptr<const View>& view) const {
    if (!view) {
        return false;
    }
    // The walk starts at the view itself, so a view counts as its own descendant. Ending the
    // editing of a view that is itself the first responder relies on this.
    for (const View* v = this; v; v = v->superview_.lock().get()) {
        if (v == view.get()) {
            return true;
        }
    }
    return false;
}

std::shared_ptr<View> View::viewWithTag(int tag) {
    // Views start with tag 0, so a search for 0 finds the starting view unless it was given
    // another tag.
    if (this->tag == tag) {
        return sharedAs<View>();
    }
    for (const auto& sub : subviews_) {
        if (auto found = sub->viewWithTag(tag)) {
            return found;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Layout

void View::setNeedsLayout() {
    KIT_DCHECK_MAIN_THREAD();
    // Only marks the view. The marks on its ancestors let a pass that starts at the root find its
    // way here.
    needsLayout_ = true;
    markAncestorsForLayout();
}

void View::markAncestorsForLayout() {
    // A superview already marked has its own superviews marked too, or is being laid out with
    // this branch still ahead of it: the walk stops there.
    for (auto parent = superview_.lock(); parent && !parent->subtreeNeedsLayout_;
         parent = parent->superview_.lock()) {
        parent->subtreeNeedsLayout_ = true;
    }
}

void View::layoutIfNeeded() {
    KIT_DCHECK_MAIN_THREAD();
    // A tree with no layout asked for anywhere is passed over at its root; the mark is taken off
    // before the pass, so that layout asked for during it marks the path again for the next one.
    if (!needsLayout_ && !subtreeNeedsLayout_) {
        return;
    }
    subtreeNeedsLayout_ = false;
    if (needsLayout_) {
        // Cleared before the call, so that a view asking for its own layout from within
        // layoutSubviews stays marked for the next pass instead of losing the request.
        needsLayout_ = false;
        layoutSubviews();
    }
    // The children come after their parent's layoutSubviews, which may have resized them and so
    // marked them; they are then laid out in this same pass. The copy lets a child's layout change
    // the list.
    for (const auto& sub : std::vector<std::shared_ptr<View>>(subviews_)) {
        sub->layoutIfNeeded();
    }
}

Size View::sizeThatFits(Size) const {
    return bounds_.size;
}

void View::sizeToFit() {
    Size s = sizeThatFits(bounds_.size);
    Rect f = frame();
    // The frame's origin is passed on unchanged, so without a transform the view grows or shrinks
    // from its top left corner.
    setFrame({f.x(), f.y(), s.width, s.height});
}

// ---------------------------------------------------------------------------------------------
// Coordinates

AffineTransform View::transformToSuperview() const {
    // Local (bounds) -> superview: translate by -bounds.origin, centre, apply transform, move to
    // centre in the superview.
    return AffineTransform::translation(-bounds_.x() - bounds_.width() / 2,
                                        -bounds_.y() - bounds_.height() / 2)
        .concat(transform_)
        .concat(AffineTransform::translation(center_.x, center_.y));
}

AffineTransform View::transformToRoot() const {
    AffineTransform local = transformToSuperview();
    if (auto parent = superview()) {
        // The view's own step comes first, then those of its ancestors. With a frame origin of
        // (20, 30) under a root at (0, 0) and a bounds origin of (0, 5), the point (1, 6) becomes
        // (21, 31). The root's own step is included too, and cancels out in a conversion between
        // two views of one tree.
        return local.concat(parent->transformToRoot());
    }
    return local;
}

Point View::convertPointTo(Point point, const std::shared_ptr<const View>& view) const {
    // Goes up to root coordinates and then down through the inverse of the target's transform, so
    // both views must be in the same tree for a meaningful result. Without a target the root point
    // is the answer.
    Point root = transformToRoot().apply(point);
    if (!view) {
        return root;
    }
    return view->transformToRoot().inverted().apply(root);
}

Point View::convertPointFrom(Point point, const std::shared_ptr<const View>& view) const {
    // Without a source view the point is taken to be in root coordinates already.
    Point root = view ? view->transformToRoot().apply(point) : point;
    return transformToRoot().inverted().apply(root);
}

Rect View::convertRectTo(const Rect& rect, const std::shared_ptr<const View>& view) const {
    AffineTransform t = transformToRoot();
    if (view) {
        // The two steps are joined before the rectangle is mapped. Mapping it to the root first
        // could enlarge it under a rotation, even if the second step turned it back.
        t = t.concat(view->transformToRoot().inverted());
    }
    return t.apply(rect);
}

// ---------------------------------------------------------------------------------------------
// Hit testing

bool View::isHitTestable() const {
    // A view that fails this test shuts out its whole subtree, since hitTest returns before
    // looking at the subviews.
    return !hidden_ && alpha_ >= 0.01 && userInteractionEnabled;
}

bool View::pointInside(Point point) const {
    return bounds_.contains(point);
}

std::shared_ptr<View> View::hitTest(Point point) {
    KIT_DCHECK_MAIN_THREAD();
    // The bounds limit the subviews as well: a part of a subview that sticks out of this view gets
    // no hit, whether or not it is clipped in drawing.
    if (!isHitTestable() || !pointInside(point)) {
        return nullptr;
    }
    // The last subview is in front, so the search runs backwards and the first hit wins.
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        const auto& sub = *it;
        Point p = sub->convertPointFrom(point, sharedAs<View>());
        if (auto hit = sub->hitTest(p)) {
            return hit;
        }
    }
    // No subview claimed the point, so it belongs to this view.
    return sharedAs<View>();
}

// ---------------------------------------------------------------------------------------------
// Gestures and editing

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
    KIT_DCHECK_MAIN_THREAD();
    if (!recognizer) {
        return;
    }
    // A recognizer serves one view at a time. It leaves the old view first, because the removal
    // clears its view, which is set again below.
    if (auto old = recognizer->view(); old && old.get() != this) {
        old->removeGestureRecognizer(recognizer);
    }
    // Adding the same recognizer twice keeps a single entry.
    if (std::find(recognizers_.begin(), recognizers_.end(), recognizer) == recognizers_.end()) {
        recognizers_.push_back(recognizer);
    }
    recognizer->setView(sharedAs<View>());
}

void View::removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
    KIT_DCHECK_MAIN_THREAD();
    auto it = std::find(recognizers_.begin(), recognizers_.end(), recognizer);
    if (it != recognizers_.end()) {
        (*it)->setView(nullptr);
        recognizers_.erase(it);
    }
}

bool View::endEditing(bool force) {
    KIT_DCHECK_MAIN_THREAD();
    auto first = Responder::currentFirstResponder();
    auto v = std::dynamic_pointer_cast<View>(first);
    // With no first responder, or one outside this tree, there is nothing to end and the answer is
    // true.
    if (!v || !v->isDescendantOf(sharedAs<View>())) {
        return true;
    }
    if (!force) {
        return v->canResignFirstResponder() && v->resignFirstResponder();
    }
    // This object lives until the function returns, so it spans the whole resign call. The forced
    // path also leaves out the canResignFirstResponder question.
    detail::ForcedResign forced;
    return v->resignFirstResponder();
}

std::shared_ptr<ViewController> View::viewController() const {
    return std::dynamic_pointer_cast<ViewController>(viewController_.lock());
}

std::shared_ptr<Responder> View::nextResponder() const {
    // The link is weak: once the controller is gone, the chain goes on with the superview.
    if (auto controller = viewController_.lock()) {
        return controller;
    }
    return superview();
}

std::string View::description() const {
    Rect f = frame();
    char buffer[160];
    // The text is cut to fit the buffer, so a very long class name costs the end of the line.
    std::snprintf(buffer, sizeof buffer, "<%s: %p; frame = (%g %g; %g %g); tag = %d>", className().c_str(),
                  static_cast<const void*>(this), f.x(), f.y(), f.width(), f.height(), tag);
    return buffer;
}

// ---------------------------------------------------------------------------------------------
// Animations

void View::animate(double duration, double delay, unsigned options, const std::function<void()>& changes,
                   const std::function<void(bool)>& completion) {
    KIT_DCHECK_MAIN_THREAD();
    // A block without a duration pushes no entry of its own. If it runs inside an animated block,
    // its changes are therefore recorded with the outer block's timing.
    bool animated = gAnimationsEnabled && duration > 0;
    if (animated) {
        gAnimationStack.push_back({duration, delay, options, {}});
    }
    if (changes) {
        changes();
    }
    std::vector<AnimationClock::End> ends;
    if (animated) {
        // The ends are moved out before the pop destroys their entry. Nested blocks have popped
        // theirs by now, so the top entry is this one.
        ends = std::move(gAnimationStack.back().ends);
        gAnimationStack.pop_back();
    }
    if (!completion) {
        return;
    }
    if (animated) {
        // Ends by the layers' time: a frozen layer holds the completion, a faster one brings it.
        AnimationClock::whenEnded(std::move(ends), delay + duration, completion);
    } else {
        // Deferred even when nothing animates, so the completion does not run inside this call.
        // The delay plays no part here.
        dispatch::main([completion] { completion(true); });
    }
}

void View::animate(double duration, const std::function<void()>& changes,
                   const std::function<void(bool)>& completion) {
    KIT_DCHECK_MAIN_THREAD();
    animate(duration, 0, 0, changes, completion);
}

void View::performWithoutAnimation(const std::function<void()>& changes) {
    KIT_DCHECK_MAIN_THREAD();
    bool was = gAnimationsEnabled;
    // The flag alone would not be enough: it stops nested blocks from pushing entries, but
    // recordAnimation looks only at the stack. Setting the stack aside keeps an enclosing block
    // from recording these changes.
    auto saved = std::move(gAnimationStack);
    gAnimationStack.clear();
    gAnimationsEnabled = false;
    if (changes) {
        changes();
    }
    gAnimationsEnabled = was;
    gAnimationStack = std::move(saved);
}

void View::recordAnimation(const std::string& keyPath, const AnimatedValue& from, const AnimatedValue& to) {
    // Outside a block, or when the value stays the same, nothing is recorded and an earlier
    // animation of the property is left as it was.
    if (gAnimationStack.empty() || from == to) {
        return;
    }
    auto& ctx = gAnimationStack.back();
    Animation a;
    a.keyPath = keyPath;
    a.from = from;
    a.to = to;
    // Begins in the layer's own time, so a frozen layer holds it where it stands.
    a.beginTime = layerTime(*this) + ctx.delay;
    a.duration = ctx.duration;
    a.curve = curveFromOptions(ctx.options);
    a.repeatCount = (ctx.options & AnimationOptionRepeat) ? Animation::forever() : 0;
    a.autoreverses = ctx.options & AnimationOptionAutoreverse;
    // There is one animation per key path, and the last wins: alpha going from 1 to 0.5 and then
    // to 0 in one block leaves only the step from 0.5 to 0.
    propertyAnimations_[keyPath] = a;
    // A view still under construction has no owner to point to; its animation is kept but adds no
    // end for the completion. The end counts a single run, without repeats or the way back.
    if (auto self = std::dynamic_pointer_cast<const View>(weak_from_this().lock())) {
        ctx.ends.push_back({self, a.beginTime + a.duration});
    }
}

void View::pruneAnimations(double now) {
    std::erase_if(propertyAnimations_, [now](const auto& entry) { return !entry.second.isRunning(now); });
    // Layer animations go only if they are marked for removal on completion; the others stay after
    // their end until removed by key or cleared.
    std::erase_if(layer.animations, [now](const auto& entry) {
        return entry.second.removedOnCompletion && !entry.second.isRunning(now);
    });
}

} // namespace kit
