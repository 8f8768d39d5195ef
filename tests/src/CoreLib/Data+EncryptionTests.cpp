/*
 * Checks AES encryption and decryption, key handling and the refusals of Encryption. The calls
 * answer with an optional, so a test asserts that the cipher exists before it dereferences it and
 * feeds it back to decryption.
 */
#include "CoreLib/Data+Encryption.h"
#include "CoreLib/String+Encrypt.h"
#include "support/Helpers.h"

#include "kit/foundation/Data.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace pellak;

using kit::testing::bytes;

TEST(DataEncryptionTest, AESIsCBCWithPKCS7AndAZeroIV) {
    auto cipher = Encryption::AESEncryptWithKey(bytes("hello"), "1234567890123456");
    ASSERT_TRUE(cipher);
    // The fixed text pins mode, padding and IV together; a round trip alone would still pass if
    // both directions changed alike.
    EXPECT_EQ(Encrypt::encodeBase64Data(*cipher), "67fHA+Z12z2jlwOLTBeCPA==");
    EXPECT_EQ(Encryption::AESDecryptWithKey(*cipher, "1234567890123456"), bytes("hello"));
    EXPECT_EQ(Encryption::encryptWithKey(bytes("hello"), "1234567890123456", Encryption::kAlgorithmAES128),
              cipher);
}

TEST(DataEncryptionTest, RoundTripsOfEveryLength) {
    // Longer texts than 1,199 bytes included: the output always has room for one more block.
    for (std::size_t length : {0u, 1u, 15u, 16u, 17u, 1199u, 1200u, 1300u, 100000u}) {
        const kit::Data plain(length, static_cast<std::uint8_t>('x'));
        auto cipher = Encryption::AESEncryptWithKey(plain, "key");
        ASSERT_TRUE(cipher) << length;
        // PKCS7 adds 1 to 16 bytes, a full block when the length is already a multiple of 16: 15
        // bytes give 16, but 16 give 32.
        EXPECT_EQ(cipher->size(), (length / 16 + 1) * 16) << length;
        EXPECT_EQ(Encryption::AESDecryptWithKey(*cipher, "key"), plain) << length;
    }
}

// Keys that share their first 16 bytes are interchangeable, whatever follows and however long it
// is.
TEST(DataEncryptionTest, OnlyTheFirstSixteenKeyBytesCount) {
    const kit::Data plain = bytes("校园");
    auto cipher = Encryption::AESEncryptWithKey(plain, "0123456789abcdefTAIL");
    ASSERT_TRUE(cipher);
    EXPECT_EQ(Encryption::AESDecryptWithKey(*cipher, "0123456789abcdefOTHER"), plain);
    EXPECT_EQ(Encryption::AESDecryptWithKey(*cipher, "0123456789abcdef" + std::string(40, 'z')), plain);
    // A short key is padded with zero bytes.
    EXPECT_EQ(Encryption::AESEncryptWithKey(plain, "ab"),
              Encryption::AESEncryptWithKey(plain, std::string("ab\0\0", 4)));
}

TEST(DataEncryptionTest, BadInputAnswersNothing) {
    auto cipher = Encryption::AESEncryptWithKey(bytes("a secret message"), "right key");
    ASSERT_TRUE(cipher);
    // The refusal shows up as padding that does not fit after decryption, so it depends on this
    // particular text and pair of keys.
    EXPECT_EQ(Encryption::AESDecryptWithKey(*cipher, "wrong key"), std::nullopt);
    kit::Data cut = *cipher;
    // Sixteen bytes of text encrypt to 32, so this leaves 31.
    cut.pop_back();
    EXPECT_EQ(Encryption::AESDecryptWithKey(cut, "right key"), std::nullopt) << "not whole blocks";
    EXPECT_EQ(Encryption::AESDecryptWithKey(kit::Data(), "right key"), std::nullopt);
    EXPECT_EQ(Encryption::encryptWithKey(bytes("x"), "k", 7), std::nullopt) << "unknown algorithm";
}

// Key and block have the 8 bytes DES expects, so the empty answer is not caused by their sizes.
TEST(DataEncryptionTest, DESAndRSAAreNotOffered) {
    EXPECT_EQ(Encryption::DESEncryptWithKey(bytes("x"), "12345678"), std::nullopt);
    EXPECT_EQ(Encryption::DESDecryptWithKey(kit::Data(8, 0), "12345678"), std::nullopt);
    EXPECT_EQ(Encryption::encryptWithKey(bytes("x"), "12345678", Encryption::kAlgorithmDES), std::nullopt);
    for (const char* path : {"", "/tmp/key.pem", "rsa_public_key"}) {
        EXPECT_EQ(Encryption::RSAEncryptWithPath(bytes("x"), path), std::nullopt) << path;
    }
}

} // namespace
