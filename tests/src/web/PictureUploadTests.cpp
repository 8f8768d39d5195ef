#include "WebScreenFixture.h"
#include "kit/testing/UI.h"
#include "support/TestServer.h"
#include "web/VornWebViewController.h"

#include <gtest/gtest.h>

#include <random>

using namespace pellak;
using namespace webtest;

namespace {

class PictureUploadTest : public WebScreenTest {
protected:
    void SetUp() override {
        WebScreenTest::SetUp();
        kit::testing::resetNetworkState();
        ASSERT_TRUE(server.start());
        kit::Settings::override("RestServer", kit::Value(server.url("/pellak/")));
        kit::HeadlessWebEngine::setPage(kOwnPage, {});
        screen = VornWebViewController::initWithURL(kOwnPage);
        show(screen);
    }
    void TearDown() override {
        kit::testing::cancelNetworkWork();
        server.stop();
        screen.reset();
        WebScreenTest::TearDown();
    }
    const std::vector<std::string>& scripts() {
        return kit::HeadlessWebEngine::of(*screen->webView())->evaluatedScripts();
    }
    bool toasted(const std::string& text) {
        kit::testing::advance(3);
        auto history = kit::testing::toastHistory();
        return std::find(history.begin(), history.end(), text) != history.end();
    }

    kit::testing::TestServer server;
    std::shared_ptr<VornWebViewController> screen;
};

// A picture of noise: its JPEG at full quality is large.
kit::ImagePtr noise(int side) {
    std::mt19937 random(7);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(side * side));
    for (auto& p : pixels) {
        p = 0xFF000000u | (random() & 0xFFFFFFu);
    }
    return kit::Image::fromPixels(side, side, std::move(pixels));
}

TEST_F(PictureUploadTest, HeadPictureGoesToTheUsersAddressAndBackToThePage) {
    server.route("POST", "/pellak/rest/user/7/updateHead",
                 kit::testing::ServerReply::json(R"({"result":1,"fileAddress":"img/h.jpg"})"));
    screen->selectImag("head");
    screen->uploadImage(kit::Image::imageWithColor(kit::Color::redColor(), {8, 8}));
    ASSERT_TRUE(kit::testing::runUntil(
        [&] { return kit::UserDefaults::standard().stringForKey("headImg").has_value(); }));
    EXPECT_EQ(kit::UserDefaults::standard().stringForKey("headImg"), "img/h.jpg");
    EXPECT_EQ(scripts().back(), "callUploadImg(\"img/h.jpg\",\"head\")");
    auto request = server.lastRequest();
    ASSERT_TRUE(request);
    const auto* part = request->part("filename");
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->fileName, "login_zhuche.jpg");
    EXPECT_EQ(part->contentType, "image/jpeg");
    EXPECT_TRUE(toasted("上传成功"));
}

TEST_F(PictureUploadTest, NoticePictureCarriesUserAndSchoolAndLargePicturesShrink) {
    server.route("POST", "/pellak/rest/notice/upload",
                 kit::testing::ServerReply::json(R"({"result":"1","fileAddress":"n.jpg"})"));
    screen->selectPhotoImag();
    auto picture = noise(800);
    ASSERT_GE(picture->jpegData(1.0).size(), 512001u);
    screen->uploadImage(picture);
    ASSERT_TRUE(kit::testing::runUntil([&] { return scripts().back() == "addNoticeImg(\"n.jpg\")"; }));
    auto request = server.lastRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->param("userId"), "7");
    EXPECT_EQ(request->param("schoolId"), "10");
    const auto* part = request->part("filename");
    ASSERT_NE(part, nullptr);
    auto sent = kit::Image::decode(kit::Data(part->content.begin(), part->content.end()));
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->pixelWidth(), 200);
}

TEST_F(PictureUploadTest, RefusedAndFailedUploadsTellTheUser) {
    server.route("POST", "/pellak/rest/notice/upload", kit::testing::ServerReply::json(R"({"result":"0"})"));
    screen->selectPhotoImag();
    screen->uploadImage(kit::Image::imageWithColor(kit::Color::redColor(), {8, 8}));
    ASSERT_TRUE(kit::testing::runUntil([&] { return server.requestCount() == 1; }));
    kit::testing::runUntil([&] { return kit::testing::lastToast().has_value(); }, 5);
    EXPECT_TRUE(toasted("上传失败,请重新上传！"));
    EXPECT_TRUE(std::none_of(scripts().begin(), scripts().end(),
                             [](const std::string& s) { return s.rfind("addNoticeImg", 0) == 0; }));
}

} // namespace
