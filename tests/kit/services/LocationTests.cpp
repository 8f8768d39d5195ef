/*
 * Drives location updates and reverse geocoding against a provider that differs by test. With no
 * provider installed, fixes and addresses come from the settings keys once the run loop turns, so
 * nothing is expected before runUntilIdle. With a ManualLocationProvider installed, the test
 * itself delivers each fix, failure or address and then checks who heard it. A Recorder set as the
 * manager's delegate collects what arrives.
 */
#include "kit/services/Location.h"

#include "kit/foundation/Settings.h"
#include "kit/testing/Fixture.h"

#include <gtest/gtest.h>

namespace {

// The entries of fixes and previous share an index: previous[i] is the old location that came with
// fixes[i].
class Recorder : public kit::LocationManagerDelegate {
public:
    void didUpdateToLocation(kit::LocationManager&, const kit::Location& newLocation,
                             const std::optional<kit::Location>& oldLocation) override {
        fixes.push_back(newLocation);
        previous.push_back(oldLocation);
    }
    void didFailWithError(kit::LocationManager&, const kit::Error& error) override {
        errors.push_back(error);
    }

    std::vector<kit::Location> fixes;
    std::vector<std::optional<kit::Location>> previous;
    std::vector<kit::Error> errors;
};

class LocationTest : public kit::testing::Test {
protected:
    void TearDown() override {
        // The provider is installed through a static call, so without this a manual provider would
        // still be in place for the next test.
        kit::LocationProvider::install(nullptr);
        kit::testing::Test::TearDown();
    }
};

TEST_F(LocationTest, SettingsProviderAnswersItsFixedPlaceOnTheNextTurn) {
    // Latitude is set as a number and longitude as text; both must come out as the same kind of
    // coordinate.
    kit::Settings::override("LocationLatitude", 30.25);
    kit::Settings::override("LocationLongitude", "120.16");
    kit::Settings::override("LocationCity", "杭州市");
    kit::Settings::override("LocationThoroughfare", "文三路");

    auto recorder = std::make_shared<Recorder>();
    auto manager = kit::create<kit::LocationManager>();
    manager->delegate = recorder;
    manager->startUpdatingLocation();
    // Starting must not call the delegate from inside the call itself.
    EXPECT_TRUE(recorder->fixes.empty());
    kit::testing::runUntilIdle();
    ASSERT_EQ(recorder->fixes.size(), 1u);
    EXPECT_DOUBLE_EQ(recorder->fixes[0].coordinate.latitude, 30.25);
    EXPECT_DOUBLE_EQ(recorder->fixes[0].coordinate.longitude, 120.16);
    // Exact equality holds only because the clock stands still between the fix and this line.
    EXPECT_EQ(recorder->fixes[0].timestamp, kit::Date::now());
    EXPECT_EQ(recorder->previous[0], std::nullopt);
    EXPECT_EQ(manager->location(), recorder->fixes[0]);

    std::vector<kit::Placemark> answer;
    auto geocoder = kit::create<kit::Geocoder>();
    geocoder->reverseGeocodeLocation(recorder->fixes[0], [&](const std::vector<kit::Placemark>& placemarks,
                                                             const std::optional<kit::Error>& error) {
        EXPECT_FALSE(error);
        answer = placemarks;
    });
    kit::testing::runUntilIdle();
    ASSERT_EQ(answer.size(), 1u);
    const kit::Dictionary& address = answer[0].addressDictionary;
    // Country and State were not overridden, so they show the defaults. State stays as it is
    // although the city was changed, which shows that the keys fall back one by one.
    EXPECT_EQ(address["Country"].textOr(), "中国");
    EXPECT_EQ(address["State"].textOr(), "上海市");
    EXPECT_EQ(address["City"].textOr(), "杭州市");
    EXPECT_EQ(address["Thoroughfare"].textOr(), "文三路");
    // A part without a value is a missing key, not an empty text.
    EXPECT_FALSE(address.contains("SubLocality"));
    EXPECT_FALSE(address.contains("SubThoroughfare"));
}

TEST_F(LocationTest, StoppedManagersHearNothing) {
    auto recorder = std::make_shared<Recorder>();
    auto manager = kit::create<kit::LocationManager>();
    manager->delegate = recorder;
    manager->startUpdatingLocation();
    // The first answer is still pending here, and stopping must drop it.
    manager->stopUpdatingLocation();
    kit::testing::runUntilIdle();
    EXPECT_TRUE(recorder->fixes.empty());

    auto provider = std::make_shared<kit::ManualLocationProvider>();
    kit::LocationProvider::install(provider);
    manager->startUpdatingLocation();
    manager->startUpdatingLocation();
    // A second start without a stop still reaches the provider, hence 2. It must not double the
    // deliveries: two fixes delivered below give two entries, not four.
    EXPECT_EQ(provider->startCount(), 2u);
    kit::Location first;
    first.coordinate = {1, 2};
    provider->deliver(first);
    kit::Location second;
    second.coordinate = {3, 4};
    provider->deliver(second);
    provider->fail(kit::Error("kCLErrorDomain", 0));
    ASSERT_EQ(recorder->fixes.size(), 2u);
    EXPECT_EQ(recorder->previous[1], first);
    EXPECT_EQ(recorder->errors.size(), 1u);

    manager->stopUpdatingLocation();
    // The provider goes on speaking after the stop; the counts must stay at 2 and 1.
    provider->deliver(first);
    provider->fail(kit::Error("kCLErrorDomain", 0));
    EXPECT_EQ(recorder->fixes.size(), 2u);
    EXPECT_EQ(recorder->errors.size(), 1u);
}

TEST_F(LocationTest, CancelledAndReplacedLookupsNeverAnswer) {
    auto provider = std::make_shared<kit::ManualLocationProvider>();
    kit::LocationProvider::install(provider);
    int answers = 0;
    // Counts answers and errors alike, so a stray failure would show up too.
    auto count = [&](const std::vector<kit::Placemark>&, const std::optional<kit::Error>&) { ++answers; };

    auto geocoder = kit::create<kit::Geocoder>();
    geocoder->reverseGeocodeLocation({}, count);
    geocoder->cancelGeocode();
    provider->answerGeocode({});
    EXPECT_EQ(answers, 0);

    geocoder->reverseGeocodeLocation({}, count);
    geocoder->reverseGeocodeLocation({}, count); // replaces the first
    // Two answers are offered for one live lookup. The count moves from 0 to 1, so the replaced
    // lookup stays silent whichever answer comes first.
    provider->answerGeocode({});
    provider->answerGeocode({});
    EXPECT_EQ(answers, 1);

    geocoder->reverseGeocodeLocation({}, count);
    // The geocoder goes away with its lookup pending; the failure that follows must not call back.
    geocoder.reset();
    provider->failGeocode(kit::Error("kCLErrorDomain", 2));
    EXPECT_EQ(answers, 1);
    provider->answerGeocode({}); // nothing waits: ignored
}

TEST_F(LocationTest, AManagerNotMadeWithCreateNeverCrashes) {
    // This manager lives on the stack with no shared pointer owning it. It counts as updating but
    // never gets a fix.
    kit::LocationManager manager;
    manager.startUpdatingLocation();
    kit::testing::runUntilIdle();
    EXPECT_TRUE(manager.isUpdatingLocation());
    EXPECT_EQ(manager.location(), std::nullopt);
}

} // namespace
