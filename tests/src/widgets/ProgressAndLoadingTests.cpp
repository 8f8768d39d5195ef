/*
 * Drives the two progress displays, a box with a text and a state view with a picture, through
 * their static calls and checks what ends up in the view tree. Both fixtures put a host view at y
 * 64 in the window, so a test can tell a display laid over that view from one laid over the
 * window. The box sits in a static slot that outlives a test, and a later show reuses what it
 * finds there. Delays and fades are checked by advancing the test clock to moments before and
 * after they end.
 */
#include "WidgetTestSupport.h"
#include "widgets/BGLoadingView.h"
#include "widgets/MyMBProgressHUD.h"

#include "CoreLib/String+XTSize.h"
#include "kit/graphics/Font.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/ProgressHUD.h"

namespace {

using namespace pellak;

class ProgressIndicatorTest : public widgettest::WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        // The slot is static, so a box left by an earlier test would be reused by the first show
        // here.
        MyMBProgressHUD::reset();
        host = kit::create<kit::View>(kit::Rect(0, 64, 320, 504));
        window()->addSubview(host);
    }
    void TearDown() override {
        MyMBProgressHUD::reset();
        WidgetTest::TearDown();
    }
    std::shared_ptr<kit::View> host;
};

TEST_F(ProgressIndicatorTest, ShowOverTheWindowThenHide) {
    EXPECT_FALSE(MyMBProgressHUD::isShow());
    MyMBProgressHUD::show(std::string("请稍等"));
    auto hud = MyMBProgressHUD::current();
    ASSERT_TRUE(hud);
    EXPECT_TRUE(MyMBProgressHUD::isShow());
    EXPECT_EQ(hud->superview(), window());
    // The last subview is the topmost one, so the box covers the host added in SetUp.
    EXPECT_EQ(window()->subviews().back(), hud);
    EXPECT_TRUE(hud->dimBackground());
    EXPECT_TRUE(hud->taskInProgress);
    EXPECT_EQ(hud->mode(), kit::ProgressHUDMode::Indeterminate);
    EXPECT_EQ(hud->labelText(), std::optional<std::string>("请稍等"));
    kit::testing::advance(kit::ProgressHUD::animationDuration);
    widgettest::writeGallery("MyMBProgressHUD", window());

    MyMBProgressHUD::hidden();
    EXPECT_FALSE(MyMBProgressHUD::isShow());
    EXPECT_EQ(hud->superview(), nullptr); // gone at once, no fade seen
    MyMBProgressHUD::hidden();            // nothing left: nothing happens
    // An animated hide with a delay must do as little on an empty slot as the plain one.
    MyMBProgressHUD::hidden(true, 1);
    EXPECT_FALSE(MyMBProgressHUD::isShow());
}

TEST_F(ProgressIndicatorTest, AnIndicatorInTheSlotIsReusedWhereItIs) {
    MyMBProgressHUD::showView(std::nullopt, host);
    auto hud = MyMBProgressHUD::current();
    ASSERT_TRUE(hud);
    EXPECT_EQ(hud->superview(), host);
    EXPECT_FALSE(hud->dimBackground());
    EXPECT_FALSE(hud->labelText());

    // With the slot empty, show would go over the window. Here the slot is taken, so only the text
    // and the dimming of the box already there change.
    MyMBProgressHUD::show(std::string("请稍等"));
    EXPECT_EQ(MyMBProgressHUD::current(), hud);
    EXPECT_EQ(hud->superview(), host); // still over that view
    EXPECT_TRUE(hud->dimBackground());
    EXPECT_EQ(hud->labelText(), std::optional<std::string>("请稍等"));
    // One box on the host and none on the window: the second show neither added nor moved
    // anything.
    EXPECT_EQ(kit::ProgressHUD::allHUDsForView(host).size(), 1u);
    EXPECT_TRUE(kit::ProgressHUD::allHUDsForView(window()).empty());

    // The dimming follows the latest call, not the one that made the box.
    MyMBProgressHUD::showView(std::string("请等待"), host);
    EXPECT_FALSE(hud->dimBackground());
}

