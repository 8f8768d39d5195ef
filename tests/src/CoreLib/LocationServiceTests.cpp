/*
 * Checks the shared location service against a provider that the tests drive by hand. An update
 * starts the location manager; a fresh fix stops it, is stored in the place record and starts a
 * geocoding lookup, whose answer fills in the address texts. The tests deliver fixes, answers and
 * errors themselves, so they choose the order in which these arrive. The last test uses the
 * default provider instead.
 */
#include "CoreLib/LocationService.h"

#include "kit/foundation/Device.h"
#include "kit/testing/Fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace pellak;

class LocationServiceTest : public kit::testing::Test {
protected:
    void SetUp() override {
        kit::testing::Test::SetUp();
        provider = std::make_shared<kit::ManualLocationProvider>();
        kit::LocationProvider::install(provider);
        // Dropping any service left over makes the next sharedInstance call build one with no
        // record or manager of its own yet.
        LocationService::distroyInstance();
    }
    void TearDown() override {
        // The service goes first, while the provider it worked with is still installed. Installing
        // null then brings back the default provider.
        LocationService::distroyInstance();
        kit::LocationProvider::install(nullptr);
        kit::testing::Test::TearDown();
    }

    // A fix taken ageSeconds before now.
    kit::Location fix(double latitude, double ageSeconds) const {
        kit::Location location;
        // The longitude is the same for each fix, so the tests tell fixes apart by latitude.
        location.coordinate = {latitude, 121.5};
        location.horizontalAccuracy = 65;
        // A negative age puts the timestamp in the future.
        location.timestamp = kit::Date::now().addingTimeInterval(-ageSeconds);
        return location;
    }

    static kit::Placemark placemark(kit::Dictionary address) {
        kit::Placemark mark;
        mark.addressDictionary = std::move(address);
        return mark;
    }

    std::shared_ptr<kit::ManualLocationProvider> provider;
};

TEST_F(LocationServiceTest, StaleFixesAreIgnoredUntilAFreshOneArrives) {
    auto service = LocationService::sharedInstance();
    service->updateLocation();
    ASSERT_TRUE(service->locationManager());
    EXPECT_DOUBLE_EQ(service->locationManager()->desiredAccuracy, kit::LocationAccuracyHundredMeters);
    EXPECT_DOUBLE_EQ(service->locationManager()->distanceFilter, 100);

    // Six seconds is too old. The fix is dropped whole: the manager keeps running, no record is
    // made and no lookup is started.
    provider->deliver(fix(31.1, 6));
    EXPECT_TRUE(service->locationManager()->isUpdatingLocation());
    EXPECT_EQ(service->place(), nullptr);
    provider->deliver(fix(31.2, -5)); // five seconds ahead is as stale as five behind
    EXPECT_EQ(service->place(), nullptr);
    EXPECT_EQ(provider->pendingGeocodes(), 0u);

    provider->deliver(fix(31.3, 1));
    // One fresh fix ends the run. The record already holds the position here, before the geocoder
    // has answered, so a reader can meet a place without address texts.
    EXPECT_FALSE(service->locationManager()->isUpdatingLocation());
    ASSERT_TRUE(service->place());
    ASSERT_TRUE(service->place()->location);
    EXPECT_DOUBLE_EQ(service->place()->location->coordinate.latitude, 31.3);
    ASSERT_EQ(provider->pendingGeocodes(), 1u);
    EXPECT_DOUBLE_EQ(provider->pendingGeocodeLocation()->coordinate.latitude, 31.3);

    // Some entries land under other names: SubLocality becomes locality, Thoroughfare becomes
    // street and SubThoroughfare becomes code.
    provider->answerGeocode({placemark({{"Country", "中国"},
                                        {"State", "上海市"},
                                        {"City", "上海市"},
                                        {"SubLocality", "杨浦区"},
                                        {"Thoroughfare", "国定路"},
                                        {"SubThoroughfare", "777号"}})});
    auto place = service->place();
    EXPECT_EQ(place->country, "中国");
    EXPECT_EQ(place->state, "上海市");
    EXPECT_EQ(place->city, "上海市");
    EXPECT_EQ(place->locality, "杨浦区");
    EXPECT_EQ(place->street, "国定路");
    EXPECT_EQ(place->code, "777号");

    // Updates stopped: later fixes change nothing.
    provider->deliver(fix(40, 0));
    EXPECT_DOUBLE_EQ(service->place()->location->coordinate.latitude, 31.3);
}

