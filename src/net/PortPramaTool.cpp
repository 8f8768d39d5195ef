/*
 * Builds the identity parameters in two shapes: dictionary entries for requests and a query string
 * for page addresses. Nothing is cached here, so a change in the user defaults shows in the next
 * call. The dictionary methods leave out a missing value, while the address methods keep its name
 * and write a placeholder. putCommon holds the one list of entries behind the common dictionary
 * and both add methods.
 */
#include "net/PortPramaTool.h"

#include "kit/foundation/Format.h"
#include "kit/foundation/SecureStore.h"
#include "kit/foundation/UserDefaults.h"

namespace pellak {

namespace {

kit::Value stored(const char* key) {
    kit::Value value = kit::UserDefaults::standard().objectForKey(key);
    return value.isNil() ? kit::Value() : value;
}

void putCommon(kit::Dictionary& dictionary, bool withUserId) {
    if (auto school = stored(PortPramaTool::kUserSchoolId)) {
        dictionary.set("schoolId", school);
    }
    dictionary.set("from", kit::Value("ios"));
    if (auto version = stored(PortPramaTool::kAppVersion)) {
        dictionary.set("version", version);
    }
    // Without the user, a "userId" the dictionary already holds stays as it is.
    if (withUserId) {
        if (auto user = stored(PortPramaTool::kUserIdNumber)) {
            dictionary.set("userId", user);
        }
    }
}

std::optional<kit::Dictionary> mutableDictionary(const kit::Value& value) {
    auto dictionary = value.dictionary();
    // Both add methods pass through this test, so an unsuitable value ends in a quiet no-op and
    // never in a write to an immutable dictionary.
    if (!dictionary || !dictionary->isMutable()) {
        return std::nullopt;
    }
    return dictionary;
}

std::string withQuestionMark(const std::string& url) {
    // An empty address has no last character: it gets the "?" like any other.
    if (!url.empty() && url.back() == '?') {
        return url;
    }
    // Only the last character decides: "page" becomes "page?", while "page?" was returned
    // unchanged above.
    return url + "?";
}

} // namespace

kit::Dictionary PortPramaTool::returnParamDictionary() {
    kit::Dictionary dictionary;
    if (auto school = stored(kUserSchoolId)) {
        dictionary.set("schoolId", school);
    }
    if (auto user = stored(kUserIdNumber)) {
        dictionary.set("userId", user);
    }
    return dictionary;
}

kit::Dictionary PortPramaTool::returnParamForCommonDictionary() {
    kit::Dictionary dictionary;
    putCommon(dictionary, true);
    return dictionary;
}

void PortPramaTool::addParamToDictionary(const kit::Value& dictionary) {
    if (auto target = mutableDictionary(dictionary)) {
        putCommon(*target, true);
    }
}

void PortPramaTool::addParamExceptUserIdToDictionary(const kit::Value& dictionary) {
    if (auto target = mutableDictionary(dictionary)) {
        putCommon(*target, false);
    }
}

std::string PortPramaTool::apendingParam(const std::string& url) {
    // The arguments must stay in the order of the placeholders: user, school, version, class.
    return withQuestionMark(url) + kit::format("userId=%@&schoolId=%@&from=IOS&version=%@&classGradeId=%@",
                                               stored(kUserIdNumber), stored(kUserSchoolId),
                                               stored(kAppVersion), stored(kUserClassNumber));
}

std::string PortPramaTool::apendingParamForWeb(const std::string& url) {
    // stored() reads only the user defaults, so the password needs its own lookup in the secure
    // store.
    kit::Value password = kit::SecureStore::standard().objectForKey(kUserNewStudyPassword);
    return withQuestionMark(url) +
           kit::format(
               "userId=%@&schoolId=%@&from=IOS&version=%@&classGradeId=%@&eduAccount=%@&eduPassword=%@",
               stored(kUserIdNumber), stored(kUserSchoolId), stored(kAppVersion), stored(kUserClassNumber),
               stored(kUserNewStudyNumber), password.isNil() ? kit::Value() : password);
}

} // namespace pellak
