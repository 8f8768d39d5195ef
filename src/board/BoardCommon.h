#pragma once
// What the market and the lost-and-found screens share: how goods and notices are shown (prices,
// view counts, status texts and badges), the user's rights on the boards, and the list engine's
// connection to the boards' REST lists, whose rows carry the records themselves.

#include "kit/foundation/Value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pellak {

struct MarketEntity;
struct FindLostEntity;

namespace board {

inline constexpr const char* kLoadFailed = "加载数据失败";
inline constexpr const char* kNothingFound = "没有找到相应的内容";
inline constexpr const char* kEmptyInput = "输入不能为空！请重新输入";
inline constexpr const char* kDataLoading = "数据加载中...";
inline constexpr const char* kSearching = "查询中...";
inline constexpr const char* kNoRight = "您没有权限";
inline constexpr const char* kDefaultImage = "image_load_defalut";
inline constexpr const char* kErrorImage = "image_load_defalut2";
inline constexpr const char* kListBackground = "#f0eff5";

// "￥<price>" for a price of decimal digits only (or empty), otherwise the price as it is.
std::string priceText(const std::optional<std::string>& price);
// "浏览<n>次", with 0 when the count is missing.
std::string seeText(const std::optional<std::string>& seeNumber);

// The one place where the server's status codes of goods become the texts shown ("selling" 在售,
// "sold" 已售出, "offline" 已下架); a text already shown passes unchanged, anything else as it is.
std::string marketStatusText(const std::optional<std::string>& status);
// Whether the status (code or text) is "on sale".
bool isSelling(const std::optional<std::string>& status);
// The badge of a status text: "market_doing", "market_done", "market_close", or "" for none.
std::string judgeImage(const std::optional<std::string>& status);

// The user's board rights from the stored privilege record (0 when none is stored).
std::int32_t productRight();
std::int32_t lostFoundRight();

// A list row holding a record: {"idNumber", "recommend", "entity"}.
kit::Value rowOf(const std::shared_ptr<MarketEntity>& goods);
kit::Value rowOf(const std::shared_ptr<FindLostEntity>& notice);
std::shared_ptr<MarketEntity> goodsIn(const kit::Value& row);
std::shared_ptr<FindLostEntity> noticeIn(const kit::Value& row);
// Drops rows whose id is already listed earlier (a page delivered twice adds nothing).
void dropRepeatedRows(std::vector<kit::Value>& rows);

// Cuts a text to at most `limit` characters (UTF-16 units, never splitting a character).
std::string cutToLength(const std::string& text, std::size_t limit);
// The length of a text in UTF-16 units.
std::size_t utf16Length(const std::string& text);

} // namespace board
} // namespace pellak
