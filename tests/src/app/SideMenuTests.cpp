// The side-menu container (opening and closing each side, the pan's thresholds, the content
// screens kept by name, the shadow by device) and the side menu (its rows for a user and a guest,
// the cache size text, the taps).

#include "src/app/AppFixture.h"

#include "app/AppScreens.h"
#include "app/LeftViewController.h"
#include "app/SliderViewController.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/Gestures.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TableView.h"
#include "kit/ui/Window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pellak {
namespace {

// Fixture for the container and the side menu. The container is one shared object, so it is reset
// on both sides of each test, and container() configures it, makes it the window's root and lets
// the loop settle. Tests then call its methods directly or post notifications, let the animations
// run out, and read the content view's transform and the screens it holds.
class SideMenuTest : public testing::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // Reset before use as well as after it, so that no side screens, cached content or open
        // state from an earlier user of the shared object get in.
        SliderViewController::resetShared();
        window = kit::create<kit::Window>(kit::Screen::main().bounds());
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        // The container is dropped before the base class takes down what it set up.
        SliderViewController::resetShared();
        AppTest::TearDown();
    }
    // The pan flag and the screens are set before the container becomes root, because it takes
    // them up as its view loads. A side screen changed later has to be joined through
    // initChildControllers(). By default there is a left screen, no right one and no pan.
    std::shared_ptr<SliderViewController> container(bool pan = false, bool left = true, bool right = false) {
        auto slider = SliderViewController::sharedSliderController();
        slider->isUIPanGestureRecognizer = pan;
        if (left) {
            slider->LeftVC = makeScreen("LeftSide");
        }
        if (right) {
            slider->RightVC = makeScreen("RightSide");
        }
        slider->MainVC = makeScreen("MarketMainCon");
        window->setRootViewController(slider);
        kit::testing::runUntilIdle();
        return slider;
    }
    std::shared_ptr<kit::Window> window;
};

TEST_F(SideMenuTest, OpeningAndClosingEachSide) {
    auto slider = container(false, true, false);
    EXPECT_EQ(SliderViewController::sharedSliderController(), slider);
    EXPECT_EQ(slider->MainVC->className(), "MarketMainCon");
    // While closed, the tap recogniser is off. Once a side is open, tap and swipe are on and the
    // content's own interaction is off, so touches on the shrunken content serve to close it.
    EXPECT_FALSE(slider->tapGesture()->enabled);

    slider->showLeftViewController();
    kit::testing::advance(0.5);
    EXPECT_TRUE(slider->showingLeft());
    EXPECT_TRUE(slider->tapGesture()->enabled);
    EXPECT_TRUE(slider->swipeGesture()->enabled);
    EXPECT_FALSE(slider->MainVC->view()->userInteractionEnabled);
    // Shrunk to 85 % about its centre, the centre moved by 160 x 0.85.
    EXPECT_NEAR(slider->contentView()->transform().a, 0.85, 1e-9);
    EXPECT_NEAR(slider->contentView()->transform().tx, 136, 1e-9);

    // A second call closes it.
    slider->showLeftViewController();
    kit::testing::advance(0.5);
    EXPECT_FALSE(slider->showingLeft());
    // Compared without a tolerance: closing must restore the identity itself and not a transform
    // close to it, or the content would stay slightly scaled or shifted.
    EXPECT_EQ(slider->contentView()->transform(), kit::AffineTransform::identity());
    EXPECT_FALSE(slider->tapGesture()->enabled);
    EXPECT_TRUE(slider->MainVC->view()->userInteractionEnabled);

    // No right screen: nothing.
    slider->showRightViewController();
    kit::testing::advance(0.5);
    EXPECT_FALSE(slider->showingRight());
    EXPECT_EQ(slider->contentView()->transform(), kit::AffineTransform::identity());

    bool completed = false;
    // Nothing is open here, yet the completion still has to run. Without animation it runs before
    // the call returns, as completed is read with no time passing between.
    slider->closeSideBarWithAnimate(false, [&](bool finished) { completed = finished; });
    EXPECT_TRUE(completed);
}

