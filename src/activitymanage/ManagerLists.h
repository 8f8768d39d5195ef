#pragma once
// The member lists of the participant-list design, as data for the paged-list engine: which
// route each asks, where its rows are, its search state, its row kind, bottom bar, state change
// and texts. The screens (ParticipantListScreen) and the tests read them from here.

#include "widgets/PagedList.h"

#include <optional>
#include <string>

namespace pellak {

// The participant lists of one activity.
enum class ManagerList {
    SignManager,      // "入选人管理": the selected participants
    CheckManager,     // "报名审核": the sign-up review
    SignUpManager,    // "签到人管理": the signed-in participants
    ExceptionManager, // "异常管理": the manual sign-in credit
    AdminSignManager, // the older selected-participants screen
    ClubCheck,        // the club activity sign-up review
};

// Participant states as the routes send them.
namespace ParticipantState {
inline constexpr int kApplied = 0;
inline constexpr int kSelected = 1;
inline constexpr int kRefused = 2;
inline constexpr int kCancelled = 3;
inline constexpr int kSignedIn = 4;
} // namespace ParticipantState

struct ManagerListValues {
    const char* title;
    const char* titleWithStar;
    std::size_t starIndex;
    // The search's list state (`selected`).
    int searchState;
    // The normal row's kind (0 review, 1 cancel + message, 2 message, 3 message + exception).
    int rowType;
    // The bottom bar's titles (right may be empty: one button over the whole bar).
    const char* bottomLeft;
    const char* bottomRight;
    const char* tableBackground;
    bool sendsMessages;
    // The screen draws its own top bar (back, the keyword field, a scan / search button) in place
    // of the navigation bar, and shows one row kind that the opener chooses, with no edit mode.
    bool ownTopBar = false;
};

const ManagerListValues& managerListValues(ManagerList list);
// The engine's description of the list of the activity.
PagedListSpec managerListSpec(ManagerList list, const std::string& activityId);

namespace ManagerRoutes {
inline constexpr const char* kSignUps = "r=activity/ActManage/Bm3rSh";
inline constexpr const char* kSelected = "r=activity/ActManage/Rx3dGl";
inline constexpr const char* kSignedIn = "r=activity/ActManage/Qd5dHl";
inline constexpr const char* kKeyWords = "r=activity/ActManage/KeyWords";
inline constexpr const char* kOperate = "r=activity/ActManage/T3BlcmF0ZQ";
inline constexpr const char* kOperateMany = "r=activity/ActManage/T3BlcmF0ZQs";
inline constexpr const char* kSendMsg = "r=activity/ActManage/SendMsg";
inline constexpr const char* kCounts = "r=activity/ActManage/Hq5rmSw";
} // namespace ManagerRoutes

} // namespace pellak
