// The publishing screens' picture tile: what it sends to the stand-in's upload route and what it
// keeps of the reply, its failures and the tap that sends again, the pie over the picture, and the
// replies no server should give.

#include "WidgetTestSupport.h"
#include "support/Helpers.h"
#include "support/SignIn.h"
#include "support/StandIn.h"
#include "support/TestServer.h"
#include "widgets/PWMainView.h"

#include "kit/foundation/Json.h"
#include "kit/net/Session.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ToastCenter.h"
#include "kit/ui/Window.h"
#include "net/NetworkObject.h"
#include "net/Object+PortAPI.h"

#include <fstream>
#include <iterator>

namespace {

using namespace pellak;

class RecordingUploadDelegate : public UploadUpdateTableDelegate {
public:
    int updates = 0;
    void uploadUpdateTable() override { ++updates; }
};

// Tiles uploading to the stand-in's activity route, signed in as the officer (user 3 of school 10).
class UploadTileTest : public kit::testing::StandInTest {
protected:
    static constexpr const char* kRoute = "rest/activity/upload";

    void SetUp() override {
        StandInTest::SetUp();
        NetworkObject::reset();
        kit::ToastCenter::resetDefaultCenter();
        ASSERT_NO_FATAL_FAILURE(pellak::testing::signIn(pellak::testing::kOfficer));
        window = kit::create<kit::Window>(kit::Screen::main().bounds());
        window->makeKeyAndVisible();
        kit::testing::runUntilIdle();
    }
    void TearDown() override {
        standIn.releaseReplies(kRoute);
        standIn.setFailingAll(false);
        kit::testing::runUntil([] { return kit::net::Session::shared().workingTransferCount() == 0; }, 20);
        kit::testing::runUntilIdle();
        window.reset();
        kit::ToastCenter::resetDefaultCenter();
        StandInTest::TearDown();
    }

