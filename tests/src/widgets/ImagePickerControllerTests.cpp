#include "WidgetTestSupport.h"
#include "widgets/ImagePickerController.h"
#include "widgets/PhotoChooseTool.h"

#include "CoreLib/Color+Custom.h"
#include "kit/foundation/FileManager.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/graphics/Canvas.h"
#include "kit/services/Camera.h"
#include "kit/services/PhotoLibrary.h"
#include "kit/testing/Drawn.h"
#include "kit/ui/Application.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/EscapeKey.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/ToastCenter.h"

#include <fstream>

namespace {

using namespace pellak;

// Hears both styled pickers.
class StyledPickRecorder : public ImagePickerControllerDelegate,
                           public YYCommonImagePickerControllerDelegate {
public:
    // Both pickers' callbacks write to the same list and counter, so one loop can check either
    // picker without knowing its type.
    std::vector<kit::Dictionary> picked;
    int cancels = 0;
    void imagePickerController(ImagePickerController&, const kit::Dictionary& info) override {
        picked.push_back(info);
    }
    void imagePickerControllerDidCancel(ImagePickerController&) override { ++cancels; }
    void imagePickerController(YYCommonImagePickerController&, const kit::Dictionary& info) override {
        picked.push_back(info);
    }
    void imagePickerControllerDidCancel(YYCommonImagePickerController&) override { ++cancels; }
};

class ImagePickerTest : public widgettest::WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        // Loading a styled picker changes this default for bars made later. It is cleared before
        // and after each test, so that one test's picker cannot alter the bars of another.
        kit::NavigationBar::setAppearanceShadowImage(nullptr);
        // The pickers take their bar colour from this setting; the first test compares the bar's
        // tint with the same value.
        kit::UserDefaults::standard().setObject(kit::Value("#32cbbb"), "navDefaultColor");
        screen = kit::create<kit::ViewController>();
        show(screen);
        recorder = std::make_shared<StyledPickRecorder>();
    }
    void TearDown() override {
        kit::NavigationBar::setAppearanceShadowImage(nullptr);
        WidgetTest::TearDown();
    }

    // Both styled pickers, told to report to the recorder (or to nobody).
    std::vector<std::shared_ptr<StyledImagePicker>> pickers(ImagePickerSourceType source, bool withDelegate,
                                                            bool editing = false) {
        // The order is relied on: tests that need one particular picker take front() for
        // ImagePickerController and back() for YYCommonImagePickerController.
        auto first = kit::create<ImagePickerController>();
        auto second = kit::create<YYCommonImagePickerController>();
        if (withDelegate) {
            first->imagePickerDelegate = recorder;
            second->imagePickerDelegate = recorder;
        }
        std::vector<std::shared_ptr<StyledImagePicker>> both{first, second};
        for (const auto& picker : both) {
            // The source is set before the picker is presented because it decides which page the
            // picker opens with.
            picker->sourceType = source;
            picker->allowsEditing = editing;
        }
        return both;
    }
    void present(const std::shared_ptr<StyledImagePicker>& picker) {
        screen->presentViewController(picker, true);
        // One second lets the presentation finish, so that later taps meet settled views.
        kit::testing::advance(1);
    }
    void dismiss() {
        // The camera's own cancel may have closed the picker already, so this does nothing but let
        // time pass when no picker is up.
        if (screen->presentedViewController()) {
            screen->dismissViewController(false);
        }
        kit::testing::advance(1);
    }
    static void saveAll(const std::string& album, std::initializer_list<kit::ImagePtr> images) {
        for (const auto& image : images) {
            kit::PhotoLibrary::saveImage(image, album, nullptr);
        }
        // Saving finishes later, and no completion is passed to wait on; the loop runs until idle
        // so that albums are complete before a picker lists them.
        kit::testing::runUntilIdle();
    }
    static std::shared_ptr<kit::Button> leftItemButton(const kit::ViewControllerPtr& page) {
        auto item = page->navigationItem()->leftBarButtonItem();
        // The result is null both when the page has no left item and when that item is not drawn
        // by a button.
        return item ? std::dynamic_pointer_cast<kit::Button>(item->customView()) : nullptr;
    }

    std::shared_ptr<kit::ViewController> screen;
    std::shared_ptr<StyledPickRecorder> recorder;
};

