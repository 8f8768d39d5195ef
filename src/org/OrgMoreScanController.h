#pragma once
// Scanning a club's code to apply, a code scanner (CodeScanController) with no title of its own:
// a code is a JSON object whose "id" (text or a whole number) names the club, and the
// application goes out at once with it. Whatever the server answers, its message is shown and the
// scanner closes; a failed request says "申请失败" and scanning goes on.

#include "base/CodeScanController.h"

#include <optional>
#include <string>

namespace pellak {

class OrgMoreScanController : public CodeScanController {
public:
    // The club id of a code: its "id" as the code holds it, when it is a non-empty text or a whole
    // number.
    static std::optional<kit::Value> clubIdOfCode(const std::string& text);

    void viewDidLoad() override;

protected:
    void codeRead(const std::string& text) override;
};

} // namespace pellak
