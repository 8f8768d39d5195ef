// Route API server, modules "course/course" and "course/assess": the user's courses with their
// time slots, classmates and their timetables, copying a classmate's timetable, and course
// ratings. The action segments are Base64 words, kept as the app sends them.

#include "standin/src/Common.h"
#include "standin/src/Envelope.h"
#include "standin/src/Families.h"
#include "standin/src/State.h"

#include <algorithm>
#include <sstream>

namespace standin {

namespace {

using namespace envelope;

// Limits the slots in one sent text. Slots already stored with the course are not part of the
// count.
constexpr std::size_t kMaxSlots = 20;

// Compares the owner as a number through idIn, so it finds rows whether the id was stored as a
// number or in another form idIn can read.
std::vector<json> coursesOf(Context& context, std::int64_t user) {
    return context.state.where("courses", [&](const json& row) { return idIn(row, "userId") == user; });
}

// A slot's number field: a JSON number or a text of digits within the range.
std::optional<std::int64_t> slotNumber(const json& slot, const char* key, std::int64_t low,
                                       std::int64_t high) {
    // The slot must be a JSON object, because value() throws on anything else; parseSlots checks
    // that before it calls here. A missing key reaches idOf as null.
    auto value = idOf(slot.value(key, json()));
    if (!value || *value < low || *value > high) {
        return std::nullopt;
    }
    return value;
}

// The time-slot text of the course editor: [{id?, classroom, begin, end, day, weeks}].
std::optional<std::vector<json>> parseSlots(const std::string& text, std::string* problem) {
    // The whole text is taken or refused: one bad slot discards the others too. `problem` is
    // written just when nothing is returned. An empty list is valid and gives an empty vector,
    // which callers must not confuse with a refusal.
    auto parsed = parseField(text);
    if (!parsed || !parsed->is_array() || parsed->size() > kMaxSlots) {
        *problem = "上课时间格式不正确";
        return std::nullopt;
    }
    std::vector<json> slots;
    for (const auto& slot : *parsed) {
        if (!slot.is_object()) {
            *problem = "上课时间格式不正确";
            return std::nullopt;
        }
        // Days run from 1 to 7 and periods from 1 to 15. Begin 3 with end 3 is a slot of one
        // period; begin 5 with end 4 is refused.
        auto day = slotNumber(slot, "day", 1, 7);
        auto begin = slotNumber(slot, "begin", 1, 15);
        auto end = slotNumber(slot, "end", 1, 15);
        if (!day || !begin || !end || *begin > *end) {
            *problem = "上课节次不正确";
            return std::nullopt;
        }
        // The slot is rebuilt from known keys, so anything else that was sent is dropped. Numbers
        // are stored as texts whichever way they came: a day sent as 3 or "3" becomes "3". The
        // type is tested before a text is read, since value() would throw on a number, and the
        // wrong type becomes an empty text.
        json out = {
            {"day", std::to_string(*day)},
            {"begin", std::to_string(*begin)},
            {"end", std::to_string(*end)},
            {"classroom", slot.value("classroom", json("")).is_string() ? slot.value("classroom", "") : ""},
            {"weeks", slot.value("weeks", json("")).is_string() ? slot.value("weeks", "") : ""}};
        // The id is kept only if it can be read. editCourse relies on its presence to tell a
        // changed slot from a new one.
        if (auto id = idOf(slot.value("id", json()))) {
            out["id"] = *id;
        }
        slots.push_back(std::move(out));
    }
    return slots;
}

// Slots live inside course rows and get no id from the state by themselves. An empty row is
// inserted just to draw an id, so all courses share one series of slot ids.
std::int64_t newSlotId(Context& context) {
    return context.state.insert("courseSlotIds", json::object());
}

// The course as the app reads it: ids as numbers, the slots under "courseTime".
json courseView(const json& course) {
    // Works on copies, so the stored course is not altered. The course must already hold "id",
    // because operator[] on a const json needs the key to exist; addCourse therefore sets it
    // before calling here.
    json view = course;
    json slots = json::array();
    for (auto slot : course.value("courseTime", json::array())) {
        slot["userCourseId"] = course["id"];
        slots.push_back(std::move(slot));
    }
    view["courseTime"] = slots;
    // A row with a "courseId" of its own keeps it; otherwise the row's id is sent under that name
    // as well.
    view["courseId"] = course.value("courseId", course["id"]);
    return view;
}

json courseList(const std::vector<json>& courses) {
    json list = json::array();
    for (const auto& course : courses) {
        list.push_back(courseView(course));
    }
    return list;
}

// The signed-in user's id: the one the session token's login was made by.
std::optional<std::int64_t> sessionUserId(Context& context, const Request& request) {
    // Also gives nothing when the request's "userId" names somebody other than the session's user,
    // so handlers that use it need no check of their own for that.
    auto user = sessionUser(context, request);
    return user ? idOf(user->value("id", json())) : std::nullopt;
}

Reply queryCourses(Context& context, const Request& request) {
    const auto me = sessionUserId(context, request);
    if (!me) {
        return routeFail(2, kUnknownUser);
    }
    const auto courses = coursesOf(context, *me);
    if (courses.empty()) {
        // The timetable takes 404 as "the server holds no courses of the user".
        return routeFail(404, "暂无课程");
    }
    return routeOk(courseList(courses));
}

// Fields, user and slots are checked before anything is inserted, so a refused request uses up no
// slot ids.
Reply addCourse(Context& context, const Request& request) {
    if (auto name = request.firstMissing({"userId", "courseName", "courseTime"}); !name.empty()) {
        return routeFail(1, kMissingField + name);
    }
    const auto me = sessionUserId(context, request);
    if (!me) {
        return routeFail(2, kUnknownUser);
    }
    std::string problem;
    auto slots = parseSlots(request.field("courseTime"), &problem);
    if (!slots) {
        return routeFail(3, problem);
    }
    // Replaces any id the app sent: the slots of a new course always get fresh ones.
    for (auto& slot : *slots) {
        slot["id"] = newSlotId(context);
    }
    // The owner comes from the session rather than from the "userId" field. The class arrives as
    // "classId" but is stored as "classGradeId".
    json course = {{"userId", *me},
                   {"classGradeId", request.field("classId")},
                   {"courseName", request.field("courseName")},
                   {"teacherName", request.field("teacherName")},
                   {"remarks", request.field("remarks")},
                   {"isRemind", request.field("isRemind")},
                   {"examtime", request.field("examtime")},
                   {"examplace", request.field("examplace")},
                   {"courseTime", *slots}};
    // The new id is also set on the local copy, because courseView reads it.
    course["id"] = context.state.insert("courses", course);
    return routeOk(courseView(course));
}

// Finds the course named by "userCourseId" and makes sure it belongs to the session's user.
// `refusal` is filled exactly when nothing is returned, so callers return it as it is.
std::optional<json> ownCourse(Context& context, const Request& request, Reply* refusal) {
    auto course = rowOf(context, "courses", "userCourseId", request);
    if (!course) {
        *refusal = routeFail(3, "课程不存在");
        return std::nullopt;
    }
    const auto me = sessionUserId(context, request);
    if (!me || idIn(*course, "userId") != *me) {
        *refusal = routeFail(kRefused, kNotOwner);
        return std::nullopt;
    }
    return course;
}

Reply editCourse(Context& context, const Request& request) {
    Reply refusal;
    auto course = ownCourse(context, request, &refusal);
    if (!course) {
        return refusal;
    }
    // A field the request does not carry keeps its stored value.
    for (const char* key : {"remarks", "teacherName", "courseName"}) {
        if (request.has(key)) {
            (*course)[key] = request.field(key);
        }
    }
    json slots = course->value("courseTime", json::array());
    // Deletions come before edits. With slots 7, 8 and 9, "7,9" leaves 8. A piece that is not an
    // id is skipped. A slot that is both deleted and sent again is no longer found below and comes
    // back under a new id.
    if (request.has("delTimes")) {
        std::istringstream ids(request.field("delTimes"));
        std::string id;
        while (std::getline(ids, id, ',')) {
            auto gone = idOf(id);
            slots.erase(std::remove_if(slots.begin(), slots.end(),
                                       [&](const json& slot) { return gone && idIn(slot, "id") == *gone; }),
                        slots.end());
        }
    }
    // All changes so far are on a local copy, so returning here on a bad text leaves the stored
    // course untouched, deletions included.
    if (request.has("courseTime")) {
        std::string problem;
        auto edited = parseSlots(request.field("courseTime"), &problem);
        if (!edited) {
            return routeFail(5, problem);
        }
        for (auto& slot : *edited) {
            // The search covers this course's slots alone, so an id belonging to another course
            // counts as unknown. The contains() test is needed because idIn gives -1 for a missing
            // id, and two slots without ids would otherwise match.
            auto known = std::find_if(slots.begin(), slots.end(), [&](const json& old) {
                return slot.contains("id") && idIn(old, "id") == idIn(slot, "id");
            });
            if (known != slots.end()) {
                *known = slot;
            } else {
                // A new or unknown slot gets a fresh id, even if it was sent with one.
                slot["id"] = newSlotId(context);
                slots.push_back(slot);
            }
        }
    }
    (*course)["courseTime"] = slots;
    context.state.update("courses", idIn(*course, "id"), *course);
    return routeOk(courseView(*course));
}

Reply deleteCourse(Context& context, const Request& request) {
    Reply refusal;
    auto course = ownCourse(context, request, &refusal);
    if (!course) {
        return refusal;
    }
    context.state.remove("courses", idIn(*course, "id"));
    return routeOk(nullptr);
}

// Removing nothing is no error: a user without courses gets the same reply.
Reply emptyTimetable(Context& context, const Request& request) {
    const auto me = sessionUserId(context, request);
    if (!me) {
        return routeFail(2, kUnknownUser);
    }
    const auto user = *me;
    context.state.removeWhere("courses", [&](const json& row) { return idIn(row, "userId") == user; });
    return routeOk(nullptr);
}

// A classmate of the signed-in user: another user of the same class. Classmates see each other's
// names and timetables, and nobody else does.
std::optional<json> classmateOf(Context& context, const Request& request, std::int64_t mateId) {
    // The contains() test keeps two users without a class apart, since idIn reads both as -1 and
    // they would compare equal. The user's own id passes this test, so callers for whom that
    // matters must check it first, as importMate does.
    auto me = sessionUser(context, request);
    auto mate = userById(context, mateId);
    if (!me || !mate || !me->contains("classGradeId") ||
        idIn(*me, "classGradeId") != idIn(*mate, "classGradeId")) {
        return std::nullopt;
    }
    return mate;
}

constexpr const char* kNotClassmate = "只能查看本班同学的课表";

Reply classmates(Context& context, const Request& request) {
    if (request.field("classId").empty()) {
        return routeFail(1, std::string(kMissingField) + "classId");
    }
    // The fallback for an unreadable "classId" is -2 because idIn gives -1 for an unreadable
    // stored class: the two can never match by both being unreadable.
    auto user = sessionUser(context, request);
    if (!user || !user->contains("classGradeId") ||
        idIn(*user, "classGradeId") != intField(request, "classId", -2)) {
        return routeFail(kRefused, "只能查看本班的同学");
    }
    const auto me = idIn(*user, "id");
    json list = json::array();
    for (const auto& user : context.state.where("users", [&](const json& row) {
             return idIn(row, "id") != me && row.contains("classGradeId") &&
                    idIn(row, "classGradeId") == intField(request, "classId", -2);
         })) {
        // Just the id and the name leave the server; the rest of the user row stays here.
        list.push_back({{"userId", user["id"]}, {"name", user.value("name", "")}});
    }
    return routeOk(list);
}

// An unknown user is answered with 2 and a known user of another class with a refusal, so the
// existence check has to come before classmateOf, which gives nothing for both.
Reply mateCourses(Context& context, const Request& request) {
    auto mate = idOf(request.field("mateId"));
    if (!mate || !userById(context, *mate)) {
        return routeFail(2, kUnknownUser);
    }
    auto user = classmateOf(context, request, *mate);
    if (!user) {
        return routeFail(kRefused, kNotClassmate);
    }
    return routeOk({{"name", user->value("name", "")}, {"courses", courseList(coursesOf(context, *mate))}});
}

// With "courseId" one course is added to the user's timetable; without it the timetable of
// "mateId" replaces the user's own.
Reply importMate(Context& context, const Request& request) {
    const auto session = sessionUserId(context, request);
    if (!session) {
        return routeFail(2, kUnknownUser);
    }
    const auto me = *session;
    std::vector<json> copied;
    if (request.has("courseId")) {
        auto course = rowOf(context, "courses", "courseId", request);
        if (!course) {
            return routeFail(3, "课程不存在");
        }
        // The user's own course may be copied too, which adds a second one beside it.
        if (idIn(*course, "userId") != me && !classmateOf(context, request, idIn(*course, "userId"))) {
            return routeFail(kRefused, kNotClassmate);
        }
        copied.push_back(*course);
    } else {
        auto mate = idOf(request.field("mateId"));
        if (!mate || !userById(context, *mate)) {
            return routeFail(2, kUnknownUser);
        }
        // Needed here because classmateOf would accept the user's own id.
        if (*mate == me) {
            return routeFail(4, "不能导入自己的课表");
        }
        if (!classmateOf(context, request, *mate)) {
            return routeFail(kRefused, kNotClassmate);
        }
        copied = coursesOf(context, *mate);
        // This check must stay before the removal below: otherwise importing from a classmate
        // without courses would wipe the user's timetable and put nothing in its place.
        if (copied.empty()) {
            return routeFail(5, "该同学还没有课程");
        }
        // The classmate's timetable takes the place of the user's own.
        context.state.removeWhere("courses", [&](const json& row) { return idIn(row, "userId") == me; });
    }
    // The loop takes copies, and the old id is dropped so that the insert makes a new row. Slots
    // get new ids too, so the copy and the original never share one.
    for (auto course : copied) {
        course.erase("id");
        course["userId"] = me;
        for (auto& slot : course["courseTime"]) {
            slot["id"] = newSlotId(context);
        }
        context.state.insert("courses", course);
    }
    return routeOk(nullptr);
}

// The average is taken over all four marks of all ratings and cut to a whole number. Marks 5, 4,
// 4, 3 and 3, 3, 2, 2 add up to 26; divided by 4 * 2 that gives 3. Without ratings both numbers
// are 0, which also avoids dividing by zero. The result is a list holding one object.
json ratingOf(Context& context, std::int64_t course) {
    const auto ratings = context.state.where(
        "courseRatings", [&](const json& row) { return idIn(row, "userCourseId") == course; });
    std::int64_t total = 0;
    for (const auto& rating : ratings) {
        total += rating.value("easy", 0) + rating.value("check", 0) + rating.value("work", 0) +
                 rating.value("good", 0);
    }
    const auto count = static_cast<std::int64_t>(ratings.size());
    return json::array({{{"number", count}, {"avg", count == 0 ? 0 : total / (4 * count)}}});
}

Reply rateCourse(Context& context, const Request& request) {
    auto course = rowOf(context, "courses", "userCourseId", request);
    if (!course) {
        return routeFail(3, "课程不存在");
    }
    const auto me = sessionUserId(context, request);
    if (!me) {
        return routeFail(2, kUnknownUser);
    }
    json rating = {{"userCourseId", course->value("id", json())}, {"userId", *me}};
    for (const char* key : {"easy", "check", "work", "good"}) {
        // A missing or unreadable mark counts as 0. The rating is stored after the loop, so one
        // mark out of range leaves nothing behind.
        const auto mark = intField(request, key, 0);
        if (mark < 0 || mark > 5) {
            return routeFail(4, "评分应为0到5分");
        }
        rating[key] = mark;
    }
    context.state.insert("courseRatings", rating);
    return routeOk(ratingOf(context, idIn(*course, "id")));
}

Reply courseRating(Context& context, const Request& request) {
    auto course = rowOf(context, "courses", "userCourseId", request);
    if (!course) {
        return routeFail(3, "课程不存在");
    }
    return routeOk(ratingOf(context, idIn(*course, "id")));
}

} // namespace

// Each entry sets the handler and the flag after it; whatever else a route holds keeps its
// default, unlike the open routes of the configuration module.
void addCourseRoutes(RouteTable& routes) {
    routes["course/course/UXVlcnlDb3Vyc2U"] = {queryCourses, true};
    routes["course/course/QWRk"] = {addCourse, true};
    routes["course/course/RWRpdA"] = {editCourse, true};
    routes["course/course/RGVs"] = {deleteCourse, true};
    routes["course/course/RW1wdHk"] = {emptyTimetable, true};
    routes["course/course/5ZCM5a2m"] = {classmates, true};
    routes["course/course/TWF0ZUNvdXJzZQ"] = {mateCourses, true};
    routes["course/course/SW1wb3J0TWF0ZQ"] = {importMate, true};
    routes["course/assess/TGlzdA"] = {rateCourse, true};
    routes["course/assess/XVlcnk"] = {courseRating, true};
}

} // namespace standin
