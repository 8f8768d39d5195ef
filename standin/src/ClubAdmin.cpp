// Route API server, module "yardmesh/ClubOrganization": a club's officers at work. Applicants
// listed by state and moved between states, quick notices and messages to students, the profile
// of an applicant or member, the members by position, the positions an officer may give, a
// member's removal or new position, and the club's name, type, parent organisation and
// introduction.
//
// Rights come from the acting user's role in that club (the session token says who acts): the
// officers ("-1", "1", "2") review applicants and edit the introduction; "-1" and "1" change
// positions and remove members ("1" only below its own level); only "-1" renames the club or
// changes its type or parent organisation. Anyone else is refused.

#include "standin/src/Common.h"
#include "standin/src/Envelope.h"
#include "standin/src/Families.h"
#include "standin/src/State.h"

#include <algorithm>
#include <set>
#include <sstream>

namespace standin {

namespace {

using namespace envelope;

// Fixed page size for applicants; the request chooses the page but not its length.
constexpr std::size_t kAdminApplicantPage = 10;
// Applies to plain members only: adminClubInfo sends the officers in full with each page.
constexpr std::size_t kAdminMemberPage = 20;
constexpr const char* kAdminNotOfficer = "只有社团干部才能操作";
constexpr const char* kAdminNoRight = "您的职位无权进行此操作";
constexpr const char* kAdminNoClub = "社团不存在";

// Reads a row's id whether it is kept as text or as a number, and gives -1 when it is missing or
// unreadable. Don't read a role or level through it: there -1 is a real value, the highest rank.
std::int64_t adminField(const json& row, const char* key) {
    return idOf(row.value(key, json())).value_or(-1);
}

std::optional<json> adminPosition(Context& context, std::int64_t positionId) {
    return context.state.get("clubPositions", positionId);
}

// The first matching row counts, so a user should have one row per club. adminApplyManage keeps to
// this by checking here before it adds a member.
std::optional<json> adminMembership(Context& context, std::int64_t clubId, std::int64_t userId) {
    return context.state.first("clubMembers", [&](const json& row) {
        return adminField(row, "clubId") == clubId && adminField(row, "userId") == userId;
    });
}

// The member's role ("role", text or number); an unknown one gives no rights.
int adminLevel(Context&, const json& member) {
    const auto role = idOf(member.value("role", json()));
    // Only these four values are known. -1, 1 and 2 are officers, 3 is a plain member, and
    // anything else falls to 0, which passes none of the officer checks.
    if (role && (*role == -1 || *role == 1 || *role == 2 || *role == 3)) {
        return static_cast<int>(*role);
    }
    return 0;
}

// The club's position of that name (the members' rows keep the name).
std::optional<json> adminPositionNamed(Context& context, std::int64_t clubId, const std::string& name) {
    // Names are compared exactly and within one club. If a club had two positions of the same
    // name, the first would be found for both.
    return context.state.first("clubPositions", [&](const json& row) {
        return adminField(row, "clubId") == clubId && row.value("name", "") == name;
    });
}

// An applicant's state as the handlers here use it: 0 waiting, 1 past the first screening, 2
// accepted as a member, 3 refused. A missing or unreadable state counts as waiting.
std::int64_t adminState(const json& applicant) {
    return idOf(applicant.value("status", json())).value_or(0);
}

bool adminIsOfficer(int level) {
    return level == -1 || level == 1 || level == 2;
}

// The club routes give a person's sex in their own code, the other way round from the account's
// ("1" a man, "2" a woman): "2" a man, "1" a woman; any other value as it is.
json adminSex(const json& accountSex) {
    // The comparison is with text, so only the strings "1" and "2" are swapped. A number or an
    // empty string passes through unchanged.
    if (accountSex == "1") {
        return "2";
    }
    if (accountSex == "2") {
        return "1";
    }
    return accountSex;
}

// The person's card: a seeded or registered user, else what the club's rows keep of them (the
// sex in the account's code, as the users keep it).
json adminPerson(Context& context, std::int64_t userId, const json& fallback) {
    // The account comes first, and its "grade", "classGradeName" and "organizationName" are
    // renamed to the club routes' keys. The club's own row is used only when there is no such
    // user.
    if (auto user = userById(context, userId)) {
        return {{"name", user->value("name", "")},
                {"header", user->value("header", "")},
                {"sex", adminSex(user->value("sex", json("")))},
                {"year", user->value("grade", "")},
                {"classes", user->value("classGradeName", "")},
                {"department", user->value("organizationName", "")}};
    }
    json card = json::object();
    // Only keys the row really has are copied, so a card built this way can lack some. Callers
    // read it with defaults for that reason.
    for (const char* key : {"name", "header", "sex", "year", "classes", "department"}) {
        if (fallback.contains(key)) {
            card[key] = fallback[key];
        }
    }
    if (card.contains("sex")) {
        card["sex"] = adminSex(card["sex"]);
    }
    return card;
}

// Splits a comma-separated list of ids. Pieces that can't be read as an id are skipped, so
// "12,x,7" gives 12 and 7. Order and duplicates are kept.
std::vector<std::int64_t> adminIds(const std::string& text) {
    std::vector<std::int64_t> ids;
    std::stringstream stream(text);
    std::string piece;
    while (std::getline(stream, piece, ',')) {
        if (auto id = idOf(piece)) {
            ids.push_back(*id);
        }
    }
    return ids;
}

// Who is acting and with what rank in one club. The level comes from adminLevel, so 0 also stands
// for a member whose role isn't known.
struct AdminActing {
    std::int64_t userId = 0;
    int level = 0; // 0: not a member
};

// The acting user and their level in the request's club; nothing (with the refusal) otherwise.
std::optional<AdminActing> adminActingIn(Context& context, const Request& request, std::int64_t clubId,
                                         Reply* refusal) {
    auto user = actingUserId(context, request);
    if (!user) {
        *refusal = routeFail(403, kAdminNotOfficer);
        // Nothing is returned only when the request has no acting user. A user from outside the
        // club comes back with level 0, so a caller of this function has to check the level
        // itself.
        return std::nullopt;
    }
    AdminActing acting{*user, 0};
    if (auto member = adminMembership(context, clubId, *user)) {
        acting.level = adminLevel(context, *member);
    }
    return acting;
}

// The stricter form for routes open to all officers. The refusal is written only when nothing is
// returned, so callers must look at the result before using it.
std::optional<AdminActing> adminOfficerIn(Context& context, const Request& request, std::int64_t clubId,
                                          Reply* refusal) {
    auto acting = adminActingIn(context, request, clubId, refusal);
    // The test for a result comes first, so a refusal already written by adminActingIn is passed
    // on as it is.
    if (acting && !adminIsOfficer(acting->level)) {
        *refusal = routeFail(403, kAdminNotOfficer);
        return std::nullopt;
    }
    return acting;
}

// A notice of the club to a student, as a message from the officer.
void adminNotify(Context& context, std::int64_t from, std::int64_t to, const std::string& text) {
    // An empty text means no message. adminNoticeFor uses this for codes without a text, so its
    // callers don't have to test for them.
    if (!text.empty()) {
        message::sendAs(context, from, to, text);
    }
}

// A club that is gone or has no name gets the general word for a club, so the notices built around
// it still read as sentences.
std::string adminClubName(Context& context, std::int64_t clubId) {
    auto club = context.state.get("clubs", clubId);
    return club ? club->value("name", std::string("社团")) : std::string("社团");
}

// The app picks the code in "push" when it moves applicants, separately from the new state, while
// adminPositionEdit always uses 5. Codes without a case, such as 0 and 4, give an empty text and
// so no message.
std::string adminNoticeFor(int push, const std::string& club) {
    switch (push) {
    case 1:
        return "恭喜您，已通过" + club + "的申请，欢迎加入！";
    case 2:
        return "很遗憾，您未通过" + club + "的初次筛选。";
    case 3:
        return "很遗憾，您的" + club + "入社申请未通过。";
    case 5:
        return "您在" + club + "的职位有了变动。";
    default:
        return {};
    }
}

// ---- Applicants ----------------------------------------------------------------------------

Reply adminApplyList(Context& context, const Request& request) {
    if (auto name = request.firstMissing({"clubId"}); !name.empty()) {
        return routeFail(1, kMissingField + name);
    }
    const auto club = idOf(request.field("clubId")).value_or(-1);
    Reply refusal;
    if (!adminOfficerIn(context, request, club, &refusal)) {
        return refusal;
    }
    // The state whose list is wanted; waiting applicants (0) when the request doesn't say.
    const auto state = intField(request, "selected", 0);
    const bool initial = intField(request, "initial", 0) == 1;
    std::set<std::string> labels;
    {
        // Empty pieces are dropped, so a field holding only commas leaves no labels and counts as
        // no filter.
        std::stringstream stream(request.field("label"));
        std::string piece;
        while (std::getline(stream, piece, ',')) {
            if (!piece.empty()) {
                labels.insert(piece);
            }
        }
    }
    // A label filter keeps, of the applicants in the state asked for, those who chose one of
    // the labels.
    const bool filtered = request.has("label") && !labels.empty();
    auto rows = context.state.where("clubApplicants", [&](const json& row) {
        if (adminField(row, "clubId") != club) {
            return false;
        }
        // Two ways into a list. For state 1 it holds rows in state 1, plus refused rows whose
        // "refusedFrom" is 1; someone refused from state 0 shows up in the list for 0 instead.
        // With "initial" set, only the first way counts.
        const auto rowState = adminState(row);
        // A refused applicant stays in the list it was refused from; the first-screened set
        // (`initial`) holds only those still waiting.
        const bool inState =
            rowState == state || (!initial && rowState == 3 && adminField(row, "refusedFrom") == state);
        if (!inState || !filtered) {
            return inState;
        }
        // The row's labels are comma-separated text too. One shared label is enough: a row with
        // "a,b" passes a filter of "b,c". Pieces are compared exactly, without trimming spaces.
        std::stringstream stream(row.value("labels", std::string()));
        std::string piece;
        bool any = false;
        while (std::getline(stream, piece, ',')) {
            any = any || labels.contains(piece);
        }
        return any;
    });
    // Pages count from 1, and anything lower is raised to 1, which keeps the subtraction below
    // from going negative before the cast to an unsigned type.
    const std::int64_t page = std::max<std::int64_t>(1, intField(request, "page", 1));
    // Page 3 starts at row 20 and ends with row 29. A page past the end gives an empty list, not
    // an error.
    const std::size_t from = static_cast<std::size_t>(page - 1) * kAdminApplicantPage;
    json list = json::array();
    for (std::size_t i = from; i < rows.size() && i < from + kAdminApplicantPage; ++i) {
        const auto& row = rows[i];
        const auto user = adminField(row, "userId");
        json item = adminPerson(context, user, row);
        // User id and state go out as text, although they are handled as numbers in here.
        item["userId"] = std::to_string(user);
        item["selected"] = std::to_string(adminState(row));
        item["gmtCreate"] = row.value("gmtCreate", "");
        list.push_back(item);
    }
    // The sum counts all rows that passed the filter, not just this page, so the app can work out
    // how many pages there are.
    return routeOk({{"list", list}, {"sum", {{"sum", rows.size()}}}});
}

Reply adminApplyManage(Context& context, const Request& request) {
    if (auto name = request.firstMissing({"clubId", "userId", "selected"}); !name.empty()) {
        return routeFail(1, kMissingField + name);
    }
    const auto club = idOf(request.field("clubId")).value_or(-1);
    Reply refusal;
    auto acting = adminOfficerIn(context, request, club, &refusal);
    if (!acting) {
        return refusal;
    }
    const auto state = idOf(request.field("selected"));
    // A state outside 0 to 3 refuses the whole request before the first applicant is touched.
    if (!state || *state < 0 || *state > 3) {
        return routeFail(1, "状态不正确");
    }
    const int push = static_cast<int>(intField(request, "push", 0));
    const auto ids = adminIds(request.field("userId"));
    const std::string name = adminClubName(context, club);
    int changed = 0;
    // Each id is handled on its own. Ids without an application in this club are skipped, and one
    // that is skipped doesn't stop the rest.
    for (const auto id : ids) {
        auto row = context.state.first("clubApplicants", [&](const json& entry) {
            return adminField(entry, "clubId") == club && adminField(entry, "userId") == id;
        });
        if (!row) {
            continue;
        }
        const auto was = adminState(*row);
        // An accepted applicant can't be moved any more here, and a refused one can only go back
        // to waiting. So 3 to 0 goes through while 3 to 1 and 2 to 3 are skipped, and repeating an
        // acceptance neither adds a member nor sends a notice again.
        if (was == 2 || (was == 3 && *state != 0)) {
            continue;
        }
        (*row)["status"] = *state;
        // Remembers the list the applicant was refused from, for adminApplyList to show them
        // there. Refusing someone in state 1 stores 1. The value may stay after a return to
        // waiting, as it is read only for refused rows.
        if (*state == 3) {
            (*row)["refusedFrom"] = was;
        }
        context.state.update("clubApplicants", row->value("id", std::int64_t{0}), *row);
        // The membership check prevents a second row for someone who is already in the club; their
        // application is still marked as accepted.
        if (*state == 2 && !adminMembership(context, club, id)) {
            // A new member takes the club's plain member position.
            auto plain = context.state.first("clubPositions", [&](const json& position) {
                return adminField(position, "clubId") == club && idOf(position.value("level", json())) == 3;
            });
            json member = adminPerson(context, id, *row);
            member["clubId"] = club;
            member["userId"] = id;
            // Stored as text; adminLevel reads text and numbers alike. A club without a plain
            // position gives the new member an empty position name, but the role still holds.
            member["role"] = "3";
            member["position"] = plain ? plain->value("name", "") : std::string();
            context.state.insert("clubMembers", member);
        }
        // Sent only for applicants really moved, since the skipped ones have left the loop above.
        adminNotify(context, acting->userId, id, adminNoticeFor(push, name));
        ++changed;
    }
    // The number of applicants moved, which can be lower than the number of ids sent. It is 0,
    // still as a success, when all were skipped.
    return routeOk(changed);
}

Reply adminSendQuickNotice(Context& context, const Request& request) {
    if (auto name = request.firstMissing({"clubId", "userId"}); !name.empty()) {
        return routeFail(1, kMissingField + name);
    }
    const auto club = idOf(request.field("clubId")).value_or(-1);
    Reply refusal;
    auto acting = adminOfficerIn(context, request, club, &refusal);
    if (!acting) {
        return refusal;
    }
    // The notice goes as the officer left it, an empty text included.
    const std::string content = request.field("content");
    int sent = 0;
    for (const auto id : adminIds(request.field("userId"))) {
        // Only applicants of this club in state 1, past the first screening, get a quick notice.
        // Those waiting, accepted or refused are passed over without an error.
        const bool screened = context.state
                                  .first("clubApplicants",
                                         [&](const json& entry) {
                                             return adminField(entry, "clubId") == club &&
                                                    adminField(entry, "userId") == id &&
                                                    adminState(entry) == 1;
                                         })
                                  .has_value();
        if (screened) {
            // The notice is stored even with an empty text, while adminNotify sends no message for
            // one. The record and the count below therefore cover students who got no message.
            context.state.insert("clubNotices", {{"clubId", club},
                                                 {"userId", id},
                                                 {"content", content},
                                                 {"fromUserId", acting->userId},
                                                 {"time", nowText()}});
            adminNotify(context, acting->userId, id, content);
            ++sent;
        }
    }
    // Fails only when nobody qualified. With five ids of which three are in state 1, the reply is
    // a success with 3.
    if (sent == 0) {
        return routeFail(1, "没有可通知的学生");
    }
    return routeOk(sent);
}

Reply adminSendMessage(Context& context, const Request& request) {
    if (auto name = request.firstMissing({"selfId", "userId", "push"}); !name.empty()) {
        return routeFail(1, kMissingField + name);
    }
    const auto self = idOf(request.field("selfId"));
    // The sender named in the request has to be the acting user. Both sides are optionals: a
    // request without an acting user never equals a readable id, so it is refused as well.
    if (!self || actingUserId(context, request) != self) {
        return routeFail(403, "只能以自己的身份发送");
    }
    const auto to = idOf(request.field("userId"));
    // The receiver is checked first, so the id is read only when it exists. A result of 0 from
    // sendAs counts as a failure.
    if (!to || message::sendAs(context, *self, *to, request.field("push")) == 0) {
        return routeFail(1, "发送失败");
    }
    return routeOk(1);
}

// Whether the officer holds an officer's role in a club the student is a member of or applied to.
bool adminOfficerOver(Context& context, std::int64_t officer, std::int64_t student) {
    // Goes through the officer's own memberships, since one person can have a different role in
    // each club. Clubs where they hold no officer's role are skipped, so being a plain member
    // alongside the student gives nothing.
    for (const auto& own : context.state.where(
             "clubMembers", [&](const json& row) { return adminField(row, "userId") == officer; })) {
        if (!adminIsOfficer(adminLevel(context, own))) {
            continue;
        }
        const auto club = adminField(own, "clubId");
        // Either tie to the club is enough, so officers can open the cards of applicants who
        // haven't joined yet.
        for (const char* kind : {"clubMembers", "clubApplicants"}) {
            if (context.state.first(kind, [&](const json& row) {
                    return adminField(row, "clubId") == club && adminField(row, "userId") == student;
                })) {
                return true;
            }
        }
    }
    return false;
}

Reply adminJoinerInfo(Context& context, const Request& request) {
    const auto user = idOf(request.field("userId"));
    if (!user) {
        return routeFail(1, kMissingField + std::string("userId"));
    }
    // A club's members are shown to everyone who opens the club, and so are their cards. An
    // applicant's card is the applicant's own and their club's officers'.
    const auto acting = actingUserId(context, request);
    // Membership in any club counts here, not only in one the asking user belongs to.
    const bool member =
        context.state
            .first("clubMembers", [&](const json& row) { return adminField(row, "userId") == *user; })
            .has_value();
    // The test for an acting user has to come first, as the others read its value. The officer
    // lookup walks through several lists, so it stands last and runs only when the cheaper tests
    // don't settle the matter.
    if (!acting || (*acting != *user && !member && !adminOfficerOver(context, *acting, *user))) {
        return routeFail(kRefused, kAdminNotOfficer);
    }
    json fallback = json::object();
    // A member row is preferred to an application, and the first one found is used. It matters
    // only for a person without an account, as adminPerson takes the account's data when there is
    // one.
    for (const char* kind : {"clubMembers", "clubApplicants"}) {
        if (auto row = context.state.first(
                kind, [&](const json& entry) { return adminField(entry, "userId") == *user; })) {
            fallback = *row;
            break;
        }
    }
    // Someone with neither an account nor a row in a club is unknown. Either one is enough to
    // build a card.
    if (!userById(context, *user) && fallback.empty()) {
        return routeFail(1, "用户不存在");
    }
    json card = adminPerson(context, *user, fallback);
    card["userId"] = std::to_string(*user);
    return routeOk(card);
}

// ---- Members and positions -----------------------------------------------------------------

json adminMemberRow(Context& context, const json& member) {
    const auto user = adminField(member, "userId");
    json card = adminPerson(context, user, member);
    const std::string name = member.value("position", std::string());
    // Member rows keep the position's name and not its id, so the id is looked up by name within
    // the club. If no position has that name any more, "beforepId" is empty and the name is still
    // shown.
    auto position = adminPositionNamed(context, adminField(member, "clubId"), name);
    return {{"userId", std::to_string(user)},
            {"name", card.value("name", "")},
            {"sex", card.value("sex", "")},
            {"header", card.value("header", "")},
            {"beforepId", position ? std::to_string(position->value("id", std::int64_t{0})) : std::string()},
            {"position", name}};
}

Reply adminClubInfo(Context& context, const Request& request) {
    const auto club = idOf(request.field("clubId"));
    if (!club) {
        return routeFail(1, kMissingField + std::string("clubId"));
    }
    auto members = context.state.where("clubMembers",
                                       [&](const json& row) { return adminField(row, "clubId") == *club; });
    std::vector<std::pair<int, json>> officers;
    std::vector<json> plain;
    for (const auto& member : members) {
        const int level = adminLevel(context, member);
        // A member whose role isn't known has level 0 and is listed with the plain members, so
        // nobody is missing from the page.
        if (adminIsOfficer(level)) {
            officers.emplace_back(level, member);
        } else {
            plain.push_back(member);
        }
    }
    // Rank -1 counts as 0, which gives the order -1, 1, 2. The stable sort keeps officers of equal
    // rank in their stored order, so the list doesn't shift between requests.
    std::stable_sort(officers.begin(), officers.end(), [](const auto& a, const auto& b) {
        auto rank = [](int level) { return level == -1 ? 0 : level; };
        return rank(a.first) < rank(b.first);
    });
    json top = json::array();
    for (const auto& officer : officers) {
        top.push_back(adminMemberRow(context, officer.second));
    }
    const std::int64_t page = std::max<std::int64_t>(1, intField(request, "page", 1));
    const std::size_t from = static_cast<std::size_t>(page - 1) * kAdminMemberPage;
    json bottom = json::array();
    // Only plain members are paged. With 3 officers and 25 plain members, page 2 carries the 3
    // officers again and the last 5 plain members, and the sum is 28.
    for (std::size_t i = from; i < plain.size() && i < from + kAdminMemberPage; ++i) {
        bottom.push_back(adminMemberRow(context, plain[i]));
    }
    return routeOk({{"members", {{"member", {{"leveltop", top}, {"levelbtm", bottom}}}}},
                    {"info", {{"sum", members.size()}}}});
}

// The positions an officer of that level may give: "-1" all but its own, "1" those below it.
bool adminMayGive(int actingLevel, int positionLevel) {
    // The numbers fall as the rank rises, with -1 on top. Level 1 may give 2 and 3 but neither 1
    // nor -1; level 2, plain members and outsiders may give nothing.
    if (actingLevel == -1) {
        return positionLevel != -1;
    }
    if (actingLevel == 1) {
        return positionLevel >= 2;
    }
    return false;
}

Reply adminClubPosition(Context& context, const Request& request) {
    const auto club = idOf(request.field("clubId")).value_or(-1);
    json list = json::array();
    // The club's page asks for every viewer: a guest, as anyone but its officers, may give none.
    if (!actingUserId(context, request)) {
        // A guest gets an empty list as a success, not a refusal, so the club's page opens without
        // an error.
        return routeOk(list);
    }
    Reply refusal;
    // This gives level 0 to a user from outside the club. adminMayGive then lets no position
    // through, so they get the same empty list as a guest.
    auto acting = adminActingIn(context, request, club, &refusal);
    if (!acting) {
        return refusal;
    }
    for (const auto& position : context.state.where(
             "clubPositions", [&](const json& row) { return adminField(row, "clubId") == club; })) {
        // A position without a readable level counts as a plain one, 3. adminPositionEdit uses the
        // same default, and the two must agree, or the list would offer positions that the edit
        // refuses.
        const int level = static_cast<int>(idOf(position.value("level", json())).value_or(3));
        if (adminMayGive(acting->level, level)) {
            list.push_back({{"id", std::to_string(position.value("id", std::int64_t{0}))},
                            {"level", std::to_string(level)},
                            {"name", position.value("name", "")}});
        }
    }
    return routeOk(list);
}

// Whether the acting officer may change or remove that member.
bool adminMayManage(Context& context, const AdminActing& acting, std::int64_t club, std::int64_t userId,
                    Reply* refusal) {
    // Level 2 is an officer for the applicant routes but may not touch members, so this check is
    // narrower than adminIsOfficer.
    if (acting.level != -1 && acting.level != 1) {
        *refusal = routeFail(403, kAdminNoRight);
        return false;
    }
    auto member = adminMembership(context, club, userId);
    if (!member) {
        *refusal = routeFail(1, "该同学不是社团成员");
        return false;
    }
    const int level = adminLevel(context, *member);
    // Nobody can change or remove themselves, the top officer included, so a club doesn't lose its
    // "-1" through these routes. Level 1 may manage 2, 3 and unknown roles, but not another 1 or
    // the -1.
    if (userId == acting.userId || (acting.level == 1 && (level == -1 || level == 1))) {
        *refusal = routeFail(403, kAdminNoRight);
        return false;
    }
    return true;
}

Reply adminPositionEdit(Context& context, const Request& request) {
    if (auto name = request.firstMissing({"clubId", "userId", "positionId"}); !name.empty()) {
        return routeFail(1, name == "positionId" ? std::string("请选择职位") : kMissingField + name);
    }
    const auto club = idOf(request.field("clubId")).value_or(-1);
    const auto user = idOf(request.field("userId")).value_or(-1);
    Reply refusal;
    auto acting = adminActingIn(context, request, club, &refusal);
    // Two separate rights are needed: over the member here, and over the position to be given
    // below. A level 1 officer may manage a plain member and still can't make them a 1.
    if (!acting || !adminMayManage(context, *acting, club, user, &refusal)) {
        return refusal;
    }
    auto position = adminPosition(context, idOf(request.field("positionId")).value_or(-1));
    // Positions are looked up by id across all clubs, so the position's own club has to be
    // compared; otherwise a position of another club could be given here.
    if (!position || adminField(*position, "clubId") != club ||
        !adminMayGive(acting->level, static_cast<int>(idOf(position->value("level", json())).value_or(3)))) {
        return routeFail(403, kAdminNoRight);
    }
    // Read again to be changed. adminMayManage has already found this row, so it is used without
    // another test. Role and position name are then set together, since adminLevel reads one and
    // adminMemberRow the other.
    auto member = adminMembership(context, club, user);
    (*member)["role"] = std::to_string(idOf(position->value("level", json())).value_or(3));
    (*member)["position"] = position->value("name", "");
    context.state.update("clubMembers", member->value("id", std::int64_t{0}), *member);
    // Uses the fixed code 5, the notice about a changed position, and is sent only after the
    // change is stored.
    adminNotify(context, acting->userId, user, adminNoticeFor(5, adminClubName(context, club)));
    return routeOk(1);
}

Reply adminJoinerDel(Context& context, const Request& request) {
    if (auto name = request.firstMissing({"clubId", "userId"}); !name.empty()) {
        return routeFail(1, kMissingField + name);
    }
    const auto club = idOf(request.field("clubId")).value_or(-1);
    const auto user = idOf(request.field("userId")).value_or(-1);
    Reply refusal;
    auto acting = adminActingIn(context, request, club, &refusal);
    if (!acting || !adminMayManage(context, *acting, club, user, &refusal)) {
        return refusal;
    }
    // Removes all rows of this user in this club, and leaves memberships in other clubs alone.
    context.state.removeWhere("clubMembers", [&](const json& row) {
        return adminField(row, "clubId") == club && adminField(row, "userId") == user;
    });
    adminNotify(context, acting->userId, user, "您已被移出" + adminClubName(context, club) + "。");
    // Built by hand and not through routeOk, so that the reply carries its own message text.
    return Reply::of({{"error", 0}, {"message", "删除成功"}, {"data", 1}});
}

// ---- The club's information ----------------------------------------------------------------

Reply adminTypeOrg(Context& context, const Request&) {
    // Ids go out as text. The app sends the chosen ones back as "type" and "org" to adminEditInfo,
    // which compares them as text too.
    json types = json::array();
    for (const auto& row : context.state.all("clubTypes")) {
        types.push_back(
            {{"id", std::to_string(row.value("id", std::int64_t{0}))}, {"name", row.value("name", "")}});
    }
    json orgs = json::array();
    for (const auto& row : context.state.all("clubOrgs")) {
        orgs.push_back(
            {{"id", std::to_string(row.value("id", std::int64_t{0}))}, {"name", row.value("name", "")}});
    }
    return routeOk({{"type", types}, {"org", orgs}});
}

std::size_t adminCharacters(const std::string& text) {
    std::size_t count = 0;
    for (unsigned char c : text) {
        // Counts UTF-8 characters, not bytes: continuation bytes have 10 as their top two bits and
        // are left out. "社团" takes 6 bytes and counts as 2.
        count += (c & 0xC0) != 0x80;
    }
    return count;
}

Reply adminEditInfo(Context& context, const Request& request) {
    if (auto name = request.firstMissing({"clubId", "clubName"}); !name.empty()) {
        return routeFail(1, kMissingField + name);
    }
    const auto clubId = idOf(request.field("clubId")).value_or(-1);
    Reply refusal;
    auto acting = adminOfficerIn(context, request, clubId, &refusal);
    if (!acting) {
        return refusal;
    }
    auto club = context.state.get("clubs", clubId);
    if (!club) {
        return routeFail(1, kAdminNoClub);
    }
    const std::string name = request.field("clubName");
    const std::string introduce = request.field("introduce");
    // Lengths are in characters: the name needs 2 to 12, and the introduction may have up to 120
    // or be empty. A Chinese name of 12 characters passes although it takes 36 bytes.
    if (adminCharacters(name) < 2 || adminCharacters(name) > 12 || adminCharacters(introduce) > 120) {
        return routeFail(1, "名称或介绍的字数不符合要求");
    }
    // Looks up the name behind a type or organisation id in the given table. It gives nothing for
    // an empty or unknown id, and the club then keeps the value it has.
    auto typeName = [&](const char* kind, const std::string& id) -> std::optional<std::string> {
        auto row = context.state.get(kind, idOf(id).value_or(-1));
        return row ? std::optional<std::string>(row->value("name", "")) : std::nullopt;
    };
    const auto type = request.field("type");
    const auto org = request.field("org");
    // Finds out whether the request changes more than the introduction. The app sends the name
    // each time, so an unchanged one must not count, and an empty type or organisation means no
    // change. An officer of level 1 or 2 can thus save a new introduction by sending the rest as
    // it was.
    const bool renames = name != club->value("name", "") ||
                         (!type.empty() && type != std::to_string(adminField(*club, "typeId"))) ||
                         (!org.empty() && org != std::to_string(adminField(*club, "orgId")));
    if (renames && acting->level != -1) {
        return routeFail(403, kAdminNoRight);
    }
    (*club)["name"] = name;
    (*club)["introduce"] = introduce;
    // The id and its name are stored side by side and change together, so pages can show the name
    // without another lookup. The same goes for the organisation below.
    if (auto typeText = typeName("clubTypes", type)) {
        (*club)["typeId"] = std::to_string(*idOf(type));
        (*club)["type"] = *typeText;
    }
    if (auto orgText = typeName("clubOrgs", org)) {
        (*club)["orgId"] = std::to_string(*idOf(org));
        (*club)["org"] = *orgText;
    }
    // The club is changed on a copy and written back once, after the length and rights checks, so
    // a refused request leaves the stored club as it was.
    context.state.update("clubs", clubId, *club);
    return routeOk(1);
}

} // namespace

void addClubAdminRoutes(RouteTable& routes) {
    routes["yardmesh/ClubOrganization/ClubApplyList"] = {adminApplyList, true};
    // These name the student (applicants, the receiver, the member) in "userId" and the officer,
    // when at all, in "selfId".
    const std::vector<std::string> officer = {"selfId"};
    routes["yardmesh/ClubOrganization/ClubApplyManage"] = {
        .handler = adminApplyManage, .needsToken = true, .actorFields = officer};
    routes["yardmesh/ClubOrganization/SendQuickNotice"] = {
        .handler = adminSendQuickNotice, .needsToken = true, .actorFields = officer};
    routes["yardmesh/ClubOrganization/SendMsg"] = {
        .handler = adminSendMessage, .needsToken = true, .actorFields = officer};
    routes["yardmesh/ClubOrganization/ClubJoinerInfo"] = {
        .handler = adminJoinerInfo, .needsToken = true, .actorFields = officer};
    // A club's members are shown to everyone who opens it.
    routes["yardmesh/ClubOrganization/ClubInfo"] = {
        .handler = adminClubInfo, .needsToken = true, .access = Access::Guest};
    // Open to guests as well, which is why adminClubPosition has its own answer for a request
    // without an acting user.
    routes["yardmesh/ClubOrganization/ClubPosition"] = {
        .handler = adminClubPosition, .needsToken = true, .access = Access::Guest};
    routes["yardmesh/ClubOrganization/ClubPositionEdit"] = {
        .handler = adminPositionEdit, .needsToken = true, .actorFields = officer};
    routes["yardmesh/ClubOrganization/ClubJoinerDel"] = {
        .handler = adminJoinerDel, .needsToken = true, .actorFields = officer};
    routes["yardmesh/ClubOrganization/ClubTypeOrg"] = {adminTypeOrg, true};
    routes["yardmesh/ClubOrganization/ClubEditInfo"] = {adminEditInfo, true};
}

} // namespace standin
