/*
 * Turns a reply object into a countdown and works out the days left. createCourseRemindVOByDic()
 * reads the fields, cuts the time to its date and only then calls daysFromToday(), which expects a
 * bare date.
 */
#include "Entity/SingleRemindVO.h"

#include "kit/foundation/Date.h"
#include "kit/foundation/DateFormatter.h"
#include "kit/foundation/Text.h"

#include <cmath>

namespace pellak {

const model::Schema& SingleRemindVO::fields() {
    static const auto schema = model::schema<SingleRemindVO>("SingleRemindVO")({
        {"rid", &SingleRemindVO::rid, "id"},
        {"content", &SingleRemindVO::content},
        {"time", &SingleRemindVO::time},
        {"place", &SingleRemindVO::place},
        {"userId", &SingleRemindVO::userId},
        {"schoolId", &SingleRemindVO::schoolId},
        {"day", &SingleRemindVO::day},
        {"lable", &SingleRemindVO::lable, "label"},
    });
    return schema;
}

// A past date gives a negative count: yesterday is -1.
std::optional<long> SingleRemindVO::daysFromToday(const std::string& date) {
    const kit::DateFormatter formatter("yyyy-MM-dd");
    const auto target = formatter.dateFromString(date);
    // Formatting now and parsing it back drops the time of day, so both dates are compared at the
    // start of their day.
    const auto today = formatter.dateFromString(formatter.stringFromDate(kit::Date::now()));
    if (!target || !today) {
        return std::nullopt;
    }
    // Rounded: a day with a daylight-saving change is not 86400 seconds long.
    return std::lround((target->timeIntervalSince1970() - today->timeIntervalSince1970()) / 86400.0);
}

std::shared_ptr<SingleRemindVO> SingleRemindVO::createCourseRemindVOByDic(const kit::Value& dictionary) {
    auto record = create();
    if (!dictionary.isDictionary()) {
        return record;
    }
    // day is left out, as it is computed below and not taken from the reply.
    record->fill(dictionary, {"rid", "content", "time", "place", "userId", "schoolId", "lable"});
    // "2024-06-07 09:00" has 16 units and becomes "2024-06-07"; a shorter text is kept as it is.
    if (record->time && kit::text::length16(*record->time) > 10) {
        record->time = kit::text::substr16(*record->time, 0, 10);
    }
    if (record->time) {
        // When the text is no date, day stays empty while time keeps the text.
        if (const auto days = daysFromToday(*record->time)) {
            record->day = std::to_string(*days);
        }
    }
    return record;
}

} // namespace pellak
