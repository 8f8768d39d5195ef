// The drawn-only helpers: what counts as drawn (hidden, clipped, off screen), taps that a finger
// can make (a caption over its control, a clear tap area over a title, a dialog in the way),
// fields by placeholder, the back arrow and Escape, keys and scrolling until a row shows.

#include "kit/testing/Drawn.h"

#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TextField.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace kit;
namespace kt = kit::testing;

namespace {

class DrawnTest : public kt::UITest {
protected:
    std::shared_ptr<Label> label(const std::string& text, const Rect& frame,
                                 const std::shared_ptr<View>& parent = nullptr) {
        auto l = kit::create<Label>(frame);
        l->setText(text);
        (parent ? parent : std::static_pointer_cast<View>(window()))->addSubview(l);
        return l;
    }
    std::shared_ptr<Button> button(const std::string& title, const Rect& frame, int* taps) {
        auto b = Button::buttonWithType(ButtonType::Custom);
        b->setTitle(title);
        b->setFrame(frame);
        b->addTarget(ControlEventTouchUpInside, [taps](Control&) { ++*taps; });
        window()->addSubview(b);
        return b;
    }
};

TEST_F(DrawnTest, OnlyWhatShowsCountsAsDrawn) {
    label("shown", {10, 10, 100, 20});
    label("hidden", {10, 40, 100, 20})->setHidden(true);
    label("off screen", {10, 2000, 100, 20});
    auto clip = kit::create<View>(Rect(0, 100, 320, 50));
    clip->setClipsToBounds(true);
    window()->addSubview(clip);
    label("clipped away", {10, 60, 100, 20}, clip);
    label("half clipped", {10, 40, 100, 20}, clip);
    auto faded = kit::create<View>(Rect(0, 200, 320, 50));
    faded->setAlpha(0);
    window()->addSubview(faded);
    label("in a transparent view", {0, 0, 100, 20}, faded);

    EXPECT_EQ(kt::drawnStrings(), (std::vector<std::string>{"shown", "half clipped"}));
    EXPECT_TRUE(kt::isDrawnPart("clip"));
    for (const auto& drawn : kt::drawnTexts()) {
        if (drawn.text == "half clipped") {
            EXPECT_EQ(drawn.frame, Rect(10, 140, 100, 10)); // the part inside the clipping view
        }
    }
}

TEST_F(DrawnTest, TapsGoWhereAFingerCanReach) {
    // A caption over its control, and a clear tap area over a title: both reach their control.
    int saves = 0;
    button("保存", {10, 10, 100, 40}, &saves);
    int skips = 0;
    label("跳过", {200, 10, 60, 30});
    button("", {190, 0, 80, 50}, &skips);
    EXPECT_TRUE(kt::tapText("保存"));
    EXPECT_TRUE(kt::tapText("跳过"));
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(skips, 1);

    // A dialog drawn over the control: the tap fails and says what is in the way.
    auto cover = kit::create<View>(Rect(0, 0, 320, 100));
    cover->setBackgroundColor(Color::whiteColor());
    window()->addSubview(cover);
    EXPECT_NONFATAL_FAILURE(kt::tapText("保存"), "a touch there reaches");
    EXPECT_NONFATAL_FAILURE(kt::tapText("没有这个"), "is not drawn");
    EXPECT_EQ(saves, 1);

    // Among several drawn alike, the one asked for in reading order.
    cover->removeFromSuperview();
    int lower = 0;
    button("保存", {10, 300, 100, 40}, &lower);
    EXPECT_TRUE(kt::tapText("保存", 1));
    EXPECT_EQ(lower, 1);
    EXPECT_EQ(saves, 1);
}

TEST_F(DrawnTest, FieldsAreFoundByPlaceholderAndTypedInto) {
    auto field = kit::create<TextField>(Rect(10, 10, 200, 30));
    field->setPlaceholder(std::string("请输入手机号"));
    window()->addSubview(field);
    EXPECT_NONFATAL_FAILURE(kt::type("1"), "nothing is being edited");
    ASSERT_TRUE(kt::tapField("请输入手机号"));
    EXPECT_TRUE(kt::type("1380"));
    EXPECT_TRUE(kt::press(kt::Key::Backspace, 2));
    EXPECT_EQ(field->text(), "13");
    EXPECT_TRUE(kt::isDrawn("13"));
    EXPECT_FALSE(kt::isDrawn("请输入手机号"));
}

TEST_F(DrawnTest, TheBackArrowAndEscapeGoBackOnAPushedScreen) {
    auto root = kit::create<ViewController>();
    root->setTitle(std::string("首页"));
    auto stack = kit::create<NavigationController>(root);
    show(stack);
    EXPECT_EQ(kt::topTitle(), "首页");
    EXPECT_FALSE(kt::backIsDrawn());
    EXPECT_FALSE(kt::press(kt::Key::Escape)); // nothing to go back to

    auto pushed = kit::create<ViewController>();
    pushed->setTitle(std::string("设置"));
    stack->pushViewController(pushed, false);
    kt::runUntilIdle();
    EXPECT_EQ(kt::topTitle(), "设置");
    ASSERT_TRUE(kt::backIsDrawn());
    ASSERT_TRUE(kt::tapBack());
    kt::advance(1);
    EXPECT_EQ(stack->viewControllers().size(), 1u);

    stack->pushViewController(pushed, false);
    kt::runUntilIdle();
    EXPECT_TRUE(kt::press(kt::Key::Escape));
    kt::advance(1);
    EXPECT_EQ(kt::topTitle(), "首页");
}

TEST_F(DrawnTest, ScrollingGoesOnUntilTheRowIsDrawnWhole) {
    auto scroll = kit::create<ScrollView>(Rect(0, 0, 320, 400));
    scroll->setContentSize({320, 3000});
    window()->addSubview(scroll);
    for (int i = 0; i < 60; ++i) {
        label("第" + std::to_string(i) + "行", {10, i * 50.0, 200, 30}, scroll);
    }
    EXPECT_FALSE(kt::isDrawn("第40行"));
    ASSERT_TRUE(kt::scrollUntilDrawn("第40行"));
    EXPECT_TRUE(kt::isDrawn("第40行"));
    EXPECT_FALSE(kt::isDrawn("第0行"));
    EXPECT_NONFATAL_FAILURE(kt::scrollUntilDrawn("第99行", kt::SwipeDirection::Up, 3),
                            "was not drawn after 3");
}

} // namespace
