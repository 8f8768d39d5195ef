/*
 * Gets one fresh position and looks up its address. updateLocation starts the manager,
 * didUpdateToLocation takes the first fresh fix, stops the updates and asks the geocoder, and the
 * reply fills the shared place record. The manager, the geocoder and the record are kept and
 * reused by later updates.
 */
#include "CoreLib/LocationService.h"

#include "kit/foundation/Device.h"
#include "kit/foundation/SharedInstance.h"
#include "kit/foundation/Value.h"
#include "kit/foundation/WeakBind.h"

#include <cmath>

namespace pellak {

namespace {

std::optional<std::string> entry(const kit::Dictionary& address, const char* key) {
    return address.get(key).optionalText();
}

} // namespace

std::shared_ptr<LocationService> LocationService::sharedInstance() {
    return kit::sharedInstanceOf<LocationService>().get([] { return kit::create<LocationService>(); });
}

void LocationService::distroyInstance() {
    kit::sharedInstanceOf<LocationService>().reset();
}

LocationService::~LocationService() {
    // Ends work still running for this service: position updates and a pending address lookup.
    if (locationManager_) {
        locationManager_->stopUpdatingLocation();
    }
    if (geocoder_) {
        geocoder_->cancelGeocode();
    }
}

void LocationService::updateLocation() {
    if (!locationManager_) {
        locationManager_ = kit::create<kit::LocationManager>();
        // The delegate comes from the object's own weak pointer, so the service must be owned by a
        // shared pointer, as sharedInstance makes it.
        locationManager_->delegate = std::dynamic_pointer_cast<LocationService>(weak_from_this().lock());
        locationManager_->desiredAccuracy = kit::LocationAccuracyHundredMeters;
        locationManager_->distanceFilter = 100;
        // Compared as a number, since as text "10" would sort before "8".
        if (kit::Value(kit::Device::systemVersion()).floatValue() >= 8) {
            locationManager_->requestWhenInUseAuthorization();
        }
    }
    locationManager_->startUpdatingLocation();
}

void LocationService::didUpdateToLocation(kit::LocationManager& manager, const kit::Location& newLocation,
                                          const std::optional<kit::Location>&) {
    const double age = newLocation.timestamp.timeIntervalSinceNow();
    // The age is negative for a past fix: -2 passes, -7 and +7 do not. The negated test also turns
    // away an age that is not a number.
    if (!(std::fabs(age) < kFreshFixSeconds)) {
        return; // a cached or future fix; keep updating
    }
    manager.stopUpdatingLocation();

    if (!place_) {
        place_ = std::make_shared<MyPlace>();
    }
    // The position is stored at once; the address texts follow when the lookup replies.
    place_->location = newLocation;

    if (!geocoder_) {
        geocoder_ = kit::create<kit::Geocoder>();
    }
    // Bound weakly to the record, so a pending lookup does not keep it alive.
    geocoder_->reverseGeocodeLocation(
        newLocation, kit::weakly(place_, [](MyPlace& place, const std::vector<kit::Placemark>& placemarks,
                                            const std::optional<kit::Error>& error) {
            if (error) {
                return;
            }
            // The last placemark is the answer; no placemark at all clears the address.
            const kit::Dictionary address =
                placemarks.empty() ? kit::Dictionary() : placemarks.back().addressDictionary;
            place.country = entry(address, "Country");
            place.state = entry(address, "State");
            place.city = entry(address, "City");
            place.locality = entry(address, "SubLocality");
            place.street = entry(address, "Thoroughfare");
            place.code = entry(address, "SubThoroughfare");
        }));
}

} // namespace pellak
