// The standard looks of the kit's own view types: bars, lists and controls, checked by pixels.

#include "kit/render/Renderer.h"
#include "support/Helpers.h"

#include "kit/graphics/Canvas.h"
#include "kit/testing/UI.h"
#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/PageControl.h"
#include "kit/ui/ProgressHUD.h"
#include "kit/ui/ProgressView.h"
#include "kit/ui/Switch.h"
#include "kit/ui/TabBar.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

using namespace kit;

namespace {

using namespace kit::testing::pixels;

// Fixture shared by the checks below: each builds a view, puts it in the window the fixture
// supplies, draws it to an image and reads pixels back. Exact comparisons of pixel() are for flat,
// opaque or wholly clear areas; near() and count() take a tolerance for blended colours, text and
// curved shapes.
class StandardViewsTest : public kit::testing::UITest {
protected:
    // At the default scale of 1 a point is one pixel, so view coordinates can be used directly on
    // the image. A caller passing 2 has to double every coordinate it samples.
    static ImagePtr draw(const std::shared_ptr<View>& view, double scale = 1) {
        return render::snapshot(view, scale);
    }

    // On failure the message shows the colour actually drawn, which a bare EXPECT_TRUE on near()
    // would not.
    static void expectNear(const Color& c, const Color& expected) {
        EXPECT_TRUE(near(c, expected)) << c.description();
    }

    // Pixels are packed with alpha in the top byte, so 0xFFFF0000 is opaque red and the shift
    // leaves 0xFF, or 255.
    static unsigned alphaOf(const ImagePtr& image, int x, int y) { return image->pixel(x, y) >> 24; }

    // Compares each component on its own, alpha included, so a transparent pixel never passes for
    // an opaque one of the same colour. The default of 0.04 allows about 10 steps out of 255.
    static bool near(const Color& a, const Color& b, double tolerance = 0.04) {
        return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
               std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
    }

