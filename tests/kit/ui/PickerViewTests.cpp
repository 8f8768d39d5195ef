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
    picker->reloadComponent(1);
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

} // namespace
