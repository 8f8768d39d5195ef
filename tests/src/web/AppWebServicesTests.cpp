#include "CoreLib/LocationService.h"
#include "WebScreenFixture.h"
#include "account/AccountHooks.h"
#include "app/AppScreens.h"
#include "kit/graphics/QR.h"
#include "kit/services/Camera.h"
#include "kit/services/ImageLoader.h"
#include "kit/services/Location.h"
#include "kit/services/PhotoLibrary.h"
#include "kit/testing/UI.h"
#include "kit/ui/Pasteboard.h"
#include "kit/ui/ScreenRegistry.h"
#include "kit/ui/ToastCenter.h"
#include "kit/web/ActivityViewController.h"
#include "main/AppWebServices.h"
#include "store/ConfigureServiceTool.h"
#include "store/ObjectStore.h"
#include "support/Helpers.h"
#include "support/TestServer.h"
#include "web/VornWebViewController.h"
#include "widgets/CheekPicDetailVC.h"
#include "widgets/ImagePickerController.h"
#include "widgets/PhotoChooseTool.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace pellak;
using namespace webtest;

namespace {

// Stands for a screen of another subsystem: remembers that it was made.
class StandInScreen : public kit::ViewController {};

class AppWebServicesTest : public WebScreenTest {
protected:
    void SetUp() override {
        WebScreenTest::SetUp();
        installWebServices();
        for (const char* name : {"OtherHomeCon", "PayMainCon", "LoginCon", "ZBChatViewController",
                                 "PayPasswordWithBackForWebView"}) {
            names.emplace_back(name);
            // The factory keeps the fixture pointer and the name pointer. The names are string
            // literals and outlive the loop, but the fixture does not outlive the test, which is
            // why TearDown has to unregister each name.
            kit::ScreenRegistry::shared().registerScreen(name, [this, name] {
                auto screen = kit::create<StandInScreen>();
                screen->setTitle(std::string(name));
                made.push_back(screen);
                return screen;
            });
        }
    }
    void TearDown() override {
        // A test may have unregistered some of these names itself, so a name can be removed a
        // second time here.
        for (const auto& name : names) {
            kit::ScreenRegistry::shared().unregisterScreen(name);
        }
        WebScreenTest::TearDown();
    }
    std::vector<std::string> names;
    // Screens in the order they were made. The list owns them, so their fields can still be read
    // after they leave the navigation stack.
    std::vector<std::shared_ptr<kit::ViewController>> made;
};

TEST_F(AppWebServicesTest, BridgeCommandsReachScreensByClassNameWithTheirFields) {
    auto screen = open(kOwnPage);
    // What follows the double dash is the user id, so 42 arrives in the userId field; the type of
    // 1 is added on the way, as the command does not carry it.
    send(screen, "ios://showOtherUser--42");
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(navigation->topViewController(), made[0]);
    EXPECT_EQ(made[0]->title(), "OtherHomeCon");
    EXPECT_EQ(made[0]->attached("userId").integerValue(), 42);
    EXPECT_EQ(made[0]->attached("type").integerValue(), 1);
    EXPECT_TRUE(made[0]->hidesBottomBarWhenPushed);
    // Goes back to the page without animation, so the next command starts from the same place as
    // the first.
    navigation->popViewController(false);
    kit::testing::runUntilIdle();

    // The arguments are split at the double bars into 1.00, 9, 2 and the address. The second
    // becomes orderID and the fourth goToResultUrl, whose own colons and slashes must come through
    // whole.
    send(screen, "ios://AliPayIOS--1.00||9||2||http://pages.own.example:83/r");
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[1]->title(), "PayMainCon");
    EXPECT_EQ(made[1]->attached("orderID").stringValue(), "9");
    EXPECT_EQ(made[1]->attached("goToResultUrl").stringValue(), "http://pages.own.example:83/r");
}

