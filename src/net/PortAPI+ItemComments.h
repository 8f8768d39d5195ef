#pragma once
// The comment service activities, market goods and lost-and-found items share on the route API
// server (kind 0 lost-and-found, 1 market, 2 activity, 3 interest-class), and setting the user's
// head picture after its upload. A refusal hands the failed block the server's "message"; a
// network failure hands it the network text (offline) or the error's description. Nothing is
// shown here.

#include "net/Object+PortAPI.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pellak {
struct CommentVO;
}

namespace pellak::PortAPI {

// One page of an item's comments older than gmtCreate (empty for the first page).
void getComments(kit::Object& sender, std::int64_t kind, const std::optional<std::string>& itemId,
                 std::int32_t count, const std::optional<std::string>& gmtCreate,
                 ResultBlock<std::vector<std::shared_ptr<CommentVO>>> success, FailedBlock failed);
// Adds the comment (a reply when its commentId is set); success gets the new comment's id.
void addComments(kit::Object& sender, std::int64_t kind, const std::shared_ptr<CommentVO>& comment,
                 ResultBlock<kit::Value> success, FailedBlock failed);
void uploadUserHead(kit::Object& sender, const std::optional<std::string>& userId,
                    const std::optional<std::string>& head, DoneBlock success, FailedBlock failed);

} // namespace pellak::PortAPI
