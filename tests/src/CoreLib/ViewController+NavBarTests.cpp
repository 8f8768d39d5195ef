/*
 * Checks the buttons that NavBar puts into a screen's navigation item and the backgrounds that
 * NavBar and ToolBar set on a navigation controller. A button is sized from its picture or title,
 * the system version and whether an address for a user picture is given; it is read back as the
 * custom view of the bar button item. User pictures are loaded from a local test server through
 * the shared ImageLoader, so a placeholder is seen first and the tests run the event loop until
 * the load has ended.
 */
#include "CoreLib/ViewController+NavBar.h"
#include "CoreLib/ViewController+ToolBar.h"

#include "ImageResourcesFixture.h"
#include "support/Helpers.h"
#include "support/TestServer.h"

#include "kit/foundation/Device.h"
#include "kit/services/ImageLoader.h"
#include "kit/testing/UI.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Toolbar.h"
#include "kit/ui/Window.h"

#include <gtest/gtest.h>

namespace {

using namespace pellak;

class NavBarTest : public pellak::testing::ImageResourcesTest {
protected:
    void SetUp() override {
        ImageResourcesTest::SetUp();
        // The two files behind kit::Image::named for the placeholder and the marker; they must
        // exist before a button asks for them.
        addImage("user_head_defalut.png", {40, 40}, kit::Color::grayColor());
        addImage("navLeftPoint.png", {6, 10}, kit::Color::whiteColor());
        screen = kit::create<kit::ViewController>();
        // The loader is shared and caches pictures, so it starts empty here: a picture left from
        // an earlier test would appear at once and no placeholder would be seen.
        kit::ImageLoader::resetShared();
        ASSERT_TRUE(server.start());
        server.route(
            "GET", "/u.png",
            kit::testing::ServerReply::text(kit::testing::pngBytes(kit::Color::blueColor()), "image/png"));
        userPicture = server.url("/u.png");
    }
    void TearDown() override {
        // Loads still running are held until their endings are delivered.
        kit::testing::cancelNetworkWork();
        // Runs what the cancelled loads still have queued before the server, the loader and the
        // base fixture go away.
        kit::testing::runUntilIdle();
        server.stop();
        kit::ImageLoader::resetShared();
        ImageResourcesTest::TearDown();
    }

    // The screen shown in a navigation controller as the key window's root.
    std::shared_ptr<kit::NavigationController> showInNavigation() {
        // The window owns the navigation controller, which holds screen. The window is a member,
        // so the hierarchy stays alive when a caller ignores the returned pointer.
        auto navigation = kit::create<kit::NavigationController>(screen);
        window = kit::create<kit::Window>();
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        kit::testing::runUntilIdle();
        return navigation;
    }

    // Null when no left item is set or its custom view is not a button, so a caller can assert it
    // before use.
    std::shared_ptr<kit::Button> leftButton() const {
        auto item = screen->navigationItem()->leftBarButtonItem();
        return item ? std::dynamic_pointer_cast<kit::Button>(item->customView()) : nullptr;
    }
    std::shared_ptr<kit::Button> rightButton() const {
        auto item = screen->navigationItem()->rightBarButtonItem();
        return item ? std::dynamic_pointer_cast<kit::Button>(item->customView()) : nullptr;
    }
    static kit::ImagePtr picture(double width, double height = 20) {
        return kit::Image::imageWithColor(kit::Color::blueColor(), {width, height});
    }

