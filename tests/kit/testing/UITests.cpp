/*
 * Exercises the UI test helpers on small screens built by hand, checking both their results and
 * the failures they report. Tests put views into the fixture's window(), or a controller there
 * with show(), call a helper, then read counters and lists that handlers and delegates have
 * filled. Where an effect needs queued work or time, runUntilIdle() or advance() comes before the
 * check, since time moves on the fixture's clock. A helper that is meant to refuse is wrapped in
 * EXPECT_NONFATAL_FAILURE, so that its report is matched by text instead of failing the test.
 */
#include "kit/testing/UI.h"

#include "kit/ui/AlertController.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Button.h"
#include "kit/ui/Gestures.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TabBar.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/TextField.h"
#include "kit/ui/ToastCenter.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace kit;
namespace kt = kit::testing;

namespace {

class UIHelpersTest : public kt::UITest {
protected:
    // The handler keeps the raw taps pointer, so the counter must outlive every press of the
    // button. The button joins the window at once and so lies above views added earlier.
    std::shared_ptr<Button> button(const std::string& title, const Rect& frame, int* taps) {
        auto b = Button::buttonWithType(ButtonType::System);
        b->setTitle(title);
        b->setFrame(frame);
        b->addTarget(ControlEventTouchUpInside, [taps](Control&) { ++*taps; });
        window()->addSubview(b);
        return b;
    }
};

TEST_F(UIHelpersTest, TheFixtureShowsAKeyWindowOfTheScreensSize) {
    ASSERT_TRUE(window());
    EXPECT_TRUE(window()->isKeyWindow());
    // Other tests place their views by this size: a full cover is 320 by 568, and the tab bar
    // starts at 519 because 519 + 49 = 568.
    EXPECT_EQ(window()->frame(), Rect(0, 0, 320, 568));
    EXPECT_EQ(kt::keyWindow(), window());
}

TEST_F(UIHelpersTest, TapReachesTheViewThroughHitTesting) {
    int taps = 0;
    auto ok = button("OK", {100, 100, 80, 40}, &taps);
    EXPECT_TRUE(kt::tap(ok));
    EXPECT_EQ(taps, 1);
    // Origin plus half the size: 100 + 80/2 = 140 and 100 + 40/2 = 120.
    EXPECT_EQ(kt::screenCenter(ok), Point(140, 120));

    // A view inside a moved parent is tapped at its own centre on the screen.
    auto panel = kit::create<View>(Rect(0, 300, 320, 200));
    window()->addSubview(panel);
    int inner = 0;
    auto nested = Button::buttonWithType(ButtonType::Custom);
    nested->setFrame({10, 10, 50, 50});
    nested->addTarget(ControlEventTouchUpInside, [&](Control&) { ++inner; });
    panel->addSubview(nested);
    // The panel's origin is added to the button's own: x is 0 + 10 + 25 = 35, y is 300 + 10 + 25 =
    // 335.
    EXPECT_EQ(kt::screenCenter(nested), Point(35, 335));
    EXPECT_TRUE(kt::tap(nested));
    EXPECT_EQ(inner, 1);
}

TEST_F(UIHelpersTest, TapFailsTheTestWhenTheViewCannotBeTouched) {
    int taps = 0;
    auto ok = button("OK", {100, 100, 80, 40}, &taps);
    struct Case {
        const char* name;
        std::function<void()> setUp;
        std::function<void()> undo;
    };
    auto cover = kit::create<View>(Rect(0, 0, 320, 568));
    // The cases share one button, so each undo must restore exactly what its setUp changed;
    // otherwise a later case would fail for an earlier case's reason. The last undo puts the
    // button back in the window for the taps that follow.
    const Case cases[] = {
        {"hidden", [&] { ok->setHidden(true); }, [&] { ok->setHidden(false); }},
        {"disabled", [&] { ok->setEnabled(false); }, [&] { ok->setEnabled(true); }},
        {"covered", [&] { window()->addSubview(cover); }, [&] { cover->removeFromSuperview(); }},
        {"off the window", [&] { ok->removeFromSuperview(); }, [&] { window()->addSubview(ok); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.setUp();
        // Passes only if the helper reports exactly one non-fatal failure whose message contains
        // "tap". The text is common to the four cases, so the trace above is what names the one
        // that broke.
        EXPECT_NONFATAL_FAILURE(kt::tap(ok), "tap");
        c.undo();
    }
    // A refused tap must not deliver the touch as well: the count is still 0 after four attempts,
    // which lets the next good tap bring it to exactly 1.
    EXPECT_EQ(taps, 0);
    EXPECT_NONFATAL_FAILURE(kt::tap(nullptr), "no view");
    EXPECT_TRUE(kt::tap(ok));
    EXPECT_EQ(taps, 1);

    kt::tapAt({140, 120});
    EXPECT_EQ(taps, 2);
    // tapAt checks nothing: a touch on the cover just goes to the cover.
    window()->addSubview(cover);
    // The cover was added last and fills the window, so it takes the touch at the button's centre
    // and the count stays at 2.
    kt::tapAt({140, 120});
    EXPECT_EQ(taps, 2);
    cover->removeFromSuperview();

    // In a window's own coordinates.
    auto lower = kit::create<Window>(Rect(0, 400, 320, 168));
    lower->setWindowLevel(WindowLevelAlert);
    lower->setHidden(false);
    int low = 0;
    auto inLower = Button::buttonWithType(ButtonType::Custom);
    inLower->setFrame({0, 0, 100, 50});
    inLower->addTarget(ControlEventTouchUpInside, [&](Control&) { ++low; });
    lower->addSubview(inLower);
    // The point counts from the window's corner at (0, 400), so the touch lands at (50, 425) on
    // the screen, the same centre that is checked below.
    kt::tapAt(lower, {50, 25});
    EXPECT_EQ(low, 1);
    EXPECT_EQ(kt::screenCenter(inLower), Point(50, 425));
}

TEST_F(UIHelpersTest, LongPressHoldsForTheGivenTimeOnTheClock) {
    auto target = kit::create<View>(Rect(20, 20, 100, 100));
    window()->addSubview(target);
    int began = 0;
    auto press = kit::create<LongPressGestureRecognizer>([&](GestureRecognizer& r) {
        // The handler can be called for other states of the same press; counting Began alone gives
        // one per recognized press.
        if (r.state() == GestureState::Began) {
            ++began;
        }
    });
    target->addGestureRecognizer(press);
    double start = clock().monotonic();
    EXPECT_TRUE(kt::longPress(target, 0.2)); // shorter than the recognizer's half second
    EXPECT_EQ(began, 0);
    EXPECT_TRUE(kt::longPress(target, 1));
    EXPECT_EQ(began, 1);
    // Both presses use up clock time, including the one too short to be recognized: 0.2 + 1 = 1.2
    // seconds. The tolerance absorbs floating-point rounding.
    EXPECT_NEAR(clock().monotonic() - start, 1.2, 1e-6);
}

TEST_F(UIHelpersTest, SwipesGoTheWayAsked) {
    auto target = kit::create<View>(Rect(60, 150, 200, 200));
    window()->addSubview(target);
    std::vector<std::string> seen;
    struct Way {
        unsigned direction;
        const char* name;
    };
    for (Way way : {Way{SwipeDirectionLeft, "left"}, Way{SwipeDirectionRight, "right"},
                    Way{SwipeDirectionUp, "up"}, Way{SwipeDirectionDown, "down"}}) {
        // Four recognizers sit on the same view, one per direction, so a swipe read the wrong way
        // or by two of them shows up as a wrong or extra name. way is captured by value because
        // the loop variable is gone when the handler runs.
        auto swipe = kit::create<SwipeGestureRecognizer>([&seen, way](GestureRecognizer& r) {
            if (r.state() == GestureState::Recognized) {
                seen.push_back(way.name);
            }
        });
        swipe->direction = way.direction;
        target->addGestureRecognizer(swipe);
    }
    kt::swipe(target, kt::SwipeDirection::Left);
    kt::swipe(target, kt::SwipeDirection::Down);
    kt::swipe(target, kt::SwipeDirection::Right);
    kt::swipe(target, kt::SwipeDirection::Up);
    // The swipes are made in a different order from the one the recognizers were added in, so the
    // list must follow the gestures themselves.
    EXPECT_EQ(seen, (std::vector<std::string>{"left", "down", "right", "up"}));
}

TEST_F(UIHelpersTest, DragMovesAScrollViewsContent) {
    auto scroll = kit::create<ScrollView>(Rect(0, 0, 320, 400));
    scroll->setContentSize({320, 2000});
    window()->addSubview(scroll);
    kt::drag(scroll, -150); // the finger moves up: the content scrolls down the list
    // The offset moves opposite to the finger and by its full travel: -150 gives +150, with
    // nothing lost at the start and no glide added after release.
    EXPECT_EQ(scroll->contentOffset(), Point(0, 150));
    EXPECT_FALSE(scroll->isDragging());
}

// Logs what the field asks and answers from two switches that a test can flip midway. An edit is
// logged before it is answered, so refused edits appear too, and entry i of ranges belongs to
// entry i of replacements.
class RecordingDelegate : public TextFieldDelegate {
public:
    std::vector<Range> ranges;
    std::vector<std::string> replacements;
    bool refuseDigits = false;
    bool returns = true;
    int returnsAsked = 0;
    bool shouldChangeCharactersInRange(TextField&, Range range, const std::string& replacement) override {
        ranges.push_back(range);
        replacements.push_back(replacement);
        // Only the first byte is examined, which is enough when characters arrive one at a time.
        // An empty replacement is accepted even while digits are refused, and the bytes of a
        // multi-byte UTF-8 character never fall between '0' and '9'.
        return !(refuseDigits && !replacement.empty() && replacement[0] >= '0' && replacement[0] <= '9');
    }
    bool textFieldShouldReturn(TextField&) override {
        ++returnsAsked;
        return returns;
    }
};

TEST_F(UIHelpersTest, TypingGoesCharacterByCharacterThroughTheDelegateInUtf16) {
    auto field = kit::create<TextField>(Rect(10, 10, 300, 40));
    window()->addSubview(field);
    auto delegate = std::make_shared<RecordingDelegate>();
    field->delegate = delegate;

    // Nothing has tapped the field yet: typeText starts the editing itself, as the next check
    // shows.
    EXPECT_TRUE(kt::typeText(field, "a😀中"));
    EXPECT_TRUE(field->isEditing());
    EXPECT_EQ(field->text(), "a😀中");
    // The emoji takes two UTF-16 units: the next character goes in at 3.
    EXPECT_EQ(delegate->ranges, (std::vector<Range>{{0, 0}, {1, 0}, {3, 0}}));
    // One question per character, not per byte: the text is 1 + 4 + 3 = 8 bytes in UTF-8 but gives
    // three replacements.
    EXPECT_EQ(delegate->replacements, (std::vector<std::string>{"a", "😀", "中"}));

    delegate->refuseDigits = true;
    // One refused character makes the result false but does not stop the typing: "1" is dropped
    // and "b" still goes in.
    EXPECT_FALSE(kt::typeText(field, "1b"));
    EXPECT_EQ(field->text(), "a😀中b");
    // Two deletions take away "b" and "中" and leave the emoji whole. They succeed although
    // refuseDigits is still on.
    EXPECT_TRUE(kt::deleteBackward(field, 2));
    EXPECT_EQ(field->text(), "a😀");

    EXPECT_TRUE(kt::pressReturn(field));
    EXPECT_EQ(delegate->returnsAsked, 1);
    delegate->returns = false;
    // The result is the delegate's own answer, so false here means that the delegate declined, not
    // that the key press went wrong.
    EXPECT_FALSE(kt::pressReturn(field));

    auto disabled = kit::create<TextField>(Rect(10, 60, 300, 40));
    disabled->setEnabled(false);
    window()->addSubview(disabled);
    EXPECT_NONFATAL_FAILURE(kt::typeText(disabled, "x"), "does not begin editing");
}

TEST_F(UIHelpersTest, FindersSeeWhatIsShownInDrawingOrder) {
    auto top = kit::create<Label>(Rect(0, 0, 100, 20));
    top->setText("标题");
    auto hiddenParent = kit::create<View>(Rect(0, 30, 100, 100));
    hiddenParent->setHidden(true);
    auto hiddenLabel = kit::create<Label>(Rect(0, 0, 100, 20));
    hiddenLabel->setText("Hidden");
    hiddenParent->addSubview(hiddenLabel);
    auto field = kit::create<TextField>(Rect(0, 140, 100, 30));
    field->setPlaceholder("请输入");
    int taps = 0;
    window()->addSubview(top);
    window()->addSubview(hiddenParent);
    window()->addSubview(field);
    auto save = button("保存", {0, 200, 100, 40}, &taps);

    EXPECT_EQ(kt::findLabel(window(), "标题"), top);
    EXPECT_EQ(kt::findLabel(window(), "Hidden"), nullptr);
    // Unlike findLabel above, the search by type and predicate also enters hidden parents, so a
    // test can reach a view that is not shown.
    EXPECT_EQ(kt::findView<Label>(window(), [](const Label& l) { return l.displayText() == "Hidden"; }),
              hiddenLabel);
    EXPECT_EQ(kt::findButton(window(), "保存"), save);
    EXPECT_EQ(kt::findButton(window(), "取消"), nullptr);
    // The three are the title, the label in the hidden parent and the one inside the button. The
    // field's placeholder does not count as a Label.
    EXPECT_EQ(kt::findViews<Label>(window()).size(), 3u); // the button's title label too

    // Texts follow the order in which the views were added, leaving out the hidden one. An empty
    // field contributes its placeholder, and once it has text that takes the same place in the
    // list.
    EXPECT_EQ(kt::allTexts(window()), (std::vector<std::string>{"标题", "请输入", "保存"}));
    field->setText("张三");
    EXPECT_EQ(kt::allTexts(window()), (std::vector<std::string>{"标题", "张三", "保存"}));
    EXPECT_EQ(kt::screenTexts(), kt::allTexts(window()));
}

TEST_F(UIHelpersTest, TabItemsShowTheirTitlesAndBadges) {
    auto bar = kit::create<TabBar>(Rect(0, 519, 320, 49));
    auto first = std::make_shared<TabBarItem>(std::string("首页"), nullptr, 0);
    auto second = std::make_shared<TabBarItem>(std::string("消息"), nullptr, 1);
    second->setBadgeValue(std::string("3"));
    bar->setItems({first, second});
    window()->addSubview(bar);
    // A badge comes straight after its own item's title; the first item has no badge and adds
    // nothing for it.
    EXPECT_EQ(kt::allTexts(window()), (std::vector<std::string>{"首页", "消息", "3"}));
}

TEST_F(UIHelpersTest, NavigationStackTopAndPresentedScreens) {
    EXPECT_EQ(kt::topViewController(), nullptr);
    EXPECT_TRUE(kt::navigationStack().empty());

    auto home = kit::create<ViewController>();
    auto detail = kit::create<ViewController>();
    auto navigation = kit::create<NavigationController>(home);
    auto other = kit::create<ViewController>();
    auto tabs = kit::create<TabBarController>();
    tabs->setViewControllers({navigation, other});
    show(tabs);
    EXPECT_EQ(kt::rootViewController(), tabs);
    // The search goes down through the containers, from the tab controller to its selected
    // navigation controller and on to that one's top screen.
    EXPECT_EQ(kt::topViewController(), home);
    EXPECT_EQ(kt::navigationStack(), (std::vector<ViewControllerPtr>{home}));

    navigation->pushViewController(detail, false);
    kt::runUntilIdle();
    EXPECT_EQ(kt::topViewController(), detail);
    EXPECT_EQ(kt::navigationStack(), (std::vector<ViewControllerPtr>{home, detail}));
    EXPECT_EQ(kt::presentedViewController(), nullptr);

    auto modal = kit::create<ViewController>();
    detail->presentViewController(modal, false);
    kt::runUntilIdle();
    EXPECT_EQ(kt::presentedViewController(), modal);
    EXPECT_EQ(kt::topViewController(), modal);
    // Either answer is accepted while a screen is presented: no stack, or the one underneath. The
    // empty test must come first, because back() on an empty vector is undefined.
    EXPECT_TRUE(kt::navigationStack().empty() || kt::navigationStack().back() == detail);

    // The tab changes while the modal is still up, so after the dismissal the top must be the
    // newly selected screen, not the one that presented the modal. That screen has no navigation
    // controller, hence the empty stack, even though the other tab's screens were not popped.
    tabs->setSelectedIndex(1);
    modal->dismissViewController(false);
    kt::runUntilIdle();
    EXPECT_EQ(kt::presentedViewController(), nullptr);
    EXPECT_EQ(kt::topViewController(), other);
    EXPECT_TRUE(kt::navigationStack().empty());
}

class AlertRecorder : public AlertViewDelegate {
public:
    std::vector<long> clicked;
    void clickedButtonAtIndex(AlertView&, long index) override { clicked.push_back(index); }
};

TEST_F(UIHelpersTest, AlertsAreReadAndTappedByButtonTitle) {
    EXPECT_FALSE(kt::visibleAlert());
    EXPECT_NONFATAL_FAILURE(kt::tapAlertButton("确定"), "no alert");

    auto recorder = std::make_shared<AlertRecorder>();
    // The cancel title is passed apart from the others and takes index 0, so "删除" is button 1, the
    // index the recorder expects below.
    auto alert = kit::create<AlertView>(std::string("提示"), std::string("确定删除吗？"), recorder,
                                        std::string("取消"), std::vector<std::string>{"删除"});
    alert->show();
    kt::runUntilIdle();
    auto shown = kt::visibleAlert();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->kind, "AlertView");
    EXPECT_EQ(shown->title, "提示");
    EXPECT_EQ(shown->message, "确定删除吗？");
    EXPECT_EQ(shown->buttonTitles, (std::vector<std::string>{"取消", "删除"})); // side by side
    EXPECT_NONFATAL_FAILURE(kt::tapAlertButton("好"), "no such button");
    EXPECT_TRUE(kt::tapAlertButton("删除"));
    // A single entry also shows that the failed search for "好" pressed nothing.
    EXPECT_EQ(recorder->clicked, (std::vector<long>{1}));
    kt::advance(1);
    EXPECT_FALSE(kt::visibleAlert());
    EXPECT_TRUE(window()->isKeyWindow());

    // An alert controller presented from a screen.
    auto screen = kit::create<ViewController>();
    show(screen);
    auto controller = AlertController::alertController(std::string("退出登录"), std::nullopt,
                                                       AlertControllerStyle::ActionSheet);
    std::string chosen;
    controller->addAction(AlertAction::actionWithTitle(std::string("退出"), AlertActionStyle::Destructive,
                                                       [&](AlertAction&) { chosen = "退出"; }));
    controller->addAction(AlertAction::actionWithTitle(std::string("取消"), AlertActionStyle::Cancel));
    screen->presentViewController(controller, false);
    kt::runUntilIdle();
    shown = kt::visibleAlert();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->kind, "AlertController");
    EXPECT_EQ(shown->title, "退出登录");
    // The sheet lists its buttons in the order the actions were added, here with the cancel action
    // last.
    EXPECT_EQ(shown->buttonTitles, (std::vector<std::string>{"退出", "取消"}));
    EXPECT_TRUE(kt::tapAlertButton("退出"));
    kt::advance(1);
    // Read after the clock has moved on a second, so the check holds whether the handler runs at
    // the tap or once the sheet has closed.
    EXPECT_EQ(chosen, "退出");
    EXPECT_FALSE(kt::visibleAlert());
}

} // namespace

