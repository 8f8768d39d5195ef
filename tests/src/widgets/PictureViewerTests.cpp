/*
 * Tests the full-screen picture viewers: paging, captions and counts, deletion, taps, and the bar
 * for saving or reloading. Pictures come from a source of records whose addresses are filled in
 * the image cache beforehand, so they show without a fetch; one test leaves the cache empty to see
 * a load fail. Paging is played by moving the scroll offset and then reporting the end of the
 * scroll. Animations and delays need the test clock advanced before their results can be checked.
 */
#include "WidgetTestSupport.h"
#include "support/Helpers.h"
#include "widgets/CheekPicDetailVC.h"
#include "widgets/PagedPictureViewerController.h"

#include "kit/net/HTTPRequestOperation.h"
#include "kit/services/PhotoLibrary.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/PageControl.h"
#include "kit/ui/ToastCenter.h"

#include <set>

namespace {

using namespace pellak;

// Each record gets its own address and a caption counted from one. With cached false nothing is
// stored, and the addresses cannot be fetched, so the pictures stay unloaded.
std::shared_ptr<PictureImageSource> cachedSource(int count, bool cached = true) {
    std::vector<std::shared_ptr<PictureRecord>> records;
    for (int i = 0; i < count; ++i) {
        const std::string url = "mem://picture/" + std::to_string(i);
        if (cached) {
            kit::ImageLoader::shared().store(
                url, kit::testing::bytes(kit::testing::pngBytes(kit::Color(0.2 * i, 0.5, 1 - 0.2 * i, 1))));
        }
        records.push_back(std::make_shared<PictureRecord>(url, "第" + std::to_string(i + 1) + "张"));
    }
    return std::make_shared<PictureImageSource>(records);
}

// Counts the two hooks instead of running the base versions, so a tap in a test is recorded and
// the viewer stays open.
class CountingViewer : public CheckImgDetailViewController {
public:
    using CheckImgDetailViewController::CheckImgDetailViewController;
    int dismissed = 0;
    int newPages = 0;
    void dismiisCurrent() override { ++dismissed; }
    void scrollToNewPage() override { ++newPages; }
};

class PictureViewerTest : public widgettest::WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        kit::ToastCenter::resetDefaultCenter();
    }
    void TearDown() override {
        kit::ToastCenter::resetDefaultCenter();
        WidgetTest::TearDown();
    }
    std::shared_ptr<CountingViewer> open(int count, long index = 0) {
        auto viewer = kit::create<CountingViewer>(cachedSource(count), std::string("社团照片"), index);
        show(viewer);
        return viewer;
    }
    // Lists, in rising order, the pictures whose page view is in a view tree. A slot may be empty
    // or hold a view that has been taken off, and both are passed over.
    static std::vector<long> onScreen(const std::shared_ptr<PagedPictureViewerController>& viewer) {
        std::vector<long> out;
        for (std::size_t i = 0; i < viewer->imageViews().size(); ++i) {
            if (viewer->imageViews()[i] && viewer->imageViews()[i]->superview()) {
                out.push_back(static_cast<long>(i));
            }
        }
        return out;
    }
    static void pageTo(const std::shared_ptr<PagedPictureViewerController>& viewer, long page) {
        auto scroll = viewer->scrollView();
        // Moving the offset does not stand for a finished swipe, so the end of the scroll is
        // reported by hand on the next line. Page 2 sits at twice the scroll view's width.
        scroll->setContentOffset({static_cast<double>(page) * scroll->bounds().width(), 0});
        viewer->scrollViewDidEndDecelerating(*scroll);
        kit::testing::advance(0.5);
    }
};

TEST_F(PictureViewerTest, OnePictureHasNoTitleAndReadsOneOfOne) {
    auto viewer = open(1);
    // A lone picture gets an empty title where ten would give "1 of 10"; the count label still
    // reads "1/1".
    EXPECT_EQ(viewer->title(), std::optional<std::string>(""));
    EXPECT_EQ(viewer->countLabel.lock()->text(), std::optional<std::string>("1/1"));
    EXPECT_TRUE(viewer->pageControl()->isHidden());
    EXPECT_EQ(viewer->captionLabel()->text(), std::optional<std::string>("社团照片"));
    // With one picture 0 is the sole valid index. These lie below it, just past it and far past
    // it, and the viewer stays where it is.
    for (long bad : {-1L, 1L, 7L}) {
        viewer->moveToImageAtIndex(bad, false);
        EXPECT_EQ(viewer->currentImageIndex(), 0);
    }
    widgettest::writeGallery("CheckImgDetailViewController", window());
}

