/*
 * Checks the view helpers for frame geometry, first responder lookup, layer styling and layer time
 * against real kit views. The geometry numbers derive from one starting frame, origin (10, 20) and
 * size 100 by 50. The layer time tests move the kit's test clock by hand, so the expected times
 * are known numbers. A null view is accepted input: reads give zero or null, and writes return
 * without effect.
 */
#include "CoreLib/View+Animation.h"
#include "CoreLib/View+Extension.h"
#include "CoreLib/View+KGViewExtend.h"
#include "CoreLib/View+Layout.h"
#include "CoreLib/View+XTExtention.h"
#include "CoreLib/View+XTLayer.h"

#include "kit/foundation/Clock.h"
#include "kit/testing/Fixture.h"
#include "kit/ui/View.h"

#include <gtest/gtest.h>

namespace {

using namespace pellak;

class ViewGeometryTest : public kit::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so a test may move or freeze this view
    // without affecting the next one.
    std::shared_ptr<kit::View> view = kit::create<kit::View>(kit::Rect(10, 20, 100, 50));
};

TEST_F(ViewGeometryTest, EdgesAndSizesRead) {
    EXPECT_DOUBLE_EQ(Layout::left(view), 10);
    EXPECT_DOUBLE_EQ(Layout::x(view), 10);
    EXPECT_DOUBLE_EQ(Layout::top(view), 20);
    EXPECT_DOUBLE_EQ(Layout::y(view), 20);
    // Far edges are origin plus size: 10 + 100 = 110 and 20 + 50 = 70. Centres add half the size:
    // 10 + 50 = 60 and 20 + 25 = 45.
    EXPECT_DOUBLE_EQ(Layout::right(view), 110);
    EXPECT_DOUBLE_EQ(Layout::bottom(view), 70);
    EXPECT_DOUBLE_EQ(Layout::centerX(view), 60);
    EXPECT_DOUBLE_EQ(Layout::centerY(view), 45);
    EXPECT_DOUBLE_EQ(Layout::width(view), 100);
    EXPECT_DOUBLE_EQ(Layout::height(view), 50);
    EXPECT_EQ(Layout::size(view), kit::Size(100, 50));
    EXPECT_EQ(Layout::origin(view), kit::Point(10, 20));
}

TEST_F(ViewGeometryTest, EachSetterChangesOneCoordinate) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table cannot capture; each one works
        // only on the view it is passed.
        void (*apply)(const std::shared_ptr<kit::View>&);
        kit::Rect expected;
    };
    // Edge and centre setters move the view and keep its size: right 200 gives x = 200 - 100 =
    // 100, bottom 200 gives y = 200 - 50 = 150, and centre x 100 gives x = 100 - 50 = 50. Size
    // setters keep the origin, so the view grows or shrinks from its top left corner.
    const Case cases[] = {
        {"setLeft", [](const auto& v) { Layout::setLeft(v, 5); }, {5, 20, 100, 50}},
        {"setX", [](const auto& v) { Extension::setX(v, 5); }, {5, 20, 100, 50}},
        {"setTop", [](const auto& v) { KGViewExtend::setTop(v, 7); }, {10, 7, 100, 50}},
        {"setY", [](const auto& v) { Layout::setY(v, 7); }, {10, 7, 100, 50}},
        {"setRight", [](const auto& v) { KGViewExtend::setRight(v, 200); }, {100, 20, 100, 50}},
        {"setBottom", [](const auto& v) { Layout::setBottom(v, 200); }, {10, 150, 100, 50}},
        {"setCenterX", [](const auto& v) { Extension::setCenterX(v, 100); }, {50, 20, 100, 50}},
        {"setCenterY", [](const auto& v) { KGViewExtend::setCenterY(v, 100); }, {10, 75, 100, 50}},
        {"setWidth", [](const auto& v) { Layout::setWidth(v, 30); }, {10, 20, 30, 50}},
        {"setHeight", [](const auto& v) { Extension::setHeight(v, 10); }, {10, 20, 100, 10}},
        {"setSize",
         [](const auto& v) {
             Extension::setSize(v, {1, 2});
         },
         {10, 20, 1, 2}},
        {"setOrigin",
         [](const auto& v) {
             Layout::setOrigin(v, {3, 4});
         },
         {3, 4, 100, 50}},
    };
    for (const auto& c : cases) {
        // Every row expects a change from the same starting frame, so each needs its own view; a
        // shared one would carry the previous row's move along.
        auto subject = kit::create<kit::View>(kit::Rect(10, 20, 100, 50));
        c.apply(subject);
        EXPECT_EQ(subject->frame(), c.expected) << c.name;
    }
}

TEST_F(ViewGeometryTest, MovesComposeAsScreensUseThem) {
    Layout::setRight(view, 200);
    Layout::setBottom(view, 200);
    EXPECT_EQ(view->frame(), kit::Rect(100, 150, 100, 50));

    auto other = kit::create<kit::View>(kit::Rect(10, 20, 100, 50));
    // The left edge stays at 10, so narrowing to 30 pulls the centre from 60 to 10 + 15 = 25.
    Layout::setWidth(other, 30);
    EXPECT_DOUBLE_EQ(Layout::centerX(other), 25);
}

TEST_F(ViewGeometryTest, NoViewReadsZeroAndIgnoresWrites) {
    const std::shared_ptr<kit::View> none;
    EXPECT_DOUBLE_EQ(Layout::right(none), 0);
    EXPECT_EQ(Layout::size(none), kit::Size());
    // These calls have nothing to compare afterwards; the test passes if they return without
    // touching the null view.
    Layout::setWidth(none, 10);
    Layout::setCenterX(none, 10);
    XTLayer::setCorner(none, 4);
    Animation::stopAnimation(none);
    EXPECT_EQ(XTExtention::firstResponder(none), nullptr);
}