TEST_F(ImagePickerTest, TheLibraryPickerShowsAlbumsThenAnAlbumWithTheAppsBars) {
    saveAll("相册", {kit::Image::imageWithColor(kit::Color::redColor(), {8, 8}),
                     kit::Image::imageWithColor(kit::Color::greenColor(), {8, 8})});
    // An empty album is not offered.
    kit::FileManager::createDirectory(kit::PhotoLibrary::root() / "空");
    bool first = true;
    for (const auto& picker : pickers(ImagePickerSourceType::PhotoLibrary, true)) {
        present(picker);
        ASSERT_EQ(picker->viewControllers().size(), 1u);
        auto albums = picker->viewControllers().front();
        EXPECT_EQ(albums->title(), std::optional<std::string>("照片"));
        EXPECT_EQ(picker->navigationBar()->barTintColor(), Custom::colorWithHexString(kit::Value("#32cbbb")));
        EXPECT_EQ(picker->navigationBar()->titleTextAttributes().foregroundColor, kit::Color::whiteColor());
        // Every page shows the picker's one cancel item, not a copy, which lets a test tap
        // cancelButton() whatever page is on top.
        EXPECT_EQ(albums->navigationItem()->rightBarButtonItem(), picker->cancelItem);
        // The first page has nothing to go back to, so the arrow appears only once an album is
        // open.
        EXPECT_FALSE(albums->navigationItem()->leftBarButtonItem());
        auto cancel = picker->cancelButton();
        ASSERT_TRUE(cancel);
        EXPECT_EQ(cancel->frame().size, kit::Size(50, 22));

        EXPECT_EQ(cancel->titleForState(kit::ControlStateNormal), std::optional<std::string>("取消"));
        EXPECT_DOUBLE_EQ(cancel->layer.borderWidth, 0.5);
        EXPECT_DOUBLE_EQ(cancel->layer.cornerRadius, 3);
        EXPECT_FALSE(kit::testing::findButton(albums->view(), "空 (0)"));
        // Without a chooser of the device's own, only albums.
        EXPECT_FALSE(kit::testing::findButton(albums->view(), "从文件选择"));
        // A library picker keeps the status bar, with light content.
        EXPECT_FALSE(picker->prefersStatusBarHidden());
        EXPECT_EQ(picker->preferredStatusBarStyle(), kit::StatusBarStyle::LightContent);

        // The button's title is the album's name with its number of pictures, here the two saved
        // above.
        ASSERT_TRUE(kit::testing::tap(kit::testing::findButton(albums->view(), "相册 (2)")));
        kit::testing::advance(1);
        ASSERT_EQ(picker->viewControllers().size(), 2u);
        auto album = picker->viewControllers().back();
        EXPECT_EQ(album->title(), std::optional<std::string>("相册"));
        EXPECT_EQ(album->navigationItem()->rightBarButtonItem(), picker->cancelItem);
        EXPECT_EQ(album->navigationItem()->leftBarButtonItem(), picker->backItem);
        if (first) {
            // One gallery picture is enough, so only the first picker in the loop writes it.
            widgettest::writeGallery("ImagePickerController", window());
            first = false;
        }

        // The arrow goes back to the album list.
        ASSERT_TRUE(kit::testing::tap(leftItemButton(album)));
        kit::testing::advance(1);
        EXPECT_EQ(picker->viewControllers().size(), 1u);
        dismiss();
    }
}

// The album a picture is saved to without a name of its own is offered by the name a person
// reads, not by its folder's.
TEST_F(ImagePickerTest, TheAlbumOfSavedPicturesIsOfferedByItsChineseName) {
    kit::PhotoLibrary::saveToSavedPhotos(kit::Image::imageWithColor(kit::Color::redColor(), {8, 8}), nullptr);
    kit::testing::runUntilIdle();
    auto picker = pickers(ImagePickerSourceType::PhotoLibrary, true).front();
    present(picker);
    auto albums = picker->topViewController();
    EXPECT_FALSE(
        kit::testing::findButton(albums->view(), std::string(kit::PhotoLibrary::kSavedPhotosAlbum) + " (1)"));
    ASSERT_TRUE(kit::testing::tap(kit::testing::findButton(albums->view(), "相机胶卷 (1)")));
    kit::testing::advance(1);
    EXPECT_EQ(picker->topViewController()->title(), std::optional<std::string>("相机胶卷"));
    dismiss();
}

