#pragma once
// LocationService: takes one fresh position fix and turns it, through reverse geocoding, into the
// place record MyPlace. The local map page calls updateLocation before it opens; the record is
// filled for whoever reads place() later.
//
// Idle -> updating (updateLocation) -> geocoding (the first fix less than 5 s away from now;
// updates stop) -> idle with a filled record. A new updateLocation starts again and the next
// accepted fix overwrites the same record. Location errors are ignored (updates go on); a
// geocoding error leaves the address texts as they were. Main thread only.

#include "kit/foundation/Object.h"
#include "kit/services/Location.h"

#include <memory>
#include <optional>
#include <string>

namespace pellak {

// The place of the last accepted fix. Address fields are nothing where the lookup had no entry.
struct MyPlace {
    std::optional<kit::Location> location;
    std::optional<std::string> country;  // "Country"
    std::optional<std::string> state;    // "State" (province)
    std::optional<std::string> city;     // "City"
    std::optional<std::string> locality; // "SubLocality" (district)
    std::optional<std::string> street;   // "Thoroughfare"
    std::optional<std::string> code;     // "SubThoroughfare" (house number)
};

class LocationService : public kit::Object, public kit::LocationManagerDelegate {
public:
    // Fixes further than this from now (either way) are stale and ignored.
    static constexpr double kFreshFixSeconds = 5;

    // The process-wide service, made on first use (safe from any thread).
    static std::shared_ptr<LocationService> sharedInstance();
    // Forgets the process-wide service; the next sharedInstance() makes a new one.
    static void distroyInstance();

    ~LocationService() override;

    // Makes and configures the location manager on first use (hundred-metre accuracy, 100 m
    // distance filter, the in-use permission asked on systems 8 and later), then starts updates,
    // also when they already run.
    void updateLocation();
    // The record of the last accepted fix; nothing before the first.
    std::shared_ptr<const MyPlace> place() const { return place_; }

    const std::shared_ptr<kit::LocationManager>& locationManager() const { return locationManager_; }
    void setLocationManager(std::shared_ptr<kit::LocationManager> manager) {
        locationManager_ = std::move(manager);
    }
    const std::shared_ptr<kit::Geocoder>& geocoder() const { return geocoder_; }
    void setGeocoder(std::shared_ptr<kit::Geocoder> geocoder) { geocoder_ = std::move(geocoder); }

    void didUpdateToLocation(kit::LocationManager& manager, const kit::Location& newLocation,
                             const std::optional<kit::Location>& oldLocation) override;
    void didFailWithError(kit::LocationManager&, const kit::Error&) override {}

private:
    std::shared_ptr<kit::LocationManager> locationManager_;
    std::shared_ptr<kit::Geocoder> geocoder_;
    std::shared_ptr<MyPlace> place_;
};

} // namespace pellak
