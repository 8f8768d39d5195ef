// The head picture's upload before registration: the picture shrunk and keyed under the school
// and user, the stored upload token, one renewal and a second attempt when the store refuses it,
// and every other answer a failure without a retry.

#include "LoginFixture.h"

#include "kit/foundation/Regex.h"
#include "kit/graphics/Image.h"
#include "net/UploadPhotoService.h"
#include "support/ServedReplies.h"

#include <gtest/gtest.h>

#include <mutex>

namespace pellak::testing {
namespace {

using kit::testing::ServerReply;
using kit::testing::ServerRequest;

// Runs the upload service against the scripted server, which plays three parts here: the store,
// the image host and the source of new tokens.
class RegisterUpload : public ScriptedScreens {
protected:
    void SetUp() override {
        ScriptedScreens::SetUp();
        // Both addresses must point to the test server: the first receives the upload, and the
        // second is the prefix of the address handed to the caller.
        kit::Settings::override("UploadServer", kit::Value(server.url("/upload/")));
        kit::Settings::override("ImageServer", kit::Value(server.url("/img/")));
        // School 10 and user 42 form the start of the object key, "10/42/head/". The tokens
        // "stored" and "fresh" differ so that a request shows which one it used.
        defaults().setObject(kit::Value("10"), "userSchoolId");
        defaults().setObject(kit::Value("42"), "userIdNumber");
        defaults().setObject(kit::Value("stored"), "QiNiuToken");
        const std::string token = R"({"error":0,"data":{"token":"fresh"}})";
        kit::testing::served::expectServedShape("/index.php?r=user/identification/getqiniutoken", token);
        script("user/identification/getqiniutoken", token);
    }

    // The store: accepts the tokens given, keeps the object under the key sent (or its own).
    void storeAccepting(std::set<std::string> tokens) {
        // The route outlives this call, so the accepted tokens are captured by value. Calling the
        // helper again replaces the rule but keeps the recorded uploads, so counts run on through
        // a test.
        server.route("POST", "/upload/", [this, tokens](const ServerRequest& request) {
            // The handler and the test may run on different threads; the same mutex guards the
            // reading in sentUploads.
            std::lock_guard lock(mutex);
            // Recorded before the token is checked, so refused attempts are counted too.
            uploads.push_back(request);
            if (!tokens.contains(request.param("token"))) {
                return ServerReply::json(R"({"error":"bad token"})", 401);
            }
            const std::string key = request.hasParam("key") ? request.param("key") : "chosen-by-store";
            return ServerReply::json(R"({"key":")" + key + R"(","hash":"h"})");
        });
    }

    // Counts the two callbacks separately, so that a double call or a call of both can be seen.
    struct Result {
        int successes = 0;
        int failures = 0;
        std::string url;
        std::int64_t length = 0;
        bool done() const { return successes + failures > 0; }
    };
    // The callbacks write to a local by reference, so the helper must not return before one has
    // run. Emptying the queue afterwards gives an unwanted second callback the chance to show up
    // in the sum.
    Result upload(const kit::ImagePtr& image) {
        Result result;
        UploadPhotoService::uploadImage(
            image, 0, nullptr,
            [&](const std::string& url, std::int64_t length) {
                ++result.successes;
                result.url = url;
                result.length = length;
            },
            [&] { ++result.failures; });
        EXPECT_TRUE(waitFor([&] { return result.done(); }));
        kit::testing::runUntilIdle();
        EXPECT_EQ(result.successes + result.failures, 1);
        return result;
    }
    // Returns a copy made under the lock, so the caller can read it while the handler goes on
    // recording.
    std::vector<ServerRequest> sentUploads() {
        std::lock_guard lock(mutex);
        return uploads;
    }

