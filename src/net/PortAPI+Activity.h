#pragma once
// The REST server's native activity module: the filtered list, the filter maps, one activity and
// publishing or editing one. A refusal gives the failed block nothing (publishing also shows the
// server's text); a network failure gives it the failure.

#include "net/Object+PortAPI.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pellak {
struct SchoolActivityEntity;
}

namespace pellak::PortAPI {

// selectType: 0 my published, 1 my collected, 2 my joined (paged by number), 3 all (by cursor;
// queryType 2 the newer ones).
void queryActivity(kit::Object& sender, long currentPageNo, long pageRowNo,
                   const std::optional<std::string>& queriedId, const std::optional<std::string>& queryWord,
                   const std::optional<std::string>& scope, const std::optional<std::string>& activityTime,
                   const std::optional<std::string>& activityType, int queryType, int selectType,
                   ResultBlock<std::vector<std::shared_ptr<SchoolActivityEntity>>> success,
                   FailedBlock failed);
// {"timeMap", "typeMap", "scopeMap"} of the list's filters.
void initActivityType(kit::Object& sender, ResultBlock<kit::Value> success, FailedBlock failed);
void queryByActivityId(kit::Object& sender, const std::optional<std::string>& activityId,
                       ResultBlock<std::shared_ptr<SchoolActivityEntity>> success, FailedBlock failed);
// doType 0 publishes, 1 edits; empty fields are left out. Success gets the activity's id.
void publicActivity(kit::Object& sender, const std::optional<std::string>& activityId,
                    const std::optional<std::string>& type, int doType,
                    const std::optional<std::string>& name, const std::optional<std::string>& place,
                    const std::optional<std::string>& scope, const std::optional<std::string>& startTime,
                    const std::optional<std::string>& endTime, const std::optional<std::string>& detail,
                    const std::optional<std::string>& listImage, const std::optional<std::string>& image,
                    ResultBlock<std::string> success, FailedBlock failed);

} // namespace pellak::PortAPI
