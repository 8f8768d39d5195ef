#pragma once
// Stand-alone operations: the likers of a circle post, signing in to an activity by its QR code,
// the score menu's entries, the class contact list, the home banner and the app data.

#include "net/Object+PortAPI.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pellak {
struct CircleUserVO;
struct ModuleVO;
} // namespace pellak

namespace pellak::PortAPI {

inline constexpr const char* kSignInFailedText = "签到失败";

// One page of likers after gmtCreate ("0": the first page). A refusal shows and hands on the
// server's "msg"; a network failure shows and hands on its description.
void getThumList(kit::Object& sender, const kit::Value& circleId, const kit::Value& circleKey,
                 const std::optional<std::string>& gmtCreate, long count,
                 ResultBlock<std::vector<std::shared_ptr<CircleUserVO>>> success, FailedBlock failed);
// Success gets "1"; a refusal hands on "签到失败", whatever the server said.
void QianDaoBarCode(kit::Object& sender, const std::optional<std::string>& activityId,
                    const std::optional<std::string>& qrcodeId, ResultBlock<std::string> success,
                    FailedBlock failed);
void ScoreList(kit::Object& sender, ResultBlock<std::vector<std::shared_ptr<ModuleVO>>> success,
               FailedBlock failed);
// The class's "classGradeDTOList" as it came (none when missing).
void addressList(kit::Object& sender, ResultBlock<kit::Value> success, FailedBlock failed);
void getMainBanner(kit::Object& sender, ResultBlock<kit::Value> success, FailedBlock failed);
void getAppData(kit::Object& sender, ResultBlock<kit::Value> success, FailedBlock failed);

} // namespace pellak::PortAPI