TEST_F(AppWebServicesTest, ChatOpensInItsOwnStackExceptWithOneself) {
    auto screen = open(kOwnPage);
    auto& services = WebServices::shared();
    // Id 7 counts as the user's own here, so the call ends in a toast and no screen is made. Id 12
    // below is somebody else and gets a chat.
    services.toSendMessage(screen, "7", "", "我", "");
    kit::testing::runUntilIdle();
    EXPECT_EQ(kit::testing::lastToast(), AppWebServices::kOwnChatMessage);
    EXPECT_TRUE(made.empty());

    services.toSendMessage(screen, "12", "http://p.example/a.png", "小红", "");
    ASSERT_EQ(made.size(), 1u);
    auto chat = made[0];
    EXPECT_EQ(chat->attached("otherId").stringValue(), "12");
    EXPECT_EQ(chat->attached("userName").stringValue(), "小红");
    EXPECT_EQ(chat->attached("imageURL").stringValue(), "http://p.example/a.png");
    EXPECT_EQ(chat->attached("type").stringValue(), "chat");
    EXPECT_FALSE(navigation->presentedViewController()); // presented on the next turn
    kit::testing::runUntilIdle();
    kit::testing::advance(1);
    auto presented =
        std::dynamic_pointer_cast<kit::NavigationController>(navigation->presentedViewController());
    ASSERT_TRUE(presented);
    // The chat is not pushed on the page's stack: it is the only screen of a new navigation
    // controller presented over it.
    EXPECT_EQ(presented->viewControllers(), std::vector<kit::ViewControllerPtr>{chat});
}

TEST_F(AppWebServicesTest, AccountScreensShareAndChatThroughTheAppsServices) {
    auto screen = open(kOwnPage);
    account::ShareContent content;
    content.text = "快来试试";
    content.wechatTitle = "标题";
    content.wechatLink = "http://x.example/app";
    // The account code reaches the sheet through its hook, without knowing the services. Text and
    // link become two items in that order; the title does not become an item.
    account::accountHooks().share(screen, content);
    auto sheet = std::dynamic_pointer_cast<kit::ActivityViewController>(screen->presentedViewController());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->activityItems(),
              (std::vector<kit::ActivityItem>{kit::ActivityItem::text("快来试试"),
                                              kit::ActivityItem::url("http://x.example/app")}));
    sheet->cancel();
    kit::testing::runUntilIdle();

    // The same hooks lead to the chat screen, shown by the other user's id arriving in otherId.
    account::accountHooks().toSendMessage(screen, "12", "", "小红", "");
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->attached("otherId").stringValue(), "12");
    kit::testing::runUntilIdle();
    kit::testing::advance(1);
}

TEST_F(AppWebServicesTest, APageCopiesNameAndNumberToThePasteboard) {
    kit::Pasteboard::general().reset();
    std::vector<std::string> written;
    // The writer refers to a local list, so it must not be called once this test has returned.
    kit::Pasteboard::general().setSystemWriter([&](const std::string& text) { written.push_back(text); });
    auto screen = open(kOwnPage);
    // The escapes are the UTF-8 bytes of the name. Name and number are separate path parts and end
    // up joined by one space, both on the pasteboard and in the single system write.
    send(screen, "ios://copyTelAndName/%E5%B0%8F%E7%BA%A2/13800000001");
    EXPECT_EQ(kit::Pasteboard::general().string(), "小红 13800000001");
    EXPECT_EQ(written, std::vector<std::string>{"小红 13800000001"});
    kit::Pasteboard::general().reset();
}

TEST_F(AppWebServicesTest, PayPasswordSheetCoversThePageAndKnowsItsFather) {
    auto screen = open(kOwnPage);
    send(screen, "ios://iosPayPassword");
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->title(), "PayPasswordWithBackForWebView");
    // The sheet is given the very page that asked for it, not a copy or the navigation controller.
    EXPECT_EQ(made[0]->attached("fatherCon").object(), screen);
    EXPECT_EQ(navigation->presentedViewController(), made[0]);
    // This style keeps the page in place beneath the sheet, where a plain full screen presentation
    // would take its view away.
    EXPECT_EQ(made[0]->modalPresentationStyle, kit::ModalPresentationStyle::OverFullScreen);
}