    std::string address() const { return PortAPI::serverURL(PortAPI::kRestServerSetting, kRoute); }
    // A new tile on the window with the picture, told to upload it.
    std::shared_ptr<PWMainView> upload(const kit::ImagePtr& picture, const std::string& to,
                                       const std::string& userId = "3") {
        auto tile = kit::create<PWMainView>(kit::Rect(10, 100, 80, 80));
        tile->image = picture;
        tile->del = delegate;
        tile->createImageView();
        window->addSubview(tile);
        tile->isUploadDoing = true;
        tile->uploadImage(to, "10", userId);
        return tile;
    }
    static bool settled(const PWMainView& tile) {
        return kit::testing::runUntil([&] { return tile.isUploadDo || tile.isUploadFailed; }, 20);
    }
    std::vector<standin::RecordedRequest> sent() const {
        std::vector<standin::RecordedRequest> out;
        for (const auto& request : standIn.requests()) {
            if (request.route == kRoute) {
                out.push_back(request);
            }
        }
        return out;
    }
    // Whether the stand-in has recorded n requests to the route (it records each after its reply
    // went, so the tile may have the reply first).
    bool sentCount(std::size_t n) const {
        return kit::testing::runUntil([&] { return sent().size() == n; }, 20);
    }
    // The stand-in's last stored upload: its key and the bytes it holds.
    std::pair<std::string, kit::Data> lastStored() const {
        const auto rows = standIn.rowsOf("uploads");
        if (rows.empty()) {
            return {};
        }
        const auto row = kit::json::parse(rows.back());
        std::ifstream in(standInState() / "uploads" / row["file"].stringValue(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return {row["key"].stringValue(), kit::Data(bytes.begin(), bytes.end())};
    }

    std::shared_ptr<RecordingUploadDelegate> delegate = std::make_shared<RecordingUploadDelegate>();
    std::shared_ptr<kit::Window> window;
};

// The picture goes as JPEG at full quality while that is small enough; a larger one goes at a
// quarter of each side, at three quarters quality. The tile keeps the addresses and the photo id
// the stand-in gave and tells its delegate once.
TEST_F(UploadTileTest, ThePictureGoesUpWithTheTwoFieldsAndTheReplyIsKept) {
    struct Case {
        const char* name;
        kit::ImagePtr picture;
        int sentSide;
    };
    const Case cases[] = {
        {"small", kit::Image::imageWithColor(kit::Color::redColor(), {40, 40}), 40},
        {"large", kit::testing::noisePicture(800), 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        delegate->updates = 0;
        const auto full = c.picture->jpegData(1.0);
        const auto expected =
            c.sentSide == 40 ? full : PWMainView::updateSizeImage(c.picture, {200, 200})->jpegData(0.75);
        EXPECT_EQ(full.size() > PWMainView::kMaxFullQualityBytes, c.sentSide != 40) << full.size();

        auto tile = upload(c.picture, address());
        ASSERT_TRUE(settled(*tile));
        ASSERT_TRUE(tile->isUploadDo) << kit::testing::toastHistory().size();
        EXPECT_FALSE(tile->isUploadDoing);
        EXPECT_FALSE(tile->isUploadFailed);

        const auto [key, bytes] = lastStored();
        EXPECT_EQ(bytes, expected) << "the stand-in holds other bytes than the encoding";
        const auto kept = kit::Image::decode(bytes);
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->pixelWidth(), c.sentSide);

        ASSERT_TRUE(sentCount(static_cast<std::size_t>(&c - cases) + 1));
        const auto request = sent().back();
        EXPECT_TRUE(request.hadToken);
        EXPECT_EQ(request.fields.size(), 2u) << "no common parameters join the two fields";
        EXPECT_EQ(request.field("schoolId"), "10");
        EXPECT_EQ(request.field("userId"), "3");

        const auto photo = kit::json::parse(standIn.rowsOf("photos").back());
        EXPECT_EQ(tile->photoId, photo["id"].stringValue());
        ASSERT_TRUE(tile->url && tile->minUrl);
        EXPECT_NE(tile->url->find(key), std::string::npos) << *tile->url;
        EXPECT_NE(tile->minUrl->find(key), std::string::npos) << *tile->minUrl;
        EXPECT_EQ(delegate->updates, 1);
    }
    EXPECT_TRUE(kit::testing::toastHistory().empty());
}

// A refused upload, a server error and a server out of reach each show "上传失败" and leave the
// tile failed; its tap sends the picture once more, which goes up once the server takes it.
TEST_F(UploadTileTest, FailuresShowTheToastAndATapSendsAgain) {
    struct Case {
        const char* name;
        std::string userId = "3";
        bool unreachable = false;
        bool serverError = false;
        // Whether the second try goes up (the server mended meanwhile).
        bool mended = false;
    };
    const Case cases[] = {
        {.name = "refused: another user's id", .userId = "1"},
        {.name = "server error", .serverError = true, .mended = true},
        {.name = "out of reach", .unreachable = true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kit::ToastCenter::resetDefaultCenter();
        delegate->updates = 0;
        standIn.setFailingAll(c.serverError);
        const std::string to = c.unreachable ? "http://127.0.0.1:1/pellak/rest/activity/upload" : address();
        const auto before = sent().size();

        auto tile = upload(kit::Image::imageWithColor(kit::Color::blueColor(), {30, 30}), to, c.userId);
        ASSERT_TRUE(settled(*tile));
        EXPECT_TRUE(tile->isUploadFailed);
        EXPECT_FALSE(tile->isUploadDo);
        EXPECT_FALSE(tile->isUploadDoing);
        EXPECT_EQ(kit::testing::toastHistory(), std::vector<std::string>{PWMainView::kFailedToast});
        EXPECT_EQ(delegate->updates, 0);
        EXPECT_TRUE(sentCount(before + (c.unreachable ? 0 : 1))) << sent().size();
        if (c.name == cases[0].name) {
            widgettest::writeGallery("PWMainViewFailed", tile);
        }

        standIn.setFailingAll(false);
        kit::testing::advance(10); // the toast has gone when the tile is tapped
        ASSERT_TRUE(kit::testing::tap(tile));
        ASSERT_TRUE(settled(*tile));
        EXPECT_TRUE(sentCount(before + (c.unreachable ? 0 : 2))) << "the tap sends the picture once";
        EXPECT_EQ(tile->isUploadDo, c.mended);
        EXPECT_EQ(delegate->updates, c.mended ? 1 : 0);
        EXPECT_EQ(kit::testing::toastHistory().size(), c.mended ? 1u : 2u);
        if (c.mended) {
            // A tile that went up has nothing to send again.
            kit::testing::tap(tile);
            kit::testing::runUntilIdle();
            EXPECT_FALSE(tile->isUploadDoing);
            EXPECT_TRUE(sentCount(before + 2));
        }
        tile->removeFromSuperview();
    }
}

// The pie starts nearly full over the picture, empties as the bytes go and, with all of them
// sent, grows away while the reply is still out.
TEST_F(UploadTileTest, ThePieEmptiesAsTheBytesGoAndOpensWhenAllAreSent) {
    standIn.holdReplies(kRoute);
    auto tile = upload(kit::testing::noisePicture(800), address());
    auto pie = tile->progressView;
    ASSERT_TRUE(pie);
    EXPECT_FLOAT_EQ(pie->progress(), 0.01f);
    EXPECT_FALSE(pie->boxShape->layer.animationForKey(PWProgressView::kScaleKey));
    ASSERT_TRUE(kit::testing::runUntil([&] { return standIn.awaitHeldReply(kRoute, 0); }, 20));
    ASSERT_TRUE(kit::testing::runUntil([&] { return pie->progress() == 1; }, 20)) << pie->progress();
    EXPECT_TRUE(pie->boxShape->layer.animationForKey(PWProgressView::kScaleKey));
    EXPECT_FALSE(tile->isUploadDo) << "the reply is still held";
    widgettest::writeGallery("PWMainViewSent", tile);
    standIn.releaseReplies(kRoute);
    ASSERT_TRUE(settled(*tile));
    EXPECT_TRUE(tile->isUploadDo);
}

TEST(UploadPieTest, ValuesShapeAndTheGrowingSquare) {
    struct Case {
        float in, out;
    };
    for (const Case c : {Case{1.7f, 1}, Case{-0.2f, 0}, Case{0, 0}, Case{0.3f, 0.3f}, Case{1, 1}}) {
        EXPECT_EQ(PWProgressView::pinnedProgress(c.in), c.out);
    }
    auto pie = kit::create<PWProgressView>();
    pie->setFrame({0, 0, 80, 100});
    EXPECT_EQ(pie->frame(), kit::Rect(0, 0, 80, 80));
    EXPECT_EQ(pie->alpha(), 0.45);
    pie->setProgress(0.4f);
    pie->setProgress(0.4f); // the same value again does nothing
    EXPECT_FLOAT_EQ(pie->progress(), 0.4f);
    EXPECT_FALSE(pie->boxShape->layer.animationForKey(PWProgressView::kScaleKey));

    pie->setProgress(1);
    const auto* grow = pie->boxShape->layer.animationForKey(PWProgressView::kScaleKey);
    ASSERT_TRUE(grow);
    EXPECT_EQ(std::get<double>(grow->to), 2.3);
    EXPECT_EQ(grow->duration, 0.5);
    EXPECT_FALSE(grow->removedOnCompletion);
    // A later lower report closes the square again.
    pie->setProgress(0.1f);
    EXPECT_FALSE(pie->boxShape->layer.animationForKey(PWProgressView::kScaleKey));
    EXPECT_FLOAT_EQ(pie->progress(), 0.1f);
}

TEST(UploadPieTest, FitDrawing) {
    EXPECT_FALSE(PWMainView::updateSizeImage(nullptr, {100, 100}));
    auto wide = kit::Image::imageWithColor(kit::Color::blueColor(), {400, 200});
    auto fitted = PWMainView::updateSizeImage(wide, {100, 100});
    ASSERT_TRUE(fitted);
    EXPECT_EQ(fitted->size(), kit::Size(100, 100));
    EXPECT_EQ(fitted->colorAt(50, 10).alpha(), 0);               // above the picture: transparent
    EXPECT_EQ(fitted->colorAt(50, 50), kit::Color::blueColor()); // the picture, 25 to 75
    EXPECT_EQ(fitted->colorAt(50, 90).alpha(), 0);
}

// Replies no server of ours gives, from a loopback server: each fails the upload, and the
// request carries the picture as one JPEG file part beside the two fields.
class UploadOverHTTPTest : public kit::testing::ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        kit::ToastCenter::resetDefaultCenter();
    }
    void TearDown() override {
        kit::ToastCenter::resetDefaultCenter();
        ServerTest::TearDown();
    }
};

TEST_F(UploadOverHTTPTest, StrangeRepliesFailTheUpload) {
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    struct Case {
        const char* name;
        kit::testing::ServerReply reply;
    };
    const Case cases[] = {
        {"result 0", kit::testing::ServerReply::json(R"({"result":0,"fileAddress":"a","photoId":"9"})")},
        {"no result", kit::testing::ServerReply::json("[1, 2]")},
        {"wrong type", kit::testing::ServerReply::json(R"({"result":{"a":1},"photoId":"9"})")},
        {"text", kit::testing::ServerReply::text("<html>ok</html>", "text/html")},
        {"cut off", kit::testing::ServerReply::json(R"({"result":1,"fileAddress":"a)")},
        {"NUL", kit::testing::ServerReply::json(std::string("{\"result\":\0 1}", 14))},
        {"deep", kit::testing::ServerReply::json(deep)},
        {"none", kit::testing::ServerReply::json("")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kit::ToastCenter::resetDefaultCenter();
        server.clearRoutes();
        server.route("POST", "/upload", c.reply);
        auto tile = kit::create<PWMainView>(kit::Rect(0, 0, 80, 80));
        tile->image = kit::Image::imageWithColor(kit::Color::redColor(), {20, 20});
        tile->createImageView();
        tile->isUploadDoing = true;
        tile->uploadImage(server.url("/upload"), "s1", "u1");
        ASSERT_TRUE(kit::testing::runUntil([&] { return tile->isUploadDo || tile->isUploadFailed; }, 20));
        EXPECT_TRUE(tile->isUploadFailed);
        EXPECT_FALSE(tile->photoId);
        EXPECT_EQ(kit::testing::toastHistory(), std::vector<std::string>{PWMainView::kFailedToast});

        const auto request = server.lastRequest();
        ASSERT_TRUE(request);
        ASSERT_EQ(request->parts.size(), 3u);
        const auto* file = request->part("filename");
        ASSERT_TRUE(file);
        EXPECT_EQ(file->fileName, "login_zhuche.jpg");
        EXPECT_EQ(file->contentType, "image/jpeg");
        EXPECT_EQ(request->param("schoolId"), "s1");
        EXPECT_EQ(request->param("userId"), "u1");
    }
}

} // namespace
