// Picture uploads: shrinking by kind, object keys, the store's token refusal with one renewal and
// one more attempt, lists in order with their progress, and uploads running at the same time
// that each keep their own blocks; against the stand-in's upload store and the scripted server.

#include "Entity/QiNiuImageVO.h"
#include "PortAPIFixture.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/graphics/Image.h"
#include "net/UploadPhotoService.h"
#include "support/ServedReplies.h"
#include "support/StandIn.h"

#include <set>

namespace pellak::testing {
namespace {

kit::ImagePtr picture(double width, double height) {
    return kit::Image::imageWithColor(kit::Color::colorWithWhite(0.5), {width, height});
}

TEST(UploadPhotoServiceData, PicturesShrinkByKind) {
    struct Case {
        int type;
        double width, height;
        double expectedWidth, expectedHeight;
    };
    // A head picture wider than 200 becomes 200 by 200 without keeping its proportions, while a
    // height of 400 alone changes nothing. A post picture is fitted into 720 by 1280 with its
    // proportions kept: 600 by 2000 is scaled by 1280 / 2000 = 0.64 to 384 by 1280. The unknown
    // kind 7 keeps its size.
    const Case cases[] = {
        {UploadPhotoService::kHeadPicture, 200, 400, 200, 400},
        {UploadPhotoService::kHeadPicture, 201, 100, 200, 200},
        {UploadPhotoService::kPostPicture, 1000, 1000, 720, 720},
        {UploadPhotoService::kPostPicture, 600, 2000, 384, 1280},
        {UploadPhotoService::kPostPicture, 720, 1280, 720, 1280},
        {7, 3000, 3000, 3000, 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.width));
        const auto data = UploadPhotoService::getDealedImageData(picture(c.width, c.height), c.type);
        ASSERT_TRUE(data);
        // Measures the encoded data that would be uploaded, not the picture passed in.
        const auto decoded = kit::Image::decode(*data);
        ASSERT_TRUE(decoded);
        // One point of tolerance leaves room for rounding to whole pixels.
        EXPECT_NEAR(decoded->size().width, c.expectedWidth, 1);
        EXPECT_NEAR(decoded->size().height, c.expectedHeight, 1);
    }
    // No picture gives no data, and the list test below relies on this to make one picture fail.
    EXPECT_FALSE(UploadPhotoService::getDealedImageData(nullptr, 0));
}

class UploadPhotoServiceKeys : public kit::testing::Test {};

TEST_F(UploadPhotoServiceKeys, KeysCarrySchoolUserAndFolder) {
    auto& defaults = kit::UserDefaults::standard();
    defaults.setObject(kit::Value("10"), "userSchoolId");
    defaults.setObject(kit::Value("42"), "userIdNumber");
    // Kind 0 goes to the folder head and kind 1 to circle; kind 4 has no folder, so the digest
    // follows the user id directly.
    const std::pair<int, std::string> kinds[] = {{0, "10/42/head/"}, {1, "10/42/circle/"}, {4, "10/42/"}};
    for (const auto& [type, prefix] : kinds) {
        const std::string key = UploadPhotoService::getFileNameWithType(type);
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix. It has to stop the test, as the next line cuts the prefix off.
        ASSERT_EQ(key.rfind(prefix, 0), 0u) << key;
        const std::string digest = key.substr(prefix.size());
        EXPECT_EQ(digest.size(), 32u);
        EXPECT_EQ(digest.find_first_not_of("0123456789abcdef"), std::string::npos);
    }
    // Two keys of the same second still differ.
    EXPECT_NE(UploadPhotoService::getFileNameWithType(1), UploadPhotoService::getFileNameWithType(1));
}

// What one upload delivered.
struct Uploaded {
    int successes = 0;
    int failures = 0;
    // Filled by one with a single address, or by list with all of them at once after the last
    // picture.
    std::vector<std::string> urls;
    // The fractions in the order in which they were reported.
    std::vector<double> progress;
    bool done() const { return successes + failures > 0; }
    // The block keeps a pointer to this Uploaded, as do the others below, so it must not be moved
    // or destroyed while an upload runs.
    UploadPhotoService::SuccessBlock one() {
        return [this](const std::string& url, std::int64_t sizes) {
            ++successes;
            urls.push_back(url);
            EXPECT_GT(sizes, 0);
        };
    }
    UploadPhotoService::ListSuccessBlock list() {
        return [this](const std::vector<std::shared_ptr<QiNiuImageVO>>& images) {
            ++successes;
            for (const auto& image : images) {
                // An image without an address still adds an empty entry, so the number of
                // addresses stays the number of images.
                urls.push_back(image->imageURL.value_or(""));
            }
        };
    }
    UploadPhotoService::ListProgressBlock steps() {
        return [this](double p) { progress.push_back(p); };
    }
    UploadPhotoService::FailureBlock failed() {
        return [this] { ++failures; };
    }
};

class UploadAgainstStandInTest : public kit::testing::StandInTest {
protected:
    void SetUp() override {
        StandInTest::SetUp();
        auto& defaults = kit::UserDefaults::standard();
        defaults.setObject(kit::Value("10"), "userSchoolId");
        defaults.setObject(kit::Value("1"), "userIdNumber");
        image = standIn.settings().at("ImageServer");
    }
    // Takes a condition instead of one Uploaded so that a test can wait for two uploads together.
    // The idle run afterwards lets surplus blocks show up in the counts.
    void wait(const std::function<bool()>& done) {
        ASSERT_TRUE(kit::testing::runUntil(done, 30));
        kit::testing::runUntilIdle();
    }
    // The image host with which a finished address has to begin.
    std::string image;
};

TEST_F(UploadAgainstStandInTest, WithoutATokenOneIsFetchedAndTheStoreChoosesTheKey) {
    // Forces the upload to fetch a token before it can put the picture.
    kit::UserDefaults::standard().removeObjectForKey("QiNiuToken");
    Uploaded up;
    UploadPhotoService::uploadImage(picture(300, 300), UploadPhotoService::kPostPicture, nullptr, up.one(),
                                    up.failed());
    wait([&] { return up.done(); });
    ASSERT_EQ(up.successes, 1);
    EXPECT_EQ(up.failures, 0);
    // The fetched token is kept in UserDefaults, and the second upload of this test depends on
    // that.
    const std::string token = kit::UserDefaults::standard().objectForKey("QiNiuToken").textOr();
    EXPECT_EQ(token.rfind("up-", 0), 0u);
    ASSERT_EQ(up.urls[0].rfind(image, 0), 0u);
    // The store chose the key: no folder of the app's own key layout.
    EXPECT_EQ(up.urls[0].find("/circle/"), std::string::npos);

    // With the token kept, the next picture keeps the app's key.
    Uploaded again;
    UploadPhotoService::uploadImage(picture(50, 50), UploadPhotoService::kHeadPicture, nullptr, again.one(),
                                    again.failed());
    wait([&] { return again.done(); });
    ASSERT_EQ(again.successes, 1);
    // School 10, user 1 and the head folder, as set up by the fixture and the picture's kind.
    EXPECT_EQ(again.urls[0].rfind(image + "10/1/head/", 0), 0u) << again.urls[0];
}

TEST_F(UploadAgainstStandInTest, BeforeSignInTheStoreChoosesTheKeyOnTheFirstAttempt) {
    // A token kept from an earlier session, and no user yet: the head picture of a registration.
    Uploaded earlier;
    // This upload is there only to leave a valid token behind for the cases below.
    UploadPhotoService::uploadImage(picture(20, 20), UploadPhotoService::kHeadPicture, nullptr, earlier.one(),
                                    earlier.failed());
    wait([&] { return earlier.done(); });
    ASSERT_EQ(earlier.successes, 1);
    const std::string token = kit::UserDefaults::standard().objectForKey("QiNiuToken").textOr();
    ASSERT_FALSE(token.empty());
    const struct {
        const char* name;
        const char* missing;
        double white;
    } cases[] = {{"no user", "userIdNumber", 0.2}, {"no school", "userSchoolId", 0.8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kit::UserDefaults::standard().setObject(kit::Value("10"), "userSchoolId");
        // Taken away after the school has been set, so that the case without a school really runs
        // without one.
        kit::UserDefaults::standard().removeObjectForKey(c.missing);
        Uploaded up;
        UploadPhotoService::uploadImage(
            kit::Image::imageWithColor(kit::Color::colorWithWhite(c.white), {300, 300}),
            UploadPhotoService::kHeadPicture, nullptr, up.one(), up.failed());
        wait([&] { return up.done(); });
        ASSERT_EQ(up.successes, 1);
        // A missing id must not be written into the key as a placeholder text; the address has no
        // folder of the app's either.
        EXPECT_EQ(up.urls[0].find("(null)"), std::string::npos) << up.urls[0];
        EXPECT_EQ(up.urls[0].find("/head/"), std::string::npos) << up.urls[0];
        // One put, with the kept token: no renewal was needed.
        EXPECT_EQ(kit::UserDefaults::standard().objectForKey("QiNiuToken").textOr(), token);
    }
}

TEST_F(UploadAgainstStandInTest, TwoUploadsAtOnceKeepTheirOwnBlocks) {
    Uploaded first, second;
    // Neither call is waited for before the other starts, so blocks shared between uploads would
    // mix up the counts and the progress.
    UploadPhotoService::uploadImages({picture(10, 10), picture(20, 20), picture(30, 30)}, 1, first.steps(),
                                     first.list(), first.failed());
    UploadPhotoService::uploadImages({picture(40, 40)}, 1, second.steps(), second.list(), second.failed());
    wait([&] { return first.done() && second.done(); });
    ASSERT_EQ(first.successes, 1);
    ASSERT_EQ(second.successes, 1);
    EXPECT_EQ(first.failures + second.failures, 0);
    EXPECT_EQ(first.urls.size(), 3u);
    EXPECT_EQ(second.urls.size(), 1u);
    ASSERT_EQ(first.progress.size(), 3u);
    // Progress is the number of finished pictures over the length of the list, reported after each
    // one: 1/3, 2/3 and 3/3.
    EXPECT_NEAR(first.progress[0], 1.0 / 3, 1e-6);
    EXPECT_NEAR(first.progress[1], 2.0 / 3, 1e-6);
    EXPECT_NEAR(first.progress[2], 1, 1e-6);
    // The list of one reports 1/1 once and none of the steps of the other upload.
    EXPECT_EQ(second.progress, std::vector<double>{1});
    // A set drops duplicates, so three entries mean that no picture took the key of another.
    const std::set<std::string> distinct(first.urls.begin(), first.urls.end());
    EXPECT_EQ(distinct.size(), 3u);
}

TEST_F(UploadAgainstStandInTest, AFailingPictureStopsTheList) {
    Uploaded up;
    // The first picture is uploaded and reports its step, the missing second one fails, and the
    // third is never started. That leaves one failure and a single progress entry.
    UploadPhotoService::uploadImages({picture(10, 10), nullptr, picture(30, 30)}, 1, up.steps(), up.list(),
                                     up.failed());
    wait([&] { return up.done(); });
    kit::testing::runUntilIdle();
    EXPECT_EQ(up.failures, 1);
    EXPECT_EQ(up.successes, 0);
    EXPECT_EQ(up.progress.size(), 1u);
}

class UploadScriptedTest : public PortAPITest {
protected:
    void SetUp() override {
        PortAPITest::SetUp();
        // Puts go to the scripted server, while finished addresses use a different host, so a test
        // can tell which setting an address was built from.
        kit::Settings::override("UploadServer", kit::Value(server.url("/upload/")));
        kit::Settings::override("ImageServer", kit::Value(std::string("http://img.example/")));
        // With a token already kept, an upload starts with a put and fetches a new token only
        // after a refusal.
        kit::UserDefaults::standard().setObject(kit::Value("old"), "QiNiuToken");
    }
};

TEST_F(UploadScriptedTest, ARefusedRenewedTokenEndsInFailureWithoutAThirdAttempt) {
    kit::testing::ServerReply refused = kit::testing::ServerReply::json(R"({"error":"bad token"})", 401);
    // The same refusal answers every put, the one with the renewed token included.
    script("/upload/", refused);
    const std::string fresh = R"({"error":0,"data":{"token":"new"}})";
    kit::testing::served::expectServedShape("/index.php?r=user/identification/getqiniutoken", fresh);
    script("user/identification/getqiniutoken", fresh);
    Uploaded up;
    UploadPhotoService::uploadImage(picture(10, 10), 1, nullptr, up.one(), up.failed());
    ASSERT_TRUE(kit::testing::runUntil([&] { return up.done(); }, 20));
    kit::testing::runUntilIdle();
    EXPECT_EQ(up.failures, 1);
    EXPECT_EQ(up.successes, 0);
    const auto puts = sent("/upload/");
    // Two puts and no more: a second refusal ends the upload instead of starting another renewal.
    ASSERT_EQ(puts.size(), 2u);
    EXPECT_EQ(puts[0].param("token"), "old");
    // The first attempt names the app's own key; the attempt with the renewed token leaves the key
    // out, so the store chooses it.
    EXPECT_TRUE(puts[0].hasParam("key"));
    EXPECT_EQ(puts[1].param("token"), "new");
    EXPECT_FALSE(puts[1].hasParam("key"));
    // The renewed token stays kept although the upload it was fetched for has failed.
    EXPECT_EQ(kit::UserDefaults::standard().objectForKey("QiNiuToken").textOr(), "new");
}

TEST_F(UploadScriptedTest, StoreAndTokenRepliesOfTheWrongShapeFail) {
    // None of these is a token refusal, so each must fail after a single put, without a renewal.
    const std::pair<const char*, kit::testing::ServerReply> stores[] = {
        {"other status", kit::testing::ServerReply::json(R"({"error":"x"})", 500)},
        {"no key", kit::testing::ServerReply::json(R"({"hash":"h"})")},
        {"key not a text", kit::testing::ServerReply::json(R"({"key":[1]})")},
        {"key longer than any picture address",
         kit::testing::ServerReply::json(
             R"({"key":")" + std::string(UploadPhotoService::kMaximumKeptText + 1, 'k') + R"("})")},
    };
    for (const auto& [name, reply] : stores) {
        SCOPED_TRACE(name);
        server.clearRequests();
        script("/upload/", reply);
        Uploaded up;
        UploadPhotoService::uploadImage(picture(10, 10), 1, nullptr, up.one(), up.failed());
        ASSERT_TRUE(kit::testing::runUntil([&] { return up.done(); }, 20));
        kit::testing::runUntilIdle();
        EXPECT_EQ(up.failures, 1);
        EXPECT_EQ(sent("/upload/").size(), 1u);
    }
    // A token route that refuses, or answers without a token, fails the upload and keeps the old token.
    script("/upload/", kit::testing::ServerReply::json(R"({"error":"bad token"})", 401));
    // Again one character over the limit, this time for the token.
    const std::string longToken = R"({"error":0,"data":{"token":")" +
                                  std::string(UploadPhotoService::kMaximumKeptText + 1, 't') + R"("}})";
    // A refusal, an empty token, no data at all and a token that is too long: each arrives after
    // the store's 401 and so ends the renewal.
    for (const std::string& reply :
         {std::string(R"({"error":1,"msg":"no"})"), std::string(R"({"error":0,"data":{"token":""}})"),
          std::string(R"({"error":0})"), longToken}) {
        // Cut to 60 characters so that the overlong token does not fill the test output.
        SCOPED_TRACE(reply.substr(0, 60));
        script("user/identification/getqiniutoken", reply);
        Uploaded up;
        UploadPhotoService::uploadImage(picture(10, 10), 1, nullptr, up.one(), up.failed());
        ASSERT_TRUE(kit::testing::runUntil([&] { return up.done(); }, 20));
        kit::testing::runUntilIdle();
        EXPECT_EQ(up.failures, 1);
        // An unusable reply must not overwrite the kept token. This also lets every round start
        // from the same state.
        EXPECT_EQ(kit::UserDefaults::standard().objectForKey("QiNiuToken").textOr(), "old");
    }
    // A success reply: the address is the image host followed by the store's key.
    script("/upload/", R"({"key":"10/42/circle/abc","hash":"h"})");
    Uploaded up;
    UploadPhotoService::uploadImage(picture(10, 10), 1, nullptr, up.one(), up.failed());
    ASSERT_TRUE(kit::testing::runUntil([&] { return up.done(); }, 20));
    // Comparing the whole list also shows that the address was delivered exactly once.
    EXPECT_EQ(up.urls, std::vector<std::string>{"http://img.example/10/42/circle/abc"});
}

} // namespace
} // namespace pellak::testing
