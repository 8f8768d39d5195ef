/*
 * Loads pictures from a local test server into DownImageView and checks what the view shows
 * before, during and after a load. A test sets a route or fallback, calls downImage() and then
 * runs the loop until the view has no loading bar left, since replies arrive asynchronously. The
 * same server feeds the thumbnail view, whose size label depends on the network status that the
 * test sets. The blurring image view is checked without any network.
 */
#include "WidgetTestSupport.h"
#include "support/Helpers.h"
#include "support/TestServer.h"
#include "widgets/DownImageView.h"

#include "kit/net/HTTPRequestOperation.h"
#include "kit/net/Reachability.h"
#include "kit/ui/Gestures.h"
#include "kit/ui/Label.h"
#include "net/NetworkObject.h"

namespace {

using namespace pellak;
using kit::testing::pngBytes;
using kit::testing::ServerReply;

class DownImageTest : public widgettest::WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        ASSERT_TRUE(server.start());
    }
    void TearDown() override {
        // Network work is cancelled before the server stops, so no load is left waiting on a
        // closed server. The reachability resets matter because the thumbnail test changes state
        // that outlives the fixture.
        kit::testing::cancelNetworkWork();
        server.stop();
        kit::net::Reachability::reset();
        NetworkObject::setHostReach(nullptr);
        WidgetTest::TearDown();
    }
    std::shared_ptr<DownImageView> makeView(std::optional<std::string> url) {
        auto view = kit::create<DownImageView>(kit::Rect(10, 100, 100, 80));
        // The retry is a tap on the view itself, so the view must accept touches and be in the
        // window.
        view->userInteractionEnabled = true;
        view->url = std::move(url);
        window()->addSubview(view);
        return view;
    }
    static bool finished(const std::shared_ptr<DownImageView>& view) {
        // A load keeps its bar until it ends, so zero bars means that no load is running. Call
        // this after downImage(): before it there are no bars either, and the answer would be true
        // at once.
        return kit::testing::runUntil([&] { return view->loadingBarCount() == 0; });
    }
    kit::testing::TestServer server;
};

