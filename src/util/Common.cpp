/*
 * Holds small helpers that keep no state of their own: they test values, pass work on to the
 * archive, digest, device and bundle services, and adjust the home modules. reloadUIWithPrivilige
 * is the one with real logic, combining the given list with the stored privileges and the school's
 * defaults. cheekPrivilege can also show a toast.
 */
#include "util/Common.h"

#include "CoreLib/String+XTDigest.h"
#include "Entity/ModelBase.h"
#include "Entity/MainModuleTool.h"
#include "Entity/PrivilegeVO.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/Sandbox.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/ToastCenter.h"

#include <algorithm>
#include <string_view>

namespace pellak {

namespace {

constexpr const char* kNoPrivilegeToast = "对不起，貌似你没有对应的权限哦~";
constexpr const char* kUserSchoolIdKey = "userSchoolId";

bool contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

} // namespace

bool Common::judgeValidString(const kit::Value& value) {
    if (value.isNone()) {
        return false;
    }
    const std::string text = value.isText() ? *value.text() : value.description();
    if (text == "(null)" || text.empty()) {
        return false;
    }
    // The explicit length covers exactly the space and the line feed. A tab is not among them, so
    // a text holding just a tab counts as visible.
    return text.find_first_not_of(std::string_view(" \n", 2)) != std::string::npos;
}

bool Common::cheekPrivilege(std::int32_t privilege, std::int32_t targetType, bool alter) {
    if (privilege == targetType) {
        return true;
    }
    if (alter) {
        kit::ToastCenter::defaultCenter().addToast(kNoPrivilegeToast);
    }
    return false;
}

std::string Common::encodeOutSideIP(const std::string& address) {
    // Only the text before a zero character is digested.
    const std::string_view text(address.c_str());
    // The outer digest runs over the hex text of the inner one, not over its raw bytes.
    return XTDigest::md5Digest(XTDigest::md5Digest(text));
}

kit::Data Common::archiveCarPriceData(const kit::Value& object) {
    return model::archive(object);
}

kit::Value Common::unarchiveObjectWithData(const kit::Data& data) {
    return model::unarchive(data);
}

std::string Common::getDeviceMode() {
    return kit::Device::model();
}

std::string Common::getDeviceSysVersion() {
    return kit::Device::systemVersion();
}

std::optional<std::string> Common::appName() {
    return kit::Bundle::main().objectForInfoDictionaryKey("CFBundleDisplayName").optionalText();
}

std::string Common::dirDoc() {
    return kit::Sandbox::documents().string();
}

std::vector<std::string> Common::reloadUIWithPrivilige(const std::vector<std::string>& modules) {
    std::vector<std::string> result = modules;
    // Without a stored record the three rights below are 0, so their modules are taken out.
    const auto privilege = PrivilegeVO::stored();
    const std::string school = kit::UserDefaults::standard().stringForKey(kUserSchoolIdKey).value_or("");
    const std::vector<std::string> defaults = MainModuleTool::createDefaultMain(school);

    const std::pair<const char*, std::int32_t> rights[] = {
        {"7", privilege ? privilege->activity : 0},
        {"10", privilege ? privilege->lostfound : 0},
        {"9", privilege ? privilege->product : 0},
    };
    // Each insertion goes to the front, so the last one ends up first: if all three types are
    // missing, allowed and among the defaults, the list begins "9", "10", "7".
    for (const auto& [type, right] : rights) {
        if (contains(result, type)) {
            if (right == 0) {
                // Removes every copy of the type, should the list hold duplicates.
                std::erase(result, std::string(type));
            }
        } else if (right != 0 && contains(defaults, type)) {
            result.insert(result.begin(), type);
        }
    }
    return result;
}

} // namespace pellak
