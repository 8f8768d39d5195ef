// The picture a post's share offers: the first entry of the post's picture list, fetched only
// from http(s) addresses with a bound on its size; anything that fails, is too large or is not a
// picture leaves the share with the app's icon, and nothing waits for it.

#include "src/net/PortAPIFixture.h"

#include "Entity/CircleListVO.h"
#include "account/AccountHooks.h"
#include "circle/CircleDetailViewController.h"
#include "circle/SharePicture.h"
#include "kit/foundation/Json.h"
#include "kit/graphics/Image.h"
#include "kit/net/OperationQueue.h"
#include "kit/net/Session.h"
#include "kit/testing/UI.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Window.h"
#include "net/Object+HTTP.h"
#include "support/ServedReplies.h"

#include <gtest/gtest.h>

namespace pellak::testing {
namespace {

std::string pngBody(int width, int height) {
    const auto bytes =
        kit::Image::imageWithColor(kit::Color::redColor(), kit::Size(width, height))->pngData();
    return std::string(bytes.begin(), bytes.end());
}

class SharePictureTest : public PortAPITest {
protected:
    void TearDown() override {
        account::accountHooks().share = nullptr;
        if (window) {
            // A request still out keeps the screen that sent it alive until it is answered: the
            // comments the screen asked for when it loaded are waited for, or they would outlive
            // the test as a leak.
            if (auto screen = window->rootViewController()) {
                const auto queue = HTTP::avaliableHttpOperationQueue(*screen);
                EXPECT_TRUE(kit::testing::runUntil([&] { return queue->operationCount() == 0; }, 20));
            }
            window->setRootViewController(nullptr);
            window.reset();
        }
        PortAPITest::TearDown();
    }

    // What the fetch handed over; fails the test when it never answers.
    kit::ImagePtr fetch(const std::string& url, std::size_t maxBytes = circle::kSharePictureMaxBytes) {
        bool answered = false;
        kit::ImagePtr got;
        circle::fetchSharePicture(
            url,
            [&](kit::ImagePtr image) {
                answered = true;
                got = std::move(image);
            },
            maxBytes);
        EXPECT_FALSE(answered) << "answered inside the call";
        EXPECT_TRUE(kit::testing::runUntil([&] { return answered; }, 20)) << url;
        return got;
    }

    // The detail of a post with the picture list, on screen; the share sheet's content is kept.
    std::shared_ptr<CircleDetailViewController> openDetail(const std::optional<std::string>& info) {
        script("circle/main/getcomments", R"({"error":0,"data":[]})");
        auto post = CircleListVO::create();
        post->circleId = "7";
        post->userId = "5";
        post->text = "湖边";
        post->type = "2";
        post->info = info;
        auto detail = kit::create<CircleDetailViewController>();
        detail->currentVO = post;
        account::accountHooks().share = [this](const std::shared_ptr<kit::ViewController>&,
                                               const account::ShareContent& content) { shared = content; };
        window = kit::create<kit::Window>(kit::Screen::main().bounds());
        window->setRootViewController(detail);
        window->makeKeyAndVisible();
        // Loaded, with nothing run yet of what the loading started.
        detail->loadViewIfNeeded();
        return detail;
    }