    // How many pixels of rect are close to colour.
    static int count(const ImagePtr& image, const Rect& rect, const Color& color, double tolerance = 0.06) {
        // The rect is in image pixels, not points, and its right and bottom edges are excluded:
        // Rect(30, 20, 120, 50) covers x 30 to 149 and y 20 to 69. It must lie inside the image,
        // as nothing here clips it.
        int n = 0;
        for (int y = int(rect.minY()); y < int(rect.maxY()); ++y) {
            for (int x = int(rect.minX()); x < int(rect.maxX()); ++x) {
                n += near(image->colorAt(x, y), color, tolerance) ? 1 : 0;
            }
        }
        return n;
    }
};

// A hundred plain rows, far more than fit in the table, with an accessory on row 1 alone so that
// row 0 can serve as the counterexample.
class Rows : public TableViewDataSource {
public:
    std::size_t numberOfRowsInSection(TableView&, std::size_t) override { return 100; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& path) override {
        // A reused cell may still carry another row's text and accessory, so both are set below on
        // every call, including the explicit None.
        auto cell = table.dequeueReusableCellWithIdentifier("row");
        if (!cell) {
            cell = kit::create<TableViewCell>(TableViewCellStyle::Default, "row");
        }
        cell->textLabel()->setText("Row " + std::to_string(path.row));
        cell->setAccessoryType(path.row == 1 ? TableViewCellAccessoryType::DisclosureIndicator
                                             : TableViewCellAccessoryType::None);
        return cell;
    }
    std::vector<std::string> sectionIndexTitlesForTableView(TableView&) override { return titles; }
    // Empty until the test fills it in, so the same data source serves the table both without and
    // with an index strip.
    std::vector<std::string> titles;
};

// Drawn at scale 2, so a 44-point row is 88 pixels tall: the first separator falls on pixel row 87
// and the second on 2 * 88 - 1 = 175. The 320-point width becomes 640 pixels.
TEST_F(StandardViewsTest, TablesDrawTheirVisibleCellsSeparatorsAndAccessories) {
    auto rows = std::make_shared<Rows>();
    auto table = kit::create<TableView>(Rect(0, 0, 320, 200));
    table->setBackgroundColor(Color::whiteColor());
    table->setDataSource(rows);
    window()->addSubview(table);
    auto image = draw(table, 2);
    const Color separator = table->separatorColor();
    // A separator at the bottom of each 44-point row, from the left inset to the right edge.
    EXPECT_TRUE(near(image->colorAt(300, 87), separator, 0.08));
    EXPECT_TRUE(near(image->colorAt(300, 175), separator, 0.08));
    // The inset is 30 pixels at this scale, so x = 10 on the separator's own pixel row must still
    // show the background.
    EXPECT_TRUE(near(image->colorAt(10, 87), Color::whiteColor())); // inside the 15-point inset
    EXPECT_TRUE(near(image->colorAt(300, 60), Color::whiteColor()));
    // The first row's text is in the first row.
    EXPECT_GT(count(image, Rect(30, 20, 120, 50), Color::blackColor(), 0.3), 20);
    // The second row's chevron sits at its right.
    EXPECT_GT(count(image, Rect(580, 100, 30, 60), Color::colorWithWhite(0.78), 0.12), 10);
    // The same strip one row higher. Row 0 has no accessory, so a single chevron-coloured pixel
    // here would mean the accessory went to the wrong row.
    EXPECT_EQ(count(image, Rect(580, 10, 30, 60), Color::colorWithWhite(0.78), 0.12), 0);

    // Scrolled down, the rows further on are drawn where the first ones were.
    table->setContentOffset({0, 44 * 50});
    // The offset is exactly 50 rows, or 2200 points, so row 50 starts at the top edge and the
    // separators land on the same pixel rows as before. An offset that was not a multiple of 44
    // would move them.
    auto scrolled = draw(table, 2);
    EXPECT_TRUE(near(scrolled->colorAt(300, 87), separator, 0.08));
    EXPECT_GT(count(scrolled, Rect(30, 20, 160, 50), Color::blackColor(), 0.3), 20);

    // An index strip along the right edge.
    rows->titles = {"A", "B", "C"};
    // No reload is requested after the titles change; the next draw is expected to pick them up.
    // The strip is looked for in the last 30 pixels, which are 15 points.
    auto indexed = draw(table, 2);
    EXPECT_GT(count(indexed, Rect(610, 100, 30, 200), table->tintColor, 0.25), 5);
}

// Rows whose number the test raises by hand. Each cell is solid red, so one pixel from the middle
// of a row tells whether, and how strongly, that row is drawn.
class GrowingRows : public TableViewDataSource {
public:
    // Raise this before telling the table about inserted rows, as the table asks for the count
    // through numberOfRowsInSection.
    std::size_t count = 1;
    std::size_t numberOfRowsInSection(TableView&, std::size_t) override { return count; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, const IndexPath&) override {
        auto cell = kit::create<TableViewCell>(TableViewCellStyle::Default, "");
        cell->setBackgroundColor(Color::redColor());
        return cell;
    }
};

// The table is 132 points tall, exactly three 44-point rows, so y = 20, 64 and 108 each fall
// inside a different one.
TEST_F(StandardViewsTest, InsertedRowsFadeIn) {
    auto rows = std::make_shared<GrowingRows>();
    auto table = kit::create<TableView>(Rect(0, 0, 100, 132));
    table->setDataSource(rows);
    window()->addSubview(table);
    // Draws the single-row state first, so that row 0 is already on show when the others are
    // inserted.
    draw(table);
    rows->count = 3;
    table->insertRowsAtIndexPaths({IndexPath(0, 1)}, TableViewRowAnimation::Fade);
    table->insertRowsAtIndexPaths({IndexPath(0, 2)}, TableViewRowAnimation::None);
    auto image = draw(table);
    EXPECT_EQ(image->pixel(50, 20), 0xFFFF0000u);  // the row that was there
    EXPECT_EQ(image->pixel(50, 64), 0xFFFFFFFFu);  // just inserted: not shown yet (the white table)
    EXPECT_EQ(image->pixel(50, 108), 0xFFFF0000u); // inserted without animation
    kit::testing::advance(0.125);
    // Halfway through the fade, red at half strength over the white table gives 1 for red and 0.5
    // * 0 + 0.5 * 1 = 0.5 for green and blue.
    expectNear(draw(table)->colorAt(50, 64), Color(1, 0.5, 0.5));
    kit::testing::advance(0.2);
    // By now 0.325 seconds have passed and the fade is over, so the red must be exact, with no
    // trace of blending left.
    EXPECT_EQ(draw(table)->pixel(50, 64), 0xFFFF0000u);
}

TEST_F(StandardViewsTest, NavigationBarsFillTheirBackgroundUnderTheStatusBar) {
    auto screen = kit::create<ViewController>();
    screen->setTitle(std::string("标题"));
    auto navigation = kit::create<NavigationController>(screen);
    navigation->navigationBar()->setBarTintColor(Color::redColor());
    // With translucency off the bar's pixels are the plain tint and can be compared exactly.
    navigation->navigationBar()->setTranslucent(false);
    screen->view()->setBackgroundColor(Color::whiteColor());
    show(navigation);
    auto image = render::snapshotScreen(1);
    // A fatal check, because the image is dereferenced right after it.
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixel(5, 5), 0xFFFF0000u);  // behind the status bar
    EXPECT_EQ(image->pixel(5, 40), 0xFFFF0000u); // the bar itself
    EXPECT_TRUE(near(image->colorAt(5, 100), Color::whiteColor()));
    // The bold title in the middle of the bar.
    EXPECT_GT(count(image, Rect(130, 25, 60, 34), Color::blackColor(), 0.3), 20);
}

