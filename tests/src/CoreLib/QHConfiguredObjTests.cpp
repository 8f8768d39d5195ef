/*
 * Tests the shared theme settings object together with kit::UserDefaults. The instance reads
 * selectTheme and selectThemeFold when it is created, and its setters write them back.
 * resetDefaultConfigure() drops the instance so that the next defaultConfigure() reads the
 * defaults afresh, which keeps one test's theme out of the next.
 */
#include "CoreLib/QHConfiguredObj.h"

#include "kit/foundation/UserDefaults.h"
#include "kit/testing/Fixture.h"

namespace pellak {
namespace {

class QHConfiguredObjTest : public kit::testing::Test {
protected:
    void SetUp() override {
        kit::testing::Test::SetUp();
        QHConfiguredObj::resetDefaultConfigure();
    }
    void TearDown() override {
        QHConfiguredObj::resetDefaultConfigure();
        kit::testing::Test::TearDown();
    }
};

TEST_F(QHConfiguredObjTest, OneInstanceReadingTheStoredTheme) {
    auto& defaults = kit::UserDefaults::standard();
    // Stored as text but read as the number 4. Both keys have to be written before the first
    // defaultConfigure() call.
    defaults.setObject("4", "selectTheme");
    defaults.setObject("blue", "selectThemeFold");
    auto configure = QHConfiguredObj::defaultConfigure();
    EXPECT_EQ(configure, QHConfiguredObj::defaultConfigure());
    EXPECT_EQ(configure->nThemeIndex(), 4);
    EXPECT_EQ(configure->themefold(), "blue");

    // Read once: later changes of the defaults are not seen by the instance.
    defaults.setInteger(7, "selectTheme");
    EXPECT_EQ(QHConfiguredObj::defaultConfigure()->nThemeIndex(), 4);
}

TEST_F(QHConfiguredObjTest, NothingStoredGivesIndexZeroAndNoFolder) {
    auto configure = QHConfiguredObj::defaultConfigure();
    EXPECT_EQ(configure->nThemeIndex(), 0);
    EXPECT_FALSE(configure->themefold());
}

TEST_F(QHConfiguredObjTest, SettersWriteTheDefaults) {
    auto configure = QHConfiguredObj::defaultConfigure();
    configure->setNThemeIndex(2);
    configure->setThemefold("green");
    auto& defaults = kit::UserDefaults::standard();
    EXPECT_EQ(defaults.integerForKey("selectTheme"), 2);
    EXPECT_EQ(defaults.stringForKey("selectThemeFold"), "green");

    QHConfiguredObj::resetDefaultConfigure();
    // The new instance can know "green" only from the defaults.
    EXPECT_EQ(QHConfiguredObj::defaultConfigure()->themefold(), "green");

    // This pointer still refers to the instance from before the reset, yet its setter reaches the
    // same defaults. Passing nullopt removes the key.
    configure->setThemefold(std::nullopt);
    EXPECT_FALSE(defaults.objectForKey("selectThemeFold"));
}

} // namespace
} // namespace pellak
