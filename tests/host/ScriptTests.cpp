#include "kit/host/Script.h"
#include "kit/host/ScriptRunner.h"

#include "kit/testing/Fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using kit::host::Key;
using kit::host::parseScript;
using kit::host::Script;
using kit::host::StepKind;

// Reduces a script to its kinds, so that one comparison checks the number of steps and their order
// together. The values are then checked by index.
std::vector<StepKind> kinds(const Script& script) {
    std::vector<StepKind> out;
    for (const auto& step : script.steps) {
        out.push_back(step.kind);
    }
    return out;
}

// Twenty-one steps come out of twenty step lines, since the tap gives a press and a release. The
// indexes below are therefore one ahead of the step lines after the tap: "press 10 20" is the
// second step line but s[2].
TEST(HostScript, StepsAreReadInOrderWithTheirValues) {
    Script script = parseScript("# open the screen\n"
                                "\n"
                                "tap 187.5 130\n"
                                "  press 10 20\r\n"
                                "move 10 -5\n"
                                "release 10 -5\n"
                                "scroll 100 400 0 120\n"
                                "type  你好, world  \n"
                                "key return\n"
                                "key BackSpace\n"
                                "key Escape\n"
                                "wait-idle 2.5\n"
                                "wait-idle\n"
                                "screenshot out/after.png\n"
                                "click 10 20\n"
                                "pointer 30 40\n"
                                "press-key escape\n"
                                "wait-label 加载出错，请重试\n"
                                "wait-pages\n"
                                "wait-file out/ready\n"
                                "mark out/held\n"
                                "quit\n");
    // Has to stop the test here, not merely note a failure: a refused script has no steps, and the
    // indexing further down would read past the end of an empty vector.
    ASSERT_TRUE(script.error.empty()) << script.error;
    using K = StepKind;
    // The script's own "quit" gives the one Quit at the end. The parser adds another only where
    // the text has none, as the page steps below show.
    EXPECT_EQ(kinds(script),
              (std::vector<StepKind>{
                  K::Press,   K::Release,  K::Press,     K::Move,      K::Release,  K::Scroll,     K::Type,
                  K::Key,     K::Key,      K::Key,       K::WaitIdle,  K::WaitIdle, K::Screenshot, K::Click,
                  K::Pointer, K::PressKey, K::WaitLabel, K::WaitPages, K::WaitFile, K::Mark,       K::Quit}));
    const auto& s = script.steps;
    EXPECT_EQ(s[0].point, kit::Point(187.5, 130));
    EXPECT_EQ(s[0].line, 3);
    EXPECT_EQ(s[1].point, kit::Point(187.5, 130));
    EXPECT_EQ(s[2].point, kit::Point(10, 20)); // a CR before the line end is dropped
    // Negative coordinates are accepted, so a drag may leave the window at its edge.
    EXPECT_EQ(s[3].point, kit::Point(10, -5));
    EXPECT_EQ(s[5].point, kit::Point(100, 400));
    EXPECT_EQ(s[5].delta, kit::Size(0, 120));
    // The text is the rest of the line after one space, spaces kept.
    EXPECT_EQ(s[6].text, " 你好, world  ");
    // Key names are matched without regard to case: "return" here and "escape" for press-key read
    // the same as the spellings "Return" and "Escape" used in the error text.
    EXPECT_EQ(s[7].key, Key::Return);
    EXPECT_EQ(s[8].key, Key::Backspace);
    EXPECT_EQ(s[9].key, Key::Escape);
    EXPECT_EQ(s[10].seconds, 2.5);
    // The bare "wait-idle" gets the default, while the one before it keeps its own 2.5. The wait
    // for a label in s[16] has no place for a number, since its whole rest of line is text.
    EXPECT_EQ(s[11].seconds, kit::host::kScriptDefaultWait);
    EXPECT_EQ(s[12].text, "out/after.png");
    EXPECT_EQ(s[13].point, kit::Point(10, 20));
    EXPECT_EQ(s[14].point, kit::Point(30, 40));
    EXPECT_EQ(s[15].key, Key::Escape);
    EXPECT_EQ(s[16].text, "加载出错，请重试");
    EXPECT_EQ(s[16].seconds, kit::host::kScriptDefaultWait);
    // Index 17, skipped here, is the "wait-pages" step, which carries no text.
    EXPECT_EQ(s[18].text, "out/ready");
    EXPECT_EQ(s[19].text, "out/held");
}

