#include "kit/render/Renderer.h"
#include "kit/render/internal/RenderSupport.h"
#include "support/Helpers.h"

#include "kit/foundation/Clock.h"
#include "kit/graphics/Canvas.h"
#include "kit/testing/Fixture.h"
#include "kit/ui/Animation.h"
#include "kit/ui/AnimationClock.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TextField.h"
#include "kit/ui/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

using namespace kit;

namespace {

using namespace kit::testing::pixels;

class RendererTest : public kit::testing::Test {
protected:
    // A transparent root of the given size, drawn at scale 1 so pixels are points.
    std::shared_ptr<View> root(double w = 100, double h = 100) { return kit::create<View>(Rect(0, 0, w, h)); }

    std::shared_ptr<View> box(const Rect& frame, const Color& color) {
        auto v = kit::create<View>(frame);
        v->setBackgroundColor(color);
        return v;
    }

    static ImagePtr draw(const std::shared_ptr<View>& view) { return render::snapshot(view, 1); }

    static unsigned alphaAt(const ImagePtr& image, int x, int y) { return image->pixel(x, y) >> 24; }

    // The bounding box of the pixels that are not transparent (null when all are).
    static Rect ink(const ImagePtr& image, int threshold = 40) {
        int x0 = image->pixelWidth(), y0 = image->pixelHeight(), x1 = -1, y1 = -1;
        for (int y = 0; y < image->pixelHeight(); ++y) {
            for (int x = 0; x < image->pixelWidth(); ++x) {
                if (int(alphaAt(image, x, y)) > threshold) {
                    x0 = std::min(x0, x);
                    y0 = std::min(y0, y);
                    x1 = std::max(x1, x);
                    y1 = std::max(y1, y);
                }
            }
        }
        if (x1 < 0) {
            return Rect::null();
        }
        return Rect(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
    }

    static void expectNear(const ImagePtr& image, int x, int y, const Color& expected,
                           double tolerance = 0.03) {
        Color c = image->colorAt(x, y);
        EXPECT_NEAR(c.red(), expected.red(), tolerance) << "at " << x << "," << y;
        EXPECT_NEAR(c.green(), expected.green(), tolerance) << "at " << x << "," << y;
        EXPECT_NEAR(c.blue(), expected.blue(), tolerance) << "at " << x << "," << y;
        EXPECT_NEAR(c.alpha(), expected.alpha(), tolerance) << "at " << x << "," << y;
    }
};

TEST_F(RendererTest, ViewsLandAtTheirFramesInTheRootsBounds) {
    auto r = root();
    r->addSubview(box({10, 20, 30, 40}, Color::redColor()));
    auto image = draw(r);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 100);
    EXPECT_EQ(image->pixel(10, 20), kRed);
    EXPECT_EQ(image->pixel(39, 59), kRed);
    EXPECT_EQ(image->pixel(40, 59), kClear);
    EXPECT_EQ(image->pixel(39, 60), kClear);
    EXPECT_EQ(image->pixel(9, 20), kClear);

    // The root's own position and transform are left out; its bounds origin scrolls the content.
    r->setFrame({500, 500, 100, 100});
    r->setTransform(AffineTransform::rotation(1));
    EXPECT_EQ(draw(r)->pixel(10, 20), kRed);
    r->setTransform({});
    r->setBounds({10, 20, 100, 100});
    EXPECT_EQ(draw(r)->pixel(0, 0), kRed);

    // At the screen's scale (2 by default) every point is 2 x 2 pixels.
    auto twice = render::snapshot(r);
    EXPECT_EQ(twice->scale(), 2);
    EXPECT_EQ(twice->pixelWidth(), 200);
    EXPECT_EQ(twice->pixel(59, 79), kRed);
    EXPECT_EQ(twice->pixel(60, 80), kClear);
}

TEST_F(RendererTest, NothingToDrawGivesNullOrAClearPicture) {
    EXPECT_EQ(render::snapshot(std::shared_ptr<View>(), 1), nullptr);
    EXPECT_EQ(draw(root(0, 10)), nullptr);
    EXPECT_EQ(render::snapshot(root(), 0), nullptr);
    auto hidden = box({0, 0, 10, 10}, Color::redColor());
    hidden->setHidden(true);
    auto image = draw(hidden);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixel(5, 5), kClear);
}

TEST_F(RendererTest, HiddenAndTransparentViewsAreSkippedWithTheirSubviews) {
    auto r = root();
    auto hidden = box({0, 0, 50, 50}, Color::redColor());
    hidden->setHidden(true);
    hidden->addSubview(box({0, 0, 10, 10}, Color::blueColor()));
    auto invisible = box({50, 0, 50, 50}, Color::redColor());
    invisible->setAlpha(0);
    invisible->addSubview(box({0, 0, 10, 10}, Color::blueColor()));
    r->addSubview(hidden);
    r->addSubview(invisible);
    auto shown = box({0, 50, 50, 50}, Color::greenColor());
    r->addSubview(shown);
    auto image = draw(r);
    EXPECT_EQ(image->pixel(5, 5), kClear);
    EXPECT_EQ(image->pixel(25, 25), kClear);
    EXPECT_EQ(image->pixel(55, 5), kClear);
    EXPECT_EQ(image->pixel(75, 25), kClear);
    EXPECT_EQ(image->pixel(25, 75), kGreen);
}

TEST_F(RendererTest, SubviewsDrawInOrderOverTheirParentsBackground) {
    auto r = box({0, 0, 100, 100}, Color::whiteColor());
    auto parent = box({10, 10, 60, 60}, Color::blueColor());
    parent->addSubview(box({10, 10, 20, 20}, Color::redColor()));
    parent->addSubview(box({20, 20, 20, 20}, Color::greenColor()));
    r->addSubview(parent);
    auto image = draw(r);
    EXPECT_EQ(image->pixel(5, 5), kWhite);
    EXPECT_EQ(image->pixel(15, 15), kBlue);
    EXPECT_EQ(image->pixel(22, 22), kRed);   // parent (10,10) + child (10,10) + 2
    EXPECT_EQ(image->pixel(35, 35), kGreen); // the later sibling is on top
    EXPECT_EQ(image->pixel(45, 45), kGreen);
}

TEST_F(RendererTest, RoundedCornersLeaveTheCornersTransparent) {
    auto r = root();
    auto rounded = box({0, 0, 40, 40}, Color::blueColor());
    rounded->layer.cornerRadius = 10;
    r->addSubview(rounded);
    auto image = draw(r);
    EXPECT_EQ(image->pixel(0, 0), kClear);
    EXPECT_EQ(image->pixel(39, 39), kClear);
    EXPECT_EQ(image->pixel(1, 38), kClear);
    EXPECT_EQ(image->pixel(20, 20), kBlue);
    EXPECT_EQ(image->pixel(0, 20), kBlue); // straight edges are full
    EXPECT_EQ(image->pixel(20, 0), kBlue);
}

