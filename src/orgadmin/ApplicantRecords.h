#pragma once
// What every applicant screen of a club shares: the applicant records, the application states
// and notice codes the server keeps, the routes that list and change applications, and the small
// rules around them (what counts as a done change, how ids travel, which sex mark a row shows).

#include "Entity/ModelBase.h"
#include "kit/foundation/Object.h"
#include "kit/foundation/Value.h"

#include <optional>
#include <string>
#include <vector>

namespace pellak {

// One applicant of a list reply's `data.list`; the two-stage pages use this class...
struct OrgDetailOrgApplyModel : Record<OrgDetailOrgApplyModel> {
    std::optional<std::string> userId;
    std::optional<std::string> selected;
    std::optional<std::string> name;
    std::optional<std::string> header;
    std::optional<std::string> sex;
    std::optional<std::string> year;
    std::optional<std::string> classes;
    std::optional<std::string> department;
    std::optional<std::string> gmtCreate;
    static const model::Schema& fields();
};

// ...and the single-stage review and the first-screening manager this one, field for field.
struct OrgDetailCommunityApplyModel : Record<OrgDetailCommunityApplyModel> {
    std::optional<std::string> userId;
    std::optional<std::string> selected;
    std::optional<std::string> name;
    std::optional<std::string> header;
    std::optional<std::string> sex;
    std::optional<std::string> year;
    std::optional<std::string> classes;
    std::optional<std::string> department;
    std::optional<std::string> gmtCreate;
    static const model::Schema& fields();
};

// Application states (`selected`): text in records, a number in requests.
namespace ApplyState {
inline constexpr int kNew = 0;
inline constexpr int kFirstScreened = 1;
inline constexpr int kPassed = 2;
inline constexpr int kRefused = 3;
inline constexpr const char* kRefusedText = "3";
} // namespace ApplyState

// Notice codes (`push`): the message the server sends the applicant with a change.
namespace ApplyPush {
inline constexpr int kAccepted = 1;
inline constexpr int kRefusedAtFirstScreening = 2;
inline constexpr int kRefused = 3;
inline constexpr int kQuickNotice = 4;
inline constexpr int kMemberChanged = 5;
} // namespace ApplyPush

namespace ClubRoutes {
inline constexpr const char* kApplyList = "r=yardmesh/ClubOrganization/ClubApplyList";
inline constexpr const char* kApplyManage = "r=yardmesh/ClubOrganization/ClubApplyManage";
inline constexpr const char* kSendQuickNotice = "r=yardmesh/ClubOrganization/SendQuickNotice";
inline constexpr const char* kSendMsg = "r=yardmesh/ClubOrganization/SendMsg";
inline constexpr const char* kJoinerInfo = "r=yardmesh/ClubOrganization/ClubJoinerInfo";
inline constexpr const char* kClubInfo = "r=yardmesh/ClubOrganization/ClubInfo";
inline constexpr const char* kPosition = "r=yardmesh/ClubOrganization/ClubPosition";
inline constexpr const char* kJoinerDel = "r=yardmesh/ClubOrganization/ClubJoinerDel";
inline constexpr const char* kPositionEdit = "r=yardmesh/ClubOrganization/ClubPositionEdit";
inline constexpr const char* kTypeOrg = "r=yardmesh/ClubOrganization/ClubTypeOrg";
inline constexpr const char* kEditInfo = "r=yardmesh/ClubOrganization/ClubEditInfo";
} // namespace ClubRoutes

// Notification names between the club screens.
namespace ClubNotes {
inline constexpr const char* kInfoRefresh = "OrgDetailInfoRefresh";
inline constexpr const char* kReloadInfoData = "OrgDetailInfoReloadInfoData";
inline constexpr const char* kSetModelWhenSendMsg = "SetModelWhenSendMsg";
inline constexpr const char* kApplyRefresh = "OrgDetailApplyRefresh";
inline constexpr const char* kApplySendMsgRefresh = "OrgDetailApplySendMsgRefresh";
} // namespace ClubNotes

namespace ApplyTexts {
inline constexpr const char* kWait = "请稍等";
inline constexpr const char* kDone = "操作成功";
inline constexpr const char* kFailed = "修改失败！请重试";
inline constexpr const char* kOffline = "当前网络不可用，请检查你的网络设置";
inline constexpr const char* kEmpty = "没有了哦";
inline constexpr const char* kNoData = "没有数据，无法编辑";
inline constexpr const char* kAllRefused = "已全部拒绝，无法编辑";
inline constexpr const char* kTickFirst = "请勾选";
inline constexpr const char* kSelectedCount = "已选%ld人";
inline constexpr const char* kNoticeNote = "(在您确定以后，我们会以消息形式通知对方)";
inline constexpr const char* kProfileTitle = "用户资料";
} // namespace ApplyTexts

// The list of first-screened applicants carried by "SetModelWhenSendMsg".
struct ApplicantList : kit::Object {
    std::vector<kit::Value> rows;
};

// A change is done only when `error` is 0 and `data`, read as an integer, is at least 1.
bool applyChangeDone(const kit::Value& reply);
// Ids joined by "," with nothing after the last.
std::string joinIds(const std::vector<std::string>& ids);
// Whether an applicant row is refused; a number 3 counts as "3".
bool isRefusedRow(const kit::Value& row);
// The rows that are not refused, in list order.
std::vector<kit::Value> notRefusedRows(const std::vector<kit::Value>& rows);
// The sex mark of applicants and members, from the club routes' code: "2" male, "1" female; any
// other value shows none.
std::optional<std::string> sexImageName(const std::optional<std::string>& sex);
// The parameters of a change of applications, in the server's order; no `push` when absent.
kit::Dictionary applyChangeParams(const std::string& clubId, const std::string& userIds, int selected,
                                  std::optional<int> push);

} // namespace pellak