TEST_F(AppWebServicesTest, ScreensShownOverThePageOpenOnlyWhenRegistered) {
    // SetUp registered these two, so they are taken out again before the page asks for them.
    kit::ScreenRegistry::shared().unregisterScreen("ZBChatViewController");
    kit::ScreenRegistry::shared().unregisterScreen("PayPasswordWithBackForWebView");
    auto screen = open(kOwnPage);
    WebServices::shared().toSendMessage(screen, "12", "", "小红", "");
    // The first message gone, the second is told anew.
    kit::testing::advance(kit::ToastCenter::defaultCenter().secondsUntilShown());
    send(screen, "ios://iosPayPassword");
    EXPECT_TRUE(made.empty());
    EXPECT_FALSE(navigation->presentedViewController());
    // The person is told, in the app.
    EXPECT_EQ(kit::testing::toastHistory(), (std::vector<std::string>{PlaceholderScreen::kNotAvailableText,
                                                                      PlaceholderScreen::kNotAvailableText}));
}

TEST_F(AppWebServicesTest, UnbuiltScreensOpenAsPlaceholdersAndAddressesGoToTheSystem) {
    // An unregistered name still yields a screen, and the fields are attached to it just as they
    // would be to a registered one.
    auto screen =
        WebServices::shared().makeScreen("NoSuchScreenYet", kit::Dictionary{{"a", kit::Value("b")}});
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->attached("a").stringValue(), "b");
    WebServices::shared().openURL("http://elsewhere.example/");
    EXPECT_EQ(kit::Application::shared().openedURLs().back(), "http://elsewhere.example/");
}

// ---- Device services ----------------------------------------------------------------------------

// The app's services with the share report recorded instead of sent.
class ReportingServices : public AppWebServices {
public:
    // One entry for each report, written as module, space, id.
    std::vector<std::string> reports;
    // Answers success at once, within the call, so whatever the caller does after a report runs
    // without a network. The failure callback is left unused.
    void html5ShangBaoModule(const std::string& module, const std::string& id, Done success,
                             Failed) override {
        reports.push_back(module + " " + id);
        success();
    }
};

// Shares one recording service object and keeps it under its own type, so tests can both call it
// directly and read the reports that a page's command caused.
class AppDeviceServicesTest : public WebScreenTest {
protected:
    void SetUp() override {
        WebScreenTest::SetUp();
        app = std::make_shared<ReportingServices>();
        WebServices::setShared(app);
        kit::ToastCenter::resetDefaultCenter();
    }
    void TearDown() override {
        // The camera is shared, and a source set by a test may refer to that test's locals, so it
        // has to be gone before the next test runs.
        kit::Camera::reset();
        WebScreenTest::TearDown();
    }
    // The default size of 6 by 4 is not square on purpose of the picker test: a crop to the centre
    // square can then be told from an untouched picture.
    static kit::ImagePtr picture(const kit::Color& color, kit::Size size = {6, 4}) {
        return kit::Image::imageWithColor(color, size);
    }
    std::shared_ptr<ReportingServices> app;
};