TEST_F(SideMenuTest, APanOpensPastItsThresholdOnly) {
    auto slider = container(true, true, true);
    ASSERT_TRUE(slider->panGesture());
    // The gesture's states are fed in by hand, the number being the horizontal travel so far. The
    // content follows the finger at 90, but letting go there springs it back; 110 opens the side.
    // The threshold therefore lies between the two.
    slider->moveViewWithGesture(kit::GestureState::Began, 0);
    slider->moveViewWithGesture(kit::GestureState::Changed, 90);
    EXPECT_GT(slider->contentView()->transform().tx, 0);
    slider->moveViewWithGesture(kit::GestureState::Ended, 90);
    kit::testing::advance(1);
    EXPECT_FALSE(slider->showingLeft());
    EXPECT_EQ(slider->contentView()->transform(), kit::AffineTransform::identity());

    slider->moveViewWithGesture(kit::GestureState::Began, 0);
    slider->moveViewWithGesture(kit::GestureState::Changed, 110);
    slider->moveViewWithGesture(kit::GestureState::Ended, 110);
    kit::testing::advance(1);
    EXPECT_TRUE(slider->showingLeft());
    // Direction 1 is the left side opening. A pan has to end in the same resting transform that
    // the container works out for that direction, wherever the finger let go.
    EXPECT_EQ(slider->contentView()->transform(), slider->transformWithDirection(1));

    // Closed without animation, so the next pan starts at once from the closed position.
    slider->closeSideBarWithAnimate(false, nullptr);
    slider->moveViewWithGesture(kit::GestureState::Began, 0);
    // No Changed state comes between. The travel at the end decides alone, and a negative one, to
    // the left, opens the right side.
    slider->moveViewWithGesture(kit::GestureState::Ended, -120);
    kit::testing::advance(1);
    EXPECT_TRUE(slider->showingRight());
}

TEST_F(SideMenuTest, ContentScreensAreKeptByName) {
    auto slider = container();
    // Kept so that the return to this name can be checked by pointer: it must bring back the same
    // screen with its state, not a new one of the same class.
    auto first = slider->MainVC;
    slider->showContentControllerWithModel("FindLostMainCon");
    EXPECT_EQ(slider->MainVC->className(), "FindLostMainCon");
    slider->showContentControllerWithModel("MarketMainCon");
    EXPECT_EQ(slider->MainVC, first);
    // One subview means that the earlier content was taken out when the new one came in.
    EXPECT_EQ(slider->contentView()->subviews().size(), 1u);
    // A name no screen is registered under changes nothing.
    slider->showContentControllerWithModel("NoSuchScreen");
    EXPECT_EQ(slider->MainVC, first);
    // A failed name must not leave an entry behind either, or a later lookup would find it.
    EXPECT_EQ(slider->controllersDict.count("NoSuchScreen"), 0u);
    // The skipped splash puts the content back.
    slider->contentView()->subviews().front()->removeFromSuperview();
    kit::NotificationCenter::defaultCenter().post("ReloadMainVCNotify");
    EXPECT_EQ(slider->contentView()->subviews().size(), 1u);
}

TEST_F(SideMenuTest, ShadowByDevice) {
    struct Case {
        const char* machine;
        bool shadow;
    };
    // Each family has a model on either side of the limit: the shadow starts at iPhone4, iPad3 and
    // iPod5 among these rows, and the older models go without it.
    for (const auto& c : std::vector<Case>{{"iPhone3,1", false},
                                           {"iPhone4,1", true},
                                           {"iPad2,1", false},
                                           {"iPad3,1", true},
                                           {"iPod5,1", true},
                                           {"iPod3,1", false}}) {
        SCOPED_TRACE(c.machine);
        kit::Device::setMachine(c.machine);
        // deviceWithNumString() reads the machine set just above, and its result is what
        // deviceDrawsShadow() judges.
        EXPECT_EQ(SliderViewController::deviceDrawsShadow(SliderViewController::deviceWithNumString()),
                  c.shadow);
    }
    // The comma is dropped from the name: "iPhone7,2" becomes "iPhone72". The machine is set
    // before the container is configured, so that the shadow is worked out for a model that draws
    // one.
    kit::Device::setMachine("iPhone7,2");
    EXPECT_EQ(SliderViewController::deviceWithNumString(), "iPhone72");
    auto slider = container();
    slider->configureViewShadowWithDirection(1);
    // Direction 1 moves the content to the right, and the shadow's offset of -2 throws it to the
    // left, onto the side being uncovered.
    EXPECT_EQ(slider->contentView()->layer.shadowOffset, kit::Size(-2, 1));
    EXPECT_EQ(slider->contentView()->layer.shadowOpacity, 0.8);
}

