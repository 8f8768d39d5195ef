// The comment cell: a notice's reply line (its prefix coloured, its height measured without the
// blank the row shows), the line naming what was answered, the sender's sex, the head taps, the
// post layout with its inset, and the third layout in the post layout's views.

#include "CoreLib/Color+Custom.h"
#include "Entity/CircleListVO.h"
#include "Entity/PushMessageVO.h"
#include "circle/CircleListCell.h"
#include "circle/CommentCell.h"
#include "circle/MinePublicVO.h"
#include "circle/PraiseController.h"
#include "kit/foundation/Json.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/graphics/Image.h"
#include "kit/testing/UI.h"
#include "kit/ui/AttributedString.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TableView.h"

#include <gtest/gtest.h>

namespace pellak::testing {
namespace {

using CommentCellTest = kit::testing::UITest;

// Writes each call into one list, so a test can check which callback came, how often and in what
// order. The names tell a post's head from a notice's, which the cell has to keep apart.
struct Heard : CommentCellDelegate {
    std::vector<std::string> calls;
    void clickDeleteButtonComment(const std::shared_ptr<CircleListVO>&) override {
        calls.push_back("delete");
    }
    void clickHuiFuButton(const std::shared_ptr<PushMessageVO>&) override { calls.push_back("reply"); }
    void clickMyCommentHeadButton(const std::shared_ptr<CircleListVO>&) override {
        calls.push_back("post head");
    }
    void clickMyCommentHeadButton2(const std::shared_ptr<PushMessageVO>&) override {
        calls.push_back("notice head");
    }
};

// Both commentTitle and contenttitle are filled, with different texts, so a test can see which one
// a row quotes. Type "1" is a reply to a comment and type "0" a comment on a post.
std::shared_ptr<PushMessageVO> commentNotice(const std::string& type, const std::string& sex = "1") {
    auto n = PushMessageVO::create();
    n->messagetype = type;
    n->sendnickname = "一鸣";
    n->sendsex = sex;
    n->sendtitle = "好的";
    n->commentUserNickName = "小王";
    n->commentTitle = "还能便宜点吗？";
    n->contenttitle = "九成新山地自行车";
    n->sendgmtCreate = "2026-12-08 11:20:00";
    return n;
}

kit::Color colorAt(const kit::AttributedString& text, const std::string& part) {
    // The colour is read at the first character of the first match. A part without a colour gives
    // clear, which equals none of the expected colours.
    const auto at = kit::text::rangeOf(text.string(), part);
    return text.attributesAt(at.location).foregroundColor.value_or(kit::Color::clearColor());
}

TEST_F(CommentCellTest, AReplyNoticeNamesWhomItAnswersInBlueAndIsMeasuredWithoutTheBlank) {
    auto cell = kit::create<CommentCell>(CommentCell::Kind::Notice);
    cell->setCellWithVO2(commentNotice("1"), true);
    const auto& line = cell->sendTitleLable->attributedText();
    ASSERT_TRUE(line);
    EXPECT_EQ(line->string(), "回复 小王:好的");
    EXPECT_EQ(colorAt(*line, "回复 "), Custom::colorWithHexString(kit::Value("#333333")));
    EXPECT_EQ(colorAt(*line, "小王"), Custom::colorWithHexString(kit::Value("#007AFF")));
    EXPECT_EQ(colorAt(*line, "好的"), Custom::colorWithHexString(kit::Value("#333333")));
    // The name ends after 2 + 1 + 2 = 5 units, so index 5 is the colon. It lies between two
    // coloured parts and has no colour of its own.
    EXPECT_FALSE(line->attributesAt(kit::text::length16("回复 小王")).foregroundColor) << "the colon";
    EXPECT_EQ(cell->userContentLable->text(), "  回复我的评论:还能便宜点吗？");

    auto comment = commentNotice("0");
    // The same cell now takes a comment. The line is then the bare text without the prefix, and
    // the quoted line names the post, not the user's comment.
    cell->setCellWithVO2(comment, true);
    EXPECT_EQ(cell->sendTitleLable->text(), "好的");
    EXPECT_EQ(cell->userContentLable->text(), "  评论我的校园圈:九成新山地自行车");

    // A text that fills its line exactly without the blank after "回复" takes a second line with
    // it: the row is as high as one line.
    const double width = kit::Screen::main().bounds().width() - 20;
    auto reply = commentNotice("1");
    std::string text;
    // Where a line breaks depends on the font, so the text is searched for and not fixed. Each try
    // adds one wide character, and the "a" gives a step in between. The first text whose height
    // differs with and without the blank is taken.
    for (int n = 0; n < 80 && text.empty(); ++n) {
        for (const char* end : {"", "a"}) {
            std::string candidate;
            for (int i = 0; i < n; ++i) {
                candidate += "字";
            }
            candidate += end;
            if (text.empty() && CommentCell::caculateTextHeigh("回复 小王:" + candidate, width) !=
                                    CommentCell::caculateTextHeigh("回复小王:" + candidate, width)) {
                text = candidate;
            }
        }
    }
    // Without such a text both ways of measuring would give the same height, and the check below
    // could not tell them apart.
    ASSERT_FALSE(text.empty()) << "no text whose lines the blank changes";
    reply->sendtitle = text;
    // The row must use the height without the blank, plus 135 for everything else. The comment
    // further down has no prefix, so its text is measured alone.
    EXPECT_EQ(CommentCell::caculateCellHeight2(*reply, false),
              CommentCell::caculateTextHeigh("回复小王:" + text, width) + 135);
    comment->sendtitle = text;
    EXPECT_EQ(CommentCell::caculateCellHeight2(*comment, true),
              CommentCell::caculateTextHeigh(text, width) + 135);
}

TEST_F(CommentCellTest, TheSendersSexShowsItsIconAndColourAndAnUnknownOneNeither) {
    struct Case {
        const char* sex;
        const char* icon;
        const char* color;
    };
    // A null icon means that the icon view must be hidden. The two known values come first, so the
    // unknown ones meet a cell that still has an icon and a colour to clear.
    const Case cases[] = {
        {"2", CommentCell::kWomanIcon, CommentCell::kWomanColor},
        {"1", CommentCell::kManIcon, CommentCell::kManColor},
        {"0", nullptr, CommentCell::kNameColor},
        {"", nullptr, CommentCell::kNameColor},
    };
    // One cell for all, as a table reuses it: nothing of an earlier sender stays.
    auto cell = kit::create<CommentCell>(CommentCell::Kind::Notice);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sex);
        cell->setCellWithVO2(commentNotice("0", c.sex), true);
        EXPECT_EQ(cell->sexImage2->isHidden(), c.icon == nullptr);
        // Only a visible icon is compared. What a hidden view still holds does not matter.
        if (c.icon) {
            EXPECT_EQ(cell->sexImage2->image(), kit::Image::named(c.icon));
        }
        EXPECT_EQ(cell->nameButton2->currentTitleColor(), Custom::colorWithHexString(kit::Value(c.color)));
        EXPECT_EQ(cell->nameButton2->currentTitle(), "一鸣");
        EXPECT_FALSE(cell->huifuButton2->isHidden());
        EXPECT_TRUE(cell->deleteButton2->isHidden());
        EXPECT_TRUE(cell->huifuUserButton->isHidden());
    }
}

