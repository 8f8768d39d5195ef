#include "store/ConfigureServiceTool.h"

#include "CoreLib/String+XTJson.h"
#include "Entity/ConfigureVO.h"
#include "Entity/SingleRemindVO.h"
#include "kit/foundation/Json.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/store/Database.h"
#include "store/ObjectStore.h"

#include <cstdint>
#include <optional>
#include <string>

namespace pellak {

namespace {

constexpr const char* kUserSchoolId = "userSchoolId";

// Both in one transaction: the launch reads the configuration before its first frame, and each
// table made on its own would be a synchronous write of the file.
void ensureTables(kit::sql::Database& context) {
    ObjectStore::ensureTables(context,
                              {{"ConfigureEntity", "configureId TEXT, configuredata TEXT"},
                               {"SingleRemindEntity", "rid TEXT, content TEXT, time TEXT, place TEXT, "
                                                      "userId TEXT, schoolId TEXT, day TEXT, label TEXT"}});
}

kit::Value currentSchool() {
    return kit::UserDefaults::standard().objectForKey(kUserSchoolId);
}

// The same text as "%@" gives for the stored school id (a number keeps its digits).
kit::Value schoolText() {
    const kit::Value school = currentSchool();
    return school.isNil() ? kit::Value() : kit::Value(school.stringValue());
}

// A school's stored configuration as last read, remembered while the store's data version stays
// the same (nothing written or rolled back on the connection, no other connection's commit, the
// store not reopened or set aside): every login asks for it and brings it again, nearly always
// unchanged, and then nothing is read at all.
struct KeptConfigure {
    kit::sql::ReadMark read;
    std::optional<std::string> school;
    std::optional<std::string> text;