TEST_F(ImagePickerTest, AChosenPictureGoesToTheDelegateWithItsCentreSquareWhenEditing) {
    // Wider than high: red on the left third, green in the middle, blue on the right.
    kit::Canvas canvas({9, 3}, 1);
    const kit::Color colors[] = {kit::Color::redColor(), kit::Color::greenColor(), kit::Color::blueColor()};
    for (int i = 0; i < 3; ++i) {
        canvas.setFillColor(colors[i]);
        // Each band is 3 wide, so the centre square of this 9 by 3 picture runs from x 3 to 6 and
        // is wholly green. A crop taken from the left or the right would show red or blue.
        canvas.fillRect({3.0 * i, 0, 3, 3});
    }
    saveAll("相册", {canvas.makeImage()});
    for (bool editing : {true, false}) {
        for (const auto& picker : pickers(ImagePickerSourceType::PhotoLibrary, true, editing)) {
            // The recorder serves four rounds, two editing modes by two pickers, and the count
            // below must be for this round only.
            recorder->picked.clear();
            present(picker);
            // Opening the album by name skips the tap on the list, which another test covers.
            picker->showAlbum("相册");
            kit::testing::advance(1);
            auto thumbs = kit::testing::findViews<kit::Button>(picker->topViewController()->view());
            ASSERT_EQ(thumbs.size(), 1u);
            ASSERT_TRUE(kit::testing::tap(thumbs.front()));
            ASSERT_EQ(recorder->picked.size(), 1u) << editing;
            const auto& info = recorder->picked.front();
            auto original = info.get(PlatformImagePicker::kOriginalImage).objectAs<kit::Image>();
            ASSERT_TRUE(original);
            EXPECT_EQ(original->size(), kit::Size(9, 3));
            auto edited = info.get(PlatformImagePicker::kEditedImage).objectAs<kit::Image>();
            // The edited picture is an addition: the original keeps its full 9 by 3 size in both
            // modes, and without editing the edited entry is absent.
            if (editing) {
                ASSERT_TRUE(edited);
                EXPECT_EQ(edited->size(), kit::Size(3, 3));
                EXPECT_EQ(edited->colorAt(1, 1), kit::Color::greenColor());
            } else {
                EXPECT_FALSE(edited);
            }
            // The caller closes the picker, not the picker itself.
            EXPECT_EQ(screen->presentedViewController(), picker);
            dismiss();
        }
    }
}

TEST_F(ImagePickerTest, DamagedAndHugeFilesInAnAlbumChooseNothing) {
    saveAll("相册", {kit::Image::imageWithColor(kit::Color::redColor(), {4, 4})});
    const auto folder = kit::PhotoLibrary::root() / "相册";
    // These three files go straight into the album's folder, past the library's own saving. They
    // fail in different ways: a PNG signature with no valid data behind it, no bytes at all, and a
    // header that declares a huge size.
    std::ofstream(folder / "IMG_000002.png", std::ios::binary) << "\x89PNG\r\n\x1a\n not really";
    std::ofstream(folder / "IMG_000003.png", std::ios::binary); // zero bytes
    std::ofstream(folder / "IMG_000004.png", std::ios::binary) << widgettest::hugeDeclaredPng();
    auto picker = pickers(ImagePickerSourceType::PhotoLibrary, true).front();
    present(picker);
    EXPECT_TRUE(kit::testing::findButton(picker->topViewController()->view(), "相册 (4)"));
    picker->showAlbum("相册");
    kit::testing::advance(1);
    auto thumbs = kit::testing::findViews<kit::Button>(picker->topViewController()->view());
    // Files that cannot be read still count and still get a thumbnail button; they are refused
    // only when tapped. Of the four taps just the red picture is reported.
    ASSERT_EQ(thumbs.size(), 4u);
    for (const auto& thumb : thumbs) {
        kit::testing::tap(thumb);
    }
    EXPECT_EQ(recorder->picked.size(), 1u);
    // Names that are not albums open nothing.
    for (const std::string bad : {"", "..", "a/b"}) {
        picker->showAlbum(bad);
        kit::testing::advance(1);
        EXPECT_EQ(picker->viewControllers().size(), 2u) << bad;
    }
}

