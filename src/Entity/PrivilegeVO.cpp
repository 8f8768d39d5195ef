#include "Entity/PrivilegeVO.h"

#include "kit/foundation/UserDefaults.h"

#include <array>
#include <optional>
#include <utility>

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
    // Every login stores the record again, nearly always the same rights: the archive written
    // last is kept with the rights it holds, and while the user defaults still hold that archive
    // the same rights are not archived again (storing it would change nothing).
    struct Archived {
        std::array<std::int32_t, 5> rights{};
        kit::Value archive;
    };
    static std::optional<Archived> last;
    const std::array<std::int32_t, 5> rights = {privilege->activity, privilege->lostfound, privilege->product,
                                                privilege->notice, privilege->circle};
    if (last && last->rights == rights &&
        defaults.objectForKey(kPrivilegeDefaultsKey).isEqual(last->archive)) {
        return;
    }
    kit::Value archive = model::archive(kit::Value(privilege));
    last.reset();
    if (defaults.setObject(archive, kPrivilegeDefaultsKey)) {
        last = Archived{rights, std::move(archive)};
    }
}

} // namespace pellak
