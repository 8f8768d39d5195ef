#pragma once
// kit::View: a rectangle on the screen that draws itself and holds ordered subviews.
//
// Geometry follows the phone platform: frame is derived from center, bounds and transform; setting
// the frame moves the center and resizes the bounds. A change of size re-applies the autoresizing
// masks of the subviews and asks for layout. layoutSubviews runs in the layout pass at the end of
// each run-loop turn (or at once with layoutIfNeeded), parents before children.
//
// Hit testing skips hidden views, views with alpha below 0.01, views with interaction off, and
// points outside the bounds; subviews are tested front to back.
//
// Threads: views belong to the main run loop's thread, as screens, windows, tables and the
// application do. Work on other threads hands its results back with kit::dispatch::main; test and
// debug builds stop the program, naming the operation, when a view is changed from elsewhere
// (KIT_DCHECK_MAIN_THREAD in kit/foundation/MainThread.h).

#include "kit/graphics/Color.h"
#include "kit/graphics/Geometry.h"
#include "kit/graphics/Path.h"
#include "kit/ui/Animation.h"
#include "kit/ui/Responder.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {

class Canvas;
class GestureRecognizer;
class ViewController;
class Window;

// The view's layer: the drawing properties that the platform keeps on a layer.
struct Layer {
    double cornerRadius = 0;
    double borderWidth = 0;
    Color borderColor = Color::blackColor();
    bool masksToBounds = false;
    std::optional<Color> shadowColor; // black when unset and the opacity is above 0
    Size shadowOffset{0, -3};
    double shadowOpacity = 0;
    double shadowRadius = 3;
    // The shape of the shadow (in bounds coordinates) instead of the layer's own outline, or nothing.
    std::optional<Path> shadowPath;
    // Layer time: local time = (parent's time - beginTime) x speed + timeOffset, the root's time
    // being the monotonic clock; speed 0 freezes the layer's animations at timeOffset.
    double speed = 1;
    double timeOffset = 0;
    double beginTime = 0;
    std::optional<Color> backgroundColor; // mirrors the view's background colour
    // A mask drawn from another view's alpha (e.g. a shaped image), or nothing.
    std::shared_ptr<View> mask;
    std::map<std::string, Animation> animations;

    void addAnimation(const Animation& animation, const std::string& key);
    void removeAnimation(const std::string& key) { animations.erase(key); }
    void removeAllAnimations() { animations.clear(); }
    const Animation* animationForKey(const std::string& key) const;
};

// Autoresizing mask bits.
enum AutoresizingMask : unsigned {
    AutoresizingNone = 0,
    AutoresizingFlexibleLeftMargin = 1u << 0,
    AutoresizingFlexibleWidth = 1u << 1,
    AutoresizingFlexibleRightMargin = 1u << 2,
    AutoresizingFlexibleTopMargin = 1u << 3,
    AutoresizingFlexibleHeight = 1u << 4,
    AutoresizingFlexibleBottomMargin = 1u << 5,
};

class View : public Responder {
public:
    View();
    explicit View(const Rect& frame);
    ~View() override;

    // Geometry.
    Rect frame() const;
    virtual void setFrame(const Rect& frame);
    Rect bounds() const { return bounds_; }
    virtual void setBounds(const Rect& bounds);
    Point center() const { return center_; }
    void setCenter(Point center);
    AffineTransform transform() const { return transform_; }
    void setTransform(const AffineTransform& transform);

    // Appearance.
    int tag = 0;
    std::optional<Color> backgroundColor() const { return backgroundColor_; }
    virtual void setBackgroundColor(std::optional<Color> color);
    double alpha() const { return alpha_; }
    void setAlpha(double alpha);
    bool isHidden() const { return hidden_; }
    virtual void setHidden(bool hidden);
    bool opaque = true;
    bool clipsToBounds() const { return layer.masksToBounds; }
    void setClipsToBounds(bool clips) { layer.masksToBounds = clips; }
    ContentMode contentMode = ContentMode::ScaleToFill;
    bool userInteractionEnabled = true;
    bool multipleTouchEnabled = false;
    bool exclusiveTouch = false;
    unsigned autoresizingMask = AutoresizingNone;
    bool autoresizesSubviews = true;
    Color tintColor = Color(0, 122.0 / 255, 1);
    Layer layer;

    // The tree.
    std::shared_ptr<View> superview() const { return superview_.lock(); }
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    void addSubview(const std::shared_ptr<View>& view);
    void insertSubview(const std::shared_ptr<View>& view, std::size_t index);
    void insertSubviewAbove(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling);
    void insertSubviewBelow(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling);
    void removeFromSuperview();
    void bringSubviewToFront(const std::shared_ptr<View>& view);
    void sendSubviewToBack(const std::shared_ptr<View>& view);
    bool isDescendantOf(const std::shared_ptr<const View>& view) const;
    // The window this view is in, or nothing.
    virtual std::shared_ptr<Window> window() const;
    // Depth-first, the view itself first; nothing when not found.
    std::shared_ptr<View> viewWithTag(int tag);

