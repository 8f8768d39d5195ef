#include "ControlsFixture.h"
#include "kit/ui/PickerView.h"

#include <gtest/gtest.h>

using namespace kit;

namespace {

class PickerViewTest : public kit::testing::ControlsTest {};

// Two wheels: provinces and cities, as the app's address pickers have them.
struct Source : PickerViewDataSource, PickerViewDelegate {
    std::vector<std::vector<std::string>> wheels{{"北京", "上海", "广东"}, {"东城", "西城"}};
    std::vector<std::pair<int, int>> picked;
    int numberOfComponents(PickerView&) override { return static_cast<int>(wheels.size()); }
    int numberOfRowsInComponent(PickerView&, int c) override { return static_cast<int>(wheels[c].size()); }
    std::optional<std::string> titleForRow(PickerView&, int row, int c) override { return wheels[c][row]; }
    void didSelectRow(PickerView&, int row, int c) override { picked.emplace_back(row, c); }
};

TEST_F(PickerViewTest, SelectionsClampAndOnlyUserPicksAreReported) {
    auto picker = kit::create<PickerView>();
    EXPECT_EQ(picker->frame(), Rect(0, 0, 320, 216));
    auto source = std::make_shared<Source>();
    picker->dataSource = source;
    picker->delegate = source;
    EXPECT_EQ(picker->numberOfComponents(), 2);
    EXPECT_EQ(picker->numberOfRowsInComponent(0), 3);
    EXPECT_EQ(picker->numberOfRowsInComponent(5), 0);
    EXPECT_EQ(picker->titleForRow(2, 0), "广东");
    EXPECT_EQ(picker->selectedRowInComponent(1), 0);

    picker->selectRow(9, 0, true);
    EXPECT_EQ(picker->selectedRowInComponent(0), 2);
    picker->selectRow(-3, 1);
    EXPECT_EQ(picker->selectedRowInComponent(1), 0);
    EXPECT_TRUE(source->picked.empty());
    picker->pickRow(1, 1);
    EXPECT_EQ(source->picked, (std::vector<std::pair<int, int>>{{1, 1}}));
    EXPECT_EQ(picker->selectedRowInComponent(7), -1);

    // Counts are read again only on reload; a shrunk wheel keeps its selection in range.
    source->wheels[1] = {"越秀"};
    EXPECT_EQ(picker->numberOfRowsInComponent(1), 2);
    picker->reloadAllComponents();
    EXPECT_EQ(picker->numberOfRowsInComponent(1), 1);
    EXPECT_EQ(picker->selectedRowInComponent(1), 0);
    source->wheels[1].clear();
    picker->reloadAllComponents();
    EXPECT_EQ(picker->selectedRowInComponent(1), -1);
    EXPECT_EQ(picker->selectedRowInComponent(0), 2);
    EXPECT_EQ(picker->widthForComponent(0), 160);
    EXPECT_EQ(picker->rowHeightForComponent(0), PickerView::defaultRowHeight);
}

TEST_F(PickerViewTest, WithoutADelegateRowsShowAQuestionMark) {
    auto picker = kit::create<PickerView>();
    auto source = std::make_shared<Source>();
    picker->dataSource = source;
    EXPECT_EQ(picker->titleForRow(0, 0), "?");
    picker->pickRow(1, 0); // nobody to tell: no crash
    EXPECT_EQ(picker->selectedRowInComponent(0), 1);
}

TEST_F(PickerViewTest, TouchesSpinTheWheelUnderTheFinger) {
    auto picker = kit::create<PickerView>(Rect(0, 0, 320, 216));
    auto source = std::make_shared<Source>();
    source->wheels[0] = {"a", "b", "c", "d", "e", "f"};
    picker->dataSource = source;
    picker->delegate = source;
    window->addSubview(picker);
    auto& app = Application::shared();
    const double row = PickerView::defaultRowHeight, middle = 108;

    // A tap on the row under the middle of the left wheel picks it; on the middle row, nothing.
    tapAt({80, middle + row});
    tapAt({80, middle});
    EXPECT_EQ(source->picked, (std::vector<std::pair<int, int>>{{1, 0}}));
    // A tap two rows above the top row of the right wheel stops at its first row: nothing changes.
    tapAt({240, middle - 2 * row});
    EXPECT_EQ(source->picked.size(), 1u);

    // A drag up by two and a half rows turns three rows further; the delegate hears it at the end.
    app.sendTouch(TouchPhase::Began, {80, 150});
    app.sendTouch(TouchPhase::Moved, {80, 150 - 2.5 * row});
    EXPECT_EQ(picker->selectedRowInComponent(0), 4);
    EXPECT_EQ(source->picked.size(), 1u);
    app.sendTouch(TouchPhase::Ended, {80, 150 - 2.5 * row});
    EXPECT_EQ(source->picked.back(), std::make_pair(4, 0));
    // Past the end it stops at the last row; the wheel's finger ends cancelled and keeps the turn.
    app.sendTouch(TouchPhase::Began, {80, 150});
    app.sendTouch(TouchPhase::Moved, {80, 150 - 20 * row});
    app.sendTouch(TouchPhase::Cancelled, {80, 150 - 20 * row});
    EXPECT_EQ(source->picked.back(), std::make_pair(5, 0));
    // The right wheel turns on its own.
    app.sendTouch(TouchPhase::Began, {240, 150});
    app.sendTouch(TouchPhase::Moved, {240, 150 - row});
    app.sendTouch(TouchPhase::Ended, {240, 150 - row});
    EXPECT_EQ(source->picked.back(), std::make_pair(1, 1));
    EXPECT_EQ(picker->selectedRowInComponent(0), 5);
}

} // namespace
