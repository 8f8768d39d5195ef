/*
 * Keeps a user's values under fixed keys, the plain ones in the caller's defaults and the secrets
 * in the secure store. Single values go through setOrRemove and pairs through setPair; both take a
 * kit::ValueStore, so the same code serves either store. The two launch markers hold an app
 * version and not a flag, and are compared with the running version on each read.
 */
#include "CoreLib/UserDefaults+UserInfo.h"

#include "CoreLib/XTSystem.h"

#include "kit/foundation/SecureStore.h"

namespace pellak::UserInfo {

namespace {

void setOrRemove(kit::ValueStore& store, const char* key, const kit::Value& value) {
    // isNil covers none and the null marker alike; isNone, used by the readers below, covers none
    // alone.
    if (value.isNil()) {
        store.removeObjectForKey(key);
    } else {
        store.setObject(value, key);
    }
    store.synchronize();
}

void setPair(kit::ValueStore& store, const char* key, const char* firstKey, const kit::Value& first,
             const char* secondKey, const kit::Value& second) {
    if (first.isNil() || second.isNil()) {
        // Never leave half of an earlier pair behind.
        store.removeObjectForKey(key);
    } else {
        // Both values go under one key in one write, so a new pair replaces the old one as a
        // whole.
        store.setObject(kit::Dictionary{{firstKey, first}, {secondKey, second}}, key);
    }
    store.synchronize();
}

kit::Value pairEntry(const kit::ValueStore& store, const char* key, const char* entryKey) {
    auto pair = store.dictionaryForKey(key);
    // Without a stored pair, either entry reads as none.
    return pair ? pair->get(entryKey) : kit::Value();
}

// A secret written anywhere but the secure store must not survive the write of its new value.
void dropClearCopy(kit::UserDefaults& defaults, const char* key) {
    // Looking first saves the removal and the flush when no such copy exists.
    if (!defaults.objectForKey(key).isNone()) {
        defaults.removeObjectForKey(key);
        defaults.synchronize();
    }
}

// None when the app version is unknown. A marker setter given none removes its key, and the
// readers then answer "first load" and "not loaded".
kit::Value currentVersion() {
    auto version = XTSystem::appVersion();
    return version ? kit::Value(*version) : kit::Value();
}

} // namespace

void setLastPhone(kit::UserDefaults& defaults, const kit::Value& phone) {
    setOrRemove(defaults, kLastPhone, phone);
}
kit::Value lastPhone(const kit::UserDefaults& defaults) {
    return defaults.objectForKey(kLastPhone);
}
void setLastAvatar(kit::UserDefaults& defaults, const kit::Value& avatar) {
    setOrRemove(defaults, kLastAvatar, avatar);
}
kit::Value lastLastAvatar(const kit::UserDefaults& defaults) {
    return defaults.objectForKey(kLastAvatar);
}

void setLogout(kit::UserDefaults& defaults, bool logout) {
    defaults.setBool(logout, kIsLogout);
    defaults.synchronize();
}
bool isLogout(const kit::UserDefaults& defaults) {
    return defaults.boolForKey(kIsLogout);
}

// The flag is stored inverted: false records the version, true removes it. After
// setFirstLoad(false) in version 1.2, isFirstLoad stays false until another version runs.
void setFirstLoad(kit::UserDefaults& defaults, bool firstLoad) {
    setOrRemove(defaults, kUserKeyFirstLoad, firstLoad ? kit::Value() : currentVersion());
}

bool isFirstLoad(const kit::UserDefaults& defaults) {
    auto stored = defaults.objectForKey(kUserKeyFirstLoad);
    auto version = currentVersion();
    // Only equality counts, so going back to an older version is a first load too.
    return stored.isNone() || version.isNone() || !stored.isEqual(version);
}

void setDidLoadApp(kit::UserDefaults& defaults, bool didLoad) {
    setOrRemove(defaults, kUserKeyDidLoadApp, didLoad ? currentVersion() : kit::Value());
}

// The opposite test to isFirstLoad, but on a key of its own: setting one marker does not change
// the other.
bool isDidLoadApp(const kit::UserDefaults& defaults) {
    auto stored = defaults.objectForKey(kUserKeyDidLoadApp);
    auto version = currentVersion();
    return !stored.isNone() && !version.isNone() && stored.isEqual(version);
}

void setToken(kit::UserDefaults& defaults, const kit::Value& token) {
    setOrRemove(kit::SecureStore::standard(), kUserKeyToken, token);
    // Runs after the secure write, so the new token is already handed over when the old copy goes.
    // It also runs when the token is removed, which clears both places.
    dropClearCopy(defaults, kUserKeyToken);
}

// The parameter keeps the form of the other getters; the value comes from the secure store alone.
kit::Value getToken(const kit::UserDefaults&) {
    return kit::SecureStore::standard().objectForKey(kUserKeyToken);
}

void setCardCSN(kit::UserDefaults& defaults, const kit::Value& cardCSN, const kit::Value& cardPIN) {
    // If either the serial number or the PIN is missing, setPair removes the stored pair, and the
    // defaults are still cleared below.
    setPair(kit::SecureStore::standard(), kUserKeySDPin, kCardCSN, cardCSN, kCardPIN, cardPIN);
    dropClearCopy(defaults, kUserKeySDPin);
}

kit::Value getCardCSN(const kit::UserDefaults&) {
    return pairEntry(kit::SecureStore::standard(), kUserKeySDPin, kCardCSN);
}

kit::Value getCardPIN(const kit::UserDefaults&) {
    return pairEntry(kit::SecureStore::standard(), kUserKeySDPin, kCardPIN);
}

// Passing only one station forgets both, so a caller changing one must pass the other again.
void setTTLastOrigin(kit::UserDefaults& defaults, const kit::Value& origin, const kit::Value& target) {
    setPair(defaults, kUserKeyTTStation, kOrigin, origin, kTarget, target);
}
kit::Value getTTOrigin(const kit::UserDefaults& defaults) {
    return pairEntry(defaults, kUserKeyTTStation, kOrigin);
}
kit::Value getTTTarget(const kit::UserDefaults& defaults) {
    return pairEntry(defaults, kUserKeyTTStation, kTarget);
}

// Name and phone follow the same rule as the stations: one without the other removes the contact.
void setTTContactName(kit::UserDefaults& defaults, const kit::Value& name, const kit::Value& phone) {
    setPair(defaults, kUserKeyTTContact, kName, name, kPhone, phone);
}
kit::Value getTTContactName(const kit::UserDefaults& defaults) {
    return pairEntry(defaults, kUserKeyTTContact, kName);
}
kit::Value getTTContactPhone(const kit::UserDefaults& defaults) {
    return pairEntry(defaults, kUserKeyTTContact, kPhone);
}

} // namespace pellak::UserInfo