// The chosen file is read off the main thread, checked by its size and header first; one that
// gives no picture chooses nothing, and the person is told why.
TEST_F(ImagePickerTest, WhereTheDeviceHasAChooserItAnswersForOnePicture) {
    saveAll("相册", {kit::Image::imageWithColor(kit::Color::redColor(), {4, 4})});
    const auto good = home() / "blue.png";
    kit::FileManager::writeAtomically(good,
                                      kit::Image::imageWithColor(kit::Color::blueColor(), {6, 6})->pngData());
    const auto damaged = home() / "damaged.png";
    std::ofstream(damaged, std::ios::binary) << "\x89PNG\r\n\x1a\n cut";
    const auto text = home() / "notes.png";
    std::ofstream(text) << "a text, not a picture\n";
    // A gigabyte that claims to be a picture: never read (the file is sparse).
    const auto bytes = kit::Image::imageWithColor(kit::Color::blueColor(), {6, 6})->pngData();
    const auto gigabyte = home() / "huge.png";
    kit::FileManager::writeAtomically(gigabyte, bytes);
    // The file begins with a valid picture and is then stretched to 1,073,741,824 bytes, so its
    // contents give no reason to refuse it; its size alone must do that.
    std::filesystem::resize_file(gigabyte, std::uintmax_t{1} << 30);
    const auto wide = home() / "wide.png";
    std::ofstream(wide, std::ios::binary) << widgettest::hugeDeclaredPng();
    const auto cutPicture = home() / "cut.png";
    // Half of the bytes keeps the header whole, so the file passes the early checks and fails only
    // when its pixels are decoded.
    std::ofstream(cutPicture, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size() / 2));
    std::optional<std::vector<std::filesystem::path>> answer;
    std::vector<int> asked;
    // The chooser captures the answer by reference, so each case below changes what it returns
    // without installing it again. It also notes how many pictures were asked for.
    kit::PhotoPicker::setChooser([&](const kit::PhotoPickRequest& request, kit::PhotoPicker::Answer reply) {
        asked.push_back(request.maximumCount);
        reply(answer);
    });
    auto picker = pickers(ImagePickerSourceType::PhotoLibrary, true).back();
    present(picker);
    auto albums = picker->topViewController();
    auto files = kit::testing::findButton(albums->view(), "从文件选择");
    ASSERT_TRUE(files);
    // After the albums.
    EXPECT_GT(files->frame().y(), kit::testing::findButton(albums->view(), "相册 (1)")->frame().y());

    using Files = std::vector<std::filesystem::path>;
    struct Case {
        std::optional<Files> answer;
        // This is the running total after the case, not the number this case adds; it stays 0
        // until the last case brings it to 1.
        std::size_t picked;
        const char* told; // the toast, or null
        const char* name;
    };
    // No answer and an empty answer both mean that the person chose nothing, so neither shows a
    // toast. In the last case two files come back for a request of one: the first is taken, and
    // the damaged second is ignored without a message.
    const Case cases[] = {
        {std::nullopt, 0, nullptr, "cancelled"},
        {Files{}, 0, nullptr, "nothing chosen"},
        {Files{damaged}, 0, kit::PhotoLibrary::kNotAPictureMessage, "a damaged file"},
        {Files{home() / "gone.png"}, 0, kit::PhotoLibrary::kNotAPictureMessage, "a file that is gone"},
        {Files{text}, 0, kit::PhotoLibrary::kNotAPictureMessage, "a text file"},
        {Files{gigabyte}, 0, kit::PhotoLibrary::kTooLargeFileMessage, "a gigabyte"},
        {Files{wide}, 0, kit::PhotoLibrary::kTooManyPixelsMessage, "a header of 200,000 x 200,000"},
        {Files{cutPicture}, 0, kit::PhotoLibrary::kUnreadableMessage, "a picture cut off"},
        {Files{good, damaged}, 1, nullptr, "a picture"},
    };
    std::size_t picked = 0;
    for (const auto& c : cases) {
        answer = c.answer;
        const auto toldBefore = kit::ToastCenter::defaultCenter().history().size();
        ASSERT_TRUE(kit::testing::tap(files)) << c.name;
        // Only toasts shown since the tap count. The history keeps growing over the cases, so the
        // part before this one is cut off.
        auto told = [&] {
            const auto history = kit::ToastCenter::defaultCenter().history();
            return std::vector<std::string>(history.begin() + static_cast<std::ptrdiff_t>(toldBefore),
                                            history.end());
        };
        const std::vector<std::string> expected =
            c.told ? std::vector<std::string>{c.told} : std::vector<std::string>{};
        // Where a toast or a new picture is expected, the test waits for the background read to
        // deliver it. The other cases have no event to wait for, so they go straight to the idle
        // run, which also gives an unwanted second result the chance to appear.
        if (c.told || c.picked > picked) {
            EXPECT_TRUE(kit::testing::runUntil([&] {
                return told() == expected && recorder->picked.size() == c.picked;
            })) << c.name;
        }
        kit::testing::runUntilIdle();
        picked = recorder->picked.size();
        EXPECT_EQ(picked, c.picked) << c.name;
        EXPECT_EQ(told(), expected) << c.name;
        EXPECT_EQ(screen->presentedViewController(), picker) << c.name;
        // The toast is gone before the next try, so that the next one shows at once.
        kit::testing::advance(kit::ToastCenter::displayDuration + kit::ToastCenter::fadeDuration + 0.1);
    }
    // There are nine cases with one tap each, and the picker asked for a single picture every
    // time.
    EXPECT_EQ(asked, std::vector<int>(9, 1));
    ASSERT_FALSE(recorder->picked.empty());
    auto chosen = recorder->picked.back().get(PlatformImagePicker::kOriginalImage).objectAs<kit::Image>();
    ASSERT_TRUE(chosen);
    // The picture comes from the chosen file, which is blue, and not from the album, which holds a
    // red one.
    EXPECT_EQ(chosen->colorAt(0, 0), kit::Color::blueColor());
}

