/*
 * Checks two lookups that turn the machine identifier into a model name, and the lifetime of the
 * shared object behind one of them. The identifier is overridden through kit::Device, so the cases
 * do not depend on the machine running them.
 */
#include "CoreLib/CommonTools.h"
#include "CoreLib/DeviceName.h"

#include "kit/foundation/Device.h"
#include "kit/testing/Fixture.h"

#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace pellak;

class DeviceNameTest : public kit::testing::Test {
protected:
    // The override and the shared object are process-wide, so both are undone here to keep them
    // from reaching the next test.
    void TearDown() override {
        kit::Device::reset();
        DeviceName::distroyInstance();
        kit::testing::Test::TearDown();
    }
};

// The two tables differ; each keeps its own names, case included.
TEST_F(DeviceNameTest, ModelNamesFromTheMachineIdentifier) {
    struct Case {
        const char* machine;
        const char* deviceName;
        const char* platform;
    };
    // An identifier that a table does not know comes back unchanged, as iPhone7,2 and the empty
    // text do. Matching is case sensitive, so iphone5,1 is also unknown. The tables can disagree:
    // iPad3,4 is an iPad 4 in one and "ipad 3" in the other, and iPad1,2 is known to the first
    // alone.
    const Case cases[] = {
        {"iPhone1,1", "iPhone 2G", "iPhone"},
        {"iPhone3,3", "iPhone 4 (CDMA)", "iPhone 4"},
        {"iPhone5,1", "iPhone 5", "iPhone 5"},
        {"iPhone5,2", "iPhone 5 (GSM+CDMA)", "iPhone 5"},
        {"iPhone5,3", "iPhone 5C", "iPhone 5C"},
        {"iPhone5,4", "iPhone 5C", "iPhone 5C"},
        {"iPhone6,1", "iPhone 5S", "iPhone 5S"},
        {"iPhone6,2", "iPhone 5S", "iPhone 5S"},
        {"iPod1,1", "iPod Touch (1 Gen)", "iPod touch"},
        {"iPod5,1", "iPod Touch (5 Gen)", "iPod touch 5"},
        {"iPad1,1", "iPad", "iPad 1"},
        {"iPad1,2", "iPad 3G", "iPad1,2"},
        {"iPad2,5", "iPad Mini (WiFi)", "ipad mini"},
        {"iPad3,3", "iPad 3", "ipad 3"},
        {"iPad3,4", "iPad 4 (WiFi)", "ipad 3"},
        {"iPad3,6", "iPad 4 (GSM+CDMA)", "ipad 3"},
        {"i386", "Simulator", "i386"},
        {"x86_64", "Simulator", "x86_64"},
        {"iPhone7,2", "iPhone7,2", "iPhone7,2"},
        {"iphone5,1", "iphone5,1", "iphone5,1"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        kit::Device::setMachine(c.machine);
        EXPECT_EQ(DeviceName::sharedInstance()->getDeviceName(), c.deviceName) << c.machine;
        EXPECT_EQ(CommonTools::getDevicePlatform(), c.platform) << c.machine;
    }
}

TEST_F(DeviceNameTest, OneInstanceUntilItIsDropped) {
    // The first instance is still held while the second is made, so they cannot share an address
    // and the inequality proves a new object.
    auto first = DeviceName::sharedInstance();
    EXPECT_EQ(DeviceName::sharedInstance(), first);
    DeviceName::distroyInstance();
    auto second = DeviceName::sharedInstance();
    EXPECT_NE(second, first);
    EXPECT_EQ(DeviceName::sharedInstance(), second);
}

TEST_F(DeviceNameTest, ThreadsAskingAtOnceShareOneInstance) {
    // With no instance ready, the threads compete to create it instead of just finding it.
    DeviceName::distroyInstance();
    // The vector has its full size before the threads start, so each one writes its own slot and
    // nothing is reallocated under them.
    std::vector<std::shared_ptr<DeviceName>> seen(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back([&seen, i] { seen[i] = DeviceName::sharedInstance(); });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (const auto& instance : seen) {
        EXPECT_EQ(instance, seen.front());
    }
}

} // namespace
