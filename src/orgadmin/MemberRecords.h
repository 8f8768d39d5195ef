#pragma once
// The texts of the member and information screens; the records themselves are the information
// tab's (org/OrgInfoRecords.h).

#include "org/OrgInfoRecords.h"

namespace pellak {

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
