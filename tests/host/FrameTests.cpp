#include "kit/host/Frame.h"

#include "kit/graphics/Canvas.h"
#include "kit/graphics/Image.h"
#include "kit/render/Renderer.h"
#include "kit/testing/Fixture.h"
#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/Screen.h"
#include "kit/ui/View.h"
#include "kit/ui/Window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace kit;
using kit::host::drawFrame;
using kit::host::drawStatusBar;
using kit::host::StatusBarLook;

class HostFrameTest : public kit::testing::Test {
protected:
    // Pixels of an area whose colour is near c (within 0.15 on each channel, alpha included).
    static int count(const ImagePtr& image, const Rect& area, const Color& c) {
        int n = 0;
        for (int y = int(area.minY()); y < int(area.maxY()); ++y) {
            for (int x = int(area.minX()); x < int(area.maxX()); ++x) {
                Color p = image->colorAt(x, y);
                n += std::abs(p.red() - c.red()) < 0.15 && std::abs(p.green() - c.green()) < 0.15 &&
                             std::abs(p.blue() - c.blue()) < 0.15 && std::abs(p.alpha() - c.alpha()) < 0.15
                         ? 1
                         : 0;
            }
        }
        return n;
    }

    static ImagePtr statusBar(const StatusBarLook& look, bool* moving = nullptr) {
        Canvas canvas({320, 20}, 1);
        bool m = drawStatusBar(canvas, 320, look, Date::now(), 0);
        if (moving) {
            *moving = m;
        }
        return canvas.makeImage();
    }

    std::shared_ptr<Window> window(const Color& colour, WindowLevel level) {
        auto w = kit::create<Window>(Screen::main().bounds());
        w->setBackgroundColor(colour);
        w->setWindowLevel(level);
        w->makeKeyAndVisible();
        windows_.push_back(w);
        return w;
    }

    void TearDown() override {
        windows_.clear();
        Application::reset();
        kit::testing::Test::TearDown();
    }

private:
    std::vector<std::shared_ptr<Window>> windows_;
};

TEST_F(HostFrameTest, TheStatusBarIsDrawnAsTheApplicationSetsIt) {
    const Rect left{0, 0, 60, 20}, middle{130, 0, 60, 20}, right{250, 0, 70, 20}, spinner{60, 0, 16, 20};
    const Color black = Color::blackColor(), white = Color::whiteColor();

    bool moving = true;
    auto dark = statusBar({StatusBarStyle::Default, false, false}, &moving);
    EXPECT_FALSE(moving);
    // Signal and Wi-Fi on the left, the time in the middle, the battery on the right: dark ink.
    EXPECT_GT(count(dark, left, black), 40);
    EXPECT_GT(count(dark, middle, black), 15);
    EXPECT_GT(count(dark, right, black), 60);
    EXPECT_EQ(count(dark, spinner, black), 0);
    EXPECT_EQ(count(dark, Rect(0, 0, 320, 20), white), 0);

    auto light = statusBar({StatusBarStyle::LightContent, false, false});
    EXPECT_GT(count(light, left, white), 40);
    EXPECT_GT(count(light, middle, white), 15);
    EXPECT_EQ(count(light, Rect(0, 0, 320, 20), black), 0);

    // Requests running: a spinner that turns with time.
    auto busy = statusBar({StatusBarStyle::Default, false, true}, &moving);
    EXPECT_TRUE(moving);
    int inked = 0;
    for (int y = 0; y < 20; ++y) {
        for (int x = int(spinner.minX()); x < int(spinner.maxX()); ++x) {
            inked += busy->colorAt(x, y).alpha() > 0.3 ? 1 : 0;
        }
    }
    EXPECT_GT(inked, 20);

    auto hidden = statusBar({StatusBarStyle::Default, true, true}, &moving);
    EXPECT_FALSE(moving);
    EXPECT_EQ(count(hidden, Rect(0, 0, 320, 20), Color()), 320 * 20);
}

TEST_F(HostFrameTest, TheStatusBarFollowsTheApplication) {
    auto& app = Application::shared();
    app.statusBarStyle = StatusBarStyle::LightContent;
    app.statusBarHidden = true;
    app.setNetworkActivityIndicatorVisible(true);
    StatusBarLook look = StatusBarLook::current();
    EXPECT_EQ(look.style, StatusBarStyle::LightContent);
    EXPECT_TRUE(look.hidden);
    EXPECT_TRUE(look.networkActivity);
}

