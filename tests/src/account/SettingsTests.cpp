// The settings screen and the notification settings: rows, the share row with its QR picture,
// the cache size and clearing, feedback, the share content, logout, and the class reminder's
// switch and time.

#include "UserCentreFixture.h"

#include "CoreLib/MessageAlert.h"
#include "account/AccountHooks.h"
#include "account/SetNewsCon.h"
#include "account/UserSettingCon.h"
#include "app/LeftViewController.h"
#include "kit/foundation/Date.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/graphics/Image.h"
#include "kit/services/ImageLoader.h"
#include "kit/services/LocalNotifications.h"
#include "kit/ui/Button.h"
#include "kit/ui/DatePicker.h"
#include "kit/ui/Label.h"
#include "kit/ui/ScreenRegistry.h"
#include "kit/ui/Switch.h"
#include "kit/ui/TextField.h"
#include "src/app/AppFixture.h"
#include "util/PellakUitlCommon.h"
#include "widgets/ImageView+WebCache.h"

#include <gtest/gtest.h>

namespace pellak::testing {
namespace {

// Drives the settings screen and the notification settings on a real navigation stack and checks
// what each action leaves behind: default values, scheduled reminders, cached bytes and cell text.
// Screens are pushed through the fixture, which runs the loop until idle, so a check can follow
// its action directly unless it depends on a reply or a picture; those are awaited explicitly.
// Alerts are answered by button title. The notification tests derive from the same fixture and
// work through the table's cells, because rows shift when the reminder is switched on. Hooks,
// reminders and the image loader are shared by the whole process and are reset around each test.
class SettingsTest : public UserCentreTest {
protected:
    // The base comes first because it builds the window and registers the screens. The two resets
    // then keep a reminder or picture load of an earlier test from being counted here.
    void SetUp() override {
        UserCentreTest::SetUp();
        kit::LocalNotifications::reset();
        kit::ImageLoader::resetShared();
    }
    // The hooks hold lambdas that capture a test's locals by reference, so they are dropped before
    // the base runs the loop again; a late call would otherwise reach variables that are gone.
    void TearDown() override {
        account::accountHooks() = {};
        kit::LocalNotifications::reset();
        UserCentreTest::TearDown();
    }
    // Waits for the last group of rows, because the tests index into all three. A timeout is
    // recorded as a failure but the screen is still returned, so callers check array sizes before
    // indexing.
    std::shared_ptr<UserSettingCon> openSettings() {
        auto screen = push(kit::create<UserSettingCon>());
        EXPECT_TRUE(kit::testing::runUntil([&] { return !screen->usersettingArray2.empty(); }, 20));
        kit::testing::runUntilIdle();
        return screen;
    }
    // Presses the button whose title matches exactly, then lets time pass so that the alert can
    // finish. A missing alert ends only this helper, not the calling test, so the checks after it
    // still run and may fail as a consequence.
    static void confirmAlert(const char* title) {
        auto alert = shownMessageAlert();
        ASSERT_TRUE(alert);
        for (std::size_t i = 0; i < alert->buttons.size(); ++i) {
            if (alert->buttons[i]->currentTitle() == title) {
                alert->buttonAction(*alert->buttons[i]);
                kit::testing::advance(1);
                return;
            }
        }
        ADD_FAILURE() << "no button " << title;
    }
};

TEST_F(SettingsTest, RowsAndTheShareRowWithItsPicture) {
    signIn();
    auto screen = openSettings();
    EXPECT_EQ(screen->title(), "设置");
    ASSERT_EQ(screen->usersettingArray0.size(), 2u);
    EXPECT_EQ(screen->usersettingArray0[1].imageButtonContent, "清理缓存");
    ASSERT_EQ(screen->usersettingArray1.size(), 4u);
    EXPECT_EQ(screen->usersettingArray1[0].imageName, "ic_setting_black");
    ASSERT_EQ(screen->usersettingArray2.size(), 1u);
    EXPECT_EQ(screen->usersettingArray2[0].imageButtonContent, UserSettingCon::shareTitle());
    EXPECT_NE(screen->usersettingArray2[0].qrurl.find("app_qrcode"), std::string::npos);
    // The picture is loaded separately from the rows, so it needs its own wait. On a timeout the
    // message prints the address that was tried.
    EXPECT_TRUE(kit::testing::runUntil([&] { return screen->shareImage != nullptr; }, 20))
        << screen->usersettingArray2[0].qrurl;
    // The picture is also kept as bytes in the defaults, under the key from which a later screen
    // can show it without loading.
    EXPECT_TRUE(defaults().objectForKey("userDimensionalCode").isData());
    EXPECT_TRUE(kit::testing::findButton(screen->view(), "退出登录"));
}

TEST_F(SettingsTest, GapsBetweenSectionsAreGrey) {
    signIn();
    openSettings();
    // The look check is filtered by class name, so problems of other screens on the stack do not
    // count. Comparing with an empty list makes a failure print the descriptions.
    EXPECT_EQ(lookProblemsIn("UserSettingCon"), std::vector<std::string>());
    push(kit::create<SetNewsCon>());
    EXPECT_EQ(lookProblemsIn("SetNewsCon"), std::vector<std::string>());
}

TEST_F(SettingsTest, CacheSizeUsesOneUnitBase) {
    // The base is 1000 throughout: 500000 / 1000 gives 500.00K, where a base of 1024 would give
    // 488.28K. The change to M comes at exactly 1000000, and zero is still written in K with two
    // decimals.
    const std::pair<std::uintmax_t, const char*> cases[] = {
        {0, "0.00K"}, {500000, "500.00K"}, {999000, "999.00K"}, {1000000, "1.00M"}, {2500000, "2.50M"}};
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(UserSettingCon::cacheSizeText(bytes), text);
        // The side menu's row writes the same size alike.
        EXPECT_EQ(LeftViewController::cacheSizeText(bytes), text);
    }
}

TEST_F(SettingsTest, ClearingTheCacheAsksFirst) {
    signIn();
    auto& loader = kit::ImageLoader::shared();
    const auto png = kit::Image::imageWithColor(kit::Color::blueColor(), {40, 40})->pngData();
    // A known entry makes sure there is something to clear, whatever else the screen loads.
    ASSERT_TRUE(loader.store("http://img.example/a.png", png));
    auto screen = openSettings();
    // The QR picture lands in the cache too; then the size stands still.
    ASSERT_TRUE(kit::testing::runUntil([&] { return screen->shareImage != nullptr; }, 20));
    const auto size = loader.diskSize();
    ASSERT_GT(size, 0u);
    // The row was filled before the picture reached the cache, so the table is reloaded to make it
    // show the size just measured.
    screen->tableview()->reloadData();
    kit::testing::runUntilIdle();
    // Row 1 of section 0 is the cache row, the second entry of usersettingArray0.
    auto cell =
        std::dynamic_pointer_cast<UserSettingCell>(screen->tableview()->cellForRowAtIndexPath({0, 1}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->userSettingCell0ContentLable->text(), UserSettingCon::cacheSizeText(size));

    // Cancelling must leave every byte in place, which is why the size is compared with the
    // earlier one and not merely with zero.
    screen->clearImageCache();
    kit::testing::runUntilIdle();
    confirmAlert("取消");
    EXPECT_EQ(loader.diskSize(), size);

    screen->clearImageCache();
    kit::testing::runUntilIdle();
    confirmAlert("确认");
    EXPECT_EQ(loader.diskSize(), 0u);
    kit::testing::runUntilIdle();
    // The cell is looked up again because the table may show another cell object for the row after
    // clearing.
    cell = std::dynamic_pointer_cast<UserSettingCell>(screen->tableview()->cellForRowAtIndexPath({0, 1}));
    EXPECT_EQ(cell->userSettingCell0ContentLable->text(), "0.00K");
}

TEST_F(SettingsTest, FeedbackStoresTheGreetingOnceAndOpensTheChatEachTime) {
    signIn();
    std::vector<kit::Dictionary> stored;
    std::vector<std::string> chats;
    // Both hooks record into locals, so the counts tell the two effects of one tap apart: storing
    // the greeting and opening the chat.
    account::accountHooks().storeMessage = [&](const kit::Dictionary& message) { stored.push_back(message); };
    account::accountHooks().toSendMessage = [&](const auto&, const std::string& peer, const std::string&,
                                                const std::string&,
                                                const std::string&) { chats.push_back(peer); };
    auto screen = openSettings();
    screen->userRetrunMessage();
    screen->userRetrunMessage();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(kit::Value(stored[0])["messageContent"].stringValue(), UserSettingCon::kGreeting);
    // The first 16 characters end after the minutes, so seconds that pass while the screen loads
    // do not matter.
    EXPECT_EQ(kit::Value(stored[0])["messageTime"].stringValue().substr(0, 16), "2025-12-12 10:00");
    EXPECT_EQ(kit::Value(stored[0])["messageDate"].stringValue(), "2025-12-12");
    EXPECT_EQ(chats, (std::vector<std::string>{"0", "0"}));

    // Signed out: the sign-in prompt, nothing stored or opened.
    defaults().removeObjectForKey("userIdNumber");
    // With isFirstReturn put back to false, the unchanged count below has to come from the missing
    // user id and not from the greeting having been stored already.
    defaults().setBool(false, "isFirstReturn");
    screen->userRetrunMessage();
    EXPECT_EQ(stored.size(), 1u);
    EXPECT_EQ(chats.size(), 2u);
    EXPECT_TRUE(shownMessageAlert());
}

TEST_F(SettingsTest, ShareBeforeTheAddressArrivesAndWithAStoredPicture) {
    // The screen is created but not pushed, so no address has been loaded when the content is
    // first built.
    auto screen = kit::create<UserSettingCon>();
    defaults().setObject(kit::Value("示范大学"), "userSchoolName");
    defaults().setObject(kit::Value("1.4.1"), "appVersion");
    auto content = screen->shareContent();
    // A missing address reads differently by target: the WeChat links and the Weibo text carry the
    // literal "(null)", the QQ links are empty.
    EXPECT_EQ(content.wechatLink, "(null)");
    EXPECT_EQ(content.momentsLink, "(null)");
    EXPECT_EQ(content.qqLink, "");
    EXPECT_EQ(content.qzoneLink, "");
    // School name and version are joined without a space here; the moments title adds a space and
    // the share text.
    EXPECT_EQ(content.wechatTitle, "示范大学1.4.1");
    EXPECT_EQ(content.momentsTitle, std::string("示范大学1.4.1 ") + UserSettingCon::kShareText);
    EXPECT_EQ(content.weiboText, std::string(UserSettingCon::kShareText) + "(null)");

    screen->recommendAddress = "http://get.example/app";
    // The content is built anew on each call, so it has to be fetched again to see the address.
    content = screen->shareContent();
    EXPECT_EQ(content.qqLink, "http://get.example/app");
    EXPECT_EQ(content.weiboText, std::string(UserSettingCon::kShareText) + "http://get.example/app");

    const auto png = kit::Image::imageWithColor(kit::Color::greenColor(), {8, 8})->pngData();
    defaults().setObject(kit::Value(png), "userDimensionalCode");
    screen->getQRCodeImageUrl();
    // No loop runs between the call and this check: a stored picture has to be there at once. Its
    // width of 8 shows that it is the stored one.
    ASSERT_TRUE(screen->shareImage);
    EXPECT_EQ(screen->shareImage->size().width, 8);
}

TEST_F(SettingsTest, LogoutEndsTheSessionAndPresentsTheLogin) {
    signIn();
    int logouts = 0;
    kit::NotificationCenter::defaultCenter().addObserver("LoginOutNotify", nullptr,
                                                         [&](const kit::Notification&) { ++logouts; });
    // A blank controller under the name of the login screen lets logout present something without
    // needing the real screen.
    kit::ScreenRegistry::shared().registerScreen("LoginCon",
                                                 [] { return kit::create<kit::ViewController>(); });
    auto screen = openSettings();
    screen->loginOut();
    // Cancelling must not announce anything; the counter would show a notice sent before the
    // answer.
    confirmAlert("取消");
    EXPECT_EQ(logouts, 0);
    screen->loginOut();
    confirmAlert("确认");
    EXPECT_EQ(logouts, 1);
    // The helper turns a missing key into an empty string, so this holds whether the id was
    // removed or blanked.
    EXPECT_EQ(stored("userIdNumber"), "");
    kit::testing::advance(1);
    ASSERT_TRUE(screen->presentedViewController());
    // The registry is shared and tear-down removes only the user centre's names, so this one is
    // taken out here.
    kit::ScreenRegistry::shared().unregisterScreen("LoginCon");
}

// ---- Notification settings ----------------------------------------------------------------------

class NotificationSettingsTest : public SettingsTest {
protected:
    // Gives null when the row has no cell or one of another type. The row is a position on screen,
    // not a fixed setting: switching the reminder on moves the rows below it.
    std::shared_ptr<SetNewsCell> cellAt(const std::shared_ptr<SetNewsCon>& screen, std::size_t row) {
        return std::dynamic_pointer_cast<SetNewsCell>(screen->tableView()->cellForRowAtIndexPath({0, row}));
    }
    // Looks the cell up at the moment of the flip, since rows move between calls. The change event
    // is sent by hand after setting the state, as a user's flick would send it; the screen stores
    // the new value in answer to that event.
    void flip(const std::shared_ptr<SetNewsCon>& screen, std::size_t row, bool on) {
        auto cell = cellAt(screen, row);
        ASSERT_TRUE(cell);
        cell->switchView->setOn(on);
        cell->switchView->sendActionsForControlEvents(kit::ControlEventValueChanged);
        kit::testing::runUntilIdle();
    }
    // Month, day and time of each scheduled reminder, so one comparison covers both how many there
    // are and when they fire.
    static std::vector<std::string> reminderTimes() {
        std::vector<std::string> out;
        for (const auto& n : kit::LocalNotifications::shared().scheduledLocalNotifications()) {
            out.push_back(PellakUitlCommon::dateFormatter("MM-dd HH:mm", n.fireDate));
        }
        return out;
    }
};

TEST_F(NotificationSettingsTest, ClassReminderSwitchTimeAndCancel) {
    // The user id in the defaults is enough to count as signed in here; no login request is made.
    defaults().setObject(kit::Value("1"), "userIdNumber");
    auto screen = push(kit::create<SetNewsCon>());
    EXPECT_EQ(screen->title(), "通知设置");
    EXPECT_EQ(screen->numberOfRowsInSection(*screen->tableView(), 0), 3u);

    // Switching on inserts the time row at index 2, which takes the table from three rows to four.
    flip(screen, 1, true);
    EXPECT_EQ(screen->numberOfRowsInSection(*screen->tableView(), 0), 4u);
    EXPECT_EQ(cellAt(screen, 2)->timeNumberLabel->text(), "20:00");
    // The test clock stands at 10:00 on 12 December, so 20:00 is still to come that day.
    EXPECT_EQ(reminderTimes(), std::vector<std::string>{"12-12 20:00"});

    screen->timeChosen("07:30");
    EXPECT_EQ(stored("TurriculumTellTime"), "07:30");
    // 07:30 has already passed, so the reminder moves to the next day. The single entry also shows
    // that the 20:00 reminder was replaced, not joined by a second one.
    EXPECT_EQ(reminderTimes(), std::vector<std::string>{"12-13 07:30"});

    // Off: the time row goes and the scheduled reminder with it.
    flip(screen, 1, false);
    EXPECT_EQ(screen->numberOfRowsInSection(*screen->tableView(), 0), 3u);
    EXPECT_FALSE(defaults().boolForKey("TurriculumTell"));
    EXPECT_TRUE(reminderTimes().empty());

    // On again: the chosen time stays.
    flip(screen, 1, true);
    EXPECT_EQ(cellAt(screen, 2)->timeNumberLabel->text(), "07:30");
}

// The time picker opens on the stored time, not on the time of day the screen opened at: one turn
// of its minute wheel stores the minute after the stored one.
TEST_F(NotificationSettingsTest, TheTimePickerOpensOnTheStoredTimeAndATurnMovesFromIt) {
    defaults().setObject(kit::Value("1"), "userIdNumber");
    // With the settings written before the screen is built, the time row is there from the start
    // and no flip is needed.
    defaults().setBool(true, "TurriculumTell");
    defaults().setBool(true, "isCheckSchedule");
    defaults().setObject(kit::Value("07:30"), "TurriculumTellTime");
    auto screen = push(kit::create<SetNewsCon>());
    auto cell = cellAt(screen, 2);
    ASSERT_TRUE(cell);
    ASSERT_EQ(cell->timeNumberLabel->text(), "07:30");
    EXPECT_EQ(PellakUitlCommon::dateFormatter("HH:mm", cell->timePicker->date()), "07:30");
    // The second wheel moves one step, from 07:30 to 07:31. A picker opened on the current time
    // would store some other minute.
    cell->timePicker->spinWheel(1, 1);
    kit::testing::runUntilIdle();
    EXPECT_EQ(stored("TurriculumTellTime"), "07:31");
    EXPECT_EQ(cell->timeNumberLabel->text(), "07:31");
}

TEST_F(NotificationSettingsTest, SwitchesChangeOnlyTheirOwnKeyAfterReuse) {
    // The two message switches start on, so a write to the wrong key shows up as a value that went
    // off too early.
    defaults().setBool(true, "playMessageAutio");
    defaults().setBool(true, "isSystemRemind");
    defaults().setObject(kit::Value("1"), "userIdNumber");
    auto screen = push(kit::create<SetNewsCon>());
    flip(screen, 1, true); // rows move: the system switch is now row 3
    flip(screen, 3, false);
    EXPECT_FALSE(defaults().boolForKey("isSystemRemind"));
    EXPECT_TRUE(defaults().boolForKey("playMessageAutio"));
    // The reload makes the table set its cells up again after the rows have moved. A cell that
    // kept the key of its former row would now write the wrong setting.
    screen->tableView()->reloadData();
    kit::testing::runUntilIdle();
    flip(screen, 0, false);
    EXPECT_FALSE(defaults().boolForKey("playMessageAutio"));
    EXPECT_FALSE(defaults().boolForKey("isSystemRemind"));
    EXPECT_TRUE(defaults().boolForKey("TurriculumTell"));
}

TEST_F(NotificationSettingsTest, SignedOutTheReminderSwitchGoesBackOff) {
    auto screen = push(kit::create<SetNewsCon>());
    flip(screen, 1, true);
    EXPECT_TRUE(shownMessageAlert());
    // The cell's own switch has to be set back as well as the stored value; otherwise it would
    // show on while no reminder exists.
    EXPECT_FALSE(cellAt(screen, 1)->switchView->isOn());
    EXPECT_FALSE(defaults().boolForKey("TurriculumTell"));
    EXPECT_EQ(screen->numberOfRowsInSection(*screen->tableView(), 0), 3u);
}

} // namespace
} // namespace pellak::testing