// A page's own steps: End goes through the display only; the waits for a page take their bound or
// the text, spaces inside it kept.
TEST(HostScript, PageStepsAreReadWithTheirValues) {
    Script script = parseScript("press-key end\n"
                                "wait-page-end\n"
                                "wait-page-end 45\n"
                                "wait-page-text 评论（3） 想借 一本\n");
    ASSERT_TRUE(script.error.empty()) << script.error;
    using K = StepKind;
    // Four lines give five steps: the text has no "quit", so the parser ends the list with one.
    EXPECT_EQ(kinds(script),
              (std::vector<StepKind>{K::PressKey, K::WaitPageEnd, K::WaitPageEnd, K::WaitPageText, K::Quit}));
    const auto& s = script.steps;
    EXPECT_EQ(s[0].key, Key::End);
    EXPECT_EQ(s[1].seconds, kit::host::kScriptDefaultWait);
    EXPECT_EQ(s[2].seconds, 45);
    // The full-width brackets and the inner space come through unchanged, so the rest of the line
    // is one text and not a list of words.
    EXPECT_EQ(s[3].text, "评论（3） 想借 一本");
    EXPECT_EQ(s[3].seconds, kit::host::kScriptDefaultWait);
}

// A bound set for the script holds for every later step that names none of its own: the waits and
// the settling before a tap alike; a bound a step names is its own. A wait for a label met anew is
// a wait for a label.
TEST(HostScript, AScriptsBoundHoldsForTheStepsAfterItThatNameNone) {
    Script script = parseScript("tap 1 2\n"
                                "wait-bound 120\n"
                                "tap 1 2\n"
                                "wait-label 找回密码\n"
                                "wait-label-anew 找回 密码\n"
                                "wait-page-text 通知详情\n"
                                "wait-file out/ready\n"
                                "wait-idle\n"
                                "wait-pages 5\n");
    ASSERT_TRUE(script.error.empty()) << script.error;
    using K = StepKind;
    // "wait-bound 120" changes what the parser fills in but leaves no step of its own. Nine lines
    // thus give eleven steps: two for each tap, one for each of the six waits and the added Quit.
    EXPECT_EQ(kinds(script),
              (std::vector<StepKind>{K::Press, K::Release, K::Press, K::Release, K::WaitLabel, K::WaitLabel,
                                     K::WaitPageText, K::WaitFile, K::WaitIdle, K::WaitPages, K::Quit}));
    const auto& s = script.steps;
    // The first tap stands before "wait-bound", and the bound does not reach back to it.
    EXPECT_EQ(s[0].seconds, kit::host::kScriptDefaultWait);
    // Indexes 2 to 8 run from the second tap's press to "wait-idle". The release at 3 is included,
    // so both halves of a tap carry the bound.
    for (std::size_t i = 2; i <= 8; ++i) {
        EXPECT_EQ(s[i].seconds, 120) << i;
    }
    // "wait-pages 5" names its own bound, which wins over the 120 set earlier.
    EXPECT_EQ(s[9].seconds, 5);
    EXPECT_FALSE(s[4].anew);
    EXPECT_TRUE(s[5].anew);
    EXPECT_EQ(s[5].text, "找回 密码");
}

// The text has no line end after its only line, so this also covers a last line closed by the end
// of the text.
TEST(HostScript, ADragHoldsStillBeforeLettingGoAndEveryScriptEndsWithQuit) {
    Script script = parseScript("drag 0 100 0 0");
    ASSERT_TRUE(script.error.empty()) << script.error;
    ASSERT_EQ(script.steps.size(), 14u); // press, ten moves, the still move, release, quit
    EXPECT_EQ(script.steps.front().kind, StepKind::Press);
    // The way is cut into ten equal moves: from y = 100 to 0 each is 10 long, so the first ends at
    // 90 and the tenth, at index 10, on the end point itself.
    EXPECT_EQ(script.steps[1].point, kit::Point(0, 90));
    EXPECT_EQ(script.steps[10].point, kit::Point(0, 0));
    EXPECT_EQ(script.steps[11].kind, StepKind::Move);
    // The eleventh move repeats the end point, so the pointer has no speed when it is released.
    // Without it the release would directly follow a move of 10 points.
    EXPECT_EQ(script.steps[11].point, kit::Point(0, 0));
    EXPECT_EQ(script.steps[12].kind, StepKind::Release);
    EXPECT_EQ(script.steps[13].kind, StepKind::Quit);
    // A script of nothing still quits.
    EXPECT_EQ(kinds(parseScript("")), std::vector<StepKind>{StepKind::Quit});
    EXPECT_EQ(kinds(parseScript("# only a comment")), std::vector<StepKind>{StepKind::Quit});
}

