#include "WidgetTestSupport.h"
#include "widgets/PhotoChooseTool.h"

#include "kit/services/Camera.h"
#include "kit/services/PhotoLibrary.h"
#include "kit/testing/Drawn.h"
#include "kit/ui/Button.h"
#include "kit/ui/ToastCenter.h"

#include <fstream>

namespace {

using namespace pellak;

class PhotoChoiceTest : public widgettest::WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        kit::ToastCenter::resetDefaultCenter();
        screen = kit::create<kit::ViewController>();
        show(screen);
    }
    void TearDown() override {
        // A test that fails midway can leave its popup up, and TakePicView::current() would hand
        // it to the next test. It has to go before the base class tears down.
        if (auto popup = TakePicView::current()) {
            popup->dismiss(true);
        }
        kit::ToastCenter::resetDefaultCenter();
        WidgetTest::TearDown();
    }
    // Three pictures in an album; the chooser answers with them (or cancels).
    std::vector<std::filesystem::path> album() {
        // The order matters to the tests, which expect red first and blue last. Each picture is
        // one solid colour, so a single pixel tells which it is.
        const kit::Color colors[] = {kit::Color::redColor(), kit::Color::greenColor(),
                                     kit::Color::blueColor()};
        for (const auto& color : colors) {
            kit::PhotoLibrary::saveImage(kit::Image::imageWithColor(color, {4, 4}), "相册", nullptr);
        }
        // The saves have to finish before the album is listed, or pictures could be missing from
        // the answer.
        kit::testing::runUntilIdle();
        return kit::PhotoLibrary::assets("相册");
    }
    std::shared_ptr<kit::ViewController> screen;
    std::vector<PhotoList> results;
    TakePicView::DismissBlock record() {
        return [this](const PhotoList& photos) { results.push_back(photos); };
    }
};

TEST_F(PhotoChoiceTest, AlbumPicksArriveInOrderAndCancelGivesNothing) {
    const auto files = album();
    ASSERT_EQ(files.size(), 3u);
    // The chooser captures this by reference, so assigning to it changes what the next pick
    // answers without installing a new chooser.
    std::optional<std::vector<std::filesystem::path>> answer = files;
    int asked = 0;
    kit::PhotoPicker::setChooser([&](const kit::PhotoPickRequest& request, kit::PhotoPicker::Answer reply) {
        ++asked;
        EXPECT_EQ(request.maximumCount, 5);
        reply(answer);
    });
    auto tool = kit::create<PhotoChooseTool>();
    tool->showAlbumWithVC(screen, 5, record());
    // The files are read off the main thread.
    ASSERT_TRUE(kit::testing::runUntil([&] { return results.size() == 1; }));
    ASSERT_TRUE(results[0]);
    ASSERT_EQ(results[0]->size(), 3u);
    // The first and last colours show that the order of picking survives the reading in the
    // background.
    EXPECT_EQ((*results[0])[0]->colorAt(0, 0), kit::Color::redColor());
    EXPECT_EQ((*results[0])[2]->colorAt(0, 0), kit::Color::blueColor());

    answer = std::vector<std::filesystem::path>{};
    tool->showAlbumWithVC(screen, 5, record());
    ASSERT_TRUE(kit::testing::runUntil([&] { return results.size() == 2; }));
    ASSERT_TRUE(results[1]);
    EXPECT_TRUE(results[1]->empty()); // a finish with nothing: an empty list, not nothing

    answer = std::nullopt;
    tool->showAlbumWithVC(screen, 5, record());
    kit::testing::runUntilIdle();
    EXPECT_FALSE(results[2]);

    // A damaged file is left out, and the person hears why.
    std::ofstream(files[1], std::ios::trunc) << "broken";
    answer = files;
    tool->showAlbumWithVC(screen, 5, record());
    ASSERT_TRUE(kit::testing::runUntil([&] { return results.size() == 4; }));
    // Three picked less the broken one. The good pictures still arrive, with a single toast for
    // the bad one.
    EXPECT_EQ(results[3]->size(), 2u);
    EXPECT_EQ(kit::ToastCenter::defaultCenter().history(),
              std::vector<std::string>{kit::PhotoLibrary::kNotAPictureMessage});
}

