#include "WidgetTestSupport.h"
#include "support/TestServer.h"
#include "widgets/PWMainView.h"

#include "kit/foundation/Json.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/ToastCenter.h"

namespace {

using namespace pellak;

class RecordingUploadDelegate : public UploadUpdateTableDelegate {
public:
    int updates = 0;
    void uploadUpdateTable() override { ++updates; }
};

class UploadTileTest : public widgettest::WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        kit::ToastCenter::resetDefaultCenter();
        tile = kit::create<PWMainView>(kit::Rect(10, 100, 80, 80));
        tile->image = kit::Image::imageWithColor(kit::Color::redColor(), {2000, 1500});
        tile->del = delegate;
        tile->uploader = [this](const PictureUpload& upload, PWMainView::Progress progress,
                                PWMainView::Success success, PWMainView::Failure failure) {
            uploads.push_back(upload);
            this->progress = progress;
            this->success = success;
            this->failure = failure;
        };
        tile->createImageView();
        window()->addSubview(tile);
    }
    void TearDown() override {
        kit::ToastCenter::resetDefaultCenter();
        WidgetTest::TearDown();
    }
    void start() {
        tile->isUploadDoing = true;
        tile->uploadImage("http://127.0.0.1:1/rest/schoolMarket/upload", "12", "34");
    }

    std::shared_ptr<RecordingUploadDelegate> delegate = std::make_shared<RecordingUploadDelegate>();
    std::shared_ptr<PWMainView> tile;

public:
    std::vector<PictureUpload> uploads;
    PWMainView::Progress progress;
    PWMainView::Success success;
    PWMainView::Failure failure;
};

TEST_F(UploadTileTest, EncodedSizeThresholds) {
    struct Case {
        std::size_t fullSize;
        bool reduced;
    };
    for (const Case c : {Case{1000, false}, Case{512000, false}, Case{512001, true}, Case{4000000, true}}) {
        SCOPED_TRACE(c.fullSize);
        std::vector<std::pair<kit::Size, double>> encoded;
        tile->encoder = [&](const kit::ImagePtr& picture, double quality) {
            encoded.emplace_back(picture->size(), quality);
            return kit::Data(quality == 1.0 ? c.fullSize : 300, 0xAB);
        };
        uploads.clear();
        start();
        ASSERT_EQ(uploads.size(), 1u);
        if (c.reduced) {
            ASSERT_EQ(encoded.size(), 2u);
            EXPECT_EQ(encoded[1].first, kit::Size(500, 375));
            EXPECT_EQ(encoded[1].second, 0.75);
            EXPECT_EQ(uploads[0].data.size(), 300u);
        } else {
            EXPECT_EQ(encoded.size(), 1u);
            EXPECT_EQ(uploads[0].data.size(), c.fullSize);
        }
    }
    const auto& upload = uploads[0];
    EXPECT_EQ(upload.fieldName, "filename");
    EXPECT_EQ(upload.fileName, "login_zhuche.jpg");
    EXPECT_EQ(upload.mimeType, "image/jpeg");
    EXPECT_EQ(upload.tag, 4);
    EXPECT_FALSE(upload.params.isMutable());
    EXPECT_EQ(upload.params.count(), 2u);
    EXPECT_EQ(upload.params.get("schoolId").stringValue(), "12");
    EXPECT_EQ(upload.params.get("userId").stringValue(), "34");
}

TEST_F(UploadTileTest, ASuccessfulReplyKeepsTheAddressesAndTellsTheDelegateOnce) {
    tile->encoder = [](const kit::ImagePtr&, double) { return kit::Data(10, 1); };
    start();
    success(kit::json::parse(
        R"({"result": 1, "fileAddress": "http://f/a.jpg", "listFileAddress": "http://f/s.jpg",
                                 "photoId": 57})"));
    EXPECT_EQ(tile->photoId, std::optional<std::string>("57"));
    EXPECT_EQ(tile->url, std::optional<std::string>("http://f/a.jpg"));
    EXPECT_EQ(tile->minUrl, std::optional<std::string>("http://f/s.jpg"));
    EXPECT_TRUE(tile->isUploadDo);
    EXPECT_FALSE(tile->isUploadDoing);
    EXPECT_EQ(delegate->updates, 1);
    EXPECT_TRUE(kit::ToastCenter::defaultCenter().history().empty());
}