// The desktop's editing chords, by key or through the display, in any case.
TEST(HostScript, CtrlChordsAreReadAsTheirEditingKeys) {
    Script script = parseScript("key ctrl+a\nkey Ctrl+C\npress-key CTRL+X\npress-key Ctrl+v\n");
    ASSERT_TRUE(script.error.empty()) << script.error;
    // Guards the fixed indexes 0 to 3 below. The added Quit makes the real count five, which this
    // test leaves open.
    ASSERT_GE(script.steps.size(), 4u);
    EXPECT_EQ(script.steps[0].kind, StepKind::Key);
    EXPECT_EQ(script.steps[2].kind, StepKind::PressKey);
    EXPECT_EQ((std::vector<Key>{script.steps[0].key, script.steps[1].key, script.steps[2].key,
                                script.steps[3].key}),
              (std::vector<Key>{Key::SelectAll, Key::Copy, Key::Cut, Key::Paste}));
}

TEST(HostScript, BadLinesAreRefusedWithTheirLineNumber) {
    struct Case {
        std::string text;
        std::string message; // part of the error
    };
    // Grouped by step name, with the limits tried from outside: 0 and 601 for seconds, 100001 for
    // a coordinate. Numbers must be plain decimals, so a comma, a hex prefix, "nan" and "inf" are
    // refused. The NUL case passes its length, 8 + 5 + 1 + 2 = 16 bytes, because a string built
    // from the bare literal would end at the NUL. The long line has 5007 bytes, and the oversized
    // text is a single comment, so only its size can be the reason for refusal.
    const std::vector<Case> cases = {
        {"jump 1 2", "line 1: unknown step"},
        {"tap 1", "line 1: tap takes 2 numbers"},
        {"tap 1 2 3", "tap takes 2 numbers"},
        {"\ntap a b", "line 2: \"a\" is not a number"},
        {"tap 1,5 2", "is not a number"},
        {"tap nan 2", "is not a number"},
        {"tap inf 2", "is not a number"},
        {"tap 1e300 2", "is not a number"},
        {"tap 100001 2", "is not a number"},
        {"tap 0x10 2", "is not a number"},
        {"drag 1 2 3", "drag takes 4 numbers"},
        {"scroll 1 2 3", "scroll takes 4 numbers"},
        {"type", "type needs text"},
        {"type ", "type needs text"},
        {"type \xff\xfe", "not UTF-8"},
        {"type a\tb", "control character"},
        {"type a\x1b[2J", "control character"},
        {"type-file", "type-file takes one file name"},
        {"type-file a b", "type-file takes one file name"},
        {"key", "key takes one name"},
        {"key Tab", "unknown key"},
        {"key Return Return", "key takes one name"},
        {"wait-idle 0", "wait-idle takes seconds"},
        {"wait-idle -1", "wait-idle takes seconds"},
        {"wait-idle 601", "wait-idle takes seconds"},
        {"wait-idle 1 2", "at most one number"},
        {"wait-pages 0", "wait-pages takes seconds"},
        {"wait-pages 1 2", "wait-pages takes at most one number"},
        {"wait-bound", "wait-bound takes seconds"},
        {"wait-bound 0", "wait-bound takes seconds"},
        {"wait-bound 601", "wait-bound takes seconds"},
        {"wait-bound 1 2", "wait-bound takes seconds"},
        {"wait-bound nan", "wait-bound takes seconds"},
        {"screenshot", "screenshot takes one file"},
        {"screenshot a b", "screenshot takes one file"},
        {"quit now", "quit takes nothing"},
        {"click 1", "click takes 2 numbers"},
        {"pointer 1 2 3", "pointer takes 2 numbers"},
        {"press-key Tab", "unknown key"},
        {"press-key", "press-key takes one name"},
        {"key End", "unknown key \"End\" (Return, BackSpace, Escape, Ctrl+A, Ctrl+C, Ctrl+X or Ctrl+V)"},
        {"press-key Home",
         "unknown key \"Home\" (Return, BackSpace, Escape, End, Ctrl+A, Ctrl+C, Ctrl+X or Ctrl+V)"},
        {"key Ctrl+Z", "unknown key"},
        {"wait-page-end 0", "wait-page-end takes seconds"},
        {"wait-page-end 601", "wait-page-end takes seconds"},
        {"wait-page-end 1 2", "wait-page-end takes at most one number"},
        {"wait-page-text", "wait-page-text needs the page's text"},
        {"wait-page-text ", "wait-page-text needs the page's text"},
        {"wait-page-text \xff\xfe", "wait-page-text needs the page's text"},
        {"wait-label", "wait-label needs the label's text"},
        {"wait-label \xff", "wait-label needs the label's text"},
        {"wait-label-anew", "wait-label-anew needs the label's text"},
        {"wait-file", "wait-file takes one file"},
        {"mark", "mark takes one file"},
        {std::string("tap 1 2\ntap 1\0 2", 16), "line 2: holds a NUL byte"},
        {"tap 1 2\n" + std::string(5000, ' ') + "tap 1 2", "line 2: longer than 4096 bytes"},
        {std::string(kit::host::kScriptMaximumBytes + 1, '#'), "larger than 1 MiB"},
    };
    for (const Case& c : cases) {
        Script script = parseScript(c.text);
        // Looks for a part of the message, so a case can leave out the line number or the closing
        // words. The printed text is cut to 40 bytes because two of the cases are very long.
        EXPECT_NE(script.error.find(c.message), std::string::npos)
            << c.text.substr(0, 40) << " -> " << script.error.substr(0, 200);
        // Holds even where an earlier line was good, as in "tap 1 2" followed by a bad line: a
        // script is taken whole or not at all, and nobody can run its first half.
        EXPECT_TRUE(script.steps.empty()) << c.text.substr(0, 40);
    }
    // Too many steps: each tap is two.
    std::string many;
    // 5001 taps make 10002 steps, just over the limit of 10000. The text is only 40008 bytes, well
    // below 1 MiB, so the size check cannot answer first.
    for (int i = 0; i < 5001; ++i) {
        many += "tap 1 1\n";
    }
    EXPECT_NE(parseScript(many).error.find("more than 10000 steps"), std::string::npos);
}