TEST_F(PhotoChoiceTest, CameraTakesAPictureOrSaysThereIsNone) {
    auto tool = kit::create<PhotoChooseTool>();
    // No camera source is set yet, so the toast and the answer of nothing come at once, with no
    // screen presented.
    tool->showCameraWithVC(screen, record());
    EXPECT_EQ(kit::ToastCenter::defaultCenter().history(), std::vector<std::string>{"该设备没有相机"});
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(results[0]);

    auto frame = kit::Image::imageWithColor(kit::Color::greenColor(), {8, 8});
    // Starts as null and is captured by reference: the camera exists but has no frame until next
    // is assigned. Pressing the shutter before that must give no answer.
    kit::ImagePtr next;
    kit::Camera::shared().setSource([&] { return next; });
    tool->showCameraWithVC(screen, record());
    kit::testing::advance(0.5);
    EXPECT_EQ(screen->presentedViewController(), tool->imagePickerController);
    kit::testing::tap(kit::testing::findButton(tool->imagePickerController->view(), "拍照")); // no frame yet
    EXPECT_EQ(results.size(), 1u);
    next = frame;
    kit::testing::tap(kit::testing::findButton(tool->imagePickerController->view(), "拍照"));
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ((*results[1])[0], frame);
    kit::testing::advance(0.5);
    EXPECT_FALSE(screen->presentedViewController());

    tool->showCameraWithVC(screen, record());
    kit::testing::advance(0.5);
    kit::testing::tap(kit::testing::findButton(tool->imagePickerController->view(), "取消"));
    // The answer before this one held a picture, so nothing at the back can only come from the
    // cancel.
    EXPECT_FALSE(results.back());
}

TEST_F(PhotoChoiceTest, PopupReportsAfterTheToolAndFadesOut) {
    album();
    // Answers with all three pictures whatever maximum was asked, so that cutting them to two is
    // left to the code under test.
    kit::PhotoPicker::setChooser([](const kit::PhotoPickRequest&, kit::PhotoPicker::Answer reply) {
        reply(kit::PhotoLibrary::assets("相册"));
    });
    auto popup = TakePicView::showOn(screen, {200, 300}, 9, record());
    ASSERT_TRUE(popup->contentV);
    // The box keeps the x of the given point and stands 15 above its y: 300 becomes 285.
    EXPECT_EQ(popup->contentV->frame(), kit::Rect(200, 285, 100, 102));
    kit::testing::advance(0.5);
    EXPECT_TRUE(popup->bAppear);
    widgettest::writeGallery("TakePicView", window());

    // A second show reuses the popup: new block and maximum, same place, no new fade.
    auto again = TakePicView::showOn(screen, {10, 10}, 2, record());
    EXPECT_EQ(again, popup);
    EXPECT_EQ(popup->leftCount, 2);
    EXPECT_EQ(popup->contentV->frame().origin, kit::Point(200, 285));

    kit::testing::tap(kit::testing::findButton(popup, "从相册选择"));
    EXPECT_EQ(popup->contentV->alpha(), 0);
    // The files are read off the main loop; the popup reports a moment after the tool has.
    kit::testing::advance(0.11);
    // The answer needs both the file reads and a delay on the clock, so each round waits for the
    // one and moves on the other. The limit of 200 rounds keeps a lost answer from hanging the
    // test.
    for (int round = 0; round < 200 && results.empty(); ++round) {
        kit::testing::runUntil([&] { return !results.empty(); }, 0.1);
        kit::testing::advance(0.05);
    }
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0]->size(), 2u); // cut to the maximum
    // The answer comes before the popup has left the window; the fade ends within the next half
    // second.
    EXPECT_EQ(popup->superview(), window());
    kit::testing::advance(0.5);
    EXPECT_EQ(popup->superview(), nullptr);
    EXPECT_FALSE(TakePicView::current());
}

TEST_F(PhotoChoiceTest, OutsideTouchesAndTheSheetsCancelCloseWithoutAnswer) {
    auto popup = TakePicView::showOn(screen, {200, 300}, 9, record());
    // Well clear of the box, which starts at (200, 285). The popup goes at once, with no time
    // advanced.
    kit::testing::tapAt(window(), {20, 20});
    EXPECT_EQ(popup->superview(), nullptr);
    EXPECT_FALSE(TakePicView::current());

    auto org = TakePicView::showOnOrgDetail(screen, {0, 0}, 9, record());
    auto sheet = kit::testing::visibleAlert();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->buttonTitles, (std::vector<std::string>{"相机", "从相册选择", "取消"}));
    kit::testing::tapAlertButton("取消");
    EXPECT_FALSE(TakePicView::current());
    // Time for a delayed answer to show itself, as the popup reports picks a little late.
    kit::testing::advance(1);
    EXPECT_TRUE(results.empty());

    // Escape is the sheet's 取消, though it stands among the other buttons.
    TakePicView::showOnOrgDetail(screen, {0, 0}, 9, record());
    ASSERT_TRUE(kit::testing::visibleAlert());
    EXPECT_TRUE(kit::testing::press(kit::testing::Key::Escape));
    EXPECT_FALSE(TakePicView::current());
    kit::testing::advance(1);
    EXPECT_FALSE(kit::testing::visibleAlert());
    EXPECT_TRUE(results.empty());
}

} // namespace
