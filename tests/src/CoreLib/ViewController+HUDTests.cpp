/*
 * Checks the three kinds of messages a screen can show: toasts, a loading cover and a state
 * container with picture and text. The cover and the container are views inside the screen's view
 * and are found again by tag, so repeated calls reuse them, and hiding one leaves the other.
 * Toasts go to the shared ToastCenter instead. Fades and timed boxes are followed by advancing the
 * test clock, and touches by tapping a button that lies underneath.
 */
#include "CoreLib/ViewController+HUD.h"

#include "CoreLib/LoadingView.h"

#include "kit/testing/UI.h"
#include "kit/ui/Button.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ToastCenter.h"
#include "kit/ui/ViewController.h"

#include <gtest/gtest.h>

namespace {

using namespace pellak;

// The loading state is built from fractions such as 19.2 and 31.6, whose sums may differ in the
// last bits, so its frames are compared with a small tolerance.
void expectNear(const kit::Rect& actual, const kit::Rect& expected) {
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9);
}

// The screen is the key window's root, its view 320 x 568. Texts under the fixed measurer: bold 15
// is 15 points a CJK character, lines 18 high; bold 16 is 16, lines 19.2 high.
class HUDTest : public kit::testing::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        screen = kit::create<kit::ViewController>();
        show(screen);
        // The button covers (10, 200) to (310, 300); the HUD views are added later and so lie
        // above it. taps then tells whether a touch got through.
        button = kit::create<kit::Button>(kit::Rect(10, 200, 300, 100));
        button->addTarget(kit::ControlEventTouchUpInside, [this](kit::Control&) { ++taps; });
        screen->view()->addSubview(button);
    }

    // Null while no state is shown. icon() and text() call through it unchecked, so a test has to
    // know that a container exists before using them.
    std::shared_ptr<kit::View> container() const {
        return screen->view()->viewWithTag(HUD::kStateContainerTag);
    }
    std::shared_ptr<kit::ImageView> icon() const {
        return std::dynamic_pointer_cast<kit::ImageView>(container()->viewWithTag(HUD::kStateIconTag));
    }
    std::shared_ptr<kit::Label> text() const {
        return std::dynamic_pointer_cast<kit::Label>(container()->viewWithTag(HUD::kStateTextTag));
    }
    std::shared_ptr<kit::View> cover() const { return screen->view()->viewWithTag(HUD::kLoadingCoverTag); }

    std::shared_ptr<kit::ViewController> screen;
    std::shared_ptr<kit::Button> button;
    int taps = 0;
};

TEST_F(HUDTest, ToastsArePostedAsTheyComeAndShownInTurn) {
    // No de-duplication: a text posted twice is shown twice in a row.
    const std::vector<std::string> texts{"昵称不能为空", "当前网络不可用，请检查你的网络设置",
                                         "修改失败！请重试", "修改失败！请重试", "加载数据失败"};
    for (const auto& text : texts) {
        HUD::showToast(screen, text);
    }
    // Neither a missing text nor a missing screen may post anything; the history checked at the
    // end holds just the five texts.
    HUD::showToast(screen, std::nullopt);
    HUD::showToast(nullptr, "没有屏幕");

    auto& center = kit::ToastCenter::defaultCenter();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(center.visibleText(), texts[i]) << i;
        // One full turn, display and fade, brings the next toast in the queue; after the fifth
        // nothing is visible.
        kit::testing::advance(kit::ToastCenter::displayDuration + kit::ToastCenter::fadeDuration);
    }
    EXPECT_EQ(center.visibleText(), std::nullopt);
    EXPECT_EQ(center.history(), texts);
}

TEST_F(HUDTest, TheLoadingCoverTakesTheScreensTouchesUntilItIsHidden) {
    kit::testing::tapAt({160, 250});
    EXPECT_EQ(taps, 1);

    HUD::showLoadingWithMessage(screen, "查询中...");
    HUD::showLoadingWithMessage(screen, "修改中...");
    // The second call changed the text of the cover already there; one LoadingView is found, not
    // two.
    auto shown = std::dynamic_pointer_cast<LoadingView>(cover());
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->messageLabel->text(), "修改中...");
    EXPECT_EQ(kit::testing::findViews<LoadingView>(screen->view()).size(), 1u);
    EXPECT_EQ(shown->frame(), screen->view()->bounds());
    // The cover fills the screen, so this tap does not reach the button and the count stays at 1.
    kit::testing::tapAt({160, 250});
    EXPECT_EQ(taps, 1);

    HUD::hideLoading(screen);
    kit::testing::advance(0.1);
    EXPECT_EQ(shown->superview(), screen->view()) << "still fading";
    kit::testing::advance(0.15);
    // 0.1 + 0.15 seconds after hideLoading the cover has left the screen. shown still holds the
    // view, so its superview can be asked.
    EXPECT_EQ(shown->superview(), nullptr);
    kit::testing::tapAt({160, 250});
    EXPECT_EQ(taps, 2);
}