TEST_F(CommentCellTest, TheHeadsTellTheirDelegateWhichRecordTheyHold) {
    auto heard = std::make_shared<Heard>();
    auto second = kit::create<CommentCell>(CommentCell::Kind::Notice);
    second->delegate = heard;
    second->setCellWithVO2(commentNotice("0"), true);
    // Sending the touch through the button also checks that the button is connected to its
    // handler, which a direct call of the handler would not.
    second->headerButton2->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
    second->huifuButton2->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
    // A cell that once held a post answers the second head with that post.
    second->currentVO1 = CircleListVO::create();
    // The cell now holds a notice and a post. The post goes first, so the same head that reported
    // "notice head" before reports "post head".
    second->clickHeaderButton2();
    EXPECT_EQ(heard->calls, (std::vector<std::string>{"notice head", "reply", "post head"}));

    heard->calls.clear();
    auto first = kit::create<CommentCell>(CommentCell::Kind::Inset);
    first->delegate = heard;
    auto post = CircleListVO::create();
    post->commentText = "五点四十左右，刚好日落";
    post->text = "图书馆五楼的晚霞";
    // Names under .invalid are reserved and do not resolve, so no picture can arrive from there.
    post->header = "http://example.invalid/h.png";
    first->setCellWithVO1(post, true);
    first->headerButton1->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
    EXPECT_EQ(heard->calls, (std::vector<std::string>{"post head"}));
    // No reply and no delete in the post layout.
    EXPECT_TRUE(first->huifuButton1->isHidden());
    EXPECT_TRUE(first->deleteButton1->isHidden());
    // The post is kept in two fields, and both must point to the very object passed in, since a
    // head tap hands a record to the delegate.
    EXPECT_EQ(first->currentVO1, post);
    EXPECT_EQ(first->mineVO, post);
}