    std::shared_ptr<kit::Window> window;
    std::optional<account::ShareContent> shared;
};

TEST_F(SharePictureTest, TheFirstPathOfThePictureListIsTakenAndNothingElse) {
    struct Case {
        const char* name;
        std::optional<std::string> info;
        std::optional<std::string> path;
    };
    const std::string deep = std::string(5000, '[') + std::string(5000, ']');
    const Case cases[] = {
        {"two pictures", R"([{"path":"http://a/1.png","size":"1.0K"},{"path":"http://a/2.png"}])",
         "http://a/1.png"},
        {"no info", std::nullopt, std::nullopt},
        {"empty list", "[]", std::nullopt},
        {"not JSON", "图片", std::nullopt},
        {"cut off", R"([{"path":"http://a/1.png")", std::nullopt},
        {"an object, not a list", R"({"path":"http://a/1.png"})", std::nullopt},
        {"first entry not an object", R"(["http://a/1.png"])", std::nullopt},
        {"path not a text", R"([{"path":5}])", std::nullopt},
        {"path missing", R"([{"size":"1.0K"}])", std::nullopt},
        {"NUL inside", std::string("[{\"path\":\"http://a/1.png\"}]\0x", 28), std::nullopt},
        {"deep nesting", deep, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(circle::firstPicturePath(c.info), c.path);
    }
}

TEST_F(SharePictureTest, OnlyAPictureWithinTheBoundComesBack) {
    server.route("GET", "/pic.png", kit::testing::ServerReply::text(pngBody(30, 20), "image/png"));
    const std::string tooLarge = pngBody(30, 20) + std::string(circle::kSharePictureMaxBytes, 'x');
    server.route("GET", "/huge.png", kit::testing::ServerReply::text(tooLarge, "image/png"));
    server.route("GET", "/page.png",
                 kit::testing::ServerReply::text("<html>not a picture</html>", "text/html"));
    server.route("GET", "/gone.png", kit::testing::ServerReply::text(pngBody(30, 20), "image/png", 404));
    server.route("GET", "/empty.png", kit::testing::ServerReply::text("", "image/png"));
    auto cut = kit::testing::ServerReply::text(pngBody(30, 20), "image/png");
    cut.dropConnection = true;
    server.route("GET", "/cut.png", cut);

    auto picture = fetch(server.url("/pic.png"));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->size(), kit::Size(30, 20));
    for (const char* path :
         {"/huge.png", "/page.png", "/gone.png", "/empty.png", "/cut.png", "/nothing.png"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(fetch(server.url(path)));
    }
    // The bound is the caller's: one byte short of the picture refuses it.
    EXPECT_FALSE(fetch(server.url("/pic.png"), pngBody(30, 20).size() - 1));
}

TEST_F(SharePictureTest, AddressesOtherThanHttpAreNeverFetched) {
    server.route("GET", "/pic.png", kit::testing::ServerReply::text(pngBody(30, 20), "image/png"));
    const std::string port = std::to_string(server.port());
    for (const std::string& url :
         {std::string("file:///etc/hosts"), "ftp://127.0.0.1:" + port + "/pic.png",
          std::string("javascript:alert(1)"), std::string("data:image/png;base64,AAAA"), std::string(""),
          std::string("http://"), std::string("pic.png"), std::string("/pic.png")}) {
        SCOPED_TRACE(url);
        EXPECT_FALSE(circle::isSharePictureAddress(url));
        EXPECT_FALSE(fetch(url));
    }
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_TRUE(circle::isSharePictureAddress("HTTPS://example.org/a.png"));
}

TEST_F(SharePictureTest, TheShareOffersThePostsFirstPictureOnceItArrived) {
    server.route("GET", "/pic.png", kit::testing::ServerReply::text(pngBody(30, 20), "image/png"));
    const std::string info =
        R"([{"path":")" + server.url("/pic.png") + R"(","size":"1.0K"},{"path":"http://127.0.0.1:1/2.png"}])";
    auto detail = openDetail(info);
    // A share before the picture arrived (the run loop has not turned since the screen loaded)
    // does not wait for it: the app's icon.
    detail->share();
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared->image, kit::Image::named("icon_120x120"));
    ASSERT_TRUE(kit::testing::runUntil([&] { return detail->shareImage != nullptr; }, 20));
    detail->share();
    ASSERT_TRUE(shared->image);
    EXPECT_EQ(shared->image->size(), kit::Size(30, 20));
    EXPECT_TRUE(sent("/pellak/rest/system/getQRCode").empty()) << "a post with pictures asks for no QR code";
}

TEST_F(SharePictureTest, APostWithoutPicturesSharesTheServersQRCodeAndFailuresShareTheIcon) {
    server.route("GET", "/qr.png", kit::testing::ServerReply::text(pngBody(40, 40), "image/png"));
    const std::string code = R"({"error":0,"obj":")" + server.url("/qr.png") + R"("})";
    kit::testing::served::expectServedShape("/pellak/rest/system/getQRCode?userId=1&schoolId=10", code);
    script("/pellak/rest/system/getQRCode", code);
    auto detail = openDetail(std::nullopt);
    ASSERT_TRUE(kit::testing::runUntil([&] { return detail->shareImage != nullptr; }, 20));
    detail->share();
    ASSERT_TRUE(shared && shared->image);
    EXPECT_EQ(shared->image->size(), kit::Size(40, 40));

    // A picture list naming a local file, a page that is not a picture, a QR address of another
    // scheme: the share goes on with the icon.
    script("/pellak/rest/system/getQRCode", R"({"error":0,"obj":"file:///etc/hosts"})");
    server.route("GET", "/page.png", kit::testing::ServerReply::text("<html></html>", "text/html"));
    for (const std::optional<std::string>& info :
         {std::optional<std::string>(R"([{"path":"file:///etc/hosts"}])"),
          std::optional<std::string>(R"([{"path":")" + server.url("/page.png") + R"("}])"),
          std::optional<std::string>()}) {
        SCOPED_TRACE(info.value_or("no pictures"));
        server.clearRequests();
        shared.reset();
        auto other = openDetail(info);
        // Every request the screen made is answered before the share.
        ASSERT_TRUE(kit::testing::runUntil(
            [&] { return kit::net::Session::shared().activeTransferCount() == 0; }, 20));
        kit::testing::runUntilIdle();
        other->share();
        ASSERT_TRUE(shared);
        EXPECT_EQ(shared->image, kit::Image::named("icon_120x120"));
        EXPECT_EQ(other->shareImage, nullptr);
    }
}

} // namespace
} // namespace pellak::testing