class HostScriptFile : public kit::testing::Test {};

TEST_F(HostScriptFile, FilesAreReadWithinTheirLimits) {
    auto path = home() / "steps.txt";
    // The stream is a temporary, destroyed at the end of this statement, so the file is written
    // and closed before it is read.
    std::ofstream(path) << "tap 1 2\nquit\n";
    Script script = kit::host::readScript(path);
    ASSERT_TRUE(script.error.empty()) << script.error;
    // Press, release and the written quit.
    EXPECT_EQ(script.steps.size(), 3u);

    EXPECT_NE(kit::host::readScript(home() / "missing.txt").error.find("cannot find"), std::string::npos);
    EXPECT_NE(kit::host::readScript(home()).error.find("not a plain file"), std::string::npos);
    // A device that gives zeros without end: it has to be turned down for its kind, because
    // reading it up to an end would not finish.
    EXPECT_NE(kit::host::readScript("/dev/zero").error.find("not a plain file"), std::string::npos);
    {
        // The inner block closes the stream, which flushes it. Read while still open, the file
        // could be shorter than the limit.
        std::ofstream big(home() / "big.txt");
        big << std::string(kit::host::kScriptMaximumBytes + 10, '#');
    }
    EXPECT_NE(kit::host::readScript(home() / "big.txt").error.find("larger than 1 MiB"), std::string::npos);
}

// A window always settled, whose looks at a page are answered by the test.
class LookedAtWindow : public kit::host::ScriptedWindow {
public:
    // The callbacks handed over with each look, in order. Their number is the number of looks
    // asked, and calling one delivers that look's answer.
    std::vector<std::function<void(const std::string&)>> looks;
    bool ended = false;
    // Empty until the runner reports a failure, then the script line and the reason. The optional
    // keeps "did not fail" apart from a failure with an empty reason.
    std::optional<std::pair<int, std::string>> failure;

    // With these fixed answers nothing in the window's own state holds the runner back, so a
    // test's outcome depends on the looks and the clock alone.
    bool firstFrameDrawn() const override { return true; }
    bool changesDrawn() const override { return true; }
    bool idle() const override { return true; }
    std::string underWay() const override { return {}; }
    bool pagesLoading() const override { return false; }
    bool displayInputPending() const override { return false; }
    void pressAt(kit::Point) override {}
    void moveTo(kit::Point) override {}
    void releaseAt(kit::Point) override {}
    void wheelAt(kit::Point, kit::Size) override {}
    void typeText(const std::string&, int) override {}
    void pressKey(Key) override {}
    bool pointThroughDisplay(kit::Point, bool) override { return true; }
    bool keyThroughDisplay(Key) override { return true; }
    bool saveScreenshot(const std::string&) override { return true; }
    Look lookAtPageUnderPointer(bool, const std::string&, double,
                                std::function<void(const std::string&)> done) override {
        // Stored and not called, so the look stays open after Asked is returned, as with a page
        // that answers later. The runner learns the result only when the test calls the function.
        looks.push_back(std::move(done));
        return Look::Asked;
    }
    void scriptEnded() override { ended = true; }
    void scriptFailed(int line, const std::string& why) override { failure = {line, why}; }
};

