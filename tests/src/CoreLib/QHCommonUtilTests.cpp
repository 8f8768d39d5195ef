/*
 * Covers the picture lookup, random colour, interpolation and view drawing helpers of
 * QHCommonUtil. The lookup tests place pictures of the same name but different colours in the app
 * resources and in a theme folder under Documents, then read one pixel to see which was loaded.
 * Which one wins depends on the theme folder held by the shared QHConfiguredObj, so that instance
 * is reset around each test.
 */
#include "CoreLib/QHCommonUtil.h"

#include "ImageResourcesFixture.h"

#include "CoreLib/QHConfiguredObj.h"

#include "kit/foundation/FileManager.h"
#include "kit/foundation/Sandbox.h"
#include "kit/ui/View.h"

#include <gtest/gtest.h>

namespace {

using namespace pellak;

class QHCommonUtilTest : public pellak::testing::ImageResourcesTest {
protected:
    void SetUp() override {
        ImageResourcesTest::SetUp();
        QHConfiguredObj::resetDefaultConfigure();
        // The resource icon is red and the themed one blue, so a red pixel proves that the
        // resource was used.
        addImage("icon.png", {6, 6}, kit::Color::redColor());
    }
    void TearDown() override {
        QHConfiguredObj::resetDefaultConfigure();
        ImageResourcesTest::TearDown();
    }

    void addThemed(const std::string& fold, const std::string& name, const kit::Data& bytes) {
        kit::FileManager::createDirectory(kit::Sandbox::documents() / fold);
        kit::FileManager::writeAtomically(kit::Sandbox::documents() / fold / name, bytes);
    }
};

TEST_F(QHCommonUtilTest, ThemedPicturesComeFirstAndTheResourceOtherwise) {
    addThemed("blue", "icon.png", kit::Image::imageWithColor(kit::Color::blueColor(), {6, 6})->pngData());
    // These bytes are no picture, so the lookup has to go on to the green resource although the
    // themed file exists.
    addThemed("blue", "broken.png", kit::Data{'n', 'o', 't'});
    addImage("broken.png", {6, 6}, kit::Color::greenColor());

    auto resource = QHCommonUtil::imageNamed("icon.png");
    ASSERT_TRUE(resource);
    EXPECT_GT(resource->colorAt(1, 1).red(), 0.9); // no theme chosen

    QHConfiguredObj::defaultConfigure()->setThemefold("blue");
    auto themed = QHCommonUtil::imageNamed("icon.png");
    ASSERT_TRUE(themed);
    EXPECT_GT(themed->colorAt(1, 1).blue(), 0.9);
    // A themed file that is not a picture, or no themed file: the resource.
    EXPECT_GT(QHCommonUtil::imageNamed("broken.png")->colorAt(1, 1).green(), 0.9);
    // Found neither in the theme nor in the resources: the result is null, not a placeholder.
    EXPECT_EQ(QHCommonUtil::imageNamed("missing.png"), nullptr);

    QHConfiguredObj::defaultConfigure()->setThemefold("");
    EXPECT_GT(QHCommonUtil::imageNamed("icon.png")->colorAt(1, 1).red(), 0.9);
}

TEST_F(QHCommonUtilTest, ThemeNamesNeverLeaveTheThemeFolder) {
    // A picture outside Documents that a crafted folder name would reach.
    kit::FileManager::writeAtomically(home() / "secret.png",
                                      kit::Image::imageWithColor(kit::Color::blueColor(), {6, 6})->pngData());
    // None of these folder names may be followed; each has to end at the red resource. The
    // streamed name tells which one failed.
    for (const char* fold : {"..", "../", "/", "a/../.."}) {
        QHConfiguredObj::defaultConfigure()->setThemefold(std::string(fold));
        auto image = QHCommonUtil::imageNamed("icon.png");
        ASSERT_TRUE(image) << fold;
        EXPECT_GT(image->colorAt(1, 1).red(), 0.9) << fold;
    }
    QHConfiguredObj::defaultConfigure()->setThemefold("blue");
    // The picture name is held to the same rule as the folder: from Documents/blue, two steps up
    // lead out of Documents.
    EXPECT_EQ(QHCommonUtil::imageNamed("../../secret.png"), nullptr);
}

TEST_F(QHCommonUtilTest, RandomColoursStayInsideTheRange) {
    // Random output can only be sampled, so 200 draws make a value out of range likely to show.
    // The 1e-12 absorbs floating-point rounding at the two limits.
    for (int i = 0; i < 200; ++i) {
        const kit::Color color = QHCommonUtil::getRandomColor();
        for (double component : {color.red(), color.green(), color.blue()}) {
            EXPECT_GE(component, 0.01 - 1e-12);
            EXPECT_LE(component, 0.99 + 1e-12);
        }
        EXPECT_DOUBLE_EQ(color.alpha(), 1);
    }
}

TEST_F(QHCommonUtilTest, Lerp) {
    // The factor comes first: 10 + 0.25 * (20 - 10) = 12.5.
    EXPECT_FLOAT_EQ(QHCommonUtil::lerp(0.25f, 10, 20), 12.5f);
    EXPECT_FLOAT_EQ(QHCommonUtil::lerp(0, 3, 9), 3);
    EXPECT_FLOAT_EQ(QHCommonUtil::lerp(1, 3, 9), 9);
    // The factor is not clamped to 0..1: 0 + 2 * (-1 - 0) = -2.
    EXPECT_FLOAT_EQ(QHCommonUtil::lerp(2, 0, -1), -2);
}

TEST_F(QHCommonUtilTest, ViewPicturesAreDrawnAtScaleOne) {
    // The origin is away from zero on purpose: it must neither enlarge the picture nor shift the
    // drawing, so the middle pixel at (15, 10) is red. One point gives one pixel, whatever the
    // screen scale.
    auto view = kit::create<kit::View>(kit::Rect(40, 40, 30, 20));
    view->setBackgroundColor(kit::Color::redColor());
    auto image = QHCommonUtil::getImageFromView(view);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 30);
    EXPECT_EQ(image->pixelHeight(), 20);
    EXPECT_GT(image->colorAt(15, 10).red(), 0.9);

    EXPECT_EQ(QHCommonUtil::getImageFromView(nullptr), nullptr);
    // A view created without a frame yields null, just like no view at all.
    EXPECT_EQ(QHCommonUtil::getImageFromView(kit::create<kit::View>()), nullptr);
    QHCommonUtil::unzipFileToDocument("theme.zip");
}

} // namespace
