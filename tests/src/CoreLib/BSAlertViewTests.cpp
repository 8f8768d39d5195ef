/*
 * Takes an alert through showing, dismissing and keyboard moves, checking its model values
 * together with the animations recorded for them. Showing puts the alert in a window of its own at
 * alert level and makes that window key. Dismissing hands the key status back at once, but an
 * animated alert stays in its view until the animation is over. Model values such as center() hold
 * the end value as soon as an animation starts, so the start is read from propertyAnimations().
 * Tests step the clock with advance() before they look for the alert to be gone.
 */
#include "CoreLib/BSAlertView.h"

#include "CoreLib/AlertController.h"

#include "kit/testing/UI.h"
#include "kit/ui/Application.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/TextField.h"
#include "kit/ui/Window.h"

#include <gtest/gtest.h>

#include <variant>

namespace {

using namespace pellak;

// The main window (320 x 568) is key; alerts are 270 x 100.
class BSAlertViewTest : public kit::testing::UITest {
protected:
    static std::shared_ptr<BSAlertView> makeAlert() {
        return kit::create<BSAlertView>(kit::Rect(0, 0, 270, 100));
    }
    // Counts through the application's own window list, so a window left behind is noticed even
    // when its alert no longer points to it. The main window is not at alert level and does not
    // count.
    static std::size_t alertWindowCount() {
        std::size_t count = 0;
        for (const auto& w : kit::Application::shared().windows()) {
            count += w->windowLevel() == kit::WindowLevelAlert ? 1 : 0;
        }
        return count;
    }
    // std::get throws when the animation holds another kind of value, so a wrong type fails the
    // test instead of being misread.
    static kit::Point point(const kit::AnimatedValue& value) { return std::get<kit::Point>(value); }
    static kit::Color color(const kit::AnimatedValue& value) { return std::get<kit::Color>(value); }
};

TEST_F(BSAlertViewTest, ShowSlidesDownOverADimmedScreenAndDismissSlidesUp) {
    auto alert = makeAlert();
    alert->show();
    ASSERT_TRUE(alert->isShow);
    auto window = alert->alertWindow.lock();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isKeyWindow());
    EXPECT_EQ(window->windowLevel(), kit::WindowLevelAlert);
    EXPECT_EQ(alert->previousWindow, this->window());
    auto root = std::dynamic_pointer_cast<AlertController>(window->rootViewController());
    ASSERT_TRUE(root);
    EXPECT_EQ(alert->superview(), root->view());
    EXPECT_EQ(root->preferredStatusBarStyle(), kit::StatusBarStyle::LightContent);

    // From (160, -284) to (160, 284) in 0.3 s, the window from clear to black at 0.35.
    EXPECT_EQ(alert->center(), kit::Point(160, 284));
    // The slide starts one full screen height above its end: 284 - 568 = -284.
    const auto& slide = alert->propertyAnimations().at("center");
    EXPECT_EQ(point(slide.from), kit::Point(160, -284));
    EXPECT_EQ(point(slide.to), kit::Point(160, 284));
    EXPECT_DOUBLE_EQ(slide.duration, 0.3);
    EXPECT_EQ(slide.curve, kit::AnimationCurve::EaseOut);
    const auto& dim = window->propertyAnimations().at("backgroundColor");
    EXPECT_EQ(color(dim.from), kit::Color(0, 0, 0, 0));
    EXPECT_EQ(color(dim.to), kit::Color(0, 0, 0, 0.35));
    EXPECT_EQ(window->backgroundColor(), kit::Color(0, 0, 0, 0.35));
    kit::testing::advance(0.3);

