#pragma once
// The records of a club's information tab: the officers (`leveltop`) and the ordinary members
// (`levelbtm`) of the club information reply, the positions an officer may give, and the type and
// parent-organisation choices of the information editing.

#include "Entity/ModelBase.h"

#include <optional>
#include <string>

namespace pellak {

struct OrgDetailInfoTopLevelModel : Record<OrgDetailInfoTopLevelModel> {
    std::optional<std::string> userId;
    std::optional<std::string> name;
    std::optional<std::string> sex;
    std::optional<std::string> header;
    // The id of the member's current position, sent back when it changes.
    std::optional<std::string> beforepId;
    std::optional<std::string> position;
    static const model::Schema& fields();
};

struct OrgDetailInfoNormalLevelModel : Record<OrgDetailInfoNormalLevelModel> {
    std::optional<std::string> userId;
    std::optional<std::string> name;
    std::optional<std::string> sex;
    std::optional<std::string> header;
    std::optional<std::string> beforepId;
    std::optional<std::string> position;
    static const model::Schema& fields();
};

struct OrgDetailInfoPositionModel : Record<OrgDetailInfoPositionModel> {
    std::optional<std::string> positionId;
    std::optional<std::string> level;
    std::optional<std::string> name;
    static const model::Schema& fields();
};

// One type or parent organisation the editing may choose ("id" is the choice's id).
struct OrgDetailInfoCellEditModel : Record<OrgDetailInfoCellEditModel> {
    std::optional<std::string> choseId;
    std::optional<std::string> name;
    static const model::Schema& fields();
};

} // namespace pellak
