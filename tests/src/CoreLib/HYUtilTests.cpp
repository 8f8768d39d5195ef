/*
 * Checks how a text is reduced to a one-character index and to full pinyin, with "#" standing in
 * where there is nothing to index.
 */
#include "CoreLib/HYUtil.h"

#include "kit/testing/Fixture.h"

namespace {

using namespace pellak;

class HYUtilTest : public kit::testing::Test {};

TEST_F(HYUtilTest, IndexLetters) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // Digits index as themselves and Latin letters in upper case. A leading space, punctuation or
    // emoji gives "#", even when a letter follows.
    const Case cases[] = {
        {"重庆", "C"}, {"长沙", "C"}, {"8班", "8"}, {"0", "0"},  {"", "#"},   {"anna", "A"},
        {"Bob", "B"},  {"张三", "Z"}, {"李", "L"},  {"《", "#"}, {"😀x", "#"}, {" a", "#"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HYUtil::indexStrOfString(c.text), c.expected) << c.text;
    }
}

TEST_F(HYUtilTest, FullPinyinReadsChongAndChang) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // 重 is read chong and 长 chang whether they come first or second. Latin letters are lowered and
    // the space is kept.
    const Case cases[] = {
        {"长重", "changchong"},     {"重庆", "chongqing"}, {"长沙", "changsha"},
        {"张三ABC", "zhangsanabc"}, {"王 五", "wang wu"},  {"", "#"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HYUtil::pingyinStrOfString(c.text), c.expected) << c.text;
    }
    EXPECT_EQ(HYUtil::pingyinStrOfString("长重"), HYUtil::pingyinStrOfString("常虫"));
}

} // namespace