    std::mutex mutex;
    std::vector<ServerRequest> uploads;
};

TEST_F(RegisterUpload, AHeadPictureGoesUnderTheUsersKeyWithTheStoredToken) {
    storeAccepting({"stored"});
    const auto result = upload(kit::Image::imageWithColor(kit::Color::greenColor(), {640, 480}));
    ASSERT_EQ(result.successes, 1);
    const auto stored = sentUploads();
    ASSERT_EQ(stored.size(), 1u);
    const std::string key = stored[0].param("key");
    EXPECT_TRUE(kit::Regex("10/42/head/[0-9a-f]{32}").matches(key)) << key;
    EXPECT_EQ(result.url, server.url("/img/") + key);
    const auto* file = stored[0].part("file");
    ASSERT_TRUE(file);
    // The length reported to the caller is the size of the encoded file that was sent, not that of
    // the original picture.
    EXPECT_EQ(result.length, static_cast<std::int64_t>(file->content.size()));
    const auto picture = kit::Image::decode(kit::Data(file->content.begin(), file->content.end()));
    ASSERT_TRUE(picture);
    // The 640 by 480 picture arrives as a 200 by 200 square, so the sides do not keep their ratio.
    EXPECT_EQ(picture->size(), kit::Size(200, 200));
    EXPECT_TRUE(sent("user/identification/getqiniutoken").empty());
}

TEST_F(RegisterUpload, ARefusedOrMissingTokenIsRenewedOnce) {
    storeAccepting({"fresh"});
    auto result = upload(kit::Image::imageWithColor(kit::Color::greenColor(), {100, 100}));
    EXPECT_EQ(result.successes, 1);
    EXPECT_EQ(result.url, server.url("/img/") + "chosen-by-store");
    const auto stored = sentUploads();
    // Two attempts: the first with "stored" is answered with 401, the second uses the renewed
    // token.
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_FALSE(stored[1].hasParam("key")); // the second attempt lets the store choose
    EXPECT_EQ(stored[1].param("token"), "fresh");
    EXPECT_EQ(defaults().stringForKey("QiNiuToken"), "fresh");

    // No token stored at all: renewed before the first attempt.
    defaults().removeObjectForKey("QiNiuToken");
    result = upload(kit::Image::imageWithColor(kit::Color::greenColor(), {100, 100}));
    EXPECT_EQ(result.successes, 1);
    // With no token stored the renewal comes first, so this upload adds one attempt: 2 + 1 = 3.
    EXPECT_EQ(sentUploads().size(), 3u);

    // The store refuses the new token too: failure, no third attempt.
    defaults().setObject(kit::Value("stored"), "QiNiuToken");
    // An empty set refuses every token. The old and the new one are each tried once, which gives 3
    // + 2 = 5 attempts.
    storeAccepting({});
    result = upload(kit::Image::imageWithColor(kit::Color::greenColor(), {100, 100}));
    EXPECT_EQ(result.failures, 1);
    EXPECT_EQ(sentUploads().size(), 5u);
}

TEST_F(RegisterUpload, OtherAnswersFailWithoutARetry) {
    std::string deep(500, '[');
    // Only a 401 leads to a renewal. A 500, a reply without a key, a page of HTML, 500 unclosed
    // brackets and a cut-off object all end as one failure.
    const ServerReply replies[] = {
        ServerReply::json(R"({"error":"full"})", 500),
        ServerReply::json(R"({"hash":"h"})"),
        ServerReply::text("<html>", "text/html"),
        ServerReply::json(deep),
        ServerReply::json(R"({"key":)"),
    };
    for (const auto& reply : replies) {
        server.route("POST", "/upload/", reply);
        const auto result = upload(kit::Image::imageWithColor(kit::Color::greenColor(), {100, 100}));
        EXPECT_EQ(result.failures, 1);
    }
    EXPECT_TRUE(sent("user/identification/getqiniutoken").empty());

    // A renewal the server refuses is a failure as well.
    script("user/identification/getqiniutoken", R"({"error":1,"message":"no"})");
    defaults().removeObjectForKey("QiNiuToken");
    EXPECT_EQ(upload(kit::Image::imageWithColor(kit::Color::greenColor(), {10, 10})).failures, 1);

    // No picture: failure at once, nothing sent.
    const auto before = server.requests().size();
    EXPECT_EQ(upload(nullptr).failures, 1);
    EXPECT_EQ(server.requests().size(), before);
}

} // namespace
} // namespace pellak::testing
