#include "kit/host/Input.h"

#include "kit/foundation/Dispatch.h"
#include "kit/graphics/Canvas.h"
#include "kit/graphics/Image.h"
#include "kit/graphics/TextMeasurer.h"
#include "kit/host/Frame.h"
#include "kit/render/Renderer.h"

#include "kit/testing/UI.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/EscapeKey.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/ListTestSupport.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Pasteboard.h"
#include "kit/ui/PickerView.h"
#include "kit/ui/RefreshTableView.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextView.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace kit;
using kit::host::Input;
using kit::host::Key;
using kit::testing::advance;
using kit::testing::runUntilIdle;

class HostInputTest : public kit::testing::UITest {
protected:
    Input input;

    // A button on the window counting its taps.
    std::shared_ptr<Button> button(const Rect& frame, int& taps) {
        auto b = kit::create<Button>(ButtonType::Custom, frame);
        b->addTarget(ControlEventTouchUpInside, [&taps](Control&) { ++taps; });
        return b;
    }

    void click(Point p) {
        input.pointerPressed(p);
        runUntilIdle();
        input.pointerReleased(p);
        runUntilIdle();
    }
};

TEST_F(HostInputTest, TheMouseIsOneFinger) {
    int taps = 0;
    window()->addSubview(button({10, 10, 100, 40}, taps));
    click({50, 30});
    EXPECT_EQ(taps, 1);

    // Dragged off the button before letting go: no tap.
    input.pointerPressed({50, 30});
    input.pointerMoved({300, 400});
    input.pointerReleased({300, 400});
    runUntilIdle();
    EXPECT_EQ(taps, 1);

    // A grab broken while down cancels the touch; moves and releases without a press do nothing.
    input.pointerPressed({50, 30});
    input.pointerCancelled();
    EXPECT_FALSE(input.isPointerDown());
    input.pointerMoved({50, 30});
    input.pointerReleased({50, 30});
    runUntilIdle();
    EXPECT_EQ(taps, 1);

    // Points that are not numbers go nowhere.
    input.pointerPressed({NAN, 30});
    EXPECT_FALSE(input.isPointerDown());
}

TEST_F(HostInputTest, TheWheelDragsTheContentUnderThePointerWithoutTappingOrFlinging) {
    auto scroll = kit::create<ScrollView>(Rect(0, 0, 320, 400));
    scroll->setContentSize({320, 2000});
    int taps = 0;
    scroll->addSubview(button({0, 0, 320, 300}, taps));
    window()->addSubview(scroll);

    input.wheel({160, 200}, 0, Input::wheelStep);
    runUntilIdle();
    EXPECT_TRUE(input.isWheelActive());
    input.wheel({160, 200}, 0, Input::wheelStep);
    runUntilIdle();
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 2 * Input::wheelStep);

    // Still for a moment: the finger lifts as a cancelled touch, so nothing is tapped and the
    // content stays where the wheel left it.
    advance(Input::wheelQuietSeconds / 2);
    EXPECT_TRUE(input.isWheelActive());
    advance(Input::wheelQuietSeconds);
    EXPECT_FALSE(input.isWheelActive());
    advance(2);
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 2 * Input::wheelStep);
    EXPECT_EQ(taps, 0);

    // Turning the wheel up comes back; a press ends a wheel gesture before it begins.
    input.wheel({160, 200}, 0, -Input::wheelStep);
    runUntilIdle();
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, Input::wheelStep);
    input.pointerPressed({160, 200});
    EXPECT_FALSE(input.isWheelActive());
    input.wheel({160, 200}, 0, Input::wheelStep); // ignored while the mouse is down
    EXPECT_FALSE(input.isWheelActive());
    input.pointerReleased({160, 200});
    runUntilIdle();
    EXPECT_EQ(taps, 1);
    advance(2);
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, Input::wheelStep);

    // A wheel over a button that cannot scroll never taps it.
    int other = 0;
    window()->addSubview(button({0, 450, 320, 60}, other));
    input.wheel({160, 480}, 0, 5);
    advance(1);
    EXPECT_EQ(other, 0);
    input.wheel({160, 480}, NAN, 5);
    input.wheel({160, 480}, 0, 0);
    EXPECT_FALSE(input.isWheelActive());
}

// A list of rows whose ends the wheel turns against, and an owner that answers its loads as a
// server would: a next page adds rows (until the last), a refresh brings the rows again. How long
// an answer takes is set by the case; nothing answers while `held`.
class WheelListTest : public HostInputTest {
protected:
    void SetUp() override {
        HostInputTest::SetUp();
        rows = kit::testing::Rows::numbered(30); // 1320 points of rows in a 480-point table
        table = kit::create<RefreshTableView>(Rect(0, 0, 320, 480));
        table->setDataSource(rows);
        table->setDelegate(rows);
        table->loadMoreBlock = [this] {
            ++loads;
            answerAfter([this] {
                if (pagesLeft > 0) {
                    --pagesLeft;
                    for (int i = 0; i < 10; ++i) {
                        rows->sections[0].push_back("more");
                    }
                    table->reloadData();
                    table->endFooterRefreshing();
                } else {
                    table->noticeNoMoreData();
                }
            });
        };
        table->refreshingBlock = [this] {
            ++refreshes;
            answerAfter([this] { table->endHeaderRefreshing(); });
        };
        window()->addSubview(table);
        table->layoutIfNeeded();
    }

