/*
 * Checks UTF-8 conversion, hex and appending on byte data, then the value behaviour of Range and
 * IndexPath, with no fixture or shared state.
 */
#include "kit/foundation/Data.h"
#include "kit/foundation/IndexPath.h"

#include <gtest/gtest.h>

namespace kit {
namespace {

TEST(Data, TextRoundTripAndInvalidUtf8) {
    const Data bytes = data::fromString("中a");
    EXPECT_EQ(bytes, (Data{0xE4, 0xB8, 0xAD, 'a'}));
    EXPECT_EQ(data::toString(bytes), "中a");
    EXPECT_EQ(data::toString(Data{}), "");
    // A sequence cut short or a stray byte gives no text at all, which differs from the empty
    // string that empty data gives.
    EXPECT_EQ(data::toString(Data{0xE4, 0xB8}), std::nullopt);
    EXPECT_EQ(data::toString(Data{'a', 0xFF}), std::nullopt);
    // The length is passed because a string built from the pointer alone would stop at the zero
    // byte.
    EXPECT_EQ(data::toString(Data{'a', 0, 'b'}), std::string("a\0b", 3));
}

TEST(Data, HexIsLowerCase) {
    EXPECT_EQ(data::hex(Data{}), "");
    EXPECT_EQ(data::hex(Data{0x00, 0x0F, 0xAB, 0xFF}), "000fabff");
}

TEST(Data, AppendIncludingItself) {
    Data bytes{1, 2};
    data::append(bytes, Data{3});
    data::append(bytes, std::string_view("ab"));
    EXPECT_EQ(bytes, (Data{1, 2, 3, 'a', 'b'}));
    // Source and target are one object, so growing it may move the bytes still being read.
    data::append(bytes, bytes);
    EXPECT_EQ(bytes, (Data{1, 2, 3, 'a', 'b', 1, 2, 3, 'a', 'b'}));
}

TEST(RangeAndIndexPath, ValueSemantics) {
    const Range r(2, 3);
    EXPECT_EQ(r.max(), 5u);
    EXPECT_TRUE(r.contains(2));
    EXPECT_TRUE(r.contains(4));
    EXPECT_FALSE(r.contains(5));
    EXPECT_FALSE(Range(0, 0).contains(0));
    // Range(4, 10) covers 4 to 13 and r covers 2 to 4, so they share index 4 alone.
    EXPECT_EQ(r.intersection(Range(4, 10)), Range(4, 1));
    EXPECT_EQ(r.intersection(Range(5, 1)), Range());
    EXPECT_EQ(Range(0, 10).intersection(r), r);
    EXPECT_EQ(Range::none().description(), "{9223372036854775807, 0}");
    EXPECT_FALSE(Range::none().found());

    EXPECT_LT(IndexPath(0, 5), IndexPath(1, 0));
    EXPECT_LT(IndexPath(1, 2), IndexPath(1, 3));
    EXPECT_EQ(IndexPath::forRow(3, 1), IndexPath(1, 3));
    EXPECT_NE(std::hash<IndexPath>{}(IndexPath(0, 1)), std::hash<IndexPath>{}(IndexPath(1, 0)));
}

} // namespace
} // namespace kit