namespace {

TEST_F(UIHelpersTest, ToastsAreReadFromTheToastCentre) {
    EXPECT_TRUE(kt::visibleToasts().empty());
    EXPECT_EQ(kt::lastToast(), std::nullopt);
    ToastCenter::defaultCenter().addToast(std::string("已保存"));
    ToastCenter::defaultCenter().addToast(std::string("网络不给力"));
    kt::runUntilIdle();
    // Toasts are shown one at a time: the second waits its turn, and lastToast() does not report
    // it until it has appeared.
    EXPECT_EQ(kt::visibleToasts(), (std::vector<std::string>{"已保存"}));
    EXPECT_EQ(kt::lastToast(), "已保存");
    // Exactly one toast's full life, display plus fade, after which the waiting one must already
    // be showing.
    kt::advance(ToastCenter::displayDuration + ToastCenter::fadeDuration);
    EXPECT_EQ(kt::visibleToasts(), (std::vector<std::string>{"网络不给力"}));
    kt::advance(5);
    EXPECT_TRUE(kt::visibleToasts().empty());
    // The last toast and the history outlive the display, so a test can still check a message
    // after it has faded.
    EXPECT_EQ(kt::lastToast(), "网络不给力");
    EXPECT_EQ(kt::toastHistory(), (std::vector<std::string>{"已保存", "网络不给力"}));
    // Toasts take no touches: what is under them stays tappable.
    int taps = 0;
    // The button has to lie beneath the spot where the toast is drawn. If either one moved, the
    // tap would still succeed but prove nothing.
    auto under = button("OK", {110, 260, 100, 44}, &taps);
    ToastCenter::defaultCenter().addToast(std::string("再按一次退出"));
    kt::runUntilIdle();
    EXPECT_TRUE(kt::tap(under));
    EXPECT_EQ(taps, 1);
}

} // namespace
