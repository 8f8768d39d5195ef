// The library's three Base64 readers differ on purpose: the lenient byte reader never fails, the
// strict codec requires padding and the standard alphabet only, and the web-page reader skips
// white space and "=" but rejects any other foreign character.

#include "CoreLib/Base64Tool.h"
#include "CoreLib/Data+XTExtension.h"
#include "CoreLib/String+Encrypt.h"
#include "support/Helpers.h"

#include "kit/foundation/Data.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using namespace pellak;

using kit::testing::bytes;

// Wraps the bytes in an optional, so that a successful but empty result in the table stays
// distinct from a refusal, which is nullopt.
std::optional<kit::Data> someBytes(std::string_view text) {
    return bytes(text);
}

TEST(Base64Test, EncodersPadTheLastGroup) {
    EXPECT_EQ(XTExtension::base64Encoded(bytes("A")), "QQ==");
    EXPECT_EQ(XTExtension::base64Encoded(bytes("AB")), "QUI=");
    EXPECT_EQ(XTExtension::base64Encoded(bytes("ABC")), "QUJD");
    EXPECT_EQ(XTExtension::base64Encoded(kit::Data()), "");
    EXPECT_EQ(Encrypt::encodeBase64String("中文"), "5Lit5paH");
    EXPECT_EQ(Encrypt::encodeBase64Data(kit::Data{0xfb, 0xff}), "+/8=");
}

TEST(Base64Test, TheThreeReadersOnTheSameTexts) {
    // The lenient reader has no way to report failure: empty data stands both for empty input and
    // for input it could not use. The other two answer nullopt when they refuse a text.
    struct Case {
        std::string_view text;
        kit::Data lenient;                // XTExtension::base64Decoded
        std::optional<kit::Data> strict;  // Encrypt::decodeBase64Data
        std::optional<kit::Data> webPage; // Base64Tool::dataWithBase64EncodedString
    };
    // "QUI" shows the three apart. Its 18 bits hold two whole bytes, which the web-page reader
    // gives as "AB"; the strict codec refuses the missing padding, and the lenient reader drops
    // the incomplete group. In "QQ==QUJD" the web-page reader joins the six letters into 36 bits,
    // which give four bytes and leave four bits unused.
    const Case cases[] = {
        {"QUJD", bytes("ABC"), someBytes("ABC"), someBytes("ABC")},
        {"QUI=", bytes("AB"), someBytes("AB"), someBytes("AB")},
        {"QUI", kit::Data(), std::nullopt, someBytes("AB")},
        {"QQ", kit::Data(), std::nullopt, someBytes("A")},
        {"QU I=\n", bytes("AB"), std::nullopt, someBytes("AB")},
        {"QUJD\r\nQUJD", bytes("ABCABC"), std::nullopt, someBytes("ABCABC")},
        {"QUI-", kit::Data(), std::nullopt, std::nullopt},
        {"QU_D", kit::Data(), std::nullopt, std::nullopt},
        {"Q", kit::Data(), std::nullopt, std::nullopt},
        {"Q===", kit::Data(), std::nullopt, std::nullopt},
        // The web-page reader skips "=" wherever it stands and reads on.
        {"QQ==QUJD", bytes("A"), std::nullopt, kit::Data{0x41, 0x04, 0x14, 0x24}},
        {"=QUJD", kit::Data(), std::nullopt, someBytes("ABC")},
        {"", kit::Data(), someBytes(""), someBytes("")},
        {"  ", kit::Data(), std::nullopt, someBytes("")},
        {"5Lit5paH", bytes("中文"), someBytes("中文"), someBytes("中文")},
        {"QUJD中", bytes("ABC"), std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(XTExtension::base64Decoded(bytes(c.text)), c.lenient) << "lenient: " << c.text;
        std::optional<kit::Data> strict;
        // Only a success is converted to bytes, so a refusal stays nullopt and an empty success
        // becomes a present, empty value.
        if (auto text = Encrypt::decodeBase64Data(bytes(c.text))) {
            strict = bytes(*text);
        }
        EXPECT_EQ(strict, c.strict) << "strict: " << c.text;
        EXPECT_EQ(Base64Tool::dataWithBase64EncodedString(c.text), c.webPage) << "web page: " << c.text;
    }
}

TEST(Base64Test, TextReadersNeedUtf8) {
    EXPECT_EQ(Encrypt::decodeBase64String("5Lit5paH"), "中文");
    EXPECT_EQ(Encrypt::decodeBase64String("/w=="), std::nullopt) << "0xff is not UTF-8";
    EXPECT_EQ(Base64Tool::textFromBase64String(std::string("/w==")), std::nullopt);
    EXPECT_EQ(Base64Tool::textFromBase64String(std::string("5Lit\n5paH")), "中文");
    // No text at all reads as an empty text, whereas a text that cannot be decoded gives nullopt.
    EXPECT_EQ(Base64Tool::textFromBase64String(std::nullopt), "");
    EXPECT_EQ(Base64Tool::textFromBase64String(std::string()), "");
    // "-" and "_" belong to the URL-safe alphabet, which this reader does not accept.
    EXPECT_EQ(Base64Tool::textFromBase64String(std::string("a-b_")), std::nullopt);
}

TEST(Base64Test, EveryLengthRoundTrips) {
    // Lengths around the group size, and one past the size the codec handles in one piece.
    kit::Data data;
    // 12288 is 3 x 4096 and needs no padding, while 12287 and 12289 leave two bytes and one byte
    // over, so all three endings are met around that size.
    for (std::size_t length : {0u, 1u, 2u, 3u, 4u, 5u, 255u, 12287u, 12288u, 12289u, 40000u}) {
        data.resize(length);
        for (std::size_t i = 0; i < length; ++i) {
            // The cast keeps the low eight bits. Adding the length gives neighbouring sizes
            // different contents, so bytes left from the previous round would not match.
            data[i] = static_cast<std::uint8_t>(i * 7 + length);
        }
        const std::string text = XTExtension::base64Encoded(data);
        // Integer division rounds up to whole groups of three: 4 bytes give 6 / 3 * 4 = 8
        // characters.
        EXPECT_EQ(text.size(), (length + 2) / 3 * 4);
        EXPECT_EQ(text, Encrypt::encodeBase64Data(data));
        EXPECT_EQ(XTExtension::base64Decoded(bytes(text)), data) << length;
        EXPECT_EQ(Base64Tool::dataWithBase64EncodedString(text), data) << length;
    }
}

} // namespace