TEST_F(HUDTest, EachScreenHasItsOwnLoadingBox) {
    auto other = kit::create<kit::ViewController>();
    HUD::showLoadingWithMessage(screen, "查询中...");
    // other is never shown; its view still gets a cover of its own, and hiding that one must leave
    // the first screen's cover in place.
    HUD::showLoadingWithMessage(other, "发布中...");
    HUD::hideLoading(other);
    kit::testing::advance(1);
    EXPECT_TRUE(cover());
    EXPECT_EQ(other->view()->viewWithTag(HUD::kLoadingCoverTag), nullptr);
}

TEST_F(HUDTest, TimedBoxesGoAfterTheirTime) {
    HUD::showFailedWithMessage(screen, "保存失败");
    // The bounds leave room for the fade: a failure text is still there at 1.45 s and gone at 1.8
    // s, a success text there at 1.95 s and gone at 2.3 s.
    kit::testing::advance(1.45);
    EXPECT_TRUE(kit::testing::findLabel(screen->view(), "保存失败"));
    kit::testing::advance(0.35);
    EXPECT_FALSE(kit::testing::findLabel(screen->view(), "保存失败"));

    HUD::showSuccessWithMessage(screen, "已保存");
    kit::testing::advance(1.95);
    EXPECT_TRUE(kit::testing::findLabel(screen->view(), "已保存"));
    kit::testing::advance(0.35);
    EXPECT_FALSE(kit::testing::findLabel(screen->view(), "已保存"));
    EXPECT_EQ(cover(), nullptr);
}

TEST_F(HUDTest, TheEmptyStateSitsAtAFixedPointSizedForItsText) {
    struct Case {
        kit::Size screenSize;
        std::optional<std::string> message;
        kit::Rect frame; // of the container
    };
    const Case cases[] = {
        // 9 characters: 135 + 1 wide on one line: 136 + 64 by 44 around (160, 232).
        {{320, 568}, "没有找到相应的内容", {60, 210, 200, 44}},
        {{320, 480}, "没有找到相应的内容", {60, 166, 200, 44}},
        // 4 characters: 61 + 64.
        {{320, 568}, "没有了哦", {160 - 62.5, 210, 125, 44}},
        // 20 characters wrap at 136 into 3 lines (9, 9, 2): 54 high.
        {{320, 568}, "为了保证数据的安全请在确认以后再次输入一遍", {60, 205, 200, 54}},
        {{320, 568}, std::nullopt, {160 - 32, 210, 64, 44}},
    };
    // The centre sits 52 points above the middle of the screen: 284 - 52 = 232 at a height of 568,
    // and 240 - 52 = 188 at 480, which with 44 high puts the top at 166.
    for (const auto& c : cases) {
        kit::Screen::main().setSize(c.screenSize);
        HUD::showBGLoadEmptyWithMessage(screen, c.message);
        const std::string label = c.message.value_or("(null)");
        // Fatal here, because icon() and text() below use the container.
        ASSERT_TRUE(container()) << label;
        EXPECT_EQ(container()->frame(), c.frame) << label;
        EXPECT_EQ(container()->backgroundColor(), kit::Color::clearColor());
        EXPECT_EQ(icon()->frame(), kit::Rect(0, 0, 44, c.frame.height())) << label;
        EXPECT_EQ(icon()->image(), kit::Image::named("loadingEmpty"));
        EXPECT_EQ(icon()->contentMode, kit::ContentMode::Center);
        EXPECT_EQ(text()->frame(), kit::Rect(64, 0, c.frame.width() - 44, c.frame.height())) << label;
        EXPECT_EQ(text()->text(), c.message);
        EXPECT_EQ(text()->font(), kit::Font::boldSystemFont(15));
        EXPECT_EQ(text()->textAlignment(), kit::TextAlignment::Left);
        EXPECT_EQ(text()->textColor(), kit::Color::lightGrayColor());
        EXPECT_EQ(text()->numberOfLines(), 9999);
    }
    // Shown again and again, there is still one container.
    EXPECT_EQ(kit::testing::findViews(screen->view(),
                                      [](const kit::View& v) { return v.tag == HUD::kStateContainerTag; })
                  .size(),
              1u);
}

