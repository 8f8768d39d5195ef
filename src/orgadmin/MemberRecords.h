#pragma once
// The records of a club's members and positions: the officers (`leveltop`) and the ordinary
// members (`levelbtm`) of the club information reply, the positions an officer may give, and the
// type and parent-organisation choices of the information editing.

#include "Entity/ModelBase.h"

#include <optional>
#include <string>

namespace pellak {

struct OrgDetailInfoTopLevelModel : Record<OrgDetailInfoTopLevelModel> {
    std::optional<std::string> userId;
    std::optional<std::string> name;
    std::optional<std::string> sex;
    std::optional<std::string> header;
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

struct OrgDetailInfoCellEditModel : Record<OrgDetailInfoCellEditModel> {
    std::optional<std::string> choseId;
    std::optional<std::string> name;
    static const model::Schema& fields();
};

namespace MemberTexts {
inline constexpr const char* kChanged = "修改成功";
inline constexpr const char* kChangeFailed = "修改失败";
inline constexpr const char* kRequestFailed = "请求失败";
inline constexpr const char* kSaved = "保存成功";
inline constexpr const char* kSaveFailed = "保存失败";
inline constexpr const char* kIntroduceLimit = "请注意介绍的字数限制";
inline constexpr const char* kNameLimit = "名称的字数限制在2~12个";
} // namespace MemberTexts

} // namespace pellak
