#include "kit/foundation/Device.h"
#include "kit/testing/Fixture.h"
#include "web/Image+VornWebViewControllerIcons.h"

#include <gtest/gtest.h>

using namespace pellak::VornWebViewControllerIcons;

namespace {

class IconsTest : public kit::testing::Test {};

// Pixels with some ink.
int inked(const kit::ImagePtr& image) {
    int n = 0;
    for (int y = 0; y < image->pixelHeight(); ++y) {
        for (int x = 0; x < image->pixelWidth(); ++x) {
            n += image->colorAt(x, y).alpha() > 0.5 ? 1 : 0;
        }
    }
    return n;
}

TEST_F(IconsTest, ButtonIconsHaveTheirSizesAndIgnoreTheAttributes) {
    const ButtonThemeAttributes none, some{kit::Color::redColor(), 0.2};
    struct Case {
        kit::ImagePtr (*icon)(const ButtonThemeAttributes&);
        kit::Size size;
    };
    const Case cases[] = {{backButtonWithAttributes, {12, 21}},
                          {forwardButtonWithAttributes, {12, 21}},
                          {refreshButtonWithAttributes, {19, 22}},
                          {stopButtonWithAttributes, {19, 19}},
                          {actionButtonWithAttributes, {19, 27}}};
    for (const auto& c : cases) {
        auto a = c.icon(none), b = c.icon(some);
        EXPECT_EQ(a->size().width, c.size.width);
        EXPECT_EQ(a->size().height, c.size.height);
        EXPECT_GT(inked(a), 10);
        EXPECT_EQ(a->pngData(), b->pngData());
    }
    // Forward mirrors back.
    auto back = backButtonWithAttributes(none), forward = forwardButtonWithAttributes(none);
    EXPECT_EQ(back->colorAt(1, back->pixelHeight() / 2).alpha() > 0.5,
              forward->colorAt(forward->pixelWidth() - 2, forward->pixelHeight() / 2).alpha() > 0.5);
}

TEST_F(IconsTest, AttributeDefaultsByDevice) {
    EXPECT_EQ(fillColorFromAttributes({}), kit::Color::whiteColor());
    EXPECT_EQ(bevelOpacityFromAttributes({}), 0.5);
    EXPECT_FLOAT_EQ(static_cast<float>(bevelOpacityFromAttributes({std::nullopt, 0.3})), 0.3f);
    kit::Device::setUserInterfaceIdiom(kit::InterfaceIdiom::Pad);
    EXPECT_NEAR(fillColorFromAttributes({}).red(), 0.35, 1e-6);
    EXPECT_NEAR(bevelOpacityFromAttributes({}), 0.9, 1e-6);
    kit::Device::setUserInterfaceIdiom(kit::InterfaceIdiom::Phone);
}

TEST_F(IconsTest, BevelFollowsTheFillColour) {
    // Brightness 0.9, saturation 0.1: light.
    Bevel light = drawBevelFromFillColor(kit::Color(0.9, 0.9, 0.81), 0.5);
    EXPECT_EQ(light.offsetY, -1);
    EXPECT_TRUE(light.translateDown);
    EXPECT_EQ(light.shadowColor.red(), 0);
    // Brightness 0.85 exactly is not light.
    Bevel edge = drawBevelFromFillColor(kit::Color(0.85, 0.85, 0.85), 0.5);
    EXPECT_EQ(edge.offsetY, 1);
    EXPECT_FALSE(edge.translateDown);
    EXPECT_EQ(drawBevelFromFillColor(kit::Color::redColor(), 0.5).offsetY, 1);
}

TEST_F(IconsTest, ActivityIconsAreMadeOnce) {
    EXPECT_EQ(safariActivityImage(), safariActivityImage());
    EXPECT_EQ(chromeActivityImage(), chromeActivityImage());
    EXPECT_EQ(safariActivityImage()->size().width, 39);
    EXPECT_EQ(chromeActivityImage()->size().width, 40);
}

} // namespace
