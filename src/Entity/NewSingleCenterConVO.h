#pragma once
// The user centre's server-side summary: wallet balances, open order counts, the activity rank
// and the personal modules with their counts. The last reply is kept under the user-defaults key
// "userSingleCenterConVOByDic" so the tab shows the last known state at once; one process-wide
// record mirrors the newest reply.

#include "Entity/ModuleVO.h"

#include "kit/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pellak {

struct NewSingleCenterConModuleVO : kit::Object {
    std::shared_ptr<ModuleVO> modulevo;
    std::optional<std::string> countForModuleType; // "count"

    static std::shared_ptr<NewSingleCenterConModuleVO>
    createNewSingleCenterConModuleVOByDic(const kit::Value& entry);
};

struct NewSingleCenterConVO : kit::Object {
    static constexpr const char* kDefaultsKey = "userSingleCenterConVOByDic";

    kit::Value wallet; // a dictionary, or none: no wallet panel
    kit::Value order;  // a dictionary, or none: no order panel
    std::optional<std::string> activeRank;
    // Absent only in the process-wide record before any reply was ever kept.
    std::shared_ptr<std::vector<std::shared_ptr<NewSingleCenterConModuleVO>>> modules;

    // Keeps the reply, builds a record from it and copies its members into the process-wide one.
    static std::shared_ptr<NewSingleCenterConVO> createNewSingleCenterConVOByDic(const kit::Value& reply);
    static std::shared_ptr<NewSingleCenterConVO> sharedConVO();
    // Forgets the process-wide record (tests, a new sandbox).
    static void resetShared();
};

} // namespace pellak