TEST_F(DownImageTest, MissingAddressesShowThePlaceholderAndLoadNothing) {
    for (const auto& url :
         {std::optional<std::string>(), std::optional<std::string>(""), std::optional<std::string>("   ")}) {
        // The three cases are no address, an empty one and one of spaces only. The last shows that
        // blanks are trimmed or tested for before a request is made.
        auto view = makeView(url);
        view->downImage();
        EXPECT_EQ(view->image(), kit::Image::named(DownImageView::kPlaceholderImage));
        EXPECT_EQ(view->loadingBarCount(), 0u);
    }
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(DownImageTest, LoadsWithABarThenShowsThePictureAspectFilled) {
    server.route("GET", "/pic.png", ServerReply::text(pngBytes(kit::Color::blueColor()), "image/png"));
    auto view = makeView(server.url("/pic.png"));
    view->downImage();
    // The bar is there as soon as downImage() returns, before the loop has run, so the loading
    // state can be examined without racing the reply.
    ASSERT_EQ(view->loadingBarCount(), 1u);
    EXPECT_EQ(view->contentMode, kit::ContentMode::Center);
    EXPECT_EQ(view->backgroundColor(), kit::Color(234.0 / 255, 234.0 / 255, 234.0 / 255, 1));
    std::shared_ptr<kit::View> bar;
    for (const auto& sub : view->subviews()) {
        bar = sub;
    }
    // In a view 80 high the bar's top is at 59 and its bottom at 73, 7 points above the lower
    // edge.
    EXPECT_EQ(bar->frame(), kit::Rect(0, 80 - 21, 100, 14));
    // The fill lies two levels below the bar and starts 10 wide, before any bytes are counted.
    auto fill = bar->subviews().front()->subviews().front();
    EXPECT_EQ(fill->frame(), kit::Rect(1, 1, 10, 10));
    widgettest::writeGallery("DownImageViewLoading", view);

    ASSERT_TRUE(finished(view));
    EXPECT_EQ(view->contentMode, kit::ContentMode::ScaleAspectFill);
    ASSERT_TRUE(view->image());
    EXPECT_EQ(view->image()->colorAt(0, 0), kit::Color::blueColor());
}

TEST_F(DownImageTest, TheFillOnlyGrows) {
    auto fill = kit::create<kit::View>(kit::Rect(1, 1, 10, 10));
    struct Step {
        std::int64_t received, expected;
        double width;
    };
    // The width is the received share of 96, but never less than it already was. 1 of 100 gives
    // 0.96, so 10 stays; 50 gives 48; 20 would give 19.2, so 48 stays. A total of 0 or -1 is
    // unknown and changes nothing, which also avoids a division by zero. 100 of 100 gives 96.
    for (const Step& step : {Step{1, 100, 10}, Step{50, 100, 48}, Step{20, 100, 48}, Step{10, 0, 48},
                             Step{10, -1, 48}, Step{100, 100, 96}}) {
        DownImageView::growFill(*fill, step.received, step.expected, 96);
        EXPECT_DOUBLE_EQ(fill->frame().size.width, step.width);
        EXPECT_EQ(fill->frame().size.height, 10);
    }
}

TEST_F(DownImageTest, AddressesAreEscapedForEachLoadAndKeptAsGiven) {
    // A fallback answers whichever form of the path arrives, where a route would have to fix one
    // form in advance. The 404 makes the load fail, so that a second downImage() is a retry.
    server.setFallback(
        [](const kit::testing::ServerRequest&) { return ServerReply::text("no", "text/plain", 404); });
    const std::string given = server.url("/相册 1.png");
    auto view = makeView(given);
    view->downImage();
    ASSERT_TRUE(finished(view));
    EXPECT_EQ(view->url, std::optional<std::string>(given));
    view->downImage(); // the retry escapes the same address once again, never twice
    ASSERT_TRUE(finished(view));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, requests[1].path);
    // Escaped once: the server reads the name back (or sees it escaped once), never "%25".
    const auto& path = requests[0].path;
    // Escaping an escaped address would turn "%E7" into "%25E7". Either form listed here means
    // that it was escaped once, whether or not the server decodes paths.
    EXPECT_TRUE(path == "/相册 1.png" || path == "/%E7%9B%B8%E5%86%8C%201.png") << path;
}

TEST_F(DownImageTest, FailuresOfferARetryUnlessTold) {
    // The reply is declared as a PNG but its body is text, so the failure comes from decoding and
    // not from the transfer.
    server.route("GET", "/broken.png", ServerReply::text("not a picture", "image/png"));
    auto view = makeView(server.url("/broken.png"));
    view->downImage();
    ASSERT_TRUE(finished(view));
    EXPECT_EQ(view->image(), kit::Image::named(DownImageView::kFailedImage));
    EXPECT_EQ(view->contentMode, kit::ContentMode::ScaleToFill);
    ASSERT_TRUE(view->singleTap);
    EXPECT_EQ(view->gestureRecognizers().size(), 1u);
    widgettest::writeGallery("DownImageViewFailed", view);

    // The same path now gives a real picture, so the tap's reload succeeds. Success must also take
    // the tap recognizer away, or later taps would load again.
    server.route("GET", "/broken.png", ServerReply::text(pngBytes(kit::Color::redColor()), "image/png"));
    kit::testing::tap(view);
    ASSERT_TRUE(finished(view));
    EXPECT_EQ(view->image()->colorAt(0, 0), kit::Color::redColor());
    EXPECT_TRUE(view->gestureRecognizers().empty());

    auto quiet = makeView(server.url("/missing.png"));
    // With this flag set a failure leaves the placeholder and adds no tap, so the view stays
    // passive.
    quiet->errorReloadImage = true;
    quiet->downImage();
    ASSERT_TRUE(finished(quiet));
    EXPECT_EQ(quiet->image(), kit::Image::named(DownImageView::kPlaceholderImage));
    EXPECT_FALSE(quiet->singleTap);
    EXPECT_TRUE(quiet->gestureRecognizers().empty());
}