    const std::optional<std::string>* find(const kit::sql::Database& in,
                                           const std::optional<std::string>& of) const {
        return read.holds(in) && school == of ? &text : nullptr;
    }
    void keep(const kit::sql::Database& in, std::uint64_t version, std::optional<std::string> of,
              std::optional<std::string> found) {
        read.set(in, version);
        school = std::move(of);
        text = std::move(found);
    }
};

bool isBlank(const kit::Value& text) {
    if (!text.isText()) {
        return true;
    }
    return text.text()->find_first_not_of(" \n") == std::string::npos || *text.text() == "(null)";
}

std::shared_ptr<SingleRemindVO> remindFromRow(const kit::sql::Statement& row) {
    auto record = SingleRemindVO::create();
    record->rid = row.optionalText("rid");
    record->content = row.optionalText("content");
    record->time = row.optionalText("time");
    record->place = row.optionalText("place");
    record->userId = row.optionalText("userId");
    record->schoolId = row.optionalText("schoolId");
    record->day = row.optionalText("day");
    record->lable = row.optionalText("label");
    return record;
}

std::vector<std::shared_ptr<SingleRemindVO>> selectReminds(kit::sql::Database& context, bool upcoming) {
    ensureTables(context);
    std::vector<std::shared_ptr<SingleRemindVO>> list;
    auto query = context.prepare("SELECT * FROM SingleRemindEntity ORDER BY time ASC");
    while (query.step() == kit::sql::Step::Row) {
        auto record = remindFromRow(query);
        if (upcoming) {
            const auto days = record->time ? SingleRemindVO::daysFromToday(*record->time) : std::nullopt;
            if (!days || *days < 0) {
                continue;
            }
        }
        list.push_back(std::move(record));
    }
    return list;
}

} // namespace

void ConfigureServiceTool::createOrUpdateConfigureData(const kit::Value& text, kit::sql::Database& context) {
    if (isBlank(text)) {
        return;
    }
    const kit::Value school = schoolText();
    // The first of the school's rows, the one written.
    static KeptConfigure first;
    if (const auto* kept = first.find(context, school.optionalText()); kept && *kept == *text.text()) {
        return;
    }
    ensureTables(context);
    constexpr const char* kExisting =
        "SELECT rowid, configuredata FROM ConfigureEntity WHERE configureId IS ? LIMIT 1";
    // Every login brings the configuration again, nearly always unchanged: a write would only
    // cost the disk a sync, and one read tells, without a transaction begun and ended around it.
    {
        const std::uint64_t version = context.dataVersion();
        auto stored = context.prepare(kExisting);
        stored.bind(1, school);
        if (stored.step() == kit::sql::Step::Row && stored.optionalText(1) == *text.text()) {
            first.keep(context, version, school.optionalText(), text.optionalText());
            return;
        }
    }
    kit::sql::Transaction transaction(context);
    auto existing = context.prepare(kExisting);
    existing.bind(1, school);
    if (existing.step() == kit::sql::Step::Row) {
        const std::int64_t row = existing.integer(0);
        const bool same = existing.optionalText(1) == *text.text();
        existing.reset();
        if (same) {
            transaction.commit();
            return;
        }
        context.run("UPDATE ConfigureEntity SET configureId = ?, configuredata = ? WHERE rowid = ?",
                    {school, text, kit::Value(row)});
    } else {
        existing.reset();
        context.run("INSERT INTO ConfigureEntity(configureId, configuredata) VALUES(?, ?)", {school, text});
    }
    transaction.commit();
}

void ConfigureServiceTool::createOrUpdateConfigure(const kit::Value& configuration,
                                                   kit::sql::Database& context) {
    // Every login brings the configuration again, nearly always the same: the last one written
    // out is kept with its text, and the same configuration is compared with it, not written out
    // again. The kept tree is read back from the text, so no caller can change it afterwards.
    struct Written {
        kit::Value configuration;
        std::string text;
    };
    static Written last;
    if (!last.text.empty() && kit::json::writesAlike(configuration, last.configuration)) {
        createOrUpdateConfigureData(kit::Value(last.text), context);
        return;
    }
    const std::optional<std::string> text = kit::json::write(configuration);
    last = {};
    if (text) {
        kit::Value kept = kit::json::parse(*text);
        if (kit::json::writesAlike(kept, configuration)) {
            last = {std::move(kept), *text};
        }
    }
    createOrUpdateConfigureData(kit::Value(text), context);
}

namespace {

// The current school's stored configuration text (the last row holding one), or nothing.
std::optional<std::string> configureText(kit::sql::Database& context) {
    static KeptConfigure last;
    const kit::Value school = schoolText();
    if (const auto* kept = last.find(context, school.optionalText())) {
        return *kept;
    }
    ensureTables(context);
    const std::uint64_t version = context.dataVersion();
    std::optional<std::string> found;
    auto query = context.prepare("SELECT configuredata FROM ConfigureEntity WHERE configureId IS ?");
    query.bind(1, school);
    kit::sql::Step step;
    while ((step = query.step()) == kit::sql::Step::Row) {
        if (auto text = query.optionalText(0)) {
            found = std::move(text);
        }
    }
    if (step == kit::sql::Step::Done) {
        last.keep(context, version, school.optionalText(), found);
    }
    return found;
}

kit::Value configureOf(const std::optional<std::string>& text) {
    return text ? XTJson::objectFromJSONString(*text) : kit::Value(kit::Dictionary());
}

} // namespace

kit::Value ConfigureServiceTool::selectConfigureData(kit::sql::Database& context) {
    return configureOf(configureText(context));
}

void ConfigureServiceTool::createOrUpdateSingleRemindData(const std::shared_ptr<SingleRemindVO>& remind,
                                                          kit::sql::Database& context) {
    if (!remind) {
        return;
    }
    ensureTables(context);
    auto existing = context.prepare("SELECT rowid FROM SingleRemindEntity WHERE rid IS ? LIMIT 1");
    existing.bind(1, kit::Value(remind->rid));
    if (existing.step() == kit::sql::Step::Row) {
        const std::int64_t row = existing.integer(0);
        existing.reset();
        context.run("UPDATE SingleRemindEntity SET rid = ?, content = ?, time = ?, place = ?, userId = ?,"
                    " schoolId = ?, day = ?, label = ? WHERE rowid = ?",
                    {kit::Value(remind->rid), kit::Value(remind->content), kit::Value(remind->time),
                     kit::Value(remind->place), kit::Value(remind->userId), kit::Value(remind->schoolId),
                     kit::Value(remind->day), kit::Value(remind->lable), kit::Value(row)});
        return;
    }
    existing.reset();
    if (remind->schoolId != "0") {
        remind->schoolId = schoolText().optionalText();
    }
    context.run("INSERT INTO SingleRemindEntity(rid, content, time, place, userId, schoolId, day, label)"
                " VALUES(?, ?, ?, ?, ?, ?, ?, ?)",
                {kit::Value(remind->rid), kit::Value(remind->content), kit::Value(remind->time),
                 kit::Value(remind->place), kit::Value(remind->userId), kit::Value(remind->schoolId),
                 kit::Value(remind->day), kit::Value(remind->lable)});
}

std::vector<std::shared_ptr<SingleRemindVO>>
ConfigureServiceTool::selectAllSingleRemind(kit::sql::Database& context) {
    return selectReminds(context, true);
}

std::vector<std::shared_ptr<SingleRemindVO>>
ConfigureServiceTool::selectAllSingleRemindWithOutFilter(kit::sql::Database& context) {
    return selectReminds(context, false);
}

std::shared_ptr<SingleRemindVO> ConfigureServiceTool::selectFirstSingleRemind(kit::sql::Database& context) {
    ensureTables(context);
    auto query = context.prepare("SELECT * FROM SingleRemindEntity LIMIT 1");
    return query.step() == kit::sql::Step::Row ? remindFromRow(query) : nullptr;
}

void ConfigureServiceTool::deleteSingleRemindByRid(const std::string& rid, kit::sql::Database& context) {
    ensureTables(context);
    context.run("DELETE FROM SingleRemindEntity WHERE rid = ?", {kit::Value(rid)});
}

void ConfigureServiceTool::clearSingleRemind(kit::sql::Database& context) {
    ensureTables(context);
    context.run("DELETE FROM SingleRemindEntity");
}

kit::Value GetConfigureInfoTool::getConfigureByType(std::int32_t type) {
    const std::optional<std::string> text = configureText(ObjectStore::context());
    if (type == 5) {
        // Every login names the stored configuration's "lastUpdate": the whole configuration is
        // read again only when its text changed. The answer is a text, which nobody can change.
        struct LastUpdate {
            std::optional<std::optional<std::string>> text;
            kit::Value value;
        };
        static LastUpdate last;
        if (!last.text || *last.text != text) {
            const kit::Value stored = configureOf(text);
            last.value = stored.isDictionary() ? kit::Value(ConfigureVO::createByDic(stored)->lastUpdate)
                                               : kit::Value();
            last.text = text;
        }
        return last.value;
    }
    const kit::Value stored = configureOf(text);
    if (!stored.isDictionary()) {
        return {};
    }
    const auto configure = ConfigureVO::createByDic(stored);
    const auto records = [](const auto& list) -> kit::Value {
        if (!list) {
            return {};
        }
        kit::Array array;
        for (const auto& record : *list) {
            array.add(kit::Value(record));
        }
        return kit::Value(array);
    };
    switch (type) {
    case 0:
        return records(configure->modules);
    case 1:
        return configure->homeImg ? kit::Value(configure->homeImg) : kit::Value();
    case 2:
        return records(configure->edu);
    case 3:
        return configure->mobile ? kit::Value(configure->mobile) : kit::Value();
    case 4:
        return records(configure->disModules);
    default:
        return {};
    }
}

} // namespace pellak
