// What of the app's drawing lies over a web view, and where its page is left to show: the largest
// uncovered part, the covers gathered in the order the app draws, and the picture kept of the page
// for where it does not show.

#include "kit/host/PageCover.h"

#include "kit/graphics/Image.h"
#include "kit/testing/Fixture.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "kit/ui/View.h"
#include "kit/ui/Window.h"
#include "kit/web/WebView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace kit;
using kit::host::drawnAbove;
using kit::host::exposureOf;
using kit::host::largestUncovered;
using kit::host::PagePixels;
using kit::host::PageShow;
using kit::host::subtractPlaces;
using kit::host::WidgetPlace;

TEST(PageCover, TheLargestUncoveredPartOfAFrame) {
    const Rect frame{0, 64, 375, 603};
    struct Case {
        const char* name;
        std::vector<Rect> covers;
        Rect expected;
    };
    const Case cases[] = {
        {"nothing over it", {}, frame},
        {"covers beside it, edges touching", {{0, 0, 375, 64}, {0, 667, 375, 20}}, frame},
        {"a bar over its top", {{0, 0, 375, 108}}, {0, 108, 375, 559}},
        {"a toast low in the middle", {{100, 500, 175, 40}}, {0, 64, 375, 436}},
        {"a button in the lower right corner", {{325, 617, 40, 40}}, {0, 64, 375, 553}},
        {"a tall strip on the left", {{0, 64, 60, 603}}, {60, 64, 315, 603}},
        {"a dimming view over all of it", {{0, 0, 375, 667}}, Rect::null()},
        {"two covers leaving a band between them",
         {{0, 64, 375, 200}, {0, 300, 375, 367}},
         {0, 264, 375, 36}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Rect found = largestUncovered(frame, c.covers);
        EXPECT_EQ(found, c.expected) << found.x() << "," << found.y() << " " << found.width() << "x"
                                     << found.height();
    }
}

TEST(PageCover, PartsOfAPlaceOutsideItsHoles) {
    auto area = [](const std::vector<WidgetPlace>& parts) {
        long total = 0;
        for (const auto& p : parts) {
            total += long(p.width) * p.height;
        }
        return total;
    };
    const WidgetPlace page{0, 0, 100, 200};
    EXPECT_EQ(area(subtractPlaces(page, {})), 100 * 200);
    EXPECT_EQ(area(subtractPlaces(page, {{10, 10, 20, 30}})), 100 * 200 - 20 * 30);
    // Overlapping holes, and one reaching outside the page.
    EXPECT_EQ(area(subtractPlaces(page, {{0, 0, 50, 50}, {25, 25, 50, 50}, {90, 190, 50, 50}})),
              100 * 200 - (2 * 2500 - 625) - 100);
    EXPECT_TRUE(subtractPlaces(page, {{-5, -5, 200, 300}}).empty());
    EXPECT_TRUE(subtractPlaces({0, 0, 0, 10}, {}).empty());
    // The parts never overlap one another or a hole.
    const auto parts = subtractPlaces(page, {{10, 10, 20, 30}, {60, 100, 30, 30}});
    for (std::size_t i = 0; i < parts.size(); ++i) {
        for (std::size_t j = i + 1; j < parts.size(); ++j) {
            const auto& a = parts[i];
            const auto& b = parts[j];
            EXPECT_FALSE(a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
                         b.y < a.y + a.height);
        }
    }
}

class PageCoverScreen : public kit::testing::Test {
protected:
    void SetUp() override {
        kit::testing::Test::SetUp();
        Screen::main().setSize({375, 667});
        window = kit::create<Window>(Screen::main().bounds());
        window->makeKeyAndVisible();
        root = kit::create<View>(Screen::main().bounds());
        window->addSubview(root);
        web = kit::create<WebView>();
        web->setFrame({0, 64, 375, 603});
        root->addSubview(web);
    }
    void TearDown() override {
        extra.clear();
        window.reset();
        Application::reset();
        kit::testing::Test::TearDown();
    }

    std::shared_ptr<View> box(const Rect& frame, std::optional<Color> color = Color::blackColor()) {
        auto view = kit::create<View>(frame);
        if (color) {
            view->setBackgroundColor(*color);
        }
        return view;
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<View> root;
    std::shared_ptr<WebView> web;
    std::vector<std::shared_ptr<Window>> extra;
};

TEST_F(PageCoverScreen, WhatTheAppDrawsAfterTheViewCovers) {
    EXPECT_TRUE(drawnAbove(*web).empty());
    ASSERT_TRUE(exposureOf(*web));
    EXPECT_TRUE(exposureOf(*web)->whole());

    // Drawn before the view (an earlier sibling), or inside it: nothing of it covers the page.
    root->insertSubviewBelow(box({0, 0, 375, 667}), web);
    web->addSubview(box({0, 0, 100, 100}));
    EXPECT_TRUE(drawnAbove(*web).empty());

    // A bar laid over the page's top: a later sibling, drawn.
    auto bar = box({0, 0, 375, 108}, Color(0.2, 0.8, 0.7));
    root->addSubview(bar);
    EXPECT_EQ(drawnAbove(*web), std::vector<Rect>{Rect(0, 0, 375, 108)});
    EXPECT_EQ(exposureOf(*web)->live, Rect(0, 108, 375, 559));

    // A bare container counts by what it holds: a label with text, not one without, not a
    // hidden view, not a view without alpha.
    auto container = box({0, 300, 375, 200}, std::nullopt);
    auto label = kit::create<Label>(Rect(20, 10, 100, 20));
    label->setText(std::string("加载出错，请重试"));
    auto empty = kit::create<Label>(Rect(200, 10, 100, 20));
    auto hidden = box({0, 100, 375, 50});
    hidden->setHidden(true);
    auto faded = box({0, 150, 375, 50});
    faded->setAlpha(0);
    for (const auto& v :
         {std::static_pointer_cast<View>(label), std::static_pointer_cast<View>(empty), hidden, faded}) {
        container->addSubview(v);
    }
    root->addSubview(container);
    auto covers = drawnAbove(*web);
    EXPECT_EQ(covers.size(), 2u);
    EXPECT_NE(std::find(covers.begin(), covers.end(), Rect(20, 310, 100, 20)), covers.end());

    // A button showing nothing (a clear area over a caption, as the floating 返回 is) draws
    // nothing; one with a title does.
    auto area = Button::buttonWithType(ButtonType::Custom);
    area->setFrame({0, 520, 65, 45});
    area->setBackgroundColor(Color::clearColor());
    root->addSubview(area);
    EXPECT_EQ(drawnAbove(*web).size(), 2u);
    area->setTitle(std::string("返回"));
    covers = drawnAbove(*web);
    EXPECT_NE(std::find(covers.begin(), covers.end(), Rect(0, 520, 65, 45)), covers.end());
    area->removeFromSuperview();

    // A view that clips to its bounds clips what its subviews cover.
    auto clip = box({0, 600, 375, 67}, std::nullopt);
    clip->setClipsToBounds(true);
    clip->addSubview(box({300, 0, 75, 500}));
    root->addSubview(clip);
    covers = drawnAbove(*web);
    EXPECT_NE(std::find(covers.begin(), covers.end(), Rect(300, 600, 75, 67)), covers.end());

    // Nothing on screen, nothing to show: the view hidden, or out of any window.
    web->setHidden(true);
    EXPECT_FALSE(exposureOf(*web));
    web->setHidden(false);
    web->removeFromSuperview();
    EXPECT_FALSE(exposureOf(*web));
}

TEST_F(PageCoverScreen, AWindowShownAboveCoversThePageAndAScreenInsideItsWindowToo) {
    // An alert's window: a dimming view over everything.
    auto alert = kit::create<Window>(Screen::main().bounds());
    alert->setWindowLevel(WindowLevelAlert);
    alert->addSubview(box(Screen::main().bounds(), Color::blackColor().withAlpha(0.4)));
    alert->makeKeyAndVisible();
    extra.push_back(alert);
    auto exposure = exposureOf(*web);
    ASSERT_TRUE(exposure);
    EXPECT_TRUE(exposure->live.isNull());
    alert->setHidden(true);
    EXPECT_TRUE(exposureOf(*web)->whole());

    // A window below the page's own is drawn before it.
    auto below = kit::create<Window>(Screen::main().bounds());
    below->setWindowLevel(-1);
    below->addSubview(box(Screen::main().bounds()));
    below->makeKeyAndVisible();
    extra.push_back(below);
    EXPECT_TRUE(exposureOf(*web)->whole());

    // A screen presented in the page's window: its view over the root.
    window->addSubview(box(Screen::main().bounds(), Color::whiteColor()));
    EXPECT_TRUE(exposureOf(*web)->live.isNull());
}

TEST_F(PageCoverScreen, ThePictureKeptOfThePageShowsWhereThePageDoesNot) {
    // A page at 2 pixels a point, its window at the screen's origin.
    PageShow show(
        *web,
        [](Point p) {
            return Point{p.x * 2, p.y * 2};
        },
        [] { return 2.0; });
    auto placement = show.update();
    ASSERT_TRUE(placement);
    EXPECT_EQ(placement->page.y, 128);
    EXPECT_EQ(placement->page.width, 750);
    EXPECT_EQ(placement->page.height, 1206);
    EXPECT_TRUE(placement->whole());
    auto pictures = [&] {
        std::vector<std::shared_ptr<ImageView>> found;
        for (const auto& v : web->subviews()) {
            if (auto picture = std::dynamic_pointer_cast<ImageView>(v)) {
                found.push_back(picture);
            }
        }
        return found;
    };
    EXPECT_TRUE(pictures().empty());

    // A toast over the middle: the page shows live in the larger part, below it; what the road
    // read is kept, the rest of the picture white, and the picture shows over the web view's own
    // drawing.
    auto toast = box({100, 300, 175, 41});
    root->addSubview(toast);
    placement = show.update();
    ASSERT_TRUE(placement);
    EXPECT_FALSE(placement->whole());
    ASSERT_TRUE(placement->live);
    EXPECT_EQ(placement->live->y, (341 - 64) * 2);
    EXPECT_EQ(placement->live->height, (667 - 341) * 2);
    ASSERT_EQ(placement->covers.size(), 1u);
    EXPECT_EQ(placement->covers[0].x, 200);
    EXPECT_EQ(placement->covers[0].y, (300 - 64) * 2);
    const WidgetPlace part{0, 0, 750, 100};
    show.keep(part, PagePixels{750, 100, std::vector<std::uint32_t>(750 * 100, 0xff336699u)});
    // Pixels of another size than the part are refused.
    show.keep({0, 200, 10, 10}, PagePixels{5, 5, std::vector<std::uint32_t>(25, 0xff000000u)});
    ASSERT_EQ(pictures().size(), 1u);
    auto picture = pictures().front();
    EXPECT_FALSE(picture->isHidden());
    EXPECT_EQ(web->subviews().back(), picture);
    ASSERT_TRUE(picture->image());
    EXPECT_EQ(picture->image()->pixel(10, 10), 0xff336699u);
    EXPECT_EQ(picture->image()->pixel(10, 400), 0xffffffffu);
    EXPECT_EQ(picture->image()->pixel(200, 203), 0xffffffffu);
    // A later part read is added to what the picture holds: the parts read before stay.
    show.keep({0, 300, 750, 20}, PagePixels{750, 20, std::vector<std::uint32_t>(750 * 20, 0xff112233u)});
    ASSERT_EQ(pictures().size(), 1u);
    EXPECT_EQ(pictures().front(), picture);
    ASSERT_TRUE(picture->image());
    EXPECT_EQ(picture->image()->pixel(10, 10), 0xff336699u);
    EXPECT_EQ(picture->image()->pixel(10, 305), 0xff112233u);
    EXPECT_EQ(picture->image()->pixel(10, 400), 0xffffffffu);
    // Parts reaching past the page's edges add what lies inside, each pixel in its place; read
    // again as they are, the picture stays the one it was.
    auto numbered = [](int width, int height) {
        PagePixels pixels{width, height, {}};
        for (int i = 0; i < width * height; ++i) {
            pixels.argb.push_back(0xff000000u | static_cast<std::uint32_t>(i));
        }
        return pixels;
    };
    show.keep({-5, 400, 10, 2}, numbered(10, 2));
    show.keep({745, 1204, 10, 4}, numbered(10, 4));
    ASSERT_TRUE(picture->image());
    EXPECT_EQ(picture->image()->pixel(0, 400), 0xff000005u);
    EXPECT_EQ(picture->image()->pixel(4, 401), 0xff000013u);
    EXPECT_EQ(picture->image()->pixel(5, 401), 0xffffffffu);
    EXPECT_EQ(picture->image()->pixel(749, 1205), 0xff00000eu);
    EXPECT_EQ(picture->image()->pixel(745, 1204), 0xff000000u);
    EXPECT_EQ(picture->image()->pixel(744, 1204), 0xffffffffu);
    EXPECT_EQ(picture->image()->pixel(10, 305), 0xff112233u);
    const auto keptImage = picture->image();
    show.keep({-5, 400, 10, 2}, numbered(10, 2));
    show.keep({745, 1204, 10, 4}, numbered(10, 4));
    EXPECT_EQ(picture->image(), keptImage);

    // Whole again: the picture hides; a page of another size starts a picture of its own.
    toast->removeFromSuperview();
    EXPECT_TRUE(show.update()->whole());
    EXPECT_TRUE(picture->isHidden());
    web->setFrame({0, 64, 375, 300});
    show.update();
    EXPECT_FALSE(picture->image());

    // The page gone: so is its picture.
    show.forget();
    EXPECT_TRUE(pictures().empty());
}

} // namespace
