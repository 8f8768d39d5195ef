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

#include "standin/src/ClubAdmin.h"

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

constexpr std::size_t kApplicantPage = 10;
constexpr std::size_t kMemberPage = 20;
constexpr const char* kNotOfficer = "只有社团干部才能操作";
constexpr const char* kNoRight = "您的职位无权进行此操作";
constexpr const char* kNoClub = "社团不存在";

std::int64_t clubField(const json& row, const char* key) {
    return idOf(row.value(key, json())).value_or(-1);
}

std::optional<json> positionOf(Context& context, std::int64_t positionId) {
    return context.state.get("clubPositions", positionId);
}

std::optional<json> membershipOf(Context& context, std::int64_t clubId, std::int64_t userId) {
    return context.state.first("clubMembers", [&](const json& row) {
        return clubField(row, "clubId") == clubId && clubField(row, "userId") == userId;
    });
}

int levelOf(Context& context, const json& member) {
    auto position = positionOf(context, clubField(member, "positionId"));
    return position ? static_cast<int>(idOf(position->value("level", json())).value_or(3)) : 3;
}

bool isOfficerLevel(int level) {
    return level == -1 || level == 1 || level == 2;
}

// The person's card: a seeded or registered user, else what the club's rows keep of them.
json personOf(Context& context, std::int64_t userId, const json& fallback) {
    if (auto user = userById(context, userId)) {
        return {{"name", user->value("name", "")},
                {"header", user->value("header", "")},
                {"sex", user->value("sex", "")},
                {"year", user->value("grade", "")},
                {"classes", user->value("classGradeName", "")},
                {"department", user->value("organizationName", "")}};
    }
    json card = json::object();
    for (const char* key : {"name", "header", "sex", "year", "classes", "department"}) {
        if (fallback.contains(key)) {
            card[key] = fallback[key];
        }
    }
    return card;
}

