#pragma once
// Values a screen keeps between launches under fixed keys: the last login's phone number and
// avatar, a logged-out flag, two per-version launch markers, a session token, a card's serial
// number and PIN, and the last stations and contact of a ticket form. Each write is flushed at
// once; a value never written reads as none (flags: false).
//
// The token and the card pair are secrets: they keep their keys but live in kit::SecureStore,
// never in the user defaults. Writing one also drops any copy left under its key in the defaults.
//
// "No value" is none or the null marker: setting it removes the key. The pair setters store both
// values or, when either is missing, remove the pair (never half of it).

#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/Value.h"

namespace pellak::UserInfo {

inline constexpr const char* kLastPhone = "LastPhone";
inline constexpr const char* kLastAvatar = "LastAvatar";
inline constexpr const char* kIsLogout = "IsLogout";
inline constexpr const char* kUserKeyFirstLoad = "UserKey_FirstLoad";
inline constexpr const char* kUserKeyDidLoadApp = "UserKey_DidLoadApp";
inline constexpr const char* kUserKeyToken = "UserKey_Token";
inline constexpr const char* kUserKeySDPin = "UserKey_SDPin";
inline constexpr const char* kCardCSN = "cardCSN";
inline constexpr const char* kCardPIN = "cardPIN";
inline constexpr const char* kUserKeyTTStation = "UserKey_TT_Station";
inline constexpr const char* kOrigin = "Origin";
inline constexpr const char* kTarget = "Target";
inline constexpr const char* kUserKeyTTContact = "UserKey_TT_Contact";
inline constexpr const char* kName = "Name";
inline constexpr const char* kPhone = "Phone";

void setLastPhone(kit::UserDefaults& defaults, const kit::Value& phone);
kit::Value lastPhone(const kit::UserDefaults& defaults);
void setLastAvatar(kit::UserDefaults& defaults, const kit::Value& avatar);
kit::Value lastLastAvatar(const kit::UserDefaults& defaults);

void setLogout(kit::UserDefaults& defaults, bool logout);
bool isLogout(const kit::UserDefaults& defaults);

// The first load of a version lasts until setFirstLoad(false) records the current app version;
// setFirstLoad(true) forgets it.
void setFirstLoad(kit::UserDefaults& defaults, bool firstLoad);
bool isFirstLoad(const kit::UserDefaults& defaults);
// setDidLoadApp(true) records the current app version; isDidLoadApp is true only while that is
// the version running.
void setDidLoadApp(kit::UserDefaults& defaults, bool didLoad);
bool isDidLoadApp(const kit::UserDefaults& defaults);

// Secrets (kept in kit::SecureStore::standard()).
void setToken(kit::UserDefaults& defaults, const kit::Value& token);
kit::Value getToken(const kit::UserDefaults& defaults);
void setCardCSN(kit::UserDefaults& defaults, const kit::Value& cardCSN, const kit::Value& cardPIN);
kit::Value getCardCSN(const kit::UserDefaults& defaults);
kit::Value getCardPIN(const kit::UserDefaults& defaults);

void setTTLastOrigin(kit::UserDefaults& defaults, const kit::Value& origin, const kit::Value& target);
kit::Value getTTOrigin(const kit::UserDefaults& defaults);
kit::Value getTTTarget(const kit::UserDefaults& defaults);
void setTTContactName(kit::UserDefaults& defaults, const kit::Value& name, const kit::Value& phone);
kit::Value getTTContactName(const kit::UserDefaults& defaults);
kit::Value getTTContactPhone(const kit::UserDefaults& defaults);

} // namespace pellak::UserInfo
