#pragma once
// PortPramaTool: the identity every request and every web page carries (class operations only),
// read from the user defaults at each call: the school ("userSchoolId"), the platform, the app
// version ("appVersion") and the user ("userIdNumber"), plus for pages the class
// ("userClassNumber") and, for local pages, the academic-system account ("userNewStudyNumber"
// and its password). The password is a secret: it keeps its key "userNewStudyPassword" but is
// read from the secure store.

#include "kit/foundation/Value.h"

#include <string>

namespace pellak {

class PortPramaTool {
public:
    PortPramaTool() = delete;

    static constexpr const char* kUserSchoolId = "userSchoolId";
    static constexpr const char* kUserIdNumber = "userIdNumber";
    static constexpr const char* kAppVersion = "appVersion";
    static constexpr const char* kUserClassNumber = "userClassNumber";
    static constexpr const char* kUserNewStudyNumber = "userNewStudyNumber";
    static constexpr const char* kUserNewStudyPassword = "userNewStudyPassword";

    // A new mutable dictionary with "schoolId" and "userId", each only when stored.
    static kit::Dictionary returnParamDictionary();
    // A new mutable dictionary with "schoolId", "from" = "ios", "version" and "userId" (all but
    // "from" only when stored).
    static kit::Dictionary returnParamForCommonDictionary();
    // Puts the four entries into a mutable dictionary, replacing entries of the same names;
    // anything else (nothing, an immutable dictionary, another kind) is left alone.
    static void addParamToDictionary(const kit::Value& dictionary);
    // The same without "userId".
    static void addParamExceptUserIdToDictionary(const kit::Value& dictionary);

    // The address with "?" (unless it already ends in one) and
    // "userId=..&schoolId=..&from=IOS&version=..&classGradeId=.." appended; values as stored,
    // unescaped, "(null)" when missing.
    static std::string apendingParam(const std::string& url);
    // The same with "&eduAccount=..&eduPassword=.." after the class.
    static std::string apendingParamForWeb(const std::string& url);
};

} // namespace pellak
