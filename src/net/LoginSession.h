#pragma once
// The signed-in user: the session keys a successful login, registration or user-information
// refresh writes from the reply's account record ("data"). A user counts as signed in while
// "userIdNumber" holds a non-empty text.
//
// The passwords ("password", "userNewStudyPassword", "userOldStudyPassword") are secrets: they
// keep their keys but live in the secure store, never in the user defaults.

#include "kit/foundation/Value.h"

#include <optional>
#include <string>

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

    // Writes the session keys from the reply's "data" (the caller has checked the envelope): the
    // user's record, the school configuration of "mainConfig" (under the new school), the
    // privilege record and the academic-system accounts; reminds a student without a bound
    // academic-system account; then flushes the user defaults.
    static void dealLoginAndResisterResult(const kit::Value& reply,
                                           const std::optional<std::string>& password);

    // "admin" (or "NotAdmin"), "userLevel" and "userVisible" of a login or registration, flushed.
    static void storeAdminKeys(const kit::Value& data);

    // The signed-in user's password, as typed at login.
    static std::optional<std::string> password();
};

} // namespace pellak