TEST_F(ProgressIndicatorTest, DelayedHideKeepsTheTextThenFadesAndFreesTheSlotAtOnce) {
    MyMBProgressHUD::show(std::string("上传成功"));
    // The test needs its own reference, because current() no longer gives this box after the hide
    // below.
    auto first = MyMBProgressHUD::current();
    kit::testing::advance(kit::ProgressHUD::animationDuration);
    // Animated, with a delay of 1 second: the slot is free at once, while the box stays on the
    // window until delay and fade are over.
    MyMBProgressHUD::hidden(true, 1);
    EXPECT_FALSE(MyMBProgressHUD::isShow());
    kit::testing::advance(0.9);
    EXPECT_EQ(first->superview(), window());
    EXPECT_TRUE(first->isShown());

    // A show while the old one still waits makes a second indicator.
    MyMBProgressHUD::show(std::string("请稍等"));
    EXPECT_NE(MyMBProgressHUD::current(), first);
    // 0.9 + 0.1 ends the delay, then the fade runs, and 0.01 more puts the clock past its end. The
    // second box must survive this, so the old hide may not touch what the slot holds by now.
    kit::testing::advance(0.1 + kit::ProgressHUD::animationDuration + 0.01);
    EXPECT_EQ(first->superview(), nullptr);
    EXPECT_EQ(MyMBProgressHUD::current()->superview(), window());
}

class BackgroundLoadingTest : public widgettest::WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        host = kit::create<kit::View>(kit::Rect(0, 64, 320, 504));
        window()->addSubview(host);
    }
    std::shared_ptr<kit::View> host;
};

TEST_F(BackgroundLoadingTest, NoInfoIsCentredOnTheScreenUnderTheInfoPicture) {
    BGLoadingView::showNoInfoInView(host);
    auto state = std::dynamic_pointer_cast<BGLoadingView>(host->viewWithTag(BGLoadingView::kTag));
    ASSERT_TRUE(state);
    EXPECT_EQ(state->messageLabel->text(), std::optional<std::string>("暂无信息"));
    EXPECT_EQ(state->statusImageView->image(), kit::Image::named("common_img_info"));
    // The expected size is measured with the same font and width limit; 45 points are then added
    // to the height for the picture.
    const auto size = BGLoadingView::contentSizeOfMessage(std::string("暂无信息"));
    const auto text = XTSize::sizeWithFontByWidth("暂无信息", kit::Font::systemFont(15), 250);
    EXPECT_EQ(size, kit::Size(text.width, text.height + 45));
    EXPECT_GE(text.width, 60); // four characters of 15 points on one line
    EXPECT_LT(text.height, 30);
    const auto screen = kit::testing::keyWindow()->bounds().size;
    EXPECT_EQ(state->frame(), kit::Rect((screen.width - size.width) / 2,
                                        (screen.height - 64 - size.height) / 2, size.width, size.height));
    state->layoutIfNeeded();
    // The label starts at 45 but is only 35 less high than the view, so it ends 10 points below
    // the view's bottom edge.
    EXPECT_EQ(state->messageLabel->frame(), kit::Rect(0, 45, size.width, size.height - 35));
    widgettest::writeGallery("BGLoadingView", host);
}

TEST_F(BackgroundLoadingTest, ShowingAgainReusesTheOneStateView) {
    BGLoadingView::showLoadingMessage(std::string("加载中"), host);
    auto state = BGLoadingView::loadingViewInView(host);
    EXPECT_TRUE(state->statusImageView->image()->images().size() > 1);
    BGLoadingView::showFailedMessage(std::string("加载失败"), host);
    EXPECT_EQ(BGLoadingView::loadingViewInView(host), state);
    EXPECT_EQ(state->statusImageView->image(), kit::Image::named("loading_cry_black"));
    int count = 0;
    // Counted by hand, because viewWithTag gives a single view and would not show a duplicate.
    for (const auto& sub : host->subviews()) {
        count += sub->tag == BGLoadingView::kTag;
    }
    EXPECT_EQ(count, 1);
}

TEST_F(BackgroundLoadingTest, HidingAnimatedWaitsTheFadeAndANilTextLeavesThePictureOnly) {
    // Without a text the size is 35 by 45, the room of the picture alone.
    EXPECT_EQ(BGLoadingView::contentSizeOfMessage(std::nullopt), kit::Size(35, 45));
    BGLoadingView::hideInView(host, true); // nothing shown: nothing happens
    BGLoadingView::showInfoMessage(std::nullopt, host);
    auto state = BGLoadingView::loadingViewInView(host);
    BGLoadingView::hideInView(host, true);
    // The checks at 0.19 and 0.21 seconds enclose the end of the fade.
    kit::testing::advance(0.19);
    EXPECT_EQ(state->superview(), host);
    kit::testing::advance(0.02);
    EXPECT_EQ(state->superview(), nullptr);

    BGLoadingView::showInfoMessage(std::string(5000, 'x'), host); // a very long text wraps, no trouble
    // Without animation the view is gone when the call returns, so the clock need not be advanced.
    BGLoadingView::hideInView(host, false);
    EXPECT_EQ(host->viewWithTag(BGLoadingView::kTag), nullptr);
}

} // namespace