TEST_F(CommentCellTest, ThePostLayoutShowsTheOwnCommentOverThePostAndTheThirdLayoutANoticeInItsViews) {
    // In this layout the comment is the user's own, so the name and sex above it come from the
    // defaults and not from the post.
    auto& defaults = kit::UserDefaults::standard();
    defaults.setObject(kit::Value("小雨"), "nickName");
    // "5" is neither of the known values "1" and "2", so it takes the path for an unknown sex.
    defaults.setObject(kit::Value("5"), "sex");
    auto cell = kit::create<CommentCell>(CommentCell::Kind::Inset);
    auto post = CircleListVO::create();
    post->commentText = "羡慕";
    post->text = "清晨的操场";
    cell->setCellWithVO1(post, true);
    EXPECT_EQ(cell->nameButton1->currentTitle(), "小雨");
    // Without a known sex the own name takes his colour and shows no icon.
    EXPECT_TRUE(cell->sexImage1->isHidden());
    EXPECT_EQ(cell->nameButton1->currentTitleColor(), Custom::colorWithHexString(kit::Value("#5AA6FF")));
    EXPECT_EQ(cell->contentLable1->text(), "羡慕");
    EXPECT_EQ(cell->activeContentLable1->text(), "清晨的操场");
    // The post carries no name of its author, so the row shows this stand-by text in place of an
    // empty label.
    EXPECT_EQ(cell->activeNameLable1->text(), "某同学");
    // Only the comment is measured, across the screen less 20. The post quoted below it lies
    // within the fixed 180, so a longer post does not make the row higher.
    EXPECT_EQ(CommentCell::caculateCellHeight1(*post, false),
              CommentCell::caculateTextHeigh("羡慕", kit::Screen::main().bounds().width() - 20) + 180);

    // The notice goes into the cell that just showed a post. The icon and the reply button, both
    // hidden for the post, have to come back.
    auto shown = commentNotice("0", "2");
    shown->contentnickname = "一鸣";
    cell->setCellWithVO3(shown, false);
    EXPECT_EQ(cell->nameButton1->currentTitle(), "一鸣");
    EXPECT_EQ(cell->timeLable1->text(), "2026-12-08 11:20:00");
    EXPECT_EQ(cell->contentLable1->text(), "好的");
    // The two texts keep their places: what the sender wrote stands on top and the post it is
    // about below, as with the own comment before.
    EXPECT_EQ(cell->activeContentLable1->text(), "九成新山地自行车");
    EXPECT_EQ(cell->activeNameLable1->text(), "一鸣");
    EXPECT_FALSE(cell->huifuButton1->isHidden());
    EXPECT_FALSE(cell->sexImage1->isHidden());
    EXPECT_DOUBLE_EQ(cell->backView1->layer.borderWidth, 0.5);
    EXPECT_EQ(CommentCell::caculateCellHeight3(*shown, true),
              CommentCell::caculateTextHeigh("好的", kit::Screen::main().bounds().width() - 20) + 180);
    // The second cell's views are not in the first.
    cell->setCellWithVO2(shown, true);
    EXPECT_FALSE(cell->backView2);
}