    void answerAfter(std::function<void()> answer) {
        kit::dispatch::after(answerSeconds, [this, answer = std::move(answer)] {
            if (held) {
                heldAnswers.push_back(answer);
            } else {
                answer();
            }
        });
    }
    void releaseAnswers() {
        held = false;
        auto answers = std::move(heldAnswers);
        for (auto& answer : answers) {
            answer();
        }
        runUntilIdle();
    }

    // Turns of the wheel `gap` seconds apart, each `step` points (negative: up), as the window
    // delivers them; the wheel is then left still until its gesture is over and the content rests.
    void turn(int turns, double gap, double step = Input::wheelStep) {
        for (int i = 0; i < turns; ++i) {
            input.wheel({160, 240}, 0, step);
            runUntilIdle();
            advance(gap);
        }
        advance(Input::wheelQuietSeconds + 1);
    }
    bool atEnd() const {
        return table->contentOffset().y >= table->contentSize().height - table->bounds().height() - 1;
    }

    std::shared_ptr<kit::testing::Rows> rows;
    std::shared_ptr<RefreshTableView> table;
    int loads = 0;
    int refreshes = 0;
    int pagesLeft = 1;
    double answerSeconds = 0.05;
    bool held = false;
    std::vector<std::function<void()>> heldAnswers;
};

struct WheelSpeed {
    const char* name;
    double gap;  // seconds between turns
    double step; // points a turn
};

class WheelToTheEndTest : public WheelListTest, public ::testing::WithParamInterface<WheelSpeed> {};

