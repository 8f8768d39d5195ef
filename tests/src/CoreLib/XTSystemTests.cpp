/*
 * Checks the app and device facts that XTSystem reports. Version, build and identifier come from
 * the bundle the base fixture installs, and the rest from kit::Device, whose values the tests set
 * themselves. Those device settings are static, so they have to be reset after each test.
 */
#include "CoreLib/XTSystem.h"

#include "AppVersionFixture.h"

#include "kit/foundation/Device.h"

namespace {

using namespace pellak;

class XTSystemTest : public pellak::testing::AppVersionTest {
protected:
    // Without the reset, a model or system name set in one test would still be there in the next.
    // The base teardown runs last.
    void TearDown() override {
        kit::Device::reset();
        AppVersionTest::TearDown();
    }
};

TEST_F(XTSystemTest, VersionsAndIdentifierComeFromTheBundle) {
    installVersion("2.3.1");
    EXPECT_EQ(XTSystem::appVersion(), "2.3.1");
    EXPECT_EQ(XTSystem::appBuild(), "77");
    EXPECT_EQ(XTSystem::appIdentifier(), "com.pellak.campus");
    // With no version installed the result is nullopt, which callers can tell from an empty
    // string.
    installVersion(std::nullopt);
    EXPECT_EQ(XTSystem::appVersion(), std::nullopt);
}

TEST_F(XTSystemTest, SystemVersionIsTheNameAndTheVersion) {
    kit::Device::setSystemName("iPhone OS");
    kit::Device::setSystemVersion("7.1.2");
    EXPECT_EQ(XTSystem::osVersion(), "iPhone OS 7.1.2");
}

TEST_F(XTSystemTest, DeviceUUIDIsTheVendorIdentifier) {
    EXPECT_EQ(XTSystem::deviceUUID(), kit::Device::identifierForVendor());
    // The usual UUID text form: 32 hexadecimal digits and 4 hyphens.
    EXPECT_EQ(XTSystem::deviceUUID().size(), 36u);
    // XTSystem has already been asked once, so this also shows that the identifier is not
    // remembered from the first call.
    kit::Device::setIdentifierForVendor("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0");
    EXPECT_EQ(XTSystem::deviceUUID(), "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0");
}

TEST_F(XTSystemTest, PhoneAndPadFromTheModelTextIgnoringCase) {
    struct Case {
        const char* model;
        bool phone, pad;
    };
    // The two flags are not opposites: "Apple TV" and the empty model are neither phone nor pad.
    // An iPod or "iTouch" counts as a phone, and words after the name do not matter, as in "iPad
    // Simulator".
    const Case cases[] = {
        {"iPhone", true, false},         {"iPod touch", true, false},
        {"IPHONE", true, false},         {"iTouch", true, false},
        {"ipod", true, false},           {"iPad", false, true},
        {"iPad Simulator", false, true}, {"IPAD", false, true},
        {"Apple TV", false, false},      {"", false, false},
    };
    for (const auto& c : cases) {
        kit::Device::setModel(c.model);
        // The model text comes back with its case unchanged, although the phone and pad checks
        // ignore case.
        EXPECT_EQ(XTSystem::deviceModel(), c.model);
        EXPECT_EQ(XTSystem::isDevicePhone(), c.phone) << c.model;
        EXPECT_EQ(XTSystem::isDevicePad(), c.pad) << c.model;
    }
}

} // namespace