TEST_F(RendererTest, ClippingCutsSubviewsToTheBoundsAndTheCornerRadius) {
    struct Case {
        const char* name;
        bool clips;
        double radius;
        std::uint32_t outside; // a child pixel beyond the parent's bounds
        std::uint32_t corner;  // a child pixel in the parent's rounded corner
    };
    const Case cases[] = {
        {"no clipping", false, 0, kRed, kRed},
        {"clips to bounds", true, 0, kClear, kRed},
        {"masks with a radius", true, 12, kClear, kClear},
        {"radius without masking", false, 12, kRed, kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = root();
        auto parent = kit::create<View>(Rect(10, 10, 50, 50));
        parent->setClipsToBounds(c.clips);
        parent->layer.cornerRadius = c.radius;
        parent->addSubview(box({0, 0, 80, 80}, Color::redColor()));
        r->addSubview(parent);
        auto image = draw(r);
        EXPECT_EQ(image->pixel(30, 30), kRed);
        EXPECT_EQ(image->pixel(70, 70), c.outside);
        EXPECT_EQ(image->pixel(10, 10), c.corner);
    }
}

// A rounded clip cuts whatever reaches into a corner (through a subview of a subview or a
// shadow too) and the straight edges cut the rest, as one rounded mask over all of them would.
TEST_F(RendererTest, RoundedClippingCutsEverySubviewThatReachesACorner) {
    struct Check {
        int x, y; // in the root, where the clipping parent sits at (10, 10) sized 50 x 50
        std::uint32_t expected;
    };
    struct Case {
        const char* name;
        std::function<std::shared_ptr<View>()> child;
        std::vector<Check> checks;
    };
    auto redBox = [this](const Rect& frame) { return box(frame, Color::redColor()); };
    const Case cases[] = {
        {"clear of the corners",
         [&] {
             return redBox({15, 15, 20, 20});
         },
         {{25, 25, kRed}, {44, 44, kRed}}},
        {"over a corner",
         [&] {
             return redBox({0, 0, 20, 20});
         },
         {{10, 10, kClear}, {22, 22, kRed}}},
        {"past a straight edge",
         [&] {
             return redBox({15, 40, 20, 30});
         },
         {{35, 55, kRed}, {35, 65, kClear}}},
        {"its own subview in a corner",
         [&] {
             auto holder = kit::create<View>(Rect(15, 15, 20, 20));
             holder->addSubview(redBox({-15, -15, 12, 12}));
             return holder;
         },
         {{10, 10, kClear}, {19, 19, kRed}}},
        {"its shadow in a corner",
         [&] {
             auto casting = redBox({15, 15, 20, 20});
             casting->layer.shadowOpacity = 1;
             casting->layer.shadowRadius = 0;
             casting->layer.shadowOffset = {-14, -14};
             return casting;
         },
         {{11, 11, kClear}, {20, 20, kBlack}, {30, 30, kRed}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = root();
        auto parent = kit::create<View>(Rect(10, 10, 50, 50));
        parent->setClipsToBounds(true);
        parent->layer.cornerRadius = 12;
        // Drawn in order around the child: below it one clear of the corners, above it one in a corner.
        parent->addSubview(box({20, 20, 10, 10}, Color::greenColor()));
        parent->addSubview(c.child());
        parent->addSubview(box({40, 40, 10, 10}, Color::blueColor()));
        r->addSubview(parent);
        auto image = draw(r);
        for (const Check& check : c.checks) {
            EXPECT_EQ(image->pixel(check.x, check.y), check.expected) << "at " << check.x << "," << check.y;
        }
        EXPECT_EQ(image->pixel(59, 59), kClear);
        EXPECT_EQ(image->pixel(55, 55), kBlue);
    }
}

// A view wholly out of sight is passed over with all it holds, unless something it holds reaches
// into sight; a tree too deep to look through is drawn.
// A rounded label's text clear of its corners (a tag's word) draws as it would unclipped; text
// that runs into a corner is cut there by the round.
TEST_F(RendererTest, ARoundedLabelCutsItsTextOnlyWhereItReachesACorner) {
    struct Case {
        const char* name;
        Rect frame;
        double radius;
        double size;
        TextAlignment alignment;
        bool cut;
    };
    const Case cases[] = {
        {"a tag", {10, 10, 44, 16}, 4, 10, TextAlignment::Center, false},
        {"a tag with its text at the left", {10.5, 30, 60, 16}, 4, 10, TextAlignment::Left, false},
        {"text into the corners", {10, 50, 40, 20}, 10, 24, TextAlignment::Left, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto picture = [&](bool clips) {
            auto r = box({0, 0, 100, 100}, Color::blueColor());
            auto tag = kit::create<Label>(c.frame);
            tag->setText(std::string("学生会"));
            tag->setFont(Font::systemFont(c.size));
            tag->setTextColor(Color::whiteColor());
            tag->setTextAlignment(c.alignment);
            tag->setLineBreakMode(LineBreakMode::Clip);
            tag->layer.cornerRadius = c.radius;
            tag->setClipsToBounds(clips);
            r->addSubview(tag);
            return render::snapshot(r, 2);
        };
        const ImagePtr clipped = picture(true);
        const ImagePtr open = picture(false);
        int differing = 0;
        for (int y = 0; y < open->pixelHeight(); ++y) {
            for (int x = 0; x < open->pixelWidth(); ++x) {
                differing += clipped->pixel(x, y) != open->pixel(x, y);
            }
        }
        if (c.cut) {
            EXPECT_GT(differing, 0);
            // The top left corner shows the ground, not the text.
            EXPECT_EQ(clipped->pixel(int(c.frame.x() * 2), int(c.frame.y() * 2)), open->pixel(0, 0));
        } else {
            EXPECT_EQ(differing, 0);
        }
    }
}

TEST_F(RendererTest, ViewsOutOfSightStillDrawWhatReachesIntoSight) {
    struct Case {
        const char* name;
        std::function<std::shared_ptr<View>()> outside; // a view wholly left of the 100 x 100 root
        std::uint32_t at20;                             // the pixel at (20, 20)
    };
    auto redBox = [this](const Rect& frame) { return box(frame, Color::redColor()); };
    const Case cases[] = {
        {"holding nothing in sight",
         [&] {
             auto page = redBox({-80, 0, 60, 60});
             page->addSubview(redBox({10, 10, 20, 20}));
             return page;
         },
         kClear},
        {"holding a subview in sight",
         [&] {
             auto page = kit::create<View>(Rect(-80, 0, 60, 60));
             page->addSubview(redBox({90, 10, 20, 20}));
             return page;
         },
         kRed},
        {"too deep to look through",
         [&] {
             auto page = kit::create<View>(Rect(-80, 0, 10, 10));
             View* last = page.get();
             for (int i = 0; i < 80; ++i) {
                 auto next = kit::create<View>(Rect(0, 0, 10, 10));
                 last->addSubview(next);
                 last = next.get();
             }
             last->addSubview(redBox({90, 10, 20, 20}));
             return page;
         },
         kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = root();
        r->addSubview(c.outside());
        EXPECT_EQ(draw(r)->pixel(20, 20), c.at20);
    }
}

TEST_F(RendererTest, AlphaFadesTheViewAndItsSubviewsAsOneLayer) {
    auto r = box({0, 0, 100, 100}, Color::whiteColor());
    auto faded = kit::create<View>(Rect(0, 0, 60, 60));
    faded->setAlpha(0.5);
    // Overlapping opaque children: the overlap must not look darker than the rest.
    faded->addSubview(box({0, 0, 40, 40}, Color::redColor()));
    faded->addSubview(box({20, 20, 40, 40}, Color::redColor()));
    r->addSubview(faded);
    auto image = draw(r);
    expectNear(image, 10, 10, Color(1, 0.5, 0.5));
    expectNear(image, 30, 30, Color(1, 0.5, 0.5));
    expectNear(image, 50, 50, Color(1, 0.5, 0.5));
    EXPECT_EQ(image->pixel(80, 80), kWhite);

    // Alphas multiply down the tree.
    auto inner = box({70, 70, 20, 20}, Color::blackColor());
    inner->setAlpha(0.5);
    auto outer = kit::create<View>(Rect(0, 0, 100, 100));
    outer->setAlpha(0.5);
    outer->addSubview(inner);
    r->addSubview(outer);
    expectNear(draw(r), 80, 80, Color::colorWithWhite(0.75));
}

TEST_F(RendererTest, TransformsTurnAndScaleAboutTheCenter) {
    auto r = root();
    auto bar = box({30, 40, 40, 20}, Color::redColor()); // centre (50, 50)
    bar->setTransform(AffineTransform::rotation(std::numbers::pi / 2));
    r->addSubview(bar);
    auto image = draw(r);
    EXPECT_EQ(image->pixel(50, 32), kRed); // now 20 wide and 40 tall
    EXPECT_EQ(image->pixel(50, 67), kRed);
    EXPECT_EQ(image->pixel(35, 50), kClear);
    bar->setTransform(AffineTransform::scale(2, 2));
    image = draw(r);
    EXPECT_EQ(image->pixel(12, 32), kRed); // 80 x 40 around the centre
    EXPECT_EQ(image->pixel(88, 68), kRed);
    EXPECT_EQ(image->pixel(50, 72), kClear);
}

TEST_F(RendererTest, BordersDrawInsideTheBoundsOverTheSubviews) {
    auto r = root();
    auto framed = box({10, 10, 40, 40}, Color::whiteColor());
    framed->layer.borderWidth = 3;
    framed->layer.borderColor = Color::redColor();
    framed->addSubview(box({0, 0, 40, 40}, Color::blueColor()));
    r->addSubview(framed);
    auto image = draw(r);
    EXPECT_EQ(image->pixel(10, 30), kRed);
    EXPECT_EQ(image->pixel(12, 30), kRed);
    EXPECT_EQ(image->pixel(13, 30), kBlue);
    EXPECT_EQ(image->pixel(9, 30), kClear);
}

TEST_F(RendererTest, ShadowsFallBesideTheLayerBlurredByTheRadius) {
    auto r = box({0, 0, 100, 100}, Color::whiteColor());
    auto card = box({20, 20, 40, 40}, Color::whiteColor());
    card->layer.shadowOpacity = 1;
    card->layer.shadowRadius = 0;
    card->layer.shadowOffset = {5, 5};
    r->addSubview(card);
    auto image = draw(r);
    EXPECT_EQ(image->pixel(62, 62), 0xFF000000u); // under the offset shadow
    EXPECT_EQ(image->pixel(40, 40), kWhite);      // the card itself
    EXPECT_EQ(image->pixel(18, 40), kWhite);      // the shadow went right and down
    EXPECT_EQ(image->pixel(66, 40), kWhite);

    card->layer.shadowRadius = 6;
    card->layer.shadowColor = Color::blueColor();
    image = draw(r);
    Color soft = image->colorAt(66, 40); // past the hard edge, reached by the blur
    EXPECT_LT(soft.red(), 0.99);
    EXPECT_GT(soft.red(), 0.2);
    EXPECT_GT(soft.blue(), soft.red());
}

// A layer that clips to its bounds clips its shadow with them (a round head picture's shadow):
// nothing of it shows, with a radius or without, animated in or not.
TEST_F(RendererTest, ALayerClippedToItsBoundsCastsNoShadow) {
    for (const double radius : {0.0, 6.0}) {
        SCOPED_TRACE(radius);
        auto r = box({0, 0, 100, 100}, Color::whiteColor());
        auto head = box({20, 20, 40, 40}, Color::redColor());
        head->setClipsToBounds(true);
        head->layer.cornerRadius = 20;
        head->layer.shadowOpacity = 1;
        head->layer.shadowRadius = radius;
        head->layer.shadowOffset = {10, 10};
        r->addSubview(head);
        auto image = draw(r);
        EXPECT_EQ(image->pixel(40, 40), kRed);
        EXPECT_EQ(image->pixel(62, 62), kWhite); // where the offset shadow would fall
        EXPECT_EQ(image->pixel(58, 58), kWhite); // beyond the rounded corner
        // Not clipped, the same layer casts it.
        head->setClipsToBounds(false);
        image = draw(r);
        EXPECT_NE(image->pixel(62, 62), kWhite);
    }
}

// What lies wholly under an opaque view drawn later is not painted; what could show through it
// (a translucent, rounded, turned or hidden cover, one that leaves part of a pixel open) is, and
// the frame's pixels are the same either way.
TEST_F(RendererTest, ViewsWhollyUnderAnOpaqueViewAreNotPainted) {
    struct Counted : View {
        using View::View;
        mutable int draws = 0;
        bool drawsContent() const override { return true; }
        void draw(Canvas& canvas) const override {
            ++draws;
            canvas.setFillColor(Color::greenColor());
            canvas.fillRect({0, 0, 10, 10});
        }
    };
    struct Case {
        const char* name;
        std::function<void(View& cover)> change;
        bool painted;
    };
    const Case cases[] = {
        {"opaque and square", [](View&) {}, false},
        {"translucent", [](View& cover) { cover.setAlpha(0.5); }, true},
        {"a translucent colour", [](View& cover) { cover.setBackgroundColor(Color(1, 0, 0, 0.5)); }, true},
        {"rounded", [](View& cover) { cover.layer.cornerRadius = 8; }, true},
        {"turned", [](View& cover) { cover.setTransform(AffineTransform::rotation(0.1)); }, true},
        {"hidden", [](View& cover) { cover.setHidden(true); }, true},
        {"half a pixel short",
         [](View& cover) {
             cover.setFrame({0.5, 0, 100, 100});
         },
         true},
        {"beside it",
         [](View& cover) {
             cover.setFrame({50, 0, 50, 100});
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = root();
        auto under = kit::create<Counted>(Rect(10, 10, 30, 30));
        r->addSubview(under);
        auto cover = box({0, 0, 100, 100}, Color::redColor());
        c.change(*cover);
        r->addSubview(cover);
        auto image = draw(r);
        EXPECT_EQ(under->draws > 0, c.painted);
        EXPECT_EQ(image->pixel(12, 12) == kGreen, cover->isHidden() || cover->frame().x() >= 40);
        if (!c.painted) {
            EXPECT_EQ(image->pixel(12, 12), kRed);
            EXPECT_EQ(image->pixel(99, 99), kRed);
        }
    }
    // A cell's content view covering the cell: the cell's background goes unpainted, its pixels
    // the content view's.
    auto r = root();
    auto cell = box({0, 20, 100, 40}, Color::blueColor());
    cell->addSubview(box({0, 0, 100, 40}, Color::whiteColor()));
    r->addSubview(cell);
    auto image = draw(r);
    EXPECT_EQ(image->pixel(50, 20), kWhite);
    EXPECT_EQ(image->pixel(50, 59), kWhite);
    EXPECT_EQ(image->pixel(50, 60), kClear);
}

// A background is filled around the whole pixels that opaque subviews drawn later paint over:
// the pixels a cover leaves partly open, those under a translucent, rounded or turned cover and
// the overlap of two covers are painted, and nothing else of what lies under a cover.
TEST_F(RendererTest, ABackgroundIsFilledAroundTheWholePixelsOpaqueSubviewsPaintOver) {
    struct Case {
        const char* name;
        std::vector<Rect> covers;
        std::function<void(View& cover)> change;
        std::vector<Rect> holes; // whole pixels at scale 2, in points
    };
    const auto same = [](View&) {};
    const Case cases[] = {
        {"square on whole pixels", {{10, 10, 40, 30}}, same, {{10, 10, 40, 30}}},
        {"at fractions of a pixel", {{10.3, 10.6, 40.2, 30.5}}, same, {{10.5, 11, 40, 30}}},
        {"reaching past the background", {{-10, 80, 60, 40}}, same, {{0, 80, 50, 20}}},
        {"overlapping one before", {{10, 10, 40, 30}, {30, 20, 40, 30}}, same, {{10, 10, 40, 30}}},
        {"beside one before", {{0, 0, 50, 50}, {50, 0, 50, 50}}, same, {{0, 0, 50, 50}, {50, 0, 50, 50}}},
        {"translucent", {{10, 10, 40, 30}}, [](View& v) { v.setAlpha(0.5); }, {}},
        {"of a translucent colour",
         {{10, 10, 40, 30}},
         [](View& v) { v.setBackgroundColor(Color(0, 0, 1, 0.5)); },
         {}},
        {"rounded", {{10, 10, 40, 30}}, [](View& v) { v.layer.cornerRadius = 4; }, {}},
        {"turned", {{10, 10, 40, 30}}, [](View& v) { v.setTransform(AffineTransform::rotation(0.2)); }, {}},
        {"hidden", {{10, 10, 40, 30}}, [](View& v) { v.setHidden(true); }, {}},
        {"smaller than a few pixels", {{10, 10, 3, 3}}, same, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto ground = box({0, 0, 100, 100}, Color::grayColor());
        for (const Rect& frame : c.covers) {
            auto cover = box(frame, Color::whiteColor());
            c.change(*cover);
            ground->addSubview(cover);
        }
        Canvas canvas({100, 100}, 2);
        auto* cr = static_cast<cairo_t*>(canvas.nativeContext());
        EXPECT_EQ(render::detail::coveredPixels(cr, *ground, ground->bounds(), 0), c.holes);
        // Within the clip.
        cairo_save(cr);
        cairo_rectangle(cr, 0, 0, 30, 100);
        cairo_clip(cr);
        for (const Rect& hole : render::detail::coveredPixels(cr, *ground, ground->bounds(), 0)) {
            EXPECT_LE(hole.maxX(), 30);
        }
        cairo_restore(cr);
    }
}

// Filled around its covers or not, a background's frame is the same pixel for pixel as the same
// colour drawn by a view of its own under them, wherever they fall on the pixels: at fractions,
// overlapping, past its edge, under a rounded clip or a clip cutting the pixels.
TEST_F(RendererTest, AFrameIsTheSameWhereABackgroundIsFilledAroundItsCovers) {
    struct Case {
        const char* name;
        Rect ground;
        std::vector<Rect> covers;
        double clipRadius; // of a clipping view around it all (0: none)
        Rect clip;
    };
    const Case cases[] = {
        {"whole pixels", {0, 0, 100, 100}, {{10, 10, 40, 30}, {10, 50, 40, 30}}, 0, {0, 0, 100, 100}},
        {"fractions",
         {0.3, 0.6, 99.1, 98.7},
         {{10.3, 10.6, 40.2, 30.5}, {50.75, 0.25, 30.1, 80.3}},
         0,
         {0, 0, 100, 100}},
        {"overlapping",
         {0, 0, 100, 100},
         {{10.5, 10, 40, 30}, {30, 20.25, 40, 30}, {0, 60, 100, 40}},
         0,
         {0, 0, 100, 100}},
        {"past the edge", {5.5, 5.5, 80, 80}, {{-10, 70, 120, 40}}, 0, {0, 0, 100, 100}},
        {"under a rounded clip",
         {0, 0, 100, 100},
         {{0, 0, 100, 50.5}, {0, 50.5, 100, 49.5}},
         12,
         {0.5, 0.5, 99, 99}},
        {"under a clip cutting the pixels",
         {0, 0, 100, 100},
         {{0, 0, 60, 100}, {60, 0, 40, 100}},
         0,
         {10.3, 10.7, 70.2, 60.1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The ground fills its own background, or a view of its own under a clear one holds the
        // covers.
        auto picture = [&](bool own) {
            auto r = root();
            auto clip = kit::create<View>(c.clip);
            clip->setClipsToBounds(true);
            clip->layer.cornerRadius = c.clipRadius;
            r->addSubview(clip);
            const Rect at = c.ground.offsetBy(-c.clip.x(), -c.clip.y());
            auto holder = kit::create<View>(at);
            if (own) {
                holder->setBackgroundColor(Color(0.2, 0.6, 0.4, 1));
            } else {
                clip->addSubview(box(at, Color(0.2, 0.6, 0.4, 1)));
            }
            for (const Rect& frame : c.covers) {
                holder->addSubview(box(frame, Color(0.9, 0.3, 0.1, 1)));
            }
            clip->addSubview(holder);
            return render::snapshot(r, 2);
        };
        const ImagePtr filledAround = picture(true);
        const ImagePtr under = picture(false);
        ASSERT_EQ(filledAround->pixelWidth(), under->pixelWidth());
        int differing = 0;
        for (int y = 0; y < under->pixelHeight(); ++y) {
            for (int x = 0; x < under->pixelWidth(); ++x) {
                differing += filledAround->pixel(x, y) != under->pixel(x, y);
            }
        }
        EXPECT_EQ(differing, 0);
    }
}

TEST_F(RendererTest, AnimationsInFlightAreSampledAtTheClock) {
    auto r = root();
    auto mover = box({0, 0, 20, 20}, Color::redColor());
    r->addSubview(mover);
    View::animate(1, 0, AnimationOptionCurveLinear, [&] {
        mover->setFrame({80, 0, 20, 20});
        mover->setAlpha(0.5);
    });
    EXPECT_EQ(mover->frame().x(), 80); // the model moved at once

    auto image = draw(r);
    EXPECT_EQ(image->pixel(5, 5), kRed); // the picture starts where the view was
    EXPECT_EQ(image->pixel(85, 5), kClear);

    kit::testing::advance(0.5);
    image = draw(r);
    EXPECT_EQ(alphaAt(image, 35, 10), 0u);
    EXPECT_NEAR(alphaAt(image, 45, 10), 191, 3); // half way there, three quarters opaque
    EXPECT_EQ(alphaAt(image, 65, 10), 0u);

    kit::testing::advance(0.6);
    image = draw(r);
    EXPECT_EQ(alphaAt(image, 45, 10), 0u);
    EXPECT_NEAR(alphaAt(image, 90, 10), 128, 3);
    EXPECT_TRUE(mover->propertyAnimations().empty()); // finished ones are dropped
}

TEST_F(RendererTest, LayerAnimationsApplyByKeyPath) {
    auto r = root();
    auto spinner = box({40, 20, 20, 60}, Color::redColor()); // centre (50, 50)
    r->addSubview(spinner);
    Animation spin;
    spin.keyPath = "transform.rotation.z";
    spin.from = 0.0;
    spin.to = std::numbers::pi;
    spin.duration = 1;
    spin.curve = AnimationCurve::Linear;
    spin.repeatCount = Animation::forever();
    spinner->layer.addAnimation(spin, "spin");
    kit::testing::advance(0.5); // a quarter turn: lying across
    auto image = draw(r);
    EXPECT_EQ(image->pixel(25, 50), kRed);
    EXPECT_EQ(image->pixel(50, 25), kClear);

    Animation fade;
    fade.keyPath = "opacity";
    fade.from = 1.0;
    fade.to = 0.0;
    fade.duration = 2;
    fade.curve = AnimationCurve::Linear;
    fade.removedOnCompletion = false;
    spinner->layer.removeAllAnimations();
    spinner->layer.addAnimation(fade, "fade");
    kit::testing::advance(1);
    EXPECT_NEAR(alphaAt(draw(r), 50, 50), 128, 3);
    kit::testing::advance(5); // kept at its end value
    EXPECT_EQ(alphaAt(draw(r), 50, 50), 0u);
    EXPECT_NE(spinner->layer.animationForKey("fade"), nullptr);
}

TEST_F(RendererTest, FrozenLayersDrawTheirAnimationsWhereTheyStoodAndGoOnFromThere) {
    struct Case {
        const char* name;
        bool freezeParent;   // the superview's layer rather than the mover's own
        bool layerAnimation; // added by key rather than made by View::animate
    };
    const Case cases[] = {
        {"the mover's own layer", false, false},
        {"the superview's layer", true, false},
        {"a layer animation on a frozen layer", false, true},
        {"a layer animation under a frozen superview", true, true},
    };
    for (const auto& c : cases) {
        auto r = root();
        auto holder = kit::create<View>(Rect(0, 0, 100, 100));
        r->addSubview(holder);
        auto mover = box({0, 0, 20, 20}, Color::redColor());
        holder->addSubview(mover);
        if (c.layerAnimation) {
            Animation slide;
            slide.keyPath = "position.x";
            slide.from = 10.0;
            slide.to = 90.0;
            slide.duration = 1;
            slide.curve = AnimationCurve::Linear;
            mover->layer.addAnimation(slide, "slide");
            mover->setFrame({80, 0, 20, 20}); // the model at the end, as the animation leaves it
        } else {
            View::animate(1, 0, AnimationOptionCurveLinear, [&] { mover->setFrame({80, 0, 20, 20}); });
        }
        kit::testing::advance(0.5); // half way: x 40 to 60
        View& frozen = c.freezeParent ? *holder : *mover;
        double standing = layerTime(frozen);
        frozen.layer.speed = 0;
        frozen.layer.timeOffset = standing;
        kit::testing::advance(3);
        Canvas canvas({100, 100}, 1);
        EXPECT_FALSE(render::drawView(canvas, r, Clock::current().monotonic())) << c.name; // nothing moves
        auto image = draw(r);
        EXPECT_EQ(image->pixel(45, 10), kRed) << c.name;
        EXPECT_EQ(image->pixel(35, 10), kClear) << c.name;
        EXPECT_EQ(image->pixel(65, 10), kClear) << c.name;

        // Running again from where it stood: a quarter second later it is three quarters there.
        frozen.layer.speed = 1;
        frozen.layer.timeOffset = 0;
        frozen.layer.beginTime = 0;
        frozen.layer.beginTime = layerTime(frozen) - standing;
        kit::testing::advance(0.25);
        image = draw(r);
        EXPECT_EQ(image->pixel(65, 10), kRed) << c.name;
        EXPECT_EQ(image->pixel(55, 10), kClear) << c.name;
        kit::testing::advance(0.3);
        image = draw(r);
        EXPECT_EQ(image->pixel(85, 10), kRed) << c.name;
        EXPECT_TRUE(mover->propertyAnimations().empty()) << c.name;
        EXPECT_TRUE(mover->layer.animations.empty()) << c.name;
    }
}

TEST_F(RendererTest, AFrozenLayerWithAnOffsetShowsItsAnimationsAtThatTime) {
    auto r = root();
    auto mover = box({0, 0, 20, 20}, Color::redColor());
    r->addSubview(mover);
    View::animate(1, 0, AnimationOptionCurveLinear, [&] { mover->setFrame({80, 0, 20, 20}); });
    const double begin = Clock::current().monotonic();
    struct Case {
        double offset; // seconds into the animation
        int inside, outside;
    };
    const Case cases[] = {{0, 5, 25}, {0.25, 25, 15}, {0.75, 65, 55}, {2, 85, 75}};
    mover->layer.speed = 0;
    for (const auto& c : cases) {
        mover->layer.timeOffset = begin + c.offset;
        auto image = draw(r);
        EXPECT_EQ(image->pixel(c.inside, 10), kRed) << c.offset;
        EXPECT_EQ(image->pixel(c.outside, 10), kClear) << c.offset;
    }
}

TEST_F(RendererTest, CustomDrawingRunsInTheViewsBoundsClippedToThem) {
    struct Cross : View {
        using View::View;
        bool drawsContent() const override { return true; }
        void draw(Canvas& canvas) const override {
            canvas.setFillColor(Color::greenColor());
            canvas.fillRect({-10, 5, 200, 2});
        }
    };
    auto r = root();
    auto cross = kit::create<Cross>(Rect(20, 20, 40, 40));
    cross->setBackgroundColor(Color::blueColor());
    r->addSubview(cross);
    auto image = draw(r);
    EXPECT_EQ(image->pixel(30, 26), kGreen);
    EXPECT_EQ(image->pixel(30, 30), kBlue);
    EXPECT_EQ(image->pixel(65, 26), kClear);
    EXPECT_EQ(image->pixel(15, 26), kClear);
}

TEST_F(RendererTest, LabelTextIsDrawnInsideItsFrameCentredVertically) {
    auto r = root(200, 100);
    auto label = kit::create<Label>(Rect(20, 10, 160, 80));
    label->setText("Hello");
    label->setFont(Font::systemFont(20));
    r->addSubview(label);
    Rect text = ink(draw(r));
    ASSERT_FALSE(text.isNull());
    EXPECT_TRUE(Rect(20, 10, 160, 80).contains(text));
    // One line of 24 points (fixed metrics) centred on y = 50.
    EXPECT_GE(text.minY(), 50 - 12 - 1);
    EXPECT_LE(text.maxY(), 50 + 12 + 1);
    EXPECT_LT(text.minX(), 25);

    struct Case {
        TextAlignment alignment;
        double expectedCentre;
    };
    for (Case c : {Case{TextAlignment::Center, 100}, Case{TextAlignment::Right, 180 - 25}}) {
        label->setTextAlignment(c.alignment);
        Rect aligned = ink(draw(r));
        // "Hello" is 50 points wide under the fixed metrics; glyphs differ, so allow slack.
        EXPECT_NEAR(aligned.midX(), c.expectedCentre, 8);
    }

    label->setTextColor(Color::redColor());
    auto image = draw(r);
    Rect red = ink(image);
    bool sawRed = false;
    for (int y = int(red.minY()); y < int(red.maxY()) && !sawRed; ++y) {
        for (int x = int(red.minX()); x < int(red.maxX()); ++x) {
            Color c = image->colorAt(x, y);
            if (c.alpha() > 0.9 && c.red() > 0.9 && c.green() < 0.1) {
                sawRed = true;
                break;
            }
        }
    }
    EXPECT_TRUE(sawRed);
}

// An italic font is drawn slanted (the bundled family has no italic face of its own): the upright
// stroke of an "l" leans right as it rises, where the regular face's stands straight. A font
// named as italic or oblique takes the trait too.
TEST_F(RendererTest, ItalicTextLeansRight) {
    auto lean = [&](const Font& font) {
        auto r = root(60, 80);
        auto label = kit::create<Label>(Rect(0, 0, 60, 80));
        label->setFont(font);
        label->setText(std::string("l"));
        r->addSubview(label);
        auto image = draw(r);
        // The middle of the ink of a row; -1 for a row without ink.
        auto middle = [&](int y) {
            double sum = 0;
            int n = 0;
            for (int x = 0; x < 60; ++x) {
                if (image->colorAt(x, y).alpha() > 0.5) {
                    sum += x;
                    ++n;
                }
            }
            return n ? sum / n : -1.0;
        };
        int top = -1, bottom = -1;
        for (int y = 0; y < 80; ++y) {
            if (middle(y) >= 0) {
                top = top < 0 ? y : top;
                bottom = y;
            }
        }
        EXPECT_GT(bottom - top, 20) << "no stroke drawn";
        return middle(top + 2) - middle(bottom - 2);
    };
    const double upright = lean(Font::systemFont(40));
    EXPECT_LE(std::abs(upright), 1.5);
    EXPECT_GT(lean(Font::italicSystemFont(40)), upright + 4);
    EXPECT_GT(lean(Font::fontWithName("Helvetica-Oblique", 40)), upright + 4);
    EXPECT_TRUE(Font::italicSystemFont(14).isItalic());
    EXPECT_FALSE(Font::systemFont(14).isItalic());
}

// An attributed label draws each run in its own colour, its shadow in the shadow's colour, and
// what it draws follows every change of its runs, its colour and its font, however many other
// texts were drawn in between.
TEST_F(RendererTest, AttributedLabelsDrawTheirRunsAsTheyStandNow) {
    auto r = root(200, 60);
    auto label = kit::create<Label>(Rect(0, 0, 200, 60));
    label->setFont(Font::boldSystemFont(30));
    r->addSubview(label);
    // The text's ink by colour: how much of each and where it lies across.
    struct Ink {
        int red = 0, blue = 0, green = 0, bottom = 0;
        double redX = 0, blueX = 0; // the middle of each colour's ink
    };
    auto inkOf = [&] {
        auto image = draw(r);
        Ink ink;
        for (int y = 0; y < 60; ++y) {
            for (int x = 0; x < 200; ++x) {
                const Color c = image->colorAt(x, y);
                if (c.alpha() < 0.9) {
                    continue;
                }
                if (c.red() > 0.8 && c.green() < 0.2 && c.blue() < 0.2) {
                    ++ink.red;
                    ink.redX += x;
                } else if (c.blue() > 0.8 && c.red() < 0.2 && c.green() < 0.2) {
                    ++ink.blue;
                    ink.blueX += x;
                } else if (c.green() > 0.8 && c.red() < 0.2 && c.blue() < 0.2) {
                    ++ink.green;
                }
                ink.bottom = std::max(ink.bottom, y);
            }
        }
        ink.redX /= std::max(ink.red, 1);
        ink.blueX /= std::max(ink.blue, 1);
        return ink;
    };
    auto twoRuns = [](const Color& first, const Color& second) {
        AttributedString text("HHHHHHHH");
        text.addAttributes({.foregroundColor = first}, Range{0, 4});
        text.addAttributes({.foregroundColor = second}, Range{4, 4});
        return text;
    };
    label->setTextAlignment(TextAlignment::Center);
    label->setAttributedText(twoRuns(Color::redColor(), Color::blueColor()));
    const Ink first = inkOf();
    EXPECT_GT(first.red, 100);
    EXPECT_GT(first.blue, 100);
    EXPECT_LT(first.redX + 20, first.blueX);

    // The same string with its runs' colours swapped.
    label->setAttributedText(twoRuns(Color::blueColor(), Color::redColor()));
    const Ink swapped = inkOf();
    EXPECT_EQ(swapped.blue, first.red);
    EXPECT_EQ(swapped.red, first.blue);
    EXPECT_LT(swapped.blueX + 20, swapped.redX);

    // A run without a colour takes the label's, as it is now.
    AttributedString plain("HHHHHHHH");
    plain.addAttributes({.foregroundColor = Color::redColor()}, Range{0, 4});
    label->setAttributedText(plain);
    label->setTextColor(Color::blueColor());
    EXPECT_GT(inkOf().blue, 100);
    label->setTextColor(Color::greenColor());
    const Ink green = inkOf();
    EXPECT_EQ(green.blue, 0);
    EXPECT_GT(green.green, 100);

    // A larger font reaches lower; a shadow draws in its own colour below the text.
    label->setFont(Font::boldSystemFont(40));
    EXPECT_GT(inkOf().bottom, green.bottom);
    label->setFont(Font::boldSystemFont(30));
    label->setTextColor(Color::redColor());
    label->setShadowColor(Color::greenColor());
    label->setShadowOffset({0, 6});
    const Ink shadowed = inkOf();
    EXPECT_GT(shadowed.green, 20);
    EXPECT_GT(shadowed.bottom, green.bottom);

    // Many other texts drawn in between change nothing.
    label->setShadowColor(std::nullopt);
    label->setAttributedText(twoRuns(Color::redColor(), Color::blueColor()));
    auto other = kit::create<Label>(Rect(0, 0, 200, 60));
    for (int i = 0; i < 100; ++i) {
        AttributedString text("第" + std::to_string(i) + "行");
        text.addAttributes({.foregroundColor = Color::greenColor()}, Range{0, 1});
        other->setAttributedText(text);
        draw(other);
    }
    const Ink again = inkOf();
    EXPECT_EQ(again.red, first.red);
    EXPECT_EQ(again.blue, first.blue);
    EXPECT_EQ(again.redX, first.redX);
}

TEST_F(RendererTest, LabelLinesStopAtTheLimitAndEmptyLabelsDrawNothing) {
    auto r = root(200, 200);
    auto label = kit::create<Label>(Rect(0, 0, 60, 200)); // two words a line
    label->setFont(Font::systemFont(10));                 // lines of 12 points
    label->setText("aaaa bbbb cccc dddd eeee ffff gggg hhhh");
    label->setNumberOfLines(2);
    r->addSubview(label);
    Rect twoLines = ink(draw(r));
    EXPECT_LE(twoLines.height(), 24 + 1);
    label->setNumberOfLines(0);
    Rect all = ink(draw(r));
    EXPECT_GT(all.height(), 24 + 1);
    label->setText(std::nullopt);
    EXPECT_TRUE(ink(draw(r)).isNull());
}

TEST_F(RendererTest, ImageViewsPlaceImagesByContentMode) {
    auto green = Image::imageWithColor(Color::greenColor(), {20, 10});
    auto r = root(40, 40);
    auto imageView = kit::create<ImageView>(Rect(0, 0, 40, 40));
    imageView->setImage(green);
    r->addSubview(imageView);

    imageView->contentMode = ContentMode::ScaleAspectFit; // letterboxed: 40 x 20 in the middle
    auto image = draw(r);
    EXPECT_EQ(image->pixel(20, 5), kClear);
    EXPECT_EQ(image->pixel(0, 10), kGreen);
    EXPECT_EQ(image->pixel(39, 29), kGreen);
    EXPECT_EQ(image->pixel(20, 35), kClear);

    imageView->contentMode = ContentMode::Center; // at its own size
    image = draw(r);
    EXPECT_EQ(image->pixel(10, 15), kGreen);
    EXPECT_EQ(image->pixel(5, 20), kClear);

    // Aspect fill overflows the view unless it clips.
    imageView->setFrame({10, 10, 20, 20});
    imageView->contentMode = ContentMode::ScaleAspectFill;
    image = draw(r);
    EXPECT_EQ(image->pixel(2, 20), kGreen);
    imageView->setClipsToBounds(true);
    image = draw(r);
    EXPECT_EQ(image->pixel(2, 20), kClear);
    EXPECT_EQ(image->pixel(12, 20), kGreen);
}

// An opaque picture that covers its view on whole pixels hides the view's background: the frame
// is the one the view draws without a background (square: the same as with it; round: no ring of
// the background's colour around the picture where the round edge blends, only the picture over
// what lies below). Where the picture leaves part of the view open, or lets it through, or the
// view's edges cut pixels, the background is painted.
TEST_F(RendererTest, AnOpaquePictureCoveringItsViewHidesItsBackground) {
    const auto red = Image::imageWithColor(Color::redColor(), {40, 40});
    const auto halfRed = Image::imageWithColor(Color(1, 0, 0, 0.5), {40, 40});
    const auto wide = Image::imageWithColor(Color::redColor(), {40, 20});
    struct Case {
        const char* name;
        ImagePtr picture;
        Rect frame;
        double radius;
        ContentMode mode;
        bool hidden; // the background never shows
    };
    const Case cases[] = {
        {"square", red, {10, 10, 20, 20}, 0, ContentMode::ScaleToFill, true},
        {"round", red, {10, 10, 20, 20}, 10, ContentMode::ScaleAspectFill, true},
        {"round, scaled down at twice the pixels",
         red,
         {10.5, 10, 20, 20},
         10,
         ContentMode::ScaleAspectFill,
         true},
        {"letterboxed", wide, {10, 10, 20, 20}, 0, ContentMode::ScaleAspectFit, false},
        {"translucent", halfRed, {10, 10, 20, 20}, 10, ContentMode::ScaleToFill, false},
        {"cutting pixels", red, {10.25, 10, 20, 20}, 10, ContentMode::ScaleToFill, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto picture = [&](bool background) {
            auto r = box({0, 0, 40, 40}, Color::blueColor());
            auto head = kit::create<ImageView>(c.frame);
            head->setImage(c.picture);
            head->contentMode = c.mode;
            head->setClipsToBounds(true);
            head->layer.cornerRadius = c.radius;
            if (background) {
                head->setBackgroundColor(Color::whiteColor());
            }
            r->addSubview(head);
            return render::snapshot(r, 2);
        };
        const ImagePtr with = picture(true);
        const ImagePtr without = picture(false);
        int differing = 0;
        int white = 0; // pixels with more green than the red and blue below can give
        for (int y = 0; y < with->pixelHeight(); ++y) {
            for (int x = 0; x < with->pixelWidth(); ++x) {
                differing += with->pixel(x, y) != without->pixel(x, y);
                white += ((with->pixel(x, y) >> 8) & 0xff) > 8;
            }
        }
        if (c.hidden) {
            EXPECT_EQ(differing, 0);
            EXPECT_EQ(white, 0);
        } else {
            EXPECT_GT(differing, 0);
            EXPECT_GT(white, 0);
        }
    }
}

TEST_F(RendererTest, ResizableImagesKeepTheirCaps) {
    // A 10 x 10 picture: a red 3-point frame round a blue middle.
    std::vector<std::uint32_t> pixels(100, kBlue);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            if (x < 3 || y < 3 || x >= 7 || y >= 7) {
                pixels[y * 10 + x] = kRed;
            }
        }
    }
    auto framed = Image::fromPixels(10, 10, pixels)->resizableImage({3, 3, 3, 3}, ImageResizingMode::Stretch);
    auto r = root(60, 60);
    auto imageView = kit::create<ImageView>(Rect(0, 0, 60, 60));
    imageView->setImage(framed);
    r->addSubview(imageView);
    auto image = draw(r);
    EXPECT_EQ(image->pixel(1, 30), kRed);
    EXPECT_EQ(image->pixel(4, 30), kBlue); // the cap stays 3 wide
    EXPECT_EQ(image->pixel(30, 30), kBlue);
    EXPECT_EQ(image->pixel(58, 30), kRed);
}

TEST_F(RendererTest, TemplateImagesTakeTheTintColour) {
    auto shape = Image::imageWithColor(Color::blackColor(), {10, 10})
                     ->withRenderingMode(ImageRenderingMode::AlwaysTemplate);
    auto r = root(20, 20);
    auto imageView = kit::create<ImageView>(Rect(0, 0, 10, 10));
    imageView->setImage(shape);
    imageView->tintColor = Color::redColor();
    r->addSubview(imageView);
    EXPECT_EQ(draw(r)->pixel(5, 5), kRed);
}

TEST_F(RendererTest, ButtonsDrawBackgroundImagesTitlesAndDimWhenHeld) {
    auto r = root(120, 60);
    auto button = Button::buttonWithType(ButtonType::Custom);
    button->setFrame({10, 10, 100, 40});
    button->setBackgroundImage(Image::imageWithColor(Color::blueColor(), {4, 4}));
    button->setTitle("OK");
    r->addSubview(button);
    auto image = draw(r);
    EXPECT_EQ(image->pixel(12, 12), kBlue);
    EXPECT_EQ(image->pixel(5, 5), kClear);
    // The white title sits in the middle.
    Rect middle(40, 20, 40, 20);
    int white = 0;
    for (int y = int(middle.minY()); y < int(middle.maxY()); ++y) {
        for (int x = int(middle.minX()); x < int(middle.maxX()); ++x) {
            white += image->colorAt(x, y).red() > 0.8 ? 1 : 0;
        }
    }
    EXPECT_GT(white, 10);

    button->setHighlighted(true);
    Color held = draw(r)->colorAt(12, 12);
    EXPECT_LT(held.blue(), 0.9);
    EXPECT_EQ(held.alpha(), 1);
}

TEST_F(RendererTest, TextFieldsShowTheTextOrAGreyPlaceholder) {
    auto r = root(200, 40);
    auto field = kit::create<TextField>(Rect(0, 0, 200, 40));
    field->setPlaceholder("Name");
    r->addSubview(field);
    auto image = draw(r);
    Rect placeholder = ink(image);
    ASSERT_FALSE(placeholder.isNull());
    // Grey, never black.
    double darkest = 1;
    for (int y = int(placeholder.minY()); y < int(placeholder.maxY()); ++y) {
        for (int x = int(placeholder.minX()); x < int(placeholder.maxX()); ++x) {
            Color c = image->colorAt(x, y);
            if (c.alpha() > 0.95) {
                darkest = std::min(darkest, c.red());
            }
        }
    }
    EXPECT_GT(darkest, 0.5);

    field->setText("Zhang San");
    image = draw(r);
    Rect text = ink(image);
    EXPECT_GT(text.width(), placeholder.width());
    EXPECT_NEAR(text.midY(), 20, 6);
    field->setBorderStyle(TextBorderStyle::RoundedRect);
    image = draw(r);
    EXPECT_EQ(image->pixel(100, 2), kWhite);
    EXPECT_EQ(alphaAt(image, 0, 0), 0u);
}

TEST_F(RendererTest, ScreenSnapshotsStackTheWindowsByLevel) {
    auto main = kit::create<Window>();
    main->setBackgroundColor(Color::whiteColor());
    main->makeKeyAndVisible();
    auto alert = kit::create<Window>(Rect(100, 100, 50, 50));
    alert->setWindowLevel(WindowLevelAlert);
    alert->setBackgroundColor(Color::redColor());
    alert->setHidden(false);
    auto image = render::snapshotScreen(1);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 320);
    EXPECT_EQ(image->pixelHeight(), 568);
    EXPECT_EQ(image->pixel(10, 10), kWhite);
    EXPECT_EQ(image->pixel(120, 120), kRed);
    alert->setHidden(true);
    EXPECT_EQ(render::snapshotScreen(1)->pixel(120, 120), kWhite);
    EXPECT_EQ(render::snapshot(main, 1)->pixel(120, 120), kWhite);
}

// Frames of the screen whose views are taken away, replaced and added to between them draw the
// views there now: nothing of the views the frame before reached (and that are gone since) is
// drawn or read.
TEST_F(RendererTest, FramesDrawTheViewsThereNowWhateverTheFrameBeforeReached) {
    auto window = kit::create<Window>();
    window->setBackgroundColor(Color::whiteColor());
    window->makeKeyAndVisible();
    struct Step {
        int boxes;
        Color color;
        std::uint32_t pixel;
    };
    for (const Step& step : {Step{12, Color::redColor(), kRed}, Step{3, Color::blueColor(), kBlue},
                             Step{0, Color::redColor(), kWhite}, Step{20, Color::greenColor(), kGreen}}) {
        SCOPED_TRACE(step.boxes);
        // The boxes of the frame before go, and with them every view they held.
        while (!window->subviews().empty()) {
            window->subviews().back()->removeFromSuperview();
        }
        for (int i = 0; i < step.boxes; ++i) {
            auto outer = box(Rect(0, 20.0 * i, 320, 20), Color::whiteColor());
            outer->addSubview(box(Rect(10, 5, 10, 10), step.color));
            window->addSubview(outer);
        }
        const auto image = render::snapshotScreen(1);
        ASSERT_TRUE(image);
        for (int i = 0; i < 20; ++i) {
            EXPECT_EQ(image->pixel(15, 20 * i + 10), i < step.boxes ? step.pixel : kWhite) << "box " << i;
        }
    }
}

// Labels drawn one after another in fonts that differ, and that come back, each draw in their own
// font and colour: what the label drawn before leaves behind changes nothing.
TEST_F(RendererTest, LabelsDrawInTheirOwnFontsWhateverWasDrawnBefore) {
    const Font fonts[] = {Font::systemFont(12), Font::systemFont(24), Font::boldSystemFont(12),
                          Font::systemFont(12), Font::fontWithName("Other", 24)};
    const Color colors[] = {Color::blackColor(), Color::redColor(), Color::blackColor(), Color::blueColor(),
                            Color::blackColor()};
    auto label = [&](std::size_t i, double y) {
        auto l = kit::create<Label>(Rect(0, y, 120, 40));
        l->setText("字体 Ag");
        l->setFont(fonts[i]);
        l->setTextColor(colors[i]);
        return l;
    };
    constexpr std::size_t kLabels = std::size(fonts);
    auto all = root(120, 40 * kLabels);
    for (std::size_t i = 0; i < kLabels; ++i) {
        all->addSubview(label(i, 40.0 * static_cast<double>(i)));
    }
    const auto together = draw(all);
    std::vector<Rect> inks;
    for (std::size_t i = 0; i < kLabels; ++i) {
        SCOPED_TRACE(i);
        // Drawn alone, right after a text in a font unlike any of them.
        auto before = root(120, 60);
        auto large = kit::create<Label>(Rect(0, 0, 120, 60));
        large->setText("Ag");
        large->setFont(Font::boldSystemFont(40));
        before->addSubview(large);
        draw(before);
        auto one = root(120, 40);
        one->addSubview(label(i, 0));
        const auto alone = draw(one);
        inks.push_back(ink(alone));
        ASSERT_FALSE(inks.back().isNull());
        int differing = 0;
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 120; ++x) {
                differing += alone->pixel(x, y) != together->pixel(x, 40 * static_cast<int>(i) + y);
            }
        }
        EXPECT_EQ(differing, 0);
    }
    // Each in its own font: the 24-point texts stand taller than the 12-point ones, and the bold
    // one is inked heavier than the regular one of its size.
    EXPECT_GT(inks[1].height(), inks[0].height() * 1.5);
    EXPECT_GT(inks[4].height(), inks[3].height() * 1.5);
    auto inked = [&](std::size_t i) {
        int sum = 0;
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 120; ++x) {
                sum += static_cast<int>(together->pixel(x, 40 * static_cast<int>(i) + y) >> 24);
            }
        }
        return sum;
    };
    EXPECT_GT(inked(2), inked(0) * 1.15);
}

// A frame drawn over the last one: the canvas is painted black only where the screen leaves it
// open, and the picture must come out as if it had been painted black all over first.
TEST_F(RendererTest, AFrameIsPaintedBlackOnlyWhereTheScreenLeavesTheCanvasOpen) {
    struct Case {
        const char* name;
        std::function<void(Window&)> build;
        bool spared; // the middle of the screen keeps what the canvas held
    };
    auto opaque = [](const Rect& frame) {
        auto v = kit::create<View>(frame);
        v->setBackgroundColor(Color::whiteColor());
        return v;
    };
    const Rect whole(0, 0, 320, 568);
    const std::vector<Case> cases{
        {"an opaque window", [](Window& w) { w.setBackgroundColor(Color::whiteColor()); }, true},
        {"a view at fractions of a point",
         [&](Window& w) {
             w.addSubview(opaque({10.25, 20.5, 200.3, 300.7}));
         },
         true},
        {"a translucent colour",
         [&](Window& w) {
             auto v = opaque(whole);
             v->setBackgroundColor(Color::whiteColor().withAlpha(0.5));
             w.addSubview(v);
         },
         false},
        {"a view at half alpha",
         [&](Window& w) {
             auto v = opaque(whole);
             v->setAlpha(0.5);
             w.addSubview(v);
         },
         false},
        {"inside a parent at half alpha",
         [&](Window& w) {
             auto parent = kit::create<View>(whole);
             parent->setAlpha(0.5);
             parent->addSubview(opaque(whole));
             w.addSubview(parent);
         },
         false},
        {"rounded corners",
         [&](Window& w) {
             auto v = opaque(whole);
             v->layer.cornerRadius = 12;
             w.addSubview(v);
         },
         false},
        {"moved by an animation in flight",
         [&](Window& w) {
             auto v = opaque(whole);
             Animation slide;
             slide.keyPath = "position.x";
             slide.from = 160.0 + 320;
             slide.to = 160.0;
             slide.duration = 1;
             v->layer.addAnimation(slide, "slide");
             w.addSubview(v);
         },
         false},
        {"turned",
         [&](Window& w) {
             auto v = opaque(whole);
             v->setTransform(AffineTransform::rotation(0.1));
             w.addSubview(v);
         },
         false},
        {"clipped by a smaller parent",
         [&](Window& w) {
             auto parent = kit::create<View>(Rect(0, 0, 100, 100));
             parent->layer.masksToBounds = true;
             parent->addSubview(opaque(whole));
             w.addSubview(parent);
         },
         false},
        {"a row in a scrolling list",
         [&](Window& w) {
             auto list = kit::create<ScrollView>(whole);
             list->addSubview(opaque(whole));
             w.addSubview(list);
         },
         false},
        {"hidden",
         [&](Window& w) {
             auto v = opaque(whole);
             v->setHidden(true);
             w.addSubview(v);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = kit::create<Window>();
        window->makeKeyAndVisible();
        auto stripe = kit::create<View>(Rect(0, 540, 320, 28));
        stripe->setBackgroundColor(Color::redColor().withAlpha(0.5));
        c.build(*window);
        window->addSubview(stripe);
        window->layoutIfNeeded();

        Canvas blackened({320, 568}, 2);
        blackened.setFillColor(Color::blackColor());
        blackened.fillRect(whole);
        render::drawScreen(blackened);

        Canvas reused({320, 568}, 2);
        reused.setFillColor(Color::blueColor());
        reused.fillRect(whole);
        render::paintUncovered(reused, Color::blackColor());
        EXPECT_EQ(reused.makeImage()->pixel(320, 568), c.spared ? kBlue : kBlack);
        render::drawScreen(reused);

        const ImagePtr expected = blackened.makeImage(), got = reused.makeImage();
        int differing = 0;
        for (int y = 0; y < expected->pixelHeight(); ++y) {
            for (int x = 0; x < expected->pixelWidth(); ++x) {
                differing += expected->pixel(x, y) != got->pixel(x, y);
            }
        }
        EXPECT_EQ(differing, 0);
        window->setHidden(true);
        Application::reset();
    }
}

} // namespace

namespace {

TEST_F(RendererTest, MaskViewsLetTheLayerThroughWhereTheyAreOpaque) {
    auto r = root();
    auto masked = box({0, 0, 100, 100}, Color::redColor());
    masked->layer.mask = box({0, 0, 50, 100}, Color::blackColor()); // the left half only
    r->addSubview(masked);
    auto image = draw(r);
    EXPECT_EQ(image->pixel(25, 50), kRed);
    EXPECT_EQ(image->pixel(75, 50), kClear);

    // A layer cannot mask itself (or be drawn inside its own mask): the mask is left out.
    masked->layer.mask = masked;
    EXPECT_EQ(draw(r)->pixel(75, 50), kRed);
    auto outer = box({0, 0, 100, 100}, Color::blueColor());
    outer->layer.mask = masked;
    masked->layer.mask = outer;
    EXPECT_TRUE(draw(r));
    masked->layer.mask.reset();
    outer->layer.mask.reset();
}

} // namespace

// A view sliding by an animation of its translation alone moves within the band it sweeps, so a
// live display redraws that band and a scripted run counts the screen as settled; any other
// animation's reach is the whole picture.
TEST_F(RendererTest, ASlidingViewMovesWithinTheBandItSweeps) {
    auto root = kit::create<View>(Rect(0, 0, 320, 568));
    auto line = kit::create<View>(Rect(70, 100, 180, 2));
    line->setBackgroundColor(Color::greenColor());
    root->addSubview(line);
    Animation sweep;
    sweep.keyPath = "transform.translation.y";
    sweep.from = 0.0;
    sweep.to = 200.0;
    sweep.beginTime = Clock::current().monotonic();
    sweep.duration = 2;
    sweep.repeatCount = 10240;
    sweep.removedOnCompletion = false;
    line->layer.addAnimation(sweep, "LineAnimation");
    for (const double at : {0.0, 0.7, 1.9}) {
        SCOPED_TRACE(at);
        Canvas canvas({320, 568}, 1, true);
        render::Motion motion;
        EXPECT_TRUE(render::drawView(canvas, root, sweep.beginTime + 2 * 50 + at, motion));
        EXPECT_TRUE(motion.moving);
        EXPECT_FALSE(motion.everywhere);
        EXPECT_TRUE(motion.area.contains(Rect(70, 100, 180, 202)));
        EXPECT_LE(motion.area.height(), 202 + 6);
        EXPECT_LE(motion.area.width(), 180 + 6);
    }

    // A second animation, or one of another kind: followed nowhere in particular.
    Animation fade;
    fade.keyPath = "opacity";
    fade.from = 1.0;
    fade.to = 0.5;
    fade.beginTime = Clock::current().monotonic();
    fade.duration = 5;
    line->layer.addAnimation(fade, "fade");
    Canvas canvas({320, 568}, 1, true);
    render::Motion motion;
    render::drawView(canvas, root, fade.beginTime + 1, motion);
    EXPECT_TRUE(motion.everywhere);
}
