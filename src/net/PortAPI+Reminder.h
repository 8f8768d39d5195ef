#pragma once
// The user's countdown reminders on the route API server: list, add, change, delete. A refusal
// hands the failed block the server's "msg"; nothing is shown but adding's network failure.

#include "net/Object+PortAPI.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pellak {
struct SingleRemindVO;
}

namespace pellak::PortAPI {

void querySingleRemind(kit::Object& sender, ResultBlock<std::vector<std::shared_ptr<SingleRemindVO>>> success,
                       FailedBlock failed);
// Success gets the reply's "data"; a network failure also shows its description.
void addSingleRemind(kit::Object& sender, const std::optional<std::string>& time,
                     const std::optional<std::string>& content, const std::optional<std::string>& place,
                     ResultBlock<kit::Value> success, FailedBlock failed);
void modifySingleRemind(kit::Object& sender, const std::optional<std::string>& rid,
                        const std::optional<std::string>& time, const std::optional<std::string>& content,
                        const std::optional<std::string>& place, ResultBlock<kit::Value> success,
                        FailedBlock failed);
void deleteSingleRemind(kit::Object& sender, const std::optional<std::string>& rid, DoneBlock success,
                        FailedBlock failed);

} // namespace pellak::PortAPI