TEST_F(PictureViewerTest, PagingKeepsNeighboursThirtyPointsApartAndRecyclesTheRest) {
    auto viewer = open(10);
    const double w = viewer->scrollView()->bounds().width();
    EXPECT_EQ(viewer->title(), std::optional<std::string>("1 of 10"));
    EXPECT_EQ(onScreen(viewer), (std::vector<long>{0, 1}));
    // The gap comes from pushing the neighbours 30 away from the current page, not from wider
    // pages. With page 1 current, page 0 is at -30, page 1 exactly at w and page 2 at 2w + 30.
    EXPECT_EQ(viewer->imageViews()[1]->frame().origin.x, w + 30);

    pageTo(viewer, 1);
    EXPECT_EQ(viewer->currentImageIndex(), 1);
    EXPECT_EQ(viewer->countLabel.lock()->text(), std::optional<std::string>("2/10"));
    EXPECT_EQ(viewer->newPages, 1);
    EXPECT_EQ(viewer->imageViews()[1]->frame().origin.x, w);
    EXPECT_EQ(viewer->imageViews()[0]->frame().origin.x, -30);
    EXPECT_EQ(viewer->imageViews()[2]->frame().origin.x, 2 * w + 30);

    // Collects the distinct page views by address over the whole walk. A new view for each picture
    // would pass the limit of five checked below.
    std::set<PicturePageView*> made;
    for (long page = 2; page < 10; ++page) {
        pageTo(viewer, page);
        for (const auto& view : viewer->imageViews()) {
            if (view) {
                made.insert(view.get());
            }
        }
        const auto shown = onScreen(viewer);
        // The current page and its direct neighbours may be on screen; anything further off must
        // have been taken down.
        for (long index : shown) {
            EXPECT_LE(std::abs(index - page), 1) << page;
        }
    }
    EXPECT_LE(made.size(), 5u); // page views are reused, not made per picture
    EXPECT_EQ(viewer->countLabel.lock()->text(), std::optional<std::string>("10/10"));
    // The picture on each page is the one of its record.
    const auto& current = viewer->imageViews()[9];
    EXPECT_EQ(current->record(), viewer->imageSource()->objectAtIndex(9));
    EXPECT_EQ(current->imageView()->image(), current->record()->image);
}

TEST_F(PictureViewerTest, DeletingTheLastShowsTheOneBeforeAndOthersKeepTheIndex) {
    auto viewer = open(3, 2);
    // Index 2 no longer exists after this, so the viewer steps back to 1 and reads "2/2".
    viewer->deleteItemAtIndex(2);
    kit::testing::advance(0.5);
    EXPECT_EQ(viewer->currentImageIndex(), 1);
    EXPECT_EQ(viewer->imageSource()->numberOfImages(), 2u);
    EXPECT_EQ(viewer->countLabel.lock()->text(), std::optional<std::string>("2/2"));
    viewer->moveToImageAtIndex(0, false);
    // Here the next picture moves into the freed place: the index stays 0 and the count reads
    // "1/1".
    viewer->deleteItemAtIndex(0);
    EXPECT_EQ(viewer->currentImageIndex(), 0);
    EXPECT_EQ(viewer->countLabel.lock()->text(), std::optional<std::string>("1/1"));
    viewer->deleteItemAtIndex(9); // out of range: the source ignores it
    EXPECT_EQ(viewer->imageSource()->numberOfImages(), 1u);
}

TEST_F(PictureViewerTest, ASingleTapReachesTheHookAfterADelay) {
    auto viewer = open(2);
    kit::testing::tapAt(window(), {100, 200});
    // Nothing is reported at the moment of the tap; the hook follows within 0.21 seconds.
    EXPECT_EQ(viewer->dismissed, 0);
    kit::testing::advance(0.21);
    EXPECT_EQ(viewer->dismissed, 1);
}

