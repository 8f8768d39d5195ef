/*
 * Runs the photo browser in a UI window and checks its title, its bars, its delete and save
 * buttons, and how it treats photos that never load. Photos go in as ready images, as entities or
 * as address strings, the last two loaded from a local test server. Tests that need a browser get
 * one from present() and change pages with endDeceleratingAt(), since no real swipe happens here.
 * Time moves in fixed steps through advance(), while runUntil() waits for results whose moment is
 * not known. The HUD, the toast center and the network work outlive a single test, so the fixture
 * clears them.
 */
#include "WidgetTestSupport.h"
#include "support/Helpers.h"
#include "support/TestServer.h"
#include "widgets/MyMBProgressHUD.h"
#include "widgets/YYSelfieDetailListViewController.h"

#include "Entity/PhotoEntity.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/ProgressHUD.h"
#include "kit/ui/ToastCenter.h"

namespace {

using namespace pellak;
using kit::testing::pngBytes;
using kit::testing::ServerReply;

// Keeps the reported indexes in order, so a test can check the value and also that there was
// exactly one report.
class SelfieDeleteRecorder : public UpdatePublicDelegate {
public:
    std::vector<long> indexes;
    void updatePublicTable(long index) override { indexes.push_back(index); }
};

class SelfieBrowserTest : public widgettest::WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        kit::ToastCenter::resetDefaultCenter();
        MyMBProgressHUD::reset();
        // A fatal failure here leaves SetUp at once, and GoogleTest then does not run the test
        // body.
        ASSERT_TRUE(server.start());
        screen = kit::create<kit::ViewController>();
        show(screen);
    }
    void TearDown() override {
        // A test may end with its browser still open, as the save test does. It is closed without
        // animation, so no time has to be stepped for it.
        if (screen->presentedViewController()) {
            screen->dismissViewController(false);
        }
        // Loads still running hold their pages until their endings are delivered.
        kit::testing::cancelNetworkWork();
        // Delivers the endings of the cancelled loads now, while the server and the screen still
        // exist and before the shared state is reset.
        kit::testing::runUntilIdle();
        server.stop();
        MyMBProgressHUD::reset();
        kit::ToastCenter::resetDefaultCenter();
        WidgetTest::TearDown();
    }
    // Makes images that need no network. The first color component grows by 0.1 per index, so five
    // pictures carry 0, 0.1, 0.2, 0.3 and 0.4 and differ from each other.
    static std::vector<SelfiePhoto> pictures(int count) {
        std::vector<SelfiePhoto> photos;
        for (int i = 0; i < count; ++i) {
            photos.emplace_back(kit::Image::imageWithColor(kit::Color(0.1 * i, 0.5, 0.5), {40, 30}));
        }
        return photos;
    }
    // Creates a browser, lets the callback set its public fields, and only then presents it, so
    // the flags are in place before it appears. The index is passed on unchecked, which lets a
    // test open a browser outside its list.
    std::shared_ptr<YYSelfieDetailListViewController>
    present(std::vector<SelfiePhoto> photos, long index,
            const std::function<void(YYSelfieDetailListViewController&)>& flags = nullptr) {
        auto browser = kit::create<YYSelfieDetailListViewController>(std::move(photos), index);
        if (flags) {
            flags(*browser);
        }
        screen->presentViewController(browser, true);
        // Gives the animated presentation time to finish, so callers measure frames that have
        // settled.
        kit::testing::advance(1);
        return browser;
    }
    // Stands in for a finished swipe: it puts the offset at the page's left edge and calls the
    // delegate method by hand, as nothing decelerates here. With a view 320 wide, page 2 means an
    // x offset of 640. The page is not compared with the number of photos.
    static void endDeceleratingAt(YYSelfieDetailListViewController& browser, long page) {
        auto scroll = browser.scrollView();
        scroll->setContentOffset({static_cast<double>(page) * scroll->bounds().width(), 0}, false);
        browser.scrollViewDidEndDecelerating(*scroll);
        kit::testing::runUntilIdle();
    }
    // Lists the titles in the order the views are found. A button without a title for the normal
    // state is written as "<image>", so it still takes its place in the comparison.
    static std::vector<std::string> navButtonTitles(const YYSelfieDetailListViewController& browser) {
        std::vector<std::string> titles;
        for (const auto& button : kit::testing::findViews<kit::Button>(browser.navView)) {
            titles.push_back(button->titleForState(kit::ControlStateNormal).value_or("<image>"));
        }
        return titles;
    }

    kit::testing::TestServer server;
    std::shared_ptr<kit::ViewController> screen;
};

