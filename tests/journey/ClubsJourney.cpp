// The seeded student and the clubs, against the stand-in servers, acting only on what is drawn:
// the organisations module of the home screen, the quick search, a club's page and its photo
// viewer, an application with two labels, and, from the all-clubs list, another club's code held
// to the camera and applied to after confirming. Every screen passed is saved as a PNG under the
// build folder.

#include "JourneyFixture.h"

#include "app/AppScreens.h"
#include "app/DefaultService.h"
#include "app/MainTabViewController.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/graphics/QR.h"
#include "kit/services/Camera.h"
#include "kit/testing/UI.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TextField.h"
#include "kit/ui/Window.h"
#include "net/Object+PortAPI.h"
#include "widgets/MyMBProgressHUD.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace pellak::testing {
namespace {

class ClubsJourney : public JourneyTest {
protected:
    void TearDown() override {
        settle();
        kit::Camera::reset();
        if (window) {
            window->setRootViewController(nullptr);
        }
        window.reset();
        MyMBProgressHUD::reset();
        JourneyTest::TearDown();
    }
    bool save(const std::string& step) { return saveScreen("clubs-" + step); }
    static bool wait(const std::function<bool()>& done) { return kit::testing::runUntil(done, 20); }
    // Lets the answers of the requests in flight arrive, the animations end and the wait box go.
    static void settle() {
        for (int i = 0; i < 3; ++i) {
            kit::testing::runUntil([] { return false; }, 0.3);
            kit::testing::advance(1);
            kit::testing::runUntilIdle();
        }
        kit::testing::runUntil([] { return !MyMBProgressHUD::isShow(); }, 20);
        kit::testing::runUntilIdle();
    }
    bool shows(const std::string& text) const {
        const auto texts = kit::testing::allTexts(window);
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    bool showsTitle(const std::string& title) const {
        return kit::testing::findButton(window, title) != nullptr;
    }
    bool tapText(const std::string& text) {
        auto label = kit::testing::findLabel(window, text);
        if (!label) {
            return false;
        }
        kit::testing::tapAt(kit::testing::screenCenter(label));
        settle();
        return true;
    }
    bool tapButton(const std::string& title) {
        auto button = kit::testing::findButton(window, title);
        if (!button || !kit::testing::tap(button)) {
            return false;
        }
        settle();
        return true;
    }
    std::vector<standin::RecordedRequest> sent(const std::string& route) const {
        std::vector<standin::RecordedRequest> found;
        for (const auto& request : standIn.requests()) {
            if (request.route == route) {
                found.push_back(request);
            }
        }
        return found;
    }
    std::shared_ptr<kit::Window> window;
};

TEST_F(ClubsJourney, TheStudentFindsAClubLooksAtItsPhotosAndAppliesThenScansAnother) {
    defaults().setBool(true, "isFirst");
    bool done = false;
    PortAPI::login(
        *sender, std::string("13800000001"), std::string("xuesheng123"), [&] { done = true; },
        [](const PortAPI::Failure& failure) { ADD_FAILURE() << failure.text(); });
    ASSERT_TRUE(wait([&] { return done; }));
    window = kit::create<kit::Window>(kit::Screen::main().bounds());
    window->makeKeyAndVisible();
    window->setRootViewController(makeScreen("MainTabViewController"));
    kit::testing::runUntilIdle();
    kit::NotificationCenter::defaultCenter().post(DefaultService::kUpdateConfigureVersionNotify);
    settleRequests();
    settle();

    // The organisations module of the home screen (its tile takes the touch).
    auto module = kit::testing::findButton(window, "社团组织");
    ASSERT_TRUE(module);
    kit::testing::tapAt(kit::testing::screenCenter(module));
    settle();
    ASSERT_TRUE(wait([&] { return shows("最新动态") && shows("青年志愿者协会"); }));
    settle();
    EXPECT_TRUE(save("01-main-page"));

    // The quick search: a part of the name finds the club.
    auto field = kit::testing::findView<kit::TextField>(window);
    ASSERT_TRUE(field);
    kit::testing::tapAt(kit::testing::screenCenter(field));
    settle();
    auto searchField = kit::testing::findView<kit::TextField>(
        window, [](const kit::TextField& view) { return view.isFirstResponder(); });
    ASSERT_TRUE(searchField);
    ASSERT_TRUE(kit::testing::typeText(searchField, "话剧"));
    settle();
    ASSERT_TRUE(shows("话剧社(10504)"));
    EXPECT_TRUE(save("02-quick-search"));
    ASSERT_TRUE(tapText("话剧社(10504)"));

    // The club's page with its photo posts; a picture opens the viewer.
    ASSERT_TRUE(wait([&] { return shows("社团ID:10504"); }));
    settle();
    EXPECT_TRUE(showsTitle("申请加入"));
    EXPECT_TRUE(shows("风采展示") || showsTitle("风采展示"));
    EXPECT_TRUE(save("03-club-page"));
    std::shared_ptr<kit::Button> picture;
    for (const auto& button : kit::testing::findViews<kit::Button>(window, [](const kit::Button& button) {
             return button.superview() && button.superview()->className() == "PicShowView";
         })) {
        if (!picture || kit::testing::screenCenter(button).y < kit::testing::screenCenter(picture).y) {
            picture = button;
        }
    }
    ASSERT_TRUE(picture);
    ASSERT_TRUE(kit::testing::tap(picture));
    settle();
    ASSERT_TRUE(showsTitle("删除") || shows("12月1日 20:00") || kit::testing::findLabel(window, "1/3"));
    EXPECT_TRUE(save("04-photo-viewer"));
    kit::testing::tapAt(window, kit::Point(17, 36));
    settle();

    // Applying with two labels.
    ASSERT_TRUE(tapButton("申请加入"));
    ASSERT_TRUE(wait([&] { return showsTitle("有表演经验"); }));
    settle();
    ASSERT_TRUE(tapButton("会写剧本"));
    ASSERT_TRUE(tapButton("有表演经验"));
    EXPECT_TRUE(save("05-labels"));
    ASSERT_TRUE(tapButton("确认"));
    ASSERT_TRUE(wait([&] { return sent("yardmesh/ClubOrganization/ClubApply").size() == 1; }));
    settle();
    const auto application = sent("yardmesh/ClubOrganization/ClubApply").front();
    EXPECT_EQ(application.field("clubId"), "504");
    EXPECT_EQ(application.field("userId"), "1");
    EXPECT_EQ(application.field("labels"), "608,607");
    ASSERT_TRUE(wait([&] { return showsTitle("已申请"); }));
    EXPECT_TRUE(save("06-applied"));

    // Back to the main page, then the all clubs and their scanner.
    kit::testing::tapAt(window, kit::Point(22, 42));
    settle();
    kit::testing::tapAt(window, kit::Point(22, 42));
    settle();
    ASSERT_TRUE(shows("最新动态"));
    ASSERT_TRUE(tapButton("更多"));
    ASSERT_TRUE(
        wait([&] { return shows("(0人)") || shows("介绍:排演原创话剧与经典剧目，每学期一次公演。"); }));
    settle();
    EXPECT_TRUE(save("07-all-clubs"));
    auto code = kit::qr::generateWithSide(R"({"id": 507})", 300);
    ASSERT_TRUE(code);
    kit::Camera::shared().setSource([code] { return code; });
    ASSERT_TRUE(tapButton("扫一扫"));
    ASSERT_TRUE(wait([&] { return kit::testing::visibleAlert().has_value(); }));
    settle();
    const auto alert = kit::testing::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_NE(alert->message.value_or("").find("街舞社"), std::string::npos);
    EXPECT_TRUE(sent("yardmesh/ClubOrganization/ClubApply").size() == 1);
    EXPECT_TRUE(save("08-scan-confirm"));
    ASSERT_TRUE(kit::testing::tapAlertButton("确认"));
    settle();
    ASSERT_TRUE(wait([&] { return sent("yardmesh/ClubOrganization/ClubApply").size() == 2; }));
    settle();
    EXPECT_EQ(sent("yardmesh/ClubOrganization/ClubApply").back().field("clubId"), "507");
    EXPECT_TRUE(shows("扫一扫") || showsTitle("扫一扫"));
    EXPECT_TRUE(save("09-after-scan"));
}

} // namespace
} // namespace pellak::testing
