#include "Entity/CircleUserVO.h"

#include "CoreLib/Date+XTExtension.h"
#include "Entity/ServerTexts.h"
#include "kit/foundation/DateFormatter.h"
#include "kit/foundation/Format.h"

namespace pellak {

namespace {

constexpr const char* kServerPattern = "yyyy-MM-dd HH:mm:ss";

std::optional<kit::Date> created(const std::optional<std::string>& gmtCreate) {
    if (!gmtCreate) {
        return std::nullopt;
    }
    return kit::DateFormatter(kServerPattern).dateFromString(*gmtCreate);
}

} // namespace

const model::Schema& CircleUserVO::fields() {
    static const auto schema = model::schema<CircleUserVO>("CircleUserVO")({
        {"userId", &CircleUserVO::userId},
        {"nickname", &CircleUserVO::nickname, nullptr, ServerTexts::kName},
        {"sex", &CircleUserVO::sex},
        {"header", &CircleUserVO::header},
        {"organizationName", &CircleUserVO::organizationName},
        {"organizationId", &CircleUserVO::organizationId},
        {"schoolId", &CircleUserVO::schoolId},
        {"gmtCreate", &CircleUserVO::gmtCreate},
        {"text", &CircleUserVO::text, nullptr, ServerTexts::kDescription},
        {"circleId", &CircleUserVO::circleId},
        {"circleRedisKey", &CircleUserVO::circleRedisKey},
        {"comments", &CircleUserVO::comments},
    });
    return schema;
}

int CircleUserVO::sexType() const {
    if (sex == "2") {
        return 2;
    }
    return sex == "1" ? 1 : 0;
}

std::optional<double> CircleUserVO::createInterval() const {
    const auto date = created(gmtCreate);
    return date ? std::optional(date->timeIntervalSince1970()) : std::nullopt;
}

void CircleUserVO::setGmtWithDate(kit::Date date) {
    gmtCreate = kit::DateFormatter(kServerPattern).stringFromDate(date);
}

std::optional<std::string> CircleUserVO::date() const {
    const auto then = created(gmtCreate);
    if (!then) {
        return std::nullopt;
    }
    const kit::Date now = kit::Date::now();
    if (then->timeIntervalSince1970() > now.timeIntervalSince1970()) {
        return "刚刚";
    }
    using namespace XTExtension;
    if (year(*then) == year(now) && month(*then) == month(now) && day(*then) == day(now)) {
        if (hour(*then) != hour(now)) {
            return kit::format("%ld:%02ld", static_cast<long>(hour(*then)), static_cast<long>(minute(*then)));
        }
        if (minute(*then) != minute(now)) {
            return kit::format("%d分前", static_cast<int>(minute(now) - minute(*then)));
        }
        const auto elapsed = seconds(now) - seconds(*then);
        return elapsed > 1 ? kit::format("%d秒前", static_cast<int>(elapsed)) : std::string("刚刚");
    }
    return kit::DateFormatter(year(*then) == year(now) ? "MM/dd HH:mm" : "yyyy/MM/dd HH:mm")
        .stringFromDate(*then);
}

const model::Schema& CommentVO::fields() {
    static const auto schema = model::schema<CommentVO>("CommentVO")({
        {"idNumber", &CommentVO::idNumber, "id"},
        {"commentId", &CommentVO::commentId},
        {"commentUserId", &CommentVO::commentUserId},
        {"commentNickname", &CommentVO::commentNickname},
    });
    return schema;
}

} // namespace pellak
