/*
 * Exercises a registry that maps a layout name to a builder function: loading with and without an
 * owner, replacing a builder, and removing it. Both tests share the one name "LayoutsTestScreen",
 * and registration goes through static functions rather than an object the fixture owns. The
 * fixture therefore removes that name after each test, so the next one starts without it.
 */
#include "kit/testing/Fixture.h"
#include "kit/ui/Layouts.h"
#include "kit/ui/View.h"

#include <gtest/gtest.h>

using namespace kit;

namespace {

// An owner with outlets the layout fills, as a screen loading its layout file would.
class Owner : public Object {
public:
    std::shared_ptr<View> header;
    std::shared_ptr<View> footer;
};

class LayoutsTest : public kit::testing::Test {
protected:
    void TearDown() override {
        // The first test's builder holds a reference to a local counter, so it must not stay
        // registered once that test has returned. TearDown also runs after a failed ASSERT.
        Layouts::unregisterLayout("LayoutsTestScreen");
        kit::testing::Test::TearDown();
    }
};

TEST_F(LayoutsTest, LoadBuildsTheTopLevelObjectsInOrderAndFillsOutlets) {
    int builds = 0;
    Layouts::registerLayout("LayoutsTestScreen", [&builds](const std::shared_ptr<Object>& owner) {
        ++builds;
        auto header = kit::create<View>(Rect(0, 0, 320, 150));
        header->tag = 1;
        auto footer = kit::create<View>(Rect(0, 150, 320, 44));
        footer->tag = 2;
        // The cast gives null when load is called without an owner, so the outlets are skipped and
        // the views are still returned.
        if (auto o = std::dynamic_pointer_cast<Owner>(owner)) {
            o->header = header;
            o->footer = footer;
        }
        return Layouts::Objects{header, nullptr, footer};
    });
    auto owner = kit::create<Owner>();
    auto objects = Layouts::load("LayoutsTestScreen", owner);
    ASSERT_EQ(objects.size(), 2u); // empty entries are dropped
    EXPECT_EQ(std::dynamic_pointer_cast<View>(objects[0])->tag, 1);
    EXPECT_EQ(std::dynamic_pointer_cast<View>(objects[1])->tag, 2);
    EXPECT_EQ(owner->header, objects[0]);
    EXPECT_EQ(owner->footer, objects[1]);
    // Every load builds new objects; no owner is fine too.
    auto again = Layouts::load("LayoutsTestScreen");
    // The first objects are still held here, so a new view cannot reuse their address and pass for
    // different by chance.
    EXPECT_NE(again[0], objects[0]);
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(Layouts::loadFirst<View>("LayoutsTestScreen")->tag, 1);
}

TEST_F(LayoutsTest, UnknownNamesGiveNothingAndRegisteringAgainReplaces) {
    EXPECT_TRUE(Layouts::load("LayoutsTestScreen").empty());
    EXPECT_EQ(Layouts::loadFirst<View>("LayoutsTestScreen"), nullptr);
    Layouts::registerLayout("LayoutsTestScreen", [](const std::shared_ptr<Object>&) {
        return Layouts::Objects{kit::create<Object>()};
    });
    EXPECT_TRUE(Layouts::hasLayout("LayoutsTestScreen"));
    // The layout exists and yields a plain Object, so null here means no entry of the requested
    // type, not an unknown name.
    EXPECT_EQ(Layouts::loadFirst<View>("LayoutsTestScreen"), nullptr); // no view in it
    Layouts::registerLayout("LayoutsTestScreen", [](const std::shared_ptr<Object>&) {
        return Layouts::Objects{kit::create<View>()};
    });
    EXPECT_NE(Layouts::loadFirst<View>("LayoutsTestScreen"), nullptr);
    Layouts::unregisterLayout("LayoutsTestScreen");
    EXPECT_FALSE(Layouts::hasLayout("LayoutsTestScreen"));
}

} // namespace
