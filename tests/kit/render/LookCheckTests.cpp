// The look check: cut labels, areas left without a background, and pushed screens drawn without
// their bar, title or way back, each on a small tree drawn with the fixed text measurer.

#include "kit/render/LookCheck.h"
#include "kit/render/Renderer.h"

#include "kit/graphics/TextMeasurer.h"
#include "kit/testing/Fixture.h"
#include "kit/ui/Application.h"
#include "kit/ui/AttributedString.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace kit;
using render::LookProblem;

namespace {

// Builds small view trees, runs the look check on them and compares the problems it reports. Some
// tests pass a root view straight to checkLooks; those about screens put a navigation stack in a
// key window and call checkScreenLooks or lookProblems, which are handed no view. The fixture
// installs the fixed measurer, so that widths can be worked out by hand, and holds the window
// until TearDown. Measurer and application are reached through static calls, so what a test sets
// there has to be cleared before the next one.
class LookCheckTest : public kit::testing::Test {
protected:
    void SetUp() override {
        Test::SetUp();
        TextMeasurer::install(std::make_shared<FixedTextMeasurer>());
    }
    // The window is let go before the application is reset, and the base's TearDown runs last,
    // mirroring SetUp, where the base's runs first.
    void TearDown() override {
        window.reset();
        Application::reset();
        TextMeasurer::install(nullptr);
        Test::TearDown();
    }

    // Painted white so that the root itself raises no bare area; tests that expect exactly one
    // problem, or none, count on that.
    static std::shared_ptr<View> whiteRoot(double w = 100, double h = 60) {
        auto root = kit::create<View>(Rect(0, 0, w, h));
        root->setBackgroundColor(Color::whiteColor());
        return root;
    }

    static std::vector<LookProblem> only(const std::vector<LookProblem>& all, LookProblem::Kind kind) {
        std::vector<LookProblem> out;
        for (const auto& p : all) {
            if (p.kind == kind) {
                out.push_back(p);
            }
        }
        return out;
    }