    alert->dismiss();
    EXPECT_FALSE(alert->isShow);
    // The main window is key again before the leaving animation has run, so input does not wait
    // for it.
    EXPECT_TRUE(this->window()->isKeyWindow());
    EXPECT_EQ(point(alert->propertyAnimations().at("center").to), kit::Point(160, -284));
    EXPECT_EQ(color(window->propertyAnimations().at("backgroundColor").to), kit::Color(0, 0, 0, 0));
    // 0.25 s is short of the 0.3 s slide; the further 0.1 s goes past its end and lets the removal
    // happen.
    kit::testing::advance(0.25);
    EXPECT_EQ(alert->superview(), root->view()) << "still leaving";
    kit::testing::advance(0.1);
    EXPECT_EQ(alert->superview(), nullptr);
    // The local window pointer is still held here, so this checks that the window left the
    // application's list, not that it was destroyed.
    EXPECT_EQ(alertWindowCount(), 0u) << "the window left the screen with its alert";
    EXPECT_TRUE(this->window()->isKeyWindow());
}

TEST_F(BSAlertViewTest, StartAndEndPointsOfEachStyle) {
    struct Case {
        long style;
        kit::Point start; // the centre when the show begins (the model value for no animation)
        double startAlpha;
    };
    // Left and right start one screen width from the centre: 160 - 320 = -160 and 160 + 320 = 480.
    // The bottom start adds half the alert's height to the screen's, 568 + 50 = 618, which puts
    // the alert's top edge on the screen's lower edge.
    const Case cases[] = {
        {BSAlertAnimationTop, {160, -284}, 1},  {BSAlertAnimationLeft, {-160, 284}, 1},
        {BSAlertAnimationRight, {480, 284}, 1}, {BSAlertAnimationBottom, {160, 568 + 50}, 1},
        {BSAlertAnimationFade, {160, 284}, 0},  {BSAlertAnimationFadeBounce, {160, 284}, 0},
        {BSAlertAnimationNone, {160, 284}, 1},
    };
    for (const auto& c : cases) {
        auto alert = makeAlert();
        EXPECT_EQ(alert->centerWithAnimation(c.style), c.start) << c.style;
        alert->showWithAnimation(c.style);
        const auto& animations = alert->propertyAnimations();
        // The styles are compared as numbers, so their order matters: the four slides come first,
        // then the two fades, then the style without animation. A new style put between them would
        // land in the wrong branch.
        if (c.style <= BSAlertAnimationBottom) {
            EXPECT_EQ(point(animations.at("center").from), c.start) << c.style;
        } else if (c.style <= BSAlertAnimationFadeBounce) {
            EXPECT_DOUBLE_EQ(std::get<double>(animations.at("alpha").from), 0) << c.style;
        } else {
            EXPECT_TRUE(animations.empty()) << c.style;
        }
        // Whatever the style, the model centre is already the resting place while the animation is
        // still to run.
        EXPECT_EQ(alert->center(), kit::Point(160, 284)) << c.style;
        kit::testing::advance(0.3);
        EXPECT_DOUBLE_EQ(alert->alpha(), 1) << c.style;

        alert->dismissWithAnimation(c.style);
        // A slide leaves through the point it came from. The other styles, including the one
        // without animation, keep to the centre and end at alpha 0.
        if (c.style <= BSAlertAnimationBottom) {
            EXPECT_EQ(alert->center(), c.start) << c.style;
        } else {
            EXPECT_DOUBLE_EQ(alert->alpha(), 0) << c.style;
        }
        kit::testing::advance(0.3);
        EXPECT_EQ(alert->superview(), nullptr) << c.style;
    }
    EXPECT_EQ(alertWindowCount(), 0u);
}

TEST_F(BSAlertViewTest, TheBounceEndsAtNormalScaleAndFullyOpaque) {
    auto alert = makeAlert();
    alert->showWithAnimation(BSAlertAnimationFadeBounce);
    // The bounce is a keyframe animation on the layer under its own key, apart from the property
    // animation that fades the alpha.
    const kit::Animation* bounce = alert->layer.animationForKey(BSAlertView::kBounceAnimationKey);
    ASSERT_TRUE(bounce);
    ASSERT_EQ(bounce->values.size(), 4u);
    EXPECT_DOUBLE_EQ(std::get<double>(bounce->values.front()), 0.01);
    EXPECT_DOUBLE_EQ(std::get<double>(bounce->values.back()), 1.0);
    EXPECT_DOUBLE_EQ(bounce->duration, 0.3);
    EXPECT_EQ(bounce->curve, kit::AnimationCurve::Linear);
    EXPECT_TRUE(bounce->removedOnCompletion);
    kit::testing::advance(0.3);
    // The end time itself still gives the last keyframe, 1.0. As the transform is also identity,
    // the alert does not jump when the animation is removed.
    const double end = bounce->beginTime + bounce->duration;
    EXPECT_DOUBLE_EQ(std::get<double>(bounce->valueAt(end)), 1.0);
    EXPECT_FALSE(bounce->isRunning(end + 0.01));
    EXPECT_TRUE(alert->transform().isIdentity());
    EXPECT_DOUBLE_EQ(alert->alpha(), 1);
}