TEST_F(AppDeviceServicesTest, ThePickerIsPresentedAndAnswersItsPickOnceOrNoneOnCancel) {
    auto screen = open(kOwnPage);
    struct Case {
        bool camera;
        bool editing;
        bool cancel;
        const char* name;
    };
    const Case cases[] = {
        {false, false, false, "library pick"},
        {false, true, false, "library pick, edited"},
        {true, false, false, "camera shot"},
        {false, false, true, "cancelled"},
    };
    // Set for all cases, so the camera case finds a camera and is not turned away for lack of one.
    kit::Camera::shared().setSource([] { return picture(kit::Color::blueColor()); });
    for (const auto& c : cases) {
        // A fresh list for each case, so the count of one covers this picker alone. It is captured
        // by reference and must outlive the late second report at the end of the case.
        std::vector<std::shared_ptr<kit::Image>> answers;
        app->pickPicture(screen, c.camera, c.editing,
                         [&](std::shared_ptr<kit::Image> image) { answers.push_back(image); });
        kit::testing::runUntilIdle();
        auto picker =
            std::dynamic_pointer_cast<YYCommonImagePickerController>(screen->presentedViewController());
        ASSERT_TRUE(picker) << c.name;
        EXPECT_EQ(picker->sourceType,
                  c.camera ? ImagePickerSourceType::Camera : ImagePickerSourceType::PhotoLibrary)
            << c.name;
        EXPECT_EQ(picker->allowsEditing, c.editing) << c.name;
        if (c.cancel) {
            picker->cancelButtonClick();
        } else {
            picker->finishPicking(picture(kit::Color::redColor()));
        }
        kit::testing::runUntilIdle();
        kit::testing::advance(1);
        ASSERT_EQ(answers.size(), 1u) << c.name;
        // A cancel still answers, with a null picture, so the caller is never left waiting; a pick
        // answers with a picture.
        EXPECT_EQ(answers[0] == nullptr, c.cancel) << c.name;
        if (answers[0]) {
            // Editing hands the centre square.
            const auto size = answers[0]->size();
            // The picked picture is 6 by 4, so the sides differ when editing is off and match when
            // it is on.
            EXPECT_EQ(size.width == size.height, c.editing) << c.name;
        }
        EXPECT_FALSE(screen->presentedViewController()) << c.name;
        // A second report from a closed picker reaches nobody.
        picker->finishPicking(picture(kit::Color::redColor()));
        kit::testing::runUntilIdle();
        EXPECT_EQ(answers.size(), 1u) << c.name;
    }
}

TEST_F(AppDeviceServicesTest, ThePageShareSheetListsThePlatformsAndReportsOnlyACompletedShare) {
    auto screen = open(kOwnPage);
    // title--desc--http://x.example/p?a=1&module=act&id=12
    const std::string command =
        "ios://shareIOS/dGl0bGUtLWRlc2MtLWh0dHA6Ly94LmV4YW1wbGUvcD9hPTEmbW9kdWxlPWFjdCZpZD0xMg==";
    send(screen, command);
    auto sheet = std::dynamic_pointer_cast<kit::ActivityViewController>(screen->presentedViewController());
    ASSERT_TRUE(sheet);
    std::vector<std::string> titles;
    for (const auto& activity : sheet->availableActivities()) {
        titles.push_back(activity->activityTitle());
    }
    // Compares order as well as content, so the sheet has to list the platforms exactly as the
    // service declares them.
    EXPECT_EQ(titles, AppWebServices::sharePlatformTitles());
    EXPECT_EQ(titles.size(), 5u);
    EXPECT_EQ(
        sheet->activityItems(),
        (std::vector<kit::ActivityItem>{kit::ActivityItem::text("desc"),
                                        kit::ActivityItem::url("http://x.example/p?a=1&module=act&id=12")}));

    // The cancelled share comes first, so the single report expected at the end can only belong to
    // the completed one.
    sheet->cancel();
    kit::testing::runUntilIdle();
    kit::testing::advance(1);
    EXPECT_TRUE(app->reports.empty());

    send(screen, command);
    sheet = std::dynamic_pointer_cast<kit::ActivityViewController>(screen->presentedViewController());
    ASSERT_TRUE(sheet);
    sheet->chooseActivity(sheet->availableActivities().back());
    kit::testing::runUntilIdle();
    kit::testing::advance(1);
    // The report is taken from the query of the shared link: module=act and id=12 give "act 12",
    // while the parameter a is left out.
    EXPECT_EQ(app->reports, std::vector<std::string>{"act 12"});
    EXPECT_FALSE(screen->presentedViewController());
}

