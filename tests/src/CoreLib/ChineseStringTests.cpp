/*
 * Checks how a list of names becomes a sectioned index. Each name is first cleaned of special
 * characters and then given a key, such as "LS" for 李四. The entries are sorted by that key, and
 * its first character names the section. ReturnSortChineseArrar gives the sorted entries,
 * IndexArray the section letters and LetterSortArray the names grouped by section; the last two
 * must agree position by position, since a caller pairs them by index.
 */
#include "CoreLib/ChineseString.h"

#include "kit/testing/Fixture.h"

#include <string>
#include <vector>

namespace {

using namespace pellak;
using Strings = std::vector<std::string>;
using Sections = std::vector<Strings>;

class ChineseStringTest : public kit::testing::Test {};

Strings indexTexts(const kit::Array& names) {
    Strings out;
    for (const auto& entry : ChineseString::ReturnSortChineseArrar(names)) {
        out.push_back(entry.pinYin);
    }
    return out;
}

TEST_F(ChineseStringTest, ChineseNamesSortBySectionsOfTheirInitials) {
    const kit::Array names{"张三", "李四", "王五"};
    const auto entries = ChineseString::ReturnSortChineseArrar(names);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].string, "李四");
    EXPECT_EQ(entries[0].pinYin, "LS");
    EXPECT_EQ(entries[1].pinYin, "WW");
    EXPECT_EQ(entries[2].pinYin, "ZS");
    EXPECT_EQ(ChineseString::IndexArray(names), Strings({"L", "W", "Z"}));
    EXPECT_EQ(ChineseString::LetterSortArray(names), Sections({{"李四"}, {"王五"}, {"张三"}}));
}

TEST_F(ChineseStringTest, EqualInitialsShareASectionInTheirGivenOrder) {
    const kit::Array names{"赵四", "李四", "张三"};
    EXPECT_EQ(ChineseString::IndexArray(names), Strings({"L", "Z"}));
    // 赵四 and 张三 both have the key ZS, so the sort must be stable: they keep the order in which
    // they were given.
    EXPECT_EQ(ChineseString::LetterSortArray(names), Sections({{"李四"}, {"赵四", "张三"}}));
}

TEST_F(ChineseStringTest, IndexTextsOfMixedNames) {
    struct Case {
        const char* name;
        const char* cleaned;
        const char* pinYin;
    };
    // A name beginning with a letter from A to Z is treated as one word, with a capital first and
    // the rest in lower case. Other names get one character for each UTF-16 unit: an initial for a
    // Chinese character and "#" for anything else, even a Latin letter, so 张a gives "Z#". The
    // emoji takes two units and gives "##".
    const Case cases[] = {
        {"bob", "bob", "Bob"},
        {"BOB", "BOB", "Bob"},
        {"bOb", "bOb", "Bob"},
        {"lucy", "lucy", "Lucy"},
        {"  王五\n", "王五", "WW"},
        {"王5", "王5", "W#"},
        {"3班", "3班", "#B"},
        {"张a", "张a", "Z#"},
        {"Tom Lee", "TomLee", "Tomlee"},
        {"Tom&Jerry", "TomJerry", "Tomjerry"},
        {"《》", "", ""},
        {"", "", ""},
        {"王¤五§¨", "王五", "WW"},
        {"curren sect uml", "currensectuml", "Currensectuml"},
        {"😀", "😀", "##"},
        {"Émile", "Émile", "#####"},
        // Bytes that are not UTF-8 become the replacement character.
        {"\xff张", "\xEF\xBF\xBD张", "#Z"},
    };
    for (const auto& c : cases) {
        const auto entries = ChineseString::ReturnSortChineseArrar(kit::Array{c.name});
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].string, c.cleaned) << c.name;
        EXPECT_EQ(entries[0].pinYin, c.pinYin) << c.name;
    }
}

TEST_F(ChineseStringTest, SpecialCharactersAreRemovedWhereverTheyStand) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // In the long Latin case each removed sign stands between two letters, so one that got through
    // would show at its place in the alphabet.
    const Case cases[] = {
        {"张,三.", "张三"},
        {"《李四》", "李四"},
        {"(王)[五]{六}【七】「八」『九』", "王五六七八九"},
        {"a~b￥c#d&e<f>g^h@i/j|k*l+m$n_o€p", "abcdefghijklmnop"},
        {"￡¤§¨￠￢￣", ""},
        {"（全角）——破折号", "全角破折号"},
        {"？、 ", ""},
        // Letters and the semicolon are not special characters.
        {"curren;sect;uml", "curren;sect;uml"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ChineseString::RemoveSpecialCharacter(c.text), c.expected) << c.text;
    }
}

TEST_F(ChineseStringTest, SectionsOrderEmptyThenHashThenCapitalsBeforeLowerCase) {
    const kit::Array names{"zhou", "张三", "Anna", "3班长", "《》", "bob"};
    EXPECT_EQ(indexTexts(names)[0], "");
    EXPECT_EQ(indexTexts(names)[1].substr(0, 1), "#");
    // Keys are compared by character code, which puts the empty key first, then "#", then the
    // capitals.
    EXPECT_EQ(ChineseString::IndexArray(names), Strings({"", "#", "A", "B", "Z"}));
    const auto sections = ChineseString::LetterSortArray(names);
    // ZS (张三) sorts before Zhou: capitals come before lower-case letters.
    EXPECT_EQ(sections, Sections({{""}, {"3班长"}, {"Anna"}, {"bob"}, {"张三", "zhou"}}));
}

TEST_F(ChineseStringTest, NamesThatAreNotTextsCountAsEmpty) {
    const kit::Array names{kit::Value::null(), 42, "王五", kit::Dictionary{{"name", "x"}}};
    // Values that are not texts are kept as empty entries rather than dropped, so the number of
    // entries still equals the number of names.
    const auto entries = ChineseString::ReturnSortChineseArrar(names);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(ChineseString::IndexArray(names), Strings({"", "W"}));
    EXPECT_EQ(ChineseString::LetterSortArray(names), Sections({{"", "", ""}, {"王五"}}));
    EXPECT_TRUE(ChineseString::IndexArray(kit::Array()).empty());
    EXPECT_TRUE(ChineseString::LetterSortArray(kit::Array()).empty());
}

TEST_F(ChineseStringTest, SectionsMatchTheIndexLetters) {
    const kit::Array names{"欧阳", "lily", "李雷", "韩梅梅", "Jim", "张伟",
                           "9号",  "《》", "王芳", "王强",   "Lucy"};
    const auto letters = ChineseString::IndexArray(names);
    const auto sections = ChineseString::LetterSortArray(names);
    const auto entries = ChineseString::ReturnSortChineseArrar(names);
    // This has to stop the test on a mismatch, because letters is read below with an index that
    // runs over sections.
    ASSERT_EQ(letters.size(), sections.size());
    // Counts through the sorted entries while the loops walk the sections, so the sections laid
    // end to end must repeat the sorted list exactly.
    std::size_t next = 0;
    for (std::size_t s = 0; s < sections.size(); ++s) {
        for (const auto& name : sections[s]) {
            ASSERT_LT(next, entries.size());
            EXPECT_EQ(entries[next].string, name);
            // For the name that cleans to nothing, substr(0, 1) of the empty key gives an empty
            // text, which matches its section letter.
            EXPECT_EQ(entries[next].pinYin.substr(0, 1), letters[s]);
            ++next;
        }
    }
    // Without this check, entries missing from the end of the sections would go unnoticed.
    EXPECT_EQ(next, entries.size());
}

} // namespace