TEST_F(LocationServiceTest, TwoRunsShareOneRecordAndMissingEntriesBecomeNothing) {
    auto service = LocationService::sharedInstance();
    service->updateLocation();
    provider->deliver(fix(31.3, 0));
    provider->answerGeocode(
        {placemark({{"Country", "中国"}, {"City", "上海市"}, {"Thoroughfare", "国定路"}})});
    auto first = service->place();

    // The first fix stopped the manager, so a second call has to start it again.
    service->updateLocation();
    EXPECT_TRUE(service->locationManager()->isUpdatingLocation());
    provider->deliver(fix(39.9, 0));
    // The geocoder answers with its last placemark.
    provider->answerGeocode(
        {placemark({{"City", "天津市"}}), placemark({{"Country", "中国"}, {"City", "北京市"}})});
    // The record is updated in place, so a pointer taken after the first run sees the new position
    // and city. The street from the first run is cleared because the new answer has none.
    EXPECT_EQ(service->place(), first);
    EXPECT_DOUBLE_EQ(first->location->coordinate.latitude, 39.9);
    EXPECT_EQ(first->city, "北京市");
    EXPECT_EQ(first->street, std::nullopt);
    EXPECT_EQ(first->state, std::nullopt);
}

TEST_F(LocationServiceTest, AGeocodingErrorKeepsTheEarlierTexts) {
    auto service = LocationService::sharedInstance();
    service->updateLocation();
    provider->deliver(fix(31.3, 0));
    // The failed lookup costs the address texts but not the position, which was stored before it.
    provider->failGeocode(kit::Error("kCLErrorDomain", 2));
    ASSERT_TRUE(service->place());
    EXPECT_TRUE(service->place()->location);
    EXPECT_EQ(service->place()->city, std::nullopt);

    service->updateLocation();
    provider->deliver(fix(31.4, 0));
    provider->answerGeocode({placemark({{"City", "上海市"}})});
    service->updateLocation();
    provider->deliver(fix(31.5, 0));
    // After this failure the position is from the third fix and the city from the second, so the
    // two parts of a record can belong to different fixes.
    provider->failGeocode(kit::Error("kCLErrorDomain", 2));
    EXPECT_DOUBLE_EQ(service->place()->location->coordinate.latitude, 31.5);
    EXPECT_EQ(service->place()->city, "上海市");
}

TEST_F(LocationServiceTest, LocationErrorsAreIgnored) {
    auto service = LocationService::sharedInstance();
    service->updateLocation();
    // An error neither ends the run nor creates a record, so a later fix can still be taken.
    provider->fail(kit::Error("kCLErrorDomain", 1));
    EXPECT_TRUE(service->locationManager()->isUpdatingLocation());
    EXPECT_EQ(service->place(), nullptr);
}

TEST_F(LocationServiceTest, OneManagerAndPermissionOnlyFromSystemEight) {
    struct Case {
        const char* version;
        std::size_t requests;
    };
    // Version 10.3 shows that versions are compared as numbers: as text, "10.3" would sort before
    // "8.0" and permission would not be requested.
    for (const Case& c : {Case{"7.1.2", 0}, Case{"8.0", 1}, Case{"10.3", 1}}) {
        kit::Device::setSystemVersion(c.version);
        LocationService::distroyInstance();
        // The provider keeps counting across the cases, so each case compares against the count at
        // its start. Two updates must add one request at most, as they share one manager.
        auto before = provider->authorizationRequests();
        auto service = LocationService::sharedInstance();
        service->updateLocation();
        auto manager = service->locationManager();
        service->updateLocation();
        EXPECT_EQ(service->locationManager(), manager) << c.version;
        EXPECT_EQ(provider->authorizationRequests() - before, c.requests) << c.version;
    }
}

TEST_F(LocationServiceTest, TheSharedServiceIsMadeAgainAfterItIsDestroyed) {
    auto first = LocationService::sharedInstance();
    EXPECT_EQ(LocationService::sharedInstance(), first);
    first->updateLocation();
    provider->deliver(fix(31.3, 0));
    EXPECT_EQ(provider->pendingGeocodes(), 1u);

    // The weak pointer shows whether the object really goes away. The test's own reference has to
    // be released first, and the lookup still pending must not keep the service alive either.
    std::weak_ptr<LocationService> gone = first;
    first.reset();
    LocationService::distroyInstance();
    EXPECT_TRUE(gone.expired());
    // The lookup of the service that went away answers into nothing.
    provider->answerGeocode({placemark({{"City", "上海市"}})});
    auto second = LocationService::sharedInstance();
    // The new service starts empty: the late answer did not reach it, and it has no manager until
    // its first update.
    EXPECT_EQ(second->place(), nullptr);
    EXPECT_EQ(second->locationManager(), nullptr);
}

TEST_F(LocationServiceTest, TheDefaultProviderAnswersTheSettingsPlace) {
    kit::LocationProvider::install(nullptr);
    auto service = LocationService::sharedInstance();
    service->updateLocation();
    // With the default provider the test delivers nothing itself, so the pending work has to run
    // before a place can be expected.
    kit::testing::runUntilIdle();
    ASSERT_TRUE(service->place());
    EXPECT_DOUBLE_EQ(service->place()->location->coordinate.latitude, 31.2304);
    EXPECT_EQ(service->place()->city, "上海市");
    EXPECT_EQ(service->place()->street, std::nullopt);
}

} // namespace
