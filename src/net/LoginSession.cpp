#include "net/LoginSession.h"

#include "CoreLib/String+Formatter.h"
#include "Entity/NewSingleCenterConVO.h"
#include "Entity/PrivilegeVO.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/SecureStore.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/services/ImageLoader.h"
#include "kit/services/PushService.h"
#include "kit/store/Database.h"
#include "kit/ui/Application.h"
#include "kit/ui/ToastCenter.h"
#include "kit/web/WebEngine.h"
#include "net/Object+HttpWithSession.h"
#include "net/Object+PortAPI.h"
#include "store/ConfigureServiceTool.h"
#include "store/ObjectStore.h"

#include <algorithm>
#include <utility>

namespace pellak {

namespace {

// A missing value (none or the JSON null) removes the key.
void put(kit::UserDefaults& defaults, const char* key, const kit::Value& value) {
    if (value.isNil()) {
        defaults.removeObjectForKey(key);
    } else {
        defaults.setObject(value, key);
    }
}

void putSecret(const char* key, const kit::Value& value) {
    auto& secure = kit::SecureStore::standard();
    if (value.isNil()) {
        secure.removeObjectForKey(key);
    } else {
        secure.setObject(value, key);
    }
    secure.synchronize();
    // A copy an older version left in the user defaults goes.
    kit::UserDefaults::standard().removeObjectForKey(key);
}

// "%@" of the value: "(null)" when missing.
kit::Value described(const kit::Value& value) {
    return kit::Value(value.description());
}

kit::Array splitAtComma(const std::string& text) {
    kit::Array list;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        list.add(kit::Value(text.substr(start, comma - start)));
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    return list;
}

void storePrivilege(const kit::Value& privilege) {
    auto record = PrivilegeVO::create();
    if (privilege.isDictionary()) {
        record->activity = privilege["activity"].intValue();
        record->lostfound = privilege["lostfound"].intValue();
        record->product = privilege["product"].intValue();
        record->notice = privilege["notice"].intValue();
        record->circle = privilege["circle"].intValue();
    }
    PrivilegeVO::store(record);
}

void storeEduAccounts(kit::UserDefaults& defaults, const kit::Value& edu) {
    if (const auto list = edu.array()) {
        for (const kit::Value& item : *list) {
            const kit::Value type = item["type"];
            if (type.isEqual(kit::Value("new_edu"))) {
                put(defaults, LoginSession::kUserNewStudyNumber, item["account"]);
                putSecret(LoginSession::kUserNewStudyPassword, item["password"]);
            } else if (type.isEqual(kit::Value("old_edu"))) {
                put(defaults, LoginSession::kUserOldStudyNumber, item["account"]);
                putSecret(LoginSession::kUserOldStudyPassword, item["password"]);
            }
        }
        return;
    }
    // Students whose school offers an academic-system binding are reminded to bind one.
    const std::string userType = defaults.objectForKey(LoginSession::kUserType).stringValue();
    bool remind = userType == "2";
    if (userType == "3") {
        const auto system = defaults.arrayForKey(LoginSession::kSystem);
        remind = system && system->contains(kit::Value("3"));
    }
    if (remind) {
        kit::ToastCenter::defaultCenter().addToast(std::string(LoginSession::kNoEduBindingToast));
    }
}

std::vector<LoginSession::LogoutCleaner>& sessionLogoutCleaners() {
    static std::vector<LoginSession::LogoutCleaner> cleaners;
    return cleaners;
}

// Keys that live in the secure store rather than the user defaults.
bool isSessionSecretKey(const std::string& key) {
    return key == LoginSession::kPassword || key == LoginSession::kUserNewStudyPassword ||
           key == LoginSession::kUserOldStudyPassword || key == HttpWithSession::kCookieSession;
}

} // namespace

// Declared in ending order, reversed: the store's transaction commits first, then the secure
// store's batch writes, the user defaults' last. A login that brings nothing new to the store
// changes nothing there: its transaction begins only with a change.
struct LoginSession::WriteBatch::Held {
    kit::ValueStore::Batch defaults{kit::UserDefaults::standard()};
    kit::ValueStore::Batch secure{kit::SecureStore::standard()};
    kit::sql::Transaction store{ObjectStore::context(), kit::sql::Transaction::Begin::AtFirstChange};

