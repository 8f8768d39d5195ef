// The post row: heights from the text and the pictures, the picture tiles, the likers' names after
// a like or its removal, group names, and the pictures it will not load.

#include "Entity/CircleListVO.h"
#include "circle/CircleListCell.h"
#include "kit/foundation/Json.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/testing/UI.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "util/Common.h"

#include <gtest/gtest.h>

namespace pellak::testing {
namespace {

using PostRowTest = kit::testing::UITest;

// The pictures' addresses are not web addresses, so a row showing them starts no download that
// could still be under way when the test ends.
std::shared_ptr<CircleListVO> post(const std::string& type, int pictures, const std::string& text = "") {
    auto p = CircleListVO::create();
    p->type = type;
    p->text = text;
    kit::Array list;
    for (int i = 0; i < pictures; ++i) {
        list.add(kit::Value(kit::Dictionary{{"path", kit::Value("p/" + std::to_string(i) + ".png")},
                                            {"size", kit::Value("1.0K")}}));
    }
    // The row takes its pictures from this JSON text. With no pictures the field is an empty
    // array, not an absent value.
    p->info = kit::json::write(kit::Value(list));
    return p;
}

// The text is empty, so a row is 114 high plus its picture block. One picture takes 150; from two
// on, each started row of three takes 85, so 4 pictures make 2 rows and 170, and 7 make 3 rows and
// 255. Past nine nothing is added: 50 pictures are as high as 9. A post of another type gets no
// block even when it lists pictures.
TEST_F(PostRowTest, HeightsAddThePictureBlockByRows) {
    struct Case {
        const char* type;
        int pictures;
        double block;
    };
    for (const Case& c : std::vector<Case>{{"2", 0, 0},
                                           {"2", 1, 150},
                                           {"2", 2, 85},
                                           {"2", 3, 85},
                                           {"2", 4, 170},
                                           {"2", 6, 170},
                                           {"2", 7, 255},
                                           {"2", 9, 255},
                                           {"2", 50, 255},
                                           {"1", 3, 0},
                                           {"x", 3, 0}}) {
        SCOPED_TRACE(std::to_string(c.pictures) + " of type " + c.type);
        EXPECT_DOUBLE_EQ(CircleListCell::caculateCellHeight(*post(c.type, c.pictures), true), 114 + c.block);
    }
    // Outside the detail form every picture row is one strip.
    EXPECT_DOUBLE_EQ(CircleListCell::caculateCellHeight(*post("2", 7), false), 114 + 85);
}

TEST_F(PostRowTest, PinnedTextIsMeasuredWithItsPrefixAndLongTextOnlyInTheDetailForm) {
    auto pinned = post("1", 0, "置顶的话");
    pinned->settop = true;
    const double plain = CircleListCell::caculateTextHeigh(std::string("置顶的话"), true).height;
    // Without this check the height comparison below could hold with both texts measured as 0.
    EXPECT_GT(plain, 0);
    // The eight blanks belong to the measured text, because they can push its last characters onto
    // another line. Measuring the bare text would then give a row that is too low.
    EXPECT_DOUBLE_EQ(CircleListCell::caculateCellHeight(*pinned, true),
                     114 + CircleListCell::caculateTextHeigh(std::string("        置顶的话"), true).height);
    // The list form stops at 80 however long the text is, while the detail form grows with it. The
    // emoji at the end makes the text more than plain one-byte characters.
    const std::string huge = std::string(10000, 'x') + "😀";
    EXPECT_DOUBLE_EQ(CircleListCell::caculateTextHeigh(huge, false).height, 80);
    EXPECT_GT(CircleListCell::caculateTextHeigh(huge, true).height, 1000);
    // An absent text, one of white space only and the literal "(null)" all count as no text and
    // add no height.
    for (const std::optional<std::string>& blank :
         {std::optional<std::string>(), std::optional<std::string>("  \n"),
          std::optional<std::string>("(null)")}) {
        EXPECT_DOUBLE_EQ(CircleListCell::caculateTextHeigh(blank, true).height, 0);
    }
}

TEST_F(PostRowTest, TilesStandInAGridOfThreeOrInOneStrip) {
    // A picture alone gets a larger tile than one among several, so the frame depends on the count
    // as well as on the index.
    EXPECT_EQ(CirclePicScrollV::tileFrame(0, 1, true), kit::Rect(0, 0, 150, 200));
    // In the grid both steps are 85: index 3 has column 3 % 3 = 0 and row 3 / 3 = 1, which puts it
    // at x 0 and y 85. By the same rule index 8 of nine is in row 2, at y 170.
    const std::vector<kit::Rect> four = {kit::Rect(0, 0, 80, 100), kit::Rect(85, 0, 80, 100),
                                         kit::Rect(170, 0, 80, 100), kit::Rect(0, 85, 80, 100)};
    for (std::size_t i = 0; i < four.size(); ++i) {
        EXPECT_EQ(CirclePicScrollV::tileFrame(i, 4, true), four[i]);
    }
    EXPECT_EQ(CirclePicScrollV::tileFrame(8, 9, true).origin.y, 170);
    // In the strip the third tile starts at 190, not at 170 as in the grid, and y stays 0 however
    // many pictures there are.
    EXPECT_EQ(CirclePicScrollV::tileFrame(2, 3, false), kit::Rect(190, 0, 80, 100));

    auto strip = kit::create<CirclePicScrollV>(kit::Rect(0, 0, 300, 300));
    strip->setUIWithVO(post("2", 50), true);
    // The limit holds for the views too: 50 listed pictures make kMaxPictures tiles, in step with
    // the height, which stops growing at nine.
    EXPECT_EQ(strip->subviews().size(), CirclePicScrollV::kMaxPictures);
}

TEST_F(PostRowTest, OnlyWebAddressesAreLoaded) {
    for (const char* address : {"http://a/b.png", "https://a/b.jpg"}) {
        EXPECT_TRUE(CirclePicScrollV::loadable(address)) << address;
    }
    for (const char* address :
         {"file:///etc/passwd", "/home/user/a.png", "ftp://a/b", "", "javascript:x", " http://a"}) {
        EXPECT_FALSE(CirclePicScrollV::loadable(address)) << address;
    }
}

TEST_F(PostRowTest, LikersGainAndLoseExactlyTheOwnName) {
    struct Case {
        std::optional<std::string> before;
        std::optional<std::string> liked;
        std::string unliked;
    };
    // Each row feeds the same list to a like and to its removal. Names are split at "、" and
    // compared whole. A like adds the own name to an empty list or after a single name, does not
    // add it twice, and leaves a list that already has two names as it is. A removal also takes
    // the separator away, and gives an empty string, not nil, when no name is left.
    const std::vector<Case> cases = {
        {std::nullopt, "我", ""},
        {"", "我", ""},
        {"小王", "小王、我", "小王"},
        {"小王、小李", "小王、小李", "小王、小李"},
        {"我", "我", ""},
        {"小王、我、小李", "小王、我、小李", "小王、小李"},
        // Another name that merely contains the own name stays.
        {"我们、小李", "我们、小李", "我们、小李"},
        {"小王、我", "小王、我", "小王"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before.value_or("<nil>"));
        EXPECT_EQ(CircleListCell::likersAfterLike(c.before, "我"), c.liked);
        EXPECT_EQ(CircleListCell::likersAfterUnlike(c.before, "我"), c.unliked);
    }
}

TEST_F(PostRowTest, ALikeTakenBackNeverCountsBelowZero) {
    // The cell is not told who the user is; the name it takes out of the likers is the stored
    // nickName, which therefore has to match thumbsUser here.
    kit::UserDefaults::standard().setObject(kit::Value("我"), "nickName");
    auto cell = kit::create<CircleListCell>();
    auto p = post("1", 0, "文字");
    // The record contradicts itself on purpose: liked by the user, yet with a count of 0. Taking
    // the like back would give -1 without a lower limit.
    p->thumbs = 0;
    p->thumbed = 1;
    p->thumbsUser = "我";
    cell->setCellWithVO(p, 0, true);
    // The click works on the post the test still holds, so the result can be read from p. As
    // thumbed is 1, this click removes the like and the next one sets it again.
    cell->clickLikeButton();
    EXPECT_EQ(p->thumbs, 0);
    EXPECT_EQ(p->thumbed, 0);
    EXPECT_EQ(p->thumbsUser, "");
    cell->clickLikeButton();
    EXPECT_EQ(p->thumbs, 1);
    EXPECT_EQ(p->thumbed, 1);
    EXPECT_EQ(cell->likeButton->currentTitle(), "1");
}

TEST_F(PostRowTest, StylesShowTheirOneButtonAndGroupsAreNamedByNumber) {
    auto all = CircleGroupVO::create();
    all->strGroupID = "0";
    all->name = "全部";
    auto photos = CircleGroupVO::create();
    photos->strGroupID = "2";
    photos->name = "摄影";
    // groupString gets only a number, so the names have to be in the defaults first, stored as an
    // archived list of groups under this key.
    kit::UserDefaults::standard().setObject(
        kit::Value(Common::archiveCarPriceData(
            kit::Value(kit::Array({kit::Value(std::static_pointer_cast<kit::Object>(all)),
                                   kit::Value(std::static_pointer_cast<kit::Object>(photos))})))),
        "kCircleGroup");
    EXPECT_EQ(CircleListCell::groupString(std::string("2")), "摄影");
    EXPECT_EQ(CircleListCell::groupString(std::string("0")), "全部");
    // Text that is not a number is named like group 0, while a number no stored group has, such as
    // 7, gives no name at all.
    EXPECT_EQ(CircleListCell::groupString(std::string("abc")), "全部");
    EXPECT_EQ(CircleListCell::groupString(std::string("7")), std::nullopt);

    auto cell = kit::create<CircleListCell>();
    struct Case {
        int style;
        bool remove, collect, report;
    };
    // One cell goes through all four styles, as it would when a table reuses it. Each call
    // therefore has to hide the button of the style before as well as show its own.
    for (const Case& c : std::vector<Case>{{0, false, false, false},
                                           {1, true, false, false},
                                           {2, false, true, false},
                                           {3, false, false, true}}) {
        cell->setCellWithVO(post("1", 0, "x"), c.style, true);
        EXPECT_EQ(!cell->deleteButton->isHidden(), c.remove) << c.style;
        EXPECT_EQ(!cell->collectButton->isHidden(), c.collect) << c.style;
        EXPECT_EQ(!cell->reportButton->isHidden(), c.report) << c.style;
    }
}

} // namespace
} // namespace pellak::testing