class HostScriptRunner : public kit::testing::Test {};

// A page looked at while none is shown under the pointer (its window hidden for a navigation, by
// another process) is looked for again until the step's bound; any other answer stands.
TEST_F(HostScriptRunner, APageNotYetUnderThePointerIsLookedForAgainUntilTheBound) {
    struct Case {
        const char* name;
        std::vector<std::string> answers; // one a look, in order
        double waited;                    // seconds passed before the next turn after the answers
        bool ends;                        // the script ends without failing
        std::string failure;              // or fails at the wait's line for this
        std::size_t looks;                // how many looks were asked
    };
    const std::string none = kit::host::kNoPageUnderPointer;
    // An empty answer means the text was found. In "never shown" one answer is followed by 31
    // seconds, past the bound of 30, and the failure carries the last answer with the bound added.
    // The third case fails at its first look, without waiting, because its answer is not the one
    // that is retried.
    const Case cases[] = {
        {"shown after a moment", {none, none, ""}, 0, true, "", 3},
        {"never shown", {none}, 31, false, none + " after 30 s", 2},
        {"another answer", {"the page did not show \"好\""}, 0, false, "the page did not show \"好\"", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for each case, so looks and failures do not add up. It is declared before
        // the runner that refers to it and so outlives it.
        LookedAtWindow window;
        const Script script = parseScript("click 10 10\nwait-page-text 好\n");
        ASSERT_TRUE(script.error.empty()) << script.error;
        kit::host::ScriptRunner runner(window, script.steps);
        runner.start();
        // This turn gets through the click and asks the first look, which is why the loop can
        // expect one to be waiting.
        bool going = runner.advance();
        for (const std::string& answer : c.answers) {
            ASSERT_TRUE(going);
            ASSERT_FALSE(window.looks.empty());
            // The newest look is the open one; those before it have had their answer.
            window.looks.back()(answer);
            // Compares addresses and not texts, since the first case gives the same answer twice
            // and only the last entry may move the clock.
            if (&answer == &c.answers.back()) {
                kit::testing::advance(c.waited);
            }
            going = runner.advance();
        }
        EXPECT_FALSE(going);
        EXPECT_EQ(window.ended, c.ends);
        if (c.failure.empty()) {
            EXPECT_FALSE(window.failure);
        } else {
            ASSERT_TRUE(window.failure);
            // The wait stands on the script's second line. As a step it is not the second in
            // general, since a line such as a tap gives two.
            EXPECT_EQ(window.failure->first, 2);
            EXPECT_EQ(window.failure->second, c.failure);
        }
        // Tells a retry from a repeated failure: three looks for two retries, two when the bound
        // runs out after one retry, one when the answer stands.
        EXPECT_EQ(window.looks.size(), c.looks);
    }
}

// A wait right after a longer wait for idle (a script written for a busy machine) is as long:
// what it waits for may come from another program, which the app's being settled does not cover.
TEST_F(HostScriptRunner, AWaitAfterALongerWaitForIdleTakesItsBound) {
    struct Case {
        const char* wait;
        const char* failure;
    };
    // Used both as a file that is not created and as a label text that nothing shows.
    const auto missing = (home() / "never").string();
    const Case cases[] = {
        {"wait-file ", "no file "},
        {"wait-label ", "no label \""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wait);
        LookedAtWindow window;
        const Script script = parseScript("wait-idle 100\n" + std::string(c.wait) + missing + "\n");
        ASSERT_TRUE(script.error.empty()) << script.error;
        kit::host::ScriptRunner runner(window, script.steps);
        runner.start();
        // The window is idle from the start, so "wait-idle 100" ends at once and the clock stands
        // at 0 for the wait after it.
        EXPECT_TRUE(runner.advance());
        // 60 seconds is past the default bound of 30 but within 100, so going on here shows that
        // the longer bound was taken over.
        kit::testing::advance(60);
        EXPECT_TRUE(runner.advance());
        EXPECT_FALSE(window.failure);
        // Makes 101 seconds in all, one more than the bound, and the next turn has to fail.
        kit::testing::advance(41);
        EXPECT_FALSE(runner.advance());
        ASSERT_TRUE(window.failure);
        EXPECT_EQ(window.failure->first, 2);
        // rfind with start 0 can match only at the very beginning, so this checks a prefix. The
        // path in between differs from run to run and is left out.
        EXPECT_EQ(window.failure->second.rfind(c.failure, 0), 0u) << window.failure->second;
        EXPECT_NE(window.failure->second.find("within 100 s"), std::string::npos) << window.failure->second;
    }
}

} // namespace
