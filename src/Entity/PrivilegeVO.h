#pragma once
// PrivilegeVO: the signed-in user's publishing rights, one integer per feature (2 grants the
// right). Login builds it from the reply's "privilege" object and keeps its keyed archive under
// the user-defaults key "privilege"; logout removes the key.

#include "Entity/ModelBase.h"

#include <cstdint>
#include <memory>

namespace pellak {

inline constexpr const char* kPrivilegeDefaultsKey = "privilege";

struct PrivilegeVO : Record<PrivilegeVO> {
    std::int32_t activity = 0;
    std::int32_t lostfound = 0;
    std::int32_t product = 0;
    std::int32_t notice = 0;
    std::int32_t circle = 0;

    static const model::Schema& fields();

    // The record kept under "privilege", or nothing when there is none or it cannot be read
    // (callers then read every right as 0).
    static std::shared_ptr<PrivilegeVO> stored();
    // Keeps the record's archive under "privilege"; no record removes the key (logout).
    static void store(const std::shared_ptr<PrivilegeVO>& privilege);
};

} // namespace pellak
