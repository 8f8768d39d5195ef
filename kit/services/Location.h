#pragma once
// Location and reverse geocoding, as the phone's location service offers them: a LocationManager
// delivers position fixes to its delegate while it is updating, a Geocoder turns a position into
// placemarks (an address dictionary under the platform's keys "Country", "State", "City",
// "SubLocality", "Thoroughfare", "SubThoroughfare").
//
// Linux has no position source, so fixes and addresses come from the installed LocationProvider:
//  - the default answers one fixed place from kit::Settings each time updates start: a fix at
//    "LocationLatitude" / "LocationLongitude" (default 31.2304, 121.4737), stamped now, on the
//    main run loop's next turn; reverse geocoding answers, also on the next turn, one placemark
//    whose entries come from "LocationCountry" (default "中国"), "LocationState" (default
//    "上海市"), "LocationCity" (default "上海市"), "LocationSubLocality", "LocationThoroughfare"
//    and "LocationSubThoroughfare" (no entry unless set);
//  - ManualLocationProvider (tests) delivers what the test tells it, when it tells it, and
//    counts permission requests.
// Everything runs on the main thread.

#include "kit/foundation/Date.h"
#include "kit/foundation/Error.h"
#include "kit/foundation/Object.h"
#include "kit/foundation/Value.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kit {

struct LocationCoordinate {
    double latitude = 0;
    double longitude = 0;
    bool operator==(const LocationCoordinate&) const = default;
};

// One position fix.
struct Location {
    LocationCoordinate coordinate;
    double horizontalAccuracy = 0; // metres
    Date timestamp;
    bool operator==(const Location&) const = default;
};

// Accuracy classes and the "no filter" distance, in metres, as the platform defines them.
inline constexpr double LocationAccuracyBest = -1;
inline constexpr double LocationAccuracyNearestTenMeters = 10;
inline constexpr double LocationAccuracyHundredMeters = 100;
inline constexpr double LocationAccuracyKilometer = 1000;
inline constexpr double DistanceFilterNone = -1;

struct Placemark {
    Location location;
    Dictionary addressDictionary;
};

class LocationManager;

class LocationManagerDelegate {
public:
    virtual ~LocationManagerDelegate() = default;
    // A new fix; oldLocation is the fix delivered before it to this manager, if any.
    virtual void didUpdateToLocation(LocationManager&, const Location& /*newLocation*/,
                                     const std::optional<Location>& /*oldLocation*/) {}
    virtual void didFailWithError(LocationManager&, const Error&) {}
};

class LocationManager : public Object {
public:
    ~LocationManager() override;

    std::weak_ptr<LocationManagerDelegate> delegate;
    double desiredAccuracy = LocationAccuracyBest;
    double distanceFilter = DistanceFilterNone;

    // Asks for permission to locate while the app is in use (the provider records it).
    void requestWhenInUseAuthorization();
    // Starts updates (again, when they already run). The manager must be made with kit::create.
    void startUpdatingLocation();
    void stopUpdatingLocation();
    bool isUpdatingLocation() const { return updating_; }
    // The last fix delivered, if any.
    const std::optional<Location>& location() const { return location_; }

    // Used by providers: hand a fix or an error to the delegate; ignored while not updating.
    void deliverLocation(const Location& location);
    void deliverError(const Error& error);

private:
    bool updating_ = false;
    std::optional<Location> location_;
};

class Geocoder : public Object {
public:
    // Placemarks (possibly none) or an error; called on the main thread.
    using Completion = std::function<void(const std::vector<Placemark>&, const std::optional<Error>&)>;

    ~Geocoder() override;

    // Starts a lookup; one still running is cancelled first (its completion never runs).
    void reverseGeocodeLocation(const Location& location, Completion completion);
    // The running lookup's completion will not run.
    void cancelGeocode();

private:
    struct Request;
    std::shared_ptr<Request> request_;
};

class LocationProvider {
public:
    virtual ~LocationProvider() = default;

    // The installed provider, else the settings provider.
    static std::shared_ptr<LocationProvider> current();
    // Installs a provider for the process; null goes back to the default.
    static void install(std::shared_ptr<LocationProvider> provider);

    virtual void requestWhenInUseAuthorization() {}
    // A manager started updating; deliver fixes through manager->deliverLocation.
    virtual void startUpdating(const std::shared_ptr<LocationManager>& manager) = 0;
    // Answer once through completion (on the main thread, any time later or at once).
    virtual void reverseGeocode(const Location& location, Geocoder::Completion completion) = 0;
};

// The default: a fixed place from kit::Settings (keys and defaults above).
class SettingsLocationProvider : public LocationProvider {
public:
    static constexpr const char* kLatitudeKey = "LocationLatitude";
    static constexpr const char* kLongitudeKey = "LocationLongitude";
    static constexpr const char* kCountryKey = "LocationCountry";
    static constexpr const char* kStateKey = "LocationState";
    static constexpr const char* kCityKey = "LocationCity";
    static constexpr const char* kSubLocalityKey = "LocationSubLocality";
    static constexpr const char* kThoroughfareKey = "LocationThoroughfare";
    static constexpr const char* kSubThoroughfareKey = "LocationSubThoroughfare";

    // The fixed place now: its fix (stamped now) and its placemark.
    static Location fixedLocation();
    static Placemark fixedPlacemark(const Location& location);

    void startUpdating(const std::shared_ptr<LocationManager>& manager) override;
    void reverseGeocode(const Location& location, Geocoder::Completion completion) override;
};

// The test double: nothing happens until the test says so.
class ManualLocationProvider : public LocationProvider {
public:
    void requestWhenInUseAuthorization() override { ++authorizationRequests_; }
    void startUpdating(const std::shared_ptr<LocationManager>& manager) override;
    void reverseGeocode(const Location& location, Geocoder::Completion completion) override;

    std::size_t authorizationRequests() const { return authorizationRequests_; }
    // How many times managers started updating.
    std::size_t startCount() const { return startCount_; }
    // Hands the fix (or error) to every manager that is updating now.
    void deliver(const Location& location);
    void fail(const Error& error);

    // Lookups waiting for an answer, oldest first.
    std::size_t pendingGeocodes() const { return geocodes_.size(); }
    std::optional<Location> pendingGeocodeLocation() const;
    // Answers the oldest waiting lookup (nothing when none waits).
    void answerGeocode(const std::vector<Placemark>& placemarks);
    void failGeocode(const Error& error);

private:
    struct PendingGeocode {
        Location location;
        Geocoder::Completion completion;
    };
    std::vector<std::shared_ptr<LocationManager>> updatingManagers() const;

    std::size_t authorizationRequests_ = 0;
    std::size_t startCount_ = 0;
    std::vector<std::weak_ptr<LocationManager>> managers_;
    std::vector<PendingGeocode> geocodes_;
};

} // namespace kit