TEST_F(AppDeviceServicesTest, APictureShareCarriesThePictureAndHearsOnlyAFinishedShare) {
    auto screen = open(kOwnPage);
    std::vector<int> codes;
    ShareContent content;
    content.text = "成绩";
    content.image = picture(kit::Color::whiteColor(), {8, 8});
    // The same content is used for both sheets, so one callback serves a cancelled and a finished
    // share, and the list shows which of them called it.
    content.finished = [&codes](int code) { codes.push_back(code); };

    app->showShareSheet(screen, content);
    auto sheet = std::dynamic_pointer_cast<kit::ActivityViewController>(screen->presentedViewController());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->activityItems(),
              (std::vector<kit::ActivityItem>{kit::ActivityItem::text("成绩"),
                                              kit::ActivityItem::picture(content.image)}));
    sheet->cancel();
    kit::testing::runUntilIdle();
    kit::testing::advance(1);
    // A cancel is silent here, unlike in the picture picker, which answers a cancel with null.
    EXPECT_TRUE(codes.empty());

    app->showShareSheet(screen, content);
    sheet = std::dynamic_pointer_cast<kit::ActivityViewController>(screen->presentedViewController());
    ASSERT_TRUE(sheet);
    sheet->chooseActivity(sheet->availableActivities().front());
    kit::testing::runUntilIdle();
    kit::testing::advance(1);
    // Choosing a platform finishes the share, and the callback hears 200 exactly once.
    EXPECT_EQ(codes, std::vector<int>{200});
}

TEST_F(AppDeviceServicesTest, TheCodeReaderAnswersTheFirstCodeKeepsReadingWithoutOneAndCancelsToNone) {
    auto screen = open(kOwnPage);
    std::vector<std::optional<std::string>> answers;
    // Each answer is appended, so the size of the list tells how many reads have ended, and an
    // empty optional stands for a read without a code.
    auto record = [&](std::optional<std::string> code) { answers.push_back(std::move(code)); };

    // No camera: the device says so and nothing is read.
    app->scanCode(screen, record);
    kit::testing::runUntilIdle();
    EXPECT_FALSE(screen->presentedViewController());
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0]);
    EXPECT_EQ(kit::testing::lastToast(), PhotoChooseTool::kNoCameraMessage);

    kit::ImagePtr frame = picture(kit::Color::whiteColor(), {40, 40});
    // The source refers to the variable, not to a copy of the picture, so assigning frame later
    // changes what the open reader sees next.
    kit::Camera::shared().setSource([&frame] { return frame; });
    app->scanCode(screen, record);
    kit::testing::runUntilIdle();
    auto reader = std::dynamic_pointer_cast<CameraPickerController>(screen->presentedViewController());
    ASSERT_TRUE(reader);
    reader->takePicture(); // a blank frame holds no code
    kit::testing::runUntilIdle();
    // Still only the answer from the attempt without a camera: a frame with no code gives no
    // answer and leaves the reader open for another try.
    EXPECT_EQ(answers.size(), 1u);
    EXPECT_EQ(screen->presentedViewController(), reader);

    const std::string code = R"({"activityId":"3","qrcodeId":"9"})";
    // Now the camera shows a code, and the same reader picks it up on the next shot without being
    // opened again.
    frame = kit::qr::generate(code, 4);
    ASSERT_TRUE(frame);
    reader->takePicture();
    kit::testing::runUntilIdle();
    kit::testing::advance(1);
    ASSERT_EQ(answers.size(), 2u);
    // The text comes back exactly as encoded; its JSON is not interpreted by the reader.
    EXPECT_EQ(answers[1], code);
    EXPECT_FALSE(screen->presentedViewController());

    app->scanCode(screen, record);
    kit::testing::runUntilIdle();
    reader = std::dynamic_pointer_cast<CameraPickerController>(screen->presentedViewController());
    ASSERT_TRUE(reader);
    reader->cancel();
    kit::testing::runUntilIdle();
    kit::testing::advance(1);
    ASSERT_EQ(answers.size(), 3u);
    // Cancelling answers with an empty optional, the same as having no camera, so a caller cannot
    // tell the two apart from the answer.
    EXPECT_FALSE(answers[2]);
    EXPECT_FALSE(screen->presentedViewController());

    // A camera that takes pictures of files (no camera on the machine): the reader says so, asking
    // for a picture of a code; a camera's reader says nothing of the kind.
    EXPECT_FALSE(kit::testing::findLabel(reader->view(), CameraPickerController::kChooseCodeHint));
    // The reader checked just above is closed but still held, so its view could be searched. The
    // new taker has to be in place before the next scan opens a reader, as that one must show the
    // hint.
    kit::Camera::shared().setTaker(kit::Camera::pictureFiles(), /*choosesPictures*/ true);
    app->scanCode(screen, record);
    kit::testing::runUntilIdle();
    reader = std::dynamic_pointer_cast<CameraPickerController>(screen->presentedViewController());
    ASSERT_TRUE(reader);
    EXPECT_TRUE(kit::testing::findLabel(reader->view(), CameraPickerController::kChooseCodeHint));
    reader->cancel();
    kit::testing::runUntilIdle();
    kit::testing::advance(1);
}

