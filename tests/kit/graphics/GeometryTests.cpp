/*
 * Pins down the arithmetic of rectangles, insets, affine transforms and content placement with
 * numbers that can be worked out by hand. Results are compared exactly where the arithmetic is
 * exact, and within a tolerance where a rotation or an inverse brings in rounding. Several tests
 * run a table of cases through one loop, so a new case is a new row. The null rectangle comes back
 * in several tests as something apart from an empty one: unions ignore it, and moving or
 * transforming it leaves it null.
 */
#include "kit/graphics/Geometry.h"

#include <gtest/gtest.h>

#include <numbers>

namespace kit {
namespace {

// Compares the stored size rather than width(), which reads a negative size as positive, so a
// flipped rectangle does not pass for an upright one.
void expectRectNear(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-9);
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-9);
}

TEST(GeometryTest, NegativeSizesReadThroughTheStandardizedRect) {
    // The origin is the far corner here: x runs from 10 - 4 = 6 to 10, and y from 20 - 6 = 14 to
    // 20.
    Rect r(10, 20, -4, -6);
    EXPECT_EQ(r.minX(), 6);
    EXPECT_EQ(r.maxX(), 10);
    EXPECT_EQ(r.minY(), 14);
    EXPECT_EQ(r.maxY(), 20);
    EXPECT_EQ(r.width(), 4);
    EXPECT_EQ(r.center(), Point(8, 17));
    EXPECT_EQ(r.standardized(), Rect(6, 14, 4, 6));
    EXPECT_EQ(r.offsetBy(1, 1), Rect(7, 15, 4, 6));
}

TEST(GeometryTest, ContainsPointIsHalfOpen) {
    Rect r(0, 0, 10, 10);
    struct Case {
        Point p;
        bool inside;
    } cases[] = {
        {{0, 0}, true},   {{9.999, 9.999}, true}, {{10, 5}, false},
        {{5, 10}, false}, {{-0.001, 5}, false},   {{5, 5}, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(r.contains(c.p), c.inside) << c.p.x << "," << c.p.y;
    }
    // Without width the left and right edges coincide, so no x is at or past one and still before
    // the other.
    EXPECT_FALSE(Rect(0, 0, 0, 10).contains(Point(0, 0)));
    EXPECT_FALSE(Rect::null().contains(Point(0, 0)));
}

TEST(GeometryTest, IntersectionAndUnion) {
    struct Case {
        Rect a, b;
        Rect intersection;
        bool intersects;
    } cases[] = {
        {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}, true},
        // Touching edges meet in a zero-width rectangle but do not intersect.
        {{0, 0, 10, 10}, {10, 0, 10, 10}, {10, 0, 0, 10}, false},
        {{0, 0, 10, 10}, {2, 2, 3, 3}, {2, 2, 3, 3}, true},
        {{0, 0, 10, 10}, {20, 20, 1, 1}, Rect::null(), false},
        {{10, 10, -10, -10}, {5, 5, 10, 10}, {5, 5, 5, 5}, true},
        {Rect::null(), {0, 0, 1, 1}, Rect::null(), false},
    };
    for (const auto& c : cases) {
        Rect i = c.a.intersection(c.b);
        if (c.intersection.isNull()) {
            EXPECT_TRUE(i.isNull());
        } else {
            EXPECT_EQ(i, c.intersection);
        }
        EXPECT_EQ(c.a.intersects(c.b), c.intersects);
        EXPECT_EQ(c.b.intersects(c.a), c.intersects);
    }
    EXPECT_EQ(Rect(0, 0, 1, 1).unionWith(Rect(5, 5, 1, 1)), Rect(0, 0, 6, 6));
    // Null is ignored; an empty (non-null) rectangle still counts.
    EXPECT_EQ(Rect::null().unionWith(Rect(1, 2, 3, 4)), Rect(1, 2, 3, 4));
    EXPECT_EQ(Rect(1, 2, 3, 4).unionWith(Rect::null()), Rect(1, 2, 3, 4));
    EXPECT_EQ(Rect(0, 0, 0, 0).unionWith(Rect(5, 5, 1, 1)), Rect(0, 0, 6, 6));
    EXPECT_TRUE(Rect(0, 0, 10, 10).contains(Rect(0, 0, 10, 10)));
    EXPECT_FALSE(Rect(0, 0, 10, 10).contains(Rect(5, 5, 6, 1)));
}

