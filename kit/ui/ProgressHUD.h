#pragma once
// kit::ProgressHUD: the progress indicator component: a rounded dark box with a spinner (or a
// progress bar, a custom view, or nothing), a label and a details label, covering the view it
// is added to (and taking its touches).
//
// show(animated) makes it visible: at once, or fading in over animationDuration (0.3 s, kit
// clock). With a graceTime and taskInProgress set, the showing waits graceTime and happens only
// if the task is still in progress then. hide(animated) fades it out over 0.3 s (or at once);
// with a minShowTime it first stays until it has been visible that long. When the hide is done
// the HUD is transparent, leaves its superview if removeFromSuperViewOnHide, and calls its
// completionBlock and its delegate's hudWasHidden. hide(animated, delay) hides after the delay.
// A show during a hide cancels the hide.
//
// Layout (in the HUD's bounds): the box holds the indicator, the label (one line, bold 16) and
// the details label (bold 12, wrapping), 4 points apart, with margin (20) around them, centred in
// the bounds. dimBackground darkens the whole HUD area.

#include "kit/graphics/Font.h"
#include "kit/ui/View.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {

class Label;
class ProgressHUD;
class Window;

enum class ProgressHUDMode {
    Indeterminate,
    Determinate,
    AnnularDeterminate,
    DeterminateHorizontalBar,
    CustomView,
    Text
};
enum class ProgressHUDAnimation { Fade, Zoom, ZoomOut, ZoomIn };

class ProgressHUDDelegate {
public:
    virtual ~ProgressHUDDelegate() = default;
    virtual void hudWasHidden(ProgressHUD&) {}
};

class ProgressHUD : public View {
public:
    static constexpr double animationDuration = 0.3;
    static constexpr double padding = 4;

    ProgressHUD();
    explicit ProgressHUD(const Rect& frame);
    void didCreate() override;

    // A HUD as large as the view or window (not added to it).
    static std::shared_ptr<ProgressHUD> initWithView(const std::shared_ptr<View>& view);
    static std::shared_ptr<ProgressHUD> initWithWindow(const std::shared_ptr<Window>& window);
    // Makes a HUD over the view, adds it on top, shows it; it leaves the view when hidden.
    static std::shared_ptr<ProgressHUD> showHUDAddedTo(const std::shared_ptr<View>& view, bool animated);
    static std::vector<std::shared_ptr<ProgressHUD>> allHUDsForView(const std::shared_ptr<View>& view);

    ProgressHUDMode mode() const { return mode_; }
    void setMode(ProgressHUDMode mode);
    ProgressHUDAnimation animationType = ProgressHUDAnimation::Fade;
    const std::optional<std::string>& labelText() const { return labelText_; }
    void setLabelText(std::optional<std::string> text);
    // The box's colour: set, else black at opacity.
    double opacity = 0.8;
    std::optional<Color> color;
    Color boxColor() const;
    bool dimBackground() const { return dimBackground_; }
    void setDimBackground(bool dim);
    double margin() const { return margin_; }
    double cornerRadius = 10;
    // 0 ... 1, shown by the determinate modes.
    double progress() const { return progress_; }
    void setProgress(double progress);
    const std::shared_ptr<View>& customView() const { return customView_; }

    bool taskInProgress = false;
    bool removeFromSuperViewOnHide = false;
    double graceTime = 0;
    double minShowTime = 0;
    std::function<void()> completionBlock;
    std::weak_ptr<ProgressHUDDelegate> delegate;

    void show(bool animated);
    void hide(bool animated);
    void hide(bool animated, double delay);
    // From the showing (after any grace time) until a hide starts.
    bool isShown() const { return shown_; }

    // The parts, for the renderer and tests (the box frame after layout).
    Rect boxRect() const { return box_; }
    const std::shared_ptr<View>& indicator() const { return indicator_; }
    const std::shared_ptr<Label>& label() const { return label_; }

    void layoutSubviews() override;

private:
    void updateIndicator();
    void showNow(bool animated);
    void hideNow(bool animated);
    void done(unsigned long generation);
    void changed();

    ProgressHUDMode mode_ = ProgressHUDMode::Indeterminate;
    std::optional<std::string> labelText_;
    std::optional<std::string> detailsText_;
    bool dimBackground_ = false;
    double margin_ = 20;
    double progress_ = 0;
    std::shared_ptr<View> customView_;
    std::shared_ptr<View> indicator_;
    std::shared_ptr<View> boxView_;
    std::shared_ptr<Label> label_;
    std::shared_ptr<Label> detailsLabel_;
    Rect box_;
    bool shown_ = false;
    bool hiding_ = false;
    double showStarted_ = -1;
    unsigned long generation_ = 0;
};

using ProgressHUDPtr = std::shared_ptr<ProgressHUD>;

} // namespace kit
