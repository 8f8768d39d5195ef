/*
 * Checks MD5 and SHA-1 over text, returned as lower-case hex, and over bytes, returned as raw
 * digests. Text results are held against fixed values, and the byte results are then compared with
 * the text ones, so the two routes must agree.
 */
#include "CoreLib/Data+XTExtension.h"
#include "CoreLib/String+XTDigest.h"

#include "kit/foundation/Data.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using namespace pellak;

TEST(DigestTest, TextDigestsAreLowerCaseHexOfTheUtf8Bytes) {
    struct Case {
        std::string_view text;
        const char* md5;
        const char* sha1;
    };
    // Empty text has a digest of its own rather than an empty result. The last row mixes Chinese
    // characters with ASCII digits, so hashing another encoding than UTF-8 would show.
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"密码123", "d18902dd4cc8df459a9e769dc749888d", "2888b30ad91c749c005ded5d30cfe63cf4a766ab"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(XTDigest::md5Digest(c.text), c.md5) << c.text;
        EXPECT_EQ(XTDigest::sha1Digest(c.text), c.sha1) << c.text;
    }
}

TEST(DigestTest, AZeroCharacterDoesNotCutTheText) {
    // Digesting only up to the zero would give the MD5 of "a" (0cc175b9...).
    EXPECT_EQ(XTDigest::md5Digest(std::string_view("a\0b", 3)), "70350f6027bce3713f6b76473084309b");
}

TEST(DigestTest, ByteDigestsAreRawAndMD5StringIsUpperCase) {
    const kit::Data bytes = kit::data::fromString("abc");
    const kit::Data md5 = XTExtension::md5Digest(bytes);
    // A raw MD5 is 16 bytes and a raw SHA-1 is 20; as hex they would be 32 and 40 characters.
    ASSERT_EQ(md5.size(), 16u);
    EXPECT_EQ(kit::data::hex(md5), XTDigest::md5Digest("abc"));
    EXPECT_EQ(XTExtension::MD5String(bytes), "900150983CD24FB0D6963F7D28E17F72");
    const kit::Data sha1 = XTExtension::sha1Digest(bytes);
    ASSERT_EQ(sha1.size(), 20u);
    EXPECT_EQ(kit::data::hex(sha1), XTDigest::sha1Digest("abc"));
    EXPECT_EQ(XTExtension::MD5String(kit::Data()), "D41D8CD98F00B204E9800998ECF8427E");
}

} // namespace
