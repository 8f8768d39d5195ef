/*
 * Checks how XTSystem recognises device classes by comparing the screen size in pixels, which is
 * the size in points times the scale. The tests set both on kit::Device and then ask each
 * predicate.
 */
#include "CoreLib/XTSystem.h"

#include "kit/foundation/Device.h"
#include "kit/testing/Fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace pellak;

class ScreenSizeTest : public kit::testing::Test {};

TEST_F(ScreenSizeTest, EachDeviceClassMatchesOnlyItsOwnTest) {
    struct Case {
        kit::ScreenSize points;
        double scale;
        bool phone35, retina35, retina4, pad, padRetina;
        const char* name;
    };
    const Case cases[] = {
        {{320, 568}, 2, false, false, true, false, false, "4-inch phone"},
        {{320, 480}, 2, false, true, false, false, false, "3.5-inch Retina phone"},
        {{320, 480}, 1, true, false, false, false, false, "3.5-inch phone"},
        {{768, 1024}, 1, false, false, false, true, false, "pad"},
        {{1024, 768}, 1, false, false, false, true, false, "pad in landscape"},
        {{768, 1024}, 2, false, false, false, false, true, "Retina pad"},
        {{568, 320}, 2, false, false, true, false, false, "4-inch phone in landscape"},
        {{375, 667}, 2, false, false, false, false, false, "4.7-inch phone"},
        {{414, 736}, 3, false, false, false, false, false, "5.5-inch phone"},
    };
    // Every row checks all five predicates, so a screen that matches two classes fails as well.
    // 320 x 480 points are 640 x 960 pixels at scale 2 but 320 x 480 at scale 1, which separates
    // the two 3.5-inch phones. The last two rows match no class.
    for (const auto& c : cases) {
        kit::Device::setScreenBounds(c.points);
        kit::Device::setScreenScale(c.scale);
        EXPECT_EQ(XTSystem::isPhone35(), c.phone35) << c.name;
        EXPECT_EQ(XTSystem::isPhoneRetina35(), c.retina35) << c.name;
        EXPECT_EQ(XTSystem::isPhoneRetina4(), c.retina4) << c.name;
        EXPECT_EQ(XTSystem::isPad(), c.pad) << c.name;
        EXPECT_EQ(XTSystem::isPadRetina(), c.padRetina) << c.name;
    }
}

TEST_F(ScreenSizeTest, SizesAreComparedInPixelsInEitherOrientation) {
    // The default device: 320 x 568 points at scale 2.
    EXPECT_TRUE(XTSystem::isScreenSize(640, 1136));
    // The sides may be swapped, but the match is exact: the point size and a height one pixel
    // short are both refused below.
    EXPECT_TRUE(XTSystem::isScreenSize(1136, 640));
    EXPECT_FALSE(XTSystem::isScreenSize(320, 568));
    EXPECT_FALSE(XTSystem::isScreenSize(640, 1135));
    EXPECT_FALSE(XTSystem::isScreenSize(0, 0));
}

} // namespace
