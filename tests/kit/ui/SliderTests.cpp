/*
 * Checks how a slider maps touch positions to values, when it reports them, and how it keeps value
 * and limits consistent. The fixture picks a width that gives a thumb travel of 200 points for a
 * range of 100, so two points equal one unit. The handler's list of sent values must stay empty
 * when only code changes the slider.
 */
#include "ControlsFixture.h"
#include "kit/ui/Slider.h"

#include <gtest/gtest.h>

using namespace kit;

namespace {

class SliderTest : public kit::testing::ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        // 228 wide: the thumb's centre travels 200 points, from x 14 to x 214.
        slider = kit::create<Slider>(Rect(0, 100, 228, 31));
        slider->setMaximumValue(100);
        window->addSubview(slider);
        slider->addTarget(ControlEventValueChanged, [this](Control&) { sent.push_back(slider->value()); });
    }
    std::shared_ptr<Slider> slider;
    std::vector<double> sent;
};

TEST_F(SliderTest, DraggingMovesTheValueAndSendsChanges) {
    auto& app = Application::shared();
    // (114 - 14) / 200 is half the travel, hence 50; x 164 gives 150 / 200, hence 75.
    app.sendTouch(TouchPhase::Began, {114, 110});
    app.sendTouch(TouchPhase::Moved, {164, 110});
    app.sendTouch(TouchPhase::Moved, {400, 110}); // past the end: the maximum
    app.sendTouch(TouchPhase::Ended, {400, 110});
    EXPECT_EQ(sent, (std::vector<double>{50, 75, 100}));

    sent.clear();
    slider->continuous = false;
    app.sendTouch(TouchPhase::Began, {14, 110});
    app.sendTouch(TouchPhase::Moved, {64, 110});
    app.sendTouch(TouchPhase::Ended, {64, 110});
    EXPECT_EQ(sent, (std::vector<double>{25})); // once, at the end
}

TEST_F(SliderTest, ValuesAreClampedAndCodeSendsNothing) {
    slider->setValue(150);
    EXPECT_EQ(slider->value(), 100);
    slider->setMinimumValue(20);
    slider->setValue(-5);
    EXPECT_EQ(slider->value(), 20);
    slider->setMaximumValue(10); // below the minimum: the range collapses
    EXPECT_EQ(slider->minimumValue(), 10);
    EXPECT_EQ(slider->value(), 10);
    EXPECT_TRUE(sent.empty());
    slider->setMinimumValue(0);
    slider->setMaximumValue(100);
    slider->setValue(50);
    // At 50 the thumb's centre is 14 + 100 = 114, so its left edge is 100. Vertically (31 - 28) /
    // 2 = 1.5.
    EXPECT_EQ(slider->thumbRectForBounds(slider->bounds(), 50), Rect(100, 1.5, 28, 28));
}

} // namespace