// Requests that end within a fifth of a second (a poll answered or refused at once) never show
// the network activity spinner; longer ones show it from then on.
TEST_F(HostFrameTest, TheNetworkSpinnerShowsOnlyForRequestsThatTakeAWhile) {
    auto normal = window(Color::whiteColor(), WindowLevelNormal);
    const Rect spinner{60, 0, 16, 20};
    auto frame = [](render::Motion& motion) {
        Canvas canvas(Screen::main().size(), 1, true);
        kit::host::drawFrameOver(canvas, nullptr, motion);
        return canvas.makeImage();
    };
    auto& app = Application::shared();

    app.setNetworkActivityIndicatorVisible(true);
    render::Motion quick;
    auto started = frame(quick);
    EXPECT_EQ(count(started, spinner, Color::whiteColor()), 16 * 20);
    ASSERT_TRUE(quick.moving) << "the frame is drawn again when the spinner may show";
    EXPECT_NEAR(quick.nextChange, clock().monotonic() + 0.2, 1e-9);
    EXPECT_TRUE(Rect(0, 0, 320, 20).contains(quick.area));
    kit::testing::advance(0.1);
    app.setNetworkActivityIndicatorVisible(false);
    render::Motion done;
    auto ended = frame(done);
    EXPECT_FALSE(done.moving);
    EXPECT_EQ(count(ended, spinner, Color::whiteColor()), 16 * 20);

    app.setNetworkActivityIndicatorVisible(true);
    render::Motion first;
    frame(first);
    kit::testing::advance(0.2);
    render::Motion later;
    auto busy = frame(later);
    EXPECT_TRUE(later.moving);
    EXPECT_LT(count(busy, spinner, Color::whiteColor()), 16 * 20 - 20);
    app.setNetworkActivityIndicatorVisible(false);
}

TEST_F(HostFrameTest, WindowsDrawByLevelWithTheStatusBarBetween) {
    const Rect top{0, 0, 320, 20}, below{0, 20, 320, 548};
    auto frame = [] {
        Canvas canvas(Screen::main().size(), 1, true);
        bool moving = drawFrame(canvas);
        return std::make_pair(canvas.makeImage(), moving);
    };

    // No window: black, with the status bar's dark ink on it.
    auto [empty, emptyMoving] = frame();
    EXPECT_FALSE(emptyMoving);
    EXPECT_EQ(count(empty, below, Color::blackColor()), 320 * 548);

    // A normal window under the status bar: the bar's ink shows over it, on white.
    auto normal = window(Color::whiteColor(), WindowLevelNormal);
    auto [plain, plainMoving] = frame();
    EXPECT_FALSE(plainMoving);
    EXPECT_EQ(count(plain, below, Color::whiteColor()), 320 * 548);
    EXPECT_GT(count(plain, top, Color::blackColor()), 100);
    EXPECT_GT(count(plain, top, Color::whiteColor()), 4000);

    // An alert-level window covers the status bar too.
    auto alert = window(Color::redColor(), WindowLevelAlert);
    auto [covered, coveredMoving] = frame();
    EXPECT_FALSE(coveredMoving);
    EXPECT_EQ(count(covered, Rect(0, 0, 320, 568), Color::redColor()), 320 * 568);

    // Something spinning on screen asks for the next frame.
    alert->setHidden(true);
    auto spinner = kit::create<ActivityIndicatorView>(ActivityIndicatorViewStyle::Gray);
    normal->addSubview(spinner);
    spinner->startAnimating();
    EXPECT_TRUE(frame().second);
    // Under a window that paints the whole screen, nothing is drawn: the spinner there asks for
    // no frame, and the screen is the covering window's alone.
    alert->setHidden(false);
    auto [hidden, hiddenMoving] = frame();
    EXPECT_FALSE(hiddenMoving);
    EXPECT_EQ(count(hidden, Rect(0, 0, 320, 568), Color::redColor()), 320 * 568);
    alert->setHidden(true);
    spinner->stopAnimating();
    EXPECT_FALSE(frame().second);
}