TEST(GeometryTest, InsetsIntegralAndNull) {
    EXPECT_EQ(Rect(0, 0, 10, 10).insetBy(2, 3), Rect(2, 3, 6, 4));
    EXPECT_EQ(Rect(0, 0, 10, 10).insetBy(-1, -1), Rect(-1, -1, 12, 12));
    // Taking 6 from both sides of a width of 10 would leave -2, and insetBy answers null instead.
    EXPECT_TRUE(Rect(0, 0, 10, 10).insetBy(6, 0).isNull());
    EXPECT_TRUE(Rect::null().offsetBy(1, 1).isNull());
    EXPECT_TRUE(Rect::null().isEmpty());
    EXPECT_TRUE(Rect(3, 3, 0, 5).isEmpty());
    EXPECT_FALSE(Rect(3, 3, 0, 5).isNull());
    // Edge insets are plain arithmetic, even past the size.
    EXPECT_EQ(Rect(0, 0, 10, 10).inset(EdgeInsets(1, 2, 3, 4)), Rect(2, 1, 4, 6));
    // The insets are top, left, bottom, right: 4 - 3 - 3 keeps its width of -2 here.
    EXPECT_EQ(Rect(0, 0, 4, 4).inset(EdgeInsets(0, 3, 0, 3)), Rect(3, 0, -2, 4));
    // The edges are rounded outwards, not the size: y runs from 1.2 to 4.9, which becomes 1 to 5,
    // a height of 4.
    EXPECT_EQ(Rect(0.5, 1.2, 2.4, 3.7).integral(), Rect(0, 1, 3, 4));
    EXPECT_EQ(Rect(-0.5, -0.5, 1, 1).integral(), Rect(-1, -1, 2, 2));
    EXPECT_EQ(Size(1.2, 16.8).ceiled(), Size(2, 17));
}

TEST(GeometryTest, AffineTransformComposition) {
    Point p(1, 2);
    // scaled() puts the scale before the existing translation: the point is scaled, then moved.
    AffineTransform t = AffineTransform::translation(10, 20).scaled(2, 3);
    EXPECT_EQ(t.apply(p), Point(12, 26));
    // concat applies the receiver first.
    AffineTransform u = AffineTransform::scale(2, 3).concat(AffineTransform::translation(10, 20));
    EXPECT_EQ(u.apply(p), Point(12, 26));

    AffineTransform r = AffineTransform::rotation(std::numbers::pi / 2);
    Point q = r.apply(Point(1, 0));
    EXPECT_NEAR(q.x, 0, 1e-12);
    EXPECT_NEAR(q.y, 1, 1e-12); // clockwise on a y-down screen

    AffineTransform m =
        AffineTransform::translation(5, -3).concat(AffineTransform::rotation(0.3)).scaled(2, 0.5);
    Point back = m.inverted().apply(m.apply(Point(7, 11)));
    EXPECT_NEAR(back.x, 7, 1e-9);
    EXPECT_NEAR(back.y, 11, 1e-9);
    EXPECT_TRUE(m.concat(m.inverted()).apply(Point(3, 4)).x - 3 < 1e-9);

    // A scale of zero flattens x and cannot be undone; inverted() then hands back the transform
    // itself, so only isInvertible() tells the two outcomes apart.
    AffineTransform singular = AffineTransform::scale(0, 1);
    EXPECT_FALSE(singular.isInvertible());
    EXPECT_EQ(singular.inverted(), singular);

    EXPECT_EQ(AffineTransform::translation(5, 5).apply(Size(2, 3)), Size(2, 3));
    // The quarter turn takes (x, y) to (-y, x), so the corner (4, 2) lands on (-2, 4) and the
    // result is the box around the turned corners.
    expectRectNear(r.apply(Rect(0, 0, 4, 2)), Rect(-2, 0, 2, 4));
    EXPECT_TRUE(r.apply(Rect::null()).isNull());
    EXPECT_TRUE(AffineTransform().isIdentity());
}

TEST(GeometryTest, ContentRectPlacesContent) {
    // Box and content are both twice as wide as high, so fitting fills the box exactly; centring
    // leaves (100 - 20) / 2 = 40 and (50 - 10) / 2 = 20.
    Rect bounds(0, 0, 100, 50);
    Size content(20, 10);
    struct Case {
        ContentMode mode;
        Rect expected;
    } cases[] = {
        {ContentMode::ScaleToFill, {0, 0, 100, 50}},  {ContentMode::ScaleAspectFit, {0, 0, 100, 50}},
        {ContentMode::Center, {40, 20, 20, 10}},      {ContentMode::Top, {40, 0, 20, 10}},
        {ContentMode::Bottom, {40, 40, 20, 10}},      {ContentMode::Left, {0, 20, 20, 10}},
        {ContentMode::Right, {80, 20, 20, 10}},       {ContentMode::TopLeft, {0, 0, 20, 10}},
        {ContentMode::BottomRight, {80, 40, 20, 10}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(contentRect(c.mode, content, bounds), c.expected) << static_cast<int>(c.mode);
    }
    // A square in a wide box: fit leaves bands left and right, fill overflows top and bottom.
    EXPECT_EQ(contentRect(ContentMode::ScaleAspectFit, {10, 10}, bounds), Rect(25, 0, 50, 50));
    // Fill takes the larger factor, 100 / 10 = 10, so the height is 100 and y is (50 - 100) / 2 =
    // -25.
    EXPECT_EQ(contentRect(ContentMode::ScaleAspectFill, {10, 10}, bounds), Rect(0, -25, 100, 100));
    EXPECT_EQ(contentRect(ContentMode::Center, {0, 0}, bounds), bounds);
}

} // namespace
} // namespace kit
