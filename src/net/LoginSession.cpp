#include "net/LoginSession.h"

#include "CoreLib/String+Formatter.h"
#include "Entity/PrivilegeVO.h"
#include "kit/foundation/Json.h"
#include "kit/foundation/SecureStore.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/ToastCenter.h"
#include "store/ConfigureServiceTool.h"
#include "store/ObjectStore.h"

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

} // namespace

void LoginSession::dealLoginAndResisterResult(const kit::Value& reply,
                                              const std::optional<std::string>& password) {
    auto& defaults = kit::UserDefaults::standard();
    const kit::Value data = reply["data"];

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
        ConfigureServiceTool::createOrUpdateConfigureData(kit::Value(kit::json::write(mainConfig)),
                                                          ObjectStore::context());
    }
    storePrivilege(data["privilege"]);
    storeEduAccounts(defaults, data["edu"]);
    defaults.synchronize();
}

void LoginSession::storeAdminKeys(const kit::Value& data) {
    auto& defaults = kit::UserDefaults::standard();
    const kit::Value admin = data["admin"];
    defaults.setObject(admin.isNil() ? kit::Value(kNotAdmin) : admin, kAdmin);
    put(defaults, kUserLevel, data["level"]);
    put(defaults, kUserVisible, data["visible"]);
    defaults.synchronize();
}

std::optional<std::string> LoginSession::password() {
    return kit::SecureStore::standard().objectForKey(kPassword).optionalText();
}

} // namespace pellak
