/*
 * Checks the conversion of Chinese text to pinyin at several levels: ICU transliteration with or
 * without tone marks, a single initial for a character, an upper-case section letter for a text,
 * and a joined spelling. It also covers sorting names with a Chinese collator. The character '#'
 * is the common answer where no letter applies.
 */
#include "kit/foundation/Pinyin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace kit {
namespace {

TEST(Pinyin, TransliteratesAsIcuWritesIt) {
    EXPECT_EQ(pinyin::transliterate("中国"), "zhong guo");
    EXPECT_EQ(pinyin::transliterate("中国", true), "zhōng guó");
    EXPECT_EQ(pinyin::transliterate("abc"), "abc");
    EXPECT_EQ(pinyin::transliterate(""), "");
    EXPECT_EQ(transliterate("Latin-ASCII", "été"), "ete");
    // An unknown transform name is reported as no value, not as the unchanged text.
    EXPECT_EQ(transliterate("No-Such-Transform", "x"), std::nullopt);
}

// Only Han characters get a letter, so even a Latin 'a' gives '#'. The last two cases probe the
// edges: 0x4DFF is one below U+4E00, where the unified ideographs start.
TEST(Pinyin, FirstLetterOfACharacter) {
    struct Case {
        char32_t character;
        char letter;
    } cases[] = {
        {U'张', 'z'}, {U'李', 'l'}, {U'王', 'w'}, {U'赵', 'z'}, {U'安', 'a'},  {U'一', 'y'},
        {U'a', '#'},  {U'3', '#'},  {U'，', '#'}, {U'😀', '#'},  {0x9FA7, '#'}, {0x4DFF, '#'},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pinyin::firstLetter(c.character), c.letter) << static_cast<unsigned>(c.character);
    }
}

// Only the first character decides, so "3班长" gives '#' despite the Han after the digit. Unlike
// firstLetter, plain Latin letters count and are upper-cased, but an accented one is not folded.
TEST(Pinyin, SectionLetterOfAText) {
    struct Case {
        std::string text;
        char letter;
    } cases[] = {
        {"张三", 'Z'}, {"anna", 'A'}, {"Bob", 'B'}, {"", '#'}, {"3班长", '#'}, {"《》", '#'}, {"é", '#'},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pinyin::sectionLetter(c.text), c.letter) << c.text;
    }
}

TEST(Pinyin, FullPinyinWithoutSeparators) {
    EXPECT_EQ(pinyin::fullPinyin("中国"), "zhongguo");
    EXPECT_EQ(pinyin::fullPinyin("常虫"), "changchong");
    EXPECT_EQ(pinyin::fullPinyin("张三abc李四"), "zhangsanabclisi");
    EXPECT_EQ(pinyin::fullPinyin("3班 A"), "3ban A"); // other characters stay where they are
    EXPECT_EQ(pinyin::fullPinyin("绿"), "lu");
    EXPECT_EQ(pinyin::fullPinyin("abc"), "abc");
    EXPECT_EQ(pinyin::fullPinyin(""), std::nullopt);
}

TEST(Pinyin, SafeFromSeveralThreads) {
    std::vector<std::thread> threads;
    std::vector<std::string> results(4);
    for (std::size_t t = 0; t < results.size(); ++t) {
        // The index is captured by value because the loop goes on changing it; each thread writes
        // only its own slot, so the vector needs no lock.
        threads.emplace_back([&results, t] {
            std::string out;
            for (int i = 0; i < 20; ++i) {
                out = *pinyin::fullPinyin("王五") + pinyin::firstLetter(U'赵');
            }
            results[t] = out;
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (const auto& r : results) {
        EXPECT_EQ(r, "wangwuz");
    }
}

TEST(Collator, ChineseSortsByPinyin) {
    std::vector<std::string> names{"王五", "张三", "李四", "安安", "Zoe", "bob"};
    const Collator collator("zh");
    ASSERT_TRUE(collator.isValid());
    // The collator itself serves as the less-than predicate. std::sort takes it by value, so
    // copies must order just as the original does, which the last check repeats on an explicit
    // copy.
    std::sort(names.begin(), names.end(), collator);
    // Chinese names by pinyin (Chinese collation puts Han before Latin), then Latin ignoring case.
    EXPECT_EQ(names, (std::vector<std::string>{"安安", "李四", "王五", "张三", "bob", "Zoe"}));
    EXPECT_EQ(collator.compare("张三", "张三"), 0);
    EXPECT_LT(collator.compare("a", "B"), 0);
    EXPECT_GT(collator.compare("李", "安"), 0);
    const Collator copy = collator;
    EXPECT_LT(copy.compare("安", "李"), 0);
}

} // namespace
} // namespace kit