TEST_F(ImagePickerTest, CancelGoesToADelegateThatAnswersAndOtherwiseThePickerStays) {
    for (bool withDelegate : {true, false}) {
        for (const auto& picker : pickers(ImagePickerSourceType::PhotoLibrary, withDelegate)) {
            recorder->cancels = 0;
            present(picker);
            ASSERT_TRUE(kit::testing::tap(picker->cancelButton()));
            kit::testing::advance(1);
            // Without a delegate the tap reaches nobody, yet the picker stays up all the same: the
            // bar's cancel only reports, and closing is the caller's part.
            EXPECT_EQ(recorder->cancels, withDelegate ? 1 : 0);
            EXPECT_EQ(screen->presentedViewController(), picker) << withDelegate;
            dismiss();
        }
    }
}

TEST_F(ImagePickerTest, TheCameraHidesTheStatusBarAndItsOwnCancelClosesThePicker) {
    // The source stands in for the device and returns a new blue picture for each shot.
    kit::Camera::shared().setSource([] {
        return kit::Image::imageWithColor(kit::Color::blueColor(), {6, 4});
    });
    for (const auto& picker : pickers(ImagePickerSourceType::Camera, true)) {
        recorder->picked.clear();
        recorder->cancels = 0;
        present(picker);
        EXPECT_TRUE(picker->prefersStatusBarHidden());
        // The flag is checked on the application too, since the picker's own answer would not show
        // that the bar is really hidden.
        EXPECT_TRUE(kit::Application::shared().statusBarHidden);
        EXPECT_EQ(picker->edgesForExtendedLayout, kit::RectEdgeNone);
        auto camera = picker->topViewController();
        ASSERT_TRUE(camera);
        EXPECT_EQ(camera->navigationItem()->rightBarButtonItem(), picker->cancelItem);
        ASSERT_TRUE(kit::testing::tap(kit::testing::findButton(camera->view(), "拍照")));
        // The photo is reported and the camera page stays up, which is why its cancel can still be
        // tapped below.
        ASSERT_EQ(recorder->picked.size(), 1u);
        EXPECT_TRUE(recorder->picked.front().get(PlatformImagePicker::kOriginalImage).objectAs<kit::Image>());

        // The camera's own cancel is not the bar's: nobody is told, the picker closes.
        ASSERT_TRUE(kit::testing::tap(kit::testing::findButton(camera->view(), "取消")));
        kit::testing::advance(1);
        EXPECT_EQ(recorder->cancels, 0);
        EXPECT_FALSE(screen->presentedViewController());
        dismiss();
    }
}

