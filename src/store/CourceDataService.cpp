#include "store/CourceDataService.h"

#include "kit/store/Database.h"
#include "store/ObjectStore.h"

namespace pellak {

namespace {

void ensureTable(kit::sql::Database& context) {
    ObjectStore::ensureTable(context, "SchoolOpenEnity", "schooolOpen TEXT");
}

} // namespace

void CourceDataService::createOrUpdateCourceTime(const std::string& date, kit::sql::Database& context) {
    ensureTable(context);
    kit::sql::Transaction transaction(context);
    context.run("DELETE FROM SchoolOpenEnity");
    context.run("INSERT INTO SchoolOpenEnity(schooolOpen) VALUES(?)", {kit::Value(date)});
    transaction.commit();
}

std::string CourceDataService::getSchoolOpenTime(kit::sql::Database& context) {
    ensureTable(context);
    std::string result;
    auto query = context.prepare("SELECT schooolOpen FROM SchoolOpenEnity");
    while (query.step() == kit::sql::Step::Row) {
        const auto text = query.optionalText(0);
        if (text && text->find_first_not_of(" \n") != std::string::npos && *text != "(null)") {
            result = *text;
        }
    }
    return result;
}

} // namespace pellak
