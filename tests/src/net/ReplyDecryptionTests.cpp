// Encrypted replies, from the server's side (RSA private key, AES-128-CBC, Base64) to the
// blocks: the key text, the body's padding, every way a reply can fail to decrypt, and the road
// through the HTTP layer.

#include "NetLayerFixture.h"
#include "kit/net/URLError.h"
#include "net/DES3Util.h"
#include "net/RSAUtil.h"
#include "net/ReplyDecryption.h"
#include "support/ReplyCipher.h"

#include <openssl/evp.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace pellak::testing {
namespace {

using kit::testing::ServerReply;
namespace ReplyCipher = kit::testing::ReplyCipher;

// Plays the server's side of an encrypted reply and checks what the app makes of it. The key text
// is encrypted with RSA and travels as the sk header, the body is encrypted with that key, and the
// decryption has to undo both to give a parsed value. The first tests call the decryption
// directly, with good input and with many kinds of broken input; the later ones send the same
// material through the HTTP layer and look at which block is called. Several tests override
// settings, which are shared by the whole process, so the fixture resets them afterwards.
constexpr const char* kKey = "0123456789abcdef";

// Reads through stream buffer iterators, which keep spaces and line breaks, as a PEM text needs. A
// file that cannot be opened gives an empty string, not an error.
std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class ReplyDecryptionTest : public kit::testing::Test {
protected:
    void TearDown() override {
        // The tests replace the key settings; without the reset a later test would decrypt with
        // the wrong key or find none.
        kit::Settings::reset();
        Test::TearDown();
    }
};

TEST_F(ReplyDecryptionTest, RecoversTheKeyTextFromOneOrMoreBlocks) {
    const auto publicKey = ReplyDecryption::publicKeyText();
    // The optional is dereferenced from here on, so a missing key has to end the test now.
    ASSERT_TRUE(publicKey);
    EXPECT_EQ(RSAUtil::decryptString(ReplyCipher::encryptKey(kKey), *publicKey), kKey);
    // Each part is encrypted as a block of its own, and the recovered texts are joined in order:
    // "01234567" and "89abcdef" give the 16 characters of kKey.
    EXPECT_EQ(RSAUtil::decryptString(
                  ReplyCipher::encryptKey(std::vector<std::string>{"01234567", "89abcdef"}), *publicKey),
              kKey);
    EXPECT_EQ(RSAUtil::decryptString(ReplyCipher::encryptKey("密钥"), *publicKey), "密钥");
    // Line breaks and other characters outside the alphabet inside the Base64 are skipped.
    std::string wrapped = ReplyCipher::encryptKey(kKey);
    // The later position is filled first. Inserting at 10 before 64 would shift the place of the
    // line break by one.
    wrapped.insert(64, "\r\n");
    wrapped.insert(10, " ");
    EXPECT_EQ(RSAUtil::decryptString(wrapped, *publicKey), kKey);
    // The payload ends at a zero byte inside the block.
    EXPECT_EQ(RSAUtil::decryptString(ReplyCipher::encryptKey(std::string("abc\0def", 7)), *publicKey), "abc");
    // The same key in PKCS#1 form.
    EXPECT_EQ(
        RSAUtil::decryptString(ReplyCipher::encryptKey(kKey), readText(ReplyCipher::pkcs1PublicKeyPath())),
        kKey);
}

TEST_F(ReplyDecryptionTest, KeyRecoveryFailures) {
    const std::string publicKey = *ReplyDecryption::publicKeyText();
    // The failing rows are cut from or combined with this valid text, so each differs from a
    // working call in one respect.
    const std::string good = ReplyCipher::encryptKey(kKey);
    struct Case {
        const char* name;
        std::string sk;
        std::string key;
    };
    // Failure means no value at all, not a partial one: in the row with a block and a half the
    // first block would decrypt alone, yet nothing is returned. The last row decrypts correctly
    // but its bytes are not valid text.
    const std::vector<Case> cases = {
        {"empty", "", publicKey},
        {"garbage", "not base64 at all!!", publicKey},
        {"short block", good.substr(0, good.size() / 2), publicKey},
        {"one block and a half", good + good.substr(0, 40), publicKey},
        {"other server's key",
         ReplyCipher::encryptKey(std::vector<std::string>{kKey}, ReplyCipher::otherPrivateKeyPath()),
         publicKey},
        {"no key", good, ""},
        {"broken key", good, "-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n"},
        {"bytes that are not UTF-8", ReplyCipher::encryptKey("\xff\xfe"), publicKey},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(RSAUtil::decryptString(c.sk, c.key));
    }
}

TEST_F(ReplyDecryptionTest, BodyPaddingIsTrimmedAndNullsStay) {
    const std::string json = R"({"error":0,"data":{"name":"张三","gone":null}})";
    const std::string sk = ReplyCipher::encryptKey(kKey);
    // Samples from the range 0x00 to 0x1f. The padding is recognised as control characters at the
    // end, so its value need not match its length as PKCS#7 would require.
    for (char pad : {'\0', '\x01', '\x05', '\x10', '\x1f'}) {
        SCOPED_TRACE(static_cast<int>(pad));
        const kit::Value reply = ReplyDecryption::decryptReply(sk, ReplyCipher::encryptBody(json, kKey, pad));
        ASSERT_TRUE(reply.isDictionary());
        EXPECT_EQ(reply["data"]["name"].textOr(), "张三");
        // An explicit null in the JSON stays in the decrypted reply; compare the HTTP test below
        // in which ordinary parsing drops it.
        EXPECT_TRUE(reply["data"]["gone"].isNull());
    }
    // Leading control characters go as well; a whole block of padding is fine.
    const std::string leading =
        std::string("\x02\x03", 2) + R"(["a"])" + std::string(9, '\0') + std::string(16, '\x10');
    // The text is 2 + 5 + 9 + 16 = 32 bytes, two full cipher blocks, so it can be encrypted
    // without further padding.
    EXPECT_EQ(ReplyDecryption::decryptReply(sk, ReplyCipher::encryptBlocks(leading, kKey)).at(0).textOr(),
              "a");
}

TEST_F(ReplyDecryptionTest, ShortKeysAreZeroFilledLongKeysCutToSixteenBytes) {
    const std::string json = R"({"ok":true})";
    // Five key bytes are followed by eleven zero bytes to make the sixteen that AES-128 needs.
    // Both sides must fill up the same way or the body would not decrypt.
    EXPECT_TRUE(ReplyDecryption::decryptReply(ReplyCipher::encryptKey("short"),
                                              ReplyCipher::encryptBody(json, "short"))["ok"]
                    .boolValue());
    // The server encrypted with the first 16 bytes of a longer key text.
    const std::string longKey = "0123456789abcdefEXTRA";
    // The full 21 characters travel in the encrypted key, but the last five take no part in the
    // decryption.
    EXPECT_TRUE(ReplyDecryption::decryptReply(ReplyCipher::encryptKey(longKey),
                                              ReplyCipher::encryptBody(json, longKey))["ok"]
                    .boolValue());
}

TEST_F(ReplyDecryptionTest, BodiesThatGiveNothing) {
    const std::string sk = ReplyCipher::encryptKey(kKey);
    const std::string body = ReplyCipher::encryptBody(R"({"a":1})", kKey);
    struct Case {
        const char* name;
        std::string sk;
        std::string body;
    };
    // Every row has to end in the same empty value, whichever stage fails: Base64, block length,
    // the recovery of the key, text encoding or JSON. Dropping 8 Base64 characters leaves a
    // ciphertext that is no longer a whole number of 16-byte blocks.
    const std::vector<Case> cases = {
        {"truncated ciphertext", sk, body.substr(0, body.size() - 8)},
        {"not Base64", sk, "%%%%"},
        {"empty body", sk, ""},
        {"not JSON", sk, ReplyCipher::encryptBody("hello, world", kKey)},
        {"not UTF-8", sk, ReplyCipher::encryptBody("\"\xff\xfe\"", kKey)},
        {"wrong key", ReplyCipher::encryptKey("fedcba9876543210"), body},
        {"garbage sk", "garbage", body},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(ReplyDecryption::decryptReply(c.sk, c.body).isNone());
    }
    // The control: the same key and body do decrypt, so the rows above fail for the reason they
    // name.
    EXPECT_EQ(ReplyDecryption::decryptReply(sk, body)["a"].intValue(), 1);
}

TEST_F(ReplyDecryptionTest, PublicKeyFromSettings) {
    const std::string sk = ReplyCipher::encryptKey(kKey);
    const std::string body = ReplyCipher::encryptBody("[1]", kKey);
    const std::string pem = *ReplyDecryption::publicKeyText();

    // The setting holds the name of a key here. An unknown name gives no key text, and a reply
    // then decrypts to nothing.
    kit::Settings::override(ReplyDecryption::kPublicKeySetting, kit::Value("no_such_key"));
    EXPECT_FALSE(ReplyDecryption::publicKeyText());
    EXPECT_TRUE(ReplyDecryption::decryptReply(sk, body).isNone());

    // The setting also accepts the PEM text itself in place of a name.
    kit::Settings::override(ReplyDecryption::kPublicKeySetting,
                            kit::Value(readText(ReplyCipher::pkcs1PublicKeyPath())));
    EXPECT_EQ(ReplyDecryption::decryptReply(sk, body).at(0).intValue(), 1);

    // A value with path steps gives no key text, even where such a file exists on the machine.
    kit::Settings::override(ReplyDecryption::kPublicKeySetting, kit::Value("../../etc/passwd"));
    EXPECT_FALSE(ReplyDecryption::publicKeyText());
}

TEST_F(ReplyDecryptionTest, FixedKeyRoutines) {
    EXPECT_FALSE(DES3Util::AES128Encrypt("abc")); // no fixed key configured
    EXPECT_FALSE(DES3Util::AES256Encrypt("abc"));
    // Key and IV are 16 bytes each, the key size of AES-128 and the block size of the cipher.
    kit::Settings::override(DES3Util::kFixedKeySetting, kit::Value("1234567890123456"));
    kit::Settings::override(DES3Util::kFixedIVSetting, kit::Value("6543210987654321"));

    const auto encrypted = DES3Util::AES128Encrypt("hello");
    ASSERT_TRUE(encrypted);
    // Sixteen bytes of ciphertext become 24 Base64 characters: six groups of four for every
    // started group of three bytes.
    EXPECT_EQ(encrypted->size(), 24u); // one block
    // Decrypting does not strip the zero padding; the caller gets 5 + 11 = 16 bytes back.
    EXPECT_EQ(DES3Util::AES128Decrypt(*encrypted), std::string("hello") + std::string(11, '\0'));
    // A text that ends on a block boundary gets a whole block of zeros more.
    const auto whole = DES3Util::AES128Encrypt(std::string(16, 'x'));
    // 16 bytes of text plus 16 zeros make 32.
    EXPECT_EQ(DES3Util::AES128Decrypt(*whole)->size(), 32u);

    const auto aes256 = DES3Util::AES256Encrypt("hello");
    ASSERT_TRUE(aes256);
    // Check against the cipher itself: AES-256-CBC, zero IV, key zero-filled to 32 bytes, PKCS#7.
    unsigned char key[32] = {};
    // Only the first half of the 32 bytes is copied; the rest stays zero from the initialiser
    // above.
    std::memcpy(key, "1234567890123456", 16);
    // The configured IV plays no part in this variant, so the reference uses zeros.
    unsigned char iv[16] = {};
    unsigned char out[32];
    int length = 0, tail = 0;
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(context, EVP_aes_256_cbc(), nullptr, key, iv);
    // Five bytes do not fill a block, so this call writes nothing yet and length is 0. The final
    // call adds eleven padding bytes and writes the single block of 16, which fits into out.
    EVP_EncryptUpdate(context, out, &length, reinterpret_cast<const unsigned char*>("hello"), 5);
    EVP_EncryptFinal_ex(context, out + length, &tail);
    EVP_CIPHER_CTX_free(context);
    // The 16 bytes encode to 24 characters and a closing zero byte, so the comparison as a C
    // string below ends in the right place.
    unsigned char expected[64] = {};
    EVP_EncodeBlock(expected, out, length + tail);
    EXPECT_EQ(*aes256, reinterpret_cast<const char*>(expected));
}

// ---- through the HTTP layer ------------------------------------------------------------------

class EncryptedReplyTest : public NetLayerTest {
protected:
    // One request run to its end: finish waits for the reply, so the returned delivery holds the
    // final counts, the reply or the error.
    Delivery get(const std::string& path) {
        Delivery delivery;
        HTTP::GET(*sender, server.url(path), kit::Value(), 0, delivery.success(), delivery.failure());
        finish(delivery);
        return delivery;
    }
};

TEST_F(EncryptedReplyTest, BareJSONStringBodyIsDecryptedWithNullsKept) {
    const std::string body =
        ReplyCipher::encryptBody(R"({"error":0,"data":{"list":[1,2],"note":null}})", kKey);
    // The ciphertext is put in quotation marks, which makes the body a valid JSON string. The
    // layer's parser accepts it, and the sk header then tells the layer to decrypt that string.
    server.route("GET", "/e",
                 ServerReply::json("\"" + body + "\"").withHeader("sk", ReplyCipher::encryptKey(kKey)));
    const Delivery delivery = get("/e");
    ASSERT_EQ(delivery.successes, 1);
    EXPECT_EQ(delivery.reply["data"]["list"].count(), 2u);
    EXPECT_TRUE(delivery.reply["data"]["note"].isNull());
}

TEST_F(EncryptedReplyTest, HeaderNameIsCaseInsensitive) {
    const std::string body = ReplyCipher::encryptBody(R"({"x":1})", kKey);
    server.route("GET", "/e",
                 ServerReply::json("\"" + body + "\"").withHeader("SK", ReplyCipher::encryptKey(kKey)));
    EXPECT_EQ(get("/e").reply["x"].intValue(), 1);
}

TEST_F(EncryptedReplyTest, ObjectBodyWithKeyIsPassedOnUnchanged) {
    // The header alone does not trigger decryption: the body must also parse to a string. This
    // header could not be decrypted, and the object arrives all the same.
    server.route("GET", "/e", ServerReply::json(R"({"plain":true,"n":null})").withHeader("sk", "whatever"));
    const Delivery delivery = get("/e");
    ASSERT_EQ(delivery.successes, 1);
    EXPECT_TRUE(delivery.reply["plain"].boolValue());
    EXPECT_FALSE(delivery.reply.dictionary()->contains("n")); // the layer's own parsing dropped it
}

TEST_F(EncryptedReplyTest, StringThatDoesNotDecryptGivesSuccessWithNothing) {
    server.route("GET", "/e", ServerReply::json(R"("bm90IGNpcGhlcnRleHQ=")").withHeader("sk", "garbage"));
    const Delivery delivery = get("/e");
    // A parsed string that cannot be decrypted still counts as a success, but with an empty value.
    // Callers therefore have to cope with a reply of nothing in their success block.
    ASSERT_EQ(delivery.successes, 1);
    EXPECT_TRUE(delivery.reply.isNone());
}

TEST_F(EncryptedReplyTest, FailedRepliesWithKeyGoToSuccessWhenTheyDecrypt) {
    const std::string sk = ReplyCipher::encryptKey(kKey);
    const std::string body = ReplyCipher::encryptBody(R"({"error":2,"msg":"失败"})", kKey);
    struct Case {
        const char* name;
        ServerReply reply;
    };
    // Without quotation marks the ciphertext is not JSON, so the request fails on parsing, on its
    // content type or on its status. The body is then tried with the key before the failure is
    // reported.
    const std::vector<Case> cases = {
        {"bare ciphertext, JSON content type", ServerReply::json(body).withHeader("sk", sk)},
        {"bare ciphertext, plain text", ServerReply::text(body, "text/plain").withHeader("sk", sk)},
        {"server error status", ServerReply::text(body, "text/html", 500).withHeader("sk", sk)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same path gets the reply of the current row, which is why the loop needs no path per
        // case.
        server.route("GET", "/e", c.reply);
        const Delivery delivery = get("/e");
        ASSERT_EQ(delivery.successes, 1);
        EXPECT_EQ(delivery.reply["msg"].textOr(), "失败");
        EXPECT_TRUE(delivery.operation);
    }
}

TEST_F(EncryptedReplyTest, FailedRepliesThatDoNotDecryptKeepTheirError) {
    const std::string sk = ReplyCipher::encryptKey(kKey);
    const std::string body = ReplyCipher::encryptBody(R"({"a":1})", kKey);
    struct Case {
        const char* name;
        ServerReply reply;
        long code;
    };
    // When the second attempt gives nothing, the caller gets the error of the first: the parsing
    // error for an unreadable body, the bad server response for status 500.
    const std::vector<Case> cases = {
        {"garbage key", ServerReply::json(body).withHeader("sk", "%%garbage%%"),
         kit::net::PropertyListReadCorruptError},
        {"truncated ciphertext", ServerReply::json(body.substr(0, body.size() - 6)).withHeader("sk", sk),
         kit::net::PropertyListReadCorruptError},
        {"server error without body", ServerReply::text("", "text/html", 500).withHeader("sk", sk),
         kit::net::URLError::BadServerResponse},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.route("GET", "/e", c.reply);
        const Delivery delivery = get("/e");
        ASSERT_EQ(delivery.failures, 1);
        EXPECT_EQ(delivery.error->code(), c.code);
    }
}

} // namespace
} // namespace pellak::testing