// Escape over a picker takes the "取消" it draws, as a finger on it: the bar's on every page of a
// styled picker (an album's page goes back first, by its arrow), the camera's own without a bar.
TEST_F(ImagePickerTest, EscapeTakesTheCancelThePickerDraws) {
    saveAll("相册", {kit::Image::imageWithColor(kit::Color::redColor(), {8, 8})});
    for (auto source : {ImagePickerSourceType::PhotoLibrary, ImagePickerSourceType::Camera}) {
        for (const auto& picker : pickers(source, true)) {
            recorder->cancels = 0;
            present(picker);
            // The library picker is taken one page deeper first. The first Escape only returns to
            // the albums and tells nobody; the second, on the root page, counts as a cancel. The
            // camera has a single page, so its first Escape is already the cancel.
            if (source == ImagePickerSourceType::PhotoLibrary) {
                ASSERT_TRUE(kit::testing::tap(
                    kit::testing::findButton(picker->topViewController()->view(), "相册 (1)")));
                kit::testing::advance(1);
                ASSERT_EQ(picker->viewControllers().size(), 2u);
                ASSERT_TRUE(kit::pressEscape());
                kit::testing::advance(1);
                EXPECT_EQ(picker->viewControllers().size(), 1u);
                EXPECT_EQ(recorder->cancels, 0);
            }
            ASSERT_TRUE(kit::pressEscape()) << static_cast<int>(source);
            kit::testing::advance(1);
            EXPECT_EQ(recorder->cancels, 1) << static_cast<int>(source);
            dismiss();
        }
    }
    // The camera shown alone closes by its own "取消".
    auto camera = kit::create<CameraPickerController>();
    bool cancelled = false;
    // Alone, the page has no styled picker around it and reports through this callback instead of
    // the recorder.
    camera->didCancel = [&] { cancelled = true; };
    screen->presentViewController(camera, false);
    kit::testing::advance(1);
    ASSERT_TRUE(kit::pressEscape());
    EXPECT_TRUE(cancelled);
    dismiss();
}