TEST_F(BSAlertViewTest, StylesOutsideTheTableShowAndGoAtOnce) {
    // 7 lies above the known styles and -1 below them. A check for an upper bound alone would take
    // -1 for a slide.
    for (long style : {7L, -1L}) {
        auto alert = makeAlert();
        alert->showWithAnimation(style);
        EXPECT_TRUE(alert->propertyAnimations().empty()) << style;
        EXPECT_EQ(alert->center(), kit::Point(160, 284));
        EXPECT_EQ(alert->alertWindow.lock()->backgroundColor(), kit::Color(0, 0, 0, 0.35));
        alert->dismissWithAnimation(style);
        // No time has been stepped since the dismissal, so the removal must happen within the call
        // itself.
        EXPECT_EQ(alert->superview(), nullptr) << style;
        EXPECT_EQ(alertWindowCount(), 0u) << style;
        EXPECT_TRUE(window()->isKeyWindow());
    }
}

TEST_F(BSAlertViewTest, ShowingTwiceMakesOneWindowAndDismissingUnshownChangesNothing) {
    auto idle = makeAlert();
    // An alert that was never shown has no window and no earlier key window to go back to, so the
    // call must leave the key status alone.
    idle->dismiss();
    EXPECT_TRUE(window()->isKeyWindow());
    EXPECT_EQ(idle->alertWindow.lock(), nullptr);

    auto alert = makeAlert();
    alert->show();
    auto first = alert->alertWindow.lock();
    alert->show();
    EXPECT_EQ(alert->alertWindow.lock(), first);
    EXPECT_EQ(alertWindowCount(), 1u);
    alert->dismiss();
    // The second call comes while the first is still animating and must not start another
    // departure.
    alert->dismiss();
    kit::testing::advance(0.3);
    EXPECT_EQ(alertWindowCount(), 0u);
}

TEST_F(BSAlertViewTest, AnAlertOnScreenNeedsNoReferenceFromItsCaller) {
    std::weak_ptr<BSAlertView> weak;
    {
        auto alert = makeAlert();
        weak = alert;
        alert->show();
    }
    // The caller's pointer is gone by now, so the alert lives on through the view tree of its
    // window. Its own link to the window is weak and does not close a cycle.
    kit::testing::advance(1);
    ASSERT_TRUE(weak.lock());
    // The temporary from lock() keeps the alert alive until dismiss() has returned.
    weak.lock()->dismiss();
    kit::testing::advance(0.3);
    EXPECT_EQ(weak.lock(), nullptr) << "nothing holds the alert once it has left its window";
    EXPECT_EQ(alertWindowCount(), 0u);
}

TEST_F(BSAlertViewTest, KeyStatusGoesBackInReverseOrder) {
    auto first = makeAlert();
    auto second = makeAlert();
    first->show();
    second->show();
    EXPECT_TRUE(second->alertWindow.lock()->isKeyWindow());
    // Each alert remembers the window that was key when it was shown, which links the alerts into
    // a chain back to the main window.
    EXPECT_EQ(second->previousWindow, first->alertWindow.lock());

    second->dismiss();
    EXPECT_TRUE(first->alertWindow.lock()->isKeyWindow());
    kit::testing::advance(0.3);
    first->dismiss();
    EXPECT_TRUE(window()->isKeyWindow());
    kit::testing::advance(0.3);
    EXPECT_TRUE(window()->isKeyWindow());
    EXPECT_EQ(alertWindowCount(), 0u);
}

