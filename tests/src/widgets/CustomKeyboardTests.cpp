/*
 * Puts the comment bar through its life on a host controller: attached at the bottom, raised with
 * the keyboard, typed into, sent from and lowered again. Focus on the text view raises the bar
 * over a dimming cover, and the send button then delivers the text, brings the keyboard up or
 * resets the bar, depending on whether it is raised and what the field holds. A reply is
 * remembered apart from the field's text, so several tests check that this memory and the visible
 * prefix are given up together. Time is simulated, and the waits are chosen around the 0.25 s
 * rise.
 */
#include "WidgetTestSupport.h"
#include "widgets/CustomKeyboard.h"
#include "widgets/WidgetWindow.h"

#include "kit/foundation/Format.h"
#include "kit/ui/Button.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/Label.h"
#include "kit/ui/ViewController.h"

namespace {

using namespace pellak;

class RecordingDelegate : public CustomKeyboardDelegate {
public:
    std::vector<std::pair<std::string, bool>> sent;
    int taps = 0;
    // Left unset, the delegate gives no answer, and the tests that do so show that editing is then
    // allowed.
    std::optional<bool> canEdit;
    std::function<void()> onSend;
    void donClick(const std::string& text, bool isReply) override {
        sent.emplace_back(text, isReply);
        // The hook runs after the text is recorded, so a hook that drops the bar still leaves the
        // sent text to check.
        if (onSend) {
            onSend();
        }
    }
    std::optional<bool> customKeyBordCanEidit() override { return canEdit; }
    void customKeyBordTapClick() override { ++taps; }
};

class CustomKeyboardTest : public widgettest::WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        // The delegate is made anew here although the member has an initializer: one test calls
        // TearDown and SetUp itself for each case, and taps and texts must not carry over.
        delegate = std::make_shared<RecordingDelegate>();
        kit::KeyboardManager::resetSharedManager();
        host = kit::create<kit::ViewController>();
        show(host);
        bar = CustomKeyboard::customKeyboard();
        bar->textViewShowView(host, 44, delegate);
        screen = widgets::screenSize();
    }
    void TearDown() override {
        // The bar is used without a null check, so a test that drops it has to put another in its
        // place before it ends.
        bar->removeFromSubView();
        bar.reset();
        WidgetTest::TearDown();
    }

    // The place is worked out from the height of 44 given on attaching: a screen 568 high gives
    // 460. It is not valid while the bar has grown.
    double restingY() const { return screen.height - 44 - 64; }
    // The wait outlasts the 0.25 s rise, since a hide during the rise is ignored and would leave
    // the bar up. A failed assertion here ends this helper only, not the calling test.
    void raise() {
        ASSERT_TRUE(bar->mTextView->becomeFirstResponder());
        kit::testing::advance(0.3);
    }
    void type(const std::string& text) { ASSERT_TRUE(kit::testing::typeText(bar->mTextView, text)); }

    std::shared_ptr<kit::ViewController> host;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::shared_ptr<CustomKeyboard> bar;
    kit::Size screen;
    const std::string prefix = kit::format(CustomKeyboard::kReplyPrefixFormat, "某同学");
};

TEST_F(CustomKeyboardTest, AttachBuildsThePanelAtItsRestingPlace) {
    EXPECT_EQ(bar->mBackView->superview(), host->view());
    EXPECT_EQ(bar->mBackView->frame(), kit::Rect(0, restingY(), screen.width, 44));
    // The 30-point field has 7 points above and below it, which makes up the bar's 44.
    EXPECT_EQ(bar->mTextView->frame(), kit::Rect(10, 7, screen.width - 60, 30));
    EXPECT_EQ(bar->placeHolderLabel->frame(), kit::Rect(20, 7, screen.width - 70, 30));
    EXPECT_EQ(bar->placeHolderLabel->text(), std::optional<std::string>("说点什么呗"));
    EXPECT_EQ(bar->mTalkBtn->frame(), kit::Rect(screen.width - 50, 0, 40, 40));
    EXPECT_FALSE(bar->isTop);
    EXPECT_FALSE(bar->mHiddeView);
    widgettest::writeGallery("CustomKeyboard", host->view());

    // A second attach changes nothing.
    auto other = kit::create<kit::ViewController>();
    // Controller, height and delegate all differ from the first attach, so taking over any one of
    // them would show below.
    bar->textViewShowView(other, 60, std::make_shared<RecordingDelegate>());
    EXPECT_EQ(bar->mViewController.lock(), host);
    EXPECT_EQ(bar->height, 44);
    EXPECT_EQ(bar->mDelegate.lock(), delegate);
}