    std::shared_ptr<kit::ViewController> screen;
    std::shared_ptr<kit::Window> window;
    kit::testing::TestServer server;
    std::string userPicture;
};

TEST_F(NavBarTest, LeftImageButtonSizes) {
    struct Case {
        kit::ImagePtr image;
        std::optional<std::string> url;
        const char* version;
        kit::Rect frame;
        const char* name;
    };
    // A given address makes the frame 40 x 40 for the same 24-point picture that is otherwise
    // widened to 44; a 60-point picture gets 40. An empty address counts as none. System 6.1 adds
    // 10 points: 44 + 10 = 54.
    const Case cases[] = {
        {nullptr, std::nullopt, "8.0", {0, 0, 44, 40}, "nothing at all"},
        {picture(24), std::nullopt, "8.0", {0, 0, 44, 40}, "narrow back image"},
        {picture(60), std::nullopt, "8.0", {0, 0, 40, 40}, "wide image"},
        {picture(24), userPicture, "8.0", {0, 0, 40, 40}, "round picture"},
        {picture(24), std::string(), "8.0", {0, 0, 44, 40}, "empty address"},
        {picture(24), std::nullopt, "6.1", {0, 0, 54, 40}, "before system 7"},
    };
    for (const auto& c : cases) {
        kit::Device::setSystemVersion(c.version);
        NavBar::setLeftButtonWithImage(screen, c.image, nullptr, c.url, nullptr);
        auto button = leftButton();
        ASSERT_TRUE(button) << c.name;
        EXPECT_EQ(button->frame(), c.frame) << c.name;
        EXPECT_EQ(button->contentHorizontalAlignment, kit::ContentHorizontalAlignment::Left) << c.name;
        // The 10 points added before system 7 are an inset on the left side, which is where the
        // picture is aligned.
        EXPECT_EQ(button->contentEdgeInsets().left, std::string(c.version) == "6.1" ? 10 : 0) << c.name;
    }
}

TEST_F(NavBarTest, NothingAtAllIsAnEmptyPlaceholder) {
    NavBar::setLeftButtonWithImage(screen, nullptr, nullptr, std::nullopt, nullptr);
    auto button = leftButton();
    ASSERT_TRUE(button);
    EXPECT_EQ(button->imageForState(kit::ControlStateNormal), nullptr);
    EXPECT_EQ(button->imageForState(kit::ControlStateHighlighted), nullptr);
    EXPECT_FALSE(button->hasActions(kit::ControlEventAllEvents));
}

TEST_F(NavBarTest, BackButtonShowsItsImagesAndRunsTheActionWhileTheScreenLives) {
    auto normal = picture(14, 21);
    auto highlighted = picture(14, 21);
    int taps = 0;
    NavBar::setLeftButtonWithImage(screen, normal, highlighted, std::nullopt, [&] { ++taps; });
    auto button = leftButton();
    ASSERT_TRUE(button);
    EXPECT_EQ(button->imageForState(kit::ControlStateNormal), normal);
    EXPECT_EQ(button->imageForState(kit::ControlStateHighlighted), highlighted);

    showInNavigation();
    EXPECT_TRUE(kit::testing::tap(button));
    EXPECT_EQ(taps, 1);

    // Bound to the screen: once it is gone the button does nothing.
    window->setRootViewController(nullptr);
    // Drops the test's own reference after the window has let go of the navigation controller. The
    // local variable keeps the button alive, so the action can still be sent with no screen behind
    // it.
    screen.reset();
    button->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
    EXPECT_EQ(taps, 1);
}

TEST_F(NavBarTest, AnAddressShowsTheRoundUserPicture) {
    auto highlighted = picture(10);
    NavBar::setLeftButtonWithImage(screen, picture(24), highlighted, userPicture, nullptr);
    auto button = leftButton();
    ASSERT_TRUE(button);
    // The address wins over the 24-point picture given for the normal state: the placeholder
    // stands there until the load ends. The highlighted picture is used as given.
    EXPECT_EQ(button->imageForState(kit::ControlStateNormal), kit::Image::named("user_head_defalut"));
    EXPECT_EQ(button->imageForState(kit::ControlStateHighlighted), highlighted);
    // Half of the 40-point side, which with clipping makes the square a circle.
    EXPECT_DOUBLE_EQ(button->layer.cornerRadius, 20);
    EXPECT_TRUE(button->clipsToBounds());
    EXPECT_EQ(button->contentMode, kit::ContentMode::ScaleAspectFill);
    EXPECT_EQ(button->backgroundColor(), kit::Color::whiteColor());
    EXPECT_EQ(button->layer.shadowColor, kit::Color::whiteColor());
    EXPECT_EQ(button->layer.shadowOffset, kit::Size(10, 10));
    EXPECT_DOUBLE_EQ(button->layer.shadowOpacity, 0.5);
    EXPECT_DOUBLE_EQ(button->layer.shadowRadius, 0);
    EXPECT_DOUBLE_EQ(button->layer.borderWidth, 0);
}

TEST_F(NavBarTest, TheRoundPictureArrivesThroughTheLoaderAndAFailureKeepsThePlaceholder) {
    server.route("GET", "/broken.png", kit::testing::ServerReply::text("not a picture", "image/png"));
    const auto placeholder = kit::Image::named("user_head_defalut");
    struct Case {
        std::string url;
        bool arrives;
        const char* name;
    };
    const Case cases[] = {
        {userPicture, true, "a picture"},
        {server.url("/broken.png"), false, "bytes that do not decode"},
        {server.url("/missing.png"), false, "not found"},
    };
    for (const auto& c : cases) {
        // Taken before the button is made, so that the wait below sees this button's own request
        // and not an earlier one.
        const auto before = server.requestCount();
        NavBar::setLeftButtonWithImage(screen, nullptr, nullptr, c.url, nullptr);
        auto button = leftButton();
        ASSERT_TRUE(button) << c.name;
        EXPECT_EQ(button->imageForState(kit::ControlStateNormal), placeholder) << c.name;
        ASSERT_TRUE(kit::testing::runUntil([&] { return server.requestCount() > before; })) << c.name;
        if (c.arrives) {
            // The request reaching the server is not the end of the load; the picture still has to
            // be decoded and delivered, so this waits for the button itself to change.
            ASSERT_TRUE(kit::testing::runUntil([&] {
                return button->imageForState(kit::ControlStateNormal) != placeholder;
            })) << c.name;
            // The server's picture is blue, so the colour of one pixel shows that it is the loaded
            // picture and not just some change.
            EXPECT_EQ(button->imageForState(kit::ControlStateNormal)->colorAt(0, 0), kit::Color::blueColor());
        } else {
            // A second load of the address ends after the button's (asked for first).
            bool ended = false;
            kit::ImageLoader::shared().load(c.url, {}, nullptr,
                                            [&](const kit::ImagePtr&, const std::optional<kit::Error>&,
                                                kit::ImageCacheType, const std::string&) { ended = true; });
            ASSERT_TRUE(kit::testing::runUntil([&] { return ended; })) << c.name;
            // A picture that never changes gives no event to wait for; once the second load has
            // ended, this lets the remaining queued work run before the placeholder is checked.
            kit::testing::runUntilIdle();
            EXPECT_EQ(button->imageForState(kit::ControlStateNormal), placeholder) << c.name;
        }
    }

    // Cached now: a second button shows the picture at once.
    NavBar::setLeftButtonWithImage(screen, nullptr, nullptr, userPicture, nullptr);
    // Depends on the first case having loaded the same address; no event loop is run in between.
    ASSERT_TRUE(leftButton()->imageForState(kit::ControlStateNormal));
    EXPECT_EQ(leftButton()->imageForState(kit::ControlStateNormal)->colorAt(0, 0), kit::Color::blueColor());
}

TEST_F(NavBarTest, TheNewLeftButtonStandsAfterTheMarker) {
    showInNavigation();
    NavBar::newSetLeftButtonWithImage(screen, nullptr, nullptr, userPicture, nullptr);
    const auto& items = screen->navigationItem()->leftBarButtonItems();
    ASSERT_EQ(items.size(), 2u);
    auto marker = std::dynamic_pointer_cast<kit::ImageView>(items[0]->customView());
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->image(), kit::Image::named("navLeftPoint"));
    // Centred in the bar: (44 - 10) / 2 = 17 for the 10-point-high marker.
    EXPECT_EQ(marker->frame(), kit::Rect(8, 17, 6, 10));
    auto button = std::dynamic_pointer_cast<kit::Button>(items[1]->customView());
    ASSERT_TRUE(button);
    // A ring of 2 points that the button made by setLeftButtonWithImage does not have.
    EXPECT_DOUBLE_EQ(button->layer.borderWidth, 2);
    EXPECT_EQ(items[1]->tintColor(), kit::Color::whiteColor());

