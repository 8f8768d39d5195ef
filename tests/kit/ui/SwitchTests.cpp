/*
 * Checks that a switch keeps its own size, flips and reports on a tap, and stays silent when set
 * in code, disabled, or released outside.
 */
#include "ControlsFixture.h"
#include "kit/ui/Switch.h"

#include <gtest/gtest.h>

using namespace kit;

namespace {

class SwitchTest : public kit::testing::ControlsTest {};

TEST_F(SwitchTest, TapFlipsAndSendsValueChangedCodeDoesNot) {
    auto sw = kit::create<Switch>(Rect(100, 100, 10, 10));
    EXPECT_EQ(sw->frame(), Rect(100, 100, 51, 31)); // its own size
    window->addSubview(sw);
    std::vector<bool> values;
    sw->addTarget(ControlEventValueChanged,
                  [&](Control& c) { values.push_back(static_cast<Switch&>(c).isOn()); });
    tap(sw);
    tap(sw);
    EXPECT_EQ(values, (std::vector<bool>{true, false}));
    sw->setOn(true, true);
    EXPECT_TRUE(sw->isOn());
    EXPECT_EQ(values.size(), 2u);

    // Lifting outside does not flip; a disabled switch ignores taps.
    Application::shared().sendTouch(TouchPhase::Began, {110, 110});
    // The switch spans x 100 to 151, so a release at 300 is outside although the touch began
    // inside.
    Application::shared().sendTouch(TouchPhase::Ended, {300, 110});
    sw->setEnabled(false);
    tap(sw);
    EXPECT_TRUE(sw->isOn());
    EXPECT_EQ(values.size(), 2u);
}

} // namespace
