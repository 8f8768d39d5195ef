#pragma once
// The signed-in user: the session keys a successful login, registration or user-information
// refresh writes from the reply's account record ("data"). A user counts as signed in while
// "userIdNumber" holds a non-empty text.
//
// The passwords ("password", "userNewStudyPassword", "userOldStudyPassword") are secrets: they
// keep their keys but live in the secure store, never in the user defaults.

#include "kit/foundation/Value.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pellak {

class LoginSession {
public:
    LoginSession() = delete;

    static constexpr const char* kPassword = "password";
    static constexpr const char* kUserIdNumber = "userIdNumber";
    static constexpr const char* kSystem = "system";
    static constexpr const char* kHeadImg = "headImg";
    static constexpr const char* kUserType = "userType";
    static constexpr const char* kUserSchoolId = "userSchoolId";
    static constexpr const char* kUserNewStudyNumber = "userNewStudyNumber";
    static constexpr const char* kUserNewStudyPassword = "userNewStudyPassword";
    static constexpr const char* kUserOldStudyNumber = "userOldStudyNumber";
    static constexpr const char* kUserOldStudyPassword = "userOldStudyPassword";
    static constexpr const char* kAdmin = "admin";
    static constexpr const char* kUserLevel = "userLevel";
    static constexpr const char* kUserVisible = "userVisible";
    static constexpr const char* kNotAdmin = "NotAdmin";
    static constexpr const char* kNoEduBindingToast = "您没有绑定教务系统，请到设置中去绑定";
    static constexpr const char* kAutoLogin = "autoLogin";
    static constexpr const char* kIsFirstReturn = "isFirstReturn";
    static constexpr const char* kLoginOutNotify = "LoginOutNotify";
    // Posted once a login from the login screen shown over the app has stored the new user: what
    // a screen still open fetched for the user before (and the logout let go) it fetches again.
    static constexpr const char* kLoginInNotify = "LoginInNotify";

    // Holds the writes of one login, registration or refresh together while it lives: the object
    // store's changes commit as one transaction, and the secure store and the user defaults each
    // write their file once. They are written when it ends, the user defaults last: a process
    // that dies before then leaves every file as it was (their last-good copies too), and one
    // that dies between the writes leaves the previous session, never a signed-in record whose
    // secrets or school data were not written. Scopes nest; the outermost one writes.
    class WriteBatch {
    public:
        WriteBatch();
        ~WriteBatch();
        WriteBatch(const WriteBatch&) = delete;
        WriteBatch& operator=(const WriteBatch&) = delete;

    private:
        struct Held;
        std::unique_ptr<Held> held_;
    };

    // Writes the session keys from the reply's "data" (the caller has checked the envelope): the
    // user's record, the school configuration of "mainConfig" (under the new school), the
    // privilege record and the academic-system accounts; reminds a student without a bound
    // academic-system account; then flushes the user defaults.
    //
    // A reply without an account record or without a user id writes nothing and answers false:
    // storing "(null)" as the user id would count as signed in.
    static bool dealLoginAndResisterResult(const kit::Value& reply,
                                           const std::optional<std::string>& password);
    // Whether the reply's "data" is an account record dealLoginAndResisterResult writes: a
    // dictionary with a user id that prints as something, every kept value within bounds.
    static bool isAccountRecord(const kit::Value& data);
    // dealLoginAndResisterResult for a record isAccountRecord has accepted (the login checks it
    // before it writes anything else of the reply).
    static void storeAccountRecord(const kit::Value& data, const std::optional<std::string>& password);
    // Whether every value of the record that the session keeps (its texts, ids and addresses, the
    // admin keys, the academic-system accounts) fits the user defaults (PortAPI::keepable). A
    // record that does not is written nowhere: the operation that brought it fails.
    static bool keepsWithinBounds(const kit::Value& data);

    // "admin" (or "NotAdmin"), "userLevel" and "userVisible" of a login or registration, flushed.
    static void storeAdminKeys(const kit::Value& data);

    // The signed-in user's password, as typed at login.
    static std::optional<std::string> password();

    // Whether someone is signed in: "userIdNumber" holds a non-empty text.
    static bool isSignedIn();

    // Ends the session: posts "LoginOutNotify" while the record is still there, lets every
    // per-user cache go (the registered cleaners with the user id, the pages' data, the picture
    // cache, the server countdowns, the user-centre summary), removes the session keys and the per-user keys
    // (logoutRemovedKeys), sets "autoLogin" to YES and "isFirstReturn" to NO, flushes, and stops remote
    // notifications.
    static void extiLogin();

    // The user-defaults keys logout removes (secrets among them are removed from the secure store
    // too), in the order they go.
    static const std::vector<std::string>& logoutRemovedKeys();

    // A per-user cache kept outside the user defaults registers here to be emptied at logout; it
    // is handed the id of the user signing out. Cleaners run in the order they were added.
    using LogoutCleaner = std::function<void(const std::string& userId)>;
    static void addLogoutCleaner(LogoutCleaner cleaner);
    // Forgets the registered cleaners (tests).
    static void resetLogoutCleaners();

    // Asks for remote notifications again after a login (logout stops them).
    static void registerForRemoteNotifications();
};

} // namespace pellak
