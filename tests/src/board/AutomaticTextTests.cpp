// The tag layout of the discovery page: tags wrap into rows within the width, stop at the row
// limit, centre when asked, take their colours from the records, and a touched tag posts its title.

#include "CoreLib/Color+Custom.h"
#include "CoreLib/String+XTSize.h"
#include "Entity/FindMainEntity.h"
#include "board/AutomaticText.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/testing/UI.h"
#include "kit/ui/Button.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pellak {
namespace {

// Builds the records, unpacks the layout's answer and works out expected tag widths, so that the
// tests can compare whole frames without fixed text sizes.
class AutomaticTextTest : public kit::testing::UITest {
protected:
    // All records get the same readable colour; a test that needs another one changes the record
    // afterwards.
    static std::vector<std::shared_ptr<FindMainInterestEntity>> tags(const std::vector<std::string>& words) {
        std::vector<std::shared_ptr<FindMainInterestEntity>> records;
        for (const auto& word : words) {
            auto record = FindMainInterestEntity::create();
            record->keyWord = word;
            record->color = std::string("#32cbba");
            records.push_back(record);
        }
        return records;
    }
    // A layout without a button list gives an empty vector, so the tests fail on their size
    // checks.
    static std::vector<std::shared_ptr<kit::Button>> buttons(const kit::Dictionary& layout) {
        std::vector<std::shared_ptr<kit::Button>> list;
        for (const auto& item : layout[AutomaticText::kButtonListKey].array().value_or(kit::Array())) {
            list.push_back(item.objectAs<kit::Button>());
        }
        return list;
    }
    // The text's width at the tag height of 20, plus 10 points. It must follow the layout's own
    // sizing, because the frames are compared exactly.
    static double widthOf(const std::string& word) {
        return XTSize::sizeWithFontByHeight(word, font(), 20).width + 10;
    }
    // Handed to the layout and used by widthOf; with two different fonts the expected widths would
    // no longer fit.
    static kit::Font font() { return kit::Font::fontWithName("Helvetica-Bold", 13); }
};

TEST_F(AutomaticTextTest, TagsFillRowsWithinTheWidthAndStopAtTheRowLimit) {
    const std::vector<std::string> words = {"篮球",     "摄影与后期", "吉他", "围棋",
                                            "志愿服务", "读书会",     "电影"};
    const double a = widthOf(words[0]);
    const double b = widthOf(words[1]);
    const double c = widthOf(words[2]);
    // Room for the first two tags and the gaps, one point short of the third.
    const double width = 10 + a + 10 + b + 10 + c - 1;
    // Tags are 20 high, the first row starts at 40 and rows are 5 apart, so the second row starts
    // at 40 + 20 + 5 = 65. The limit of 2 rows ends the layout there.
    auto layout =
        AutomaticText::sharedInstance()->biaoQianToCell(tags(words), 20, font(), 40, 0, 5, 2, width);
    auto list = buttons(layout);
    // Stops the test here if tags are missing, since the first three are indexed below.
    ASSERT_GE(list.size(), 3u);
    EXPECT_LT(list.size(), words.size()) << "the third row is past the limit";
    EXPECT_EQ(layout[AutomaticText::kRowKey].stringValue(), "2");
    EXPECT_EQ(list[0]->frame(), kit::Rect(10, 40, a, 20));
    EXPECT_EQ(list[1]->frame(), kit::Rect(10 + a + 10, 40, b, 20));
    EXPECT_EQ(list[2]->frame(), kit::Rect(10, 40 + 25, c, 20));
    for (std::size_t j = 0; j < list.size(); ++j) {
        // The tag number is the record's place in the list. Together with the titles this shows
        // that order is kept and only tags at the end are dropped.
        EXPECT_EQ(list[j]->tag, static_cast<int>(j));
        EXPECT_EQ(list[j]->titleForState(kit::ControlStateNormal), words[j]);
        EXPECT_DOUBLE_EQ(list[j]->layer.cornerRadius, 9.5);
        EXPECT_LE(list[j]->frame().maxY(), 40 + 25 + 20) << words[j];
        EXPECT_LE(list[j]->frame().maxX(), width) << words[j];
    }

    // A tag may reach the right edge itself.
    auto exact = AutomaticText::sharedInstance()->biaoQianToCell(tags({words[0], words[1]}), 20, font(), 40,
                                                                 0, 5, 2, 10 + a + 10 + b);
    // The second tag ends exactly at the width and still stays in row one, so no margin is
    // demanded on the right.
    EXPECT_EQ(buttons(exact)[1]->frame().y(), 40);
    EXPECT_EQ(exact[AutomaticText::kRowKey].stringValue(), "1");

    // With no records there are no buttons, yet the row count is still "1", not "0".
    auto none = AutomaticText::sharedInstance()->biaoQianToCell({}, 20, font(), 40, 0, 5, 2, width);
    EXPECT_TRUE(buttons(none).empty());
    EXPECT_EQ(none[AutomaticText::kRowKey].stringValue(), "1");
}

TEST_F(AutomaticTextTest, CentredRowsHaveEqualMarginsAndAContainerHoldsItsTags) {
    const std::vector<std::string> words = {"篮球", "吉他", "摄影与后期"};
    const double a = widthOf(words[0]);
    const double b = widthOf(words[1]);
    // Two tags fit and the third is one point short, which gives a full row and a row with a
    // single tag to centre.
    const double width = 10 + a + 10 + b + 10 + widthOf(words[2]) - 1;
    auto container = kit::create<kit::View>(kit::Rect(0, 0, width, 200));
    auto layout =
        AutomaticText::sharedInstance()->biaoQianViews(tags(words), 20, font(), 0, container, 1, 5, 3);
    auto list = buttons(layout);
    ASSERT_EQ(list.size(), 3u);
    for (const auto& button : list) {
        EXPECT_EQ(button->superview(), container);
        EXPECT_DOUBLE_EQ(button->layer.cornerRadius, 3);
        EXPECT_DOUBLE_EQ(button->layer.borderWidth, 1);
        // Both margins of its row are equal.
    }
    // The first row takes a + 10 + b, so what is left of the width is shared by both sides.
    // Halving it can round, hence the small tolerance.
    EXPECT_NEAR(list[0]->frame().x(), width - list[1]->frame().maxX(), 1e-9);
    EXPECT_NEAR(list[2]->frame().x(), width - list[2]->frame().maxX(), 1e-9);
    // Centring shifts the row as a whole; the gap between its tags stays 10.
    EXPECT_DOUBLE_EQ(list[1]->frame().x() - list[0]->frame().maxX(), 10);
}

TEST_F(AutomaticTextTest, ATagTakesItsRecordsColourAndATouchPostsItsTitle) {
    auto records = tags({"篮球", "吉他"});
    // A colour that cannot be read must leave the tag clear, and not cost it its place in the
    // layout.
    records[1]->color = std::string("not a colour");
    auto list =
        buttons(AutomaticText::sharedInstance()->biaoQianToCell(records, 20, font(), 40, 0, 5, 2, 375));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->backgroundColor(), Custom::colorWithHexString(kit::Value("#32cbba")));
    EXPECT_EQ(list[1]->backgroundColor(), kit::Color::clearColor());

    std::vector<std::string> heard;
    // The observer writes to the local list by reference, so it has to be removed before the test
    // ends.
    auto token = kit::NotificationCenter::defaultCenter().addObserver(
        AutomaticText::kInterestClassNotification, nullptr, [&](const kit::Notification& note) {
            heard.push_back(note.userInfo[AutomaticText::kClickButtonKey].stringValue());
        });
    // Touches the tag with the unreadable colour, which must post its title like the others. The
    // title is checked without running the loop, so it has to arrive during this call.
    list[1]->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
    kit::NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_EQ(heard, std::vector<std::string>{"吉他"});
    EXPECT_EQ(AutomaticText::sharedInstance(), AutomaticText::sharedInstance());
}

} // namespace
} // namespace pellak
