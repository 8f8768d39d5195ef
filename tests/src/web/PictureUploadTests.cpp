#include "CoreLib/ViewController+HUD.h"
#include "WebScreenFixture.h"
#include "kit/testing/UI.h"
#include "support/Helpers.h"
#include "support/TestServer.h"
#include "web/VornWebViewController.h"

#include <gtest/gtest.h>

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
    // The indicator shows while an upload is on its way.
    bool uploading() { return screen->view()->viewWithTag(HUD::kLoadingCoverTag) != nullptr; }
    bool toasted(const std::string& text) {
        kit::testing::advance(3);
        auto history = kit::testing::toastHistory();
        return std::find(history.begin(), history.end(), text) != history.end();
    }

    kit::testing::TestServer server;
    std::shared_ptr<VornWebViewController> screen;
};

TEST_F(PictureUploadTest, HeadPictureGoesToTheUsersAddressAndBackToThePage) {
    server.route("POST", "/pellak/rest/user/7/updateHead",
                 kit::testing::ServerReply::json(R"({"result":1,"fileAddress":"img/h.jpg"})"));
    screen->selectImag("head");
    screen->uploadImage(kit::Image::imageWithColor(kit::Color::redColor(), {8, 8}));
    ASSERT_TRUE(kit::testing::runUntil(
        [&] { return kit::UserDefaults::standard().stringForKey("headImg").has_value(); }));
    EXPECT_EQ(kit::UserDefaults::standard().stringForKey("headImg"), "img/h.jpg");
    ASSERT_FALSE(scripts().empty());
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
    auto picture = kit::testing::noisePicture(800);
    ASSERT_GE(picture->jpegData(1.0).size(), 512001u);
    screen->uploadImage(picture);
    ASSERT_TRUE(kit::testing::runUntil(
        [&] { return !scripts().empty() && scripts().back() == "addNoticeImg(\"n.jpg\")"; }));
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
    ASSERT_TRUE(kit::testing::runUntil([&] { return server.requestCount() == 1 && !uploading(); }));
    EXPECT_TRUE(toasted("上传失败,请重新上传！"));
    EXPECT_TRUE(std::none_of(scripts().begin(), scripts().end(),
                             [](const std::string& s) { return s.rfind("addNoticeImg", 0) == 0; }));
}

// A reply that gives no picture's address, or one the user defaults would not keep (of megabytes),
// failed, whatever its "result" says: the person is told so, the head picture kept before stays
// and the page is handed nothing.
TEST_F(PictureUploadTest, AReplyWithoutAnAddressFailsTheUpload) {
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const std::string huge(4u << 20, 'h');
    const struct {
        const char* name;
        std::string body;
    } cases[] = {
        {"no address", R"({"result":1})"},
        {"an empty address", R"({"result":"1","fileAddress":""})"},
        {"an address of null", R"({"result":1,"fileAddress":null})"},
        {"an address of a number", R"({"result":1,"fileAddress":7})"},
        {"an address of an object", R"({"result":1,"fileAddress":{"a":[1,{"b":2}]}})"},
        {"an address of a list", R"({"result":1,"fileAddress":["img/h.jpg"]})"},
        {"a reply cut off", R"({"result":1,"fileAddress":"img/h.)"},
        {"a list for a reply", R"([{"result":1,"fileAddress":"img/h.jpg"}])"},
        {"nesting deep", deep},
        {"an address too long to keep", R"({"result":1,"fileAddress":")" + huge + R"("})"},
    };
    for (const auto& c : cases) {
        for (const bool head : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (head ? ", head" : ", notice"));
            kit::UserDefaults::standard().setObject(kit::Value("img/before.jpg"), "headImg");
            server.route("POST", "/pellak/rest/user/7/updateHead", kit::testing::ServerReply::json(c.body));
            server.route("POST", "/pellak/rest/notice/upload", kit::testing::ServerReply::json(c.body));
            server.clearRequests();
            const std::size_t toastsBefore = kit::testing::toastHistory().size();
            const std::size_t scriptsBefore = scripts().size();
            if (head) {
                screen->selectImag("head");
            } else {
                screen->selectPhotoImag();
            }
            screen->uploadImage(kit::Image::imageWithColor(kit::Color::redColor(), {8, 8}));
            ASSERT_TRUE(kit::testing::runUntil([&] { return server.requestCount() == 1 && !uploading(); }));
            kit::testing::advance(3);
            const auto history = kit::testing::toastHistory();
            EXPECT_EQ(std::vector<std::string>(history.begin() + static_cast<std::ptrdiff_t>(toastsBefore),
                                               history.end()),
                      std::vector<std::string>{"上传失败,请重新上传！"});
            EXPECT_EQ(kit::UserDefaults::standard().stringForKey("headImg"), "img/before.jpg");
            EXPECT_TRUE(std::none_of(scripts().begin() + static_cast<std::ptrdiff_t>(scriptsBefore),
                                     scripts().end(), [](const std::string& s) {
                                         return s.rfind("callUploadImg", 0) == 0 ||
                                                s.rfind("addNoticeImg", 0) == 0;
                                     }));
        }
    }
}

TEST_F(PictureUploadTest, AUserIdFromAPageIsTakenOnlyAsDigits) {
    server.route("POST", "/pellak/rest/notice/upload", kit::testing::ServerReply::json(R"({"result":"0"})"));
    for (const char* answer : {"12/../../x", "", "１２", "12a"}) {
        SCOPED_TRACE(answer);
        kit::ScriptedPage page;
        page.scripts["getRegUserId();"] = answer;
        kit::HeadlessWebEngine::setPage(kOwnPage, page);
        kit::UserDefaults::standard().removeObjectForKey("userIdNumber");
        server.clearRequests();
        screen->selectPhotoImag();
        screen->uploadImage(kit::Image::imageWithColor(kit::Color::redColor(), {8, 8}));
        EXPECT_TRUE(toasted("系统内部错误"));
        EXPECT_FALSE(kit::UserDefaults::standard().stringForKey("userIdNumber"));
        // The upload still goes out, with no user id.
        ASSERT_TRUE(kit::testing::runUntil([&] { return server.requestCount() == 1; }));
        EXPECT_EQ(server.lastRequest()->param("userId"), "");
        kit::testing::runUntil(
            [&] { return kit::testing::lastToast() == std::string("上传失败,请重新上传！"); }, 5);
    }
    kit::ScriptedPage page;
    page.scripts["getRegUserId();"] = "1234";
    kit::HeadlessWebEngine::setPage(kOwnPage, page);
    kit::UserDefaults::standard().removeObjectForKey("userIdNumber");
    screen->uploadImage(kit::Image::imageWithColor(kit::Color::redColor(), {8, 8}));
    // The page answers on a later turn.
    kit::testing::runUntilIdle();
    EXPECT_EQ(kit::UserDefaults::standard().stringForKey("userIdNumber"), "1234");
    ASSERT_TRUE(kit::testing::runUntil([&] { return !uploading(); }));
    EXPECT_EQ(server.lastRequest()->param("userId"), "1234");
}

} // namespace