TEST_F(BSAlertViewTest, DismissingTheFirstOfTwoAlertsLeavesTheSecondOnScreen) {
    auto first = makeAlert();
    auto second = makeAlert();
    first->show();
    second->show();
    first->dismiss();
    // Key status goes to the window remembered by the first alert, although the second alert is
    // still on screen.
    EXPECT_TRUE(window()->isKeyWindow());
    kit::testing::advance(0.3);
    EXPECT_EQ(alertWindowCount(), 1u);
    EXPECT_EQ(second->superview(), second->alertWindow.lock()->rootViewController()->view());

    // The first alert's window has gone: the key status goes to the main window.
    second->dismiss();
    kit::testing::advance(0.3);
    EXPECT_TRUE(window()->isKeyWindow());
    EXPECT_EQ(alertWindowCount(), 0u);
}

TEST_F(BSAlertViewTest, ShowingAgainWhileLeavingKeepsTheAlertInItsNewWindow) {
    auto alert = makeAlert();
    alert->show();
    kit::testing::advance(0.3);
    alert->dismiss();
    // The alert is shown again before its departure has ended, so the end of the old animation is
    // still to come.
    alert->show();
    auto window = alert->alertWindow.lock();
    // 0.5 s goes past the 0.3 s departure. Its completion must not pull the alert out of the new
    // window, while the old window must still go, leaving one.
    kit::testing::advance(0.5);
    EXPECT_EQ(alert->superview(), window->rootViewController()->view());
    EXPECT_EQ(alertWindowCount(), 1u);
    EXPECT_TRUE(window->isKeyWindow());
}

TEST_F(BSAlertViewTest, TheAlertFollowsTheKeyboardWhileShown) {
    auto alert = makeAlert();
    auto field = kit::create<kit::TextField>();
    field->setFrame({20, 20, 230, 30});
    alert->addSubview(field);
    alert->show();
    kit::testing::advance(0.3);
    EXPECT_FALSE(alert->willShowKeyboard());

    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_TRUE(alert->willShowKeyboard());
    // 568 - (50 + 255), whatever the keyboard's height.
    EXPECT_EQ(alert->center(), kit::Point(160, 263));
    // The raised place also counts as the resting centre, so a centre asked for while the keyboard
    // is up agrees with where the alert stands.
    EXPECT_EQ(alert->centerWithAnimation(BSAlertAnimationNone), kit::Point(160, 263));
    const auto& move = alert->propertyAnimations().at("center");
    EXPECT_DOUBLE_EQ(move.duration, kit::Keyboard::animationDuration);

    field->resignFirstResponder();
    EXPECT_EQ(alert->center(), kit::Point(160, 284));

    // Gone from the screen, it no longer follows.
    alert->dismiss();
    kit::testing::advance(0.3);
    // Had the alert still been listening, the notification would have moved it back on screen to
    // (160, 263).
    const kit::Point left = alert->center();
    kit::NotificationCenter::defaultCenter().post(kit::KeyboardWillShowNotification);
    EXPECT_EQ(alert->center(), left);
}

TEST_F(BSAlertViewTest, TheLookIsSetUpOnce) {
    auto alert = makeAlert();
    EXPECT_EQ(alert->backgroundColor(), kit::Color::clearColor());
    ASSERT_TRUE(alert->bgImageView);
    // The background image must be the rearmost subview, or it would cover the content added
    // later.
    EXPECT_EQ(alert->subviews().front(), alert->bgImageView);
    EXPECT_EQ(alert->bgImageView->frame(), kit::Rect(0, 0, 270, 100));
    EXPECT_TRUE(alert->bgImageView->image());
    // A second run of the setup must not add another image view.
    alert->awakeFromNib();
    EXPECT_EQ(alert->subviews().size(), 1u);
    alert->setFrame({0, 0, 270, 140});
    EXPECT_EQ(alert->bgImageView->frame(), kit::Rect(0, 0, 270, 140));
    // This is the margin behind the keyboard position: 568 - (50 + 255) = 263.
    EXPECT_DOUBLE_EQ(alert->marginToBottom(), 255);
}

} // namespace
