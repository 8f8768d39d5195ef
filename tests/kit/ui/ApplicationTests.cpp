/*
 * Exercises the shared application object: the order of its windows and the handing over of key
 * status, the path of a touch to recognizers and controls, the opening of URLs, the network flag
 * and the layout pass. Tests build windows and views, then feed touches in by phase and point, as
 * the platform would. Windows, opened URLs and flags live in that one shared object, so the
 * fixture resets it after each test.
 */
#include "kit/foundation/NetworkActivity.h"
#include "kit/testing/Fixture.h"
#include "kit/ui/Application.h"
#include "kit/ui/Control.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/Window.h"

#include <gtest/gtest.h>

using namespace kit;

namespace {

class ApplicationTest : public kit::testing::Test {
protected:
    // Resets the application before the base tear-down, so no window or setting of this test is
    // left for the next.
    void TearDown() override {
        Application::reset();
        kit::testing::Test::TearDown();
    }
    // The shortest complete gesture: down and up at one point, with no move between.
    void tapAt(Point p) {
        Application::shared().sendTouch(TouchPhase::Began, p);
        Application::shared().sendTouch(TouchPhase::Ended, p);
    }
};

// The list runs from the lowest level to the highest, not in order of showing: the alert window
// was shown before the status window but comes after it.
TEST_F(ApplicationTest, WindowsAreOrderedByLevelAndKeyStatusIsHandedOver) {
    auto main = kit::create<Window>();
    main->makeKeyAndVisible();
    auto alert = kit::create<Window>();
    alert->setWindowLevel(WindowLevelAlert);
    auto status = kit::create<Window>();
    status->setWindowLevel(WindowLevelStatusBar);
    alert->makeKeyAndVisible();
    // Unhiding a window shows it without making it key, so the alert window keeps that role.
    status->setHidden(false);
    EXPECT_EQ(Application::shared().windows(), (std::vector<WindowPtr>{main, status, alert}));
    EXPECT_TRUE(alert->isKeyWindow());
    alert->setHidden(true); // the key window leaves: the normal window takes over
    // The status window is still visible and has the higher level, yet key status goes to the
    // normal one.
    EXPECT_TRUE(main->isKeyWindow());
    EXPECT_EQ(Application::shared().windows(), (std::vector<WindowPtr>{main, status}));
}

TEST_F(ApplicationTest, TapsReachControlsInTheTopmostWindow) {
    auto main = kit::create<Window>();
    main->makeKeyAndVisible();
    auto button = kit::create<Control>(Rect(10, 10, 100, 40));
    main->addSubview(button);
    std::vector<std::string> events;
    button->addTarget(ControlEventTouchDown, [&](Control&) { events.push_back("down"); });
    button->addTarget(
        ControlEventTouchUpInside, [&](Control&) { events.push_back("up"); }, "tap");
    tapAt({20, 20});
    EXPECT_EQ(events, (std::vector<std::string>{"down", "up"}));

    // A cover window above takes the touch.
    auto cover = kit::create<Window>();
    cover->setWindowLevel(WindowLevelAlert);
    // Shown without becoming key, so the cover takes the touch by its level alone.
    cover->setHidden(false);
    events.clear();
    tapAt({20, 20});
    EXPECT_TRUE(events.empty());
    // Out of the way again, or the last tap below would miss the button for the wrong reason.
    cover->setHidden(true);

    // Takes away just the action registered under this name. The touch-down action stays, so the
    // empty list below shows that a disabled control sends nothing.
    button->removeTarget("tap");
    button->setEnabled(false);
    tapAt({20, 20});
    EXPECT_TRUE(events.empty());
}

TEST_F(ApplicationTest, DraggingOutCancelsTheTapAndOwnerBoundActionsLapse) {
    auto main = kit::create<Window>();
    main->makeKeyAndVisible();
    auto button = kit::create<Control>(Rect(0, 0, 50, 50));
    main->addSubview(button);
    int ups = 0, outs = 0;
    // The first action is tied to this object and must stop running once it is gone; the second
    // has no owner.
    auto owner = kit::create<Object>();
    button->addTarget(owner, ControlEventTouchUpInside, [&](Control&) { ++ups; });
    button->addTarget(ControlEventTouchUpOutside, [&](Control&) { ++outs; });
    auto& app = Application::shared();
    app.sendTouch(TouchPhase::Began, {10, 10});
    EXPECT_TRUE(button->isHighlighted());
    // Far outside the 50 by 50 button, which still follows the touch it began with: it loses its
    // highlight and then reports the lift as outside.
    app.sendTouch(TouchPhase::Moved, {300, 300});
    EXPECT_FALSE(button->isHighlighted());
    app.sendTouch(TouchPhase::Ended, {300, 300});
    EXPECT_EQ(ups, 0);
    EXPECT_EQ(outs, 1);
    owner.reset();
    tapAt({10, 10});
    // This tap was inside, so the count would be 1 if the action had outlived its owner.
    EXPECT_EQ(ups, 0);
}

// Recognizes as soon as a touch lifts, with no test of distance or time, so that a plain tap is
// enough to drive it.
class TapOnEnd : public GestureRecognizer {
public:
    void touchesEnded(const std::vector<Touch>& touches) override {
        GestureRecognizer::touchesEnded(touches);
        setState(GestureState::Ended);
    }
};

// The recognizer sits on the container but sees a touch that lands on the button within it. When
// it recognizes, the button gets a cancel in place of its touch-up.
TEST_F(ApplicationTest, RecognizersSeeTouchesFirstAndCancelTheView) {
    auto main = kit::create<Window>();
    main->makeKeyAndVisible();
    auto container = kit::create<View>(Rect(0, 0, 200, 200));
    auto button = kit::create<Control>(Rect(0, 0, 50, 50));
    container->addSubview(button);
    main->addSubview(container);
    auto recognizer = kit::create<TapOnEnd>();
    int recognized = 0, ups = 0, cancels = 0;
    recognizer->addTarget([&](GestureRecognizer& r) {
        ++recognized;
        // The container starts at the window's origin, so the point is the same in both.
        EXPECT_EQ(r.locationInView(container), Point(10, 10));
    });
    container->addGestureRecognizer(recognizer);
    button->addTarget(ControlEventTouchUpInside, [&](Control&) { ++ups; });
    button->addTarget(ControlEventTouchCancel, [&](Control&) { ++cancels; });
    tapAt({10, 10});
    EXPECT_EQ(recognized, 1);
    EXPECT_EQ(ups, 0);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(recognizer->state(), GestureState::Possible); // reset for the next gesture

    // With cancelling off, the same tap reaches both: the recognizer counts again and the button
    // gets its touch-up.
    recognizer->cancelsTouchesInView = false;
    tapAt({10, 10});
    EXPECT_EQ(recognized, 2);
    EXPECT_EQ(ups, 1);
}

TEST_F(ApplicationTest, TouchesOutsideEveryViewAndStrayPhasesAreIgnored) {
    auto& app = Application::shared();
    // No touch has begun and there is no window yet, so these phases have nothing to go to.
    app.sendTouch(TouchPhase::Moved, {1, 1});
    app.sendTouch(TouchPhase::Ended, {1, 1});
    auto main = kit::create<Window>(Rect(0, 0, 100, 100));
    main->makeKeyAndVisible();
    app.sendTouch(TouchPhase::Began, {500, 500});
    app.sendTouch(TouchPhase::Ended, {500, 500});
    // There is no state to compare; getting here without a crash is the result.
    SUCCEED();
}

TEST_F(ApplicationTest, OpenURLRecordsOnlyOpenableSchemes) {
    auto& app = Application::shared();
    EXPECT_TRUE(app.openURL("tel:10086"));
    EXPECT_FALSE(app.openURL("weird-app://x"));
    app.setOpenableSchemes({"weird-app"});
    EXPECT_TRUE(app.canOpenURL("weird-app://x"));
    EXPECT_FALSE(app.openURL("no scheme"));
    // Asking whether a URL can be opened records nothing, and neither does a refused open. The
    // "weird-app" URL was never opened after its scheme was allowed, so it isn't listed.
    EXPECT_EQ(app.openedURLs(), (std::vector<std::string>{"tel:10086"}));
}

// The status bar shows the flag the HTTP layer sets, and the app may set it itself.
TEST_F(ApplicationTest, TheNetworkActivityIndicatorIsTheHTTPLayersFlag) {
    auto& app = Application::shared();
    EXPECT_FALSE(app.networkActivityIndicatorVisible());
    // Set on one side and read on the other, then the reverse, which shows that both share a
    // single flag.
    kit::NetworkActivity::setVisible(true);
    EXPECT_TRUE(app.networkActivityIndicatorVisible());
    app.setNetworkActivityIndicatorVisible(false);
    EXPECT_FALSE(kit::NetworkActivity::isVisible());
    app.setNetworkActivityIndicatorVisible(true);
    Application::reset();
    // A reset has to clear the flag as well, or it would still be on in the next test.
    EXPECT_FALSE(app.networkActivityIndicatorVisible());
}

TEST_F(ApplicationTest, LayoutPassRunsAtTheEndOfTheTurn) {
    // Counts layout passes. The count is exact, so a view laid out twice in one turn would fail
    // the test.
    struct Counting : View {
        int layouts = 0;
        void layoutSubviews() override { ++layouts; }
    };
    auto main = kit::create<Window>();
    main->makeKeyAndVisible();
    auto v = kit::create<Counting>();
    main->addSubview(v);
    // Adding the view to a window is enough to ask for the first pass; the second needs
    // `setNeedsLayout`.
    kit::testing::runUntilIdle();
    EXPECT_EQ(v->layouts, 1);
    v->setNeedsLayout();
    kit::testing::runUntilIdle();
    EXPECT_EQ(v->layouts, 2);
}

} // namespace