// Each case puts a wholly clear picture on the bar, so whatever colour is read comes from the fill
// behind that picture.
TEST_F(StandardViewsTest, OpaqueBarsFillBehindAClearBackgroundPicture) {
    // An opaque bar fills behind a picture it can be seen through: its tint, else white; a
    // translucent bar leaves what is under it.
    struct Case {
        const char* name;
        bool translucent;
        // An empty tint means the bar has none set, which is the case that has to fall back to
        // white.
        std::optional<Color> tint;
        std::optional<std::uint32_t> expected; // nothing: transparent
    } cases[] = {
        {"opaque, tinted", false, Color::redColor(), 0xFFFF0000u},
        {"opaque, no tint", false, std::nullopt, 0xFFFFFFFFu},
        {"translucent", true, Color::redColor(), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets a new controller, so no bar setting carries over. Its view is given no
        // background colour, which lets the translucent case show through to alpha 0.
        auto navigation = kit::create<NavigationController>(kit::create<ViewController>());
        auto bar = navigation->navigationBar();
        bar->setBackgroundImage(Image::imageWithColor(Color::clearColor(), {1, 1}));
        bar->setShadowImage(Image::imageWithColor(Color::clearColor(), {1, 1}));
        bar->setTranslucent(c.translucent);
        bar->setBarTintColor(c.tint);
        show(navigation);
        auto image = render::snapshotScreen(1);
        ASSERT_TRUE(image);
        for (int y : {5, 40}) { // behind the status bar, and the bar itself
            if (c.expected) {
                EXPECT_EQ(image->pixel(5, y), *c.expected);
            } else {
                EXPECT_EQ(alphaOf(image, 5, y), 0u);
            }
        }
    }
}

// Two items share 320 points, so each gets 160 and their pictures are centred at x = 80 and x =
// 240.
TEST_F(StandardViewsTest, TabBarsTintTheSelectedItemAndShowBadges) {
    auto bar = kit::create<TabBar>(Rect(0, 0, 320, 49));
    // The picture is black on purpose: finding blue and grey in its place shows that the bar uses
    // its shape and supplies the colour itself.
    auto mark = Image::imageWithColor(Color::blackColor(), {20, 20});
    auto home = std::make_shared<TabBarItem>(std::string("首页"), mark, 0);
    auto inbox = std::make_shared<TabBarItem>(std::string("消息"), mark, 1);
    inbox->setBadgeValue(std::string("5"));
    bar->setItems({home, inbox});
    bar->setSelectedItem(home);
    bar->tintColor = Color::blueColor();
    window()->addSubview(bar);
    auto image = draw(bar);
    EXPECT_TRUE(near(image->colorAt(80, 18), Color::blueColor()));           // the selected item's picture
    EXPECT_TRUE(near(image->colorAt(240, 18), Color::colorWithWhite(0.57))); // the other one's
    // The red badge at the second item's picture's top right.
    EXPECT_GT(count(image, Rect(240, 0, 40, 22), Color(1, 59.0 / 255, 48.0 / 255), 0.05), 20);
    // The matching area beside the first item, which has no badge value, must hold no badge red at
    // all.
    EXPECT_EQ(count(image, Rect(80, 0, 40, 22), Color(1, 59.0 / 255, 48.0 / 255), 0.05), 0);
}

// The sample point changes sides with the state, because the knob covers one end of the track: x =
// 40 is read while off and x = 8 while on.
TEST_F(StandardViewsTest, SwitchesShowTheirState) {
    auto control = kit::create<Switch>(Rect(0, 0, 51, 31));
    window()->addSubview(control);
    auto off = draw(control);
    EXPECT_TRUE(near(off->colorAt(40, 15), Color::whiteColor(), 0.1));
    EXPECT_EQ(off->pixel(0, 0), kClear); // rounded ends
    control->setOn(true);
    auto on = draw(control);
    EXPECT_TRUE(near(on->colorAt(8, 15), Color(76.0 / 255, 217.0 / 255, 100.0 / 255)));
    // Changed while the switch is already on, so the next draw has to use the new colour without
    // the state being set again.
    control->onTintColor = Color::redColor();
    EXPECT_TRUE(near(draw(control)->colorAt(8, 15), Color::redColor()));
}

TEST_F(StandardViewsTest, PageControlsProgressAndSegmentsDrawTheirValues) {
    auto page = kit::create<PageControl>(Rect(0, 0, 100, 37));
    page->setNumberOfPages(3);
    page->setCurrentPage(1);
    page->pageIndicatorTintColor = Color::grayColor();
    page->currentPageIndicatorTintColor = Color::redColor();
    window()->addSubview(page);
    auto dots = draw(page);
    // The dots' places are asked of the control rather than written here, so the checks hold if
    // its spacing changes. Page 1 is the middle dot of three.
    Rect current = page->dotRect(1), other = page->dotRect(0);
    EXPECT_TRUE(near(dots->colorAt(int(current.midX()), int(current.midY())), Color::redColor()));
    EXPECT_TRUE(near(dots->colorAt(int(other.midX()), int(other.midY())), Color::grayColor()));
    // Three points past the current dot lies the gap before the next one, where the control must
    // paint nothing.
    EXPECT_EQ(dots->pixel(int(current.maxX()) + 3, int(current.midY())), kClear);

    auto progress = kit::create<ProgressView>(Rect(0, 0, 100, 2));
    progress->setProgress(0.25);
    progress->progressTintColor = Color::blueColor();
    progress->trackTintColor = Color::greenColor();
    window()->addSubview(progress);
    auto bar = draw(progress);
    // A quarter of 100 points fills x 0 to 24, so x = 10 is in the filled part and x = 50 is on
    // the bare track.
    EXPECT_EQ(bar->pixel(10, 1), 0xFF0000FFu);
    EXPECT_EQ(bar->pixel(50, 1), 0xFF00FF00u);
}

TEST_F(StandardViewsTest, ActivityIndicatorsSpinOnlyWhileAnimating) {
    auto spinner = kit::create<ActivityIndicatorView>(ActivityIndicatorViewStyle::Gray);
    window()->addSubview(spinner);
    // Stopped, it hides itself and draws nothing.
    auto stopped = draw(spinner);
    // With a tolerance of 0, all 20 * 20 = 400 pixels have to equal a default Color exactly.
    EXPECT_EQ(count(stopped, Rect(0, 0, 20, 20), Color(), 0), 400);
    spinner->startAnimating();
    auto first = draw(spinner);
    // Counts pixels with alpha above 40 out of 255, so very faint edges do not pass as spokes.
    int inked = 0;
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            inked += alphaOf(first, x, y) > 40 ? 1 : 0;
        }
    }
    EXPECT_GT(inked, 30);
    // The spokes turn with the clock.
    kit::testing::advance(0.25);
    auto later = draw(spinner);
    // One differing pixel is enough, and both loops stop at the first.
    bool changed = false;
    for (int y = 0; y < 20 && !changed; ++y) {
        for (int x = 0; x < 20 && !changed; ++x) {
            changed = first->pixel(x, y) != later->pixel(x, y);
        }
    }
    EXPECT_TRUE(changed);
}

