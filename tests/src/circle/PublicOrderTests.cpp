// "我要晒单" as it lays out its panel: six tenths of the screen at first, the text over seven
// tenths of it and the hint over one, the square photo tiles as tall as the room the hint leaves,
// row after row, the panel growing to hold the add button and going back to its first height
// before the area is built again.

#include "circle/PublicOrderCon.h"

#include "kit/services/PhotoLibrary.h"
#include "kit/testing/Drawn.h"
#include "kit/testing/UI.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Window.h"
#include "widgets/CheekPicDetailVC.h"
#include "widgets/YYPlaceholderTextView.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace pellak {
namespace {

class PublicOrderTest : public kit::testing::UITest {
protected:
    void SetUp() override {
        kit::testing::UITest::SetUp();
        kit::Screen::main().setSize(kit::Size(375, 667));
        window()->setFrame(kit::Screen::main().bounds());
        order = kit::create<PublicOrderCon>();
        show(kit::create<kit::NavigationController>(order));
    }
    void TearDown() override {
        kit::PhotoPicker::setChooser(nullptr);
        order.reset();
        kit::testing::UITest::TearDown();
    }
    // Adds count photos from the album, as a person picks them through the add button.
    void addPhotos(std::size_t count) {
        std::vector<std::filesystem::path> picked;
        for (std::size_t i = 0; i < count; ++i) {
            kit::PhotoLibrary::saveImage(kit::Image::imageWithColor(kit::Color::blueColor(), {4, 4}), "相册",
                                         nullptr);
            kit::testing::runUntilIdle();
            picked.push_back(kit::PhotoLibrary::assets("相册").back());
        }
        kit::PhotoPicker::setChooser(
            [picked](const kit::PhotoPickRequest&, kit::PhotoPicker::Answer reply) { reply(picked); });
        const std::size_t before = order->upLoadViewList.size();
        ASSERT_TRUE(kit::testing::tap(order->addButton));
        ASSERT_TRUE(kit::testing::tapText("从相册中选择"));
        ASSERT_TRUE(kit::testing::runUntil([&] { return order->upLoadViewList.size() == before + count; }));
        kit::testing::runUntilIdle();
    }
    double panelHeight() const { return order->backMainView->frame().height(); }
    // The frames are sums of tenths of the screen's height: equal up to the rounding of the sums.
    static void expectFrame(const kit::Rect& actual, const kit::Rect& expected) {
        EXPECT_NEAR(actual.origin.x, expected.origin.x, 1e-9);
        EXPECT_NEAR(actual.origin.y, expected.origin.y, 1e-9);
        EXPECT_NEAR(actual.size.width, expected.size.width, 1e-9);
        EXPECT_NEAR(actual.size.height, expected.size.height, 1e-9);
    }
    std::shared_ptr<PublicOrderCon> order;
};

TEST_F(PublicOrderTest, ThePanelTakesSixTenthsOfTheScreenAndTheTilesWhatTheHintLeaves) {
    const double height = 0.6 * 667;
    expectFrame(order->backMainView->frame(), kit::Rect(10, 10, 355, height));
    expectFrame(order->mainBodyTextView->frame(), kit::Rect(0, 0, 355, 0.7 * height));
    expectFrame(order->backLineView->frame(), kit::Rect(0, 0.7 * height, 355, 1));
    expectFrame(order->tipsLable->frame(), kit::Rect(3, 0.7 * height + 1, 355, 0.1 * height));
    EXPECT_EQ(order->tipsLable->text(), "添加图片（0/5）:");
    const double hintBottom = 0.8 * height + 1;
    const double side = height - hintBottom - 6;
    expectFrame(order->addButton->frame(), kit::Rect(3, hintBottom + 3, side, side));
}

TEST_F(PublicOrderTest, TilesFillRowsThePanelGrowsForTheAddButtonAndARebuildStartsItAgain) {
    const double height = 0.6 * 667;
    const double top = 0.8 * height + 4;
    const double side = height - (0.8 * height + 1) - 6;
    // Four tiles fit the 355-point panel; the add button goes on a second row, below the panel's
    // first bottom, and the panel grows to hold it.
    addPhotos(4);
    ASSERT_EQ(order->tempBtnArray.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        expectFrame(order->tempBtnArray[i]->frame(),
                    kit::Rect(3 + (side + 3) * static_cast<double>(i), top, side, side));
    }
    expectFrame(order->addButton->frame(), kit::Rect(3, top + side + 3, side, side));
    EXPECT_FALSE(order->addButton->isHidden());
    EXPECT_NEAR(panelHeight(), top + 2 * side + 6, 1e-9);
    EXPECT_EQ(order->tipsLable->text(), "添加图片（4/5）:");

    // The fifth takes the add button's place, which is hidden then.
    addPhotos(1);
    ASSERT_EQ(order->tempBtnArray.size(), 5u);
    expectFrame(order->tempBtnArray[4]->frame(), kit::Rect(3, top + side + 3, side, side));
    EXPECT_TRUE(order->addButton->isHidden());
    EXPECT_EQ(order->tipsLable->text(), "添加图片（5/5）:");

    // Deleting one in the viewer builds the area again from a panel of its first height: four
    // tiles on the first row, the add button shown on the second, the panel grown once more.
    ASSERT_TRUE(kit::testing::tap(order->tempBtnArray[0]));
    ASSERT_TRUE(order->imageViewController);
    ASSERT_TRUE(order->imageViewController->deleteBlock);
    order->imageViewController->deleteBlock(0);
    kit::testing::runUntilIdle();
    EXPECT_EQ(order->upLoadViewList.size(), 4u);
    EXPECT_EQ(order->tempBtnArray.size(), 4u);
    EXPECT_FALSE(order->addButton->isHidden());
    expectFrame(order->addButton->frame(), kit::Rect(3, top + side + 3, side, side));
    EXPECT_NEAR(panelHeight(), top + 2 * side + 6, 1e-9);
}

} // namespace
} // namespace pellak
