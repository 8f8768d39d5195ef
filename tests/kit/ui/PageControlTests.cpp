/*
 * Drives a page control with taps sent through the window and checks that the current page stays
 * between 0 and the count less one, that a tap on either half steps one page and reports a change
 * only when there is one, and how the dots are shown and placed.
 */
#include "ControlsFixture.h"
#include "kit/ui/PageControl.h"

#include <gtest/gtest.h>

using namespace kit;

namespace {

class PageControlTest : public kit::testing::ControlsTest {};

TEST_F(PageControlTest, PagesClampAndTapsStepThroughThem) {
    auto pc = kit::create<PageControl>(Rect(0, 100, 320, 37));
    window->addSubview(pc);
    pc->setNumberOfPages(3);
    pc->setCurrentPage(5);
    EXPECT_EQ(pc->currentPage(), 2);
    std::vector<int> sent;
    pc->addTarget(ControlEventValueChanged, [&](Control&) { sent.push_back(pc->currentPage()); });
    tapAt({300, 110}); // right half at the last page: nothing
    tapAt({20, 110});
    tapAt({20, 110});
    tapAt({20, 110}); // first page: nothing
    tapAt({300, 110});
    EXPECT_EQ(sent, (std::vector<int>{1, 0, 1}));
    pc->setNumberOfPages(1);
    EXPECT_EQ(pc->currentPage(), 0);
}

TEST_F(PageControlTest, SinglePageHidingAndDotGeometry) {
    auto pc = kit::create<PageControl>(Rect(0, 0, 100, 37));
    EXPECT_FALSE(pc->showsIndicators()); // no pages
    pc->setNumberOfPages(1);
    EXPECT_TRUE(pc->showsIndicators());
    pc->setHidesForSinglePage(true);
    EXPECT_FALSE(pc->showsIndicators());
    pc->setNumberOfPages(4);
    EXPECT_TRUE(pc->showsIndicators());
    // 4 dots of 7 with 9 between: 55 wide, centred.
    EXPECT_EQ(pc->sizeForNumberOfPages(4), Size(55, 37));
    EXPECT_EQ(pc->dotRect(0), Rect(22.5, 15, 7, 7));
    // Dots start 7 + 9 = 16 points apart, so the last begins at 22.5 + 3 * 16 = 70.5.
    EXPECT_EQ(pc->dotRect(3), Rect(70.5, 15, 7, 7));
}

} // namespace
