#pragma once
// UserTimeService: personal countdown dates kept only on the device (table "UserTimeEntity" of the
// object store), one set per user; the school-opening date is the row named "开学". Logout removes
// the signed-in user's rows. Reads give each countdown its day count at read time; a store that
// cannot be read reads as no rows.

#include <optional>
#include <string>
#include <vector>

namespace kit::sql {
class Database;
}

namespace pellak {

struct UserTimeObject {
    std::string userId;
    std::string name;
    std::string time; // "yyyy-MM-dd"
    std::string day;  // day count of time, not stored
    std::string userTimeId;
};

class UserTimeService {
public:
    UserTimeService() = delete;

    static constexpr const char* kSchoolOpenName = "开学";

    // Inserts a row (never updates one); whether it was saved.
    static bool createOrUpdateUserTime(const UserTimeObject& object, kit::sql::Database& context);
    // The user's rows dated today or later, then the earlier ones, each by date.
    static std::vector<UserTimeObject> getUserTimeByUserId(const std::string& userId,
                                                           kit::sql::Database& context);
    // The earliest row dated today or later; an empty one when there is none.
    static UserTimeObject getFirstUserTime(const std::string& userId, kit::sql::Database& context);
    // The matching row (the last of several), or nothing.
    static std::optional<UserTimeObject> getUserTimeByTimeID(const std::string& userTimeId,
                                                             const std::string& userId,
                                                             kit::sql::Database& context);
    static bool deleteUserTime(const std::string& userTimeId, const std::string& userId,
                               kit::sql::Database& context);
    static bool deleteAllUSerTime(const std::string& userId, kit::sql::Database& context);
    // Sets name and time on every row with the object's id; true when one matched and every save
    // went through.
    static bool updateUserTime(const UserTimeObject& object, kit::sql::Database& context);
    static std::string intervalSinceNow(const std::string& date);
    // The time of the user's first "开学" row, or "".
    static std::string getSchoolOpenTime(const std::string& userId, kit::sql::Database& context);
};

} // namespace pellak