// Where no camera takes pictures and "拍照" asks the window's chooser for a file instead, every road
// to the camera screen says so on it, and "拍照" does what the words say; a camera's screen has no
// such words.
TEST_F(ImagePickerTest, WithoutACameraEveryRoadToTheCameraSaysThatPhotoAsksForAFile) {
    int asked = 0;
    kit::PhotoPicker::setChooser([&](const kit::PhotoPickRequest&, kit::PhotoPicker::Answer reply) {
        ++asked;
        // Answering with nothing counts as a cancelled choice, so the page stays free of results
        // and only the asking is measured.
        reply(std::nullopt);
    });
    // The tool is made outside the roads because it owns the picker that the first road returns.
    auto tool = kit::create<PhotoChooseTool>();
    struct Road {
        const char* name;
        // Each road presents its screen and returns the page with the "拍照" button, so the checks
        // below need not know how it was reached.
        std::function<kit::ViewControllerPtr()> open;
    };
    const Road roads[] = {
        {"a form's picture tile",
         [&]() -> kit::ViewControllerPtr {
             tool->showCameraWithVC(screen, [](const PhotoList&) {});
             kit::testing::advance(1);
             return tool->imagePickerController;
         }},
        {"the styled picker",
         [&]() -> kit::ViewControllerPtr {
             auto picker = pickers(ImagePickerSourceType::Camera, true).front();
             present(picker);
             return picker->topViewController();
         }},
        {"the common picker",
         [&]() -> kit::ViewControllerPtr {
             auto picker = pickers(ImagePickerSourceType::Camera, true).back();
             present(picker);
             return picker->topViewController();
         }},
    };
    // The round without a camera goes first; setting a source in the second round then replaces
    // the file taker.
    for (bool camera : {false, true}) {
        if (camera) {
            kit::Camera::shared().setSource([] {
                return kit::Image::imageWithColor(kit::Color::blueColor(), {6, 4});
            });
        } else {
            // This taker gets its pictures from files, and the flag tells the camera page so; the
            // hint depends on that and not on which road was used.
            kit::Camera::shared().setTaker(kit::Camera::pictureFiles(), /*choosesPictures*/ true);
        }
        for (const auto& road : roads) {
            SCOPED_TRACE(std::string(road.name) + (camera ? ", with a camera" : ", without one"));
            auto page = road.open();
            ASSERT_TRUE(page);
            // The words are looked for in what is drawn, so a hint that exists but is hidden or
            // covered would not pass.
            EXPECT_EQ(kit::testing::isDrawn(CameraPickerController::kChooseHint), !camera);
            if (!camera) {
                // The count runs on over all the roads, so each one is measured against its value
                // just before the tap.
                const int before = asked;
                ASSERT_TRUE(kit::testing::tap(kit::testing::findButton(page->view(), "拍照")));
                EXPECT_TRUE(kit::testing::runUntil([&] { return asked == before + 1; }));
            }
            dismiss();
        }
    }
}

TEST_F(ImagePickerTest, APickerKeptForLaterStartsOverOnANewSourceAndSaysWhenThereIsNoCamera) {
    // The toast centre is shared, so it is emptied first to make sure that the last toast read
    // below comes from this test.
    kit::ToastCenter::resetDefaultCenter();
    auto picker = pickers(ImagePickerSourceType::PhotoLibrary, true).front();
    present(picker);
    auto albums = picker->topViewController();
    EXPECT_EQ(albums->title(), std::optional<std::string>("照片"));
    dismiss();

    // The same source again: the same pages.
    present(picker);
    // Closing and presenting again with the source unchanged keeps the same page object, so the
    // picker does not rebuild its stack each time it appears.
    EXPECT_EQ(picker->topViewController(), albums);
    dismiss();

    // No camera source installed: the camera page says so.
    picker->sourceType = ImagePickerSourceType::Camera;
    present(picker);
    ASSERT_EQ(picker->viewControllers().size(), 1u);
    auto camera = picker->topViewController();
    EXPECT_NE(camera, albums);
    EXPECT_TRUE(kit::testing::findButton(camera->view(), "拍照"));
    EXPECT_EQ(camera->navigationItem()->rightBarButtonItem(), picker->cancelItem);
    EXPECT_EQ(kit::testing::lastToast(), std::optional<std::string>("该设备没有相机"));
    // With no camera the button is still there, but tapping it reports nothing.
    kit::testing::tap(kit::testing::findButton(camera->view(), "拍照"));
    EXPECT_TRUE(recorder->picked.empty());
    kit::ToastCenter::resetDefaultCenter();
}

TEST_F(ImagePickerTest, AfterAStyledPickerLoadsNewBarsHaveNoHairline) {
    auto before = kit::create<kit::NavigationBar>();
    EXPECT_FALSE(before->shadowImage());
    auto picker = pickers(ImagePickerSourceType::PhotoLibrary, false).front();
    // Asking for the view loads it without presenting the picker; loading alone is enough to
    // change the default for later bars.
    picker->view();
    auto after = kit::create<kit::NavigationBar>();
    // The new default is a real image whose pixels are fully transparent. Having no image is the
    // untouched state, as the bar made earlier shows, so the test needs both an image and an alpha
    // of 0.
    ASSERT_TRUE(after->shadowImage());
    EXPECT_EQ(after->shadowImage()->colorAt(0, 0).alpha(), 0);
}

} // namespace
