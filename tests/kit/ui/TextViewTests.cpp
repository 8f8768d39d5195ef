#include "ControlsFixture.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/TextView.h"

#include <gtest/gtest.h>

using namespace kit;

namespace {

struct Recorder : TextViewDelegate {
    std::vector<std::string> log;
    bool allowNewline = true;
    bool textViewShouldBeginEditing(TextView&) override {
        log.push_back("shouldBegin");
        return true;
    }
    void textViewDidBeginEditing(TextView&) override { log.push_back("didBegin"); }
    bool shouldChangeTextInRange(TextView&, Range range, const std::string& s) override {
        log.push_back("change " + range.description() + " " + s);
        return s != "\n" || allowNewline;
    }
    void textViewDidChange(TextView& v) override { log.push_back("didChange " + v.text()); }
    void textViewDidEndEditing(TextView&) override { log.push_back("didEnd"); }
};

class TextViewTest : public kit::testing::ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        view = kit::create<TextView>(Rect(0, 100, 120, 60));
        view->setFont(Font::systemFont(10));
        recorder = std::make_shared<Recorder>();
        view->delegate = recorder;
        window->addSubview(view);
        NotificationCenter::defaultCenter().addObserver(TextViewTextDidChangeNotification, nullptr,
                                                        [this](const Notification&) { ++notices; });
    }
    std::shared_ptr<TextView> view;
    std::shared_ptr<Recorder> recorder;
    int notices = 0;
};

TEST_F(TextViewTest, TypingGoesThroughTheDelegateAndPostsDidChange) {
    tap(view);
    EXPECT_TRUE(view->isEditing());
    EXPECT_TRUE(Keyboard::shared().isVisible());
    recorder->allowNewline = false; // the usual "return sends" pattern
    view->insertText("a😀\n");
    view->deleteBackward();
    EXPECT_EQ(view->text(), "a");
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"shouldBegin", "didBegin", "change {0, 0} a",
                                                       "didChange a", "change {1, 0} 😀", "didChange a😀",
                                                       "change {3, 0} \n", "change {1, 2} ", "didChange a"}));
    EXPECT_EQ(notices, 3);
    view->setText("set in code");
    EXPECT_EQ(notices, 3);
    view->resignFirstResponder();
    EXPECT_FALSE(view->isEditing());
    EXPECT_FALSE(Keyboard::shared().isVisible());
}

TEST_F(TextViewTest, ContentSizeFollowsTheWrappedText) {
    // 120 wide less 2 x 5 padding: 110 for text, 22 Latin characters at 10 points.
    EXPECT_EQ(view->contentSize(), Size(120, 12 + 16)); // an empty text takes one line
    view->setText("abcd efgh ijkl mnop qrst uvwx");
    EXPECT_EQ(view->textLayout().lines.size(), 2u);
    EXPECT_EQ(view->contentSize(), Size(120, 24 + 16));
    EXPECT_EQ(view->sizeThatFits({120, 0}), Size(120, 40));
}

// A text taller than the view scrolls inside it: typing keeps the caret's line in the view, a
// finger (or the desktop's wheel) dragged over it moves the text, and a drag is no tap.
TEST_F(TextViewTest, ALongTextScrollsAndKeepsTheCaretInSight) {
    tap(view);
    ASSERT_TRUE(view->isEditing());
    // Twenty lines of text in a view that shows three.
    for (int i = 0; i < 40; ++i) {
        view->insertText("abcd efgh ");
    }
    const double height = view->bounds().height();
    const double overhang = view->contentSize().height - height;
    ASSERT_GT(overhang, 100);
    auto caretShows = [&] {
        const Rect caret = view->caretRect();
        return caret.minY() >= 0 && caret.maxY() <= height;
    };
    EXPECT_TRUE(caretShows()) << view->caretRect().minY();
    EXPECT_EQ(view->contentOffset().y, overhang);
    // A line break at the end: the new, empty line shows too.
    view->insertText("\n");
    EXPECT_EQ(view->contentOffset().y, view->contentSize().height - height);
    EXPECT_TRUE(caretShows());

    // The finger pulls the text down to its start and no further, the view editing all along.
    const Point middle = view->convertPointTo(view->bounds().center(), nullptr);
    auto& app = Application::shared();
    app.sendTouch(TouchPhase::Began, middle);
    for (int step = 1; step <= 10; ++step) {
        app.sendTouch(TouchPhase::Moved, {middle.x, middle.y + 40.0 * step});
    }
    app.sendTouch(TouchPhase::Ended, {middle.x, middle.y + 400});
    EXPECT_EQ(view->contentOffset().y, 0);
    EXPECT_TRUE(view->isEditing());
    // And up again, past the end: it stops at the end.
    app.sendTouch(TouchPhase::Began, middle);
    app.sendTouch(TouchPhase::Moved, {middle.x, middle.y - 500});
    app.sendTouch(TouchPhase::Ended, {middle.x, middle.y - 500});
    EXPECT_EQ(view->contentOffset().y, view->contentSize().height - height);

    // Set from code, a shorter text leaves nothing to scroll; with scrolling off a drag moves nothing.
    view->setText("short");
    EXPECT_EQ(view->contentOffset().y, 0);
    view->setText(std::string(400, 'x'));
    view->setContentOffset({0, 1e9});
    const double end = view->contentOffset().y;
    EXPECT_EQ(end, view->contentSize().height - height);
    view->scrollEnabled = false;
    app.sendTouch(TouchPhase::Began, middle);
    app.sendTouch(TouchPhase::Moved, {middle.x, middle.y + 100});
    app.sendTouch(TouchPhase::Ended, {middle.x, middle.y + 100});
    EXPECT_EQ(view->contentOffset().y, end);
}

// A drag over a text view that is not editing scrolls it and does not begin editing.
TEST_F(TextViewTest, ADragIsNoTap) {
    view->setText(std::string(400, 'x'));
    const Point middle = view->convertPointTo(view->bounds().center(), nullptr);
    auto& app = Application::shared();
    app.sendTouch(TouchPhase::Began, middle);
    app.sendTouch(TouchPhase::Moved, {middle.x, middle.y - 30});
    app.sendTouch(TouchPhase::Ended, {middle.x, middle.y - 30});
    EXPECT_EQ(view->contentOffset().y, 30);
    EXPECT_FALSE(view->isEditing());
    tap(view);
    EXPECT_TRUE(view->isEditing());
}

} // namespace
