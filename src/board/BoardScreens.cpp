#include "board/BoardScreens.h"

#include "board/MarketDetailCon.h"
#include "board/MarketLists.h"
#include "kit/ui/ScreenRegistry.h"

namespace pellak {

void registerBoardScreens() {
    auto& registry = kit::ScreenRegistry::shared();
    registry.registerClass<MarketMainCon>("MarketMainCon");
    registry.registerClass<MarketDetailCon>("MarketDetailCon");
    registry.registerClass<MarketMyCon>("MarketMyCon");
}

} // namespace pellak
