/*
 * Ties the timetable to the app at two points. The screen registry gets a text key for each
 * controller type, so a screen can be made from its name alone, and the shell gets a function it
 * can call for lessons without including the timetable's store. One call of
 * registerTimetableScreens sets up both, and it has to run before a timetable screen is asked for
 * by name.
 */
#include "timetable/TimetableScreens.h"

#include "app/ShellHooks.h"
#include "kit/ui/ScreenRegistry.h"
#include "store/CourceDataService.h"
#include "store/ObjectStore.h"
#include "timetable/AddresslistMainController.h"
#include "timetable/ClassMatesAddressListController.h"
#include "timetable/ComputerViewController.h"
#include "timetable/CourceSettingController.h"
#include "timetable/CourceThemeCell.h"
#include "timetable/CourseCreateViewControllerTest.h"
#include "timetable/CourseSystemImageViewcontroller.h"
#include "timetable/CulumScheduleViewController.h"
#include "timetable/EnglishViewController.h"
#include "timetable/ScoreMainViewController.h"
#include "timetable/ThemeController.h"

namespace pellak {

void registerTimetableScreens() {
    auto& registry = kit::ScreenRegistry::shared();
    // Each key repeats the spelling of its type, odd spellings included. Renaming a class
    // therefore means changing the text here and wherever the screen is asked for.
    registry.registerClass<CulumScheduleViewController>("CulumScheduleViewController");
    registry.registerClass<CourseCreateViewControllerTest>("CourseCreateViewControllerTest");
    registry.registerClass<CourceSettingController>("CourceSettingController");
    registry.registerClass<ClassMatesAddressListController>("ClassMatesAddressListController");
    registry.registerClass<ThemeController>("ThemeController");
    registry.registerClass<ScoreMainViewController>("ScoreMainViewController");
    registry.registerClass<AddresslistMainController>("AddresslistMainController");
    registry.registerClass<EnglishViewController>("EnglishViewController");
    registry.registerClass<EnglishDetailViewController>("EnglishDetailViewController");
    registry.registerClass<ComputerViewController>("ComputerViewController");
    registry.registerClass<ComputerLevelViewController>("ComputerLevelViewController");
    registry.registerClass<ComputerDetailCon>("ComputerDetailCon");
    registry.registerClass<CourseSystemImageViewcontroller>("CourseSystemImageViewcontroller");
    registerCourceThemeCell();

    // The store context is fetched inside the lambda, at each lookup, and not captured here.
    // Registration can thus run without touching the object store.
    shellHooks().selectCourceTimeByWeek = [](const std::string& week, const std::string& userId,
                                             const std::string& day) {
        return CourceDataService::selectCourceTimeByWeek(week, userId, day, ObjectStore::context());
    };
}

} // namespace pellak
