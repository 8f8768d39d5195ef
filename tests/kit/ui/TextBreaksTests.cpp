/*
 * Holds two functions that split UTF-16 text, one into line breaks and one into character ranges,
 * against ICU's break iterators. Both may answer with nothing. Texts drawn from small fixed
 * alphabets must get an answer equal to ICU's, compared as end offsets; texts with other
 * characters must get no answer.
 */
#include "kit/ui/internal/TextBreaks.h"

#include <gtest/gtest.h>
#include <unicode/ubrk.h>

#include <random>
#include <string>
#include <vector>

namespace {

using kit::Range;
using kit::detail::plainCharacterRanges;
using kit::detail::plainLineBreaks;

// The boundary at 0 is dropped, so an empty text gives an empty list and any other list ends with
// the text's length.
std::vector<std::size_t> icuBreaks(UBreakIteratorType type, const char* locale, const std::u16string& text) {
    std::vector<std::size_t> out;
    UErrorCode status = U_ZERO_ERROR;
    UBreakIterator* it = ubrk_open(type, locale, reinterpret_cast<const UChar*>(text.data()),
                                   static_cast<int32_t>(text.size()), &status);
    EXPECT_TRUE(U_SUCCESS(status));
    for (int32_t p = ubrk_first(it); p != UBRK_DONE; p = ubrk_next(it)) {
        if (p > 0) {
            out.push_back(static_cast<std::size_t>(p));
        }
    }
    ubrk_close(it);
    return out;
}

// Lengths run from 0 to longest inclusive, so empty texts turn up too. The alphabet must not be
// empty, since its size is the divisor.
std::u16string randomText(std::mt19937& random, std::u16string_view alphabet, std::size_t longest) {
    std::u16string text(random() % (longest + 1), u' ');
    for (char16_t& c : text) {
        c = alphabet[random() % alphabet.size()];
    }
    return text;
}

// The short roads answer what ICU's iterators answer, over every text of up to three characters
// of each class and many longer random ones, the ends of the ideographs' block among them.
TEST(TextBreaksTest, LineBreaksAreIcus) {
    const std::u16string alphabet = u"aZq09 \u4E00\u4E2D\u6708\u9FFF";
    std::vector<std::u16string> texts = {u""};
    for (int length = 1; length <= 3; ++length) {
        std::vector<std::u16string> longer;
        for (const auto& text : texts) {
            // Only texts of the previous length grow, or shorter ones would be extended again: ten
            // letters give 1 + 10 + 100 + 1000 = 1111 texts.
            if (text.size() == static_cast<std::size_t>(length - 1)) {
                for (char16_t c : alphabet) {
                    longer.push_back(text + c);
                }
            }
        }
        texts.insert(texts.end(), longer.begin(), longer.end());
    }
    std::mt19937 random(14);
    for (int i = 0; i < 3000; ++i) {
        texts.push_back(randomText(random, alphabet, 16));
    }
    texts.push_back(u"12\u6708"
                    u"12\u65E5 \u5468\u4E94");
    texts.push_back(u"  leading and trailing  ");
    for (const auto& text : texts) {
        const auto plain = plainLineBreaks(text);
        ASSERT_TRUE(plain);
        EXPECT_EQ(*plain, icuBreaks(UBRK_LINE, "zh", text)) << std::string(text.begin(), text.end());
    }
}

TEST(TextBreaksTest, CharactersAreIcus) {
    // ICU keeps a carriage return and line feed together, so "a\r\na" must give the ends 1, 3 and
    // 4.
    const std::u16string alphabet = u"a ~\r\n\t\x01\x7F\u4E2D\u9FFF";
    std::mt19937 random(15);
    for (int i = 0; i < 3000; ++i) {
        const std::u16string text = randomText(random, alphabet, 12);
        const auto plain = plainCharacterRanges(text);
        ASSERT_TRUE(plain);
        std::vector<std::size_t> ends;
        for (const Range& r : *plain) {
            ends.push_back(r.location + r.length);
        }
        EXPECT_EQ(ends, icuBreaks(UBRK_CHARACTER, "", text));
    }
}

TEST(TextBreaksTest, OtherTextsAreLeftToIcu) {
    // Punctuation, marks, other scripts, other spaces, surrogates.
    for (const std::u16string text : {u"a,b", u"a-b", u"\u4E2D\u3002", u"e\u0301", u"\uD55C", u"a\tb",
                                      u"\u3000", u"a\u00A0b", u"\U0001F600", u"\u2028"}) {
        EXPECT_FALSE(plainLineBreaks(text));
    }
    // The tab is missing here because the character ranges do answer for it, unlike the line
    // breaks.
    for (const std::u16string text :
         {u"e\u0301", u"\uD55C", u"\u3000", u"\u00E9", u"\U0001F600", u"\u200D"}) {
        EXPECT_FALSE(plainCharacterRanges(text));
    }
}

} // namespace
