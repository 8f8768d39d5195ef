// The module picker (sections by the school's layout, toggling, the choice kept under its own key),
// the themed base screen's bar, and the welcome pop-up's two variants and buttons.

#include "app/AppScreens.h"
#include "app/IconSelecteCon.h"
#include "app/QHBasicViewController.h"
#include "app/WelcomeView.h"

#include "CoreLib/Color+Custom.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/graphics/Image.h"
#include "kit/testing/UI.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Window.h"
#include "widgets/FilterView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pellak {
namespace {

// Each test builds a screen or pop-up, acts on it directly and reads back its public state. Stored
// defaults are the input: they are written before a screen is created, because the school, the
// chosen codes and the bar's colour come from them. Where a change takes time on screen, the test
// clock is advanced before the result is read.
class PeripheryTest : public kit::testing::UITest {
protected:
    static kit::UserDefaults& defaults() { return kit::UserDefaults::standard(); }
};

TEST_F(PeripheryTest, PickerSectionsTogglesAndKeepsItsOwnList) {
    // The school id picks the layout: with "1" the picker builds two sections, of seven and four
    // codes.
    defaults().setObject(kit::Value("1"), "userSchoolId");
    defaults().setObject(kit::Value(kit::Array({kit::Value("5")})), IconSelecteCon::kChosenKey);
    // A different list under the home screen's key, so that a picker using the wrong key would
    // fail the checks below.
    defaults().setObject(kit::Value(kit::Array({kit::Value("202")})), "AppMainType");
    auto root = kit::create<kit::ViewController>();
    auto stack = kit::create<kit::NavigationController>(root);
    show(stack);
    auto picker = kit::create<IconSelecteCon>();
    stack->pushViewController(picker, false);
    kit::testing::runUntilIdle();
    ASSERT_EQ(picker->dataArray.size(), 2u);
    EXPECT_EQ(picker->dataArray[0], (std::vector<std::string>{"0", "1", "4", "5", "6", "15", "2"}));
    EXPECT_EQ(picker->dataArray[1], (std::vector<std::string>{"7", "8", "9", "10"}));
    EXPECT_EQ(picker->seletedArray, std::vector<std::string>{"5"});

    auto& table = *picker->tableView;
    // Section 0, row 3 is code "5" in the layout above, the one stored as chosen, so its select
    // mark must be visible.
    auto row = std::dynamic_pointer_cast<FilterCell>(picker->cellForRowAtIndexPath(table, {0, 3}));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->nameLabel.lock()->text(), "课程表");
    EXPECT_FALSE(row->selectButton.lock()->isHidden());
    EXPECT_TRUE(kit::testing::findLabel(picker->view(), "发现"));

    picker->didSelectRowAtIndexPath(table, {1, 0}); // "7" chosen, at the front
    picker->didSelectRowAtIndexPath(table, {0, 3}); // "5" off
    picker->didSelectRowAtIndexPath(table, {0, 3}); // "5" back, at the front
    // The newest choice goes first. Starting from {5}, choosing "7" gives {7, 5}, dropping "5"
    // leaves {7}, and choosing it again gives {5, 7}; appending instead would end as {7, 5}.
    EXPECT_EQ(picker->seletedArray, (std::vector<std::string>{"5", "7"}));
    // Saving also leaves the picker, and the second of test time lets the pop finish before the
    // top of the stack is read.
    picker->save();
    kit::testing::advance(1);
    EXPECT_EQ(stack->topViewController(), root);
    auto kept = defaults().arrayForKey(IconSelecteCon::kChosenKey);
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kit::Value(*kept).isEqual(kit::Value(kit::Array({kit::Value("5"), kit::Value("7")}))));
    // The home screen's tile order is left alone.
    EXPECT_TRUE(defaults().objectForKey("AppMainType").isEqual(kit::Value(kit::Array({kit::Value("202")}))));
}

TEST_F(PeripheryTest, ThemedScreenDrawsItsOwnBar) {
    defaults().setObject(kit::Value("#ff0000"), "navDefaultColor");
    auto screen =
        QHBasicViewController::initWithFrame(kit::Rect(0, 0, 320, 568), kit::Array({kit::Value("p")}));
    EXPECT_EQ(screen->arParams.count(), 1u);
    show(kit::create<kit::NavigationController>(screen));
    auto background = screen->view()->viewWithTag(QHBasicViewController::kBarBackgroundTag);
    ASSERT_TRUE(background);
    // The background is 64 high, the 20 above navView plus its own 44, so the colour fills the
    // strip above it too.
    EXPECT_EQ(background->frame(), kit::Rect(0, 0, 320, 64));
    EXPECT_EQ(background->backgroundColor(), kit::Color(1, 0, 0, 1));
    ASSERT_TRUE(screen->navView);
    EXPECT_EQ(screen->navView->frame(), kit::Rect(0, 20, 320, 44));
    // The back button is kept as the bar's second item, at the left by its own frame.
    ASSERT_TRUE(screen->rightV);
    EXPECT_EQ(screen->rightV->frame(), kit::Rect(15, 0, 44, 40));
    EXPECT_TRUE(screen->navigationController()->isNavigationBarHidden());

    // The background view found earlier is checked again below, so the notification must recolour
    // that same view from the newly stored value.
    screen->addObserver();
    defaults().setObject(kit::Value("#00ff00"), "navDefaultColor");
    kit::NotificationCenter::defaultCenter().post("reloadImage");
    EXPECT_EQ(background->backgroundColor(), kit::Color(0, 1, 0, 1));
}

// Counts the calls, which tells a tap that reports to the delegate from one that only closes the
// pop-up.
class WelcomeReceiver : public WelcomeViewDelegate {
public:
    int calls = 0;
    void goWelecomClcik() override { ++calls; }
};

TEST_F(PeripheryTest, WelcomeVariantsAndButtons) {
    auto host = kit::create<kit::View>(kit::Rect(0, 0, 320, 568));
    window()->addSubview(host);
    struct Case {
        bool type;
        const char* picture;
        const char* title;
    };
    for (const auto& c :
         std::vector<Case>{{true, "welcomImage", "去帮助学弟学妹"}, {false, "Welcome2", "去新生攻略"}}) {
        auto popup = WelcomeView::showOnView(host, c.type);
        EXPECT_EQ(popup->superview(), host);
        EXPECT_EQ(popup->goWelcomeBtn.lock()->titleForState(kit::ControlStateNormal), c.title);
        EXPECT_EQ(popup->backImage.lock()->image(), kit::Image::named(c.picture));
        EXPECT_EQ(popup->delayBtn.lock()->titleForState(kit::ControlStateNormal), "稍后再说");
        popup->removeFromSuperview();
    }
    auto receiver = std::make_shared<WelcomeReceiver>();
    auto later = WelcomeView::showOnView(host, false);
    later->delegate = receiver;
    later->delayBtn.lock()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
    // Closing by this button may take up to half a second, while the other button must have
    // removed the pop-up by the time its action returns.
    kit::testing::advance(0.5);
    EXPECT_EQ(later->superview(), nullptr);
    EXPECT_EQ(receiver->calls, 0);
    auto go = WelcomeView::showOnView(host, false);
    go->delegate = receiver;
    go->goWelcomeBtn.lock()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
    EXPECT_EQ(go->superview(), nullptr);
    EXPECT_EQ(receiver->calls, 1);
    auto framed = WelcomeView::initWithFrame(kit::Rect(0, 0, 100, 100));
    EXPECT_EQ(framed->frame(), kit::Rect(0, 0, 100, 100));
}

} // namespace
} // namespace pellak
