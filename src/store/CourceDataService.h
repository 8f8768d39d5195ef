#pragma once
// The term start date the server sends at login, kept as the one row of "SchoolOpenEnity" in the
// object store. Main thread only.

#include <string>

namespace kit::sql {
class Database;
}

namespace pellak {

class CourceDataService {
public:
    CourceDataService() = delete;

    // Replaces every stored term start by this text.
    static void createOrUpdateCourceTime(const std::string& date, kit::sql::Database& context);
    // The last stored term start that holds visible text, or "".
    static std::string getSchoolOpenTime(kit::sql::Database& context);
};

} // namespace pellak