    // The screen whose root view this is (set by the screen when it loads its view), for the
    // responder chain.
    std::shared_ptr<ViewController> viewController() const;
    void setViewController(const std::shared_ptr<Responder>& controller) { viewController_ = controller; }

    // Tree hooks for subclasses.
    virtual void willMoveToSuperview(const std::shared_ptr<View>&) {}
    virtual void didMoveToSuperview() {}
    virtual void willMoveToWindow(const std::shared_ptr<Window>&) {}
    virtual void didMoveToWindow() {}
    virtual void didAddSubview(const std::shared_ptr<View>&) {}
    virtual void willRemoveSubview(const std::shared_ptr<View>&) {}

    // Layout.
    virtual void layoutSubviews() {}
    void setNeedsLayout();
    bool needsLayout() const { return needsLayout_; }
    void layoutIfNeeded();
    virtual Size sizeThatFits(Size size) const;
    void sizeToFit();
    virtual Size intrinsicContentSize() const { return {-1, -1}; }

    // Coordinates.
    Point convertPointTo(Point point, const std::shared_ptr<const View>& view) const;
    Point convertPointFrom(Point point, const std::shared_ptr<const View>& view) const;
    Rect convertRectTo(const Rect& rect, const std::shared_ptr<const View>& view) const;
    // The transform from this view's bounds coordinates to its window's (or root's) coordinates.
    AffineTransform transformToRoot() const;
    // The transform from this view's bounds coordinates to its superview's: a walk down a tree
    // carries its parent's transform to the root and adds this step, where transformToRoot climbs
    // the whole way up again for every view.
    AffineTransform transformToSuperview() const;

    // Hit testing, in this view's bounds coordinates.
    virtual std::shared_ptr<View> hitTest(Point point);
    virtual bool pointInside(Point point) const;
    // Whether hit testing may enter this view at all (visible, interactive).
    bool isHitTestable() const;

    // Drawing: the renderer calls draw with a canvas in this view's bounds coordinates, after the
    // background and before the subviews.
    virtual void draw(Canvas&) const {}
    void setNeedsDisplay() { ++displayGeneration_; }
    unsigned displayGeneration() const { return displayGeneration_; }
    // Whether the view draws anything itself beyond its background (the renderer skips the call
    // otherwise).
    virtual bool drawsContent() const { return false; }

    // Gestures.
    void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
    void removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return recognizers_; }

    // Resigns the first responder inside this view's tree; true when nothing is left editing.
    bool endEditing(bool force);

    // Animations. The changes apply at once; properties changed inside are recorded as animations
    // for the renderer; the completion runs with finished = true after delay + duration on the run
    // loop clock, or on the next turn when animations are disabled.
    static void animate(double duration, double delay, unsigned options, const std::function<void()>& changes,
                        const std::function<void(bool)>& completion = nullptr);
    static void animate(double duration, const std::function<void()>& changes,
                        const std::function<void(bool)>& completion = nullptr);
    static void performWithoutAnimation(const std::function<void()>& changes);
    // Property animations recorded on this view (by key path), for the renderer and tests.
    const std::map<std::string, Animation>& propertyAnimations() const { return propertyAnimations_; }
    // Drops finished animations; called by the renderer.
    void pruneAnimations(double now);

    // Responder chain: the screen whose view this is, else the superview.
    std::shared_ptr<Responder> nextResponder() const override;

    std::string description() const override;

protected:
    // Records an animation of keyPath from -> to when inside an animate block.
    void recordAnimation(const std::string& keyPath, const AnimatedValue& from, const AnimatedValue& to);

private:
    void applyAutoresizing(Size oldSize);
    void propagateWillMoveToWindow(const std::shared_ptr<Window>& window);
    void propagateDidMoveToWindow();
    void detachSubview(const std::shared_ptr<View>& view);
    void attachSubview(const std::shared_ptr<View>& view, std::size_t index);
    void markAncestorsForLayout();

    Point center_;
    Rect bounds_;
    AffineTransform transform_;
    std::optional<Color> backgroundColor_;
    double alpha_ = 1;
    bool hidden_ = false;
    bool needsLayout_ = true;
    // Some view below asks for layout (set along the path up from it).
    bool subtreeNeedsLayout_ = false;
    unsigned displayGeneration_ = 0;
    std::weak_ptr<View> superview_;
    std::weak_ptr<Responder> viewController_;
    std::vector<std::shared_ptr<View>> subviews_;
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
    std::map<std::string, Animation> propertyAnimations_;
};

using ViewPtr = std::shared_ptr<View>;

} // namespace kit
