/*
 * Checks helpers that find pictures by name, give them stretchable caps, and scale, recolour, mask
 * or blur them. A test first writes small pictures into the fixture's images folder and then asks
 * for them by name, so a missing picture is one the test did not add. Results are judged by size,
 * scale, caps and sampled pixel colours, and a picture that cannot be found or made is expected as
 * null.
 */
#include "CoreLib/Image+Custom.h"
#include "CoreLib/Image+Gauss.h"
#include "CoreLib/Image+JHExtension.h"
#include "CoreLib/Image+Mask.h"
#include "CoreLib/Image+XTExtention.h"

#include "ImageResourcesFixture.h"

#include "kit/foundation/Device.h"

#include <gtest/gtest.h>

namespace {

using namespace pellak;
using pellak::testing::halves;

class ImageHelpersTest : public pellak::testing::ImageResourcesTest {};

// Compares the four channels separately within a tolerance, because a stored colour can be
// slightly off: 0.5, for example, has no exact eight-bit form and becomes 127 or 128 out of 255.
bool near(const kit::Color& a, const kit::Color& b, double tolerance = 0.02) {
    return std::abs(a.red() - b.red()) < tolerance && std::abs(a.green() - b.green()) < tolerance &&
           std::abs(a.blue() - b.blue()) < tolerance && std::abs(a.alpha() - b.alpha()) < tolerance;
}

TEST_F(ImageHelpersTest, StretchableCapsAreHalfTheSizeInWholePoints) {
    // The halves of 25 x 15 are 12.5 and 7.5, and the fractions are dropped: 12 at the left and
    // right, 7 at the top and bottom. One point is left in the middle each way (25 - 24 and 15 -
    // 14) to be stretched.
    addImage("common_btn_green_nor.png", {25, 15}, kit::Color::greenColor());
    for (const kit::ImagePtr& image :
         {XTExtention::stretchableImageNamed("common_btn_green_nor"), Custom::gButtonNormalImage(),
          JHExtension::JH_resizableImageWithName("common_btn_green_nor"),
          Custom::resizeImage("common_btn_green_nor"),
          JHExtension::JH_resizableImage(kit::Image::named("common_btn_green_nor"))}) {
        ASSERT_TRUE(image);
        EXPECT_EQ(image->capInsets(), kit::EdgeInsets(7, 12, 7, 12));
        EXPECT_EQ(image->resizingMode(), kit::ImageResizingMode::Stretch);
    }
    // Missing pictures give nothing, never a crash.
    EXPECT_EQ(Custom::fullCellNormalImage(), nullptr);
    EXPECT_EQ(XTExtention::stretchableImageNamed("nothing_here"), nullptr);
    EXPECT_EQ(Custom::resizeImage(kit::ImagePtr()), nullptr);
}

TEST_F(ImageHelpersTest, NamedBackgroundsUseTheirResources) {
    addImage("common_cell_fullCorner_nor.png", {20, 20}, kit::Color::whiteColor());
    addImage("common_btn_red_hl.png", {10, 30}, kit::Color::redColor());
    ASSERT_TRUE(Custom::bgCornerImage());
    ASSERT_TRUE(Custom::fullCellNormalImage());
    // Here the far caps are one point smaller than the near ones: 20 - 10 - 9 leaves a middle of
    // one point, where four caps of 10 would leave none.
    EXPECT_EQ(Custom::bgCornerImage()->capInsets(), kit::EdgeInsets(10, 10, 9, 9));
    ASSERT_TRUE(Custom::rButtonHighlightImage());
    EXPECT_EQ(Custom::rButtonHighlightImage()->capInsets().top, 15);
    // The test added the highlighted red picture but not the normal one, and the highlighted one
    // must not stand in for it.
    EXPECT_EQ(Custom::rButtonNormalImage(), nullptr);
}

TEST_F(ImageHelpersTest, ResizableImageNamedStretchesTheMiddle) {
    addImage("bubble.png", {40, 30}, kit::Color::blueColor());
    auto image = XTExtention::resizableImageNamed("bubble", {5, 6, 7, 8});
    ASSERT_TRUE(image);
    EXPECT_EQ(image->capInsets(), kit::EdgeInsets(5, 6, 7, 8));
    EXPECT_EQ(image->resizingMode(), kit::ImageResizingMode::Stretch);
    EXPECT_EQ(XTExtention::resizableImageNamed("nothing_here", {1, 1, 1, 1}), nullptr);
}

TEST_F(ImageHelpersTest, SuitableImageTakesTheTallVariantOnlyOnAFourInchScreen) {
    addImage("bg.png", {10, 10}, kit::Color::redColor());
    addImage("bg-568h@2x.png", {10, 10}, kit::Color::blueColor());
    addImage("only-568h@2x.png", {10, 10}, kit::Color::blueColor());

    // The default device is a 4-inch phone.
    auto tall = XTExtention::suitableImageNamed("bg.png");
    ASSERT_TRUE(tall);
    EXPECT_TRUE(near(tall->colorAt(1, 1), kit::Color::blueColor()));
    // This picture exists in the tall variant alone, so finding it shows that the variant is tried
    // even without a plain file.
    ASSERT_TRUE(XTExtention::suitableImageNamed("only"));
    // The opposite case: with no tall variant, the plain file is used on the tall screen as well.
    addImage("plain.png", {10, 10}, kit::Color::greenColor());
    ASSERT_TRUE(XTExtention::suitableImageNamed("plain.png"));

    // On a screen 480 points high the tall variant is not considered, so a picture that exists in
    // no other form is not found.
    kit::Device::setScreenBounds({320, 480});
    auto plain = XTExtention::suitableImageNamed("bg.png");
    ASSERT_TRUE(plain);
    EXPECT_TRUE(near(plain->colorAt(1, 1), kit::Color::redColor()));
    EXPECT_EQ(XTExtention::suitableImageNamed("only"), nullptr);
}

TEST_F(ImageHelpersTest, ScalingSqueezesTheWholePictureAtScaleOne) {
    // The source is 100 x 50 points at scale 2, which is 200 x 100 pixels. The result must be
    // exactly 20 x 20 pixels, so neither the source's scale nor its 2:1 shape is carried over.
    auto picture = halves({100, 50}, kit::Color::redColor(), kit::Color::blueColor(), 2);
    for (const kit::ImagePtr& scaled :
         {XTExtention::scaledToSize(picture, {20, 20}), JHExtension::scaleToSize(picture, {20, 20})}) {
        ASSERT_TRUE(scaled);
        EXPECT_EQ(scaled->pixelWidth(), 20);
        EXPECT_EQ(scaled->pixelHeight(), 20);
        EXPECT_DOUBLE_EQ(scaled->scale(), 1);
        // Samples near opposite ends, at 2 and 17 of 20, find both colours, which shows that the
        // picture was squeezed and not cropped.
        EXPECT_TRUE(near(scaled->colorAt(2, 2), kit::Color::redColor()));
        EXPECT_TRUE(near(scaled->colorAt(17, 17), kit::Color::blueColor()));
    }
    // A width of zero or less leaves nothing to draw on, so the result is null rather than an
    // empty picture.
    EXPECT_EQ(JHExtension::scaleToSize(picture, {0, 20}), nullptr);
    EXPECT_EQ(JHExtension::scaleToSize(picture, {-5, 20}), nullptr);
    EXPECT_EQ(JHExtension::scaleToSize(nullptr, {20, 20}), nullptr);
}

TEST_F(ImageHelpersTest, OriginalImagesKeepTheirColours) {
    addImage("icon_edit.png", {8, 8}, kit::Color::redColor());
    auto image = JHExtension::JH_originalImageWithName("icon_edit");
    ASSERT_TRUE(image);
    // This mode keeps the picture's own colours where a view would otherwise paint it in its tint
    // colour.
    EXPECT_EQ(image->renderingMode(), kit::ImageRenderingMode::AlwaysOriginal);
    EXPECT_EQ(JHExtension::originalImage(kit::Image::named("icon_edit"))->renderingMode(),
              kit::ImageRenderingMode::AlwaysOriginal);
    EXPECT_EQ(JHExtension::JH_originalImageWithName("nothing_here"), nullptr);
    EXPECT_EQ(JHExtension::originalImage(nullptr), nullptr);
}

TEST_F(ImageHelpersTest, CustomImagesReadTheirFileEachTime) {
    addImage("a.png", {4, 4}, kit::Color::redColor());
    addImage("hd@2x.png", {8, 8}, kit::Color::blueColor());

    auto first = Custom::customImgWithName("a", "png");
    auto second = Custom::customImgWithName("a", "png");
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_NE(first, second); // no cache
    // The first and the last part of a dotted name.
    ASSERT_TRUE(Custom::customImgWithName("a.b.png"));
    ASSERT_TRUE(Custom::customImgWithName("a.png"));
    // Without a dot the name is also the type: a.a does not exist.
    EXPECT_EQ(Custom::customImgWithName("a"), nullptr);
    EXPECT_EQ(Custom::customImgWithName(""), nullptr);
    // The path would lead back to the existing a.png, so null here means that a name stepping out
    // of the folder is refused.
    EXPECT_EQ(Custom::customImgWithName("../images/a", "png"), nullptr);

    auto hd = Custom::customImgWithName("hd", "png");
    ASSERT_TRUE(hd);
    EXPECT_DOUBLE_EQ(hd->scale(), 2);
    EXPECT_EQ(hd->size(), kit::Size(4, 4));
}

TEST_F(ImageHelpersTest, ColourImagesAreAHundredPointsAtTheScreenScale) {
    auto image = Custom::imageWithColor(kit::Color(1, 0, 0, 0.5));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), kit::Size(100, 100));
    // 100 points at the screen scale of 2 are 200 pixels.
    EXPECT_EQ(image->pixelWidth(), 200);
    EXPECT_TRUE(near(image->colorAt(50, 50), kit::Color(1, 0, 0, 0.5)));
    EXPECT_TRUE(image->hasTransparency());
}