TEST_F(AppDeviceServicesTest, PicturesGoIntoTheAlbumAndNoPictureIsRefused) {
    // The album may already hold pictures, so the test compares against this count and not against
    // a fixed number.
    const auto before = kit::PhotoLibrary::assets(kit::PhotoLibrary::kSavedPhotosAlbum).size();
    EXPECT_TRUE(app->saveToPhotos(picture(kit::Color::greenColor())));
    EXPECT_FALSE(app->saveToPhotos(nullptr));
    kit::testing::runUntilIdle();
    // Two saves were tried and the album grew by one, so the null picture left no entry behind.
    EXPECT_EQ(kit::PhotoLibrary::assets(kit::PhotoLibrary::kSavedPhotosAlbum).size(), before + 1);
}

// A picture whose download failed is fetched again the next time it is asked for (a save tried
// again), not refused from memory of the failure.
TEST_F(AppDeviceServicesTest, APictureThatFailedIsFetchedAgainWhenAskedAgain) {
    kit::testing::TestServer server;
    ASSERT_TRUE(server.start());
    // Atomic because the handler may count on a thread of the server while the test reads the
    // number on its own.
    std::atomic<int> asked = 0;
    const auto png = picture(kit::Color::blueColor())->pngData();
    const std::string bytes(png.begin(), png.end());
    server.route("GET", "/p.png", [&](const kit::testing::ServerRequest&) {
        // The count is raised before the comparison, so the first request gets the 500 reply and
        // each later one the picture.
        return ++asked == 1 ? kit::testing::ServerReply::text("down", "text/plain", 500)
                            : kit::testing::ServerReply::text(bytes, "image/png");
    });
    // The value is what the round should get: nothing in the first, the picture in the second,
    // both from the same address.
    for (const bool fetched : {false, true}) {
        bool answered = false;
        kit::ImagePtr got;
        app->downloadPicture(server.url("/p.png"), [&](std::shared_ptr<kit::Image> image) {
            answered = true;
            got = std::move(image);
        });
        // The callback refers to this round's locals, so the round must not end before the answer
        // has come.
        ASSERT_TRUE(kit::testing::runUntil([&] { return answered; }));
        EXPECT_EQ(got != nullptr, fetched);
    }
    // Two requests for two calls: the failure was neither remembered nor retried within the first
    // call.
    EXPECT_EQ(asked, 2);
    // The handler refers to the count and the bytes, which are destroyed before the server because
    // they were declared after it. Stopping here keeps a request from reaching them too late.
    server.stop();
}

