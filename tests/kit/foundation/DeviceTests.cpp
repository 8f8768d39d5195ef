/*
 * Checks the default device facts, their setters and the vendor identifier. These facts are static
 * and outlive a test, so the fixture resets them after each one and a test may change them freely.
 */
#include "kit/foundation/Device.h"

#include "kit/foundation/Sandbox.h"
#include "kit/testing/Fixture.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

using kit::Device;

class DeviceTest : public kit::testing::Test {
protected:
    void TearDown() override {
        // The reset comes first, while what the base fixture set up is still in place.
        Device::reset();
        kit::testing::Test::TearDown();
    }
};

TEST_F(DeviceTest, DefaultsDescribeAFourInchPhone) {
    EXPECT_EQ(Device::model(), "iPhone");
    EXPECT_EQ(Device::machine(), "iPhone6,1");
    EXPECT_EQ(Device::systemName(), "iOS");
    EXPECT_EQ(Device::systemVersion(), "8.0");
    EXPECT_EQ(Device::userInterfaceIdiom(), kit::InterfaceIdiom::Phone);
    EXPECT_EQ(Device::screenBounds(), (kit::ScreenSize{320, 568}));
    EXPECT_EQ(Device::screenScale(), 2);
    // Pixels are points times scale: 320 by 568 at scale 2 gives 640 by 1136.
    EXPECT_EQ(Device::screenPixelSize(), (kit::ScreenSize{640, 1136}));
}

TEST_F(DeviceTest, EveryFactIsSettableAndResets) {
    Device::setModel("iPad");
    Device::setMachine("iPad3,4");
    Device::setSystemVersion("7.1");
    Device::setUserInterfaceIdiom(kit::InterfaceIdiom::Pad);
    Device::setScreenBounds({768, 1024});
    Device::setScreenScale(2);
    Device::setIdentifierForVendor("FIXED");
    EXPECT_EQ(Device::model(), "iPad");
    EXPECT_EQ(Device::machine(), "iPad3,4");
    EXPECT_EQ(Device::systemVersion(), "7.1");
    EXPECT_EQ(Device::screenPixelSize(), (kit::ScreenSize{1536, 2048}));
    EXPECT_EQ(Device::identifierForVendor(), "FIXED");
    Device::reset();
    EXPECT_EQ(Device::model(), "iPhone");
    EXPECT_NE(Device::identifierForVendor(), "FIXED");
}

TEST_F(DeviceTest, VendorIdentifierIsAStableUuidPerSandbox) {
    std::string first = Device::identifierForVendor();
    // This is the form of a random, version 4 UUID in upper case: the third group starts with 4
    // and the fourth with 8, 9, A or B.
    EXPECT_TRUE(std::regex_match(
        first, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}")))
        << first;
    EXPECT_EQ(Device::identifierForVendor(), first);

    kit::Sandbox::setHome(home() / "another");
    std::string other = Device::identifierForVendor();
    EXPECT_NE(other, first);
    kit::Sandbox::setHome(home());
    // Returning to the first home brings the first identifier back, so it belongs to the sandbox
    // and not to the process.
    EXPECT_EQ(Device::identifierForVendor(), first);
}

} // namespace