// The index counts from zero and the title from one: index 2 of five photos reads 3/5, and
// stopping at page 3 reads 4/5.
TEST_F(SelfieBrowserTest, TheTitleFollowsThePhotoOnDisplay) {
    auto browser = present(pictures(5), 2);
    EXPECT_EQ(browser->titleText(), std::optional<std::string>("3/5"));
    EXPECT_EQ(browser->currentImageIndex(), 2);
    endDeceleratingAt(*browser, 3);
    EXPECT_EQ(browser->titleText(), std::optional<std::string>("4/5"));
    // Starting a drag changes nothing by itself.
    browser->scrollViewWillBeginDragging(*browser->scrollView());
    EXPECT_EQ(browser->titleText(), std::optional<std::string>("4/5"));
    // A title set by hand replaces the counter on the label itself.
    browser->setTitleText(std::string("题目"));
    EXPECT_EQ(browser->titleLabel->text(), std::optional<std::string>("题目"));
}

TEST_F(SelfieBrowserTest, TheBarsHoldWhatTheFlagsAskFor) {
    struct Case {
        bool right, save, foot;
        std::vector<std::string> buttons;
    };
    // Every row has the untitled button first; the flags add the delete button, or the save button
    // together with the bottom strip.
    const Case cases[] = {
        {false, false, false, {"<image>"}},
        {true, false, false, {"<image>", "删除"}},
        {false, true, true, {"<image>", "保存图片"}},
    };
    for (const auto& c : cases) {
        auto browser = present(pictures(2), 0, [&](YYSelfieDetailListViewController& b) {
            b.isRightButton = c.right;
            b.isSaveButton = c.save;
            b.isFootNav = c.foot;
        });
        const double width = browser->view()->bounds().width();
        const double height = browser->view()->bounds().height();
        EXPECT_EQ(browser->navView->frame(), kit::Rect(0, 0, width, 64));
        EXPECT_EQ(navButtonTitles(*browser), c.buttons);
        // The title leaves 44 free on each side, hence the 88. It starts 20 down in a bar 64 high,
        // which leaves 44 for its height.
        EXPECT_EQ(browser->titleLabel->frame(), kit::Rect(44, 20, width - 88, 44));
        if (c.right) {
            EXPECT_EQ(kit::testing::findButton(browser->navView, "删除")->frame(),
                      kit::Rect(width - 44, 20, 44, 44));
        }
        if (c.save) {
            EXPECT_EQ(kit::testing::findButton(browser->navView, "保存图片")->frame(),
                      kit::Rect(width - 80, 20, 80, 44));
        }
        // The strip exists only when it was asked for. The check is fatal because the lines below
        // dereference it.
        ASSERT_EQ(static_cast<bool>(browser->infoView), c.foot);
        if (c.foot) {
            const auto& strip = *browser->infoView;
            EXPECT_EQ(strip.frame(), kit::Rect(0, height - 60, width, 60));
            EXPECT_EQ(strip.nameLabel->text(), std::optional<std::string>("小明"));
            EXPECT_EQ(strip.markCountLabel->text(), std::optional<std::string>("30人打分"));
            EXPECT_EQ(strip.markLabel->text(), std::optional<std::string>("30.5分"));
            EXPECT_EQ(strip.rankLabel->text(), std::optional<std::string>("排名：52"));
            // The button is 66 wide and centred 44 from the right edge: half of 66 is 33, so it
            // starts at width - 44 - 33.
            EXPECT_EQ(strip.shareButton->frame(), kit::Rect(width - 44 - 33, 20, 66, 20));
            EXPECT_EQ(strip.shareButton->titleForState(kit::ControlStateNormal),
                      std::optional<std::string>("分享给朋友"));
            EXPECT_DOUBLE_EQ(strip.headView->layer.cornerRadius, 17);
            widgettest::writeGallery("YYSelfieDetailListViewController", window());
        }
        // The next case presents from the same screen, so this browser has to be gone first.
        screen->dismissViewController(false);
        kit::testing::advance(1);
    }
}

