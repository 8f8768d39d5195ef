// How goods are shown and what the publishing form accepts: prices, view counts, status texts and
// badges, the price checks and the text limits, and repeated rows of a page delivered twice.

#include "Entity/MarketEntity.h"
#include "board/BoardCommon.h"
#include "board/MarketPublicCon.h"

#include <gtest/gtest.h>

namespace pellak {
namespace {

// Runs the board's text and price helpers over tables of inputs and expected results, one loop per
// table, with no window, server or fixture. Absent and empty optionals are separate cases where a
// field is optional, because a good may come without a price, status or id. The last test works on
// whole rows instead: it wraps goods with rowOf(), thins the list in place and unwraps what is
// left with goodsIn().
TEST(BoardCommonTest, PricesAndCountsAsShown) {
    struct Case {
        std::optional<std::string> price;
        std::string shown;
    };
    // The sign goes before whole digits: "12.5" and "面议" come back unchanged, while an absent
    // price reads like an empty one, as the bare sign.
    const Case cases[] = {
        {"120", "￥120"}, {"0", "￥0"}, {"", "￥"}, {"12.5", "12.5"}, {"面议", "面议"}, {std::nullopt, "￥"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(board::priceText(c.price), c.shown) << c.price.value_or("<none>");
    }
    EXPECT_EQ(board::seeText(std::nullopt), "浏览0次");
    EXPECT_EQ(board::seeText(std::string("7")), "浏览7次");
}

TEST(BoardCommonTest, StatusCodesAndTextsMeetInOnePlace) {
    struct Case {
        std::optional<std::string> status;
        std::string text;
        std::string badge;
        bool selling;
    };
    // A status may arrive as a code or as its Chinese text, and both must give the same result. An
    // unknown one is shown as it came, with no badge, and does not count as selling.
    const Case cases[] = {
        {"selling", "在售", "market_doing", true},
        {"在售", "在售", "market_doing", true},
        {"sold", "已售出", "market_done", false},
        {"已售出", "已售出", "market_done", false},
        {"offline", "已下架", "market_close", false},
        {"已下架", "已下架", "market_close", false},
        {"stolen", "stolen", "", false},
        {std::nullopt, "", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status.value_or("<none>"));
        EXPECT_EQ(board::marketStatusText(c.status), c.text);
        EXPECT_EQ(board::judgeImage(c.status), c.badge);
        EXPECT_EQ(board::isSelling(c.status), c.selling);
    }
}

TEST(BoardCommonTest, PricesAreCheckedAndSentAsWholeNumbers) {
    struct Case {
        std::string typed;
        std::optional<std::string> refusal;
        std::optional<std::string> sent;
    };
    const std::string tooBig = "价格不能大于99999999，请重新输入";
    const std::string notWhole = "价格只能是整数，请重新输入";
    // The limit applies to the value, not the digit count: "000099999999" has twelve characters
    // but is worth 99999999. The long run of nines does not fit 64 bits and must still be refused
    // as too big. The explicit length 3 keeps the zero byte, without which the text would be a
    // plain "12".
    const Case cases[] = {
        {"", std::nullopt, std::nullopt},
        // One leading zero goes; a price of 0 is no price.
        {"0", std::nullopt, std::nullopt},
        {"000", std::nullopt, "00"},
        {"007", std::nullopt, "07"},
        {"0123", std::nullopt, "123"},
        {"99999999", std::nullopt, "99999999"},
        {"100000000", tooBig, std::nullopt},
        {"000099999999", std::nullopt, "00099999999"},
        {"99999999999999999999999", tooBig, std::nullopt},
        {"12a", notWhole, std::nullopt},
        {"12.5", notWhole, std::nullopt},
        {"-1", notWhole, std::nullopt},
        {"1 2", notWhole, std::nullopt},
        {std::string("12\0", 3), notWhole, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(priceRefusal(c.typed), c.refusal);
        // A refused text has no form to send, so only accepted ones are normalised.
        if (!c.refusal) {
            EXPECT_EQ(normalisedPrice(c.typed), c.sent);
        }
    }
}

TEST(BoardCommonTest, TextLimitsCutAtCharacterBoundaries) {
    struct Case {
        std::string text;
        std::size_t limit;
        std::string kept;
        std::size_t length;
    };
    // Lengths are UTF-16 units, not bytes: "ab😀c" is 2 + 2 + 1 = 5. A limit of 3 falls inside the
    // emoji, so "ab" is left.
    const Case cases[] = {
        {"abc", 20, "abc", 3},
        {"一二三四五", 3, "一二三", 5},
        // An emoji takes two units: it stays whole or goes whole.
        {"ab😀c", 3, "ab", 5},
        {"ab😀c", 4, "ab😀", 5},
        {"", 5, "", 0},
        {std::string(5000, 'x'), 100, std::string(100, 'x'), 5000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(board::cutToLength(c.text, c.limit), c.kept);
        EXPECT_EQ(board::utf16Length(c.text), c.length);
    }
}

TEST(BoardCommonTest, APageDeliveredTwiceAddsNothing) {
    std::vector<kit::Value> rows;
    // The empty string makes a good without an id, as does the row added after the loop. Of seven
    // rows the second "2" and "1" go, but goods without an id are not repeats of each other, which
    // leaves 3, 2, 1 and two without: five.
    for (const char* id : {"3", "2", "1", "2", "1", ""}) {
        auto goods = MarketEntity::create();
        if (*id) {
            goods->idNumber = std::string(id);
        }
        rows.push_back(board::rowOf(goods));
    }
    rows.push_back(board::rowOf(MarketEntity::create()));
    board::dropRepeatedRows(rows);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(board::goodsIn(rows[2])->idNumber, "1");
    EXPECT_FALSE(board::goodsIn(rows[3])->idNumber);
}

} // namespace
} // namespace pellak