    // Outside a navigation controller the marker is centred on a 44-point bar.
    auto loose = kit::create<kit::ViewController>();
    NavBar::newSetLeftButtonWithImage(loose, nullptr, nullptr, std::nullopt, nullptr);
    auto looseMarker = loose->navigationItem()->leftBarButtonItems().front()->customView();
    EXPECT_DOUBLE_EQ(looseMarker->frame().origin.y, 17);
}

TEST_F(NavBarTest, RightImageButtonIsAtLeastFortyFourWide) {
    NavBar::setRightButtonWithImage(screen, picture(30), nullptr, nullptr);
    ASSERT_TRUE(rightButton());
    // 44 is the least width: 30 is raised to it, while 60 below is kept. The left button treats a
    // 60-point picture differently, giving 40.
    EXPECT_EQ(rightButton()->frame(), kit::Rect(0, 0, 44, 44));
    EXPECT_EQ(rightButton()->contentHorizontalAlignment, kit::ContentHorizontalAlignment::Right);

    NavBar::setRightButtonWithImage(screen, picture(60), picture(60), nullptr);
    EXPECT_EQ(rightButton()->frame(), kit::Rect(0, 0, 60, 44));
    EXPECT_TRUE(rightButton()->imageForState(kit::ControlStateHighlighted));

    kit::Device::setSystemVersion("6.1");
    NavBar::setRightButtonWithImage(screen, nullptr, nullptr, nullptr);
    // No picture gives the least width of 44, and system 6.1 adds 10, this time as an inset on the
    // right.
    EXPECT_EQ(rightButton()->frame(), kit::Rect(0, 0, 54, 44));
    EXPECT_EQ(rightButton()->contentEdgeInsets(), kit::EdgeInsets(0, 0, 0, 10));
}

