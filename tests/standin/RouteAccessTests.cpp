// Every route of the stand-in answers only for the user of the session: one table holds a row for
// each registered route (read from the stand-in itself, so a route added without its row fails),
// and every row is called as an attacker would, with no token, with a token only the handshake
// issued, with another user's session naming the row's user, and (for rows that need a right)
// with another user's session naming itself; then with the right session, which must succeed. The
// reads of what the school shows everyone answer a guest too, as nobody's.

#include "StandInClient.h"

#include "support/StandIn.h"

#include "standin/src/Crypto.h"
#include "standin/src/SmsCodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <sstream>
#include <string_view>

// Named: the tests of this folder compile together, and their file-local names may meet.
namespace route_access {
namespace {

using namespace standin::testing;
using standin::Family;

// The seeded users who can sign in.
constexpr int kStudent = 1; // a member of club 501, a participant of campus activities
// Stands in as the other user where the officer would not do. Adding a post to club 501 is a
// member's right, which the officer has too, so that row tests the refusal with this user. Also
// the owner in the row that updates activity 7.
constexpr int kTeacher = 2;
constexpr int kOfficer = 3; // the head of club 501, the organiser of the campus activities

// Passwords are held as typed. Rows that send a digest build it with md5() from the same text, so
// a changed seed password must be changed in those rows as well.
struct Account {
    const char* phone;
    const char* password;
};

// Keyed by the user id that rows name as owner or other. The fixture makes one session per entry
// here, so a row may use a user as owner or other only when that user is listed.
const std::map<int, Account> kAccounts = {{kStudent, {"13800000001", "xuesheng123"}},
                                          {kTeacher, {"13800000002", "jiaoshi123"}},
                                          {kOfficer, {"13800000003", "ganbu123"}}};

enum class Rule {
    // Before any login (handshake, login, registration, SMS codes, configuration): nobody is
    // refused for want of a session.
    Open,
    // What the school shows everyone, which a guest reads: answered without a session (as
    // nobody's read) and to any session for itself; refused to a session that names another user.
    Guest,
    // Any signed-in session, for itself: refused without a session and to a session that names
    // another user; another user naming itself is answered.
    Session,
    // A right beyond the session (the organiser of the activity, an officer of the club, the
    // owner of the row, a classmate): refused also to another user's session naming itself.
    Right,
};

// Most rows fill this aggregate by position, so the order of the members matters. A row ending in
// kStudent, kOfficer, {"userId"}, "", false, true sets owner, other, actors, query, multipart and
// secretNeeded. A member inserted in the middle would shift those values; new ones belong at the
// end, with a default, and are set by name as sendsSms is.
struct Row {
    // Part of the row's identity together with the route: "rest/schedule/queryScheduleImg" has one
    // row under Records and another under AlternateRecords, and each needs its own.
    Family family;
    // Written exactly as registered, including case, and without the "/index.php?r=" or "/pellak/"
    // prefix, which call() adds according to the family. A "{id}" in it is filled in from the
    // field of that name.
    const char* route;
    Rule rule;
    // A request of the right session that succeeds (the user named by the row's user).
    Fields fields;
    // The right session's user and the other user.
    int owner = kStudent;
    // For a Right row this must be a user who lacks the right, or the refusal expected from its
    // own session cannot happen. Rows owned by the officer therefore name the student here.
    int other = kOfficer;
    // The fields that name the caller.
    std::vector<std::string> actors = {"userId"};
    // More query items after the route ("&module=product").
    const char* query = "";
    // Sent as a multipart body with a picture under "filename".
    bool multipart = false;
    // The right session's request needs a secret the table does not have (an SMS code, a
    // captcha): it must only not be refused for want of a session.
    bool secretNeeded = false;
    // Sent as a GET (a page viewed) rather than a POST.
    bool get = false;
    // Sends an SMS code: the right session's request comes a minute after the others, as a phone
    // gets one code a minute.
    bool sendsSms = false;
};

// Used for the fields that carry a password as a digest. A few requests take the typed text
// instead, such as the new telephone number's "password".
std::string md5(const std::string& text) {
    return standin::crypto::md5Hex(text);
}

// Rows write user ids through this function, and namingOther compares field values with its
// result. Both sides must use the same decimal text, or the owner would not be recognised in a
// row.
std::string id(int user) {
    return std::to_string(user);
}

// A JSON array with one entry, sent whole as the text of a single form field when a course is
// added.
const std::string kCourseTime = R"([{"day":"1","begin":"1","end":"2","classroom":"A101","weeks":"1-16"}])";

// Rows run in this order on one state: each right session's change is made last in its row, so
// a later row must not need what an earlier one changed. Ids of rows made by the table itself
// (blacklist and video collections) count the rows the earlier rows made.
const std::vector<Row>& rows() {
    // Built on the first call, which happens inside a test, so the file's constants used in it,
    // such as kCourseTime, are already initialised by then.
    static const std::vector<Row> table = {
        // ---- Route API: the handshake, login, registration, the user's data -----------------
        {Family::Route, "user/identification/getcookie", Rule::Open, {}},
        {Family::Route,
         "user/identification/login",
         Rule::Open,
         {{"account", "13800000002"}, {"password", md5("jiaoshi123")}}},
        {Family::Route,
         "user/identification/regist",
         Rule::Open,
         {{"schoolId", "10"}, {"account", "13900000009"}, {"password", md5("x")}, {"code", "000000"}},
         kStudent,
         kOfficer,
         {"userId"},
         "",
         false,
         true},
        {Family::Route, "user/identification/UserInfo", Rule::Session, {{"userId", id(kStudent)}}},
        {Family::Route, "user/identification/getqiniutoken", Rule::Open, {{"userId", id(kStudent)}}},
        {Family::Route,
         "user/Identification/Visit",
         Rule::Open,
         {{"userId", id(kStudent)}, {"url", "a.html"}}},
        {Family::Route, "user/info/Y29sbGVjdA", Rule::Session, {{"userId", id(kStudent)}}},
        {Family::Route, "user/info/Y2hhbmdl", Rule::Session, {{"userId", id(kStudent)}, {"sex", "1"}}},
        {Family::Route, "user/password/aW5pdGlhbGl6ZQ", Rule::Session, {{"userId", id(kStudent)}}},
        {Family::Route,
         "user/password/VmVyaWZ5",
         Rule::Session,
         {{"userId", id(kStudent)}, {"payPassword", "1"}}},
        {Family::Route,
         "user/password/U2V0",
         Rule::Session,
         {{"userId", id(kStudent)}, {"password", md5("xuesheng123")}, {"payPassword", md5("246810")}}},
        // ---- Configuration ---------------------------------------------------------------------
        {Family::Route, "config/advert", Rule::Open, {{"schoolId", "10"}}},
        {Family::Route, "config/clickAdv", Rule::Open, {{"userId", id(kStudent)}, {"advId", "1"}}},
        {Family::Route, "main/Update", Rule::Open, {}},
        {Family::Route, "config/CollectionSchool", Rule::Open, {}},
        {Family::Route, "config/Tips", Rule::Open, {}},
        {Family::Route, "config/introduce", Rule::Open, {{"schoolId", "10"}}},
        {Family::Route, "config/fastregister", Rule::Open, {{"schoolId", "10"}}},
        {Family::Route, "config/scoreList", Rule::Open, {{"schoolId", "10"}}},
        {Family::Route, "config/SE9NRV9JTUFHRQ", Rule::Open, {{"schoolId", "10"}}},
        {Family::Route, "config/fPosqxvOQ", Rule::Open, {{"schoolId", "10"}}},
        {Family::Route, "main/protocol", Rule::Open, {}},
        {Family::Route,
         "share/share",
         Rule::Session,
         {{"userId", id(kStudent)}, {"circleId", "1"}},
         kStudent,
         kOfficer,
         {"userId"},
         "&module=circle"},
        // ---- Circle ----------------------------------------------------------------------------
        {Family::Route, "circle/main/groups", Rule::Session, {{"userId", id(kStudent)}}},
        {Family::Route, "circle/main/listsort", Rule::Session, {{"userId", id(kStudent)}, {"groupId", "0"}}},
        {Family::Route,
         "circle/main/circlesinfo",
         Rule::Session,
         {{"userId", id(kStudent)}, {"circleKeys", R"([{"circleId":1}])"}}},
        {Family::Route, "circle/main/info", Rule::Session, {{"userId", id(kStudent)}, {"circleId", "1"}}},
        {Family::Route,
         "circle/main/thumbclick",
         Rule::Session,
         {{"userId", id(kStudent)}, {"circleId", "2"}, {"thumbed", "0"}}},
        {Family::Route,
         "circle/main/collect",
         Rule::Session,
         {{"userId", id(kStudent)}, {"circleId", "2"}, {"collected", "0"}}},
        // Post 8 is the student's.
        {Family::Route, "circle/main/delete", Rule::Right, {{"userId", id(kStudent)}, {"circleId", "8"}}},
        {Family::Route,
         "circle/main/getcomments",
         Rule::Session,
         {{"userId", id(kStudent)}, {"circleId", "1"}, {"count", "20"}}},
        {Family::Route,
         "circle/main/comment",
         Rule::Session,
         {{"userId", id(kStudent)}, {"circleId", "1"}, {"text", "说得好"}}},
        {Family::Route,
         "circle/main/filter",
         Rule::Session,
         {{"userId", id(kStudent)}, {"sentence", "今天"}}},
        {Family::Route,
         "circle/main/add",
         Rule::Session,
         {{"userId", id(kStudent)}, {"groupId", "1"}, {"text", "新的一天"}}},
        {Family::Route,
         "circle/main/mine",
         Rule::Session,
         {{"userId", id(kStudent)}, {"count", "30"}, {"circleid", "0"}}},
        {Family::Route,
         "circle/main/mycommentcircles",
         Rule::Session,
         {{"userId", id(kStudent)}, {"count", "30"}, {"circleid", "0"}}},
        {Family::Route,
         "circle/main/mycollectcircles",
         Rule::Session,
         {{"userId", id(kStudent)}, {"count", "30"}, {"circleid", "0"}}},
        {Family::Route,
         "circle/main/getthumbs",
         Rule::Session,
         {{"userId", id(kStudent)}, {"circleId", "3"}, {"count", "20"}, {"gmtCreate", "0"}}},
        // ---- Comments of items -------------------------------------------------------------------
        {Family::Route,
         "comment/getcomments",
         Rule::Guest,
         {{"userId", id(kStudent)}, {"productId", "1"}, {"count", "10"}},
         kStudent,
         kOfficer,
         {"userId"},
         "&module=product"},
        {Family::Route,
         "comment/comment",
         Rule::Session,
         {{"userId", id(kStudent)}, {"productId", "1"}, {"text", "还在吗"}},
         kStudent,
         kOfficer,
         {"userId"},
         "&module=product"},
        // ---- Chat receipts and comment notices ------------------------------------------------
        // Message 1 went to the student.
        {Family::Route, "message/main/YXJyaXZl", Rule::Right, {{"userId", id(kStudent)}, {"messageId", "1"}}},
        {Family::Route, "comment/commentmessages", Rule::Session, {{"userId", id(kStudent)}}},
        // ---- Timetable: the student's courses 2 and 3; the classmates of class 301 --------------
        {Family::Route, "course/course/UXVlcnlDb3Vyc2U", Rule::Session, {{"userId", id(kStudent)}}},
        {Family::Route,
         "course/course/QWRk",
         Rule::Session,
         {{"userId", id(kStudent)}, {"courseName", "线性代数"}, {"courseTime", kCourseTime}}},
        {Family::Route,
         "course/course/RWRpdA",
         Rule::Right,
         {{"userId", id(kStudent)}, {"userCourseId", "2"}, {"remarks", "带计算器"}}},
        {Family::Route, "course/course/RGVs", Rule::Right, {{"userId", id(kStudent)}, {"userCourseId", "3"}}},
        {Family::Route,
         "course/course/5ZCM5a2m",
         Rule::Right,
         {{"userId", id(kStudent)}, {"classId", "301"}}},
        {Family::Route,
         "course/course/TWF0ZUNvdXJzZQ",
         Rule::Right,
         {{"userId", id(kStudent)}, {"mateId", "4"}}},
        {Family::Route,
         "course/assess/TGlzdA",
         Rule::Session,
         {{"userId", id(kStudent)},
          {"userCourseId", "1"},
          {"easy", "4"},
          {"check", "3"},
          {"work", "4"},
          {"good", "5"}}},
        {Family::Route,
         "course/assess/XVlcnk",
         Rule::Session,
         {{"userId", id(kStudent)}, {"userCourseId", "1"}}},
        // Clears the student's courses, then copies classmate 5's.
        {Family::Route, "course/course/RW1wdHk", Rule::Session, {{"userId", id(kStudent)}}},
        {Family::Route,
         "course/course/SW1wb3J0TWF0ZQ",
         Rule::Right,
         {{"userId", id(kStudent)}, {"mateId", "5"}}},
        // ---- Reminders: the student's 1 and 2 ---------------------------------------------------
        {Family::Route, "course/remind/TGlzdA", Rule::Session, {{"userId", id(kStudent)}}},
        {Family::Route,
         "course/remind/YWRk",
         Rule::Session,
         {{"userId", id(kStudent)}, {"content", "四级考试"}, {"time", "2027-06-12"}}},
        {Family::Route,
         "course/remind/ZWRpdA",
         Rule::Right,
         {{"userId", id(kStudent)}, {"id", "1"}, {"conten", "期末复习"}, {"time", "2027-01-10"}}},
        {Family::Route, "course/remind/ZGVsZXRl", Rule::Right, {{"userId", id(kStudent)}, {"id", "2"}}},
        // ---- Campus activities: organised by the officer, the student takes part -------------
        {Family::Route,
         "activity/signin/U2lnbmlu",
         Rule::Session,
         {{"userId", id(kStudent)}, {"activityId", "1"}, {"qrcodeId", "qr-sports-2026"}},
         kStudent,
         kOfficer,
         {"userId"}},
        {Family::Route, "Bactivity/main/List", Rule::Guest, {{"school_id", "10"}}},
        {Family::Route,
         "Bactivity/main/TGlzdA",
         Rule::Session,
         {{"userId", id(kStudent)}, {"schoolId", "10"}, {"attendUserId", id(kStudent)}},
         kStudent,
         kOfficer,
         {"userId", "attendUserId", "collectUserId"}},
        {Family::Route,
         "Bactivity/main/Q29sbGVjdADel",
         Rule::Session,
         {{"userId", id(kStudent)}, {"activityId", "101"}}},
        {Family::Route,
         "Bactivity/main/lookcode",
         Rule::Session,
         {{"uid", id(kStudent)}, {"aid", "104"}},
         kStudent,
         kOfficer,
         {"userId", "uid"}},
        {Family::Route,
         "activity/ActManage/Hq5rmSw",
         Rule::Right,
         {{"activityId", "101"}},
         kOfficer,
         kStudent},
        {Family::Route,
         "activity/ActManage/Bm3rSh",
         Rule::Right,
         {{"activityId", "101"}},
         kOfficer,
         kStudent},
        {Family::Route,
         "activity/ActManage/Rx3dGl",
         Rule::Right,
         {{"activityId", "101"}},
         kOfficer,
         kStudent},
        {Family::Route,
         "activity/ActManage/Qd5dHl",
         Rule::Right,
         {{"activityId", "101"}},
         kOfficer,
         kStudent},
        {Family::Route,
         "activity/ActManage/KeyWords",
         Rule::Right,
         {{"activityId", "101"}, {"keyword", ""}, {"selected", "0"}},
         kOfficer,
         kStudent},
        // "selfId" is a fixed 100 from some lists: the session alone says who acts.
        {Family::Route,
         "activity/ActManage/T3BlcmF0ZQ",
         Rule::Right,
         {{"activityId", "101"}, {"userId", "1001"}, {"selected", "1"}, {"selfId", "100"}},
         kOfficer,
         kStudent,
         {}},
        {Family::Route,
         "activity/ActManage/T3BlcmF0ZQs",
         Rule::Right,
         {{"activityId", "101"}, {"userIds", "1002,1003"}, {"selected", "1"}, {"selfId", "100"}},
         kOfficer,
         kStudent,
         {}},
        {Family::Route,
         "activity/ActManage/SendMsg",
         Rule::Right,
         {{"activityId", "101"}, {"userId", "1001"}, {"push", "明早八点集合"}, {"selfId", id(kOfficer)}},
         kOfficer,
         kStudent,
         {"selfId"}},
        // The organiser signs the student in by the student's code of activity 107.
        {Family::Route,
         "activity/signin/U2lnbmlu",
         Rule::Right,
         {{"activityId", "107"},
          {"userId", id(kStudent)},
          {"qrcodeId", "sign-107-1"},
          {"selected", "4"},
          {"push", "4"},
          {"selfId", "100"}},
         kOfficer,
         kStudent,
         {}},
        // ---- Clubs, the students' side: the officer heads 501, the student is a member ---------
        {Family::Route, "yardmesh/ClubOrganization/Banners", Rule::Guest, {}},
        {Family::Route,
         "yardmesh/ClubOrganization/ClubIndex",
         Rule::Guest,
         {{"userId", id(kStudent)}, {"schoolId", "10"}}},
        {Family::Route,
         "yardmesh/ClubOrganization/DynamicList",
         Rule::Guest,
         {{"userId", id(kStudent)}, {"page", "1"}}},
        {Family::Route,
         "yardmesh/ClubOrganization/InfoActList",
         Rule::Guest,
         {{"userId", id(kStudent)}, {"type", "2"}}},
        {Family::Route, "yardmesh/ClubOrganization/CheckRelated", Rule::Session, {{"schoolId", "10"}}},
        {Family::Route, "yardmesh/ClubOrganization/ClubList", Rule::Guest, {{"schoolId", "10"}}},
        {Family::Route,
         "yardmesh/ClubOrganization/ClubContent",
         Rule::Guest,
         {{"userId", id(kStudent)}, {"clubId", "501"}}},
        {Family::Route, "yardmesh/ClubOrganization/ClubLabel", Rule::Guest, {{"clubId", "501"}}},
        {Family::Route,
         "yardmesh/ClubOrganization/ClubApply",
         Rule::Session,
         {{"userId", id(kStudent)}, {"clubId", "504"}, {"labels", ""}}},
        {Family::Route,
         "yardmesh/ClubOrganization/ClubEdit",
         Rule::Right,
         {{"clubId", "501"}, {"image", "{image}seed/club_volunteer@2x.png"}},
         kOfficer,
         kStudent},
        {Family::Route,
         "yardmesh/ClubOrganization/ClubActTop",
         Rule::Right,
         {{"activityId", "801"}},
         kOfficer,
         kStudent},
        {Family::Route,
         "yardmesh/ClubOrganization/ClubActDel",
         Rule::Right,
         {{"activityId", "802"}},
         kOfficer,
         kStudent},
        {Family::Route, "yardmesh/ClubElegant/ElegantIndex", Rule::Guest, {{"clubId", "501"}}},
        // Post 703 of club 501 is the officer's own.
        {Family::Route,
         "yardmesh/ClubElegant/ElegantDel",
         Rule::Right,
         {{"elegantId", "703"}},
         kOfficer,
         kStudent},
        {Family::Route,
         "yardmesh/ClubElegant/ElegantAdd",
         Rule::Right,
         {{"clubId", "501"}, {"img", "{image}seed/club_volunteer@2x.png"}, {"content", "今天的活动"}},
         kStudent,
         kTeacher},
        // ---- Clubs, the officers' side -----------------------------------------------------------
        {Family::Route,
         "yardmesh/ClubOrganization/ClubApplyList",
         Rule::Right,
         {{"clubId", "501"}, {"selected", "0"}},
         kOfficer,
         kStudent},
        {Family::Route,
         "yardmesh/ClubOrganization/ClubApplyManage",
         Rule::Right,
         {{"clubId", "501"}, {"userId", "3001"}, {"selected", "1"}, {"push", "0"}},
         kOfficer,
         kStudent,
         {"selfId"}},
        {Family::Route,
         "yardmesh/ClubOrganization/SendQuickNotice",
         Rule::Right,
         {{"clubId", "501"}, {"userId", "3004"}, {"content", "周五面试"}},
         kOfficer,
         kStudent,
         {"selfId"}},
        {Family::Route,
         "yardmesh/ClubOrganization/SendMsg",
         Rule::Session,
         {{"selfId", id(kOfficer)}, {"userId", id(kStudent)}, {"push", "欢迎"}},
         kOfficer,
         kStudent,
         {"selfId"}},
        // Applicant 3001 of club 501: the card shows the class and department to the club's officers
        // (a member's card, to anyone signed in).
        {Family::Route,
         "yardmesh/ClubOrganization/ClubJoinerInfo",
         Rule::Right,
         {{"userId", "3001"}},
         kOfficer,
         kStudent,
         {"selfId"}},
        {Family::Route, "yardmesh/ClubOrganization/ClubInfo", Rule::Guest, {{"clubId", "501"}}},
        {Family::Route,
         "yardmesh/ClubOrganization/ClubPosition",
         Rule::Guest,
         {{"clubId", "501"}, {"level", "-1"}}},
        {Family::Route,
         "yardmesh/ClubOrganization/ClubPositionEdit",
         Rule::Right,
         {{"clubId", "501"}, {"userId", "2005"}, {"positionId", "4"}},
         kOfficer,
         kStudent,
         {"selfId"}},
        {Family::Route,
         "yardmesh/ClubOrganization/ClubJoinerDel",
         Rule::Right,
         {{"clubId", "501"}, {"userId", "2006"}},
         kOfficer,
         kStudent,
         {"selfId"}},
        {Family::Route, "yardmesh/ClubOrganization/ClubTypeOrg", Rule::Session, {}},
        {Family::Route,
         "yardmesh/ClubOrganization/ClubEditInfo",
         Rule::Right,
         {{"clubId", "501"}, {"clubName", "青年志愿者协会"}, {"introduce", "服务校园，奉献社会"}},
         kOfficer,
         kStudent},
        // ---- Buy server: the student's unpaid order 1001 -------------------------------------------
        {Family::Buy,
         "cbuy/order/UGF5",
         Rule::Right,
         {{"userId", id(kStudent)}, {"orderId", "1001"}, {"money", "29.90"}, {"channel", "alipay"}}},
        {Family::Buy,
         "cbuy/circle/QWRk",
         Rule::Session,
         {{"userId", id(kStudent)}, {"cycleId", "1"}, {"text", "买到了纪念T恤"}}},
        // ---- REST: blacklist (the student's row is the second the table makes), users -----------
        {Family::Rest,
         "rest/blackUser/isBlackUser",
         Rule::Session,
         {{"userId", id(kStudent)}, {"userBlackId", "4"}}},
        {Family::Rest, "rest/blackUser/add", Rule::Session, {{"userId", id(kStudent)}, {"blackUserId", "6"}}},
        {Family::Rest, "rest/blackUser/getBlackUser", Rule::Session, {{"userId", id(kStudent)}}},
        {Family::Rest, "rest/blackUser/delete", Rule::Right, {{"userId", id(kStudent)}, {"id", "2"}}},
        {Family::Rest,
         "rest/user/queryOther",
         Rule::Session,
         {{"userId", id(kStudent)}, {"myUserId", id(kStudent)}, {"otherUserId", "4"}},
         kStudent,
         kOfficer,
         {"userId", "myUserId"}},
        {.family = Family::Rest,
         .route = "rest/user/sendSmsShortCode",
         .rule = Rule::Open,
         .fields = {{"tel", "13800000001"}, {"smsType", "UPDATE_TEL"}},
         .sendsSms = true},
        {Family::Rest,
         "rest/user/validSmsCode",
         Rule::Open,
         {{"tel", "13800000001"}, {"smsCode", "000000"}},
         kStudent,
         kOfficer,
         {"userId"},
         "",
         false,
         true},
        {Family::Rest,
         "rest/user/updateNickName",
         Rule::Session,
         {{"userId", id(kStudent)}, {"nickName", "小雨点"}}},
        {Family::Rest,
         "rest/user/updateTel",
         Rule::Session,
         {{"userId", id(kStudent)},
          {"newTel", "13900000001"},
          {"smsValidCode", "000000"},
          {"password", "xuesheng123"}},
         kStudent,
         kOfficer,
         {"userId"},
         "",
         false,
         true},
        {Family::Rest,
         "rest/user/updatePassword",
         Rule::Session,
         {{"userId", id(kStudent)},
          {"oldPassword", md5("xuesheng123")},
          {"newPassword", md5("xuesheng123")},
          {"confirmNewPassword", md5("xuesheng123")}}},
        {Family::Rest,
         "rest/user/updateUserHead",
         Rule::Session,
         {{"userId", id(kStudent)}, {"head", "{image}seed/avatar_student@2x.png"}}},
        {Family::Rest, "rest/user/bindAlias", Rule::Session, {{"userId", id(kStudent)}}},
        {Family::Rest, "rest/system/getRecommendAddress", Rule::Open, {{"schoolId", "10"}}},
        {Family::Rest, "rest/system/getQRCode", Rule::Open, {}},
        {Family::Rest, "rest/system/isUpdateNew", Rule::Open, {{"version", "0"}}},
        // ---- REST: chat ------------------------------------------------------------------------
        {Family::Rest,
         "rest/userMessage/sendUserMessage",
         Rule::Session,
         {{"userId", id(kStudent)},
          {"authorUserId", id(kStudent)},
          {"targetUserId", "4"},
          {"content", "你好"}},
         kStudent,
         kOfficer,
         {"userId", "authorUserId"}},
        {Family::Rest,
         "rest/userMessage/getUserMessage",
         Rule::Session,
         {{"userId", id(kStudent)}, {"targetUserId", id(kStudent)}},
         kStudent,
         kOfficer,
         {"userId", "targetUserId"}},
        {Family::Rest, "rest/userMessage/push", Rule::Session, {{"userId", id(kStudent)}, {"after", "0"}}},
        // ---- REST: activities (activity 7 is the teacher's; join 1 and collection 1 the student's)
        {Family::Rest, "rest/activity/queryActivity", Rule::Session, {{"userId", id(kStudent)}}},
        {Family::Rest, "rest/activity/queryNewActivity", Rule::Session, {{"userId", id(kStudent)}}},
        {Family::Rest, "rest/activity/queryMyPublish", Rule::Session, {{"userId", id(kStudent)}}},
        {Family::Rest, "rest/activity/queryMyActivityCollect", Rule::Session, {{"userId", id(kStudent)}}},
        {Family::Rest, "rest/activity/queryMyActivity", Rule::Session, {{"userId", id(kStudent)}}},
        {Family::Rest, "rest/activity/initActivityData", Rule::Session, {}},
        {Family::Rest,
         "rest/activity/queryByActivityId",
         Rule::Session,
         {{"userId", id(kStudent)}, {"activityId", "1"}}},
        {Family::Rest,
         "rest/activity/add",
         Rule::Session,
         {{"userId", id(kStudent)}, {"name", "周末读书会"}, {"startTime", "2027-01-09 14:00"}}},
        {Family::Rest,
         "rest/activity/update",
         Rule::Right,
         {{"userId", id(kTeacher)}, {"activityId", "7"}, {"place", "图书馆报告厅"}},
         kTeacher,
         kStudent},
        {Family::Rest,
         "rest/activity/addMyCollect",
         Rule::Session,
         {{"userId", id(kStudent)}, {"activityId", "3"}}},
        {Family::Rest,
         "rest/activity/deleteCollect",
         Rule::Right,
         {{"userId", id(kStudent)}, {"collectId", "1"}}},
        {Family::Rest,
         "rest/activity/addMyActivity",
         Rule::Session,
         {{"userId", id(kStudent)}, {"activityId", "3"}}},
        {Family::Rest,
         "rest/activity/deleteJoinActivity",
         Rule::Right,
         {{"userId", id(kStudent)}, {"joinActivityId", "1"}}},
        {Family::Rest,
         "rest/activity/queryPartUser",
         Rule::Session,
         {{"userId", id(kStudent)}, {"activityId", "1"}}},
        {Family::Rest,
         "rest/activity/queryComment",
         Rule::Session,
         {{"userId", id(kStudent)}, {"activityId", "1"}}},
        {Family::Rest,
         "rest/activity/addActivityComment",
         Rule::Session,
         {{"userId", id(kStudent)}, {"activityId", "1"}, {"content", "报名了"}}},
        {Family::Rest,
         "rest/activity/upload",
         Rule::Session,
         {{"userId", id(kStudent)}, {"schoolId", "10"}},
         kStudent,
         kOfficer,
         {"userId"},
         "",
         true},
        // ---- REST: discover, school, exam options ------------------------------------------------
        {Family::Rest,
         "rest/discover/getMainPage",
         Rule::Session,
         {{"userId", id(kStudent)}, {"schoolId", "10"}}},
        {Family::Rest,
         "rest/school/getSchool",
         Rule::Session,
         {{"userId", id(kStudent)}, {"schoolId", "10"}}},
        {Family::Rest, "school/school.do", Rule::Open, {{"schoolId", "10"}}},
        {Family::Rest, "rest/score/queryCetInfo", Rule::Session, {{"userId", id(kStudent)}}},
        {Family::Rest, "rest/score/queryNcreDate", Rule::Session, {{"userId", id(kStudent)}}},
        {Family::Rest, "rest/score/queryNcreProvince", Rule::Session, {{"userId", id(kStudent)}}},
        {Family::Rest, "rest/score/queryNcreSubject", Rule::Session, {{"userId", id(kStudent)}}},
        // ---- REST: lost and found (notices 1 and 10 and collection 1 are the student's) --------
        {Family::Rest, "rest/lostFound/queryLostFound", Rule::Guest, {{"userId", id(kStudent)}}},
        {Family::Rest, "rest/lostFound/queryNewLostFound", Rule::Guest, {{"userId", id(kStudent)}}},
        {Family::Rest, "rest/lostFound/queryLostFoundByAuthorId", Rule::Session, {{"userId", id(kStudent)}}},
        {Family::Rest, "rest/lostFound/queryCollect", Rule::Session, {{"userId", id(kStudent)}}},
        {Family::Rest, "rest/lostFound/queryDetail", Rule::Guest, {{"userId", id(kStudent)}, {"id", "1"}}},
        {Family::Rest, "rest/lostFound/back", Rule::Right, {{"userId", id(kStudent)}, {"lostFoundId", "1"}}},
        {Family::Rest,
         "rest/lostFound/save",
         Rule::Session,
         {{"userId", id(kStudent)}, {"name", "黑色雨伞"}, {"tel", "13800000001"}, {"detail", "落在三教"}}},
        {Family::Rest,
         "rest/lostFound/update",
         Rule::Right,
         {{"userId", id(kStudent)}, {"lostFoundId", "10"}, {"detail", "已找到一半"}}},
        {Family::Rest,
         "rest/lostFound/addCollect",
         Rule::Session,
         {{"userId", id(kStudent)}, {"lostFoundId", "3"}}},
        {Family::Rest,
         "rest/lostFound/deleteCollect",
         Rule::Right,
         {{"userId", id(kStudent)}, {"collectId", "1"}}},
        {Family::Rest,
         "rest/lostFound/queryComment",
         Rule::Guest,
         {{"userId", id(kStudent)}, {"lostFoundId", "1"}}},
        {Family::Rest,
         "rest/lostFound/addComment",
         Rule::Session,
         {{"userId", id(kStudent)}, {"lostFoundId", "1"}, {"content", "在哪里丢的"}}},
        {Family::Rest,
         "rest/lostFound/uploadLostImg",
         Rule::Session,
         {{"userId", id(kStudent)}, {"schoolId", "10"}},
         kStudent,
         kOfficer,
         {"userId"},
         "",
         true},
        {Family::Rest,
         "rest/notice/upload",
         Rule::Session,
         {{"userId", id(kStudent)}, {"schoolId", "10"}},
         kStudent,
         kOfficer,
         {"userId"},
         "",
         true},
        {Family::Rest,
         "rest/user/{id}/updateHead",
         Rule::Session,
         {{"{id}", id(kStudent)}},
         kStudent,
         kOfficer,
         {"{id}"},
         "",
         true},
        // ---- REST: market (goods 3 and 12 and collection 1 are the student's) -------------------
        {Family::Rest, "rest/schoolMarket/queryCommodity", Rule::Guest, {{"userId", id(kStudent)}}},
        {Family::Rest, "rest/schoolMarket/queryNewCommodity", Rule::Guest, {{"userId", id(kStudent)}}},
        {Family::Rest,
         "rest/schoolMarket/queryMyPublishCommodity",
         Rule::Session,
         {{"userId", id(kStudent)}, {"authorId", id(kStudent)}},
         kStudent,
         kOfficer,
         {"userId", "authorId"}},
        {Family::Rest, "rest/schoolMarket/queryCollect", Rule::Session, {{"userId", id(kStudent)}}},
        {Family::Rest,
         "rest/schoolMarket/queryDetail",
         Rule::Guest,
         {{"userId", id(kStudent)}, {"productId", "1"}}},
        {Family::Rest,
         "rest/schoolMarket/updateCommodityStatus",
         Rule::Right,
         {{"userId", id(kStudent)}, {"productId", "3"}, {"status", "offline"}}},
        {Family::Rest, "rest/schoolMarket/init", Rule::Guest, {}},
        {Family::Rest,
         "rest/schoolMarket/save",
         Rule::Session,
         {{"userId", id(kStudent)}, {"name", "二手台灯"}, {"price", "15"}}},
        {Family::Rest,
         "rest/schoolMarket/update",
         Rule::Right,
         {{"userId", id(kStudent)}, {"productId", "12"}, {"detail", "九成新"}}},
        {Family::Rest,
         "rest/schoolMarket/addCollect",
         Rule::Session,
         {{"userId", id(kStudent)}, {"productId", "4"}}},
        {Family::Rest,
         "rest/schoolMarket/deleteCollect",
         Rule::Right,
         {{"userId", id(kStudent)}, {"collectId", "1"}}},
        {Family::Rest,
         "rest/schoolMarket/upload",
         Rule::Session,
         {{"userId", id(kStudent)}, {"schoolId", "10"}},
         kStudent,
         kOfficer,
         {"userId"},
         "",
         true},
        {Family::Rest,
         "rest/schoolMarket/queryComment",
         Rule::Guest,
         {{"userId", id(kStudent)}, {"productId", "1"}}},
        {Family::Rest,
         "rest/schoolMarket/addComment",
         Rule::Session,
         {{"userId", id(kStudent)}, {"productId", "1"}, {"content", "能便宜点吗"}}},
        // ---- REST: interest classes (the student's collection is the second the table makes) ----
        {Family::Rest, "rest/video/queryInterestingClass", Rule::Session, {{"userId", id(kStudent)}}},
        {Family::Rest, "rest/video/queryNewInterestingClass", Rule::Session, {{"userId", id(kStudent)}}},
        {Family::Rest, "rest/video/getCollects", Rule::Session, {{"userId", id(kStudent)}}},
        {Family::Rest, "rest/video/queryCategory", Rule::Session, {{"userId", id(kStudent)}}},
        {Family::Rest,
         "rest/video/queryVideo",
         Rule::Session,
         {{"userId", id(kStudent)}, {"subcategoryId", "1"}}},
        {Family::Rest,
         "rest/video/getDirctory",
         Rule::Session,
         {{"userId", id(kStudent)}, {"subcategoryId", "1"}}},
        {Family::Rest,
         "rest/video/updateBroswerCount",
         Rule::Session,
         {{"userId", id(kStudent)}, {"subcategoryId", "1"}}},
        {Family::Rest,
         "rest/video/addCollect",
         Rule::Session,
         {{"userId", id(kStudent)}, {"subcategoryId", "1"}}},
        {Family::Rest,
         "rest/video/deleteCollect",
         Rule::Right,
         {{"userId", id(kStudent)}, {"uservideoCollectId", "2"}}},
        {Family::Rest,
         "rest/video/queryComment",
         Rule::Session,
         {{"userId", id(kStudent)}, {"subcategoryId", "1"}}},
        {Family::Rest,
         "rest/video/addComment",
         Rule::Session,
         {{"userId", id(kStudent)}, {"subcategoryId", "1"}, {"content", "讲得清楚"}}},
        // ---- Records: exams, the class contacts, the academic system -----------------------------
        {Family::Records,
         "rest/user/getValidCode",
         Rule::Session,
         {{"userId", id(kStudent)}, {"schoolId", "10"}}},
        {Family::Records, "rest/score/queryCetCode", Rule::Session, {{"userId", id(kStudent)}}},
        {Family::Records,
         "rest/score/queryCet",
         Rule::Session,
         {{"userId", id(kStudent)}, {"name", "林小雨"}, {"examCardNum", "330101261100101"}}},
        {Family::Records, "rest/score/queryNcreCode", Rule::Session, {{"userId", id(kStudent)}}},
        {Family::Records,
         "rest/score/queryNcre",
         Rule::Session,
         {{"userId", id(kStudent)},
          {"name", "林小雨"},
          {"ncreDate", "1"},
          {"ncreProvince", "1"},
          {"ncreSubject", "1"},
          {"examCardNum", "2633012601001234"},
          {"validCode", "7k3m"}},
         kStudent,
         kOfficer,
         {"userId"},
         "",
         false,
         true},
        {Family::Records,
         "rest/contact/queryContactList",
         Rule::Right,
         {{"userId", id(kStudent)}, {"classGradeId", "301"}}},
        {Family::Records, "rest/schedule/querySchedule", Rule::Session, {{"userId", id(kStudent)}}},
        {Family::Records,
         "rest/schedule/queryScheduleImg",
         Rule::Session,
         {{"userId", id(kStudent)}, {"validCode", "7k3m"}},
         kStudent,
         kOfficer,
         {"userId"},
         "",
         false,
         true},
        {Family::Records, "edu/code", Rule::Session, {{"userId", id(kStudent)}}},
        {Family::Records, "edu/course", Rule::Session, {{"userId", id(kStudent)}}},
        {Family::Records,
         "edu/courseImage",
         Rule::Session,
         {{"userId", id(kStudent)}, {"validCode", "7k3m"}},
         kStudent,
         kOfficer,
         {"userId"},
         "",
         false,
         true},
        {Family::Records, "edu/score", Rule::Session, {{"userId", id(kStudent)}}},
        {Family::Records, "edu/info", Rule::Session, {{"userId", id(kStudent)}}},
        {Family::AlternateRecords,
         "rest/user/getValidCode",
         Rule::Session,
         {{"userId", id(kStudent)}, {"schoolId", "10"}}},
        {Family::AlternateRecords,
         "rest/schedule/queryScheduleImg",
         Rule::Session,
         {{"userId", id(kStudent)}, {"validCode", "7k3m"}},
         kStudent,
         kOfficer,
         {"userId"},
         "",
         false,
         true},
        // ---- Pages the page host makes: the session's token travels in the query as "verify" ----
        // Anyone views an activity's page; its forms act only for the viewer of the token.
        {.family = Family::Page,
         .route = "activity/activedetail.html",
         .rule = Rule::Open,
         .fields = {{"activityId", "103"}, {"userId", id(kStudent)}},
         .get = true},
        {.family = Family::Page,
         .route = "activity/activedetail.html",
         .rule = Rule::Session,
         .fields = {{"activityId", "103"}, {"userId", id(kStudent)}, {"action", "join"}},
         .other = kTeacher},
        {.family = Family::Page,
         .route = "activity/gotoInfo.html",
         .rule = Rule::Open,
         .fields = {{"activityId", "103"}},
         .get = true},
        {.family = Family::Page, .route = "orders.html", .rule = Rule::Open, .fields = {}, .get = true},
        {Family::Page, "password/code", Rule::Open, {{"tel", "13800000002"}}},
        {.family = Family::Page,
         .route = "password/reset",
         .rule = Rule::Open,
         .fields =
             {{"tel", "13800000002"}, {"code", "000000"}, {"password", "abcdef"}, {"confirm", "abcdef"}},
         .secretNeeded = true},
        {.family = Family::Page,
         .route = "password/reset.html",
         .rule = Rule::Open,
         .fields = {{"tel", "13800000002"}},
         .get = true},
        {.family = Family::Page,
         .route = "password/done.html",
         .rule = Rule::Open,
         .fields = {},
         .get = true},
    };
    // Returning a reference to the one table matters beyond saving copies: the registration test
    // takes begin() and end() from separate calls and compares those iterators, which is valid
    // only within the same vector.
    return table;
}

// Gives the enumerator's own spelling, so the failure message can print a row ready to paste after
// "Family::". The readable server name comes from standin::familyName instead. A family without a
// case here prints "?", which keeps the message going but leaves that part to be filled in by
// hand.
const char* familyWord(Family family) {
    switch (family) {
    case Family::Route:
        return "Route";
    case Family::Rest:
        return "Rest";
    case Family::Records:
        return "Records";
    case Family::AlternateRecords:
        return "AlternateRecords";
    case Family::Buy:
        return "Buy";
    case Family::Page:
        return "Page";
    default:
        return "?";
    }
}

// ---- Reading answers -----------------------------------------------------------------------

json bodyOf(const Answer& answer) {
    // A non-empty "sk" header marks a reply that has to be decrypted before it can be read; other
    // replies use the value already parsed from the body. The checks below go through this
    // function so that both kinds are judged by the same rules.
    return answer.header("sk").empty() ? answer.value : decrypted(answer);
}

// Finds the message wherever the envelope puts it. "msg" is tried before "message", and the top
// level before "data": {"error":0,"data":{"msg":"支付密码错误"}} has no text at the top, so the search
// goes one level down and returns the inner one. A key whose value is not a string is passed over,
// and a body without a text gives an empty string.
std::string textOf(const json& body) {
    if (!body.is_object()) {
        return {};
    }
    for (const char* key : {"msg", "message"}) {
        if (body.contains(key) && body[key].is_string()) {
            return body[key].get<std::string>();
        }
    }
    // Each step goes into a nested object, so the recursion ends with the nesting of the reply.
    if (body.contains("data") && body["data"].is_object()) {
        return textOf(body["data"]);
    }
    return {};
}

// Chinese text: UTF-8 lead bytes of the CJK blocks.
bool isChinese(const std::string& text) {
    // One matching byte is enough, so a text that mixes Chinese and Latin letters counts. "请" is
    // E8 AF B7 in UTF-8: E8 lies in the range, while continuation bytes stay between 80 and BF and
    // ASCII stays below 80, so neither can match by accident. The range also takes in kana and CJK
    // punctuation, which begin with E3.
    return std::any_of(text.begin(), text.end(), [](char c) {
        // Where char is signed, E8 would be -24 and fail the lower bound, so the byte is made
        // unsigned before it is compared.
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0xE3 && byte <= 0xE9;
    });
}

// Brings the envelope's different styles to one number: true becomes 1, false becomes 0, and an
// integer stays as it is. A value of another type, such as the string "0", gives -1 and so matches
// neither success nor refusal. A missing key gives 0, just like a real zero, so a caller that
// needs to tell them apart must ask contains() first, as succeeded does.
int member(const json& body, const char* key) {
    if (!body.is_object() || !body.contains(key)) {
        return 0;
    }
    const json& value = body[key];
    if (value.is_boolean()) {
        return value.get<bool>() ? 1 : 0;
    }
    return value.is_number_integer() ? value.get<int>() : -1;
}

// The envelope's success: "error" 0, "result" 1 or true, "code" 0, whichever the body has; a
// page or picture answered 200.
bool succeeded(const Answer& answer) {
    // A refusal in an envelope also arrives with status 200, so the status can rule success out
    // but cannot prove it.
    if (answer.status != 200) {
        return false;
    }
    const json body = bodyOf(answer);
    if (!body.is_object()) {
        // Pages and pictures have no envelope, so a non-empty body is all that can be asked of
        // them. With an "sk" header the reply should have decrypted to an object; when it did not,
        // it must not pass as a page.
        return answer.header("sk").empty() && !answer.body.empty();
    }
    // The keys that are present must all agree: {"error":0,"result":0} fails because of "result".
    // A body with none of the three passes. The look goes no deeper than the top level, so a
    // "result" of false inside "data" does not count as failure here.
    return (!body.contains("error") || member(body, "error") == 0) &&
           (!body.contains("result") || member(body, "result") == 1) &&
           (!body.contains("code") || member(body, "code") == 0);
}

// Refused for want of a session or a right, in the family's envelope, with a Chinese text.
bool refusedForAccess(const Answer& answer) {
    // The refusal is carried in the body, not in the HTTP status: the status has to be 200 while
    // "error" or "code" is 403. Requiring the Chinese text as well means that a bare number
    // without an explanation for the user does not pass as a proper refusal.
    const json body = bodyOf(answer);
    return answer.status == 200 && (member(body, "error") == 403 || member(body, "code") == 403) &&
           isChinese(textOf(body));
}

// A session token the route server never issued: the client renews it on this answer.
bool renewalAsked(const Answer& answer) {
    // Kept apart from refusedForAccess because the two ask different things of the client: 401
    // asks for a new token, 403 for a login or a right. The tests accept one or the other
    // depending on the token sent.
    const json body = bodyOf(answer);
    return member(body, "error") == 401 && isChinese(textOf(body));
}

// Pages: a form of a guest is sent back to its page with the outcome "login" ("请先登录").
bool pageRefused(const Answer& answer) {
    // The division groups the redirect statuses, so 303 gives 3. The status alone does not tell
    // the outcome, since a form that worked may redirect as well; the "done=login" in the address
    // is what marks a refusal.
    return answer.status / 100 == 3 && answer.header("Location").find("done=login") != std::string::npos;
}

// A redirect with another outcome counts as answered, even one that reports a wrong code, because
// the access rows ask whether the viewer was let through and not how the form ended.
bool pageAnswered(const Answer& answer) {
    return answer.status == 200 || (answer.status / 100 == 3 && !pageRefused(answer));
}

std::string shown(const Answer& answer) {
    // Text for failure messages. The decrypted body is preferred; when the reply is not JSON, the
    // start of the raw body is shown instead. Both are cut short, at 200 and 400 bytes, so that a
    // whole HTML page does not fill the test log.
    const json body = bodyOf(answer);
    std::ostringstream out;
    out << "status " << answer.status << ": "
        << (body.is_discarded() ? answer.body.substr(0, 200) : body.dump().substr(0, 400));
    return out.str();
}

// Holds one signed-in session for each seeded account and sends table rows as any of them. runRows
// picks the token and the fields for each attempt, call turns them into a request for the right
// server, and the functions above judge the answer. The tests below differ mainly in the families
// they hand to runRows.
class RouteAccessTest : public kit::testing::StandInTest {
protected:
    void SetUp() override {
        // This override replaces the base fixture's set-up, which would be skipped without the
        // call.
        StandInTest::SetUp();
        for (const auto& [user, account] : kAccounts) {
            // One handshake token per user, kept under the same key for the whole test. Logging in
            // again reuses the token, so code that reads sessions needs no update afterwards.
            sessions[user] = client.token();
            ASSERT_FALSE(sessions[user].empty());
        }
        // Must follow the loop, because the logins use the tokens stored there. A fatal failure in
        // here returns only from signInAll, but as this is the last step of the set-up, the
        // framework then skips the test body.
        signInAll();
    }