class Editor : public kit::View {
public:
    // The responder test needs a view that accepts the role, or its ASSERT on becomeFirstResponder
    // would stop it.
    bool canBecomeFirstResponder() const override { return true; }
};

TEST_F(ViewGeometryTest, FirstResponderSearchesDepthFirstButNotTheViewItself) {
    // The responder sits in the second branch, root > second > inner > deep, while first holds
    // only a plain leaf. The search has to come back from first empty-handed and then go down two
    // more levels.
    auto root = kit::create<kit::View>();
    auto first = kit::create<kit::View>();
    auto second = kit::create<kit::View>();
    auto inner = kit::create<kit::View>();
    auto deep = kit::create<Editor>();
    root->addSubview(first);
    root->addSubview(second);
    second->addSubview(inner);
    inner->addSubview(deep);
    first->addSubview(kit::create<kit::View>());

    EXPECT_EQ(XTExtention::firstResponder(root), nullptr);
    ASSERT_TRUE(deep->becomeFirstResponder());
    EXPECT_EQ(XTExtention::firstResponder(root), deep);
    EXPECT_EQ(XTExtention::firstResponder(inner), deep);
    EXPECT_EQ(XTExtention::firstResponder(deep), nullptr); // the view itself is not tested
    // The search stays inside the subtree it is given, so a responder in a sibling branch is not
    // reported.
    EXPECT_EQ(XTExtention::firstResponder(first), nullptr);
    deep->resignFirstResponder();
}

TEST_F(ViewGeometryTest, LayerCornersBordersAndShadows) {
    XTLayer::setCorner(view, 8);
    EXPECT_DOUBLE_EQ(view->layer.cornerRadius, 8);
    // Setting a corner also turns clipping on, which setShadow must not do (see the end of this
    // test).
    EXPECT_TRUE(view->layer.masksToBounds);

    XTLayer::setBorder(view, 1.5, kit::Color::redColor());
    EXPECT_DOUBLE_EQ(view->layer.borderWidth, 1.5);
    EXPECT_EQ(view->layer.borderColor, kit::Color::redColor());

    auto shadowed = kit::create<kit::View>(kit::Rect(0, 0, 40, 30));
    // Set beforehand to a value that setShadow is not given, so the later check can tell that the
    // radius was left alone.
    shadowed->layer.shadowRadius = 2;
    XTLayer::setShadow(shadowed, {0, 2}, 6, 0.3, kit::Color::blackColor());
    EXPECT_EQ(shadowed->layer.shadowOffset, kit::Size(0, 2));
    // The opacity passes through a float, and 0.3f widened to double is slightly more than 0.3.
    // Comparing with the plain double 0.3 would fail.
    EXPECT_DOUBLE_EQ(shadowed->layer.shadowOpacity, static_cast<double>(0.3f));
    EXPECT_EQ(shadowed->layer.shadowColor, kit::Color::blackColor());
    ASSERT_TRUE(shadowed->layer.shadowPath);
    // Only the number of path elements is compared, not their coordinates. The 6 rounds the shadow
    // path and does not reach the layer's cornerRadius, which stays 0.
    EXPECT_EQ(shadowed->layer.shadowPath->elements().size(),
              kit::Path::roundedRect({0, 0, 40, 30}, 6).elements().size());
    // Left as they were.
    EXPECT_DOUBLE_EQ(shadowed->layer.shadowRadius, 2);
    EXPECT_DOUBLE_EQ(shadowed->layer.cornerRadius, 0);
    EXPECT_FALSE(shadowed->layer.masksToBounds);
}

TEST_F(ViewGeometryTest, StoppingFreezesTheLayerAndRestartingClearsItsTimes) {
    // Moves the clock off zero first; otherwise a timeOffset that was never written would equal
    // the start time as well.
    kit::testing::advance(5);
    const double started = kit::Clock::current().monotonic();
    Animation::stopAnimation(view);
    EXPECT_DOUBLE_EQ(view->layer.speed, 0);
    EXPECT_DOUBLE_EQ(view->layer.timeOffset, started);

    kit::testing::advance(2);
    // Frozen: the layer's time stands still while the clock runs.
    EXPECT_DOUBLE_EQ(Animation::localTime(view), started);

    // Called on a stopped layer, this sets it running again: speed returns to 1 and the stored
    // offset is cleared.
    Animation::pauseAnimation(view);
    EXPECT_DOUBLE_EQ(view->layer.speed, 1);
    EXPECT_DOUBLE_EQ(view->layer.timeOffset, 0);
    // Read while frozen, now and the frozen time agree: the layer runs on the clock again.
    EXPECT_DOUBLE_EQ(view->layer.beginTime, 0);
    // The clock is now at 5 + 2 = 7, so local time jumps from the frozen 5 to 7 instead of
    // continuing from 5.
    EXPECT_DOUBLE_EQ(Animation::localTime(view), kit::Clock::current().monotonic());
}

TEST_F(ViewGeometryTest, LayerTimeFollowsTheSuperviews) {
    kit::testing::advance(5);
    auto parent = kit::create<kit::View>();
    parent->addSubview(view);
    // Only the parent is stopped. The child's local time is worked out through its superviews, so
    // it stands still too, reading 5 while the clock has reached 8.
    Animation::stopAnimation(parent);
    const double frozen = parent->layer.timeOffset;
    kit::testing::advance(3);
    EXPECT_DOUBLE_EQ(frozen, 5);
    EXPECT_DOUBLE_EQ(Animation::localTime(view), frozen);
}

} // namespace
