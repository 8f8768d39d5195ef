/*
 * Checks how a comment row composes its text, measures its height and fills its labels. A record
 * that answers somebody gets a grey prefix in front of its own text, and the height is measured
 * over both together. The same text rules feed the static measuring functions and the filled cell,
 * so the tests compare them against the same numbers: 59 points for the rest of the row plus 14.4
 * for each line.
 */
#include "WidgetTestSupport.h"
#include "widgets/CircleMessageCell.h"

#include "CoreLib/Color+XTExtention.h"
#include "Entity/CircleUserVO.h"
#include "kit/ui/AttributedString.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"

namespace {

using namespace pellak;

class HeadRecorder : public CircleMessageCellDelegate {
public:
    std::vector<std::int32_t> taps;
    void clickCommentHeadButton(std::int32_t index) override { taps.push_back(index); }
};

using CommentRowTest = widgettest::WidgetTest;

std::shared_ptr<CommentVO> comment(std::optional<std::string> text,
                                   std::optional<std::string> answered = std::nullopt) {
    auto record = CommentVO::create();
    record->nickname = "张三";
    // The record is dated three minutes back, so its relative time can be compared with that of
    // another record made the same way.
    record->setGmtWithDate(kit::Date::now().addingTimeInterval(-3 * 60));
    record->text = std::move(text);
    record->commentNickname = std::move(answered);
    return record;
}

TEST_F(CommentRowTest, AReplyStartsWithAGreyPrefixAndIsMeasuredWhole) {
    // The record is kept in a named pointer because the reference below would dangle if it were
    // bound to a temporary.
    const auto replyRecord = comment(std::string("好"), std::string("某同学"));
    const auto& reply = *replyRecord;
    EXPECT_EQ(CircleMessageCell::displayedText(reply), "回复 某同学：好");
    const auto attributed = CircleMessageCell::displayedAttributedText(reply);
    EXPECT_EQ(attributed.attributesAt(0).foregroundColor, kit::Color::lightGrayColor());
    // Indices count characters, not bytes: the prefix takes up 0 to 6, colon included, and the
    // comment's own text starts at 7.
    EXPECT_EQ(attributed.attributesAt(6).foregroundColor, kit::Color::lightGrayColor());
    EXPECT_NE(attributed.attributesAt(7).foregroundColor, kit::Color::lightGrayColor());
    EXPECT_EQ(attributed.attributesAt(7).font, kit::Font::systemFont(12));
    // One line of 12-point text (1.2 em) plus the rest of the row.
    EXPECT_NEAR(CircleMessageCell::caculateHeight(reply), 14.4 + 59, 1e-4);

    // An empty name, the literal text \"(null)\" and a name of spaces only each count as no name,
    // so no prefix appears.
    for (const std::string answered : {"", "(null)", "   "}) {
        EXPECT_EQ(CircleMessageCell::displayedText(*comment(std::string("好"), answered)), "好") << answered;
    }
    // Without text: only the prefix, or nothing at all.
    EXPECT_EQ(CircleMessageCell::displayedText(*comment(std::nullopt, std::string("某同学"))),
              "回复 某同学：");
    // With neither text nor prefix the text adds no line, and only the fixed 59 points remain.
    EXPECT_NEAR(CircleMessageCell::caculateHeight(*comment(std::nullopt)), 59, 1e-4);
    // Long texts wrap at the screen width less 66.
    EXPECT_NEAR(CircleMessageCell::caculateContentHeight(*comment(std::string(200, 'a'))),
                14.4 * std::ceil(200 * 6.0 / (window()->bounds().width() - 66)), 1e-3);
}

TEST_F(CommentRowTest, FillingTheRow) {
    auto cell = CircleMessageCell::getInstance();
    ASSERT_TRUE(cell);
    ASSERT_TRUE(cell->sperateLine);
    struct Case {
        std::int32_t sex;
        kit::Color color;
    };
    // One cell is filled three times, as a reused row would be, so each filling must replace the
    // colour left by the one before. The value 0 gets plain grey.
    for (const Case& c :
         {Case{2, *XTExtention::colorWithString(kit::Value("#F729AC"))},
          Case{1, *XTExtention::colorWithString(kit::Value("#5AA6FF"))}, Case{0, kit::Color::grayColor()}}) {
        auto row = comment(std::string("很好的活动"), std::string("某同学"));
        row->sex = std::to_string(c.sex);
        cell->setCellWithVO(*row, 12);
        EXPECT_EQ(cell->titleLabel.lock()->textColor(), c.color) << c.sex;
    }
    EXPECT_EQ(cell->orgLabel.lock()->text(), std::optional<std::string>("12楼"));
    // The record's relative time of its creation.
    EXPECT_EQ(cell->dateLabel.lock()->text(), comment(std::nullopt)->date());
    // Two missing times would also compare equal above, so this makes sure that there is one.
    EXPECT_TRUE(cell->dateLabel.lock()->text());
    EXPECT_EQ(cell->contentLabel.lock()->attributedText()->string(), "回复 某同学：很好的活动");
    // The line is the row's last point: the height of 73.4 less 1 gives 72.4, which holds only
    // while the text fits on one line.
    EXPECT_NEAR(cell->sperateLine->frame().origin.y, 14.4 + 59 - 1, 1e-4);
    EXPECT_EQ(cell->headButton.lock()->layer.cornerRadius, 20);
    cell->setFrame({0, 100, window()->bounds().width(), 14.4 + 59});
    window()->addSubview(cell);
    widgettest::writeGallery("CircleMessageCell", cell);

    cell->index = 5;
    kit::testing::tap(cell->headButton.lock()); // no delegate: nothing
    auto delegate = std::make_shared<HeadRecorder>();
    cell->delegate = delegate;
    kit::testing::tap(cell->headButton.lock());
    // The delegate receives the cell's index, not the floor number 12 it was filled with. The
    // single entry also shows that the tap made without a delegate was not delivered later.
    EXPECT_EQ(delegate->taps, std::vector<std::int32_t>{5});
}

} // namespace
