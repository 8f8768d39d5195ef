/*
 * Checks pushes and pops that run with a chosen transition. The stack changes inside the call,
 * while the animation is recorded on the layer of the navigation view under
 * kTransitionAnimationKey, where the tests read it back.
 */
#include "CoreLib/NavigationController+XTExtension.h"

#include "kit/testing/Fixture.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Window.h"

#include <gtest/gtest.h>

namespace {

using namespace pellak;

class NavigationTransitionTest : public kit::testing::Test {
protected:
    void SetUp() override {
        kit::testing::Test::SetUp();
        root = kit::create<kit::ViewController>();
        navigation = kit::create<kit::NavigationController>(root);
        window = kit::create<kit::Window>();
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        // Lets the work started by showing the window finish, so that it does not mix with the
        // transitions under test.
        kit::testing::runUntilIdle();
    }

    std::shared_ptr<kit::ViewController> root;
    std::shared_ptr<kit::NavigationController> navigation;
    std::shared_ptr<kit::Window> window;
};

TEST_F(NavigationTransitionTest, PushAndPopChangeTheStackAtOnceAndRecordTheTransition) {
    auto detail = kit::create<kit::ViewController>();
    XTExtension::pushViewController(navigation, detail, XTExtension::ViewAnimationTransition::FlipFromLeft);
    EXPECT_EQ(navigation->topViewController(), detail);
    // The controller's own animated push is not in use; the visible effect is the animation on the
    // layer.
    EXPECT_FALSE(navigation->isTransitioning());
    const kit::Animation* flip =
        navigation->view()->layer.animationForKey(XTExtension::kTransitionAnimationKey);
    ASSERT_TRUE(flip);
    EXPECT_EQ(flip->keyPath, "transition.flipFromLeft.cached");
    EXPECT_DOUBLE_EQ(flip->duration, 3.0);

    // The clock has not moved, so this pop comes during the 3 second flip. Its animation takes the
    // flip's place under the same key.
    auto popped = XTExtension::popViewControllerAnimatedWithTransition(
        navigation, XTExtension::ViewAnimationTransition::CurlDown);
    EXPECT_EQ(popped, detail);
    EXPECT_EQ(navigation->topViewController(), root);
    const kit::Animation* curl =
        navigation->view()->layer.animationForKey(XTExtension::kTransitionAnimationKey);
    ASSERT_TRUE(curl);
    EXPECT_EQ(curl->keyPath, "transition.curlDown");
    kit::testing::advance(3);
}

TEST_F(NavigationTransitionTest, NothingToPushOrPop) {
    // A null controller is ignored and the stack keeps its root, which the pop below cannot remove
    // either.
    XTExtension::pushViewController(navigation, nullptr, XTExtension::ViewAnimationTransition::CurlUp);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_EQ(XTExtension::popViewControllerAnimatedWithTransition(
                  navigation, XTExtension::ViewAnimationTransition::CurlUp),
              nullptr);
    EXPECT_EQ(XTExtension::popViewControllerAnimatedWithTransition(
                  nullptr, XTExtension::ViewAnimationTransition::CurlUp),
              nullptr);
    // The controller may go before its transition ends.
    XTExtension::pushViewController(navigation, kit::create<kit::ViewController>(),
                                    XTExtension::ViewAnimationTransition::FlipFromRight);
    // The window holds the navigation controller too, so both references must go before it can be
    // destroyed in the middle of its transition.
    window->setRootViewController(nullptr);
    navigation.reset();
    // Runs past the end of the transition, where anything that still used the controller would
    // fail.
    kit::testing::advance(3);
}

} // namespace