// A live window redraws only what moves by itself, and only when it changes: a spinner its own
// square twelve times a second; an animation in flight the whole screen on every frame; nothing
// at all once everything has stopped. Drawn over the last frame, the part gives the same picture
// as the whole screen drawn afresh.
TEST_F(HostFrameTest, OnlyWhatMovesIsDrawnAgainAndOnlyWhenItChanges) {
    const double scale = 2;
    auto normal = window(Color::whiteColor(), WindowLevelNormal);
    Application::shared().statusBarHidden = true;
    auto label = kit::create<View>(Rect(20, 60, 200, 40));
    label->setBackgroundColor(Color::blueColor());
    normal->addSubview(label);
    auto spinner = kit::create<ActivityIndicatorView>(ActivityIndicatorViewStyle::WhiteLarge);
    spinner->setFrame(Rect(140, 260, 40, 40));
    spinner->setColor(Color::blackColor());
    normal->addSubview(spinner);
    spinner->startAnimating();

    Canvas kept(Screen::main().size(), scale, true);
    render::Motion first;
    kit::host::drawFrameOver(kept, nullptr, first);
    ASSERT_TRUE(first.moving);
    EXPECT_FALSE(first.everywhere);
    // The spinner's square, a little wider for antialiasing, nothing more.
    EXPECT_TRUE(first.area.contains(Rect(140, 260, 40, 40)))
        << first.area.x() << "," << first.area.y() << " " << first.area.width() << "x" << first.area.height();
    EXPECT_LE(first.area.width(), 45);
    EXPECT_LE(first.area.height(), 45);
    const double now = clock().monotonic();
    EXPECT_GT(first.nextChange, now);
    EXPECT_LE(first.nextChange, now + 1.0 / 12 + 1e-9);

    // A twelfth of a second on: the spinner's part drawn over the kept frame is what a fresh frame
    // shows there, and nothing else is drawn again (the box's new colour, which no turn of the
    // app announced, stays unseen).
    kit::testing::advance(1.0 / 12);
    label->setBackgroundColor(Color::redColor());
    render::Motion second;
    kit::host::drawFrameOver(kept, &first, second);
    Canvas fresh(Screen::main().size(), scale, true);
    render::Motion unused;
    kit::host::drawFrameOver(fresh, nullptr, unused);
    auto keptImage = kept.makeImage();
    auto freshImage = fresh.makeImage();
    ASSERT_TRUE(keptImage && freshImage);
    EXPECT_EQ(count(keptImage, Rect(40, 120, 400, 80), Color::blueColor()), 400 * 80);
    EXPECT_EQ(count(freshImage, Rect(40, 120, 400, 80), Color::redColor()), 400 * 80);
    int differing = 0;
    for (int y = 500; y < 620; ++y) {
        for (int x = 260; x < 380; ++x) {
            differing += !(keptImage->colorAt(x, y) == freshImage->colorAt(x, y));
        }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_NE(count(freshImage, Rect(280, 520, 80, 80), Color::whiteColor()), 80 * 80) << "spinner drawn";

    // An animation in flight moves whatever it touches: the whole screen, every frame.
    View::animate(1, [label] { label->setAlpha(0.2); });
    render::Motion animating;
    kit::host::drawFrameOver(kept, &second, animating);
    EXPECT_TRUE(animating.everywhere);
    EXPECT_LE(animating.nextChange, clock().monotonic());

    // Everything stopped: nothing moves, nothing is due.
    kit::testing::advance(2);
    spinner->stopAnimating();
    render::Motion still;
    kit::host::drawFrameOver(kept, nullptr, still);
    EXPECT_FALSE(still.moving);
    EXPECT_TRUE(std::isinf(still.nextChange));
}

TEST_F(HostFrameTest, TheClockTurnsOverOnTheMinute) {
    struct Case {
        double time;
        double expected;
    };
    const std::vector<Case> cases = {
        {kit::testing::kFixtureNow, 60},
        {kit::testing::kFixtureNow + 59.5, 0.5},
        {kit::testing::kFixtureNow + 0.25, 59.75},
        {kit::testing::kFixtureNow + 59.9995, 0.001},
        {-30, 30}, // before 1970
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(kit::host::secondsUntilNextMinute(Date(c.time)), c.expected, 1e-6) << c.time;
    }
    EXPECT_EQ(kit::host::secondsUntilNextMinute(Date(NAN)), 60);
}

} // namespace