TEST_F(ImageHelpersTest, MaskFillsTheShapeWithTheColour) {
    // The shape is 10 x 6 points and the result is drawn at scale 2, giving 20 x 12 pixels with
    // the halves meeting at column 10. Column 2 therefore lies in the clear half and column 16 in
    // the filled one, while rows 2 and 10 lie near the top and bottom.
    auto shape = halves({10, 6}, kit::Color::clearColor(), kit::Color::blackColor());
    auto masked = Mask::maskImage(shape, kit::Color::greenColor());
    ASSERT_TRUE(masked);
    EXPECT_EQ(masked->size(), kit::Size(10, 6));
    EXPECT_DOUBLE_EQ(masked->scale(), 2);
    EXPECT_DOUBLE_EQ(masked->colorAt(2, 2).alpha(), 0);
    EXPECT_TRUE(near(masked->colorAt(16, 2), kit::Color::greenColor()));
    // The top stays at the top: the upper and lower rows agree.
    EXPECT_TRUE(near(masked->colorAt(16, 10), kit::Color::greenColor()));
    EXPECT_EQ(Mask::maskImage(nullptr, kit::Color::greenColor()), nullptr);
}

TEST_F(ImageHelpersTest, GaussGrowsByTheBlursReachAndFadesAtTheEdges) {
    auto picture = kit::Image::imageWithColor(kit::Color::redColor(), {20, 20});
    auto blurred = Gauss::Gauss(picture);
    ASSERT_TRUE(blurred);
    // The blur reaches 30 pixels past the picture on each side, so 20 becomes 80.
    EXPECT_EQ(blurred->pixelWidth(), 20 + 2 * 30);
    EXPECT_EQ(blurred->pixelHeight(), 20 + 2 * 30);
    EXPECT_LT(blurred->colorAt(0, 0).alpha(), 0.01);
    // Pixel 40,40 is the middle of the enlarged picture. Column 15 lies outside the original,
    // which begins at column 30, so it holds nothing but the fading spill.
    EXPECT_GT(blurred->colorAt(40, 40).alpha(), blurred->colorAt(15, 40).alpha());
    EXPECT_EQ(Gauss::Gauss(nullptr), nullptr);
}

} // namespace
