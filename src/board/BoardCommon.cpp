/*
 * Holds what the goods and lost-and-found boards share: display texts, the stored rights, list
 * rows and text lengths. Both kinds of record are wrapped by rowOf into rows with the same keys,
 * so dropRepeatedRows can work on either, and goodsIn or noticeIn takes the record out again.
 */
#include "board/BoardCommon.h"

#include "Entity/FindLostEntity.h"
#include "Entity/MarketEntity.h"
#include "Entity/PrivilegeVO.h"
#include "util/PellakUitlCommon.h"

#include <algorithm>
#include <set>

namespace pellak::board {

std::string priceText(const std::optional<std::string>& price) {
    if (PellakUitlCommon::trimming(price)) {
        return "￥" + price.value_or("");
    }
    return price.value_or("");
}

std::string seeText(const std::optional<std::string>& seeNumber) {
    return "浏览" + (seeNumber && !seeNumber->empty() ? *seeNumber : std::string("0")) + "次";
}

// An unknown code is returned unchanged. A status that is already a label, such as "在售", therefore
// also works in isSelling and judgeImage, which compare labels.
std::string marketStatusText(const std::optional<std::string>& status) {
    const std::string code = status.value_or("");
    if (code == "selling") {
        return "在售";
    }
    if (code == "sold") {
        return "已售出";
    }
    if (code == "offline") {
        return "已下架";
    }
    return code;
}

bool isSelling(const std::optional<std::string>& status) {
    return marketStatusText(status) == "在售";
}

std::string judgeImage(const std::optional<std::string>& status) {
    const std::string text = marketStatusText(status);
    if (text == "在售") {
        return "market_doing";
    }
    if (text == "已售出") {
        return "market_done";
    }
    if (text == "已下架") {
        return "market_close";
    }
    return "";
}

// With no stored privileges the right is 0.
std::int32_t productRight() {
    auto privilege = PrivilegeVO::stored();
    return privilege ? privilege->product : 0;
}

std::int32_t lostFoundRight() {
    auto privilege = PrivilegeVO::stored();
    return privilege ? privilege->lostfound : 0;
}

// goods must not be null: its fields are read at once. The row carries the record itself under
// "entity" for goodsIn to recover.
kit::Value rowOf(const std::shared_ptr<MarketEntity>& goods) {
    return kit::Value(kit::Dictionary{{"idNumber", kit::Value(goods->idNumber)},
                                      {"recommend", kit::Value(goods->recommend)},
                                      {"entity", kit::Value(std::static_pointer_cast<kit::Object>(goods))}});
}

kit::Value rowOf(const std::shared_ptr<FindLostEntity>& notice) {
    return kit::Value(kit::Dictionary{{"idNumber", kit::Value(notice->idNumber)},
                                      {"recommend", kit::Value(false)},
                                      {"entity", kit::Value(std::static_pointer_cast<kit::Object>(notice))}});
}

std::shared_ptr<MarketEntity> goodsIn(const kit::Value& row) {
    return row["entity"].objectAs<MarketEntity>();
}

std::shared_ptr<FindLostEntity> noticeIn(const kit::Value& row) {
    return row["entity"].objectAs<FindLostEntity>();
}

void dropRepeatedRows(std::vector<kit::Value>& rows) {
    // The first row with an id stays and later ones go: ids 7, 8, 7 leave 7, 8. The set is
    // captured by reference so that copies of the predicate share it.
    std::set<std::string> seen;
    std::erase_if(rows, [&](const kit::Value& row) {
        const std::string id = row["idNumber"].stringValue();
        // Rows without an id cannot be told apart: each one stays.
        return !id.empty() && !seen.insert(id).second;
    });
}

// Expects UTF-8 and reads each character's byte width from its lead byte. Four-byte characters
// count 2, as they take a surrogate pair in UTF-16: "a好😀" is 8 bytes and 4 units.
std::size_t utf16Length(const std::string& text) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t width = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        units += width == 4 ? 2 : 1;
        i += width;
    }
    return units;
}

std::string cutToLength(const std::string& text, std::size_t limit) {
    std::size_t units = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t width = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const std::size_t cost = width == 4 ? 2 : 1;
        // Stops before a character that would pass the limit, so none is split: "a😀" cut to 2
        // gives "a", since 1 + 2 exceeds 2. A last character whose bytes are incomplete is dropped
        // too.
        if (units + cost > limit || i + width > text.size()) {
            break;
        }
        units += cost;
        i += width;
    }
    return text.substr(0, i);
}

} // namespace pellak::board