    // Each seeded account's session is logged in again (a row may have logged another in with it).
    void signInAll() {
        for (const auto& [user, account] : kAccounts) {
            // The login is made with the user's existing token, which ties that token to the
            // account again whoever it was tied to before. A reply without "error" compares as
            // null and fails, so a broken answer is not taken for a login.
            ASSERT_EQ(client.login(account.phone, account.password, sessions[user])["error"], 0) << user;
        }
    }

    // Builds one request out of a row, with the fields and the token given separately so that the
    // same row can be sent by different callers. There are three shapes: a page with the token in
    // its parameters, a multipart upload, and a plain post. The row itself stays unchanged, as the
    // fields are copied before something is added or taken out.
    Answer call(const Row& row, const Fields& fields, const std::string& token) const {
        if (row.family == Family::Page) {
            // The app puts its session token into its own pages' query.
            Fields sent = fields;
            // Without a token the parameter is left out altogether rather than sent empty, which
            // is how a guest's request looks.
            if (!token.empty()) {
                sent.emplace_back("verify", token);
            }
            const std::string path = "/" + std::string(row.route);
            return row.get ? client.get(row.family, path, sent) : client.post(row.family, path, sent);
        }
        // The route API and the buy server take the route as a parameter, the remaining servers as
        // a path. "share/share" with the query "&module=circle" becomes
        // "/index.php?r=share/share&module=circle", while "edu/code" becomes "/pellak/edu/code".
        // The row's query is added only in the first form, so setting it on a row of another
        // server has no effect.
        const bool index = row.family == Family::Route || row.family == Family::Buy;
        std::string path = index ? "/index.php?r=" + std::string(row.route) + row.query
                                 : "/pellak/" + std::string(row.route);
        // A route that names a record in its path takes the "{id}" field's value there.
        Fields sent;
        for (const auto& [name, value] : fields) {
            if (name == "{id}") {
                // For "rest/user/{id}/updateHead" and the student, the path becomes
                // "/pellak/rest/user/1/updateHead", and the field is not sent in the body. As
                // "{id}" is also that row's actor, namingOther changes it to 3 and so changes the
                // path. A row with this field must have "{id}" in its route: if the search finds
                // nothing, replace throws.
                path.replace(path.find(name), name.size(), value);
            } else {
                sent.emplace_back(name, value);
            }
        }
        if (row.multipart) {
            std::vector<Client::Part> parts;
            for (const auto& [name, value] : sent) {
                parts.push_back({name, value});
            }
            // The picture is added after the ordinary fields. Unlike them it has a file name and a
            // content type, which make it an uploaded file rather than a text field.
            parts.push_back({"filename", "JPEGDATA", "picture.jpg", "image/jpeg"});
            return client.multipart(row.family, path, parts, token);
        }
        return client.post(row.family, path, sent, token);
    }