// Adds nothing to the fixture; it groups the tests of CheekPicDetailVC under their own name.
class ToolViewerTest : public PictureViewerTest {};

TEST_F(ToolViewerTest, ToolBarOffersSaveForALoadedPictureAndSaves) {
    int dismissed = 0;
    auto viewer = kit::create<CheekPicDetailVC>(cachedSource(2), 0, [&] { ++dismissed; });
    show(viewer);
    const double h = window()->bounds().height();
    // Closed, the bar lies just below the window's edge; opening slides it up by its 44 points to
    // h - 44.
    EXPECT_EQ(viewer->toolView->frame().origin.y, h);
    kit::testing::tap(viewer->toolButton);
    kit::testing::advance(0.5);
    EXPECT_TRUE(viewer->bOpen);
    EXPECT_EQ(viewer->toolView->frame().origin.y, h - 44);
    EXPECT_FALSE(viewer->saveButton->isHidden());
    EXPECT_TRUE(viewer->reloadButton->isHidden());
    widgettest::writeGallery("CheekPicDetailVC", window());

    kit::testing::tap(viewer->saveButton);
    // The toast and the saved picture appear once the loop has run, not within the tap.
    kit::testing::runUntilIdle();
    EXPECT_EQ(kit::ToastCenter::defaultCenter().history(), std::vector<std::string>{"保存图片成功"});
    EXPECT_EQ(kit::PhotoLibrary::assets(kit::PhotoLibrary::kSavedPhotosAlbum).size(), 1u);

    // A tap on the picture with the bar open closes only the bar; the next closes the viewer.
    viewer->handTap();
    kit::testing::advance(0.5);
    EXPECT_FALSE(viewer->bOpen);
    EXPECT_EQ(dismissed, 0);
    viewer->handTap();
    kit::testing::advance(0.5);
    EXPECT_EQ(dismissed, 1);
    EXPECT_EQ(viewer->view()->superview(), nullptr);
}

TEST_F(ToolViewerTest, AnUnloadedPictureOffersReloadAndSaveDoesNothing) {
    auto viewer = kit::create<CheekPicDetailVC>(cachedSource(1, false), 0, nullptr);
    show(viewer);
    viewer->clickShowTool();
    kit::testing::advance(0.5);
    EXPECT_TRUE(viewer->saveButton->isHidden());
    EXPECT_FALSE(viewer->reloadButton->isHidden());
    // Called directly because the button is hidden. It must end quietly, with no toast of success
    // or failure.
    viewer->savePic();
    kit::testing::runUntilIdle();
    EXPECT_TRUE(kit::ToastCenter::defaultCenter().history().empty());
    // The address cannot be fetched; let that failure come back before the test ends.
    ASSERT_TRUE(kit::net::HTTPRequestOperation::waitForPendingDeliveries(10));
    // Waiting brings the failed fetch back; running the loop lets it reach the record, whose
    // failed flag is then set.
    kit::testing::runUntilIdle();
    EXPECT_TRUE(viewer->imageSource()->objectAtIndex(0)->failed);
}

TEST_F(ToolViewerTest, DeletingAsksThenTellsTheScreenAndClosesOnTheLastPicture) {
    std::vector<long> deleted;
    int dismissed = 0;
    // The delete block comes before the dismiss block, and giving one makes a viewer with a delete
    // button and no tool button.
    auto viewer = kit::create<CheekPicDetailVC>(
        cachedSource(1), 0, [&](long index) { deleted.push_back(index); }, [&] { ++dismissed; });
    show(viewer);
    EXPECT_FALSE(viewer->toolButton);
    kit::testing::tap(viewer->deleteButton);
    auto alert = kit::testing::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title, std::optional<std::string>("提示"));
    EXPECT_EQ(alert->message, std::optional<std::string>("确定要删除？"));
    EXPECT_EQ(alert->buttonTitles, (std::vector<std::string>{"取消", "确定"}));
    kit::testing::tapAlertButton("确定");
    EXPECT_EQ(deleted, std::vector<long>{0});
    // The delete block has run by now, but closing takes a moment longer. It happens because no
    // picture is left to show.
    kit::testing::advance(0.6);
    EXPECT_EQ(dismissed, 1);
    EXPECT_EQ(viewer->imageSource()->numberOfImages(), 0u);
}

} // namespace