TEST_F(HUDTest, TheFailedAndLoadingStates) {
    HUD::showBGLoadFailedWithMessage(screen, "加载数据失败");
    EXPECT_EQ(icon()->image(), kit::Image::named("loadingError"));

    // Something added after the container, then the loading state brings the container forward.
    screen->view()->addSubview(kit::create<kit::View>(kit::Rect(0, 0, 10, 10)));
    HUD::showBGLoadingWithMessage(screen, "加载中");
    // The last subview is the topmost one, so the state is not hidden behind the view just added.
    EXPECT_EQ(screen->view()->subviews().back(), container());
    // "加载中": 3 x 16 + 1 = 49 wide, 19.2 high: 49 x 63.2 around (160, 232).
    expectNear(container()->frame(), {160 - 24.5, 232 - 31.6, 49, 63.2});
    EXPECT_EQ(icon()->frame(), kit::Rect(0, 0, 49, 44));
    ASSERT_TRUE(icon()->image());
    EXPECT_TRUE(icon()->image()->isAnimated());
    EXPECT_DOUBLE_EQ(icon()->image()->duration(), 1.2);
    expectNear(text()->frame(), {0, 44, 49, 19.2});
    EXPECT_EQ(text()->textAlignment(), kit::TextAlignment::Center);
    EXPECT_EQ(text()->font(), kit::Font::boldSystemFont(16));

    // A short text still leaves the picture its 44 points.
    HUD::showBGLoading(screen, nullptr, "好");
    // 16 + 1 = 17 points of text are raised to 44; the height stays 44 + 19.2 = 63.2. A null
    // picture is accepted and leaves the icon empty.
    expectNear(container()->frame(), {160 - 22, 232 - 31.6, 44, 63.2});
    EXPECT_EQ(icon()->image(), nullptr);
}

TEST_F(HUDTest, TheStateAndTheCoverAreIndependent) {
    HUD::showBGLoadEmptyWithMessage(screen, "没有了哦");
    HUD::showLoadingWithMessage(screen, "查询中...");
    HUD::hideBGLoading(screen);
    EXPECT_EQ(container(), nullptr);
    EXPECT_TRUE(cover());

    HUD::showBGLoadEmptyWithMessage(screen, "没有了哦");
    HUD::hideLoading(screen);
    kit::testing::advance(1);
    EXPECT_EQ(cover(), nullptr);
    EXPECT_TRUE(container());

    // Hiding twice, or with no screen at all, is allowed; hideBG removes the container as
    // hideBGLoading does.
    HUD::hideBG(screen);
    HUD::hideBG(screen);
    HUD::hideBGLoading(nullptr);
    HUD::hideLoading(nullptr);
    HUD::showBGLoadEmptyWithMessage(nullptr, "x");
    EXPECT_EQ(container(), nullptr);
}

TEST_F(HUDTest, TheStateTakesTouchesOnlyInItsOwnRectangle) {
    // The container (60, 210, 200, 44) lies over the button (10, 200, 300, 100).
    HUD::showBGLoadEmptyWithMessage(screen, "没有找到相应的内容");
    kit::testing::tapAt({160, 232});
    EXPECT_EQ(taps, 0);
    // y 280 is below the container's lower edge at 254, and x 30 is left of its edge at 60; both
    // points are still on the button.
    kit::testing::tapAt({160, 280});
    kit::testing::tapAt({30, 232});
    EXPECT_EQ(taps, 2);
}

TEST_F(HUDTest, ElementsAreMadeOnFirstUseAndFoundAgainByTag) {
    auto host = kit::create<kit::View>(kit::Rect(0, 0, 100, 100));
    auto made = HUD::bgImageViewIn(screen, host);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->tag, HUD::kStateBackgroundTag);
    EXPECT_EQ(made->contentMode, kit::ContentMode::ScaleAspectFill);
    EXPECT_EQ(made->backgroundColor(), kit::Color::yellowColor());
    EXPECT_EQ(made->frame(), kit::Rect());
    EXPECT_EQ(HUD::bgImageViewIn(screen, host), made);

    auto inner = kit::create<kit::View>(kit::Rect(0, 0, 50, 50));
    host->addSubview(inner);
    auto label = HUD::messageLableIn(screen, inner);
    EXPECT_EQ(HUD::messageLableIn(screen, host), label) << "the search covers the whole subtree";
    EXPECT_EQ(label->lineBreakMode(), kit::LineBreakMode::WordWrap);
    // With no view to hold it, nothing is made.
    EXPECT_EQ(HUD::iconImageViewIn(screen, nullptr), nullptr);
    EXPECT_EQ(HUD::loadingViewIn(screen, nullptr), nullptr);
}

} // namespace
