/*
 * Carries fixes, errors and placemarks from the installed LocationProvider to managers and
 * geocoders. A manager asks the current provider to start, and the provider calls back into
 * deliverLocation or deliverError, which pass the news to the delegate only while the manager is
 * updating. A geocoder owns its running request and lends it to the provider weakly, so dropping
 * the request is what cancels a lookup. Of the two providers here, one answers from settings on a
 * later turn of the main run loop and the other queues lookups until told to answer. The lock
 * covers only the installed provider's pointer.
 */
#include "kit/services/Location.h"

#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Mutex.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/WeakBind.h"

#include <utility>

namespace kit {

// ---- LocationManager

LocationManager::~LocationManager() = default;

void LocationManager::requestWhenInUseAuthorization() {
    LocationProvider::current()->requestWhenInUseAuthorization();
}

void LocationManager::startUpdatingLocation() {
    // Set before the provider is called, because a provider may deliver at once and
    // deliverLocation drops what comes while this is false.
    updating_ = true;
    // Providers are handed a shared pointer to keep weakly; a manager with no shared owner yields
    // null here and the provider is never told of it.
    auto self = std::dynamic_pointer_cast<LocationManager>(weak_from_this().lock());
    if (self) {
        LocationProvider::current()->startUpdating(self);
    }
}

void LocationManager::stopUpdatingLocation() {
    // The provider is not told: a fix already on its way still arrives and is dropped by the
    // deliver methods. The last fix stays, and becomes the old location of the first fix after a
    // restart.
    updating_ = false;
}

void LocationManager::deliverLocation(const Location& location) {
    if (!updating_) {
        return;
    }
    // Saved before the overwrite, so the delegate gets both fixes, while location() asked from
    // inside the callback already gives the new one.
    std::optional<Location> previous = location_;
    location_ = location;
    if (auto receiver = delegate.lock()) {
        receiver->didUpdateToLocation(*this, location, previous);
    }
}

void LocationManager::deliverError(const Error& error) {
    if (!updating_) {
        return;
    }
    if (auto receiver = delegate.lock()) {
        receiver->didFailWithError(*this, error);
    }
}

// ---- Geocoder

struct Geocoder::Request {
    // A plain pointer is enough: the geocoder holds the request and drops it in its destructor,
    // after which the weak callback no longer reaches it.
    Geocoder* owner = nullptr;
    Completion completion;
};

Geocoder::~Geocoder() {
    cancelGeocode();
}

void Geocoder::reverseGeocodeLocation(const Location& location, Completion completion) {
    cancelGeocode();
    auto request = std::make_shared<Request>();
    request->owner = this;
    request->completion = std::move(completion);
    // Stored before the provider is asked, since the provider may answer at once and the callback
    // clears this field.
    request_ = request;
    LocationProvider::current()->reverseGeocode(
        location, kit::weakly(request, [](Request& request, const std::vector<Placemark>& placemarks,
                                          const std::optional<Error>& error) {
            // The completion is taken out and the request cleared before the call, so the
            // completion may start another lookup on the same geocoder; clearing afterwards would
            // cancel that new one.
            Completion completion = std::move(request.completion);
            request.owner->request_.reset();
            if (completion) {
                completion(placemarks, error);
            }
        }));
}

void Geocoder::cancelGeocode() {
    request_.reset();
}

// ---- LocationProvider

namespace {

struct Installed {
    Mutex mutex;
    std::shared_ptr<LocationProvider> provider KIT_GUARDED_BY(mutex);
};

Installed& installed() {
    static Installed* shared = new Installed; // never destroyed: used until exit
    return *shared;
}

// Only a missing key takes the fallback; a latitude set to 0 is used as 0.
double settingOr(const char* key, double fallback) {
    const Value value = Settings::shared().value(key);
    return value.isNil() ? fallback : value.doubleValue();
}

void copySetting(Dictionary& address, const char* key, const char* entry, const char* fallback) {
    const Value value = Settings::shared().value(key);
    if (!value.isNil()) {
        address.set(entry, Settings::shared().text(key));
    } else if (fallback != nullptr) {
        address.set(entry, fallback);
    }
}

} // namespace

std::shared_ptr<LocationProvider> LocationProvider::current() {
    auto& state = installed();
    MutexLock lock(state.mutex);
    if (!state.provider) {
        // Made on first need and then shared by later calls. Callers get their own shared pointer
        // and use it after the lock is released, so a provider may be replaced while one of its
        // calls runs.
        static const auto fallback = std::make_shared<SettingsLocationProvider>();
        return fallback;
    }
    return state.provider;
}

// Changes only who is asked from now on: managers already updating stay with the old provider
// until they start again.
void LocationProvider::install(std::shared_ptr<LocationProvider> provider) {
    auto& state = installed();
    MutexLock lock(state.mutex);
    state.provider = std::move(provider);
}

// ---- SettingsLocationProvider

Location SettingsLocationProvider::fixedLocation() {
    Location location;
    location.coordinate.latitude = settingOr(kLatitudeKey, 31.2304);
    location.coordinate.longitude = settingOr(kLongitudeKey, 121.4737);
    location.horizontalAccuracy = LocationAccuracyHundredMeters;
    location.timestamp = Date::now();
    return location;
}

Placemark SettingsLocationProvider::fixedPlacemark(const Location& location) {
    Placemark placemark;
    placemark.location = location;
    copySetting(placemark.addressDictionary, kCountryKey, "Country", "中国");
    copySetting(placemark.addressDictionary, kStateKey, "State", "上海市");
    copySetting(placemark.addressDictionary, kCityKey, "City", "上海市");
    copySetting(placemark.addressDictionary, kSubLocalityKey, "SubLocality", nullptr);
    copySetting(placemark.addressDictionary, kThoroughfareKey, "Thoroughfare", nullptr);
    copySetting(placemark.addressDictionary, kSubThoroughfareKey, "SubThoroughfare", nullptr);
    return placemark;
}

void SettingsLocationProvider::startUpdating(const std::shared_ptr<LocationManager>& manager) {
    // Gives one fix for each start, not a stream. The settings are read when the block runs, and a
    // manager freed or stopped before then gets nothing.
    dispatch::main(
        kit::weakly(manager, [](LocationManager& manager) { manager.deliverLocation(fixedLocation()); }));
}

void SettingsLocationProvider::reverseGeocode(const Location& location, Geocoder::Completion completion) {
    dispatch::main([location, completion = std::move(completion)] {
        if (completion) {
            completion({fixedPlacemark(location)}, std::nullopt);
        }
    });
}

// ---- ManualLocationProvider

void ManualLocationProvider::startUpdating(const std::shared_ptr<LocationManager>& manager) {
    ++startCount_;
    // A second start counts in startCount_ but must not list the manager twice, or each fix would
    // reach it twice.
    for (const auto& known : managers_) {
        if (known.lock() == manager) {
            return;
        }
    }
    managers_.push_back(manager);
}

// Returns strong pointers in a list of its own, so managers stay alive during delivery and a
// delegate may start others without upsetting the loop. One stopped midway is still visited, but
// ignores the call.
std::vector<std::shared_ptr<LocationManager>> ManualLocationProvider::updatingManagers() const {
    std::vector<std::shared_ptr<LocationManager>> updating;
    for (const auto& known : managers_) {
        auto manager = known.lock();
        if (manager && manager->isUpdatingLocation()) {
            updating.push_back(std::move(manager));
        }
    }
    return updating;
}

void ManualLocationProvider::deliver(const Location& location) {
    for (const auto& manager : updatingManagers()) {
        manager->deliverLocation(location);
    }
}

void ManualLocationProvider::fail(const Error& error) {
    for (const auto& manager : updatingManagers()) {
        manager->deliverError(error);
    }
}

void ManualLocationProvider::reverseGeocode(const Location& location, Geocoder::Completion completion) {
    // A lookup cancelled by its geocoder stays queued and still uses up one answer, which then
    // reaches nobody.
    geocodes_.push_back({location, std::move(completion)});
}

std::optional<Location> ManualLocationProvider::pendingGeocodeLocation() const {
    if (geocodes_.empty()) {
        return std::nullopt;
    }
    return geocodes_.front().location;
}

void ManualLocationProvider::answerGeocode(const std::vector<Placemark>& placemarks) {
    if (geocodes_.empty()) {
        return;
    }
    // Taken out and erased before the call, because the completion may start another lookup and so
    // grow geocodes_. With A and B waiting, A is answered and B becomes the oldest.
    Geocoder::Completion completion = std::move(geocodes_.front().completion);
    geocodes_.erase(geocodes_.begin());
    if (completion) {
        completion(placemarks, std::nullopt);
    }
}

void ManualLocationProvider::failGeocode(const Error& error) {
    if (geocodes_.empty()) {
        return;
    }
    Geocoder::Completion completion = std::move(geocodes_.front().completion);
    geocodes_.erase(geocodes_.begin());
    if (completion) {
        completion({}, error);
    }
}

} // namespace kit