TEST_F(SelfieBrowserTest, ATapOnThePhotoHidesAndShowsBothBars) {
    auto browser = present(pictures(3), 1, [](YYSelfieDetailListViewController& b) { b.isFootNav = true; });
    const double height = browser->view()->bounds().height();
    auto page = browser->imageViews()[1];
    ASSERT_TRUE(page);
    // The first tap hides and the second shows. The top bar goes from 0 to -64 and back, the strip
    // from height - 60 to height and back.
    for (bool hidden : {true, false}) {
        ASSERT_TRUE(kit::testing::tap(page));
        kit::testing::advance(PicturePageView::kTapDelay);
        // The frames already hold their final values here, although kBarDuration has not passed
        // yet.
        EXPECT_DOUBLE_EQ(browser->navView->frame().origin.y, hidden ? -64 : 0);
        EXPECT_DOUBLE_EQ(browser->infoView->frame().origin.y, hidden ? height : height - 60);
        // The flag changes once the bars have moved.
        EXPECT_EQ(browser->isHideControl, !hidden);
        kit::testing::advance(YYSelfieDetailListViewController::kBarDuration);
        EXPECT_EQ(browser->isHideControl, hidden);
    }
}

TEST_F(SelfieBrowserTest, DeleteTellsTheDelegateThePhotoOnDisplayAndCloses) {
    auto recorder = std::make_shared<SelfieDeleteRecorder>();
    auto browser = present(pictures(4), 0, [&](YYSelfieDetailListViewController& b) {
        b.isRightButton = true;
        b.updatePublicDelegate = recorder;
    });
    // Moving away from the opening page shows that the report carries the current index, 2, and
    // not the starting index, 0.
    endDeceleratingAt(*browser, 2);
    ASSERT_TRUE(kit::testing::tap(kit::testing::findButton(browser->navView, "删除")));
    kit::testing::advance(1);
    EXPECT_EQ(recorder->indexes, std::vector<long>{2});
    EXPECT_FALSE(screen->presentedViewController());
}

TEST_F(SelfieBrowserTest, SaveWritesTheShownPhotoOrSaysItFailed) {
    // The path holds Chinese characters and a space, so the picture arrives only if the address is
    // escaped in a form the server matches to this route.
    server.route("GET", "/照片 1.png", ServerReply::text(pngBytes(kit::Color::blueColor()), "image/png"));
    auto entity = PhotoEntity::create();
    entity->imgPath = server.url("/照片 1.png");
    const auto red = kit::Image::imageWithColor(kit::Color::redColor(), {5, 5});
    // One photo of each kind: an entity with an address, a ready image, and an address the server
    // has no route for.
    std::vector<SelfiePhoto> photos{entity, red, server.url("/missing.png")};
    auto browser = present(photos, 0, [](YYSelfieDetailListViewController& b) { b.isSaveButton = true; });
    // The first step saves page 0 straight away, so its picture has to have arrived before the
    // loop starts.
    ASSERT_TRUE(
        kit::testing::runUntil([&] { return browser->imageViews()[0]->imageView()->image() != nullptr; }));

    auto save = kit::testing::findButton(browser->navView, "保存图片");
    ASSERT_TRUE(save);
    struct Step {
        long page;
        const char* toast;
        std::size_t saved;
    };
    // The last number is the running total in the album: 1, then 2, and still 2 after the failed
    // save.
    const Step steps[] = {{0, "保存成功", 1}, {1, "保存成功", 2}, {2, "保存失败！请重试", 2}};
    for (const auto& step : steps) {
        if (step.page > 0) {
            endDeceleratingAt(*browser, step.page);
        }
        // A photo that failed has hidden the bar: the button is pressed where it is.
        save->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        // The HUD is up as soon as the button is pressed, and its going away marks the end of the
        // save, whether it worked or not.
        EXPECT_TRUE(MyMBProgressHUD::current()) << step.page;
        ASSERT_TRUE(kit::testing::runUntil([&] { return !MyMBProgressHUD::current(); })) << step.page;
        // The toast before it has gone.
        kit::testing::advance(3);
        EXPECT_EQ(kit::testing::lastToast(), std::optional<std::string>(step.toast)) << step.page;
        EXPECT_EQ(kit::PhotoLibrary::assets(kit::PhotoLibrary::kSavedPhotosAlbum).size(), step.saved);
    }
    const auto saved = kit::PhotoLibrary::assets(kit::PhotoLibrary::kSavedPhotosAlbum);
    // The album lists pictures in the order they were saved, so the loaded blue one comes before
    // the red one.
    EXPECT_EQ(kit::PhotoLibrary::imageForAsset(saved[0])->colorAt(0, 0), kit::Color::blueColor());
    EXPECT_EQ(kit::PhotoLibrary::imageForAsset(saved[1])->colorAt(0, 0), kit::Color::redColor());
    // The browser stays open after saving.
    EXPECT_EQ(screen->presentedViewController(), browser);
}

