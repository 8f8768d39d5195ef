/*
 * Gives each test its own process-wide state and takes it away afterwards. Set-up swaps in a
 * manual clock, a fixed time zone, a temporary home and a fixed text measurer, and resets the
 * shared objects around them; tear-down resets or uninstalls these, then deletes the folder. The
 * free functions at the end drive the same main run loop that set-up has reset.
 */
#include "kit/testing/Fixture.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Sandbox.h"
#include "kit/foundation/SecureStore.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/TimeZone.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/graphics/TextMeasurer.h"
#include "kit/services/ImageLoader.h"
#include "kit/services/SystemSound.h"
#include "kit/ui/AnimationClock.h"
#include "kit/ui/Application.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/ToastCenter.h"

#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

namespace kit::testing {

namespace {

std::filesystem::path makeTemporaryFolder() {
    std::error_code error;
    auto base = std::filesystem::temp_directory_path(error);
    if (error) {
        base = "/tmp";
    }
    std::string pattern = (base / "pellak-test-XXXXXX").string();
    // mkdtemp overwrites the trailing X characters in place, so it needs a writable,
    // null-terminated copy; the finished path is read back from this buffer.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) {
        return {};
    }
    return std::filesystem::path(buffer.data());
}

} // namespace

void Test::SetUp() {
    RunLoop::resetMain();
    clock_ = std::make_shared<ManualClock>(kFixtureNow);
    Clock::install(clock_);
    if (auto shanghai = TimeZone::named("Asia/Shanghai")) {
        TimeZone::setDefault(*shanghai);
    }
    home_ = makeTemporaryFolder();
    // A failure here returns from SetUp at once, skipping the resets below; the test body does not
    // run, but TearDown still does.
    ASSERT_FALSE(home_.empty()) << "could not make a temporary sandbox folder";
    Sandbox::setHome(home_);
    UserDefaults::resetStandard();
    SecureStore::resetStandard();
    NotificationCenter::resetDefaultCenter();
    Device::reset();
    Settings::reset();
    Bundle::resetMain();
    Application::reset();
    // Pictures kept by address from an earlier test's server (its port may come again).
    ImageLoader::resetShared();
    TextMeasurer::install(std::make_shared<FixedTextMeasurer>());
}

void Test::TearDown() {
    Application::reset();
    AnimationClock::reset();
    ToastCenter::resetDefaultCenter();
    Keyboard::reset();
    KeyboardManager::resetSharedManager();
    SystemSounds::reset();
    TextMeasurer::install(nullptr);
    RunLoop::resetMain();
    NotificationCenter::resetDefaultCenter();
    UserDefaults::resetStandard();
    SecureStore::resetStandard();
    Sandbox::setHome({});
    // Empty when the folder could not be made. The error_code overload keeps a failed deletion
    // from throwing, so the remaining resets still run.
    if (!home_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(home_, ignored);
    }
    TimeZone::resetDefault();
    Clock::install(nullptr);
    Device::reset();
    Settings::reset();
}

bool runUntilIdle() {
    return RunLoop::main().runUntilIdle();
}

void advance(double seconds) {
    RunLoop::main().advance(seconds);
}

// With the default of 10 the guard is 60 real seconds; exactly 1 becomes 6, while 0.5 stays 0.5.
bool runUntil(const std::function<bool()>& predicate, double realTimeoutSeconds) {
    // Shorter waits are deliberate pauses ("let the loop run a moment"), kept as given.
    const double guard =
        realTimeoutSeconds >= 1 ? realTimeoutSeconds * kHangGuardStretch : realTimeoutSeconds;
    return RunLoop::main().runUntil(predicate, guard);
}

} // namespace kit::testing
