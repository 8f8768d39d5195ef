/*
 * Checks how a segmented control turns touches into a selected index and how it divides its width.
 * Taps go through the window, so the control must be a subview with a frame before they can land.
 * A value-changed handler records the index it reads at that moment, which separates taps that
 * report from taps and code changes that do not.
 */
#include "ControlsFixture.h"
#include "kit/ui/SegmentedControl.h"

#include <gtest/gtest.h>

using namespace kit;

namespace {

class SegmentedControlTest : public kit::testing::ControlsTest {};

TEST_F(SegmentedControlTest, TapSelectsASegmentAndSendsValueChanged) {
    auto control = kit::create<SegmentedControl>(std::vector<std::string>{"全部", "未读", "已读"});
    control->setFrame({10, 100, 300, 29});
    window->addSubview(control);
    EXPECT_EQ(control->selectedSegmentIndex(), SegmentedControl::noSegment);
    std::vector<int> sent;
    control->addTarget(ControlEventValueChanged,
                       [&](Control&) { sent.push_back(control->selectedSegmentIndex()); });
    // The three segments are 100 wide and start at x 10, so 260 falls at 250 inside the control,
    // which is index 2.
    tapAt({260, 110}); // third segment
    tapAt({260, 110}); // already selected: nothing
    control->setEnabled(false, 1);
    tapAt({160, 110}); // disabled segment: nothing
    tapAt({20, 110});
    EXPECT_EQ(sent, (std::vector<int>{2, 0}));
    control->setSelectedSegmentIndex(1); // in code: nothing sent
    EXPECT_EQ(control->selectedSegmentIndex(), 1);
    control->setSelectedSegmentIndex(7); // out of range: none
    EXPECT_EQ(control->selectedSegmentIndex(), SegmentedControl::noSegment);
    EXPECT_EQ(sent.size(), 2u);

    // A momentary control keeps no selection, so the second tap on segment 1 reports again. The
    // handler still reads index 1 during the event, while afterwards there is no segment.
    control->momentary = true;
    control->setEnabled(true, 1);
    tapAt({160, 110});
    tapAt({160, 110});
    EXPECT_EQ(sent, (std::vector<int>{2, 0, 1, 1}));
    EXPECT_EQ(control->selectedSegmentIndex(), SegmentedControl::noSegment);
}

TEST_F(SegmentedControlTest, SegmentsShareTheWidthLeftByFixedOnes) {
    auto control = kit::create<SegmentedControl>(std::vector<std::string>{"a", "b", "c"});
    control->setFrame(Rect(0, 0, 300, 29));
    EXPECT_EQ(control->titleForSegment(1), std::optional<std::string>("b"));
    // The width comes first, the segment second. The remaining 300 - 100 = 200 points are split
    // between the other two.
    control->setWidth(100, 0);
    EXPECT_EQ(control->segmentRect(0), Rect(0, 0, 100, 29));
    EXPECT_EQ(control->segmentRect(1), Rect(100, 0, 100, 29));
    EXPECT_EQ(control->segmentRect(2), Rect(200, 0, 100, 29));
}

} // namespace
