#pragma once
// The school configuration kept per school (one JSON text row per school id, table
// "ConfigureEntity") and the user's countdowns (table "SingleRemindEntity"), in the object store.
// Readers never see the row: GetConfigureInfoTool parses the text afresh on every question.
// Main thread only.

#include "kit/foundation/Value.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kit::sql {
class Database;
}

namespace pellak {

struct SingleRemindVO;

class ConfigureServiceTool {
public:
    ConfigureServiceTool() = delete;

    // Stores the text for the current school ("userSchoolId"), replacing its earlier text; a
    // missing or blank text leaves the earlier one in place.
    static void createOrUpdateConfigureData(const kit::Value& text, kit::sql::Database& context);
    // The same for a configuration given as a value: stored as its JSON text (nothing for a value
    // JSON cannot express).
    static void createOrUpdateConfigure(const kit::Value& configuration, kit::sql::Database& context);
    // The current school's configuration parsed: an empty object without a row, none when the
    // stored text is not JSON.
    static kit::Value selectConfigureData(kit::sql::Database& context);

    // Countdowns. A new countdown whose school id is not exactly "0" takes the current school id
    // (written back into the record too).
    static void createOrUpdateSingleRemindData(const std::shared_ptr<SingleRemindVO>& remind,
                                               kit::sql::Database& context);
    // Countdowns dated today or later, by date; rows whose date does not read are left out.
    static std::vector<std::shared_ptr<SingleRemindVO>> selectAllSingleRemind(kit::sql::Database& context);
    // Every countdown, by date.
    static std::vector<std::shared_ptr<SingleRemindVO>>
    selectAllSingleRemindWithOutFilter(kit::sql::Database& context);
    static std::shared_ptr<SingleRemindVO> selectFirstSingleRemind(kit::sql::Database& context);
    static void deleteSingleRemindByRid(const std::string& rid, kit::sql::Database& context);
    static void clearSingleRemind(kit::sql::Database& context);
};

class GetConfigureInfoTool {
public:
    GetConfigureInfoTool() = delete;

    // Parts of the current school's configuration, by type:
    //  0 modules (array of ModuleVO), 1 homeImg (HomeImgVO), 2 edu (array of EduVO),
    //  3 mobile (ModuleVO), 4 disModules (array of ModuleVO), 5 lastUpdate (text);
    // none for another type, a missing part, no stored row or a text that is not a JSON object.
    static kit::Value getConfigureByType(std::int32_t type);
};

} // namespace pellak
