// The profile screen: rows from the session's user defaults, the one-time sex choice against the
// stand-in, the notifications that patch rows, the certification routing table and the avatar
// upload's roads.

#include "UserCentreFixture.h"

#include "CoreLib/MessageAlert.h"
#include "account/AccountHooks.h"
#include "account/AccountNotifications.h"
#include "account/UserInfoCon.h"
#include "base/BSViewController.h"
#include "kit/foundation/Json.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/SecureStore.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Label.h"
#include "kit/ui/Window.h"
#include "src/app/AppFixture.h"
#include "store/ConfigureServiceTool.h"
#include "store/ObjectStore.h"

#include <gtest/gtest.h>

namespace pellak::testing {
namespace {

// Opens the profile screen for a signed-in student and checks its rows, what a tap on them leads
// to and what is written back to the session. Tests change the user defaults first and then call
// updateSelf() or post a notification, because the rows are copies that don't follow the defaults
// by themselves. Taps go straight to the table's delegate method, and pages opened by type are
// caught by a replaced hook and collected in pages. The hooks, the picker and the object store are
// shared by the whole process, so TearDown puts them back.
class ProfileTest : public UserCentreTest {
protected:
    void SetUp() override {
        UserCentreTest::SetUp();
        signIn();
        // Saved before the next line replaces one of the hooks, so that TearDown can restore the
        // full set.
        savedHooks = baseHooks();
        // Records the page type in place of opening a page. The lambda holds this fixture's
        // address and so must not stay installed after the test.
        baseHooks().openTypedPage = [this](const std::shared_ptr<kit::ViewController>&, long type,
                                           const std::string&) { pages.push_back(type); };
    }
    void TearDown() override {
        baseHooks() = savedHooks;
        // Drops the upload hook that a test may have set, since it can refer to that test's local
        // variables.
        account::accountHooks() = {};
        CustomPickView::dismiss();
        ObjectStore::reset();
        UserCentreTest::TearDown();
    }
    // Joins each row as title=content, so a whole section compares as one list and a failure shows
    // which row differs. A row without content ends in "=".
    std::vector<std::string> titles(const std::vector<UserInfoVo>& rows) const {
        std::vector<std::string> out;
        for (const auto& row : rows) {
            out.push_back(row.title + "=" + row.content);
        }
        return out;
    }
    std::shared_ptr<UserInfoCon> open() {
        auto screen = push(kit::create<UserInfoCon>());
        kit::testing::runUntilIdle();
        return screen;
    }
    // Calls the delegate method with an index path, so the row needn't be visible or laid out.
    // Pending work runs before the test looks at the outcome.
    void tapRow(const std::shared_ptr<UserInfoCon>& screen, std::size_t section, std::size_t row) {
        screen->didSelectRowAtIndexPath(*screen->tableview(), kit::IndexPath(section, row));
        kit::testing::runUntilIdle();
    }
    // The configuration is stored as JSON text inside a Value, so it is written out first and not
    // passed as a dictionary.
    static void storeSchoolConfiguration(const kit::Value& config) {
        ConfigureServiceTool::createOrUpdateConfigureData(kit::Value(kit::json::write(config, false)),
                                                          ObjectStore::context());
    }
    BaseHooks savedHooks;
    std::vector<long> pages;
};

TEST_F(ProfileTest, RowsComeFromTheSession) {
    auto screen = open();
    EXPECT_EQ(screen->title(), "个人资料");
    // The avatar's address is read from the session because it isn't fixed here; the other
    // contents belong to the seeded student.
    const std::vector<std::string> expected{"头像=" + stored("headImg"), "昵称=小雨", "性别=女",
                                            "更换手机=13800000001",      "修改密码=", "支付密码管理="};
    EXPECT_EQ(titles(screen->userinfoArray0), expected);
    ASSERT_EQ(screen->userinfoArray2.size(), 1u);
    EXPECT_EQ(screen->userinfoArray2[0].content, "林小雨");
    EXPECT_EQ(screen->userinfoArray2[0].identify, "学生");
    EXPECT_TRUE(kit::testing::findLabel(screen->view(), "林小雨"));
    // The avatar row is taller than the plain rows.
    EXPECT_EQ(screen->heightForRowAtIndexPath(*screen->tableview(), kit::IndexPath(0, 0)), 73.0);
    EXPECT_EQ(screen->heightForRowAtIndexPath(*screen->tableview(), kit::IndexPath(0, 1)), 50.0);

    // School 23 has no nickname row; a phone change patches the phone row only.
    defaults().setObject(kit::Value("23"), "userSchoolId");
    // Six rows become five. Without the nickname at index 1, the rows below move up: sex from 2 to
    // 1 and the phone from 3 to 2, which is why the checks below use those positions.
    screen->updateSelf();
    EXPECT_EQ(screen->userinfoArray0.size(), 5u);
    defaults().setObject(kit::Value("13900000009"), "tel");
    // No updateSelf() here: the notification alone has to bring the new number into the row, at
    // its shifted position.
    kit::NotificationCenter::defaultCenter().post(account::kUpdateNickNameStringNotification);
    EXPECT_EQ(screen->userinfoArray0[2].content, "13900000009");
    EXPECT_EQ(screen->userinfoArray0[1].content, "女");
}

TEST_F(ProfileTest, RecordMapsIdentityAndAbsentTexts) {
    struct Case {
        kit::Value identity;
        const char* expected;
    };
    // Only 1 makes a teacher, as text or as a number. "2", an absent value and unreadable text all
    // give a student, and absent titles and contents become empty text.
    const Case cases[] = {{kit::Value("1"), "教师"},
                          {kit::Value(std::int64_t(1)), "教师"},
                          {kit::Value("2"), "学生"},
                          {kit::Value(), "学生"},
                          {kit::Value("x"), "学生"}};
    for (const auto& c : cases) {
        const auto row = UserInfoVo::createUserinfoBy(std::nullopt, std::nullopt, c.identity);
        EXPECT_EQ(row.identify, c.expected);
        EXPECT_EQ(row.title, "");
        EXPECT_EQ(row.content, "");
    }
}

// The sex row is at index 2. Its tap opens the picker only when the session has no value at all,
// so a stored "3" shows 未知 and still can't be changed.
TEST_F(ProfileTest, SexIsChosenOnceAndOnlyWhileUnknown) {
    defaults().setObject(kit::Value("3"), "sex");
    auto screen = open();
    EXPECT_EQ(screen->userinfoArray0[2].content, "未知");
    tapRow(screen, 0, 2);
    EXPECT_FALSE(CustomPickView::current()); // "3" is unknown, but not unset

    defaults().removeObjectForKey("sex");
    screen->updateSelf();
    tapRow(screen, 0, 2);
    auto picker = CustomPickView::current();
    ASSERT_TRUE(picker);
    ASSERT_EQ(picker->dataArray.size(), 2u);
    // "女", then the alert's cancel: nothing sent.
    screen->pickViewSelected(kit::IndexPath(0, 1), picker->dataArray[1]);
    auto alert = shownMessageAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->messageLabel->text(), "你选择的性别是[女]，选择之后将不能修改，确定选择?");
    alert->buttonAction(*alert->buttonAtIndex(0));
    // Gives a request time to go out, so that the empty log below means something.
    kit::testing::advance(1);
    EXPECT_TRUE(logLines("Y2hhbmdl").empty());

