/*
 * Follows a page address from the share button to the app that opens it. Tests that start from a
 * screen tap its action button and pick an activity from the presented sheet; the activity table
 * drives the activities directly. Results are read from the application's list of opened
 * addresses, apart from the clipboard text, which goes through the recording services. Which
 * schemes the application can open decides whether Chrome is offered, so a test that wants Chrome
 * sets them before it taps.
 */
#include "WebScreenFixture.h"
#include "kit/foundation/Device.h"
#include "kit/testing/UI.h"
#include "kit/web/ActivityViewController.h"
#include "web/VornActivities.h"
#include "web/VornWebViewController.h"

#include <gtest/gtest.h>

using namespace pellak;
using namespace webtest;

namespace {

class WebShareSheetTest : public WebScreenTest {
protected:
    // Query, percent escape and fragment are all present, so a rewrite that encodes, decodes or
    // cuts the address would show.
    static constexpr const char* kSecurePage = "https://pages.own.example/a/b.html?x=1&y=%20#part";

    std::shared_ptr<kit::ActivityViewController> shownSheet() {
        // Null when nothing is presented, and also when the presented screen is not a share sheet.
        return std::dynamic_pointer_cast<kit::ActivityViewController>(navigation->presentedViewController());
    }
    static std::vector<std::string> titles(const std::shared_ptr<kit::ActivityViewController>& sheet) {
        std::vector<std::string> out;
        // Keeps the order of the sheet, so comparing titles also checks which activity comes
        // first.
        for (const auto& activity : sheet->availableActivities()) {
            out.push_back(activity->activityTitle());
        }
        return out;
    }
    // A reference to the application's own list, which grows as addresses are opened; take a size
    // or a copy to remember an earlier state.
    const std::vector<std::string>& opened() { return kit::Application::shared().openedURLs(); }
};

TEST_F(WebShareSheetTest, SheetOffersTheBrowserAndChromeWhenChromeCanOpen) {
    // The sheet is built when the button is tapped, so the schemes have to be known by then.
    kit::Application::shared().setOpenableSchemes({"googlechrome", "googlechromes"});
    auto screen = open(kSecurePage);
    screen->actionButtonTapped();
    kit::testing::runUntilIdle();
    auto sheet = shownSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->activityItems(), std::vector<kit::ActivityItem>{kit::ActivityItem::url(kSecurePage)});
    EXPECT_EQ(titles(sheet), (std::vector<std::string>{webViewControllerLocalizedString("Safari"),
                                                       webViewControllerLocalizedString("Chrome")}));

    // Chrome: its scheme in place of "https", the rest from the first ":" unchanged.
    sheet->chooseActivity(sheet->availableActivities()[1]);
    kit::testing::runUntilIdle();
    kit::testing::advance(1);
    // Stops the test here if nothing was opened, because back() on an empty list is undefined.
    ASSERT_FALSE(opened().empty());
    EXPECT_EQ(opened().back(), "googlechromes://pages.own.example/a/b.html?x=1&y=%20#part");
    EXPECT_FALSE(navigation->presentedViewController());
}

TEST_F(WebShareSheetTest, WithoutChromeOnlyTheBrowserIsOfferedAndOpensTheAddress) {
    // No openable schemes are set in this test, and that is what leaves Chrome out.
    auto screen = open(kOwnPage);
    screen->actionButtonTapped();
    kit::testing::runUntilIdle();
    auto sheet = shownSheet();
    ASSERT_TRUE(sheet);
    // An assertion and not an expectation, since the next line takes element 0.
    ASSERT_EQ(sheet->availableActivities().size(), 1u);
    sheet->chooseActivity(sheet->availableActivities()[0]);
    EXPECT_EQ(opened().back(), kOwnPage);
}

