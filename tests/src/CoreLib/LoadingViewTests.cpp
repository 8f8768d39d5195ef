/*
 * Checks the cover that is laid over a view with a box holding a picture and a message. Showing a
 * message reuses the view's cover, found by its tag, or makes one; a hide call or the box's own
 * timer then fades it out and removes it. The tests step time forward with kit::testing::advance,
 * so the moments before, during and after a fade can be examined exactly. Layout is requested
 * explicitly before frames are compared.
 */
#include "CoreLib/LoadingView.h"

#include "kit/testing/UI.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"

#include <gtest/gtest.h>

namespace {

using namespace pellak;

// Sizes under the fixed measurer: system 15 is 15 points a CJK character, 7.5 a Latin one, lines
// 18 high; the measured width is one point more than the widest line.
std::string repeated(const char* text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += text;
    }
    return out;
}

class LoadingViewTest : public kit::testing::Test {
protected:
    // The height is the 568-point screen less the 64 points taken by the bars.
    std::shared_ptr<kit::View> host = kit::create<kit::View>(kit::Rect(0, 0, 320, 504));

    // Looks the cover up afresh on each call, since hiding and showing can put another one in its
    // place. The cast gives null both when no view has the tag and when the tagged view is of
    // another type.
    std::shared_ptr<LoadingView> cover() const {
        return std::dynamic_pointer_cast<LoadingView>(host->viewWithTag(LoadingView::kTag));
    }
};

TEST_F(LoadingViewTest, BoxSizesFollowTheText) {
    struct Case {
        std::optional<std::string> text;
        kit::Size box;
    };
    // Around the text the box adds 65 across (10 margin, 35 picture, 10 gap, 10 margin) and 20
    // down (10 above and 10 below). The picture's 35 is the least content height, so even an empty
    // message gives 65 x 55.
    const Case cases[] = {
        // 3 x 15 + 3 x 7.5 = 67.5, plus 1; one line of 18 is below the picture's 35.
        {"查询中...", {68.5 + 65, 35 + 20}},
        // 12 characters fit in 185 (180), so 30 wrap into 3 lines of 18: the box grows down.
        {repeated("查", 30), {181 + 65, 54 + 20}},
        // Nothing measures as nothing.
        {std::nullopt, {65, 55}},
    };
    for (const auto& c : cases) {
        const kit::Size box = LoadingView::contentSizeOfMessage(c.text);
        EXPECT_DOUBLE_EQ(box.width, c.box.width) << c.text.value_or("(null)");
        EXPECT_NEAR(box.height, c.box.height, 1e-9) << c.text.value_or("(null)");
        // The widest box is 251: 185 for the text, the measurer's extra point, and 65 around them.
        EXPECT_LE(box.width, 185 + 1 + 65);
    }
}

TEST_F(LoadingViewTest, TheBoxIsCentredOnTheScreenBelowTheBars) {
    LoadingView::showLoadingMessage("查询中...", host);
    auto shown = cover();
    ASSERT_TRUE(shown);
    host->layoutIfNeeded();

    // The cover takes the view's bounds and dims it; the box is 133.5 x 55 on the 320 x 568 screen.
    EXPECT_EQ(shown->frame(), kit::Rect(0, 0, 320, 504));
    EXPECT_EQ(shown->backgroundColor(), kit::Color(0, 0, 0, 0.2));
    // The last subview is drawn on top, so the cover lies over the host's other content.
    EXPECT_EQ(host->subviews().back(), shown);
    // The box is 68.5 + 65 = 133.5 wide, which puts it at x 93.25 and y 224.5.
    EXPECT_EQ(shown->contentView->frame(), kit::Rect((320 - 133.5) / 2, (568 - 64 - 55) / 2.0, 133.5, 55));
    EXPECT_EQ(shown->statusImageView->frame(), kit::Rect(10, 10, 35, 35));
    EXPECT_EQ(shown->messageLabel->frame(), kit::Rect(55, 10, 68.5, 35));
    EXPECT_EQ(shown->messageLabel->text(), "查询中...");
    ASSERT_TRUE(shown->statusImageView->image());
    EXPECT_TRUE(shown->statusImageView->image()->isAnimated());
    EXPECT_DOUBLE_EQ(shown->statusImageView->image()->duration(), 1.5);

    // The box's look.
    EXPECT_EQ(shown->contentView->backgroundColor(), kit::Color::whiteColor());
    EXPECT_DOUBLE_EQ(shown->contentView->layer.cornerRadius, 5);
    EXPECT_DOUBLE_EQ(shown->contentView->layer.borderWidth, 0.5);
    EXPECT_EQ(shown->contentView->layer.borderColor, kit::Color(210 / 255.0, 210 / 255.0, 210 / 255.0));
    EXPECT_EQ(shown->messageLabel->font(), kit::Font::systemFont(15));
    EXPECT_EQ(shown->messageLabel->textColor(), kit::Color::grayColor());
}

TEST_F(LoadingViewTest, ALongTextGrowsTheBoxAndAShorterOneShrinksItAgain) {
    LoadingView::showLoadingMessage(repeated("修", 30), host);
    host->layoutIfNeeded();
    // The text measures 181 x 54, so the box is 246 x 74 and sits at 37, 215. The picture view
    // grows with the text to 54 high while its width stays 35.
    EXPECT_EQ(cover()->contentView->frame(), kit::Rect((320 - 246) / 2.0, (568 - 64 - 74) / 2.0, 246, 74));
    EXPECT_EQ(cover()->statusImageView->frame(), kit::Rect(10, 10, 35, 54));

    // The same cover is reused, so the missing text must clear the long one and bring the box back
    // to its least size, with still one subview in the host.
    LoadingView::showLoadingMessage(std::nullopt, host);
    host->layoutIfNeeded();
    EXPECT_EQ(cover()->contentView->frame().size, kit::Size(65, 55));
    EXPECT_EQ(cover()->messageLabel->text(), std::nullopt);
    EXPECT_EQ(host->subviews().size(), 1u);
}

