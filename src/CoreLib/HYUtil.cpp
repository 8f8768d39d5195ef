/*
 * Derives an index letter and a lower-case pinyin text from a name, settling the readings of 重 and
 * 长 before the converter is asked.
 */
#include "CoreLib/HYUtil.h"

#include "kit/foundation/Pinyin.h"
#include "kit/foundation/Text.h"

namespace pellak {

namespace {
constexpr char32_t kZhong = U'重';
constexpr char32_t kChang = U'长';
} // namespace

std::string HYUtil::indexStrOfString(const std::string& text) {
    const std::u32string characters = kit::text::toUtf32(text);
    if (characters.empty()) {
        return "#";
    }
    const char32_t first = characters.front();
    if (first == kZhong || first == kChang) {
        return "C";
    }
    // Within this range the code point is plain ASCII, so the cast to char loses nothing.
    if (first >= U'0' && first <= U'9') {
        return std::string(1, static_cast<char>(first));
    }
    return std::string(1, kit::pinyin::sectionLetter(kit::text::fromCodePoint(first)));
}

std::string HYUtil::pingyinStrOfString(const std::string& text) {
    // 虫 reads chong and 常 reads chang, so swapping them in forces those readings wherever the
    // characters stand, not just at the start.
    std::string read = kit::text::replaceAll(text, "重", "虫");
    read = kit::text::replaceAll(read, "长", "常");
    if (read.empty()) {
        return "#";
    }
    auto pinyin = kit::pinyin::fullPinyin(read);
    // A failed conversion gives the same "#" as an empty text.
    return pinyin ? kit::text::lowercase(*pinyin) : "#";
}

} // namespace pellak
