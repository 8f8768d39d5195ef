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

// What a normal row offers.
enum class RowKind {
    Review,              // "拒绝" and "通过"
    CancelAndMessage,    // "取消资格" and a message
    Message,             // the row itself opens a message
    MessageAndException, // a message and the sign-in credit
};

// Which generation of the design a list belongs to: the older selected-participants screen
// speaks and lays out a little differently.
enum class ListAge { Current, Older };

// Where the star goes on the search header's lists.
enum class HeaderStar { WhenAsked, WhenNotAsked };

// Which records a first page's reply reads into.
enum class ReplyRecords { Selected, SignedIn, Applicants };

struct ManagerListValues {
    const char* title;
    const char* titleWithStar;
    std::size_t starIndex;
    // The width of the starred title on the navigation bar.
    double starTitleWidth;
    // The search's list state (`selected`).
    int searchState;
    RowKind rowKind;
    // The bottom bar's titles (right may be empty: one button over the whole bar).
    const char* bottomLeft;
    const char* bottomRight;
    const char* tableBackground;
    bool sendsMessages;
    // The screen draws its own top bar (back, the keyword field, a scan / search button) in place
    // of the navigation bar, and shows one row kind that the opener chooses, with no edit mode.
    bool ownTopBar;
    ListAge age;
    ReplyRecords records;
    // On the search header: when the title is starred, and whether a touched row is highlighted.
    HeaderStar headerStar;
    bool headerHighlightsRows;
    // The x of the bottom bar's pictures inside their buttons: a share of the screen's width
    // less a fixed offset.
    double barPictureShare;
    double barPictureOffset;
    // State changes send the app's version (the cancellations).
    bool changeSendsVersion;
    // The reload after a change shows the wait box (after a credit).
    bool changeReloadWaits;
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
