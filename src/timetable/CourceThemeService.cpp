/*
 * Keeps each user's timetable backgrounds as rows of one table and fills in the set that comes
 * with the app. The calls that take a database make sure the table exists, directly or through a
 * helper, and filter by the user id stored at that moment, so no setup call is needed and nothing
 * is cached here. createCourseTheme builds on the others: it counts, reads, completes the list and
 * hands the entries to the duplicate check.
 */
#include "timetable/CourceThemeService.h"

#include "kit/foundation/UserDefaults.h"
#include "kit/store/Database.h"
#include "store/ObjectStore.h"
#include "timetable/TimetableNames.h"

namespace pellak {

namespace {

void ensureThemeTable(kit::sql::Database& context) {
    ObjectStore::ensureTable(context, "CourseThemeEntity",
                             "image TEXT, isNow TEXT, isPhotoLibary TEXT, userid TEXT");
}

std::string themeOwner() {
    return kit::UserDefaults::standard().stringForKey(timetable::kUserIdNumber).value_or("");
}

// order is pasted into the SQL because column names cannot be bound, so pass only fixed text from
// the code. A failed query gives the same empty list as a user without rows.
std::vector<CourseThemeVO> selectThemes(kit::sql::Database& context, const char* order) {
    ensureThemeTable(context);
    std::vector<CourseThemeVO> themes;
    auto query = context.prepare(std::string("SELECT image, isNow, isPhotoLibary FROM CourseThemeEntity"
                                             " WHERE userid = ? ORDER BY ") +
                                 order);
    if (!query || !query.bind(1, themeOwner())) {
        return themes;
    }
    while (query.step() == kit::sql::Step::Row) {
        themes.push_back({query.text(0), query.text(1), query.text(2)});
    }
    return themes;
}

} // namespace

CourseThemeVO CourseThemeVO::createThemeVO(const std::string& image, const std::string& isNow,
                                           const std::string& isPhotoLibary) {
    return {image, isNow, isPhotoLibary};
}

// Only inserts: a row with the same image, isNow and user is left as it is, and isPhotoLibary
// takes no part in the match.
void CourceThemeService::createOrUpdateCoreseThemeJsonStr(const CourseThemeVO& theme,
                                                          kit::sql::Database& context) {
    ensureThemeTable(context);
    const std::string user = themeOwner();
    auto query =
        context.prepare("SELECT 1 FROM CourseThemeEntity WHERE image = ? AND isNow = ? AND userid = ?");
    if (query && query.bindAll({kit::Value(theme.image), kit::Value(theme.isNow), kit::Value(user)}) &&
        query.step() == kit::sql::Step::Row) {
        return;
    }
    context.run("INSERT INTO CourseThemeEntity(image, isNow, isPhotoLibary, userid) VALUES(?, ?, ?, ?)",
                {kit::Value(theme.image), kit::Value(theme.isNow), kit::Value(theme.isPhotoLibary),
                 kit::Value(user)});
}

int CourceThemeService::selectCoreseThemeCount(kit::sql::Database& context) {
    ensureThemeTable(context);
    auto query = context.prepare("SELECT COUNT(*) FROM CourseThemeEntity WHERE userid = ?");
    if (!query || !query.bind(1, themeOwner()) || query.step() != kit::sql::Step::Row) {
        return 0;
    }
    return static_cast<int>(query.integer(0));
}

std::vector<CourseThemeVO> CourceThemeService::selectCoreseThemeJsonStr(kit::sql::Database& context) {
    return selectThemes(context, "image, isPhotoLibary, rowid");
}

std::shared_ptr<CourseThemeVO> CourceThemeService::selectIsNowThemsVO(kit::sql::Database& context) {
    // isNow sorts as text, so "0", "1", "0" comes back as "0", "0", "1" and the last row is the
    // current one. Ties go to the highest rowid.
    const auto themes = selectThemes(context, "isNow, rowid");
    if (themes.empty()) {
        return nullptr;
    }
    return std::make_shared<CourseThemeVO>(themes.back());
}

void CourceThemeService::deleteAllCourseThemes(kit::sql::Database& context) {
    ensureThemeTable(context);
    context.run("DELETE FROM CourseThemeEntity WHERE userid = ?", {kit::Value(themeOwner())});
}

void CourceThemeService::createCourseTheme(kit::sql::Database& context) {
    const int count = selectCoreseThemeCount(context);
    if (count == 8) {
        return;
    }
    auto themes = selectCoreseThemeJsonStr(context);
    // Four stored entries plus these four make eight. The stored ones stay in the list, but the
    // loop below skips them because they match their own rows.
    if (count == 4) {
        for (const char* image :
             {"bg_syllabus4.jpg", "bg_syllabus5.jpg", "bg_syllabus6.jpg", "bg_syllabus7.jpg"}) {
            themes.push_back({image, "0", "0"});
        }
    } else if (count == 7) {
        themes.push_back({"bg_syllabus7.jpg", "0", "0"});
    } else {
        // Taken for a user without rows and for other counts. Names are compared exactly, so a
        // changed spelling would add a row instead of matching the stored one.
        themes = {{"bg_syllabus1", "1", "0"},     {"bg_syllabus2", "0", "0"},
                  {"bg_syllabus3", "0", "0"},     {kPhotoFile, "0", "1"},
                  {"bg_syllabus4.jpg", "0", "0"}, {"bg_syllabus5.jpg", "0", "0"},
                  {"bg_syllabus6.jpg", "0", "0"}, {"bg_syllabus7.jpg", "0", "0"}};
    }
    for (const auto& theme : themes) {
        createOrUpdateCoreseThemeJsonStr(theme, context);
    }
}

} // namespace pellak