std::vector<std::int64_t> idsOf(const std::string& text) {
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

struct Acting {
    std::int64_t userId = 0;
    int level = 0; // 0: not a member
};

// The acting user and their level in the request's club; nothing (with the refusal) otherwise.
std::optional<Acting> actingIn(Context& context, const Request& request, std::int64_t clubId,
                               Reply* refusal) {
    auto user = actingUserId(context, request);
    if (!user) {
        *refusal = routeFail(403, kNotOfficer);
        return std::nullopt;
    }
    Acting acting{*user, 0};
    if (auto member = membershipOf(context, clubId, *user)) {
        acting.level = levelOf(context, *member);
    }
    return acting;
}

std::optional<Acting> officerIn(Context& context, const Request& request, std::int64_t clubId,
                                Reply* refusal) {
    auto acting = actingIn(context, request, clubId, refusal);
    if (acting && !isOfficerLevel(acting->level)) {
        *refusal = routeFail(403, kNotOfficer);
        return std::nullopt;
    }
    return acting;
}

// A notice of the club to a student, as a message from the officer.
void notify(Context& context, std::int64_t from, std::int64_t to, const std::string& text) {
    if (!text.empty()) {
        message::sendAs(context, from, to, text);
    }
}

std::string clubName(Context& context, std::int64_t clubId) {
    auto club = context.state.get("clubs", clubId);
    return club ? club->value("name", std::string("社团")) : std::string("社团");
}

std::string noticeFor(int push, const std::string& club) {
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

Reply applyList(Context& context, const Request& request) {
    if (auto name = request.firstMissing({"clubId"}); !name.empty()) {
        return routeFail(1, kMissingField + name);
    }
    const auto club = idOf(request.field("clubId")).value_or(-1);
    Reply refusal;
    if (!officerIn(context, request, club, &refusal)) {
        return refusal;
    }
    const auto state = intField(request, "selected", 0);
    const bool initial = intField(request, "initial", 0) == 1;
    std::set<std::string> labels;
    {
        std::stringstream stream(request.field("label"));
        std::string piece;
        while (std::getline(stream, piece, ',')) {
            if (!piece.empty()) {
                labels.insert(piece);
            }
        }
    }
    // With a label filter the new applicants who chose one of the labels are listed.
    const bool filtered = request.has("label") && !labels.empty();
    auto rows = context.state.where("clubApplicants", [&](const json& row) {
        if (clubField(row, "clubId") != club) {
            return false;
        }
        const auto rowState = idOf(row.value("selected", json())).value_or(0);
        if (filtered) {
            std::stringstream stream(row.value("labels", std::string()));
            std::string piece;
            bool any = false;
            while (std::getline(stream, piece, ',')) {
                any = any || labels.contains(piece);
            }
            return rowState == 0 && any;
        }
        // A refused applicant stays in the list it was refused from; the first-screened set
        // (`initial`) holds only those still waiting.
        return rowState == state || (!initial && rowState == 3 && clubField(row, "refusedFrom") == state);
    });
    const std::int64_t page = std::max<std::int64_t>(1, intField(request, "page", 1));
    const std::size_t from = static_cast<std::size_t>(page - 1) * kApplicantPage;
    json list = json::array();
    for (std::size_t i = from; i < rows.size() && i < from + kApplicantPage; ++i) {
        const auto& row = rows[i];
        const auto user = clubField(row, "userId");
        json item = personOf(context, user, row);
        item["userId"] = std::to_string(user);
        item["selected"] = std::to_string(idOf(row.value("selected", json())).value_or(0));
        item["gmtCreate"] = row.value("gmtCreate", "");
        list.push_back(item);
    }
    return routeOk({{"list", list}, {"sum", {{"sum", rows.size()}}}});
}

Reply applyManage(Context& context, const Request& request) {
    if (auto name = request.firstMissing({"clubId", "userId", "selected"}); !name.empty()) {
        return routeFail(1, kMissingField + name);
    }
    const auto club = idOf(request.field("clubId")).value_or(-1);
    Reply refusal;
    auto acting = officerIn(context, request, club, &refusal);
    if (!acting) {
        return refusal;
    }
    const auto state = idOf(request.field("selected"));
    if (!state || *state < 0 || *state > 3) {
        return routeFail(1, "状态不正确");
    }
    const int push = static_cast<int>(intField(request, "push", 0));
    const auto ids = idsOf(request.field("userId"));
    const std::string name = clubName(context, club);
    int changed = 0;
    for (const auto id : ids) {
        auto row = context.state.first("clubApplicants", [&](const json& entry) {
            return clubField(entry, "clubId") == club && clubField(entry, "userId") == id;
        });
        if (!row) {
            continue;
        }
        const auto was = idOf(row->value("selected", json())).value_or(0);
        if (was == 2 || (was == 3 && *state != 0)) {
            continue;
        }
        (*row)["selected"] = *state;
        if (*state == 3) {
            (*row)["refusedFrom"] = was;
        }
        context.state.update("clubApplicants", row->value("id", std::int64_t{0}), *row);
        if (*state == 2 && !membershipOf(context, club, id)) {
            // A new member takes the club's plain member position.
            auto plain = context.state.first("clubPositions", [&](const json& position) {
                return clubField(position, "clubId") == club && idOf(position.value("level", json())) == 3;
            });
            json member = personOf(context, id, *row);
            member["clubId"] = club;
            member["userId"] = id;
            member["positionId"] = plain ? plain->value("id", std::int64_t{0}) : 0;
            context.state.insert("clubMembers", member);
        }
        notify(context, acting->userId, id, noticeFor(push, name));
        ++changed;
    }
    return routeOk(changed);
}

Reply sendQuickNotice(Context& context, const Request& request) {
    if (auto name = request.firstMissing({"clubId", "userId"}); !name.empty()) {
        return routeFail(1, kMissingField + name);
    }
    const auto club = idOf(request.field("clubId")).value_or(-1);
    Reply refusal;
    auto acting = officerIn(context, request, club, &refusal);
    if (!acting) {
        return refusal;
    }
    const std::string content = request.field("content");
    if (content.find_first_not_of(" \t\r\n") == std::string::npos) {
        return routeFail(1, "通知内容不能为空");
    }
    int sent = 0;
    for (const auto id : idsOf(request.field("userId"))) {
        const bool screened = context.state
                                  .first("clubApplicants",
                                         [&](const json& entry) {
                                             return clubField(entry, "clubId") == club &&
                                                    clubField(entry, "userId") == id &&
                                                    idOf(entry.value("selected", json())) == 1;
                                         })
                                  .has_value();
        if (screened) {
            context.state.insert("clubNotices", {{"clubId", club},
                                                 {"userId", id},
                                                 {"content", content},
                                                 {"fromUserId", acting->userId},
                                                 {"time", nowText()}});
            notify(context, acting->userId, id, content);
            ++sent;
        }
    }
    if (sent == 0) {
        return routeFail(1, "没有可通知的学生");
    }
    return routeOk(sent);
}

Reply sendMessage(Context& context, const Request& request) {
    if (auto name = request.firstMissing({"selfId", "userId", "push"}); !name.empty()) {
        return routeFail(1, kMissingField + name);
    }
    const auto self = idOf(request.field("selfId"));
    if (!self || actingUserId(context, request) != self) {
        return routeFail(403, "只能以自己的身份发送");
    }
    const auto to = idOf(request.field("userId"));
    if (!to || message::sendAs(context, *self, *to, request.field("push")) == 0) {
        return routeFail(1, "发送失败");
    }
    return routeOk(1);
}

Reply joinerInfo(Context& context, const Request& request) {
    const auto user = idOf(request.field("userId"));
    if (!user) {
        return routeFail(1, kMissingField + std::string("userId"));
    }
    if (!actingUserId(context, request)) {
        return routeFail(403, "请先登录");
    }
    json fallback = json::object();
    for (const char* kind : {"clubMembers", "clubApplicants"}) {
        if (auto row = context.state.first(
                kind, [&](const json& entry) { return clubField(entry, "userId") == *user; })) {
            fallback = *row;
            break;
        }
    }
    if (!userById(context, *user) && fallback.empty()) {
        return routeFail(1, "用户不存在");
    }
    json card = personOf(context, *user, fallback);
    card["userId"] = std::to_string(*user);
    return routeOk(card);
}

// ---- Members and positions -----------------------------------------------------------------

json memberRow(Context& context, const json& member) {
    const auto user = clubField(member, "userId");
    json card = personOf(context, user, member);
    auto position = positionOf(context, clubField(member, "positionId"));
    return {{"userId", std::to_string(user)},
            {"name", card.value("name", "")},
            {"sex", card.value("sex", "")},
            {"header", card.value("header", "")},
            {"beforepId", std::to_string(clubField(member, "positionId"))},
            {"position", position ? position->value("name", "") : std::string()}};
}

Reply clubInfo(Context& context, const Request& request) {
    const auto club = idOf(request.field("clubId"));
    if (!club) {
        return routeFail(1, kMissingField + std::string("clubId"));
    }
    auto members = context.state.where("clubMembers",
                                       [&](const json& row) { return clubField(row, "clubId") == *club; });
    std::vector<std::pair<int, json>> officers;
    std::vector<json> plain;
    for (const auto& member : members) {
        const int level = levelOf(context, member);
        if (isOfficerLevel(level)) {
            officers.emplace_back(level, member);
        } else {
            plain.push_back(member);
        }
    }
    std::stable_sort(officers.begin(), officers.end(), [](const auto& a, const auto& b) {
        auto rank = [](int level) { return level == -1 ? 0 : level; };
        return rank(a.first) < rank(b.first);
    });
    json top = json::array();
    for (const auto& officer : officers) {
        top.push_back(memberRow(context, officer.second));
    }
    const std::int64_t page = std::max<std::int64_t>(1, intField(request, "page", 1));
    const std::size_t from = static_cast<std::size_t>(page - 1) * kMemberPage;
    json bottom = json::array();
    for (std::size_t i = from; i < plain.size() && i < from + kMemberPage; ++i) {
        bottom.push_back(memberRow(context, plain[i]));
    }
    return routeOk({{"members", {{"member", {{"leveltop", top}, {"levelbtm", bottom}}}}},
                    {"info", {{"sum", members.size()}}}});
}

// The positions an officer of that level may give: "-1" all but its own, "1" those below it.
bool mayGive(int actingLevel, int positionLevel) {
    if (actingLevel == -1) {
        return positionLevel != -1;
    }
    if (actingLevel == 1) {
        return positionLevel >= 2;
    }
    return false;
}

Reply clubPosition(Context& context, const Request& request) {
    const auto club = idOf(request.field("clubId")).value_or(-1);
    Reply refusal;
    auto acting = actingIn(context, request, club, &refusal);
    if (!acting) {
        return refusal;
    }
    json list = json::array();
    for (const auto& position : context.state.where(
             "clubPositions", [&](const json& row) { return clubField(row, "clubId") == club; })) {
        const int level = static_cast<int>(idOf(position.value("level", json())).value_or(3));
        if (mayGive(acting->level, level)) {
            list.push_back({{"id", std::to_string(position.value("id", std::int64_t{0}))},
                            {"level", std::to_string(level)},
                            {"name", position.value("name", "")}});
        }
    }
    return routeOk(list);
}

// Whether the acting officer may change or remove that member.
bool mayManage(Context& context, const Acting& acting, std::int64_t club, std::int64_t userId,
               Reply* refusal) {
    if (acting.level != -1 && acting.level != 1) {
        *refusal = routeFail(403, kNoRight);
        return false;
    }
    auto member = membershipOf(context, club, userId);
    if (!member) {
        *refusal = routeFail(1, "该同学不是社团成员");
        return false;
    }
    const int level = levelOf(context, *member);
    if (userId == acting.userId || (acting.level == 1 && (level == -1 || level == 1))) {
        *refusal = routeFail(403, kNoRight);
        return false;
    }
    return true;
}

Reply positionEdit(Context& context, const Request& request) {
    if (auto name = request.firstMissing({"clubId", "userId", "positionId"}); !name.empty()) {
        return routeFail(1, name == "positionId" ? std::string("请选择职位") : kMissingField + name);
    }
    const auto club = idOf(request.field("clubId")).value_or(-1);
    const auto user = idOf(request.field("userId")).value_or(-1);
    Reply refusal;
    auto acting = actingIn(context, request, club, &refusal);
    if (!acting || !mayManage(context, *acting, club, user, &refusal)) {
        return refusal;
    }
    auto position = positionOf(context, idOf(request.field("positionId")).value_or(-1));
    if (!position || clubField(*position, "clubId") != club ||
        !mayGive(acting->level, static_cast<int>(idOf(position->value("level", json())).value_or(3)))) {
        return routeFail(403, kNoRight);
    }
    auto member = membershipOf(context, club, user);
    (*member)["positionId"] = position->value("id", std::int64_t{0});
    context.state.update("clubMembers", member->value("id", std::int64_t{0}), *member);
    notify(context, acting->userId, user, noticeFor(5, clubName(context, club)));
    return routeOk(1);
}

Reply joinerDel(Context& context, const Request& request) {
    if (auto name = request.firstMissing({"clubId", "userId"}); !name.empty()) {
        return routeFail(1, kMissingField + name);
    }
    const auto club = idOf(request.field("clubId")).value_or(-1);
    const auto user = idOf(request.field("userId")).value_or(-1);
    Reply refusal;
    auto acting = actingIn(context, request, club, &refusal);
    if (!acting || !mayManage(context, *acting, club, user, &refusal)) {
        return refusal;
    }
    context.state.removeWhere("clubMembers", [&](const json& row) {
        return clubField(row, "clubId") == club && clubField(row, "userId") == user;
    });
    notify(context, acting->userId, user, "您已被移出" + clubName(context, club) + "。");
    return Reply::of({{"error", 0}, {"message", "删除成功"}, {"data", 1}});
}

// ---- The club's information ----------------------------------------------------------------

Reply typeOrg(Context& context, const Request&) {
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

std::size_t characters(const std::string& text) {
    std::size_t count = 0;
    for (unsigned char c : text) {
        count += (c & 0xC0) != 0x80;
    }
    return count;
}

Reply editInfo(Context& context, const Request& request) {
    if (auto name = request.firstMissing({"clubId", "clubName"}); !name.empty()) {
        return routeFail(1, kMissingField + name);
    }
    const auto clubId = idOf(request.field("clubId")).value_or(-1);
    Reply refusal;
    auto acting = officerIn(context, request, clubId, &refusal);
    if (!acting) {
        return refusal;
    }
    auto club = context.state.get("clubs", clubId);
    if (!club) {
        return routeFail(1, kNoClub);
    }
    const std::string name = request.field("clubName");
    const std::string introduce = request.field("introduce");
    if (characters(name) < 2 || characters(name) > 12 || characters(introduce) > 120) {
        return routeFail(1, "名称或介绍的字数不符合要求");
    }
    auto typeName = [&](const char* kind, const std::string& id) -> std::optional<std::string> {
        auto row = context.state.get(kind, idOf(id).value_or(-1));
        return row ? std::optional<std::string>(row->value("name", "")) : std::nullopt;
    };
    const auto type = request.field("type");
    const auto org = request.field("org");
    const bool renames = name != club->value("name", "") ||
                         (!type.empty() && type != std::to_string(clubField(*club, "typeId"))) ||
                         (!org.empty() && org != std::to_string(clubField(*club, "orgId")));
    if (renames && acting->level != -1) {
        return routeFail(403, kNoRight);
    }
    (*club)["name"] = name;
    (*club)["introduce"] = introduce;
    if (auto typeText = typeName("clubTypes", type)) {
        (*club)["typeId"] = *idOf(type);
        (*club)["type"] = *typeText;
    }
    if (auto orgText = typeName("clubOrgs", org)) {
        (*club)["orgId"] = *idOf(org);
        (*club)["org"] = *orgText;
    }
    context.state.update("clubs", clubId, *club);
    return routeOk(1);
}

} // namespace

std::string clubRoleOf(Context& context, std::int64_t clubId, std::int64_t userId) {
    auto member = membershipOf(context, clubId, userId);
    return member ? std::to_string(levelOf(context, *member)) : std::string("0");
}

bool addClubApplicant(Context& context, std::int64_t clubId, std::int64_t userId, const std::string& labels) {
    if (membershipOf(context, clubId, userId)) {
        return false;
    }
    auto open = context.state.first("clubApplicants", [&](const json& row) {
        return clubField(row, "clubId") == clubId && clubField(row, "userId") == userId;
    });
    if (open && idOf(open->value("selected", json())).value_or(0) != 3) {
        return true;
    }
    json row = {{"clubId", clubId},
                {"userId", userId},
                {"selected", 0},
                {"labels", labels},
                {"gmtCreate", nowText()}};
    if (open) {
        row["id"] = open->value("id", std::int64_t{0});
        context.state.update("clubApplicants", open->value("id", std::int64_t{0}), row);
    } else {
        context.state.insert("clubApplicants", row);
    }
    return true;
}

void addClubAdminRoutes(RouteTable& routes) {
    routes["yardmesh/ClubOrganization/ClubApplyList"] = {applyList, true};
    routes["yardmesh/ClubOrganization/ClubApplyManage"] = {applyManage, true};
    routes["yardmesh/ClubOrganization/SendQuickNotice"] = {sendQuickNotice, true};
    routes["yardmesh/ClubOrganization/SendMsg"] = {sendMessage, true};
    routes["yardmesh/ClubOrganization/ClubJoinerInfo"] = {joinerInfo, true};
    routes["yardmesh/ClubOrganization/ClubInfo"] = {clubInfo, true};
    routes["yardmesh/ClubOrganization/ClubPosition"] = {clubPosition, true};
    routes["yardmesh/ClubOrganization/ClubPositionEdit"] = {positionEdit, true};
    routes["yardmesh/ClubOrganization/ClubJoinerDel"] = {joinerDel, true};
    routes["yardmesh/ClubOrganization/ClubTypeOrg"] = {typeOrg, true};
    routes["yardmesh/ClubOrganization/ClubEditInfo"] = {editInfo, true};
}

} // namespace standin