    // The row's fields with each actor field that names the owner naming the other user instead.
    static Fields namingOther(const Row& row) {
        // Works on a copy, because the table is shared by all tests in the program and by the
        // later calls of the same row.
        Fields out = row.fields;
        for (auto& [name, value] : out) {
            // Both conditions are needed. The student's id is "1", and so is the "activityId" of
            // several rows; testing the value alone would change the activity as well. In the
            // club's SendMsg row the actor is "selfId": it goes from "3" to "1", while "userId",
            // the person written to, stays "1". Rows whose "userId" is a target and not the caller
            // leave it out of the actors in the same way.
            if (value == id(row.owner) &&
                std::find(row.actors.begin(), row.actors.end(), name) != row.actors.end()) {
                value = id(row.other);
            }
        }
        return out;
    }

    // False when a row has no field that names its owner, as with {"clubId", "501"} alone. Sending
    // it with the other user's session would then be the same request as that user acting for
    // itself, so runRows leaves out the separate attempt.
    static bool namesOwner(const Row& row) { return namingOther(row) != row.fields; }

    void runRows(std::initializer_list<Family> families);

    Client client{standIn};
    // Reading with [] adds an empty token for an unknown user, and call would then send the
    // request as a guest. Owners and others in the table must therefore be keys of kAccounts.
    std::map<int, std::string> sessions;
};

TEST_F(RouteAccessTest, EveryRegisteredRouteHasItsRowAndEveryRowARoute) {
    const auto registered = standIn.routes();
    // Guards the loop below, which would check nothing and pass if the list came back empty or
    // badly cut. The bound is a floor and not the exact number, so adding routes does not disturb
    // it.
    ASSERT_GT(registered.size(), 150u);
    for (const auto& route : registered) {
        // Finds the first row for the route; further rows for it may follow later in the table.
        // The family has to match too, because two servers can register the same route.
        const auto row = std::find_if(rows().begin(), rows().end(), [&](const Row& candidate) {
            return candidate.family == route.family && route.route == candidate.route;
        });
        if (row == rows().end()) {
            // Does not end the test, so a single run names every route that lacks a row. The
            // suggested rule is derived from how the route was registered; whether a closed route
            // needs Right is left to the person adding the row, as the registration flags read
            // here do not say it.
            ADD_FAILURE()
                << "The stand-in's route \"" << route.route << "\" (" << standin::familyName(route.family)
                << " server) has no row in the table of tests/standin/RouteAccessTests.cpp. Add one "
                << "to rows(): {Family::" << familyWord(route.family) << ", \"" << route.route << "\", "
                << (route.open    ? "Rule::Open"
                    : route.guest ? "Rule::Guest"
                                  : "Rule::Session (Rule::Right when it needs a right)")
                << ", {the fields of a request that succeeds for the row's user}}. A route that "
                << "must answer before login is registered with .access = Access::Open.";
            continue;
        }
        // Starts at the first match and goes on to the end, since a route can have several rows.
        // "activity/signin/U2lnbmlu" has a Session row for a student signing in and a Right row
        // for the organiser, and both must agree with the registration.
        for (auto it = row; it != rows().end(); ++it) {
            // A page takes its viewer from its query, never from the dispatcher: each is open, and
            // its rows say what its forms allow.
            if (it->family == route.family && route.route == it->route && it->family != Family::Page) {
                // Comparing two truth values catches both directions: an Open row for a route that
                // asks for a session, and a closed row for a route that is registered as open.
                EXPECT_EQ(it->rule == Rule::Open, route.open)
                    << route.route << ": the row's rule and the route's registration disagree on whether "
                    << "it is open before login";
                EXPECT_EQ(it->rule == Rule::Guest, route.guest)
                    << route.route << ": the row's rule and the route's registration disagree on whether "
                    << "a guest reads it";
            }
        }
    }
    // The reverse check. Without it, a row whose route was renamed or removed would stay in the
    // table and be sent to a route that no longer exists.
    for (const Row& row : rows()) {
        EXPECT_TRUE(std::any_of(registered.begin(), registered.end(),
                                [&](const standin::RegisteredRoute& route) {
                                    return route.family == row.family && route.route == row.route;
                                }))
            << "The row of \"" << row.route << "\" names no registered route: remove it.";
    }
}

// The rows of the families, in table order, each called as an attacker would and then as its
// own user.
void RouteAccessTest::runRows(std::initializer_list<Family> families) {
    // Follows the table from top to bottom whatever order the families are listed in. Changes made
    // by one row remain for the next, which is why ids such as the blacklist's "2" hold only as
    // long as the earlier rows run first.
    for (const Row& row : rows()) {
        if (std::find(families.begin(), families.end(), row.family) == families.end()) {
            continue;
        }
        // Adds the row to each failure reported in this pass of the loop. The query is included as
        // part of the address that was called.
        SCOPED_TRACE(std::string(standin::familyName(row.family)) + " " + row.route + row.query);
        // A fresh token for each row, since it has to be one that nobody has logged in with. The
        // login row signs in whichever token it is sent, so a token shared between rows would stop
        // being unbound after that row.
        const std::string unbound = client.token();
        ASSERT_FALSE(unbound.empty());

        // The attempts expected to fail come first and the owner's comes last. In the row that
        // deletes post 8, an owner's call made earlier would remove the post, and the other user's
        // refusal could then be a missing record instead of a missing right.
        const Answer none = call(row, row.fields, "");
        const Answer handshakeOnly = call(row, row.fields, unbound);
        // The central case: a valid session of one user with fields that name another. It stays
        // empty for rows that do not name their owner, and the checks below skip it then.
        const std::optional<Answer> otherNamingOwner =
            namesOwner(row) ? std::optional<Answer>(call(row, row.fields, sessions[row.other]))
                            : std::nullopt;
        // Under the Session rule this request is really carried out and leaves its own trace.
        // Adding to the blacklist first makes row 1 for the officer, and the owner's call then
        // makes row 2 for the student, so the later delete names "2". Swapping this call with the
        // owner's, or adding another successful one, would change those ids.
        const Answer otherAsItself = call(row, namingOther(row), sessions[row.other]);
        if (row.sendsSms) {
            // The earlier calls of the row asked for a code for the same telephone number. Without
            // moving the clock on, the owner's request would be turned down for coming too soon,
            // which has nothing to do with access.
            clock().advance(standin::kSmsCodeInterval);
        }
        // Reads the session by user at this moment. It is still the owner's because signInAll
        // restores the sessions after the login row.
        const Answer owner = call(row, row.fields, sessions[row.owner]);

        const bool page = row.family == Family::Page;
        // Pages show a refusal as a redirect, the other servers in the envelope, so the family
        // chooses the test. Either envelope form is accepted here: which one comes depends on the
        // token, and these checks only ask that the caller was turned away.
        auto refused = [page](const Answer& answer) {
            return page ? pageRefused(answer) : refusedForAccess(answer) || renewalAsked(answer);
        };
        // Refused as nobody's request: the token is missing or never logged in.
        auto refusedAsNobody = [page](const Answer& answer) {
            // Stricter than refused: a 403 must carry exactly "请先登录". A text about a missing right
            // would mean that the server took the caller for a known user, and that must not
            // happen to a request without a login.
            return page ? pageRefused(answer)
                        : renewalAsked(answer) ||
                              (refusedForAccess(answer) && textOf(bodyOf(answer)) == "请先登录");
        };
        // For pages a 200 or a redirect without the login outcome is enough; elsewhere the
        // envelope has to report success.
        auto answered = [page](const Answer& answer) {
            return page ? pageAnswered(answer) : succeeded(answer);
        };

        if (row.rule == Rule::Open) {
            // The call without a token is left out of this loop because refused also counts a
            // request for renewal, which that call may properly receive.
            for (const Answer* answer : {&handshakeOnly, &otherAsItself, &owner}) {
                EXPECT_FALSE(refused(*answer)) << "an open route refused: " << shown(*answer);
            }
            // Without a token the route API may ask for one first, as to any request.
            EXPECT_FALSE(refusedForAccess(none)) << "an open route refused: " << shown(none);
            // Rows that need a secret cannot succeed with the values in the table. The loop above
            // has already shown that they were not refused for access, so nothing more is asked of
            // them.
            EXPECT_TRUE(row.secretNeeded || answered(owner)) << "owner: " << shown(owner);
            // The login row signs in whichever session it is sent with. Its fields hold the
            // account 13800000002, so after it the student's and the officer's tokens both belong
            // to the teacher. Unless they are signed in again here, the rows that follow would run
            // as the wrong user and their refusals would prove nothing.
            if (std::string_view(row.route).ends_with("/login")) {
                // The login row logged the sessions in as its account.
                signInAll();
            }
            continue;
        }
        if (row.rule == Rule::Guest) {
            // The owner and the other user are checked along with the unbound token, so signing in
            // must not take away what a guest can read.
            for (const Answer* answer : {&handshakeOnly, &otherAsItself, &owner}) {
                EXPECT_TRUE(answered(*answer)) << "a guest's read refused: " << shown(*answer);
            }
            // A missing token may still be answered with a request for a new one, so only a 403
            // counts as a failure here.
            EXPECT_FALSE(refusedForAccess(none)) << "a guest's read refused: " << shown(none);
            // What is open to guests is still not answered under someone else's name. A row such
            // as the activity list by "school_id" names no user, so it has no such attempt to
            // check.
            if (otherNamingOwner) {
                EXPECT_TRUE(refused(*otherNamingOwner)) << "user " << row.other << " naming user "
                                                        << row.owner << ": " << shown(*otherNamingOwner);
            }
            continue;
        }
        // Accepts a request for renewal as well as "请先登录", since with no token the server may ask
        // for one before it looks at the user.
        EXPECT_TRUE(refusedAsNobody(none)) << "no token: " << shown(none);
        EXPECT_TRUE(refusedAsNobody(handshakeOnly) && !renewalAsked(handshakeOnly))
            << "a token that never logged in: " << shown(handshakeOnly);
        if (otherNamingOwner) {
            EXPECT_TRUE(refused(*otherNamingOwner))
                << "user " << row.other << " naming user " << row.owner << ": " << shown(*otherNamingOwner);
        }
        // The one check that separates the two rules. The request is the other user's own in both
        // cases, with a valid session and its own name in the actor fields; only a missing right
        // can be the reason to turn it away.
        if (row.rule == Rule::Right) {
            EXPECT_TRUE(refused(otherAsItself))
                << "user " << row.other << " without the right: " << shown(otherAsItself);
        } else {
            // Asks that access was not refused, not that the request succeeded. The remaining
            // fields still suit the owner: when the officer sends the password change, the old
            // password in it is the student's, so an error about the password is acceptable while
            // a 403 is not.
            EXPECT_FALSE(refused(otherAsItself))
                << "user " << row.other << " for itself: " << shown(otherAsItself);
        }
        if (row.secretNeeded) {
            // The captcha or code in the row is not expected to be right, so the answer may report
            // that. A refusal for access would still mean that the owner's session was not
            // recognised.
            EXPECT_FALSE(refused(owner)) << "owner: " << shown(owner);
        } else {
            // Shows that the refusals above came from the caller and not from a faulty request,
            // because these are the same fields sent with the right session. A row with outdated
            // fields fails here.
            EXPECT_TRUE(answered(owner)) << "owner: " << shown(owner);
        }
    }
}

TEST_F(RouteAccessTest, TheRouteApiAndTheBuyServerAnswerOnlyForTheUserOfTheSession) {
    // The two servers share the "/index.php?r=" form and run on one state. The buy rows stand
    // after the route rows in the table, so they see whatever those changed.
    runRows({Family::Route, Family::Buy});
}

TEST_F(RouteAccessTest, TheRestServerAnswersOnlyForTheUserOfTheSession) {
    // Runs in one go because several rows depend on earlier ones of the same server: the deletions
    // from the blacklist and the video collection name rows that the additions before them made.
    runRows({Family::Rest});
}

TEST_F(RouteAccessTest, TheRecordsHostsAnswerOnlyForTheUserOfTheSession) {
    // The alternate host repeats two routes of the records host. It is run separately so that a
    // check present on one host and absent on the other would be noticed.
    runRows({Family::Records, Family::AlternateRecords});
}

TEST_F(RouteAccessTest, ThePagesTheServerMakesActOnlyForTheViewerOfTheirToken) {
    // Here the viewer comes from the "verify" parameter instead of a token sent beside the
    // request, so refusals are recognised by the redirect. The activity's page has two rows:
    // viewing it is open, while posting its "join" form needs a session.
    runRows({Family::Page});
}

// Each check of a pay password answers whether a guess was right, so the checks lock after five
// wrong guesses in a row, whichever route made them; a right one clears the count.
TEST_F(RouteAccessTest, FiveWrongPayPasswordsLockItsChecksForHalfAnHour) {
    // The digest is what paying and setting the password send. The separate check of the password
    // is given the typed digits, so both forms of "135790" appear below and must be accepted as
    // the same password.
    const std::string pay = md5("135790");
    // Every request here is the student's own with a valid session, so a failure in this test is
    // about the password and not about access. The fields are taken by value because the user is
    // added to them.
    auto send = [&](const char* route, Fields fields, Family family = Family::Route) {
        fields.emplace_back("userId", id(kStudent));
        return client.post(family, "/index.php?r=" + std::string(route), fields, sessions[kStudent]).value;
    };
    // Returns just the "data" part, which holds both the "result" and the "msg" compared below. A
    // wrong password is reported there.
    auto verify = [&](const char* typed) {
        return send("user/password/VmVyaWZ5", {{"payPassword", typed}})["data"];
    };
    // Returns the whole reply, because a payment that works is recognised by the outer "error" and
    // one that fails by the text inside "data".
    auto payCash = [&](const std::string& digest) {
        return send("cbuy/order/UGF5",
                    {{"orderId", "1001"}, {"money", "29.90"}, {"channel", "cash"}, {"password", digest}},
                    Family::Buy);
    };
    // Sets the pay password on the strength of the login password, so no pay password is guessed
    // yet and the count starts untouched. Ends the test on failure, as all later steps need this
    // password.
    ASSERT_EQ(send("user/password/U2V0",
                   {{"password", md5("xuesheng123")}, {"payPassword", pay}})["data"]["result"],
              true);
    // Four wrong guesses, one short of the limit, must still be answered as ordinary mistakes. The
    // right one after them has to clear the count: if it stayed at four, the first wrong guess of
    // the next round would be the fifth and would lock the checks too early.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(verify("000000")["msg"], "支付密码错误");
    }
    EXPECT_EQ(verify("135790")["result"], true);

