/*
 * Checks the conversions from a variant value to text, number, date and bytes. What has no form in
 * the target kind comes back empty, as nullopt or as a none value, so callers must test the result
 * before they use it.
 */
#include "CoreLib/Object+XTConversion.h"

#include "kit/foundation/Data.h"
#include "kit/testing/Fixture.h"

#include <string>

namespace {

using namespace pellak;

class ObjectXTConversionTest : public kit::testing::Test {};

TEST_F(ObjectXTConversionTest, ToStringFromEachKind) {
    const kit::Date now(kit::testing::kFixtureNow); // 2025-12-12 10:00:00 Beijing time
    EXPECT_EQ(XTConversion::toString(kit::Value("abc")), "abc");
    EXPECT_EQ(XTConversion::toString(kit::Value(42)), "42");
    EXPECT_EQ(XTConversion::toString(kit::Value(12.5)), "12.5");
    EXPECT_EQ(XTConversion::toString(kit::Value(now)), "2025-12-12 10:00:00");
    EXPECT_EQ(XTConversion::toString(kit::Value(kit::data::fromString("字节"))), "字节");
    // No UTF-8 text can contain the byte 0xff, so these bytes give no string at all.
    EXPECT_EQ(XTConversion::toString(kit::Value(kit::Data{0xff, 0xfe})), std::nullopt) << "not UTF-8";
    EXPECT_EQ(XTConversion::toString(kit::Value()), std::nullopt);
    // An explicit null is a value of its own and prints as text, unlike the empty value above.
    EXPECT_EQ(XTConversion::toString(kit::Value::null()), "<null>");
    EXPECT_EQ(XTConversion::toString(kit::Value(kit::Array{kit::Value("a")})), "[\na\n]");
}

TEST_F(ObjectXTConversionTest, ToNumberFromEachKind) {
    EXPECT_EQ(XTConversion::toNumber(kit::Value("12.5")), kit::Value(12.5));
    // Text that is no number gives 0 and not an empty result, so a caller cannot tell "abc" from
    // "0".
    EXPECT_EQ(XTConversion::toNumber(kit::Value("abc")), kit::Value(0));
    EXPECT_TRUE(XTConversion::toNumber(kit::Value(7)).isInteger());
    // A date gives back the seconds it was made from, with the fraction.
    EXPECT_EQ(XTConversion::toNumber(kit::Value(kit::Date(1765504800.25))), kit::Value(1765504800.25));
    // Kinds without a number form answer nothing (and are logged).
    EXPECT_TRUE(XTConversion::toNumber(kit::Value(kit::Dictionary())).isNone());
    EXPECT_TRUE(XTConversion::toNumber(kit::Value(kit::Data{1})).isNone());
    EXPECT_TRUE(XTConversion::toNumber(kit::Value::null()).isNone());
    EXPECT_TRUE(XTConversion::toNumber(kit::Value()).isNone());
}

TEST_F(ObjectXTConversionTest, ToDateFromEachKind) {
    const kit::Date now(kit::testing::kFixtureNow);
    EXPECT_EQ(XTConversion::toDate(kit::Value("2025-12-12 10:00:00")), now);
    // The time of day is required; a date alone is not filled up with midnight.
    EXPECT_EQ(XTConversion::toDate(kit::Value("2025-12-12")), std::nullopt);
    EXPECT_EQ(XTConversion::toDate(kit::Value(1765504800.5)), kit::Date(1765504800.5));
    EXPECT_EQ(XTConversion::toDate(kit::Value(now)), now);
    EXPECT_EQ(XTConversion::toDate(kit::Value(kit::Array())), std::nullopt);
    EXPECT_EQ(XTConversion::toDate(kit::Value()), std::nullopt);

    // Text and back keeps the instant to the second.
    const kit::Date withFraction(kit::testing::kFixtureNow + 0.75);
    auto text = XTConversion::toString(kit::Value(withFraction));
    ASSERT_TRUE(text);
    EXPECT_EQ(XTConversion::toDate(kit::Value(*text)), now);
}

TEST_F(ObjectXTConversionTest, ToDataFromEachKind) {
    // One character, three bytes of UTF-8.
    EXPECT_EQ(XTConversion::toData(kit::Value("中")), (kit::Data{0xe4, 0xb8, 0xad}));
    EXPECT_EQ(XTConversion::toData(kit::Value(kit::Data{1, 2})), (kit::Data{1, 2}));
    // Numbers and dates have no byte form, although toString can print them.
    EXPECT_EQ(XTConversion::toData(kit::Value(1)), std::nullopt);
    EXPECT_EQ(XTConversion::toData(kit::Value(kit::Date(0))), std::nullopt);
    EXPECT_EQ(XTConversion::toData(kit::Value()), std::nullopt);
}

} // namespace