    screen->pickViewSelected(kit::IndexPath(0, 0), picker->dataArray[0]);
    alert = shownMessageAlert();
    ASSERT_TRUE(alert);
    // Button 1 confirms and button 0 cancels.
    alert->buttonAction(*alert->buttonAtIndex(1));
    settle();
    // Row 0 is 男, which is kept in the session as "1" and shown in the row again as 男.
    EXPECT_EQ(stored("sex"), "1");
    EXPECT_EQ(screen->userinfoArray0[2].content, "男");
    // One request over the whole test: the confirmed choice sent it and the cancelled one added
    // none.
    EXPECT_EQ(logLines("Y2hhbmdl").size(), 1u);
}

TEST_F(ProfileTest, CertificationRoutesByIdentityAndRecordsSource) {
    // The school's records configuration: none; one source for students; two entries for students
    // with information, of which the last decides (the timetable's import takes that one too).
    const char* none = R"({"edu":[]})";
    const char* one =
        R"({"edu":[{"identity":"2","info":{"url":"u"},"course":{"hasCodede":"0","dataUrl":"http://d"}}]})";
    // The first entry has a dataUrl but the last one has none. As the last decides, the student
    // gets the message and not page 10.
    const char* lastWithout = R"({"edu":[
        {"identity":"2","info":{"url":"u"},"course":{"hasCodede":"0","dataUrl":"http://d"}},
        {"identity":"2","info":{"url":"v"},"course":{"hasCodede":"0"}}]})";
    // The middle entry has no info and is passed over. The third is therefore the last that
    // counts, and its dataUrl leads to page 10, or to 13 with a bound account.
    const char* lastWith = R"({"edu":[
        {"identity":"2","info":{"url":"u"},"course":{"hasCodede":"1","dataUrl":"http://d"}},
        {"identity":"2","course":{"hasCodede":"0"}},
        {"identity":"2","info":{"url":"v"},"course":{"hasCodede":"0","dataUrl":"http://e"}}]})";
    struct Case {
        bool authed;
        const char* userType;
        const char* records;
        bool boundAccount;
        long page; // 0: the toast instead
    };
    // Teachers (userType "1") need no records: 15 before certification, 14 after. Students need a
    // usable source: without one they get the toast, with one they go to 10 while uncertified.
    // Once certified, they go to 13 with a bound account and to 11 without.
    const Case cases[] = {
        {false, "1", none, false, 15},     {false, "2", one, false, 10},
        {false, "2", none, false, 0},      {true, "1", none, false, 14},
        {true, "2", none, false, 0},       {true, "2", one, true, 13},
        {true, "2", one, false, 11},       {false, "2", lastWithout, false, 0},
        {false, "2", lastWith, false, 10}, {true, "2", lastWith, true, 13},
    };
    auto screen = open();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.page) + " " + c.userType + " " + c.records);
        // The hook appends to this list, so a page from the round before would break the
        // comparison.
        pages.clear();
        defaults().setBool(c.authed, "authed");
        defaults().setObject(kit::Value(c.userType), "userType");
        // The school's records configuration, through the stored school configuration.
        storeSchoolConfiguration(kit::json::parse(c.records));
        // An account counts as bound here with its number in the defaults and its password in the
        // secure store. Both are set or removed together, because values from an earlier round
        // would still be there.
        if (c.boundAccount) {
            defaults().setObject(kit::Value("2023"), "userNewStudyNumber");
            kit::SecureStore::standard().setObject(kit::Value("pw"), "userNewStudyPassword");
        } else {
            defaults().removeObjectForKey("userNewStudyNumber");
            kit::SecureStore::standard().removeObjectForKey("userNewStudyPassword");
        }
        // Removed in every round, so that no older number takes part in the choice.
        defaults().removeObjectForKey("userOldStudyNumber");
        // Brings the screen up to date with the changed session before the tap.
        screen->updateSelf();
        tapRow(screen, 1, 0);
        if (c.page == 0) {
            EXPECT_TRUE(pages.empty());
            EXPECT_EQ(latestToast(), UserInfoCon::kUnavailable);
        } else {
            EXPECT_EQ(pages, std::vector<long>{c.page});
        }
    }
}

