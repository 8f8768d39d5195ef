/*
 * Builds a push-message record from a reply item whose sender, content and comment data sit in
 * nested dictionaries, and words its send time for display. fromReplyItem() renames the nested
 * keys through a fixed table into one flat dictionary, and the field table then fills the record
 * from it and cuts the bounded texts. date() works from the stored sendgmtCreate text and the
 * current clock, so its result changes as time passes.
 */
#include "Entity/PushMessageVO.h"

#include "Entity/ServerTexts.h"
#include "kit/foundation/Calendar.h"
#include "kit/foundation/Date.h"
#include "kit/foundation/DateFormatter.h"
#include "kit/foundation/Format.h"

namespace pellak {

namespace {

struct Group {
    const char* key;
    std::vector<std::pair<const char*, const char*>> fields; // reply key, record key
};

// Reply keys repeat between groups, so each gets a record key of its own: "id" becomes sendid,
// contentId or commentId. A record key must match a property name in fields(), since unknown keys
// are ignored.
const std::vector<Group>& groups() {
    static const std::vector<Group> list = {
        {"sendUserInfo",
         {{"userId", "sendUserId"},
          {"name", "sendname"},
          {"nickname", "sendnickname"},
          {"header", "sendheader"},
          {"sex", "sendsex"},
          {"id", "sendid"},
          {"title", "sendtitle"},
          {"gmtCreate", "sendgmtCreate"}}},
        {"contentInfo",
         {{"id", "contentId"},
          {"header", "contentHeader"},
          {"nickname", "contentnickname"},
          {"title", "contenttitle"}}},
        {"commentInfo",
         {{"id", "commentId"},
          {"userId", "commentUserId"},
          {"nickname", "commentUserNickName"},
          {"title", "commentTitle"}}},
    };
    return list;
}

// A present value as text; containers and the null marker read as "".
kit::Value textOf(const kit::Value& value) {
    if (value.isNumber() || value.isText()) {
        return kit::Value(value.stringValue());
    }
    return kit::Value("");
}

} // namespace

const model::Schema& PushMessageVO::fields() {
    // No row gives a reply key, because fromReplyItem() has already renamed the nested keys to the
    // property names.
    static const auto schema = model::schema<PushMessageVO>("PushMessageVO")({
        {"messageid", &PushMessageVO::messageid},
        {"messagetype", &PushMessageVO::messagetype},
        {"messageModule", &PushMessageVO::messageModule},
        {"sendUserId", &PushMessageVO::sendUserId},
        {"sendname", &PushMessageVO::sendname, nullptr, ServerTexts::kName},
        {"sendnickname", &PushMessageVO::sendnickname, nullptr, ServerTexts::kName},
        {"sendheader", &PushMessageVO::sendheader},
        {"sendsex", &PushMessageVO::sendsex},
        {"sendid", &PushMessageVO::sendid},
        {"sendtitle", &PushMessageVO::sendtitle, nullptr, ServerTexts::kComment},
        {"sendgmtCreate", &PushMessageVO::sendgmtCreate},
        {"contentId", &PushMessageVO::contentId},
        {"contentHeader", &PushMessageVO::contentHeader},
        {"contentnickname", &PushMessageVO::contentnickname, nullptr, ServerTexts::kName},
        {"contenttitle", &PushMessageVO::contenttitle, nullptr, ServerTexts::kComment},
        {"commentId", &PushMessageVO::commentId},
        {"commentUserId", &PushMessageVO::commentUserId},
        {"commentUserNickName", &PushMessageVO::commentUserNickName, nullptr, ServerTexts::kName},
        {"commentTitle", &PushMessageVO::commentTitle, nullptr, ServerTexts::kComment},
    });
    return schema;
}

std::shared_ptr<PushMessageVO> PushMessageVO::fromReplyItem(const kit::Value& item) {
    if (!item.isDictionary()) {
        return nullptr;
    }
    // The nested groups are flattened onto the record's own keys, then read by the mapper.
    kit::Dictionary flat{{"messageid", textOf(item["id"])},
                         {"messagetype", textOf(item["type"])},
                         {"messageModule", textOf(item["module"])}};
    for (const Group& group : groups()) {
        const kit::Value value = item[group.key];
        const auto dictionary = value.dictionary();
        // A missing or empty group sets no keys, so its fields keep their defaults. In a group
        // that is present, a missing key is set to "": {"id": 7} under commentInfo gives commentId
        // "7" and commentTitle "".
        if (!dictionary || dictionary->empty()) {
            continue;
        }
        for (const auto& [replyKey, recordKey] : group.fields) {
            flat.set(recordKey, textOf(value[replyKey]));
        }
    }
    // Going through fromDictionary() is what applies the text bounds of the field table.
    return fromDictionary(kit::Value(flat));
}

std::optional<std::string> PushMessageVO::date() const {
    if (!sendgmtCreate) {
        return std::nullopt;
    }
    const kit::DateFormatter reader("yyyy-MM-dd HH:mm:ss");
    const auto when = reader.dateFromString(*sendgmtCreate);
    if (!when) {
        return std::nullopt;
    }
    const kit::Date now = kit::Date::now();
    // A time ahead of the clock reads as just now, which also keeps the differences below from
    // going negative.
    if (when->timeIntervalSince1970() > now.timeIntervalSince1970()) {
        return std::string("刚刚");
    }
    const kit::Calendar calendar = kit::Calendar::current();
    const auto then = calendar.components(*when);
    const auto today = calendar.components(now);
    // Compares calendar days, not elapsed time: 23:59 seen at 00:01 is already written as a date.
    if (then.year == today.year && then.month == today.month && then.day == today.day) {
        if (then.hour == today.hour && then.minute == today.minute) {
            // A difference of 0 or 1 gives 刚刚, 2 gives 2秒前.
            const long seconds = static_cast<long>(today.second.value_or(0) - then.second.value_or(0));
            return seconds > 1 ? kit::format("%d秒前", seconds) : std::string("刚刚");
        }
        // Only the minute numbers are subtracted: 10:04:59 seen at 10:05:01 gives 1分前. Once the
        // hour changes, 10:59 seen at 11:01 is shown as the clock time 10:59.
        if (then.hour == today.hour) {
            return kit::format("%d分前",
                               static_cast<long>(today.minute.value_or(0) - then.minute.value_or(0)));
        }
        return kit::format("%ld:%02ld", static_cast<long>(then.hour.value_or(0)),
                           static_cast<long>(then.minute.value_or(0)));
    }
    // Within the current year the day comes first and the year is left out, so 7 March 09:05 reads
    // 07/03 09:05; for another year the order is year, month, day.
    const kit::DateFormatter writer(then.year == today.year ? "dd/MM HH:mm" : "yyyy/MM/dd HH:mm");
    return writer.stringFromDate(*when);
}

} // namespace pellak