    ~Held() {
        if (store.active()) {
            store.commit();
        }
    }
};

LoginSession::WriteBatch::WriteBatch() : held_(std::make_unique<Held>()) {}

LoginSession::WriteBatch::~WriteBatch() = default;

bool LoginSession::keepsWithinBounds(const kit::Value& data) {
    static const char* const kKeptFields[] = {
        "userId",           "system",         "name",
        "nickname",         "account",        "sex",
        "header",           "identity",       "authed",
        "schoolId",         "schoolName",     "organizationId",
        "organizationName", "professionalId", "professionalName",
        "classGradeId",     "classGradeName", "week",
        "appName",          "admin",          "level",
        "visible",          "schoolOpen",
    };
    for (const char* field : kKeptFields) {
        if (!PortAPI::keepable(data[field])) {
            return false;
        }
    }
    if (const auto accounts = data["edu"].array()) {
        for (const kit::Value& item : *accounts) {
            if (!PortAPI::keepable(item["type"]) || !PortAPI::keepable(item["account"]) ||
                !PortAPI::keepable(item["password"])) {
                return false;
            }
        }
    }
    return true;
}

bool LoginSession::isAccountRecord(const kit::Value& data) {
    return data.isDictionary() && !data["userId"].isNil() && !data["userId"].description().empty() &&
           keepsWithinBounds(data);
}

bool LoginSession::dealLoginAndResisterResult(const kit::Value& reply,
                                              const std::optional<std::string>& password) {
    const kit::Value data = reply["data"];
    if (!isAccountRecord(data)) {
        return false;
    }
    storeAccountRecord(data, password);
    return true;
}

void LoginSession::storeAccountRecord(const kit::Value& data, const std::optional<std::string>& password) {
    auto& defaults = kit::UserDefaults::standard();
    const WriteBatch writes;

    putSecret(kPassword, kit::Value(password));
    defaults.setObject(described(data["userId"]), kUserIdNumber);
    if (!Formatter::isNullOrEmpty(data["system"])) {
        defaults.setObject(kit::Value(splitAtComma(data["system"].stringValue())), kSystem);
    }
    put(defaults, "name", data["name"]);
    put(defaults, "nickName", data["nickname"]);
    put(defaults, "tel", data["account"]);
    put(defaults, "sex", data["sex"]);
    defaults.setObject(data["header"].isNil() ? kit::Value("null") : data["header"], kHeadImg);
    put(defaults, kUserType, data["identity"]);
    defaults.setObject(described(data["authed"]), "authed");
    put(defaults, "schoolId", data["schoolId"]);
    put(defaults, "schoolName", data["schoolName"]);
    defaults.setObject(described(data["organizationId"]), "organizationId");
    put(defaults, "organizationName", data["organizationName"]);
    put(defaults, "professionalId", data["professionalId"]);
    put(defaults, "professionalName", data["professionalName"]);
    put(defaults, "userClassNumber", data["classGradeId"]);
    put(defaults, "classGradeName", data["classGradeName"]);
    defaults.setObject(described(data["week"]), "TeachWeek");
    put(defaults, kUserSchoolId, data["schoolId"]);
    put(defaults, "userSchoolName", data["schoolName"]);
    put(defaults, "appName", data["appName"]);

    // The school id is written first, so the configuration lands under the new school.
    const kit::Value mainConfig = data["mainConfig"];
    if (!mainConfig.isNil()) {
        ConfigureServiceTool::createOrUpdateConfigure(mainConfig, ObjectStore::context());
    }
    storePrivilege(data["privilege"]);
    storeEduAccounts(defaults, data["edu"]);
    defaults.synchronize();
}

void LoginSession::storeAdminKeys(const kit::Value& data) {
    auto& defaults = kit::UserDefaults::standard();
    const kit::ValueStore::Batch writes(defaults);
    const kit::Value admin = data["admin"];
    defaults.setObject(admin.isNil() ? kit::Value(kNotAdmin) : admin, kAdmin);
    put(defaults, kUserLevel, data["level"]);
    put(defaults, kUserVisible, data["visible"]);
    defaults.synchronize();
}

std::optional<std::string> LoginSession::password() {
    return kit::SecureStore::standard().objectForKey(kPassword).optionalText();
}

bool LoginSession::isSignedIn() {
    const auto id = kit::UserDefaults::standard().stringForKey(kUserIdNumber);
    return id && !id->empty();
}

const std::vector<std::string>& LoginSession::logoutRemovedKeys() {
    static const std::vector<std::string> keys = {
        // The account record.
        kPassword, kUserIdNumber, "name", "nickName", kHeadImg, kUserType, "authed", "schoolId", "schoolName",
        "organizationId", "organizationName", "professionalId", "professionalName", "userClassNumber",
        "classGradeName", kPrivilegeDefaultsKey, kUserNewStudyNumber, kUserNewStudyPassword,
        kUserOldStudyNumber, kUserOldStudyPassword,
        // Written by the login and registration replies.
        kAdmin, kUserLevel, kUserVisible,
        // Other parts' per-session keys.
        HttpWithSession::kCookieSession, "SetJPushTagSuccess", "TurriculumTell", "TurriculumTellTime",
        "isCheckSchedule", "kShowImageCourse", "kQuerryCET4", "kQuerryComputer", "computerArryTime",
        "computerArryProvience", "kDefaultTableIndex", "kCircleGroup", "kCircleIdList", "UserRole",
        // What the next user must not see of this one: the wallet and orders summary, the app's
        // QR picture and recommendation address fetched for this user, the pay-password flow's
        // mode and the unread counts.
        NewSingleCenterConVO::kDefaultsKey, "userDimensionalCode", "recommendAddress", "LYPayMangeZuoYong",
        "noSeeSchoolMessage", "noSeeMyMessage"};
    return keys;
}

void LoginSession::addLogoutCleaner(LogoutCleaner cleaner) {
    if (cleaner) {
        sessionLogoutCleaners().push_back(std::move(cleaner));
    }
}

void LoginSession::resetLogoutCleaners() {
    sessionLogoutCleaners().clear();
}

void LoginSession::extiLogin() {
    auto& defaults = kit::UserDefaults::standard();
    // Observers still read the leaving user's record.
    kit::NotificationCenter::defaultCenter().post(kLoginOutNotify);

    const std::string userId = defaults.objectForKey(kUserIdNumber).isNil()
                                   ? std::string()
                                   : defaults.objectForKey(kUserIdNumber).description();
    // A copy, so a cleaner that registers another one does not disturb the walk.
    const auto cleaners = sessionLogoutCleaners();
    for (const auto& cleaner : cleaners) {
        cleaner(userId);
    }
    // The pages' cookies and caches hold the session's addresses: the next user starts without them.
    kit::WebEngine::clearWebsiteData();
    // So do the pictures fetched for this user (heads, chat and post pictures), in memory and on
    // disk.
    kit::ImageLoader::shared().clearMemory();
    kit::ImageLoader::shared().clearDisk();
    ConfigureServiceTool::clearSingleRemind(ObjectStore::context());
    NewSingleCenterConVO::resetShared();

    auto& secure = kit::SecureStore::standard();
    {
        // Each store written once: the secrets first, so none outlives a logout that was cut
        // short, then the user defaults.
        const kit::ValueStore::Batch defaultsWrite(defaults);
        {
            const kit::ValueStore::Batch secureWrite(secure);
            for (const std::string& key : logoutRemovedKeys()) {
                defaults.removeObjectForKey(key);
                if (isSessionSecretKey(key)) {
                    secure.removeObjectForKey(key);
                }
            }
        }
        defaults.setBool(true, kAutoLogin);
        defaults.setBool(false, kIsFirstReturn);
    }
    secure.synchronize();
    defaults.synchronize();

    kit::Application::shared().registeredForRemoteNotifications = false;
}

void LoginSession::registerForRemoteNotifications() {
    kit::Application::shared().registerForRemoteNotifications();
    kit::PushService::shared().registerForRemoteNotificationTypes(
        kit::PushNotificationTypeBadge | kit::PushNotificationTypeSound | kit::PushNotificationTypeAlert);
}

} // namespace pellak
