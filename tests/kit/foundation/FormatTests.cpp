/*
 * Pins the text that format and vformat return for printf-style patterns in which %@ takes a value
 * of any supported kind and writes its description. The cases go from plain conversions to
 * arguments of the wrong type, missing or surplus arguments, very large widths and long results. A
 * case formats, then compares the returned string or its length, so the order of the tests does
 * not matter. The locale test alone changes process-wide state, and it puts that state back before
 * it ends.
 */
#include "kit/foundation/Format.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

namespace kit {
namespace {

class Named : public Object {
public:
    std::string description() const override { return "<Named: x>"; }
};

TEST(Format, ObjectConversion) {
    const std::optional<std::string> absent;
    const std::optional<std::string> present = "有";
    const std::string text = "文本";
    const char* nullText = nullptr;
    std::shared_ptr<Named> object = create<Named>();
    std::shared_ptr<Named> noObject;

    // Absence and null are told apart: an empty Value, an empty optional and a null pointer print
    // (null), while an explicit null value prints <null>.
    EXPECT_EQ(format("%@", Value()), "(null)");
    EXPECT_EQ(format("%@", Value::null()), "<null>");
    EXPECT_EQ(format("%@", Value(5)), "5");
    EXPECT_EQ(format("%@", Value(2.5)), "2.5");
    EXPECT_EQ(format("%@", Value(true)), "1");
    EXPECT_EQ(format("%@", Value("abc")), "abc");
    EXPECT_EQ(format("%@", text), "文本");
    EXPECT_EQ(format("%@", "literal"), "literal");
    EXPECT_EQ(format("%@", nullText), "(null)");
    EXPECT_EQ(format("%@", absent), "(null)");
    EXPECT_EQ(format("%@", present), "有");
    EXPECT_EQ(format("%@", object), "<Named: x>");
    EXPECT_EQ(format("%@", noObject), "(null)");
    EXPECT_EQ(format("%@", Value(object)), "<Named: x>");
    EXPECT_EQ(format("%@", 42), "42"); // a number given to %@ is written in decimal
    EXPECT_EQ(format("%@", 0.1), "0.1");
    EXPECT_EQ(format("%@", Error("D", 3)), Error("D", 3).description());

    const Dictionary dictionary{{"a", Value(1)}, {"b", Value("x")}};
    EXPECT_EQ(format("%@", dictionary), Value(dictionary).description());
    EXPECT_EQ(format("<%@>", Array{Value(1), Value(2)}),
              "<" + Value(Array{Value(1), Value(2)}).description() + ">");
}

TEST(Format, AppFormats) {
    EXPECT_EQ(
        format("userId=%@&schoolId=%@&from=IOS&version=%@", "7", Value(12), std::optional<std::string>()),
        "userId=7&schoolId=12&from=IOS&version=(null)");
    // A percent sign that arrives as an argument is plain text and does not start another
    // conversion.
    EXPECT_EQ(format("%d%@", 99, "%"), "99%");
    EXPECT_EQ(format("%0.1fK", 12.345), "12.3K");
    EXPECT_EQ(format("%.2f元", 1234 / 100.0), "12.34元");
    EXPECT_EQ(format("%02ld:%02ld", 5L, 30L), "05:30");
    EXPECT_EQ(format("%@ **** **** %@", "622202", "19"), "622202 **** **** 19");
    EXPECT_EQ(format("%@/%@ (%@; iOS %@; Scale/%0.2f)", "Pellak", "1.4.0", "iPhone", "9.0", 2.0),
              "Pellak/1.4.0 (iPhone; iOS 9.0; Scale/2.00)");
    EXPECT_EQ(format("%lu items", std::size_t{3}), "3 items");
    EXPECT_EQ(format("no conversions"), "no conversions");
}

TEST(Format, EachConversion) {
    // Results are computed while the table is built, so a failure shows both strings but not the
    // pattern. Width and precision count characters, not bytes: 中 takes three bytes, yet %4@ puts
    // three spaces before it and %.1s keeps it whole. Exact ties round to the even digit, so 2.5
    // gives 2 and 2.25 at one decimal gives 2.2.
    struct Case {
        std::string result;
        std::string expected;
    } cases[] = {
        {format("%d", 42), "42"},
        {format("%i", -7), "-7"},
        {format("%ld", 1234567890123L), "1234567890123"},
        {format("%lld", -1LL), "-1"},
        {format("%qd", 5LL), "5"},
        {format("%zd", std::size_t{8}), "8"},
        {format("%u", 7u), "7"},
        {format("%lu", 18446744073709551615ULL), "18446744073709551615"},
        {format("%x", 255), "ff"},
        {format("%X", 255), "FF"},
        {format("%#x", 255), "0xff"},
        {format("%02x", 10), "0a"},
        {format("%02X", 171), "AB"},
        {format("%o", 8), "10"},
        {format("%c", 'A'), "A"},
        {format("%C", 0x4E2D), "中"},
        {format("%5d|%-5d|%05d", 42, 42, 42), "   42|42   |00042"},
        {format("%+d % d", 3, 3), "+3  3"},
        {format("%f", 1.5), "1.500000"},
        {format("%.0f", 2.5), "2"},
        {format("%0.0f", 3.7), "4"},
        {format("%.2f", 3.14159), "3.14"},
        {format("%8.3f", -3.14159), "  -3.142"},
        {format("%e", 12345.678), "1.234568e+04"},
        {format("%E", 0.5), "5.000000E-01"},
        {format("%g", 0.0001), "0.0001"},
        {format("%g", 100000000.0), "1e+08"},
        {format("%G", 1e-10), "1E-10"},
        {format("%s", "text"), "text"},
        {format("%s", std::string("中文")), "中文"},
        {format("%5s|%-5s|", "ab", "ab"), "   ab|ab   |"},
        {format("%.1s", "中文"), "中"},
        {format("%4@|", "中"), "   中|"},
        {format("100%%"), "100%"},
        {format("%*d", 5, 42), "   42"},
        {format("%-*d|", 4, 1), "1   |"},
        {format("%.*f", 1, 2.25), "2.2"},
        {format("%2$@ %1$@", "a", "b"), "b a"},
        {format("%1$d %1$d", 7), "7 7"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.result, c.expected);
    }
}

TEST(Format, IntegerWidthsFollowTheLengthModifier) {
    const std::int64_t big = (std::int64_t{1} << 32) + 5;
    // %d keeps the low 32 bits: 2^32 + 5 leaves 5, while %ld takes all 64 bits.
    EXPECT_EQ(format("%d", big), "5");
    EXPECT_EQ(format("%ld", big), "4294967301");
    // All bits of -1 are set, so an unsigned conversion shows the largest number of its width:
    // 2^32 - 1 for %u, 2^64 - 1 for %lu.
    EXPECT_EQ(format("%u", -1), "4294967295");
    EXPECT_EQ(format("%lu", -1L), "18446744073709551615");
    EXPECT_EQ(format("%x", -1), "ffffffff");
    // The h modifiers cut further: 65537 is 65536 + 1 and leaves 1 in 16 bits, 257 is 256 + 1 and
    // leaves 1 in 8.
    EXPECT_EQ(format("%hd", 65537), "1");
    EXPECT_EQ(format("%hhu", 257), "1");
}

TEST(Format, MismatchedArgumentsAreConvertedNotMisread) {
    EXPECT_EQ(format("%d", "12abc"), "12");
    EXPECT_EQ(format("%d", Value("  -3")), "-3");
    EXPECT_EQ(format("%d", "abc"), "0");
    EXPECT_EQ(format("%ld", Value(7.9)), "7");
    EXPECT_EQ(format("%d", 7.9), "7");
    // The clamp gives 2^63 - 1, whose low 32 bits are all ones, and those read as a signed int are
    // -1.
    EXPECT_EQ(format("%d", 1e300), "-1"); // clamped to 64 bits, then cut to int as %d does
    EXPECT_EQ(format("%ld", std::nan("")), "0");
    EXPECT_EQ(format("%.1f", 3), "3.0");
    EXPECT_EQ(format("%.2f", "2.5"), "2.50");
    // A value that holds no number, whether empty, null or a dictionary, counts as zero.
    EXPECT_EQ(format("%.2f", Value()), "0.00");
    EXPECT_EQ(format("%s", 12), "12");
    EXPECT_EQ(format("%d", Value::null()), "0");
    EXPECT_EQ(format("%d", Dictionary()), "0");
    EXPECT_EQ(format("%d", true), "1");
}

TEST(Format, MissingExtraAndUnknown) {
    // A conversion without an argument still writes something: (null) for %@, 0 for %d.
    EXPECT_EQ(format("%@ and %@", "one"), "one and (null)");
    EXPECT_EQ(format("%d-%d", 1), "1-0");
    EXPECT_EQ(format("%d", 1, 2, 3), "1");
    // An unknown conversion is copied as it stands and uses up no argument, so the 5 is still
    // there for %d.
    EXPECT_EQ(format("%k%d", 5), "%k5");
    EXPECT_EQ(format("50%"), "50%");
    EXPECT_EQ(format("%5"), "%5");
    EXPECT_EQ(format("%3$@", "a"), "(null)");
}

TEST(Format, HugeWidthsAreBounded) {
    // Only a ceiling is asserted, so the exact cap can move below it without changing these cases.
    EXPECT_LE(format("%999999999999d", 1).size(), 4096u);
    EXPECT_LE(format("%.999999999f", 1.0).size(), 8192u);
    EXPECT_LE(format("%*d", 2000000000, 1).size(), 4096u);
    // A negative * width means left-aligned by its magnitude, but INT64_MIN has no positive
    // counterpart in 64 bits, so the bound must hold without negating it.
    EXPECT_LE(format("%*d", INT64_MIN, 1).size(), 4096u);
    EXPECT_EQ(format("%*d|", -3, 1), "1  |");
    // A negative precision counts as none given, which leaves the default six decimals.
    EXPECT_EQ(format("%.*f", -1, 1.5), "1.500000");
}

TEST(Format, LongResultsAreNotTruncated) {
    const std::string long_(500, 'x');
    EXPECT_EQ(format("[%@]", long_), "[" + long_ + "]");
    EXPECT_EQ(format("%300d", 1).size(), 300u);
    // One digit, the point and 200 decimals make 202.
    EXPECT_EQ(format("%.200f", 1.0).size(), 202u);
}

TEST(Format, DecimalPointIgnoresTheProcessLocale) {
    // The name is copied into a string because a later setlocale call may overwrite the buffer
    // that the returned pointer refers to.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    // When setlocale fails it leaves the locale as it was, so the skip has nothing to restore.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) {
        GTEST_SKIP() << "no German locale installed";
    }
    EXPECT_EQ(format("%.2f", 1.5), "1.50");
    // The check above is an EXPECT, so this line runs even after a mismatch and later tests do not
    // inherit the German decimal comma.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(Format, VformatTakesACapturedList) {
    const std::vector<FormatArg> args{FormatArg("a"), FormatArg(2), FormatArg(Value())};
    EXPECT_EQ(vformat("%@%d%@", args), "a2(null)");
}

} // namespace
} // namespace kit