TEST_F(DownImageTest, TwoLoadsAtOnceEachRemoveTheirOwnBar) {
    server.route("GET", "/pic.png",
                 ServerReply::text(pngBytes(kit::Color::greenColor()), "image/png").withDelay(0.05));
    auto view = makeView(server.url("/pic.png"));
    view->downImage();
    view->downImage();
    EXPECT_EQ(view->loadingBarCount(), 2u);
    ASSERT_TRUE(finished(view));
}

class RecordingPicDelegate : public PicShowViewDelegate {
public:
    std::vector<std::int32_t> indexes;
    void checkBigPic(std::int32_t index) override { indexes.push_back(index); }
};

TEST_F(DownImageTest, ThumbnailAsksForACutAndShowsTheSizeOnCellularOnly) {
    server.setFallback([](const kit::testing::ServerRequest&) {
        return ServerReply::text(pngBytes(kit::Color::redColor()), "image/png");
    });
    for (const auto status :
         {kit::net::NetworkStatus::ReachableViaWWAN, kit::net::NetworkStatus::ReachableViaWiFi}) {
        kit::net::Reachability::setDeviceStatus(status);
        NetworkObject::setHostReach(kit::net::Reachability::reachabilityWithHostName("127.0.0.1"));
        auto thumb = PicShowView::initWithFrame({0, 0, 80, 100}, server.url("/p.jpg"), "1.2M");
        // The frame is 80 by 100: the button takes a square of 80 at the top and the remaining 20
        // are for the size label. The address asks for a cut of 160, twice the button's side.
        EXPECT_EQ(thumb->imageButton->frame(), kit::Rect(0, 0, 80, 80));
        EXPECT_EQ(thumb->imageButton->imageLinkeDefault(),
                  std::optional<std::string>(server.url("/p.jpg") + "?imageView2/1/w/160/h/160/q/50"));
        EXPECT_FALSE(thumb->imageButton->imageLinke());
        std::shared_ptr<kit::Label> label;
        for (const auto& sub : thumb->subviews()) {
            if (auto found = std::dynamic_pointer_cast<kit::Label>(sub)) {
                label = found;
            }
        }
        if (status == kit::net::NetworkStatus::ReachableViaWWAN) {
            ASSERT_TRUE(label);
            EXPECT_EQ(label->frame(), kit::Rect(0, 80, 80, 20));
            EXPECT_EQ(label->text(), std::optional<std::string>("1.2M"));
            window()->addSubview(thumb);
            // The waits follow the reply's path: the request reaches the server, the network side
            // hands over its result, then the main loop applies it. Without all three the gallery
            // picture could be taken before the thumbnail has its image.
            ASSERT_TRUE(kit::testing::runUntil([&] { return server.requestCount() > 0; }));
            kit::net::HTTPRequestOperation::waitForPendingDeliveries(10);
            kit::testing::runUntilIdle();
            widgettest::writeGallery("PicShowView", thumb);
            auto delegate = std::make_shared<RecordingPicDelegate>();
            thumb->index = 3;
            kit::testing::tap(thumb->imageButton); // no delegate yet: ignored
            thumb->delegate = delegate;
            kit::testing::tap(thumb->imageButton);
            EXPECT_EQ(delegate->indexes, std::vector<std::int32_t>{3});
            thumb->removeFromSuperview();
        } else {
            EXPECT_FALSE(label);
        }
    }
    // The cut must reach the server as a query, not just sit in the stored address.
    EXPECT_NE(server.lastRequest()->query.find("imageView2/1/w/160/h/160/q/50"), std::string::npos);
}

TEST_F(DownImageTest, GaussViewBlursWhatItIsGiven) {
    auto view = kit::create<GaussImageView>(kit::Rect(0, 0, 20, 20));
    auto picture = kit::Image::imageWithColor(kit::Color::redColor(), {8, 8});
    view->setImage(picture);
    ASSERT_TRUE(view->image());
    // The view keeps a new, blurred image that is larger than the 8-point source, so the picture
    // read back is not the one that was set.
    EXPECT_NE(view->image(), picture);
    EXPECT_GT(view->image()->size().width, picture->size().width);
    view->setImage(nullptr);
    EXPECT_FALSE(view->image());
}

} // namespace
