/*
 * Checks a text view that turns emoticon codes into pictures, colours names and links, breaks the
 * text into lines and passes touches on links to a delegate. The text is analysed into runs, and
 * their ranges count characters of the analysed text, in which a code has shrunk to one character.
 * From there attributes gives a colour for each character, while layoutText gives the lines and
 * the link rectangles. The measurer uses constant character widths, so positions can be worked out
 * by hand.
 */
#include "WidgetTestSupport.h"
#include "widgets/TQRichTextView.h"

#include "kit/foundation/Text.h"
#include "kit/ui/Application.h"

namespace {

using namespace pellak;

class RecordingRichDelegate : public TQRichTextViewDelegate {
public:
    std::vector<std::string> began, ended;
    void richTextViewTouchBeginRun(TQRichTextView&, const RichTextRunPtr& run) override {
        began.push_back(run->originalText);
    }
    void richTextViewTouchEndRun(TQRichTextView&, const RichTextRunPtr& run) override {
        ended.push_back(run->originalText);
    }
};

class RichTextTest : public widgettest::WidgetTest {
protected:
    std::shared_ptr<TQRichTextView> makeView(double width, const std::string& text) {
        // Touch tests add this origin of 10, 100 to a point in the view to get a window point.
        auto view = kit::create<TQRichTextView>(kit::Rect(10, 100, width, 200));
        view->setText(text);
        view->setBackgroundColor(kit::Color::whiteColor());
        window()->addSubview(view);
        return view;
    }
};

TEST_F(RichTextTest, EmoticonAnalysisTable) {
    // The location counts characters of the analysed text. No length is listed, because an
    // emoticon has length 1 there.
    struct Run {
        std::size_t location;
        std::string picture;
    };
    struct Case {
        std::string text;
        std::string analysed;
        std::vector<Run> runs;
    };
    // A known code becomes one space that keeps the picture's place; an unknown name or an
    // unmatched bracket stays as text. In the third case the first bracket stays and the code
    // behind it still counts, hence location 1. The last case holds a zero byte, so its length is
    // given: 8 bytes for the code, then the zero byte and a bracket make 10.
    const std::vector<Case> cases = {
        {"[微笑]好", " 好", {{0, "expression_40"}}},
        {"a[微笑][爱心]", "a  ", {{1, "expression_40"}, {2, "expression_0"}}},
        {"[[微笑]", "[ ", {{1, "expression_40"}}},
        {"x[微笑", "x[微笑", {}},
        {"[不存在]", "[不存在]", {}},
        {"a]b", "a]b", {}},
        {"[自信]", " ", {{0, "expression_49"}}},
        {"", "", {}},
        {std::string("[微笑]\0[", 10), std::string(" \0[", 3), {{0, "expression_40"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<RichTextRunPtr> runs;
        EXPECT_EQ(TQRichTextEmojiRun::analyzeText(c.text, runs), c.analysed);
        ASSERT_EQ(runs.size(), c.runs.size());
        for (std::size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i]->range, kit::Range(c.runs[i].location, 1));
            EXPECT_EQ(runs[i]->originalText, c.runs[i].picture);
            EXPECT_EQ(runs[i]->type, 1);
            EXPECT_FALSE(runs[i]->isResponseTouch);
        }
    }
    EXPECT_EQ(TQRichTextEmojiRun::emojiStringArray().size(), 50u);
}

TEST_F(RichTextTest, NamesAndLinksAreColouredAndRangesClippedToTheText) {
    auto view = makeView(300, "张三回复李四五: 看 http://www.example.com/a 吧");
    view->nameString = "张三";
    view->reNameString = "李四五";
    const auto attributed = view->attributes();
    const auto name = TQRichTextView::nameColor();
    for (std::size_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        // Characters 0 and 1 are the first name and 4 to 6 the second. Only the two between them,
        // 2 and 3, stay black.
        EXPECT_EQ(attributed.colors[i], (i <= 1 || i >= 4) ? name : kit::Color::blackColor());
    }
    const auto& runs = view->richTextRunsArray();
    ASSERT_EQ(runs.size(), 2u); // the link, then the name run
    EXPECT_EQ(runs[0]->originalText, "http://www.example.com/a");
    EXPECT_TRUE(runs[0]->isResponseTouch);
    // The range counts characters and not bytes, so it can index the colours and runs directly.
    for (std::size_t i = runs[0]->range.location; i < runs[0]->range.location + runs[0]->range.length; ++i) {
        EXPECT_EQ(attributed.colors[i], kit::Color::blueColor());
        EXPECT_EQ(attributed.runs[i], runs[0]);
    }

    // Names longer than the text are cut at its end.
    view->setText("ab");
    view->nameString = "很长很长的名字";
    view->reNameString = "另一个很长的名字";
    const auto shortText = view->attributes();
    // The first name alone has 7 characters and the text only 2, so both get the name's colour and
    // the list does not grow past the text.
    EXPECT_EQ(shortText.colors, std::vector<kit::Color>(2, name));
}

TEST_F(RichTextTest, LinesBreakAtTheWidthAndEachBaselineLiesOneLineLower) {
    // Fixed measurer: CJK 12 points wide at 12 points; ascender 12, descender -2.4.
    auto view = makeView(100, "");
    std::string text;
    for (int i = 0; i < 20; ++i) {
        text += "字";
    }
    view->setText(text);
    const auto lines = view->layoutText();
    // 100 / 12 leaves room for 8 whole characters a line, so twenty split into 8, 8 and 4.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].range, kit::Range(0, 8));
    EXPECT_EQ(lines[1].range, kit::Range(8, 8));
    EXPECT_EQ(lines[2].range, kit::Range(16, 4));
    // The first baseline lies one ascender below the top. Each further one is a line height of 12
    // + 2.4 = 14.4 and a gap of 1.5 lower.
    EXPECT_DOUBLE_EQ(lines[0].baseline, 12);
    EXPECT_DOUBLE_EQ(lines[1].baseline - lines[0].baseline, 14.4 + 1.5);
    EXPECT_DOUBLE_EQ(lines[2].baseline - lines[1].baseline, 14.4 + 1.5);
    view->setText("张三回复李四：[微笑]好 http://www.example.com [爱心]");
    view->nameString = "张三";
    view->reNameString = "李四";
    widgettest::writeGallery("TQRichTextView", view);
}

TEST_F(RichTextTest, ACharacterWiderThanTheViewStillTakesALine) {
    struct Case {
        std::string text;
        std::size_t lines;
    };
    // At a width of 3 no character fits, yet a line must take at least one or the layout could
    // never move on. Each emoticon counts as one character, so three codes give 3 lines and not
    // 12.
    for (const auto& c : {Case{"你好", 2}, Case{"[微笑][微笑][微笑]", 3}, Case{"ab", 2}}) {
        SCOPED_TRACE(c.text);
        auto view = makeView(3, c.text);
        const auto lines = view->layoutText();
        ASSERT_EQ(lines.size(), c.lines);
        for (const auto& line : lines) {
            EXPECT_EQ(line.range.length, 1u);
        }
        view->removeFromSuperview();
    }
    // An emoticon is as wide as the font's full line height x 1.1.
    auto view = makeView(100, "[微笑]");
    view->layoutText();
    auto run = std::dynamic_pointer_cast<TQRichTextImageRun>(view->richTextRunsArray().front());
    ASSERT_TRUE(run);
    EXPECT_NEAR(run->pictureWidth(), 14.4 * 1.1, 1e-5);
}

TEST_F(RichTextTest, TouchesOnALinkReachTheDelegateAndNothingElseDoes) {
    auto view = makeView(300, "[微笑]张三 www.example.com");
    view->nameString = "张三";
    auto delegate = std::make_shared<RecordingRichDelegate>();
    view->delegage = delegate;
    view->layoutText();
    // The emoticon and the name get no rectangle; the only one belongs to the link.
    ASSERT_EQ(view->richTextRunRectDic().size(), 1u);
    const auto rect = view->richTextRunRectDic().front().first;
    // The link starts after the picture (15.84), two CJK characters and a space.
    EXPECT_NEAR(rect.origin.x, 14.4 * 1.1 + 24 + 6, 1e-4);
    // The link has 15 characters of 6 points each.
    EXPECT_EQ(rect.size.width, 15 * 6);

    kit::testing::tapAt(window(), {10 + rect.midX(), 100 + rect.midY()});
    EXPECT_EQ(delegate->began, std::vector<std::string>{"www.example.com"});
    EXPECT_EQ(delegate->ended, std::vector<std::string>{"www.example.com"});
    // In the view's coordinates the picture covers x 0 to 15.84 and the name 15.84 to 39.84, so 5
    // and 20 hit one each.
    kit::testing::tapAt(window(), {10 + 5, 100 + 6});  // the picture
    kit::testing::tapAt(window(), {10 + 20, 100 + 6}); // the name
    EXPECT_EQ(delegate->began.size(), 1u);
}

TEST_F(RichTextTest, HostileTextsEndAndDraw) {
    std::string huge;
    for (int i = 0; i < 3000; ++i) {
        // Every seventh part is a complete code, and of the others every eleventh opens a bracket
        // without closing it. The next closing bracket then belongs to a later code.
        huge += (i % 7 == 0) ? "[微笑]" : (i % 11 == 0 ? "[未知" : "字a");
    }
    // The second text is not valid UTF-8, and the third has opening brackets only. The explicit
    // length keeps the zero byte in the fourth from ending it early. In the last, characters
    // outside the basic plane surround a code, where counting UTF-16 units and counting code
    // points give different positions.
    const std::vector<std::string> texts = {huge, std::string("\xff\xfe[\x80]", 5), std::string(2000, '['),
                                            std::string("a\0b\n\n[爱心]\r\n", 12), "😀[微笑]😀"};
    for (const auto& text : texts) {
        auto view = makeView(120, text);
        // No exact layout is expected here: it has to come to an end, give at least one line and
        // be drawable.
        EXPECT_FALSE(view->layoutText().empty());
        EXPECT_TRUE(kit::render::snapshot(view));
        view->removeFromSuperview();
    }
}

} // namespace