// A live display draws again on its next frame only while the picture changes with time alone.
TEST_F(StandardViewsTest, DrawingSaysWhetherThePictureMovesWithTime) {
    // A scene, and what drawing it should report at once and again after the clock has moved.
    struct Case {
        std::string name;
        // Called only when the case's turn comes, so its animations start from the clock as it
        // stands then, after earlier cases have advanced it.
        std::function<std::shared_ptr<View>()> scene;
        bool movingNow;
        double later; // seconds the clock moves before the second look
        bool movingLater;
    };
    auto box = [] { return kit::create<View>(Rect(0, 0, 20, 20)); };
    // Shared with the last scene, which captures it by reference and raises its count from 1 to 2.
    // That scene therefore works only once per run.
    auto rows = std::make_shared<GrowingRows>();
    const std::vector<Case> cases = {
        {"still views", [&] { return box(); }, false, 1, false},
        {"a move in flight",
         [&] {
             // The move lasts 0.5 seconds and the second look comes at 0.6, just after its end.
             auto v = box();
             View::animate(0.5, [&] { v->setAlpha(0.5); });
             return v;
         },
         true, 0.6, false},
        {"a move waiting for its delay",
         [&] {
             // Nothing changes during the one-second delay, yet this counts as moving, because the
             // picture will change without anyone touching the view. It ends at 1 + 0.2 = 1.2
             // seconds, before the look at 1.3.
             auto v = box();
             View::animate(0.2, 1, AnimationOptionNone, [&] { v->setAlpha(0.5); });
             return v;
         },
         true, 1.3, false},
        {"a kept layer animation after its end",
         [&] {
             auto v = box();
             Animation fade;
             fade.keyPath = "opacity";
             fade.from = 1.0;
             fade.to = 0.0;
             // Begun two seconds ago and one second long, it ended a second ago. Since it is not
             // removed on completion it stays on the layer, so the mere presence of an animation
             // must not count as movement.
             fade.beginTime = Clock::current().monotonic() - 2;
             fade.duration = 1;
             fade.removedOnCompletion = false;
             v->layer.addAnimation(fade, "fade");
             return v;
         },
         false, 0, false},
        {"a spinning indicator",
         [&] {
             auto spinner = kit::create<ActivityIndicatorView>(ActivityIndicatorViewStyle::Gray);
             spinner->startAnimating();
             return std::static_pointer_cast<View>(spinner);
         },
         true, 5, true},
        {"a spinning indicator under a hidden parent",
         [&] {
             // The spinner itself is animating and the view being asked is visible; only the
             // parent between them is hidden. The answer must take hidden ancestors into account,
             // or a display would keep redrawing for nothing.
             auto parent = box();
             auto spinner = kit::create<ActivityIndicatorView>(ActivityIndicatorViewStyle::Gray);
             spinner->startAnimating();
             parent->addSubview(spinner);
             parent->setHidden(true);
             auto root = box();
             root->addSubview(parent);
             return root;
         },
         false, 0, false},
        {"a picture cycling its frames",
         [&] {
             // Two frames over 0.2 seconds, repeated: after a full second, five cycles on, the
             // picture must still report movement.
             auto v = kit::create<ImageView>(
                 Image::animatedImage({Image::imageWithColor(Color::redColor(), {20, 20}),
                                       Image::imageWithColor(Color::blueColor(), {20, 20})},
                                      0.2));
             return std::static_pointer_cast<View>(v);
         },
         true, 1, true},
        {"rows fading in",
         [&] {
             auto table = kit::create<TableView>(Rect(0, 0, 100, 132));
             table->setDataSource(rows);
             // The table has to be drawn with one row first, so that the second arrives as an
             // insertion into rows already shown.
             render::snapshot(table, 1);
             rows->count = 2;
             table->insertRowsAtIndexPaths({IndexPath(0, 1)}, TableViewRowAnimation::Fade);
             return std::static_pointer_cast<View>(table);
         },
         true, 0.3, false},
    };
    // Only the returned answer matters here; the canvas is thrown away with whatever was drawn on
    // it.
    auto moving = [](const std::shared_ptr<View>& view) {
        Canvas canvas(view->bounds().size, 1);
        return render::drawView(canvas, view, Clock::current().monotonic());
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = c.scene();
        window()->addSubview(view);
        EXPECT_EQ(moving(view), c.movingNow);
        kit::testing::advance(c.later);
        EXPECT_EQ(moving(view), c.movingLater);
        // Taken out again so that later cases, and above all the whole-screen check below, do not
        // see a view that is still moving, such as the cycling picture.
        view->removeFromSuperview();
    }

    // The whole screen answers the same.
    auto spinner = kit::create<ActivityIndicatorView>(ActivityIndicatorViewStyle::Gray);
    window()->addSubview(spinner);
    Canvas screen({320, 568}, 1);
    // The stopped spinner is in the window, so this is false only if every scene above has left
    // it.
    EXPECT_FALSE(render::drawScreen(screen));
    spinner->startAnimating();
    EXPECT_TRUE(render::drawScreen(screen));
}

// The HUD is shown without animation, so it is at full strength in the first draw and the clock
// need not be moved.
TEST_F(StandardViewsTest, DeterminateProgressHUDsDrawAPie) {
    auto host = kit::create<View>(Rect(0, 0, 200, 200));
    window()->addSubview(host);
    auto hud = ProgressHUD::showHUDAddedTo(host, false);
    hud->setMode(ProgressHUDMode::Determinate);
    hud->setProgress(0.5);
    auto image = draw(host);
    // Read after the draw, when layout has been done. The frame is then used directly as pixel
    // positions in the host's image, which relies on the HUD sharing the host's origin and on a
    // scale of 1.
    Rect indicator = hud->indicator()->frame();
    // The right half of the pie is filled white, the left half is not.
    Point c = indicator.center();
    EXPECT_TRUE(near(image->colorAt(int(c.x + 6), int(c.y)), Color::whiteColor(), 0.1));
    // The wider tolerance makes this negative check stricter: the unfilled half may not come
    // within 0.3 of white. The point is also set 4 points below the centre line, away from the
    // pie's horizontal axis.
    EXPECT_FALSE(near(image->colorAt(int(c.x - 8), int(c.y + 4)), Color::whiteColor(), 0.3));
}

} // namespace
