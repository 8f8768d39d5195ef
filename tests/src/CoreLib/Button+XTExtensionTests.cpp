/*
 * Checks that a button keeps a single block for touch up inside: a new block replaces the old one,
 * a missing block or button is harmless, and the block is not run by other events.
 */
#include "CoreLib/Button+XTExtension.h"

#include "kit/testing/Fixture.h"
#include "kit/ui/Button.h"

#include <gtest/gtest.h>

namespace {

using namespace pellak;

class ButtonActionTest : public kit::testing::Test {};

TEST_F(ButtonActionTest, TouchUpInsideRunsTheLastBlockOnce) {
    auto button = kit::create<kit::Button>(kit::Rect(0, 0, 80, 40));
    std::vector<std::string> ran;
    XTExtension::setAction(button, [&] { ran.push_back("first"); });
    XTExtension::setAction(button, [&] { ran.push_back("second"); });
    button->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
    EXPECT_EQ(ran, (std::vector<std::string>{"second"}));
    // Two calls must leave one registered action, or a single touch would run the block twice.
    EXPECT_EQ(button->actionNames(kit::ControlEventTouchUpInside),
              (std::vector<std::string>{XTExtension::kButtonActionName}));

    button->sendActionsForControlEvents(kit::ControlEventTouchDown);
    EXPECT_EQ(ran.size(), 1u);
}

TEST_F(ButtonActionTest, NoBlockOrNoButtonDoesNothing) {
    auto button = kit::create<kit::Button>();
    XTExtension::xtButtonAction(*button);
    XTExtension::setAction(button, nullptr);
    button->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
    XTExtension::setAction(nullptr, [] { FAIL(); });
}

TEST_F(ButtonActionTest, TheBlockDoesNotKeepTheButtonAlive) {
    auto button = kit::create<kit::Button>();
    std::weak_ptr<kit::Button> watch = button;
    // The block holds the button weakly. A shared pointer in it would form a cycle, as the button
    // owns the block, and the button would never be freed.
    XTExtension::setAction(button, [watch] { (void)watch.lock(); });
    button.reset();
    EXPECT_TRUE(watch.expired());
}

} // namespace