TEST_F(UploadTileTest, FailuresShowTheToastAndATapRetries) {
    tile->encoder = [](const kit::ImagePtr&, double) { return kit::Data(10, 1); };
    struct Case {
        const char* name;
        std::function<void(UploadTileTest&)> answer;
    };
    const std::vector<Case> cases = {
        {"result 0", [](UploadTileTest& t) { t.success(kit::json::parse(R"({"result": 0})")); }},
        {"no result", [](UploadTileTest& t) { t.success(kit::json::parse("[1, 2]")); }},
        {"text reply", [](UploadTileTest& t) { t.success(kit::Value("<html>")); }},
        {"transport", [](UploadTileTest& t) { t.failure(kit::Error("NSURLErrorDomain", -1004)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kit::ToastCenter::resetDefaultCenter();
        uploads.clear();
        start();
        c.answer(*this);
        EXPECT_FALSE(tile->isUploadDo);
        EXPECT_FALSE(tile->isUploadDoing);
        EXPECT_TRUE(tile->isUploadFailed);
        EXPECT_EQ(kit::ToastCenter::defaultCenter().history(), std::vector<std::string>{"上传失败"});
        EXPECT_EQ(delegate->updates, 0);
        kit::testing::tap(tile);
        ASSERT_EQ(uploads.size(), 2u);
        EXPECT_TRUE(tile->isUploadDoing);
        EXPECT_FALSE(tile->isUploadFailed);
        EXPECT_EQ(uploads[1].url, uploads[0].url);
        success(kit::json::parse(R"({"result": 0})")); // fails again for the next case
    }
    widgettest::writeGallery("PWMainViewFailed", tile);
}

TEST_F(UploadTileTest, ProgressOpensThePieAndALaterLowReportClosesIt) {
    tile->encoder = [](const kit::ImagePtr&, double) { return kit::Data(10, 1); };
    start();
    auto pie = tile->progressView;
    EXPECT_FLOAT_EQ(pie->progress(), 0.01f);
    progress(0, 100);
    EXPECT_EQ(pie->progress(), 0);
    progress(50, 100);
    EXPECT_EQ(pie->progress(), 0.5f);
    widgettest::writeGallery("PWMainViewHalf", tile);
    progress(100, 100);
    EXPECT_EQ(pie->progress(), 1);
    const auto* grow = pie->boxShape->layer.animationForKey(PWProgressView::kScaleKey);
    ASSERT_TRUE(grow);
    EXPECT_EQ(std::get<double>(grow->to), 2.3);
    EXPECT_EQ(grow->duration, 0.5);
    EXPECT_FALSE(grow->removedOnCompletion);
    progress(10, 100);
    EXPECT_FALSE(pie->boxShape->layer.animationForKey(PWProgressView::kScaleKey));
    progress(10, 0); // no expected size: nothing
    EXPECT_FLOAT_EQ(pie->progress(), 0.1f);
}

TEST_F(UploadTileTest, PieValuesAndShape) {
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
}

TEST_F(UploadTileTest, FitDrawing) {
    EXPECT_FALSE(PWMainView::updateSizeImage(nullptr, {100, 100}));
    auto wide = kit::Image::imageWithColor(kit::Color::blueColor(), {400, 200});
    auto fitted = PWMainView::updateSizeImage(wide, {100, 100});
    ASSERT_TRUE(fitted);
    EXPECT_EQ(fitted->size(), kit::Size(100, 100));
    EXPECT_EQ(fitted->colorAt(50, 10).alpha(), 0);               // above the picture: transparent
    EXPECT_EQ(fitted->colorAt(50, 50), kit::Color::blueColor()); // the picture, 25 to 75
    EXPECT_EQ(fitted->colorAt(50, 90).alpha(), 0);
}

class UploadOverHTTPTest : public kit::testing::ServerTest {};

TEST_F(UploadOverHTTPTest, TheDefaultUploaderSendsOneFilePartAndTheTwoFields) {
    server.route("POST", "/upload",
                 kit::testing::ServerReply::json(
                     R"({"result":1,"fileAddress":"a","listFileAddress":"b","photoId":"9"})"));
    auto tile = kit::create<PWMainView>(kit::Rect(0, 0, 80, 80));
    tile->image = kit::Image::imageWithColor(kit::Color::redColor(), {20, 20});
    tile->createImageView();
    tile->isUploadDoing = true;
    tile->uploadImage(server.url("/upload"), "s1", "u1");
    ASSERT_TRUE(kit::testing::runUntil([&] { return tile->isUploadDo || tile->isUploadFailed; }));
    EXPECT_TRUE(tile->isUploadDo);
    EXPECT_EQ(tile->photoId, std::optional<std::string>("9"));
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

} // namespace