    std::shared_ptr<Window> window;
};

// A screen whose view is painted white.
class WhiteScreen : public ViewController {
public:
    explicit WhiteScreen(std::string title) { setTitle(std::move(title)); }
    void viewDidLoad() override { view()->setBackgroundColor(Color::whiteColor()); }
};

TEST_F(LookCheckTest, LabelsCutAreReportedUnlessTheCutIsIntended) {
    // 10-point Latin letters are 5 points wide and lines 12 high.
    struct Case {
        const char* name;
        const char* text;
        Rect frame;
        // 0 sets no limit, so the frame decides: "ab cd ef" at 25 points wraps to "ab cd" and
        // "ef", which take 24 points of height. With 24 nothing is cut; with 12 the second line
        // has no room.
        int lines;
        bool intended;
        // In 30 points "abcdef" fits exactly (6 x 5). "abcdefgh" needs 40, so five letters and an
        // ellipsis of 5 fill the 30.
        const char* drawn; // nullptr: not reported
    } cases[] = {
        {"fits", "abcdef", {0, 0, 30, 12}, 1, false, nullptr},
        {"ellipsised", "abcdefgh", {0, 0, 30, 12}, 1, false, "abcde…"},
        {"cut on purpose", "abcdefgh", {0, 0, 30, 12}, 1, true, nullptr},
        {"lines left out", "ab cd ef", {0, 0, 25, 12}, 0, false, "ab c…"},
        {"wraps into room", "ab cd ef", {0, 0, 25, 24}, 0, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto root = whiteRoot();
        // Moved off the root's origin, so that the reported area is shown to include the label's
        // position and not just its size.
        auto label = kit::create<Label>(c.frame.offsetBy(10, 20));
        label->setFont(Font::systemFont(10));
        label->setNumberOfLines(c.lines);
        label->setText(c.text);
        label->truncationIntended = c.intended;
        root->addSubview(label);
        auto problems = render::checkLooks(root);
        if (!c.drawn) {
            EXPECT_TRUE(problems.empty()) << problems.front().description();
            continue;
        }
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems[0].kind, LookProblem::Kind::TruncatedLabel);
        EXPECT_EQ(problems[0].fullText, c.text);
        EXPECT_EQ(problems[0].area, c.frame.offsetBy(10, 20));
        EXPECT_NE(problems[0].description().find(std::string("truncated label \"") + c.drawn),
                  std::string::npos)
            << problems[0].description();
    }
}

TEST_F(LookCheckTest, RunsOfLargerTypeFitWhereTheirOwnWidthsFit) {
    // "第12教学周" with "12" at 40 points and the rest at 14: 14 + 20 + 20 + 3 x 14 = 96 points,
    // though drawn all at 40 points it would need 200.
    auto root = whiteRoot(160, 60);
    auto label = kit::create<Label>(Rect(0, 5, 145, 50));
    label->setFont(Font::systemFont(14));
    AttributedString week("第12教学周");
    TextAttributes large;
    large.font = Font::systemFont(40);
    // The range counts characters, not bytes: it starts at 1, past "第", which is three bytes in
    // UTF-8, and covers the two digits.
    week.addAttributes(large, Range(1, 2));
    label->setAttributedText(week);
    root->addSubview(label);
    // 145 points lie between 96 and 200, so the label passes only if each run is measured in its
    // own font.
    EXPECT_TRUE(render::checkLooks(root).empty());
    EXPECT_EQ(label->textLayout().lines.at(0).text, "第12教学周");
    EXPECT_DOUBLE_EQ(label->textLayout().size.width, 96);

    label->setFrame(Rect(0, 5, 80, 50));
    auto problems = render::checkLooks(root);
    ASSERT_EQ(problems.size(), 1u);
    // One more character of 14 would make 89, over the 80 there are.
    EXPECT_EQ(problems[0].drawnText, "第12教…"); // 14 + 40 + 14 + 7 = 75
}

TEST_F(LookCheckTest, AreasNoViewPaintsAreReported) {
    struct Case {
        const char* name;
        std::optional<Color> rootColor;
        std::optional<Color> childColor;
        // A colour that lets something through doesn't count as paint: black at 0.4 all over
        // leaves the same area below the child as no colour does. A clear child and the bare root
        // around it come back as one rectangle of 100 x 100, not two.
        std::vector<Rect> expected;
    } cases[] = {
        {"full background", Color::whiteColor(), std::nullopt, {}},
        {"child covers the top, nothing under the rest",
         std::nullopt,
         Color::redColor(),
         {Rect(0, 40, 100, 60)}},
        {"clear child over nothing", std::nullopt, Color::clearColor(), {Rect(0, 0, 100, 100)}},
        {"dimmed but bare", Color(0, 0, 0, 0.4), Color::redColor(), {Rect(0, 40, 100, 60)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto root = kit::create<View>(Rect(0, 0, 100, 100));
        root->setBackgroundColor(c.rootColor);
        auto child = kit::create<View>(Rect(0, 0, 100, 40));
        child->setBackgroundColor(c.childColor);
        root->addSubview(child);
        auto problems = render::checkLooks(root);
        ASSERT_EQ(problems.size(), c.expected.size());
        for (std::size_t i = 0; i < problems.size(); ++i) {
            EXPECT_EQ(problems[i].kind, LookProblem::Kind::BareArea);
            EXPECT_EQ(problems[i].area, c.expected[i]);
        }
    }
}

TEST_F(LookCheckTest, ScreenProblemsNameTheScreenTheyAreIn) {
    window = kit::create<Window>(Rect(0, 0, 320, 568));
    auto home = kit::create<WhiteScreen>("home");
    auto stack = kit::create<NavigationController>(home);
    window->setRootViewController(stack);
    window->makeKeyAndVisible();
    // Nothing is wrong yet, so what is found further down comes from the changes made in between.
    EXPECT_TRUE(render::lookProblems().empty());

    auto gap = kit::create<View>(Rect(0, 100, 320, 30));
    gap->setBackgroundColor(Color::clearColor());
    home->view()->setBackgroundColor(std::nullopt);
    auto cover = kit::create<View>(Rect(0, 0, 320, 100));
    cover->setBackgroundColor(Color::whiteColor());
    // Reaches to 730, past the window's 568, so the gap from 100 to 130 is the only strip left
    // open.
    auto below = kit::create<View>(Rect(0, 130, 320, 600));
    below->setBackgroundColor(Color::whiteColor());
    for (const auto& v : {cover, gap, below}) {
        home->view()->addSubview(v);
    }
    auto lines = render::lookProblems();
    ASSERT_EQ(lines.size(), 1u);
    // Under a translucent bar the screen's view starts at the top of the screen.
    EXPECT_EQ(lines[0], "bare area 0,100 320x30 in WhiteScreen");
    // The picture the check drew is the screen as a snapshot at a pixel a point shows it.
    ImagePtr drawn;
    EXPECT_EQ(render::checkScreenLooks(drawn).size(), 1u);
    const auto snapshot = render::snapshotScreen(1);
    ASSERT_TRUE(drawn && snapshot);
    EXPECT_EQ(drawn->size(), Size(320, 568));
    EXPECT_EQ(drawn->pixels(), snapshot->pixels());

    // A title cut in the bar is the screen's on top of the stack.
    gap->setBackgroundColor(Color::whiteColor());
    home->setTitle(std::string("一个放不进导航栏的很长很长很长很长很长的标题"));
    auto problems = render::checkScreenLooks();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].kind, LookProblem::Kind::TruncatedLabel);
    EXPECT_EQ(problems[0].screen, "WhiteScreen");
}

TEST_F(LookCheckTest, PushedScreensNeedTheirBarTitleAndWayBack) {
    struct Case {
        const char* name;
        bool pushed;
        bool barHidden;
        std::string title;
        bool hidesBack;
        // Hiding the bar takes the title and the arrow with it, so all three are listed. The root
        // screen has nothing to go back to and may do without its bar.
        const char* missing; // nullptr: no problem
    } cases[] = {
        {"root screen without bar", false, true, "home", false, nullptr},
        {"pushed with everything", true, false, "detail", false, nullptr},
        {"pushed without bar", true, true, "detail", false, "bar, title, back arrow"},
        {"pushed without title", true, false, "", false, "title"},
        {"pushed without back arrow", true, false, "detail", true, "back arrow"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window = kit::create<Window>(Rect(0, 0, 320, 568));
        auto stack = kit::create<NavigationController>(kit::create<WhiteScreen>("home"));
        window->setRootViewController(stack);
        window->makeKeyAndVisible();
        if (c.pushed) {
            auto detail = kit::create<WhiteScreen>(c.title);
            detail->navigationItem()->setHidesBackButton(c.hidesBack);
            stack->pushViewController(detail, false);
        }
        stack->setNavigationBarHidden(c.barHidden);
        // Lets work put off by the push and the bar change finish before the screen is checked.
        kit::testing::runUntilIdle();
        auto problems = only(render::checkScreenLooks(), LookProblem::Kind::PushedScreenWithoutBar);
        if (!c.missing) {
            EXPECT_TRUE(problems.empty()) << problems.front().description();
        } else {
            ASSERT_EQ(problems.size(), 1u);
            EXPECT_EQ(problems[0].description(),
                      std::string("pushed screen WhiteScreen without its ") + c.missing);
        }
        // TearDown runs once, after all the rows, so each row clears its own window and
        // application state here and the next starts with a new stack.
        window.reset();
        Application::reset();
    }
}

} // namespace
