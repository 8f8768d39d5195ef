/*
 * Checks how an image view picks its size and its picture: the size follows the plain image, the
 * highlighted image shows only on request, and an animated image's frame follows the kit clock.
 */
#include "ControlsFixture.h"
#include "kit/ui/ImageView.h"

#include <gtest/gtest.h>

using namespace kit;
using kit::testing::advance;

namespace {

class ImageViewTest : public kit::testing::ControlsTest {};

ImagePtr square(const Color& c, double side = 10) {
    return Image::imageWithColor(c, {side, side});
}

TEST_F(ImageViewTest, SizedByItsImageAndShowsTheHighlightedOne) {
    auto image = Image::imageWithColor(Color::redColor(), {30, 20});
    auto highlighted = square(Color::blueColor());
    auto view = kit::create<ImageView>(image, highlighted);
    EXPECT_EQ(view->frame(), Rect(0, 0, 30, 20));
    EXPECT_EQ(view->sizeThatFits({100, 100}), Size(30, 20));
    EXPECT_FALSE(view->userInteractionEnabled);
    EXPECT_EQ(view->currentImage(), image);
    view->setHighlighted(true);
    EXPECT_EQ(view->currentImage(), highlighted);
    view->setImage(nullptr);
    // The view is still highlighted here, so the zero size shows that fitting goes by the plain
    // image alone.
    EXPECT_EQ(view->sizeThatFits({100, 100}), Size(0, 0));
}

TEST_F(ImageViewTest, AnAnimatedImageShowsItsFramesOnTheClock) {
    std::vector<ImagePtr> frames{square(Color::redColor()), square(Color::greenColor()),
                                 square(Color::blueColor()), square(Color::whiteColor())};
    auto view = kit::create<ImageView>(Image::animatedImage(frames, 0.4));
    // A boundary reached exactly shows the next frame; the cycle starts again after the last.
    struct Step {
        double dt;
        std::size_t frame;
    } steps[] = {{0, 0}, {0.1, 1}, {0.15, 2}, {0.1, 3}, {0.05, 0}, {0.25, 2}};
    // Four frames share 0.4 s, so each lasts 0.1 s. The steps add up: the last ends at 0.65 s,
    // which is 0.25 s into the second cycle and so frame 2.
    for (const auto& s : steps) {
        advance(s.dt);
        EXPECT_EQ(view->currentImage(), frames[s.frame]);
    }
}

} // namespace
