/*
 * Registers screens under names in the shared registry, makes them by name and takes them out
 * again. A name leads to a factory, so each make returns a new object, and a name that is unknown,
 * empty or spelt in another case gives null.
 */
#include "ScreenTestSupport.h"

#include "kit/ui/NavigationController.h"
#include "kit/ui/ScreenRegistry.h"

using namespace kit;

namespace {

class ScreenRegistryTest : public uitest::ScreenTest {
protected:
    // The registry outlives the test, so the names are taken out here even when an assertion ends
    // the test early. SchoolOrgController may be gone already, so unregisterScreen has to accept
    // an unknown name.
    void TearDown() override {
        ScreenRegistry::shared().unregisterScreen("SchoolOrgController");
        ScreenRegistry::shared().unregisterScreen("NavigationController");
        uitest::ScreenTest::TearDown();
    }
};

class SchoolOrgController : public ViewController {
public:
    std::string className() const override { return "SchoolOrgController"; }
};

TEST_F(ScreenRegistryTest, MakesRegisteredClassesByName) {
    auto& registry = ScreenRegistry::shared();
    registry.registerClass<SchoolOrgController>("SchoolOrgController");
    registry.registerScreen("NavigationController", [] { return kit::create<NavigationController>(); });
    registry.registerScreen("", [] { return kit::create<ViewController>(); }); // ignored
    registry.registerScreen("Nothing", nullptr);                               // ignored
    EXPECT_TRUE(registry.contains("SchoolOrgController"));
    EXPECT_FALSE(registry.contains("Nothing"));

    auto a = registry.make("SchoolOrgController");
    auto b = registry.make("SchoolOrgController");
    ASSERT_TRUE(a);
    EXPECT_NE(a, b); // a new screen each time
    EXPECT_EQ(a->className(), "SchoolOrgController");
    EXPECT_TRUE(std::dynamic_pointer_cast<NavigationController>(registry.make("NavigationController")));
    EXPECT_EQ(registry.make("schoolorgcontroller"), nullptr); // names are exact
    EXPECT_EQ(registry.make(""), nullptr);

    registry.unregisterScreen("SchoolOrgController");
    EXPECT_EQ(registry.make("SchoolOrgController"), nullptr);
}

} // namespace