TEST_F(AppDeviceServicesTest, PicturesShowOverTheWindowFromTheIndexClampedIntoTheList) {
    auto screen = open(kOwnPage);
    std::vector<std::string> urls;
    for (int i = 0; i < 3; ++i) {
        urls.push_back("mem://page-picture/" + std::to_string(i));
        // The pictures are put into the loader under their addresses beforehand, so the viewer can
        // find them without a download.
        kit::ImageLoader::shared().store(urls.back(),
                                         kit::testing::bytes(kit::testing::pngBytes(kit::Color::redColor())));
    }
    struct Case {
        int index;
        long shown;
    };
    // With three pictures the valid indexes are 0 to 2: 1 stays, 7 becomes 2 and -4 becomes 0.
    for (const Case c : {Case{1, 1}, Case{7, 2}, Case{-4, 0}}) {
        app->showPictures(screen, urls, c.index);
        kit::testing::runUntilIdle();
        // The page holds the viewer under this key while it is open. The entry has to disappear on
        // closing, or the page would keep the viewer alive.
        auto viewer = screen->attached(AppWebServices::kViewerKey).objectAs<CheekPicDetailVC>();
        ASSERT_TRUE(viewer) << c.index;
        EXPECT_EQ(viewer->currentImageIndex(), c.shown) << c.index;
        EXPECT_EQ(viewer->imageSource()->numberOfImages(), 3u);
        // The view is added to the window itself and not to the page, so it lies over the bars as
        // well.
        EXPECT_EQ(viewer->view()->superview(), window) << c.index;
        viewer->handTap(); // closes it
        kit::testing::runUntilIdle();
        kit::testing::advance(1);
        EXPECT_FALSE(screen->attached(AppWebServices::kViewerKey).object()) << c.index;
        EXPECT_FALSE(viewer->view()->superview()) << c.index;
    }
    // With an empty list there is no index to clamp to, so no viewer is made at all.
    app->showPictures(screen, {}, 0);
    EXPECT_FALSE(screen->attached(AppWebServices::kViewerKey).object());
}

TEST_F(AppDeviceServicesTest,
       TheLocationServiceStartsAndTheSchoolRecordsEntriesComeFromTheStoredConfiguration) {
    auto provider = std::make_shared<kit::ManualLocationProvider>();
    kit::LocationProvider::install(provider);
    // Drops a service left from earlier, so that updateLocation works with one made after the
    // manual provider was installed.
    LocationService::distroyInstance();
    EXPECT_TRUE(app->updateLocation());
    EXPECT_EQ(provider->startCount(), 1u);
    // Dropped again before the provider is taken away, so no service that was started with it is
    // left for later tests.
    LocationService::distroyInstance();
    kit::LocationProvider::install(nullptr);

    ObjectStore::reset();
    // An empty store gives an empty list and not an error.
    EXPECT_TRUE(app->eduEntries().empty());
    const char* config =
        R"({"edu":[{"identity":"2","info":{"url":"u"},"score":{"type":"1"}},{"identity":"1"},"not an entry"]})";
    // The configuration is handed over as JSON text in a string value, and eduEntries has to read
    // the entries back out of what was stored.
    ConfigureServiceTool::createOrUpdateConfigureData(kit::Value(std::string(config)),
                                                      ObjectStore::context());
    const auto entries = app->eduEntries();
    // Of the three elements the bare string is skipped, and the other two keep their order.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].identity, "2");
    EXPECT_TRUE(entries[0].info);
    EXPECT_EQ(entries[0].scoreType, "1");
    EXPECT_EQ(entries[1].identity, "1");
    EXPECT_FALSE(entries[1].info);
    // The second entry has neither info nor score. It is still listed, with info unset and an
    // empty score type, so callers must expect both.
    EXPECT_EQ(entries[1].scoreType, "");
    // The store outlives the test, so the configuration is cleared to keep it out of the ones that
    // follow.
    ObjectStore::reset();
}

} // namespace