TEST_F(LoadingViewTest, TheCoverIsMadeOnceAndKeepsItsFirstFrame) {
    auto first = LoadingView::loadingViewInView(host);
    // Asking again returns the existing cover untouched: it stays 504 high although the host is
    // now 300.
    host->setFrame({0, 0, 320, 300});
    auto again = LoadingView::loadingViewInView(host);
    EXPECT_EQ(first, again);
    EXPECT_EQ(again->frame(), kit::Rect(0, 0, 320, 504));
    EXPECT_EQ(LoadingView::loadingViewInView(nullptr), nullptr);

    // Another kind of view carrying the tag is not taken for the cover.
    auto other = kit::create<kit::View>(kit::Rect(0, 0, 10, 10));
    other->tag = LoadingView::kTag;
    auto host2 = kit::create<kit::View>(kit::Rect(0, 0, 100, 100));
    host2->addSubview(other);
    // The foreign view was added first, so a lookup that stopped at the first view with the tag
    // would miss the real cover and make another on the next call.
    auto made = LoadingView::loadingViewInView(host2);
    ASSERT_TRUE(made);
    EXPECT_NE(std::static_pointer_cast<kit::View>(made), other);
    EXPECT_EQ(LoadingView::loadingViewInView(host2), made);
}

TEST_F(LoadingViewTest, TimedBoxesFadeOutByThemselves) {
    struct Case {
        bool success;
        double gone; // seconds after the call
        const char* image;
    };
    // The totals are the time shown plus a fade of 0.2: 2 + 0.2 for success and 1.5 + 0.2 for
    // failure. For success the checks fall at 1.95, just before the fade, at 2.10, in the middle
    // of it, and at 2.20, when the cover is gone.
    for (const Case& c : {Case{true, 2.2, "loadingEmpty"}, Case{false, 1.7, "loadingError"}}) {
        if (c.success) {
            LoadingView::showSuccessMessage("已保存", host);
        } else {
            LoadingView::showFailedMessage("保存失败", host);
        }
        auto shown = cover();
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->statusImageView->image(), kit::Image::named(c.image));
        kit::testing::advance(c.gone - 0.25);
        EXPECT_EQ(shown->superview(), host) << c.image;
        EXPECT_DOUBLE_EQ(shown->alpha(), 1) << "shown until the fade starts";
        kit::testing::advance(0.15);
        EXPECT_EQ(shown->superview(), host) << "fading";
        EXPECT_EQ(cover(), nullptr) << "a fading cover is no longer the view's cover";
        kit::testing::advance(0.1);
        EXPECT_EQ(shown->superview(), nullptr) << c.image;
    }
}

TEST_F(LoadingViewTest, HidingFadesTheCoverAndIgnoresAViewWithoutOne) {
    // Hiding does nothing when the view has no cover or when there is no view.
    LoadingView::hideInView(host, true);
    LoadingView::hideInView(nullptr, true);
    EXPECT_TRUE(host->subviews().empty());

    LoadingView::showLoadingMessage("修改中...", host);
    auto shown = cover();
    LoadingView::hideInView(host, true);
    // The alpha property is 0 at once while the animation runs the visible change, so the cover
    // stays in the host until the 0.2 seconds are over: present at 0.15, gone at 0.25.
    EXPECT_DOUBLE_EQ(shown->alpha(), 0);
    ASSERT_TRUE(shown->propertyAnimations().contains("alpha"));
    EXPECT_DOUBLE_EQ(shown->propertyAnimations().at("alpha").duration, 0.2);
    LoadingView::hideInView(host, true); // already leaving
    kit::testing::advance(0.15);
    EXPECT_EQ(shown->superview(), host);
    kit::testing::advance(0.1);
    EXPECT_TRUE(host->subviews().empty());

    LoadingView::showLoadingMessage("修改中...", host);
    // Without animation the cover is gone when the call returns, with no time stepped forward.
    LoadingView::hideInView(host, false);
    EXPECT_TRUE(host->subviews().empty());
}

TEST_F(LoadingViewTest, ABoxShownWhileTheLastOneFadesStays) {
    // A request ends and the next one starts right away.
    LoadingView::showLoadingMessage("查询中...", host);
    auto first = cover();
    LoadingView::hideInView(host, true);
    // The first cover is already fading, so it cannot be reused and a second is made. When the
    // first fade ends, its clean-up must remove the first cover and leave the second alone.
    LoadingView::showLoadingMessage("发布中...", host);
    auto second = cover();
    ASSERT_TRUE(second);
    EXPECT_NE(first, second);
    kit::testing::advance(0.5);
    EXPECT_EQ(first->superview(), nullptr);
    EXPECT_EQ(cover(), second);
    EXPECT_EQ(second->messageLabel->text(), "发布中...");
    EXPECT_DOUBLE_EQ(second->alpha(), 1);

    // A loading box shown over a success box keeps the cover past the success box's time.
    LoadingView::hideInView(host, false);
    LoadingView::showSuccessMessage("已保存", host);
    LoadingView::showLoadingMessage("查询中...", host);
    // Three seconds pass the 2.2 after which the success box would have gone, so its timer must no
    // longer act on a cover that now shows a loading message.
    kit::testing::advance(3);
    ASSERT_TRUE(cover());
    EXPECT_EQ(cover()->messageLabel->text(), "查询中...");
    EXPECT_TRUE(cover()->statusImageView->image()->isAnimated());
}

} // namespace
