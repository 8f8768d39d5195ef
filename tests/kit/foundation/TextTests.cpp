/*
 * Checks the text helpers, which keep strings in UTF-8 but count, cut and search them in UTF-16
 * units. Most tests run a table of inputs and expected results, with extra rows for ill-formed
 * bytes, empty parts and positions past the end. Where a function has an inverse, the two are run
 * one after the other to get the input back. Case mapping and character sets are also compared
 * with ICU over the ASCII range.
 */
#include "kit/foundation/Text.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <random>
#include <string>
#include <vector>

namespace kit::text {
namespace {

using namespace std::string_literals;

// "😀" is U+1F600: four UTF-8 bytes, a surrogate pair in UTF-16.
const std::string kEmoji = "\xF0\x9F\x98\x80";

// Each text is measured by length16 and again by the size of its real conversion, so the two must
// agree even on bad bytes. For "a", the emoji and "中" the sum is 1 + 2 + 1 = 4.
TEST(TextLength, CountsUtf16Units) {
    struct Case {
        std::string text;
        std::size_t units;
    } cases[] = {
        {"", 0},
        {"abc", 3},
        {"中国", 2},
        {"é", 1},
        {kEmoji, 2},
        {"a" + kEmoji + "中", 4},
        {"👨‍👩‍👧", 8}, // a family: three emoji joined by two zero-width joiners
        {"\xFF", 1},               // a stray byte reads as one replacement character
        {"a\xE4\xB8", 2},          // a cut-off sequence: one replacement character
        {"\xC0\xAF", 2},           // an overlong form: two bad bytes
        {"\xED\xA0\x80", 3},       // an encoded surrogate: three bad bytes
        {std::string("a\0b", 3), 3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(length16(c.text), c.units) << c.text;
        EXPECT_EQ(toUtf16(c.text).size(), c.units) << c.text;
    }
}

TEST(TextLength, ValidatesUtf8) {
    EXPECT_TRUE(isValidUtf8("中国" + kEmoji));
    EXPECT_TRUE(isValidUtf8(""));
    // F4 90 80 80 would encode U+110000, one past the last code point, and 80 is a continuation
    // byte with no lead byte before it.
    for (std::string bad : {"\xFF", "a\xE4\xB8", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\x80"}) {
        EXPECT_FALSE(isValidUtf8(bad));
    }
}

TEST(TextUtf16, RoundTripsAndReplacesLoneSurrogates) {
    const std::string text = "a中" + kEmoji + "z";
    EXPECT_EQ(fromUtf16(toUtf16(text)), text);
    EXPECT_EQ(fromUtf16(u"\xD83D"), "\xEF\xBF\xBD");
    EXPECT_EQ(fromUtf16(u"a\xDE00"), "a\xEF\xBF\xBD");
    EXPECT_EQ(toUtf32("a" + kEmoji), (std::u32string{U'a', U'\U0001F600'}));
    EXPECT_EQ(fromCodePoint(0x4E2D), "中");
    EXPECT_EQ(fromCodePoint(0xD800), "\xEF\xBF\xBD");
}

// Start and end are each moved back to the start of a character. For {2, 1} the range runs from
// unit 2 to 3: the start moves back to 1 and the end stays, which gives the whole emoji. For {2,
// 0} both ends move to 1, so the result is empty.
TEST(TextSubstring, CutsByUtf16UnitsAndNeverInsideACharacter) {
    const std::string text = "a" + kEmoji + "中b"; // units: a=0, 😀=1..2, 中=3, b=4
    struct Case {
        std::size_t location;
        std::size_t length;
        std::string expected;
    } cases[] = {
        {0, 1, "a"},
        {1, 2, kEmoji},
        {0, 3, "a" + kEmoji},
        {3, 1, "中"},
        {3, 100, "中b"},              // length clamped
        {5, 1, ""},                   // at the end
        {99, 3, ""},                  // past the end
        {0, std::string::npos, text}, // to the end
        {2, 1, kEmoji},               // start inside the pair moves back to its start
        {0, 2, "a"},                  // end inside the pair moves back too
        {2, 0, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(substr16(text, c.location, c.length), c.expected) << c.location << "," << c.length;
    }
    EXPECT_EQ(substringFrom16(text, 3), "中b");
    EXPECT_EQ(substringTo16(text, 3), "a" + kEmoji);
    // Cutting at the same point always puts the halves back together.
    for (std::size_t cut = 0; cut <= 6; ++cut) {
        // A cut at 2 falls inside the pair, and both halves must move it to 1 or the emoji would
        // be lost or doubled. A cut at 6 lies past the five units and is clamped.
        EXPECT_EQ(substringTo16(text, cut) + substringFrom16(text, cut), text) << cut;
    }
}

// A position inside a character goes back to its start in both directions: unit 2 gives byte 1,
// byte 3 gives unit 1, and byte 6, inside "中", gives unit 3. Positions past the end give the full
// size, 9 bytes or 5 units.
TEST(TextOffsets, ConvertBetweenBytesAndUnits) {
    const std::string text = "a" + kEmoji + "中b"; // bytes: a=0, 😀=1..4, 中=5..7, b=8
    struct Case {
        std::size_t units;
        std::size_t bytes;
    } toBytes[] = {{0, 0}, {1, 1}, {2, 1}, {3, 5}, {4, 8}, {5, 9}, {50, 9}};
    for (const auto& c : toBytes) {
        EXPECT_EQ(byteOffset(text, c.units), c.bytes) << c.units;
    }
    struct Back {
        std::size_t bytes;
        std::size_t units;
    } toUnits[] = {{0, 0}, {1, 1}, {3, 1}, {5, 3}, {6, 3}, {8, 4}, {9, 5}, {100, 5}};
    for (const auto& c : toUnits) {
        EXPECT_EQ(offset16(text, c.bytes), c.units) << c.bytes;
    }
    // Ranges are a location and a length, so both ends are converted and then subtracted. Units 1
    // to 4 are bytes 1 to 8, a length of 7.
    EXPECT_EQ(byteRange(text, Range(1, 3)), Range(1, 7));
    // Bytes 5 to 9 are units 3 to 5, a length of 2.
    EXPECT_EQ(range16(text, Range(5, 4)), Range(3, 2));
    // A length of notFound reaches to the end of the text: unit 4 is byte 8, and one byte is left.
    EXPECT_EQ(byteRange(text, Range(4, Range::notFound)), Range(8, 1));
}

// An ill-formed piece counts as one unit, but cutting it out gives back its own bytes and not a
// replacement character. The cut-off E4 B8 is therefore a single unit of two bytes.
TEST(TextSubstring, IsSafeOnBadUtf8) {
    const std::string text = "a\xFF\xE4\xB8z"; // a, bad byte, cut-off sequence, z
    EXPECT_EQ(length16(text), 4u);
    EXPECT_EQ(substr16(text, 1, 1), "\xFF");
    EXPECT_EQ(substr16(text, 2, 1), "\xE4\xB8");
    EXPECT_EQ(substr16(text, 3, 5), "z");
}

TEST(TextReplace, ReplacesAUtf16Range) {
    const std::string text = "a" + kEmoji + "中b";
    EXPECT_EQ(replace16(text, Range(1, 2), "X"), "aX中b");
    EXPECT_EQ(replace16(text, Range(5, 0), "!"), text + "!");
    // The range is clamped to the text, so a length of 100 replaces all of it.
    EXPECT_EQ(replace16(text, Range(0, 100), ""), "");
    // A location past the end is clamped to the end, and the replacement is appended.
    EXPECT_EQ(replace16(text, Range(40, 2), "?"), text + "?");
}

TEST(TextSearch, PrefixContainsAndEmptyParts) {
    EXPECT_TRUE(hasPrefix("http://x", "http://"));
    EXPECT_FALSE(hasPrefix("http", "http://"));
    EXPECT_TRUE(contains("张三丰", "三"));
    EXPECT_FALSE(contains("abc", "B"));
    // An empty part is never found, as on the phone.
    EXPECT_FALSE(hasPrefix("abc", ""));
    EXPECT_FALSE(contains("abc", ""));
    EXPECT_FALSE(rangeOf("abc", "").found());

    // The position is in UTF-16 units: two for the emoji and four for "user" make 6, where a byte
    // count would give 8.
    EXPECT_EQ(rangeOf(kEmoji + "user@host", "@"), Range(6, 1));
    EXPECT_EQ(rangeOf("abc", "x"), Range::none());
    EXPECT_EQ(rangeOf("abc", "x").location, Range::notFound);
}

// A text with n separators gives n + 1 pieces, so ",a,,b," with four commas gives five, and an
// empty text gives one empty piece. An empty separator splits nothing.
TEST(TextSplit, KeepsEmptyPiecesAndJoinsBack) {
    struct Case {
        std::string text;
        std::string separator;
        std::vector<std::string> parts;
    } cases[] = {
        {"a,b,c", ",", {"a", "b", "c"}},
        {",a,,b,", ",", {"", "a", "", "b", ""}},
        {"", ",", {""}},
        {"abc", "", {"abc"}},
        {"type=1&&data=2", "&&", {"type=1", "data=2"}},
        {"张三|李四", "|", {"张三", "李四"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(componentsSeparatedBy(c.text, c.separator), c.parts) << c.text;
        if (!c.separator.empty()) {
            EXPECT_EQ(joined(c.parts, c.separator), c.text);
        }
    }
}

TEST(TextReplaceAll, ReplacesLeftToRightWithoutRescanning) {
    EXPECT_EQ(replaceAll("a b c", " ", ""), "abc");
    // The first two letters become "b" and the search goes on behind them, where the single "a"
    // left over no longer matches.
    EXPECT_EQ(replaceAll("aaa", "aa", "b"), "ba");
    // Inserted text is not searched again; otherwise a replacement that contains the searched part
    // would never come to an end.
    EXPECT_EQ(replaceAll("aa", "a", "aa"), "aaaa");
    EXPECT_EQ(replaceAll("长重长", "长", "常"), "常重常");
    EXPECT_EQ(replaceAll("abc", "", "x"), "abc");
    // An absent text and an empty one give different results.
    EXPECT_EQ(describe(std::nullopt), "(null)");
    EXPECT_EQ(describe(std::string()), "");
    EXPECT_EQ(describe(std::string("x")), "x");
}

TEST(TextCase, MapsUnicodeAndFoldsForComparison) {
    EXPECT_EQ(lowercase("ÀBC Straße"), "àbc straße");
    // The mapping can change the length: "ß" becomes the two letters "SS".
    EXPECT_EQ(uppercase("straße ı"), "STRASSE I");
    EXPECT_EQ(uppercase("中文abc"), "中文ABC");
    EXPECT_EQ(lowercase("I"), "i"); // root, never Turkish
    EXPECT_TRUE(equalsIgnoringCase("JPG", "jpg"));
    // Comparison folds both sides, and "ß" folds to "ss", so texts of different lengths can be
    // equal.
    EXPECT_TRUE(equalsIgnoringCase("STRASSE", "straße"));
    EXPECT_FALSE(equalsIgnoringCase("png", "jpg"));
}

// Each character is tested against the set and against its inverse, which must give the opposite
// answer. The s suffix keeps the length of the literals; without it the leading U+0000 of the
// control characters would end the string. U+200B counts as a control character and not as
// whitespace, and the combining accent U+0301 counts as a letter.
TEST(CharacterSets, HoldTheirCategories) {
    struct Case {
        const char* name;
        CharacterSet set;
        std::u32string in;
        std::u32string out;
    } cases[] = {
        {"whitespace", CharacterSet::whitespace(), U" \t\u00A0\u3000\u2003"s, U"\n\r\u2028a\u200B"s},
        {"whitespaceAndNewline", CharacterSet::whitespaceAndNewline(),
         U" \t\n\r\v\f\u0085\u2028\u2029\u3000"s, U"a\u200B"s},
        {"controlCharacters", CharacterSet::controlCharacters(),
         U"\u0000\u0001\u0010\u001F\u007F\u200B\uFEFF"s, U" a\u3000"s},
        {"decimalDigits", CharacterSet::decimalDigits(), U"09\u0660\uFF11"s, U"a½一"s},
        {"letters", CharacterSet::letters(), U"aZé中\u0301"s, U"1 !"s},
        {"punctuation", CharacterSet::punctuation(), U"!,.-()【】，。"s, U"a $+"s},
        {"custom", CharacterSet::fromString("，a€"), U"，a€"s, U"b,"s},
    };
    for (const auto& c : cases) {
        for (char32_t ch : c.in) {
            EXPECT_TRUE(c.set.contains(ch)) << c.name << " U+" << std::hex << static_cast<unsigned>(ch);
            EXPECT_FALSE(c.set.inverted().contains(ch)) << c.name;
        }
        for (char32_t ch : c.out) {
            EXPECT_FALSE(c.set.contains(ch)) << c.name << " U+" << std::hex << static_cast<unsigned>(ch);
            EXPECT_TRUE(c.set.inverted().contains(ch)) << c.name;
        }
    }
    EXPECT_FALSE(CharacterSet().contains(U'a'));
    // 0x110000 is past the last code point and belongs to no category, so the lookup has to cope
    // with values out of range.
    EXPECT_FALSE(CharacterSet::letters().contains(0x110000));
}

// ASCII texts have their case changed and compared without ICU; the results are ICU's, over every
// ASCII character and random texts of them.
TEST(TextCase, AsciiGivesWhatIcuGives) {
    // The root locale is named explicitly, because ICU would otherwise use the machine's default
    // locale, and Turkish rules map "i" differently.
    auto icuUpper = [](const std::string& s) {
        std::string out;
        icu::UnicodeString::fromUTF8(s).toUpper(icu::Locale::getRoot()).toUTF8String(out);
        return out;
    };
    auto icuLower = [](const std::string& s) {
        std::string out;
        icu::UnicodeString::fromUTF8(s).toLower(icu::Locale::getRoot()).toUTF8String(out);
        return out;
    };
    std::string all;
    for (int c = 0; c < 0x80; ++c) {
        all += static_cast<char>(c);
    }
    EXPECT_EQ(uppercase(all), icuUpper(all));
    EXPECT_EQ(lowercase(all), icuLower(all));
    // A fixed seed gives the same texts on each run, so a failing pair can be reproduced.
    std::mt19937 random(31);
    for (int i = 0; i < 2000; ++i) {
        std::string a(random() % 6, ' ');
        for (char& c : a) {
            // The 19 choices are the 18 characters written here and the zero that ends the
            // literal. "@", "[", "`" and "{" stand directly beside the letter ranges, where a
            // wrong bound would show.
            c = "aAzZiIkK0 -_@[`{~\0"[random() % 19];
        }
        // Every second text is compared with its own upper case, so that equal pairs turn up often
        // and not only by chance.
        std::string b = i % 2 ? icuUpper(a) : a;
        if (!b.empty() && i % 3 == 0) {
            // A single changed character makes near misses. "@" and "`" differ by 0x20 just as "A"
            // and "a" do, so a comparison that ignores that bit without checking for letters would
            // call them equal.
            b[random() % b.size()] = "aAzZ@`["[random() % 7];
        }
        const bool expected = icu::UnicodeString::fromUTF8(a).caseCompare(icu::UnicodeString::fromUTF8(b),
                                                                          U_FOLD_CASE_DEFAULT) == 0;
        EXPECT_EQ(equalsIgnoringCase(a, b), expected) << a << " / " << b;
    }
    // Only both sides in ASCII take the short road: the Kelvin sign folds to k.
    EXPECT_TRUE(equalsIgnoringCase("k", "\u212A"));
}

TEST(CharacterSets, AsciiCategoriesAreIcus) {
    const std::pair<CharacterSet, std::uint32_t> sets[] = {
        {CharacterSet::controlCharacters(), U_GC_CC_MASK | U_GC_CF_MASK},
        {CharacterSet::decimalDigits(), U_GC_ND_MASK},
        {CharacterSet::letters(), U_GC_L_MASK | U_GC_M_MASK},
        {CharacterSet::punctuation(), U_GC_P_MASK},
    };
    for (const auto& [set, mask] : sets) {
        for (char32_t c = 0; c < 0x80; ++c) {
            // U_GET_GC_MASK gives one bit for the character's general category, so the AND is
            // non-zero exactly when that category is among those of the set.
            EXPECT_EQ(set.contains(c), (U_GET_GC_MASK(static_cast<UChar32>(c)) & mask) != 0)
                << mask << " U+" << std::hex << static_cast<unsigned>(c);
        }
    }
    for (char32_t c = 0; c < 0x80; ++c) {
        EXPECT_EQ(CharacterSet::whitespace().contains(c), c == ' ' || c == '\t');
    }
}

// Only the ends are trimmed, so inner characters of the set stay, as in "12a3" giving "a". An
// ill-formed piece is matched as U+FFFD: it is cut off when the set holds that character, and
// otherwise it stops the trimming and keeps its bytes. The literal before the "a" is split because
// the letter would otherwise be read as another hex digit of the escape.
TEST(CharacterSets, TrimAndFind) {
    struct Case {
        std::string text;
        CharacterSet set;
        std::string trimmed;
    } cases[] = {
        {"  张三 \t", CharacterSet::whitespace(), "张三"},
        {"\n 张三\n", CharacterSet::whitespace(), "\n 张三\n"}, // line breaks are not whitespace
        {"\n 张 三\r\n", CharacterSet::whitespaceAndNewline(), "张 三"},
        {"\u3000\u3000", CharacterSet::whitespace(), ""},
        {"{\"a\":1}\x05\x05\x05\x05\x05", CharacterSet::controlCharacters(), "{\"a\":1}"},
        {std::string("\0[1]\0\0", 6), CharacterSet::controlCharacters(), "[1]"},
        {"123", CharacterSet::decimalDigits(), ""},
        {"12a3", CharacterSet::decimalDigits(), "a"},
        {"", CharacterSet::whitespace(), ""},
        // Bytes that are not UTF-8 at either end: each ill-formed piece is one character.
        {"  abc\xff  ", CharacterSet::whitespace(), "abc\xff"},
        {"\xff  ", CharacterSet::whitespace(), "\xff"},
        {"  \xe4\xb8", CharacterSet::whitespace(), "\xe4\xb8"},
        {"ab\xe4\xb8\xad\x80 ", CharacterSet::whitespace(), "ab\xe4\xb8\xad\x80"},
        {" \x80\x80\x80\x80\x80 ", CharacterSet::whitespace(), "\x80\x80\x80\x80\x80"},
        {"a\xff\xfe", CharacterSet::fromString("\uFFFD"), "a"},
        {"\x80\x80\x80\x80"
         "a\x80\x80\x80\x80",
         CharacterSet::fromString("\uFFFD"), "a"},
        {"\xef\xbf\xbd x\xf0\x9f\x98 \xef\xbf\xbd", CharacterSet::fromString("\uFFFD "), "x"},
        {"\xe4\xb8\xad\xe4\xb8", CharacterSet::fromString("\uFFFD"), "\xe4\xb8\xad"},
        {kEmoji + " " + kEmoji, CharacterSet::fromString(kEmoji), " "},
    };
    for (const auto& c : cases) {
        // PrintToString shows control characters and bad bytes as escapes, which keeps a failure
        // readable.
        EXPECT_EQ(trim(c.text, c.set), c.trimmed) << ::testing::PrintToString(c.text);
    }
}

// Delimiters such as "?", "&" and "#" stay, so a whole URL passes unchanged, but "%" itself
// becomes "%25". Text that is already escaped would therefore be escaped a second time.
TEST(PercentEscapes, LegacyRuleKeepsUrlDelimiters) {
    struct Case {
        std::string text;
        std::string escaped;
    } cases[] = {
        {"a b#c%", "a%20b#c%25"},
        {"中", "%E4%B8%AD"},
        {"http://h:83/find/findhome.html?userId=1&schoolId=2",
         "http://h:83/find/findhome.html?userId=1&schoolId=2"},
        {"!$&'()*+,-./:;=?@_~#", "!$&'()*+,-./:;=?@_~#"},
        {"\"<>\\^`{|}[]", "%22%3C%3E%5C%5E%60%7B%7C%7D%5B%5D"},
        {"a\tb\n", "a%09b%0A"},
        {"", ""},
        {"\xFF", "%FF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(addingPercentEscapes(c.text), c.escaped) << c.text;
        // The way back is tested only for valid UTF-8: "%FF" unescapes to a byte that is not a
        // text, and the result is then nullopt.
        if (isValidUtf8(c.text)) {
            EXPECT_EQ(replacingPercentEscapes(c.escaped), c.text) << c.escaped;
        }
    }
}

TEST(PercentEscapes, UnescapingFailsOnBadEscapesOrBytes) {
    EXPECT_EQ(replacingPercentEscapes("%e4%b8%ad+x"), "中+x"); // lower-case hex; "+" stays
    EXPECT_EQ(replacingPercentEscapes("100%25"), "100%");
    EXPECT_EQ(replacingPercentEscapes("%2541"), "%41"); // unescaped once only
    // The first five have a malformed escape; the last three are well formed, but their bytes are
    // not UTF-8. One bad escape fails the whole text, even if the rest of it is good.
    for (const char* bad : {"%", "a%2", "%zz", "%G1", "50%", "%FF", "%E4%B8", "%C0%AF"}) {
        EXPECT_EQ(replacingPercentEscapes(bad), std::nullopt) << bad;
    }
}

TEST(PercentEscapes, UrlComponentsKeepOnlyUnreserved) {
    EXPECT_EQ(addingURLComponentEscapes("a b&c=d/e?f"), "a%20b%26c%3Dd%2Fe%3Ff");
    EXPECT_EQ(addingURLComponentEscapes("AZaz09-._~"), "AZaz09-._~");
    // "+" is escaped too, because form decoding would read a bare one as a space.
    EXPECT_EQ(addingURLComponentEscapes("张+"), "%E5%BC%A0%2B");
    // The second argument lists further characters to leave as they are.
    EXPECT_EQ(addingURLComponentEscapes("a/b?c d", "/?"), "a/b?c%20d");
    EXPECT_EQ(replacingPercentEscapes(addingURLComponentEscapes("名字 = 值&")), "名字 = 值&");
}

} // namespace
} // namespace kit::text