// ---- The side menu -----------------------------------------------------------------------------

TEST_F(SideMenuTest, RowsForAUserAndForAGuest) {
    // The units are decimal. 2500000 / 1000000 gives 2.50M; anything under a million is divided by
    // 1000 and shown in K, zero included.
    EXPECT_EQ(LeftViewController::cacheSizeText(2500000), "2.50M");
    EXPECT_EQ(LeftViewController::cacheSizeText(500000), "500.00K");
    EXPECT_EQ(LeftViewController::cacheSizeText(0), "0.00K");

    auto menu = kit::create<LeftViewController>();
    window->setRootViewController(menu);
    kit::testing::runUntilIdle();
    auto& table = *menu->tableView;
    EXPECT_EQ(menu->numberOfRowsInSection(table, 0), 7u); // a guest also gets "注册"
    // A stored user id is what turns the guest into a user. The row for signing up goes, and the
    // count drops from 7 to 6.
    defaults().setObject(kit::Value("7"), "userIdNumber");
    defaults().setObject(kit::Value("小明"), "nickName");
    kit::NotificationCenter::defaultCenter().post(LeftViewController::kUpdateNotification);
    EXPECT_EQ(menu->numberOfRowsInSection(table, 0), 6u);
    auto header = std::dynamic_pointer_cast<LeftConCell>(menu->cellForRowAtIndexPath(table, {0, 0}));
    ASSERT_TRUE(header);
    // The cells hold their labels weakly, so the cell itself has to be kept in a variable for as
    // long as its labels are read.
    EXPECT_EQ(header->userNameLabel.lock()->text(), "小明");
    auto cache = std::dynamic_pointer_cast<LeftConCell>(menu->cellForRowAtIndexPath(table, {0, 2}));
    ASSERT_TRUE(cache);
    EXPECT_EQ(cache->titleLabelView.lock()->text(), "清理缓存");
    // The clear-cache row shows the cache size where the other kind of row has its arrow, so one
    // is visible and the other hidden.
    EXPECT_FALSE(cache->sizeLabel.lock()->isHidden());
    EXPECT_TRUE(cache->rightImage.lock()->isHidden());
    // The size is read after the loop has run, since it need not be known yet when the cell is
    // handed out.
    kit::testing::runUntilIdle();
    EXPECT_EQ(cache->sizeLabel.lock()->text(), "0.00K");
    auto exit = std::dynamic_pointer_cast<LeftConCell>(menu->cellForRowAtIndexPath(table, {0, 5}));
    EXPECT_EQ(exit->exitLabel.lock()->text(), "退出登录");
    EXPECT_EQ(menu->heightForRowAtIndexPath(table, {0, 0}), 53);
    EXPECT_EQ(menu->heightForRowAtIndexPath(table, {0, 3}), 39);
    // Row 5 is the exit row in the user's six rows. With the guest's seven rows the same index
    // does not mark the end of the table.
    EXPECT_EQ(menu->heightForRowAtIndexPath(table, {0, 5}), 52);
}

TEST_F(SideMenuTest, RowsPresentTheirScreensFromTheContainer) {
    auto slider = container();
    auto menu = kit::create<LeftViewController>();
    slider->LeftVC = menu;
    // The container already has its view and a left screen by now. Setting LeftVC alone would not
    // join the new menu to it, so the children are set up again.
    slider->initChildControllers(menu, nullptr);
    kit::testing::runUntilIdle();
    menu->didSelectRowAtIndexPath(*menu->tableView, {0, 1});
    kit::testing::advance(1);
    // The screen comes up in a navigation controller of its own, presented by the container and
    // not by the menu.
    auto presented = std::dynamic_pointer_cast<kit::NavigationController>(slider->presentedViewController());
    ASSERT_TRUE(presented);
    EXPECT_EQ(presented->viewControllers().front()->className(), "SetNewsCon");
    // Taken down first, so that the check for no presented screen below speaks for the blacklist
    // row alone.
    slider->dismissViewController(false);
    kit::testing::runUntilIdle();

    // A guest asking for the blacklist gets the login prompt; nothing opens.
    menu->didSelectRowAtIndexPath(*menu->tableView, {0, 3});
    kit::testing::advance(1);
    EXPECT_FALSE(slider->presentedViewController());
    EXPECT_TRUE(testing::shownMessageAlert());
}

} // namespace
} // namespace pellak
