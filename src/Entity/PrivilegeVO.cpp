#include "Entity/PrivilegeVO.h"

#include "kit/foundation/UserDefaults.h"

namespace pellak {

const model::Schema& PrivilegeVO::fields() {
    static const auto schema = model::schema<PrivilegeVO>("PrivilegeVO")({
        {"activity", &PrivilegeVO::activity},
        {"lostfound", &PrivilegeVO::lostfound},
        {"product", &PrivilegeVO::product},
        {"notice", &PrivilegeVO::notice},
        {"circle", &PrivilegeVO::circle},
    });
    return schema;
}

std::shared_ptr<PrivilegeVO> PrivilegeVO::stored() {
    auto data = kit::UserDefaults::standard().dataForKey(kPrivilegeDefaultsKey);
    return data ? unarchive(*data) : nullptr;
}

void PrivilegeVO::store(const std::shared_ptr<PrivilegeVO>& privilege) {
    auto& defaults = kit::UserDefaults::standard();
    if (!privilege) {
        defaults.removeObjectForKey(kPrivilegeDefaultsKey);
        return;
    }
    defaults.setObject(model::archive(kit::Value(privilege)), kPrivilegeDefaultsKey);
}

} // namespace pellak