TEST_F(CommentCellTest, AnOlderOwnPostRecordBecomesACirclePostWithItsCarriedFieldsOnly) {
    // The record's names and kinds differ from the post's: "circled" becomes circleId,
    // "thumbedUser" becomes thumbsUser, and the number 3 in "comments" becomes the text "3".
    const auto mine = MinePublicVO::fromDictionary(kit::json::parse(R"({
        "circled": "42", "collected": 1, "comments": 3, "gmtCreate": "2026-12-10 17:42:10",
        "schoolId": "10", "text": "晚霞", "thumbed": 1, "thumbs": 7, "thumbedUser": "一鸣、晓婷",
        "type": "2", "userId": "1", "info": "[]", "header": "h.png", "groupId": "3", "sex": "2",
        "commentText": "好看"})"));
    ASSERT_TRUE(mine);
    const auto post = MinePublicToCircleListVO::mineVOToCircleVO(*mine);
    EXPECT_EQ(post->circleId, "42");
    EXPECT_EQ(post->collected, 1);
    EXPECT_EQ(post->comments, "3");
    EXPECT_EQ(post->gmtCreate, "2026-12-10 17:42:10");
    EXPECT_EQ(post->schoolId, "10");
    EXPECT_EQ(post->text, "晚霞");
    EXPECT_EQ(post->thumbed, 1);
    EXPECT_EQ(post->thumbs, 7);
    EXPECT_EQ(post->thumbsUser, "一鸣、晓婷");
    EXPECT_EQ(post->type, "2");
    EXPECT_EQ(post->userId, "1");
    // All five are filled in the record above, so finding them unset shows that the conversion
    // leaves them out and not that they were missing. A screen that needs them cannot rely on a
    // converted post.
    for (const auto* left : {&post->info, &post->header, &post->groupId, &post->sex, &post->commentText}) {
        EXPECT_FALSE(*left);
    }
}

TEST_F(CommentCellTest, ACellATableMakesByItsReuseNameBuildsTheViewsOfThatKind) {
    struct Case {
        const char* identifier;
        CommentCell::Kind kind;
    };
    // A table creates the cell knowing only its reuse name, so the kind has to be worked out from
    // that name. A name the cell does not know gives the Inset kind.
    const Case cases[] = {{CommentCell::kIdentifier1, CommentCell::Kind::Inset},
                          {CommentCell::kIdentifier2, CommentCell::Kind::Notice},
                          {"SomeOtherCell", CommentCell::Kind::Inset}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identifier);
        auto table = kit::create<kit::TableView>(kit::Rect(0, 0, 320, 480));
        table->registerClass<CommentCell>(c.identifier);
        auto cell =
            std::dynamic_pointer_cast<CommentCell>(table->dequeueReusableCellWithIdentifier(c.identifier));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->kind(), c.kind);
        EXPECT_EQ(cell->reuseIdentifier(), c.identifier);
        const bool notice = c.kind == CommentCell::Kind::Notice;
        // Each kind has only its own views and leaves the other's null, so code that touches a
        // view has to know the kind or check for null first.
        EXPECT_EQ(cell->backView1 != nullptr, !notice);
        EXPECT_EQ(cell->backView2 != nullptr, notice);
        EXPECT_EQ(cell->huifuButton2 != nullptr, notice);
    }
}

TEST_F(CommentCellTest, TheOlderLikersScreenCountsBesideItsBackArrowAndRowsEachPerson) {
    auto praise = kit::create<PraiseController>();
    // The number is given before the screen is shown. It is independent of the list: the title
    // says 5 while there are no rows, and still would with the two people added below.
    praise->number = 5;
    show(kit::create<kit::NavigationController>(praise));
    const auto items = praise->navigationItem()->leftBarButtonItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_TRUE(items[0]->image());
    EXPECT_EQ(items[1]->title(), "有5人觉得很赞");
    // Without any people set the table must answer 0 rows, as it asks before a list has arrived.
    EXPECT_EQ(praise->tableview->numberOfRowsInSection(0), 0u);
    praise->peopleArray =
        std::vector<std::shared_ptr<CircleUserVO>>{CircleUserVO::create(), CircleUserVO::create()};
    praise->tableview->reloadData();
    EXPECT_EQ(praise->tableview->numberOfRowsInSection(0), 2u);
    // The controller is asked directly, so the row is built whether or not the table has laid it
    // out on the screen.
    auto cell = std::dynamic_pointer_cast<PariseCell>(
        praise->cellForRowAtIndexPath(*praise->tableview, kit::IndexPath(0, 0)));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->reuseIdentifier(), "PariseCell");
    EXPECT_EQ(cell->selectionStyle, kit::TableViewCellSelectionStyle::None);
    EXPECT_TRUE(cell->headButton->layer.masksToBounds);

    EXPECT_EQ(CircleListCell::getInstance()->reuseIdentifier(), "CircleListCell");
}

} // namespace
} // namespace pellak::testing