TEST_F(NavBarTest, TitleButtonsAreAsWideAsTheirTitle) {
    // Bold 16: one CJK character 16 wide, so at least 44; six make 96.
    int saved = 0;
    NavBar::setRightButtonWithTitle(screen, std::string("存"), [&] { ++saved; });
    auto button = rightButton();
    ASSERT_TRUE(button);
    EXPECT_EQ(button->frame(), kit::Rect(0, 0, 44, 44));
    EXPECT_EQ(button->titleForState(kit::ControlStateNormal), "存");
    EXPECT_EQ(button->titleForState(kit::ControlStateHighlighted), "存");
    EXPECT_EQ(button->titleLabel()->font(), kit::Font::boldSystemFont(16));
    EXPECT_EQ(button->contentHorizontalAlignment, kit::ContentHorizontalAlignment::Right);
    button->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
    EXPECT_EQ(saved, 1);

    NavBar::setRightButtonWithTitle(screen, std::string("重新查询结果"), nullptr);
    // 6 x 16 = 96 is above the least width and is taken as it is; no title at all falls back to
    // 44.
    EXPECT_EQ(rightButton()->frame(), kit::Rect(0, 0, 96, 44));
    NavBar::setRightButtonWithTitle(screen, std::nullopt, nullptr);
    EXPECT_EQ(rightButton()->frame(), kit::Rect(0, 0, 44, 44));

    NavBar::setLeftButtonWithTitle(screen, std::string("取消发布"), nullptr);
    auto left = leftButton();
    ASSERT_TRUE(left);
    // The left title is bold 17, so four characters make 4 x 17 = 68.
    EXPECT_EQ(left->frame(), kit::Rect(0, 0, 68, 44));
    EXPECT_EQ(left->titleLabel()->font(), kit::Font::boldSystemFont(17));
    EXPECT_EQ(left->contentHorizontalAlignment, kit::ContentHorizontalAlignment::Left);
    const kit::Color gold(0xe2 / 255.0, 0xa0 / 255.0, 0x11 / 255.0);
    // Both states must carry the same colour. Its components are compared with a tolerance, as a
    // division by 255 need not come out exactly the same.
    for (unsigned state : {kit::ControlStateNormal, kit::ControlStateHighlighted}) {
        auto color = left->titleColorForState(state);
        ASSERT_TRUE(color);
        EXPECT_NEAR(color->red(), gold.red(), 1e-6);
        EXPECT_NEAR(color->green(), gold.green(), 1e-6);
        EXPECT_NEAR(color->blue(), gold.blue(), 1e-6);
    }
}

TEST_F(NavBarTest, BarBackgroundsGoToTheNavigationController) {
    auto background = picture(10, 10);
    NavBar::setNavbarBgImage(screen, background); // not in a navigation controller yet: ignored
    ToolBar::setToolbarBgImage(screen, background);
    auto navigation = showInNavigation();
    // The call made before showInNavigation is not remembered: joining a navigation controller
    // later does not apply it.
    EXPECT_EQ(navigation->navigationBar()->backgroundImage(), nullptr);

    NavBar::setNavbarBgImage(screen, background);
    ToolBar::setToolbarBgImage(screen, background);
    EXPECT_EQ(navigation->navigationBar()->backgroundImage(), background);
    EXPECT_EQ(navigation->toolbar()->backgroundImage(), background);

    // A null screen leaves nothing to check afterwards; the calls pass by returning.
    NavBar::setNavbarBgImage(nullptr, background);
    NavBar::setLeftButtonWithImage(nullptr, nullptr, nullptr, std::nullopt, nullptr);
}

} // namespace