TEST_F(ProfileTest, AvatarUploadStoresTheAddressOnlyWhenBothStepsSucceed) {
    auto screen = open();
    int headNotices = 0;
    // Counts the notices that the avatar has changed, over all the uploads in this test.
    kit::NotificationCenter::defaultCenter().addObserver(account::kUpdateUserHeadImageNotification, nullptr,
                                                         [&](const kit::Notification&) { ++headNotices; });
    const auto before = stored("headImg");
    auto picture = kit::Image::imageWithColor(kit::Color::redColor(), {400, 400});

    // No cloud store: the upload fails with its message.
    screen->uploadImageSelectImage(picture);
    settle();
    EXPECT_EQ(latestToast(), UserInfoCon::kUploadFailed);
    EXPECT_EQ(stored("headImg"), before);

    std::size_t uploadedBytes = 0;
    // Takes the place of the cloud store and reports success at once with a fixed address. The
    // byte count shows that the picture really arrived as data.
    account::accountHooks().uploadImage = [&](const kit::Data& jpeg, auto success, auto) {
        uploadedBytes = jpeg.size();
        success("http://img.example/head/new.jpg");
    };
    screen->uploadImageSelectImage(picture);
    settle();
    EXPECT_GT(uploadedBytes, 0u);
    EXPECT_EQ(latestToast(), "上传成功");
    EXPECT_EQ(stored("headImg"), "http://img.example/head/new.jpg");
    EXPECT_EQ(screen->userinfoArray0[0].content, "http://img.example/head/new.jpg");
    // The failed upload before must not have posted a notice, so the count is 1 and not 2.
    EXPECT_EQ(headNotices, 1);

    // Signed out: nothing happens at all.
    defaults().removeObjectForKey("userIdNumber");
    // The upload hook is still installed, so a count that stays 0 means that it was not called for
    // a signed-out user.
    uploadedBytes = 0;
    screen->uploadImageSelectImage(picture);
    kit::testing::runUntilIdle();
    EXPECT_EQ(uploadedBytes, 0u);
    EXPECT_FALSE(MyMBProgressHUD::isShow());
}

TEST_F(ProfileTest, EditorRowsPushTheirEditors) {
    auto screen = open();
    // Positions in the first section with the nickname row present: 1 nickname, 3 phone, 4
    // password.
    const std::pair<std::size_t, const char*> rows[] = {
        {1, "NickNameCon"}, {3, "UserTelPhoneCon"}, {4, "UserPasswordCon"}};
    for (const auto& [row, name] : rows) {
        tapRow(screen, 0, row);
        kit::testing::advance(1);
        ASSERT_TRUE(navigation->topViewController());
        EXPECT_EQ(navigation->topViewController()->className(), name);
        // Goes back to the profile screen, so that the next row is tapped with the same stack
        // below it.
        navigation->popViewController(false);
        kit::testing::advance(1);
    }
}

} // namespace
} // namespace pellak::testing
