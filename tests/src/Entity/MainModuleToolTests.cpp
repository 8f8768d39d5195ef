/*
 * Checks which modules are shown by default and what each one is made of. createDefaultMain turns
 * a layout text into an ordered list of type numbers written as texts, and getMainModuleVO looks
 * up the record for one such number. The order also depends on the noSeeSchoolMessage count in the
 * standard user defaults, so the same layout can give two lists. Archiving and copying a module
 * each keep only some of its fields.
 */
#include "Entity/MainModuleTool.h"

#include "kit/foundation/Json.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/testing/Fixture.h"

namespace pellak {
namespace {

using Types = std::vector<std::string>;

class MainModuleToolTest : public kit::testing::Test {};

// No unread count is set here, so each list ends in "2", "11". Layouts "7", "10" and the empty
// text give the same order.
TEST_F(MainModuleToolTest, DefaultOrdersByLayout) {
    struct Case {
        std::string layout;
        Types types;
    } cases[] = {
        {"1", {"0", "1", "4", "5", "6", "7", "8", "9", "10", "15", "2", "11"}},
        {"2", {"0", "1", "4", "5", "7", "8", "9", "10", "15", "2", "11"}},
        {"3", {"0", "5", "1", "4", "7", "8", "9", "15", "2", "11"}},
        {"4", {"0", "5", "1", "4", "7", "8", "9", "15", "2", "11"}},
        {"5", {"0", "5", "1", "4", "7", "8", "9", "15", "2", "11"}},
        {"6", {"0", "5", "1", "4", "7", "8", "9", "10", "15", "2", "11"}},
        {"7", {"0", "5", "1", "4", "7", "8", "10", "9", "15", "2", "11"}},
        {"10", {"0", "5", "1", "4", "7", "8", "10", "9", "15", "2", "11"}},
        {"", {"0", "5", "1", "4", "7", "8", "10", "9", "15", "2", "11"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MainModuleTool::createDefaultMain(c.layout), c.types) << c.layout;
    }
}

TEST_F(MainModuleToolTest, UnreadSchoolNoticesSwitchTheNoticeModule) {
    auto& defaults = kit::UserDefaults::standard();
    defaults.setInteger(3, "noSeeSchoolMessage");
    Types types = MainModuleTool::createDefaultMain("1");
    // With a count of 3, "3" takes the place of "2" just before the closing "11".
    EXPECT_EQ(Types(types.end() - 2, types.end()), (Types{"3", "11"}));
    // The count may also be stored as a text: "1" switches the module just as a number does.
    defaults.setObject("1", "noSeeSchoolMessage");
    EXPECT_EQ(MainModuleTool::createDefaultMain("1").end()[-2], "3");
    defaults.setInteger(0, "noSeeSchoolMessage");
    EXPECT_EQ(MainModuleTool::createDefaultMain("1").end()[-2], "2");
}

TEST_F(MainModuleToolTest, Catalogue) {
    // Numbers without a module give null, and that includes the gap from 12 to 14, so a type must
    // be checked before its record is used.
    for (std::int32_t type : {-1, 12, 13, 14, 16}) {
        EXPECT_FALSE(MainModuleTool::getMainModuleVO(type)) << type;
    }
    auto activities = MainModuleTool::getMainModuleVO(7);
    ASSERT_TRUE(activities);
    EXPECT_EQ(activities->strName, "活动");
    EXPECT_EQ(activities->strImageName, "ic_home_activities_normal");
    EXPECT_EQ(activities->strSeleletImageName, "ic_home_activities_pressed");
    EXPECT_EQ(activities->strSmallImageName, "");
    EXPECT_TRUE(activities->bFound);

    auto add = MainModuleTool::getMainModuleVO(11);
    ASSERT_TRUE(add);
    // Type 11 has no name at all, not an empty one, so its name must be tested before it is shown.
    EXPECT_FALSE(add->strName);
    EXPECT_FALSE(add->bFound);
    EXPECT_EQ(MainModuleTool::getMainModuleVO(3)->strSeleletImageName, "ic_home_notification_normal");
}

TEST_F(MainModuleToolTest, ModuleArchiveKeepsNamesAndType) {
    auto module = MainModuleTool::createMainVO("i", "s", "n", 9, true, "small");
    auto back = MainModuleVO::unarchive(model::archive(kit::Value(module)));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->strImageName, "i");
    EXPECT_EQ(back->strSeleletImageName, "s");
    EXPECT_EQ(back->strName, "n");
    EXPECT_EQ(back->type, 9);
    // The module was made with "small" and true, but the archive carries neither.
    EXPECT_FALSE(back->strSmallImageName);
    EXPECT_FALSE(back->bFound);

    auto copy = module->copy();
    EXPECT_EQ(copy->strName, "n");
    EXPECT_EQ(copy->strImageName, "i");
    // copy() does not take over the type: it was 9 and is 0 in the copy.
    EXPECT_EQ(copy->type, 0);
}

} // namespace
} // namespace pellak