TEST_F(WebShareSheetTest, ActivitiesFinishAsTheirAddressAllows) {
    kit::Application::shared().setOpenableSchemes({"googlechrome", "googlechromes"});
    // The column safariOffered serves both activities, which accept the same items. A null
    // chromeOpens means that no address may be opened. In the ftp row Chrome accepts the item but
    // then reports that it did not finish, as it has no scheme to put in place of ftp.
    struct Case {
        const char* what;
        std::vector<kit::ActivityItem> items;
        bool safariOffered;
        bool chromeCompletes;
        const char* chromeOpens;
    };
    const Case cases[] = {
        {"http",
         {kit::ActivityItem::url("http://h.example/p?q#f")},
         true,
         true,
         "googlechrome://h.example/p?q#f"},
        {"https", {kit::ActivityItem::url("https://h.example/")}, true, true, "googlechromes://h.example/"},
        {"other scheme", {kit::ActivityItem::url("ftp://h.example/")}, true, false, nullptr},
        {"text only", {kit::ActivityItem::text("http://h.example/")}, false, false, nullptr},
        {"first address wins",
         {kit::ActivityItem::text("x"), kit::ActivityItem::url("http://a.example/"),
          kit::ActivityItem::url("http://b.example/")},
         true,
         true,
         "googlechrome://a.example/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // New activities for each case, so no address prepared in an earlier pass is left in them.
        auto chrome = kit::create<VornActivityChrome>();
        auto safari = kit::create<VornActivitySafari>();
        EXPECT_EQ(safari->canPerformWithActivityItems(c.items), c.safariOffered);
        EXPECT_EQ(chrome->canPerformWithActivityItems(c.items), c.safariOffered);
        std::vector<std::string> reports;
        auto sheet = kit::create<kit::ActivityViewController>(
            c.items, std::vector<std::shared_ptr<kit::Activity>>{chrome});
        // The handler writes to reports by reference; reports is declared before the sheet and so
        // outlives it within the pass.
        sheet->completionHandler = [&](const std::string&, bool done) {
            reports.push_back(done ? "done" : "not");
        };
        // The list of opened addresses runs on through the cases, so growth is measured against
        // this count and not against zero.
        const auto before = opened().size();
        // Performed directly, as the sheet would after preparing.
        chrome->prepareWithActivityItems(c.items);
        sheet->chooseActivity(chrome);
        // For text alone no report is checked, since neither activity accepts it; the test then
        // asks just that nothing was opened.
        if (c.safariOffered) {
            EXPECT_EQ(reports, std::vector<std::string>{c.chromeCompletes ? "done" : "not"});
        }
        if (c.chromeOpens) {
            ASSERT_EQ(opened().size(), before + 1);
            EXPECT_EQ(opened().back(), c.chromeOpens);
        } else {
            EXPECT_EQ(opened().size(), before);
        }
    }
    // Unprepared activities open nothing.
    const auto before = opened().size();
    // New objects that have had no prepare call hold no address, and performing them must leave
    // the list as it was.
    kit::create<VornActivitySafari>()->performActivity();
    kit::create<VornActivityChrome>()->performActivity();
    EXPECT_EQ(opened().size(), before);
}

TEST_F(WebShareSheetTest, TitlesComeFromTheStringsTableOrShowTheKey) {
    // A key that is missing from the table comes back unchanged, so a gap shows as readable text
    // and not as an empty title.
    EXPECT_EQ(webViewControllerLocalizedString("NoSuchKey"), "NoSuchKey");
    EXPECT_FALSE(webViewControllerLocalizedString("Safari").empty());
    EXPECT_EQ(kit::create<VornActivitySafari>()->activityTitle(), webViewControllerLocalizedString("Safari"));
    // Each class draws its icon once.
    EXPECT_EQ(VornActivitySafari::sharedActivityImage(), VornActivitySafari::sharedActivityImage());
    EXPECT_NE(VornActivitySafari::sharedActivityImage(), VornActivityChrome::sharedActivityImage());
}

TEST_F(WebShareSheetTest, OnATabletASecondShareReplacesThePopover) {
    // Set before the button is tapped, because on a tablet the sheet is shown as a popover and the
    // screen keeps a reference to it.
    kit::Device::setUserInterfaceIdiom(kit::InterfaceIdiom::Pad);
    auto screen = open(kOwnPage);
    screen->actionButtonTapped();
    kit::testing::runUntilIdle();
    auto first = screen->sharingPopoverController;
    ASSERT_TRUE(first);
    EXPECT_EQ(first->modalPresentationStyle, kit::ModalPresentationStyle::Popover);
    // Tapped while the first popover is still open: the screen has to put it away and present a
    // new one, and its reference must move to the new sheet.
    screen->actionButtonTapped();
    kit::testing::runUntilIdle();
    auto second = screen->sharingPopoverController;
    ASSERT_TRUE(second);
    EXPECT_NE(first, second);
    EXPECT_EQ(navigation->presentedViewController(), second);
    // Closing it clears the reference.
    second->cancel();
    kit::testing::runUntilIdle();
    kit::testing::advance(1);
    EXPECT_FALSE(screen->sharingPopoverController);
    EXPECT_FALSE(navigation->presentedViewController());
}

TEST_F(WebShareSheetTest, CopyAndOpenInBrowser) {
    auto screen = open(kOwnPage);
    screen->copyURLToClipboard();
    EXPECT_EQ(services->pasteboard, kOwnPage);

    // The same call is made twice, before and after Chrome can be opened. The choice is made at
    // each call: first the address goes out unchanged, then "http" becomes "googlechrome" while
    // host, port 83 and path stay.
    screen->openInBrowser();
    EXPECT_EQ(opened().back(), kOwnPage);
    kit::Application::shared().setOpenableSchemes({"googlechrome", "googlechromes"});
    screen->openInBrowser();
    EXPECT_EQ(opened().back(), "googlechrome://pages.own.example:83/p.html");
}

} // namespace
