#pragma once
// SliderViewController: a container showing one content screen in front of a left and a right side
// screen. Opening a side moves and shrinks the content to uncover it; a tap or a leftward swipe on
// the content closes the side, and an optional pan lets the user drag the content. Content screens
// are made by class name and kept, so switching back to one reuses it.

#include "base/BSViewController.h"

#include "kit/graphics/Geometry.h"
#include "kit/ui/GestureRecognizer.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace kit {
class PanGestureRecognizer;
class SwipeGestureRecognizer;
class TapGestureRecognizer;
} // namespace kit

namespace pellak {

class SliderViewController : public BSViewController, public kit::GestureRecognizerDelegate {
public:
    static std::shared_ptr<SliderViewController> sharedSliderController();
    // Forgets the process-wide instance (tests).
    static void resetShared();

    std::shared_ptr<kit::ViewController> LeftVC;
    std::shared_ptr<kit::ViewController> RightVC;
    std::shared_ptr<kit::ViewController> MainVC;
    std::map<std::string, std::shared_ptr<kit::ViewController>> controllersDict;

    double LeftSContentOffset = 160;
    double RightSContentOffset = 160;
    double LeftContentViewSContentOffset = 0;
    double LeftSContentScale = 0.85;
    double RightSContentScale = 0.85;
    double LeftSJudgeOffset = 100;
    double RightSJudgeOffset = 100;
    double LeftSOpenDuration = 0.4;
    double RightSOpenDuration = 0.4;
    double LeftSCloseDuration = 0.3;
    double RightSCloseDuration = 0.3;
    bool canShowLeft = true;
    bool canShowRight = true;
    bool isUIPanGestureRecognizer = false;
    std::function<void(double scale, double offset)> changeLeftView;

    void viewDidLoad() override;

    void initSubviews();
    void initChildControllers(const std::shared_ptr<kit::ViewController>& leftVC,
                              const std::shared_ptr<kit::ViewController>& rightVC);
    void uploadMainVC();
    void showContentControllerWithModel(const std::string& className);
    void showLeftViewController();
    void showRightViewController();
    void closeSideBar();
    void closeSideBarWithAnimate(bool animated, std::function<void(bool finished)> complete);
    // A pan's step: its state and its horizontal travel in the content view.
    void moveViewWithGesture(kit::GestureState state, double translationX);
    void showLeft(bool show);
    kit::AffineTransform transformWithDirection(long direction) const;
    // The machine name without its commas ("iPhone7,2" -> "iPhone72").
    static std::string deviceWithNumString();
    // Whether the device is recent enough to draw the content's shadow.
    static bool deviceDrawsShadow(const std::string& model);
    void configureViewShadowWithDirection(long direction);
    bool shouldReceiveTouch(kit::GestureRecognizer&, const kit::Touch& touch) override;

    bool showingLeft() const { return showingLeft_; }
    bool showingRight() const { return showingRight_; }
    const std::shared_ptr<kit::View>& contentView() const { return mainContentView_; }
    const std::shared_ptr<kit::View>& leftSideView() const { return leftSideView_; }
    const std::shared_ptr<kit::View>& rightSideView() const { return rightSideView_; }
    const std::shared_ptr<kit::TapGestureRecognizer>& tapGesture() const { return tapGestureRec_; }
    const std::shared_ptr<kit::SwipeGestureRecognizer>& swipeGesture() const { return swipeGestureRec_; }
    const std::shared_ptr<kit::PanGestureRecognizer>& panGesture() const { return panGestureRec_; }

private:
    void opened(bool left);
    void setMainInteraction(bool on);
    std::shared_ptr<kit::View> mainContentView_;
    std::shared_ptr<kit::View> leftSideView_;
    std::shared_ptr<kit::View> rightSideView_;
    std::shared_ptr<kit::TapGestureRecognizer> tapGestureRec_;
    std::shared_ptr<kit::SwipeGestureRecognizer> swipeGestureRec_;
    std::shared_ptr<kit::PanGestureRecognizer> panGestureRec_;
    bool showingLeft_ = false;
    bool showingRight_ = false;
};

} // namespace pellak