// Despite its name, photoAtIndex takes the photo itself and turns any of its kinds into a record.
// Characters outside ASCII become their UTF-8 bytes, so 相 gives %E7%9B%B8, and a space gives %20,
// while the colons and slashes stay as they are.
TEST_F(SelfieBrowserTest, AddressesAreEscapedOnceAndMissingOnesLoadNothing) {
    auto entity = PhotoEntity::create();
    entity->imgPath = "http://127.0.0.1:1/相册 1.png";
    EXPECT_EQ(YYSelfieDetailListViewController::photoAtIndex(entity)->url,
              "http://127.0.0.1:1/%E7%9B%B8%E5%86%8C%201.png");
    EXPECT_EQ(YYSelfieDetailListViewController::photoAtIndex(std::string("http://127.0.0.1:1/a b.png"))->url,
              "http://127.0.0.1:1/a%20b.png");
    // An entity without an address and a null entity both give an empty url.
    EXPECT_EQ(YYSelfieDetailListViewController::photoAtIndex(PhotoEntity::create())->url, "");
    EXPECT_EQ(YYSelfieDetailListViewController::photoAtIndex(std::shared_ptr<PhotoEntity>())->url, "");
    // A null image has nothing to wait for, so its record is marked as failed from the start.
    auto missing = YYSelfieDetailListViewController::photoAtIndex(kit::ImagePtr());
    EXPECT_TRUE(missing->failed);
}

TEST_F(SelfieBrowserTest, HostilePicturesEndAsFailedPagesThatHideTheBars) {
    server.route("GET", "/damaged.png", ServerReply::text("\x89PNG\r\n\x1a\n garbage", "image/png"));
    server.route("GET", "/empty.png", ServerReply::text("", "image/png"));
    server.route("GET", "/huge.png", ServerReply::text(widgettest::hugeDeclaredPng(), "image/png"));
    const std::string paths[] = {"/damaged.png", "/empty.png", "/huge.png"};
    std::vector<SelfiePhoto> photos;
    for (const auto& path : paths) {
        photos.emplace_back(server.url(path));
    }
    // These two never reach the server: one is a null image, the other an entity without an
    // address. They have to end in the same failed state as the damaged downloads.
    photos.emplace_back(kit::ImagePtr());
    photos.emplace_back(PhotoEntity::create());
    auto browser = present(photos, 0, [](YYSelfieDetailListViewController& b) { b.isFootNav = true; });
    for (long page = 0; page < static_cast<long>(photos.size()); ++page) {
        if (page > 0) {
            endDeceleratingAt(*browser, page);
        }
        // The wait is on the record of the page, which must report failure and hold no image.
        auto record = browser->imageSource()->objectAtIndex(static_cast<std::size_t>(page));
        ASSERT_TRUE(kit::testing::runUntil([&] { return record->failed; })) << page;
        EXPECT_FALSE(record->image) << page;
    }
    // Coming back to a failed photo hides the bars.
    endDeceleratingAt(*browser, 0);
    // The flag changes only after the bars have moved, so the time is stepped before it is read.
    kit::testing::advance(1);
    EXPECT_TRUE(browser->isHideControl);
    EXPECT_DOUBLE_EQ(browser->navView->frame().origin.y, -64);
}

// The title is not clamped to the list: it shows the index plus one, so index 0 of no photos reads
// 1/0 and index 7 of two reads 8/2.
TEST_F(SelfieBrowserTest, AnEmptyListOrAnIndexOutsideItShowsNothingAndHoldsTogether) {
    auto empty = present({}, 0);
    EXPECT_EQ(empty->titleText(), std::optional<std::string>("1/0"));
    // With no photos, the button's action and a page change have nothing to work on and must
    // simply return.
    empty->moreButtonClick();
    endDeceleratingAt(*empty, 3);
    screen->dismissViewController(false);
    kit::testing::advance(1);

    auto outside =
        present(pictures(2), 7, [](YYSelfieDetailListViewController& b) { b.isSaveButton = true; });
    EXPECT_EQ(outside->titleText(), std::optional<std::string>("8/2"));
    // With no photo at the index, saving ends like a failed download: the HUD goes away and the
    // failure toast appears.
    ASSERT_TRUE(kit::testing::tap(kit::testing::findButton(outside->navView, "保存图片")));
    ASSERT_TRUE(kit::testing::runUntil([&] { return !MyMBProgressHUD::current(); }));
    EXPECT_EQ(kit::testing::lastToast(), std::optional<std::string>("保存失败！请重试"));
}

} // namespace
