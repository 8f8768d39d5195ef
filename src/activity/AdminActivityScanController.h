#pragma once
// The organiser's QR-code sign-in scanner ("扫一扫"), a code scanner (CodeScanController): the
// first code seen is read as a participant's sign-in code, a JSON object with "qrcodeId",
// "userId" and "activityId", and those go to the server as the code holds them, whichever
// activity they name: the server decides. A signed-in participant tells the organiser's list to
// reload and closes the scanner; a refusal says "签到失败, 请重试", an earlier sign-in "已经签到",
// and scanning goes on.

#include "base/CodeScanController.h"

#include <string>

namespace pellak {

class AdminActivityScanController : public CodeScanController {
public:
    static constexpr const char* kRefreshNotify = "AdminActivityNeedRefreshData";
    static constexpr const char* kFailed = "签到失败, 请重试";
    static constexpr const char* kDone = "签到成功";
    static constexpr const char* kAlready = "已经签到";

    std::string activity_id;

protected:
    void codeRead(const std::string& text) override;
};

} // namespace pellak
