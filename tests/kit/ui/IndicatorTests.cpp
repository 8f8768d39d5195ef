/*
 * Checks the two indicator views through their public state alone: when the spinner hides, which
 * size and colour each style brings, and how the progress bar limits its value and turns it into a
 * filled rectangle.
 */
#include "ControlsFixture.h"
#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/ProgressView.h"

#include <gtest/gtest.h>

#include <limits>

using namespace kit;

namespace {

class IndicatorTest : public kit::testing::ControlsTest {};

TEST_F(IndicatorTest, ActivityIndicatorHidesWhenStopped) {
    auto large = kit::create<ActivityIndicatorView>(ActivityIndicatorViewStyle::WhiteLarge);
    EXPECT_EQ(large->frame().size, Size(37, 37));
    EXPECT_EQ(large->color(), Color::whiteColor());
    EXPECT_TRUE(large->isHidden());
    large->startAnimating();
    EXPECT_TRUE(large->isAnimating());
    EXPECT_FALSE(large->isHidden());
    large->stopAnimating();
    EXPECT_TRUE(large->isHidden());

    auto gray = kit::create<ActivityIndicatorView>(ActivityIndicatorViewStyle::Gray);
    EXPECT_EQ(gray->sizeThatFits({}), Size(20, 20));
    EXPECT_EQ(gray->color(), Color::grayColor());
    gray->setColor(Color::redColor());
    EXPECT_EQ(gray->color(), Color::redColor());
    // The spinner has never been started, so it is hidden until this call, which must show it at
    // once.
    gray->setHidesWhenStopped(false);
    EXPECT_FALSE(gray->isHidden());
    gray->startAnimating();
    gray->stopAnimating();
    EXPECT_FALSE(gray->isHidden());
}

TEST_F(IndicatorTest, ProgressIsClampedToZeroToOne) {
    auto progress = kit::create<ProgressView>(Rect(0, 0, 200, 10));
    EXPECT_EQ(progress->frame(), Rect(0, 0, 200, 2));
    struct Case {
        double set, got;
    } cases[] = {{0.25, 0.25}, {1.5, 1}, {-1, 0}, {std::numeric_limits<double>::quiet_NaN(), 0}, {1, 1}};
    for (const auto& c : cases) {
        progress->setProgress(c.set, true);
        EXPECT_EQ(progress->progress(), c.got) << c.set;
    }
    progress->setProgress(0.25);
    // A quarter of 200 is 50; the height is the bar's own 2, not the 10 asked for.
    EXPECT_EQ(progress->progressRect(), Rect(0, 0, 50, 2));
}

} // namespace
