#pragma once
// Collecting, joining and commenting one item of the REST server's modules, chosen by an item
// type: 0 lost-and-found, 1 market, 2 activities, 3 interest-class videos. The do type 0 adds
// (collect, join), 2 removes. A refusal gives the failed block nothing and shows nothing; a type
// the server has no address for gives the failed block a text at once, without a request.

#include "net/Object+PortAPI.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pellak {
struct CommentEntity;
}

namespace pellak::PortAPI {

inline constexpr const char* kUnknownItemText = "不支持的操作";

// Success gets the reply's "id" (after adding: the new collection or join id).
void collect(kit::Object& sender, const std::optional<std::string>& itemId,
             const std::optional<std::string>& collectId, int type, int doType,
             ResultBlock<kit::Value> success, FailedBlock failed);
void join(kit::Object& sender, const std::optional<std::string>& itemId,
          const std::optional<std::string>& joinId, int type, int doType, ResultBlock<kit::Value> success,
          FailedBlock failed);
// One page of an item's comments after the cursor.
void queryComment(kit::Object& sender, long pageRowNo, const std::optional<std::string>& queriedId, int type,
                  const std::optional<std::string>& itemId,
                  ResultBlock<std::vector<std::shared_ptr<CommentEntity>>> success, FailedBlock failed);
// Success gets the comment just written; a refusal hands on the server's "msg" (or
// "服务器内部错误").
void addComment(kit::Object& sender, const std::optional<std::string>& itemId,
                const std::optional<std::string>& content, int type,
                ResultBlock<std::shared_ptr<CommentEntity>> success, FailedBlock failed);

} // namespace pellak::PortAPI
