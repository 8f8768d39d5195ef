/*
 * Binds each board screen class to a text key in the shared registry, so that code holding only
 * the name can reach the class; the keys are plain strings, and renaming a class leaves its key
 * unchanged unless edited here.
 */
#include "board/BoardScreens.h"

#include "board/FindLostDetailCon.h"
#include "board/FindLostLists.h"
#include "board/FindMainController.h"
#include "board/MarketDetailCon.h"
#include "board/MarketLists.h"
#include "kit/ui/ScreenRegistry.h"

namespace pellak {

void registerBoardScreens() {
    auto& registry = kit::ScreenRegistry::shared();
    registry.registerClass<MarketMainCon>("MarketMainCon");
    registry.registerClass<MarketDetailCon>("MarketDetailCon");
    registry.registerClass<MarketMyCon>("MarketMyCon");
    registry.registerClass<FindLostMainCon>("FindLostMainCon");
    registry.registerClass<FindLostDetailCon>("FindLostDetailCon");
    registry.registerClass<FindLostMyCon>("FindLostMyCon");
    registry.registerClass<FindMainController>("FindMainController");
}

} // namespace pellak