    // The second round mixes the routes: three wrong guesses here and one through the payment make
    // four, and the next check makes the fifth. Separate counts would stand at four and one at
    // that point, with no lock.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(verify("000000")["result"], false);
    }
    // The fourth wrong guess, made through the buy server. It still gets the ordinary text, which
    // shows that the lock does not start early.
    EXPECT_EQ(payCash(md5("000000"))["data"]["msg"], "支付密码错误");
    const std::string lockText = "支付密码错误次数过多，请30分钟后再试";
    // The guess that reaches the limit is itself answered with the lock text, not with the
    // ordinary error followed by a lock on the next try.
    EXPECT_EQ(verify("000000")["msg"], lockText);
    // Locked: the right password is not even checked, on any road.
    EXPECT_EQ(verify("135790")["result"], false);
    // The digest is right, so the lock is the only reason left for this payment to fail. It also
    // leaves order 1001 unpaid for the last step.
    EXPECT_EQ(payCash(pay)["data"]["msg"], lockText);
    // Changing the pay password with the old one also tells whether the old one was right, so it
    // falls under the same lock. The change must not go through either: the old password is used
    // again after the wait.
    EXPECT_EQ(
        send("user/password/U2V0", {{"oldPayPassword", pay}, {"newPayPassword", md5("1")}})["data"]["msg"],
        lockText);

    clock().advance(30 * 60);
    EXPECT_EQ(verify("135790")["result"], true);
    // The payment comes last because it settles the order. It shows that the buy server lifts the
    // lock too, and that the attempts made while locked changed neither the password nor the
    // order.
    EXPECT_EQ(payCash(pay)["error"], 0);
}

} // namespace
} // namespace route_access