// However fast the wheel turns, a list scrolled to its end loads its next page once, and once its
// last page is in, nothing more: slow turns are gestures of their own that pull the content only a
// little past its end, a fast spin one long gesture far past it.
TEST_P(WheelToTheEndTest, TheEndLoadsTheNextPageOnceAtAnySpeed) {
    const WheelSpeed& speed = GetParam();
    // Down to the end of the first page's 30 rows, and on: one load. (A touchpad's small steps
    // come many to a gesture.)
    const int each = static_cast<int>(std::ceil(Input::wheelStep / speed.step));
    for (int turns = 0; loads == 0 && turns < 200; ++turns) {
        turn(each, speed.gap, speed.step);
    }
    EXPECT_EQ(loads, 1);
    turn(static_cast<int>(200 / speed.step) + 3, speed.gap, speed.step); // on past the end meanwhile
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(table->numberOfRowsInSection(0), 40u);
    EXPECT_EQ(table->footerState(), RefreshState::Idle);
    // Down to the new end: the page after it is asked for once, and says the list is over.
    turn(static_cast<int>(2000 / speed.step), speed.gap, speed.step);
    EXPECT_EQ(loads, 2);
    EXPECT_TRUE(table->isNoMoreData());
    EXPECT_TRUE(atEnd());
    turn(10, speed.gap, speed.step);
    EXPECT_EQ(loads, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Speeds, WheelToTheEndTest,
    ::testing::Values(WheelSpeed{"slowNotches", Input::wheelQuietSeconds, Input::wheelStep},
                      WheelSpeed{"slowerNotches", 0.4, Input::wheelStep},
                      WheelSpeed{"fastNotches", 0.03, Input::wheelStep}, WheelSpeed{"touchpad", 0.016, 6}),
    [](const auto& info) { return std::string(info.param.name); });

// A load that fails leaves the list as it was: the same turning goes on without asking again,
// and a later turn at the end asks once more.
TEST_F(WheelListTest, AFailedLoadIsAskedAgainByTheNextGestureAlone) {
    table->loadMoreBlock = [this] {
        ++loads;
        answerAfter([this] { table->endFooterRefreshing(); });
    };
    turn(60, 0.03);
    EXPECT_TRUE(atEnd());
    EXPECT_EQ(loads, 1);
    turn(1, 0);
    EXPECT_EQ(loads, 2);
}

struct TopTurns {
    const char* name;
    int bursts;    // gestures, the wheel still for longer than its quiet between them
    int notches;   // turns in each
    double gap;    // seconds between turns of a burst
    double answer; // seconds the refresh takes
    int refreshes;
};

class WheelAtTheTopTest : public WheelListTest, public ::testing::WithParamInterface<TopTurns> {};

// Turning up at the top refreshes at most once a gesture: the turns that go on over the refresh,
// in the same gesture or in ones that begin while it runs or while the content settles back from
// it (a busy machine splits a spin into several), start nothing; a notch or three at a time pull
// too little.
TEST_P(WheelAtTheTopTest, TurningUpAtTheTopRefreshesOnceAGesture) {
    const TopTurns& c = GetParam();
    answerSeconds = c.answer;
    for (int burst = 0; burst < c.bursts; ++burst) {
        for (int i = 0; i < c.notches; ++i) {
            input.wheel({160, 240}, 0, -Input::wheelStep);
            runUntilIdle();
            advance(c.gap);
        }
        advance(Input::wheelQuietSeconds + 0.05);
    }
    advance(2);
    EXPECT_EQ(refreshes, c.refreshes);
    EXPECT_EQ(table->headerState(), RefreshState::Idle);
    EXPECT_DOUBLE_EQ(table->contentOffset().y, 0);
}

INSTANTIATE_TEST_SUITE_P(Gestures, WheelAtTheTopTest,
                         ::testing::Values(TopTurns{"tenNotchesAs80ms", 1, 10, 0.08, 0.05, 1},
                                           TopTurns{"fortyNotchesAs80ms", 1, 40, 0.08, 0.05, 1},
                                           TopTurns{"fortyNotchesSlowAnswer", 1, 40, 0.08, 1.5, 1},
                                           TopTurns{"splitIntoBurstsOfFour", 10, 4, 0.01, 0.05, 1},
                                           TopTurns{"splitIntoBurstsOfSix", 6, 6, 0.01, 0.4, 1},
                                           TopTurns{"slowNotches", 10, 1, 0, 0.05, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Nothing refreshes while a load is under way, nor loads while a refresh is.
TEST_F(WheelListTest, NeitherEndStartsWhileTheOtherRuns) {
    held = true;
    turn(60, 0.03);
    ASSERT_EQ(loads, 1);
    ASSERT_TRUE(table->isLoadingMore());
    table->setContentOffset({0, 0});
    turn(10, 0.03, -Input::wheelStep);
    EXPECT_EQ(refreshes, 0);
    releaseAnswers();
    advance(1);

    table->setContentOffset({0, 0});
    held = true;
    turn(10, 0.03, -Input::wheelStep);
    ASSERT_EQ(refreshes, 1);
    ASSERT_TRUE(table->isRefreshing());
    turn(80, 0.03);
    EXPECT_EQ(loads, 1);
    releaseAnswers();
}

// Rows that each offer one action, recording which ran.
class RowsWithAnAction : public TableViewDataSource, public TableViewDelegate, public Object {
public:
    std::vector<std::string> ran;
    std::size_t numberOfRowsInSection(TableView&, std::size_t) override { return 4; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, const IndexPath&) override {
        return kit::create<TableViewCell>(TableViewCellStyle::Default, "Cell");
    }
    bool canEditRowAtIndexPath(TableView&, const IndexPath&) override { return true; }
    std::optional<std::vector<TableViewRowAction>> editActionsForRowAtIndexPath(TableView&,
                                                                                const IndexPath&) override {
        TableViewRowAction edit;
        edit.title = "编辑";
        edit.handler = [this](const TableViewRowAction& action, const IndexPath& path) {
            ran.push_back(action.title + " " + std::to_string(path.row));
        };
        return std::vector<TableViewRowAction>{edit};
    }
};

TEST_F(HostInputTest, DraggingARowLeftWithTheMouseShowsItsActionsAndAClickRunsOne) {
    auto rows = kit::create<RowsWithAnAction>();
    auto table = kit::create<TableView>(Rect(0, 0, 320, 400));
    table->setDataSource(rows);
    table->setDelegate(rows);
    window()->addSubview(table);
    table->layoutIfNeeded();

    input.pointerPressed({260, 66});
    for (double x = 240; x >= 140; x -= 20) {
        advance(0.02);
        input.pointerMoved({x, 66});
    }
    input.pointerReleased({140, 66});
    runUntilIdle();
    ASSERT_EQ(table->indexPathForSwipedRow(), IndexPath(0, 1));
    auto action = table->cellForRowAtIndexPath({0, 1})->swipeActionButtons().at(0);
    click(action->convertPointTo(action->bounds().center(), nullptr));
    EXPECT_EQ(rows->ran, std::vector<std::string>{"编辑 1"});
    EXPECT_FALSE(table->indexPathForSwipedRow().has_value());
}

class RecordingFieldDelegate : public TextFieldDelegate {
public:
    std::vector<std::pair<Range, std::string>> asked;
    std::optional<std::string> refuse;
    bool allowReturn = true;
    int returns = 0;
    bool shouldChangeCharactersInRange(TextField&, Range range, const std::string& text) override {
        asked.emplace_back(range, text);
        return text != refuse;
    }
    bool textFieldShouldReturn(TextField&) override {
        ++returns;
        return allowReturn;
    }
};

TEST_F(HostInputTest, TypedTextGoesIntoTheEditingFieldThroughItsDelegate) {
    auto field = kit::create<TextField>(Rect(10, 10, 300, 30));
    auto delegate = std::make_shared<RecordingFieldDelegate>();
    field->delegate = delegate;
    window()->addSubview(field);

    // Nothing edits yet: the text goes nowhere.
    EXPECT_FALSE(input.insertText("a"));
    EXPECT_FALSE(input.editingInputFrame());

    click({100, 25}); // a click into the field begins editing
    ASSERT_TRUE(field->isEditing());
    ASSERT_TRUE(input.editingInputFrame());
    EXPECT_EQ(*input.editingInputFrame(), Rect(10, 10, 300, 30));

    // An input method commits whole words: each character is asked of the delegate with its
    // UTF-16 range, an emoji with its modifier as one.
    EXPECT_TRUE(input.insertText("你好👍🏽a"));
    EXPECT_EQ(field->text(), "你好👍🏽a");
    ASSERT_EQ(delegate->asked.size(), 4u);
    EXPECT_EQ(delegate->asked[0].first, Range(0, 0));
    EXPECT_EQ(delegate->asked[1].first, Range(1, 0));
    EXPECT_EQ(delegate->asked[2].first, Range(2, 0));
    EXPECT_EQ(delegate->asked[2].second, "👍🏽");
    EXPECT_EQ(delegate->asked[3].first, Range(6, 0));

    // Backspace takes the last character; the delegate may refuse a character.
    EXPECT_TRUE(input.pressKey(Key::Backspace));
    EXPECT_TRUE(input.pressKey(Key::Backspace));
    EXPECT_EQ(field->text(), "你好");
    delegate->refuse = "x";
    EXPECT_FALSE(input.insertText("x"));
    EXPECT_EQ(field->text(), "你好");

    // Return asks the delegate.
    delegate->allowReturn = false;
    EXPECT_FALSE(input.pressKey(Key::Return));
    EXPECT_EQ(delegate->returns, 1);
    EXPECT_EQ(field->text(), "你好");

    field->resignFirstResponder();
    EXPECT_FALSE(input.insertText("a"));
    EXPECT_FALSE(input.pressKey(Key::Backspace));
    EXPECT_EQ(field->text(), "你好");
}

TEST_F(HostInputTest, TypingPastTheEndOfAFieldScrollsItsTextToTheCaret) {
    struct Case {
        double caret, text, visible, scrolled;
    };
    const std::vector<Case> cases = {
        {50, 80, 100, 0},     // fits
        {300, 300, 100, 202}, // the caret at the end: at the right edge
        {0, 300, 100, 0},     // at the start: no scroll
        {150, 300, 100, 52},  // in the middle: just enough
        {NAN, 300, 100, 0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(TextField::caretScrollOffset(c.caret, c.text, c.visible), c.scrolled) << c.caret;
    }

    // Drawn: two long texts that differ only at their end look different while editing (the end is
    // in sight), and the caret stands inside the field. Measured as drawn.
    TextMeasurer::install(nullptr);
    auto field = kit::create<TextField>(Rect(10, 10, 120, 30));
    window()->addSubview(field);
    click({50, 25});
    ASSERT_TRUE(field->isEditing());
    const std::string start(40, 'm');
    ASSERT_TRUE(input.insertText(start + "AB"));
    auto first = render::snapshot(std::static_pointer_cast<View>(field), 2);
    EXPECT_TRUE(input.pressKey(Key::Backspace));
    ASSERT_TRUE(input.insertText("W"));
    auto second = render::snapshot(std::static_pointer_cast<View>(field), 2);
    ASSERT_TRUE(first && second);
    int differ = 0, caret = 0;
    for (int y = 0; y < first->pixelHeight(); ++y) {
        for (int x = 0; x < first->pixelWidth(); ++x) {
            const Color a = first->colorAt(x, y), b = second->colorAt(x, y);
            differ += std::abs(a.alpha() - b.alpha()) + std::abs(a.red() - b.red()) > 0.3 ? 1 : 0;
            caret += x > first->pixelWidth() * 3 / 4 && a.blue() > 0.8 && a.red() < 0.3 ? 1 : 0;
        }
    }
    EXPECT_GT(differ, 20);
    EXPECT_GT(caret, 20);
}

TEST_F(HostInputTest, ReturnBreaksTheLineInATextView) {
    auto textView = kit::create<TextView>(Rect(10, 10, 300, 100));
    window()->addSubview(textView);
    ASSERT_TRUE(textView->becomeFirstResponder());
    EXPECT_TRUE(input.insertText("ab"));
    EXPECT_TRUE(input.pressKey(Key::Return));
    EXPECT_TRUE(input.insertText("c"));
    EXPECT_TRUE(input.pressKey(Key::Backspace));
    EXPECT_EQ(textView->text(), "ab\n");
}

// The desktop's editing chords: Ctrl+A selects the whole text (and what is typed then replaces
// it), Ctrl+C and Ctrl+X put the selection on the pasteboard (the cut one leaves the input), Ctrl+V
// types the pasteboard's text; a secure field's text never leaves it.
TEST_F(HostInputTest, CtrlASelectsAllAndCopyCutAndPasteGoThroughThePasteboard) {
    Pasteboard::general().reset();
    auto field = kit::create<TextField>(Rect(10, 10, 300, 30));
    auto secure = kit::create<TextField>(Rect(10, 50, 300, 30));
    secure->setSecureTextEntry(true);
    auto notes = kit::create<TextView>(Rect(10, 90, 300, 100));
    for (const auto& v : std::vector<std::shared_ptr<View>>{field, secure, notes}) {
        window()->addSubview(v);
    }
    // Nothing edits: no chord does anything.
    EXPECT_FALSE(input.pressKey(Key::SelectAll));
    EXPECT_FALSE(input.pressKey(Key::Copy));

    ASSERT_TRUE(field->becomeFirstResponder());
    ASSERT_TRUE(input.insertText("教室 A101"));
    EXPECT_FALSE(input.pressKey(Key::Copy)); // nothing selected
    EXPECT_FALSE(Pasteboard::general().string());
    EXPECT_TRUE(input.pressKey(Key::SelectAll));
    EXPECT_EQ(field->selectedRange(), Range(0, 7));
    EXPECT_TRUE(input.pressKey(Key::Copy));
    EXPECT_EQ(Pasteboard::general().string(), "教室 A101");
    EXPECT_EQ(field->text(), "教室 A101");
    EXPECT_TRUE(input.pressKey(Key::Cut));
    EXPECT_EQ(field->text(), "");
    EXPECT_TRUE(input.pressKey(Key::Paste));
    EXPECT_TRUE(input.pressKey(Key::Paste));
    EXPECT_EQ(field->text(), "教室 A101教室 A101");
    // Typed over a selection, the text replaces it.
    EXPECT_TRUE(input.pressKey(Key::SelectAll));
    EXPECT_TRUE(input.insertText("B202"));
    EXPECT_EQ(field->text(), "B202");

    ASSERT_TRUE(secure->becomeFirstResponder());
    ASSERT_TRUE(input.insertText("secret"));
    EXPECT_TRUE(input.pressKey(Key::SelectAll));
    EXPECT_FALSE(input.pressKey(Key::Copy));
    EXPECT_FALSE(input.pressKey(Key::Cut));
    EXPECT_EQ(secure->text(), "secret");
    EXPECT_EQ(Pasteboard::general().string(), "教室 A101");

    ASSERT_TRUE(notes->becomeFirstResponder());
    ASSERT_TRUE(input.insertText("一"));
    EXPECT_TRUE(input.pressKey(Key::Return));
    ASSERT_TRUE(input.insertText("二"));
    EXPECT_TRUE(input.pressKey(Key::SelectAll));
    EXPECT_TRUE(input.pressKey(Key::Copy));
    EXPECT_EQ(Pasteboard::general().string(), "一\n二");
}

// What is typed, committed by the input method or pasted comes from other programs: a field takes
// its line breaks (the Unicode ones too) and tabs as spaces, a text view keeps its breaks as line
// feeds, control characters (C0, DEL, C1) and direction overrides go, text that is not UTF-8 is
// refused, and a huge paste is cut before a character. Each road types the same.
TEST_F(HostInputTest, TextFromAnyRoadIsTypedAsAFieldOrATextViewTakesIt) {
    struct Case {
        std::string name;
        std::string entered;
        std::optional<std::string> field;
        std::optional<std::string> textView;
    };
    const std::vector<Case> cases = {
        {"plain", "A101 教室", "A101 教室", "A101 教室"},
        {"breaks", "one\r\ntwo\nthree\rfour", "one two three four", "one\ntwo\nthree\nfour"},
        {"tab", "a\tb", "a b", "a b"},
        {"controls", std::string("a\0b\x1b[31mc\x7f", 10), "ab[31mc", "ab[31mc"},
        {"C1 controls", "a\u009b31mb\u0080c\u009f", "a31mbc", "a31mbc"},
        {"next line", "一\u0085二", "一 二", "一\n二"},
        {"line and paragraph separators", "一\u2028二\u2029三", "一 二 三", "一\n二\n三"},
        {"a name that reads backwards", "\u202e林小雨\u202c", "林小雨", "林小雨"},
        {"embeddings and isolates", "\u202aa\u202bb\u202dc\u2066d\u2067e\u2068f\u2069", "abcdef", "abcdef"},
        {"marks and joiners stay", "a\u200fb👨\u200d👩", "a\u200fb👨\u200d👩", "a\u200fb👨\u200d👩"},
        {"not UTF-8", "a\xff\xfe", std::nullopt, std::nullopt},
        {"a surrogate in UTF-8", "a\xed\xa0\x80", std::nullopt, std::nullopt},
    };
    auto field = kit::create<TextField>(Rect(10, 10, 300, 30));
    auto notes = kit::create<TextView>(Rect(10, 50, 300, 100));
    window()->addSubview(field);
    window()->addSubview(notes);
    // The desktop window hands typed keys and the input method's commits to insertText, and the
    // clipboard's text to pasteText; Ctrl+V types the pasteboard's.
    const std::vector<std::pair<const char*, std::function<bool(const std::string&)>>> roads = {
        {"typed or committed", [&](const std::string& text) { return input.insertText(text); }},
        {"the clipboard", [&](const std::string& text) { return input.pasteText(text); }},
        {"Ctrl+V",
         [&](const std::string& text) {
             Pasteboard::general().setString(text);
             return input.pressKey(Key::Paste);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Input::enteredText(c.entered, true), c.field);
        EXPECT_EQ(Input::enteredText(c.entered, false), c.textView);
        for (const auto& [road, enter] : roads) {
            SCOPED_TRACE(road);
            for (const bool intoField : {true, false}) {
                field->setText("");
                notes->setText("");
                ASSERT_TRUE(intoField ? field->becomeFirstResponder() : notes->becomeFirstResponder());
                const std::optional<std::string>& expected = intoField ? c.field : c.textView;
                EXPECT_EQ(enter(c.entered), expected.has_value()) << (intoField ? "field" : "text view");
                EXPECT_EQ(intoField ? field->text() : notes->text(), expected.value_or(""));
            }
        }
    }
    // A huge paste is cut before a character.
    const std::string huge = std::string(Input::kMaximumPaste - 1, 'a') + "字";
    EXPECT_EQ(Input::pastedText(huge, true), std::string(Input::kMaximumPaste - 1, 'a'));
    EXPECT_EQ(Input::pastedText(huge, false), std::string(Input::kMaximumPaste - 1, 'a'));
}

// A digit pad that takes the desktop's keys, as the wallet's is.
class Pad : public View, public KeyInput {
public:
    using View::View;
    std::vector<std::string> keys;
    bool insertKeyText(const std::string& text) override {
        if (text.size() != 1 || text[0] < '0' || text[0] > '9') {
            return false;
        }
        keys.push_back(text);
        return true;
    }
    bool deleteKeyBackward() override {
        keys.emplace_back("delete");
        return true;
    }
};

struct Months : PickerViewDataSource, PickerViewDelegate {
    std::vector<int> picked;
    int numberOfComponents(PickerView&) override { return 1; }
    int numberOfRowsInComponent(PickerView&, int) override { return 12; }
    std::optional<std::string> titleForRow(PickerView&, int row, int) override {
        return std::to_string(row + 1) + "月";
    }
    void didSelectRow(PickerView&, int row, int) override { picked.push_back(row); }
};

TEST_F(HostInputTest, APickerAsTheInputViewIsDrawnAndTheMouseSpinsIt) {
    window()->setBackgroundColor(Color::whiteColor());
    auto field = kit::create<TextField>(Rect(10, 10, 300, 30));
    auto picker = kit::create<PickerView>();
    auto months = std::make_shared<Months>();
    picker->dataSource = months;
    picker->delegate = months;
    field->setInputView(picker);
    window()->addSubview(field);
    click({100, 25});
    ASSERT_TRUE(field->isEditing());
    runUntilIdle();

    // Drawn where the keyboard is: the backdrop, and the wheel's rows in dark ink.
    const Rect keyboard = Keyboard::shared().frame();
    ASSERT_EQ(keyboard.height(), PickerView::defaultHeight);
    Canvas canvas(Screen::main().bounds().size, 1);
    kit::host::drawFrame(canvas);
    auto picture = canvas.makeImage();
    int backdrop = 0, ink = 0;
    for (int y = int(keyboard.minY()); y < int(keyboard.maxY()); ++y) {
        for (int x = 0; x < int(keyboard.width()); ++x) {
            const Color c = picture->colorAt(x, y);
            backdrop += std::abs(c.red() - Keyboard::backdropColor().red()) < 0.02 ? 1 : 0;
            ink += c.red() + c.green() + c.blue() < 0.9 ? 1 : 0;
        }
    }
    EXPECT_GT(backdrop, keyboard.width() * keyboard.height() / 2);
    EXPECT_GT(ink, 100);

    // Typed text does not go into a field that has a picker for its keyboard.
    EXPECT_FALSE(input.insertText("2026"));
    EXPECT_EQ(field->text(), "");
    // A click on the row under the middle picks it; the wheel turns it on.
    const double middle = keyboard.midY(), row = PickerView::defaultRowHeight;
    click({100, middle + row});
    EXPECT_EQ(months->picked, std::vector<int>{1});
    input.wheel({100, middle}, 0, Input::wheelStep * 2);
    advance(Input::wheelQuietSeconds + 0.01);
    EXPECT_EQ(months->picked, (std::vector<int>{1, 4}));
    EXPECT_TRUE(field->isEditing());
}

TEST_F(HostInputTest, DigitsAndBackspaceReachAPadThatTakesKeys) {
    auto field = kit::create<TextField>(Rect(10, 10, 300, 30));
    auto pad = kit::create<Pad>(Rect(0, 0, 320, 250));
    field->setInputView(pad);
    window()->addSubview(field);
    click({100, 25});
    ASSERT_TRUE(field->isEditing());
    EXPECT_TRUE(input.insertText("12"));
    EXPECT_TRUE(input.pressKey(Key::Backspace));
    EXPECT_FALSE(input.insertText("a"));
    EXPECT_FALSE(input.insertText("3你"));
    EXPECT_EQ(pad->keys, (std::vector<std::string>{"1", "2", "delete", "3"}));
    EXPECT_EQ(field->text(), "");
}

class Plain : public ViewController {
public:
    explicit Plain(std::string name) { setTitle(std::move(name)); }
};

class HostEscapeTest : public HostInputTest {
protected:
    std::shared_ptr<NavigationController> navigation;

    void SetUp() override {
        HostInputTest::SetUp();
        navigation = kit::create<NavigationController>(kit::create<Plain>("root"));
        show(navigation);
    }

    void push(const std::shared_ptr<ViewController>& screen) {
        navigation->pushViewController(screen, false);
        runUntilIdle();
    }

    bool escape() {
        bool handled = input.pressKey(Key::Escape);
        advance(1); // the pop's animation
        return handled;
    }
};

TEST_F(HostEscapeTest, EscapeTapsTheBackButtonOfAPushedScreen) {
    EXPECT_FALSE(escape()); // the root has no back
    push(kit::create<Plain>("second"));
    push(kit::create<Plain>("third"));
    EXPECT_TRUE(escape());
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
    EXPECT_TRUE(escape());
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_FALSE(escape());
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

TEST_F(HostEscapeTest, APushedScreensOwnBackControlIsTappedInstead) {
    auto screen = kit::create<Plain>("second");
    int backs = 0;
    auto back = kit::create<Button>(ButtonType::Custom, Rect(0, 0, 40, 30));
    back->addTarget(ControlEventTouchUpInside, [&](Control&) {
        ++backs;
        navigation->popViewController(true);
    });
    // A picture before the control, as the app's bars have.
    screen->navigationItem()->setLeftBarButtonItems(
        {kit::create<BarButtonItem>(kit::create<View>(Rect(0, 0, 10, 10))),
         kit::create<BarButtonItem>(back)});
    push(screen);
    EXPECT_TRUE(escape());
    EXPECT_EQ(backs, 1);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

TEST_F(HostEscapeTest, NothingHappensWhereTheAppShowsNoBack) {
    struct Case {
        std::string name;
        std::function<void(const std::shared_ptr<ViewController>&)> change;
    };
    const std::vector<Case> cases = {
        {"back hidden", [](const auto& screen) { screen->navigationItem()->setHidesBackButton(true); }},
        {"left item that is no control",
         [](const auto& screen) {
             screen->navigationItem()->setLeftBarButtonItem(
                 kit::create<BarButtonItem>(kit::create<View>(Rect(0, 0, 10, 10))));
         }},
        {"bar hidden", [this](const auto&) { navigation->setNavigationBarHidden(true); }},
        {"back disabled",
         [this](const auto&) {
             navigation->navigationBar()->layoutIfNeeded();
             navigation->navigationBar()->backButton()->setEnabled(false);
         }},
        {"covered by an alert",
         [](const auto&) {
             auto alert = kit::create<AlertView>("Title", "Message", std::weak_ptr<AlertViewDelegate>(), "OK",
                                                 std::vector<std::string>{});
             alert->show();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = kit::create<Plain>("second");
        push(screen);
        c.change(screen);
        runUntilIdle();
        Application::shared().layoutWindows();
        EXPECT_FALSE(escape());
        EXPECT_EQ(navigation->viewControllers().size(), 2u);
        // Put things back for the next case.
        for (const auto& w : Application::shared().windows()) {
            if (w != window()) {
                w->resignFromScreen();
            }
        }
        window()->makeKeyWindow();
        navigation->setNavigationBarHidden(false);
        navigation->popToRootViewController(false);
        runUntilIdle();
    }
}

TEST_F(HostEscapeTest, APresentedScreenCoversTheStackBelow) {
    push(kit::create<Plain>("second"));
    auto modalStack = kit::create<NavigationController>(kit::create<Plain>("modal root"));
    navigation->presentViewController(modalStack, false);
    runUntilIdle();
    EXPECT_FALSE(escape()); // the modal's own stack is at its root
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
    modalStack->pushViewController(kit::create<Plain>("modal second"), false);
    runUntilIdle();
    EXPECT_TRUE(escape());
    EXPECT_EQ(modalStack->viewControllers().size(), 1u);
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
    // At a presented stack's root, the left item (取消) is its way back.
    int cancels = 0;
    auto cancel = kit::create<Button>(ButtonType::Custom, Rect(0, 0, 40, 30));
    cancel->addTarget(ControlEventTouchUpInside, [&](Control&) {
        ++cancels;
        modalStack->dismissViewController(false);
    });
    modalStack->topViewController()->navigationItem()->setLeftBarButtonItem(
        kit::create<BarButtonItem>(cancel));
    runUntilIdle();
    Application::shared().layoutWindows();
    EXPECT_TRUE(escape());
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(navigation->presentedViewController());
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
}

// A plain screen that shows a tab bar as its child, each tab a stack (as the app's main screen).
class TabsHolder : public ViewController {
public:
    std::shared_ptr<TabBarController> tabs = kit::create<TabBarController>();
    std::vector<std::shared_ptr<NavigationController>> stacks;

    void viewDidLoad() override {
        for (const char* name : {"first tab", "second tab"}) {
            stacks.push_back(kit::create<NavigationController>(kit::create<Plain>(name)));
        }
        tabs->setViewControllers({stacks[0], stacks[1]});
        addChildViewController(tabs);
        tabs->view()->setFrame(view()->bounds());
        view()->addSubview(tabs->view());
    }
};

TEST_F(HostInputTest, EscapeReachesTheStackOfTheSelectedTabInsideAPlainScreen) {
    auto holder = kit::create<TabsHolder>();
    show(holder);
    runUntilIdle();
    holder->tabs->setSelectedIndex(1);
    runUntilIdle();
    auto stack = holder->stacks[1];
    EXPECT_FALSE(input.pressKey(Key::Escape)); // the tab's root has no back
    stack->pushViewController(kit::create<Plain>("pushed"), false);
    runUntilIdle();
    EXPECT_TRUE(input.pressKey(Key::Escape));
    advance(1);
    EXPECT_EQ(stack->viewControllers().size(), 1u);

    // A screen presented over the tabs comes first: its stack is at its root, so nothing goes back.
    stack->pushViewController(kit::create<Plain>("pushed again"), false);
    auto modal = kit::create<NavigationController>(kit::create<Plain>("modal"));
    stack->topViewController()->presentViewController(modal, false);
    runUntilIdle();
    EXPECT_FALSE(input.pressKey(Key::Escape));
    EXPECT_EQ(stack->viewControllers().size(), 2u);
}

// Escape closes the overlay on top, alone, before anything under it: a marked overlay by its own
// cancel, an alert by its cancel button, an action sheet by its cancel, a picker shown where the
// keyboard is by ending the editing (what was typed stays). An alert with one button and a sheet
// without a cancel keep Escape to themselves. The screen under each stays, with its typed text;
// the next Escape goes back.
TEST_F(HostEscapeTest, TheOverlayOnTopTakesEscapeAndClosesAlone) {
    struct Case {
        std::string name;
        // Shows the overlay over the pushed screen; answers whether it still shows.
        std::function<std::function<bool()>(const std::shared_ptr<ViewController>&)> show;
        bool closes;
    };
    int cancels = 0;
    const std::vector<Case> cases = {
        {"marked panel with a cancel control",
         [&](const auto& screen) {
             auto panel = kit::create<View>(Rect(0, 400, 375, 267));
             auto cancel = kit::create<Button>(ButtonType::Custom, Rect(10, 0, 60, 40));
             std::weak_ptr<View> weak = panel;
             cancel->addTarget(ControlEventTouchUpInside, [&cancels, weak](Control&) {
                 ++cancels;
                 if (auto p = weak.lock()) {
                     p->removeFromSuperview();
                 }
             });
             panel->addSubview(cancel);
             markOverlay(*panel, cancel);
             screen->view()->window()->addSubview(panel);
             return std::function<bool()>([weak] { return weak.lock() && weak.lock()->window(); });
         },
         true},
        {"marked menu closed by its own cancel",
         [&](const auto& screen) {
             auto menu = kit::create<View>(screen->view()->bounds());
             std::weak_ptr<View> weak = menu;
             markOverlay(*menu, [&cancels, weak] {
                 ++cancels;
                 if (auto m = weak.lock()) {
                     m->removeFromSuperview();
                 }
             });
             screen->view()->addSubview(menu);
             return std::function<bool()>([weak] { return weak.lock() && weak.lock()->window(); });
         },
         true},
        {"alert with a cancel button",
         [](const auto&) {
             auto alert = kit::create<AlertView>("Title", "Message", std::weak_ptr<AlertViewDelegate>(),
                                                 "取消", std::vector<std::string>{"确定"});
             alert->show();
             return std::function<bool()>([alert] { return alert->isVisible(); });
         },
         true},
        {"alert with one button",
         [](const auto&) {
             auto alert = kit::create<AlertView>("Title", "Message", std::weak_ptr<AlertViewDelegate>(),
                                                 "确定", std::vector<std::string>{});
             alert->show();
             return std::function<bool()>([alert] { return alert->isVisible(); });
         },
         false},
        {"action sheet with a cancel",
         [](const auto& screen) {
             auto sheet =
                 kit::create<ActionSheet>(std::nullopt, std::weak_ptr<ActionSheetDelegate>(), "取消",
                                          std::nullopt, std::vector<std::string>{"相机", "从相册选择"});
             sheet->showInView(screen->view());
             return std::function<bool()>([sheet] { return sheet->isVisible(); });
         },
         true},
        {"action sheet without a cancel",
         [](const auto& screen) {
             auto sheet =
                 kit::create<ActionSheet>(std::nullopt, std::weak_ptr<ActionSheetDelegate>(), std::nullopt,
                                          std::nullopt, std::vector<std::string>{"相机"});
             sheet->showInView(screen->view());
             return std::function<bool()>([sheet] { return sheet->isVisible(); });
         },
         false},
        {"picker where the keyboard is",
         [](const auto& screen) {
             auto when = kit::create<TextField>(Rect(10, 200, 300, 30));
             when->setInputView(kit::create<PickerView>(Rect(0, 0, 375, 216)));
             screen->view()->addSubview(when);
             when->becomeFirstResponder();
             return std::function<bool()>([] { return Keyboard::shared().inputViewWindow() != nullptr; });
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cancels = 0;
        auto screen = kit::create<Plain>("editor");
        push(screen);
        // Typed into the screen before the overlay came.
        auto room = kit::create<TextField>(Rect(10, 100, 300, 30));
        screen->view()->addSubview(room);
        ASSERT_TRUE(room->becomeFirstResponder());
        ASSERT_TRUE(input.insertText("A101"));
        room->resignFirstResponder();
        auto shows = c.show(screen);
        runUntilIdle();
        Application::shared().layoutWindows();
        ASSERT_TRUE(shows());
        EXPECT_EQ(escape(), c.closes);
        EXPECT_EQ(shows(), !c.closes);
        EXPECT_EQ(navigation->viewControllers().size(), 2u);
        EXPECT_EQ(room->text(), "A101");
        if (c.name.rfind("marked", 0) == 0) {
            EXPECT_EQ(cancels, 1);
        }
        if (c.closes) {
            // One level at a time: now the screen goes.
            EXPECT_TRUE(escape());
            EXPECT_EQ(navigation->viewControllers().size(), 1u);
        }
        // Put things back for the next case.
        for (const auto& w : Application::shared().windows()) {
            if (w != window()) {
                w->resignFromScreen();
            }
        }
        window()->makeKeyWindow();
        navigation->popToRootViewController(false);
        runUntilIdle();
    }
}

// An overlay counts only while it is seen: hidden, or covered by a screen presented over it, it
// leaves Escape to what is on top.
TEST_F(HostEscapeTest, AnOverlayHiddenOrCoveredLeavesEscapeToWhatIsOnTop) {
    int cancels = 0;
    auto screen = kit::create<Plain>("second");
    push(screen);
    auto menu = kit::create<View>(screen->view()->bounds());
    markOverlay(*menu, [&cancels] { ++cancels; });
    screen->view()->addSubview(menu);
    menu->setHidden(true);
    runUntilIdle();
    EXPECT_FALSE(shownOverlay());
    EXPECT_TRUE(escape());
    EXPECT_EQ(cancels, 0);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);

    push(screen);
    menu->setHidden(false);
    auto modal = kit::create<NavigationController>(kit::create<Plain>("modal"));
    modal->pushViewController(kit::create<Plain>("modal second"), false);
    navigation->presentViewController(modal, false);
    runUntilIdle();
    Application::shared().layoutWindows();
    EXPECT_TRUE(escape());
    EXPECT_EQ(cancels, 0);
    EXPECT_EQ(modal->viewControllers().size(), 1u);
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
}

} // namespace
