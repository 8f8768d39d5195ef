#pragma once
// Names of the notifications and user-defaults keys the account screens share with the rest of
// the app.

namespace pellak::account {

// Posted after the nickname or the phone number changed; both profile hooks observe this one name.
inline constexpr const char* kUpdateNickNameStringNotification = "UpdateNickNameStringNotification";
inline constexpr const char* kUpdateUserHeadImageNotification = "UpdateUserHeadImageNotification";
inline constexpr const char* kBingEduSuccessNotify = "BingEduSuccessNotify";
inline constexpr const char* kThemeDidChangeNotification = "ThemeDidChangeNotification";
// Blacklist changes made in the private chat. Their user info carries "blackId" (the new
// blacklist record) and "userId" (whose entry changed): a page applies only its own user's change.
inline constexpr const char* kAddBlackNameNotification = "AddBlackNameNotification";
inline constexpr const char* kDeleteBlackNameNotification = "DeleteBlackNameNotification";
inline constexpr const char* kBlackIdKey = "blackId";
inline constexpr const char* kBlackUserIdKey = "userId";

inline constexpr const char* kSavedText = "保存成功";

} // namespace pellak::account
