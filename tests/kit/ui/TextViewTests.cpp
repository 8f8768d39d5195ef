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
    view->setEditable(false); // ends editing
    EXPECT_FALSE(view->isEditing());
    EXPECT_FALSE(Keyboard::shared().isVisible());
    EXPECT_FALSE(view->becomeFirstResponder());
}

TEST_F(TextViewTest, ContentSizeFollowsTheWrappedText) {
    // 120 wide less 2 x 5 padding: 110 for text, 22 Latin characters at 10 points.
    EXPECT_EQ(view->contentSize(), Size(120, 12 + 16)); // an empty text takes one line
    view->setText("abcd efgh ijkl mnop qrst uvwx");
    EXPECT_EQ(view->textLayout().lines.size(), 2u);
    EXPECT_EQ(view->contentSize(), Size(120, 24 + 16));
    EXPECT_EQ(view->sizeThatFits({120, 0}), Size(120, 40));
}

} // namespace