TEST_F(CustomKeyboardTest, RisesWithTheKeyboardAndIgnoresAHideDuringTheRise) {
    ASSERT_TRUE(bar->mTextView->becomeFirstResponder());
    EXPECT_TRUE(bar->isTop);
    EXPECT_TRUE(bar->isAnimation);
    ASSERT_TRUE(bar->mHiddeView);
    EXPECT_EQ(bar->mHiddeView->alpha(), 0.4);
    const double raisedY = screen.height - kit::Keyboard::defaultHeight - 44 - 64;
    // The frame already has its final value although no time has passed; only the flag tells that
    // the rise is still running.
    EXPECT_EQ(bar->mBackView->frame().origin.y, raisedY);
    EXPECT_TRUE(bar->placeHolderLabel->isHidden());

    // A hide notice 0.2 s into the 0.25 s rise is ignored.
    kit::testing::advance(0.2);
    kit::NotificationCenter::defaultCenter().post(kit::KeyboardWillHideNotification);
    EXPECT_TRUE(bar->isTop);
    EXPECT_EQ(bar->mBackView->frame().origin.y, raisedY);
    // This brings the time to 0.26 s, just past the end of the rise, and the flag must have
    // dropped.
    kit::testing::advance(0.06);
    EXPECT_FALSE(bar->isAnimation);
    widgettest::writeGallery("CustomKeyboardRaised", host->view());

    // After the rise, the next hide lowers the bar and takes the cover away when done.
    bar->mTextView->resignFirstResponder();
    EXPECT_FALSE(bar->isTop);
    EXPECT_EQ(bar->mBackView->frame().origin.y, restingY());
    // The bar lets go of its cover when the lowering ends, so the test keeps its own pointer to
    // check that the cover has also left the view tree.
    auto cover = bar->mHiddeView;
    kit::testing::advance(0.26);
    EXPECT_FALSE(bar->mHiddeView);
    EXPECT_EQ(cover->superview(), nullptr);
    EXPECT_FALSE(bar->placeHolderLabel->isHidden());
}

