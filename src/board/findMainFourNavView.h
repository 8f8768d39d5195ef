#pragma once
// findMainFourNavView: one entry of the discovery page's module row: the module's icon, its name
// under it and, for a module marked new, a "new" badge in the top right corner.

#include "kit/foundation/Value.h"
#include "kit/ui/View.h"

#include <memory>

namespace pellak {

struct ModuleVO;

class findMainFourNavView : public kit::View {
public:
    using kit::View::View;

    static constexpr double kHeight = 91;

    kit::Dictionary moduleDic;

    // Fills the entry from the module, laid out over the entry's width, and answers the entry.
    std::shared_ptr<findMainFourNavView> returnFindMainFourNavView(const std::shared_ptr<ModuleVO>& module);
};

} // namespace pellak