TEST_F(CustomKeyboardTest, SendingTable) {
    struct Case {
        const char* name;
        bool reply;        // showWithContent with the prefix first
        std::string typed; // typed after
        bool keyboardUp;
        std::vector<std::pair<std::string, bool>> sent;
        int taps;
    };
    // What send does depends on the keyboard first. When it is up, real text is sent without the
    // prefix, while a bare prefix or blanks count as a tap on the cover. When it is down nothing
    // is sent: text brings the keyboard up again and an empty field resets the bar.
    const std::vector<Case> cases = {
        {"reply text", true, "你好", true, {{"你好", true}}, 0},
        {"prefix only", true, "", true, {}, 1},
        {"plain comment", false, "hello", true, {{"hello", false}}, 0},
        {"blank comment", false, " \n ", true, {}, 1},
        {"down with text brings the keyboard up", false, "hello", false, {}, 0},
        {"down and empty resets", false, "", false, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh bar and delegate. The first round tears down what the
        // framework set up, and the framework's own TearDown matches the last SetUp.
        TearDown();
        SetUp();
        if (c.reply) {
            bar->showWithContent(prefix);
            kit::testing::runUntilIdle();
            kit::testing::advance(0.3);
            // Showing the prefix raises the keyboard by itself, so this branch does not need
            // raise().
            EXPECT_TRUE(bar->mTextView->isFirstResponder());
        } else {
            raise();
        }
        type(c.typed);
        if (!c.keyboardUp) {
            bar->mTextView->resignFirstResponder();
            kit::testing::advance(0.3);
        }
        ASSERT_EQ(bar->isTop, c.keyboardUp);
        bar->sendClick();
        kit::testing::advance(0.3);
        EXPECT_EQ(delegate->sent, c.sent);
        EXPECT_EQ(delegate->taps, c.taps);
        // The case left out is the one in which the text stays in the field and the keyboard comes
        // back, so the bar is not reset.
        if (!(c.typed == "hello" && !c.keyboardUp)) {
            EXPECT_EQ(bar->height, bar->currentHeight);
        }
        // The cases that sent nothing end here just like the ones that did: reply forgotten, field
        // empty and bar lowered.
        if (c.keyboardUp) {
            EXPECT_FALSE(bar->nickName);
            EXPECT_EQ(bar->mTextView->text(), "");
            EXPECT_FALSE(bar->isTop);
        } else if (!c.typed.empty()) {
            EXPECT_TRUE(bar->isTop); // nothing sent, keyboard up
        }
    }
}

TEST_F(CustomKeyboardTest, DeletingIntoThePrefixForgetsTheReply) {
    bar->showWithContent(prefix);
    kit::testing::runUntilIdle();
    kit::testing::advance(0.3);
    // A single deletion damages the prefix, and the rest of it must go too, or the remains would
    // be sent as the user's own text.
    ASSERT_TRUE(bar->mTextView->deleteBackward());
    kit::testing::runUntilIdle();
    EXPECT_FALSE(bar->nickName);
    EXPECT_EQ(bar->mTextView->text(), "");
    type("hi");
    bar->sendClick();
    ASSERT_EQ(delegate->sent.size(), 1u);
    EXPECT_EQ(delegate->sent[0], std::make_pair(std::string("hi"), false));
}

TEST_F(CustomKeyboardTest, AReplyGivenUpWithTheKeyboardDownLeavesTheNextCommentPlain) {
    bar->showWithContent(prefix);
    kit::testing::runUntilIdle();
    kit::testing::advance(0.3);
    // The keyboard goes down with only the prefix in the field; send then resets the bar.
    bar->hideView();
    kit::testing::advance(0.3);
    ASSERT_FALSE(bar->isTop);
    bar->sendClick();
    kit::testing::advance(0.3);
    EXPECT_EQ(bar->mTextView->text(), "");
    EXPECT_FALSE(bar->nickName);

    raise();
    type("hello");
    bar->sendClick();
    ASSERT_EQ(delegate->sent.size(), 1u);
    // The false flag is the point: a reply remembered past the reset would mark this new comment
    // as an answer.
    EXPECT_EQ(delegate->sent[0], std::make_pair(std::string("hello"), false));
}

TEST_F(CustomKeyboardTest, AChangedPrefixIsNotCutOff) {
    // The user moved the text around: the field no longer starts with the prefix, so nothing of
    // the user's own words is cut; it is still answered as a reply.
    bar->showWithContent(prefix);
    kit::testing::runUntilIdle();
    // The text is replaced from code while the reply is still remembered. Cutting by the prefix's
    // length alone would lose the first letters of this text, so the field has to be compared with
    // the prefix first.
    bar->mTextView->setText("abcdefghij");
    kit::testing::advance(0.3);
    bar->sendClick();
    ASSERT_EQ(delegate->sent.size(), 1u);
    EXPECT_EQ(delegate->sent[0], std::make_pair(std::string("abcdefghij"), true));
}

TEST_F(CustomKeyboardTest, TheBarGrowsWithTheTextUpToItsLimitAndShrinksAfterASend) {
    raise();
    std::vector<double> heights;
    for (int line = 0; line < 12; ++line) {
        type("line\n");
        heights.push_back(bar->currentHeight);
        // The limit applies to the text's content; the 14 are the 7 points kept free above and
        // below the field.
        EXPECT_LE(bar->currentHeight, CustomKeyboard::kMaxContentHeight + 14);
    }
    EXPECT_GT(heights.back(), 44);
    // Growth stopped before the end (the field scrolls instead).
    EXPECT_EQ(heights.back(), heights[heights.size() - 2]);
    kit::testing::advance(0.2);
    const auto frame = bar->mBackView->frame();
    EXPECT_NEAR(frame.size.height, bar->currentHeight, 1e-4);
    // The bar's lower edge stays where it was, on the keyboard, so each point of growth moves the
    // top up by one.
    EXPECT_NEAR(frame.origin.y, screen.height - kit::Keyboard::defaultHeight - bar->currentHeight - 64, 1e-4);
    EXPECT_NEAR(bar->mTalkBtn->center().y, bar->currentHeight / 2, 1e-4);

    bar->sendClick();
    kit::testing::advance(0.3);
    EXPECT_EQ(bar->currentHeight, 44);
    EXPECT_EQ(bar->mBackView->frame(), kit::Rect(0, restingY(), screen.width, 44));
}

TEST_F(CustomKeyboardTest, ARefusingDelegateKeepsTheKeyboardDownAndEmptiesTheField) {
    // An explicit refusal makes the text view decline focus, and a draft already in the field is
    // cleared as well.
    delegate->canEdit = false;
    bar->mTextView->setText("draft");
    EXPECT_FALSE(bar->mTextView->becomeFirstResponder());
    EXPECT_EQ(bar->mTextView->text(), "");
    EXPECT_FALSE(bar->isTop);
}

TEST_F(CustomKeyboardTest, ACoverTapAndADelegateThatDropsTheBarWhileSending) {
    raise();
    kit::testing::tapAt(window(), {160, 100}); // on the cover, above the raised bar
    // A tap on the cover both reports to the delegate and lowers the bar.
    EXPECT_EQ(delegate->taps, 1);
    EXPECT_FALSE(bar->isTop);
    kit::testing::advance(0.3);

    raise();
    type("bye");
    std::weak_ptr<CustomKeyboard> weak = bar;
    // The hook gives up the fixture's pointer in the middle of the send, so whatever the bar does
    // after calling its delegate runs on a bar that is already detached.
    delegate->onSend = [this] {
        bar->removeFromSubView();
        bar.reset();
    };
    // This pointer keeps the bar alive until sendClick has returned. Once it is released, the bar
    // must be gone, which shows that no timer, animation or view still holds it after 0.3 s.
    auto sender = weak.lock();
    sender->sendClick();
    sender.reset();
    kit::testing::advance(0.3);
    EXPECT_EQ(delegate->sent.size(), 1u);
    EXPECT_TRUE(weak.expired());
    bar = CustomKeyboard::customKeyboard(); // for TearDown
}

} // namespace
