// Another user's page and the blacklist against the stand-in: the profile, adding and removing
// through the page's menu, the chat's blacklist notices (only the shown user's), and the list
// with its empty state, confirmed delete, failure road and the page opened from a row.

#include "UserCentreFixture.h"

#include "CoreLib/MessageAlert.h"
#include "CoreLib/ViewController+HUD.h"
#include "Entity/BlackUserEntity.h"
#include "Entity/CircleUserVO.h"
#include "Entity/CommentEntity.h"
#include "Entity/OtherUserEntity.h"
#include "Entity/UserInfoEntity.h"
#include "account/AccountNotifications.h"
#include "account/BlackNameCon.h"
#include "account/OtherHomeCon.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationBar.h"
#include "net/PortAPI+Account.h"
#include "src/app/AppFixture.h"
#include "util/UITapGestureRecognizerMy.h"
#include "widgets/RightView.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace pellak::testing {
namespace {

// Checks that the profile page, the blacklist screen and the server's own list agree after every
// way of adding or removing an entry. Tests act through the screens' handlers or post the chat's
// notices, and then compare what is shown with blacklistNow(), which asks the server afresh.
// Entries that must exist before a screen opens are made by blacklist(), without any screen. The
// page's blackUserId carries the state: kNotBlacklisted means not listed, any other value is the
// entry's id. SetUp signs in first, as the requests are made for the signed-in user.
class BlacklistTest : public UserCentreTest {
protected:
    void SetUp() override {
        UserCentreTest::SetUp();
        signIn();
    }
    // The user card is filled before the page is pushed, because the page has nothing else that
    // tells it whom to show. The name on the card differs on purpose from the one the server
    // keeps, so a test can tell which of the two a label shows.
    std::shared_ptr<OtherHomeCon> openUser(std::int64_t userId, std::int64_t type) {
        auto page = kit::create<OtherHomeCon>();
        page->commentEntity = std::make_shared<CommentEntity>();
        page->commentEntity->userId = userId;
        page->commentEntity->userName = "卡片上的名字";
        page->type = type;
        push(page);
        settle();
        return page;
    }
    // Asks the server and not a screen, so it proves that a change really arrived there. The names
    // are joined with a ";" after each, so one entry gives "王老师;" and no entries give "". A failed
    // request ends the wait as well.
    std::string blacklistNow() {
        std::string names;
        bool done = false;
        PortAPI::getBlacks(
            *sender, 0, 0,
            [&](const std::vector<std::shared_ptr<BlackUserEntity>>& list) {
                for (const auto& entry : list) {
                    names += entry->name.value_or("?") + ";";
                }
                done = true;
            },
            [&](const PortAPI::Failure&) { done = true; });
        EXPECT_TRUE(kit::testing::runUntil([&] { return done; }, 20));
        return names;
    }
    // Adds the entry by a direct request and waits for the answer, so a screen opened afterwards
    // finds it in its first load.
    void blacklist(const char* userId) {
        bool done = false;
        PortAPI::addBlack(
            *sender, std::string(userId), [&](const std::string&) { done = true; },
            [&](const PortAPI::Failure&) { done = true; });
        ASSERT_TRUE(kit::testing::runUntil([&] { return done; }, 20));
    }
    // Builds the payload of the chat's notices. The entry id is always "77", which lets a test
    // recognise that the page took the id from the notice and not from the server.
    static kit::Value notice(const std::string& userId) {
        return kit::Value(kit::Dictionary{{account::kBlackIdKey, kit::Value("77")},
                                          {account::kBlackUserIdKey, kit::Value(userId)}});
    }
};

TEST_F(BlacklistTest, ProfileShowsAndTheMenuAddsAndRemoves) {
    auto page = openUser(2, 1);
    ASSERT_TRUE(page->entity);
    // The title keeps the card's name while the nickname label below takes the name from the
    // loaded profile.
    EXPECT_EQ(page->title(), "卡片上的名字");
    EXPECT_EQ(page->userNickLabelView->text(), "王老师");
    EXPECT_EQ(page->yuanXiLabel->text(), "计算机科学与技术学院");
    EXPECT_TRUE(page->banJiLabel->isHidden());
    EXPECT_FALSE(page->cicrleImageV->isHidden());
    EXPECT_FALSE(page->senMessageButton->isHidden());
    EXPECT_TRUE(page->navigationItem()->rightBarButtonItem());

    page->rightConfig();
    ASSERT_TRUE(page->moreView);
    // The menu offers the opposite of the present state: add for a user who is not listed, remove
    // for one who is.
    EXPECT_EQ(page->moreView->titles, std::vector<std::string>{OtherHomeCon::kAddTitle});
    // The menu is closed again and its action is called directly, so the test doesn't depend on
    // where the menu's row is drawn.
    page->moreView->hide();
    page->menuItemTapped();
    settle();
    // The id is given by the server and not known beforehand, so the check is only that it is no
    // longer the "not listed" value.
    EXPECT_NE(page->entity->blackUserId, kNotBlacklisted);
    EXPECT_TRUE(page->senMessageButton->isHidden());
    EXPECT_EQ(blacklistNow(), "王老师;");

    page->rightConfig();
    EXPECT_EQ(page->moreView->titles, std::vector<std::string>{OtherHomeCon::kRemoveTitle});
    page->moreView->hide();
    page->menuItemTapped();
    settle();
    EXPECT_EQ(page->entity->blackUserId, kNotBlacklisted);
    EXPECT_FALSE(page->senMessageButton->isHidden());
    EXPECT_EQ(blacklistNow(), "");
}

TEST_F(BlacklistTest, TypeZeroOffersNeitherMenuNorButtonAndNoticesApplyToTheirUserOnly) {
    auto page = openUser(2, 0);
    ASSERT_TRUE(page->entity);
    EXPECT_FALSE(page->navigationItem()->rightBarButtonItem());
    // With type 0 the message button is hidden although the user isn't blacklisted, so a delete
    // notice that takes effect can be seen by the button appearing.
    EXPECT_TRUE(page->senMessageButton->isHidden());

    auto& center = kit::NotificationCenter::defaultCenter();
    // User "3" is not the one on this page, so this notice must leave the button hidden; the same
    // notice for "2" shows it. The checks follow each post without pumping the run loop, so the
    // page has to react during the post itself.
    center.post(account::kDeleteBlackNameNotification, nullptr, notice("3"));
    EXPECT_TRUE(page->senMessageButton->isHidden());
    center.post(account::kDeleteBlackNameNotification, nullptr, notice("2"));
    EXPECT_FALSE(page->senMessageButton->isHidden());
    center.post(account::kAddBlackNameNotification, nullptr, notice("3"));
    EXPECT_EQ(page->entity->blackUserId, kNotBlacklisted);
    center.post(account::kAddBlackNameNotification, nullptr, notice("2"));
    // The id comes from the notice's payload, so a later removal has an entry to name without
    // loading the profile again.
    EXPECT_EQ(page->entity->blackUserId, "77");
    EXPECT_TRUE(page->senMessageButton->isHidden());
    // A notice without a user says nothing about this page's user.
    center.post(account::kDeleteBlackNameNotification);
    EXPECT_EQ(page->entity->blackUserId, "77");
}

TEST_F(BlacklistTest, UnknownUserKeepsTheCardAndOffersNothing) {
    auto page = openUser(999, 1);
    // No profile arrives for this id, so entity stays null and must not be dereferenced. The
    // waiting indicator has to go away all the same, and the name from the card is what remains to
    // show.
    EXPECT_FALSE(page->entity);
    EXPECT_FALSE(MyMBProgressHUD::isShow());
    EXPECT_EQ(page->userNickLabelView->text(), "卡片上的名字");
    EXPECT_TRUE(page->senMessageButton->isHidden());
    EXPECT_FALSE(page->navigationItem()->rightBarButtonItem());
}

TEST_F(BlacklistTest, EmptyListShowsTheEmptyState) {
    auto list = push(kit::create<BlackNameCon>());
    settle();
    // datas is set once the load has succeeded, even with no entries; this tells an empty list
    // apart from one that never loaded.
    ASSERT_TRUE(list->datas);
    EXPECT_EQ(list->numberOfRowsInSection(*list->table, 0), 0u);
    EXPECT_TRUE(kit::testing::findLabel(list->view(), BlackNameCon::kEmptyText));
}

TEST_F(BlacklistTest, ConfirmedDeleteRemovesTheEntryAndLeavesNoEmptyState) {
    blacklist("2");
    auto list = push(kit::create<BlackNameCon>());
    settle();
    ASSERT_EQ(list->numberOfRowsInSection(*list->table, 0), 1u);
    auto cell = std::dynamic_pointer_cast<BackNameCell>(list->table->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->nameLabel->text(), "王老师");

    // Committing the swipe only raises the question; the entry stays until the alert is answered.
    list->commitEditingStyle(*list->table, kit::TableViewCellEditingStyle::Delete, {0, 0});
    auto alert = shownMessageAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->messageLabel->text(), "您确定要删除该用户吗？");
    // Button 0 declines, so the entry must still be there. Button 1, pressed in the second round,
    // confirms the delete.
    alert->buttonAction(*alert->buttonAtIndex(0));
    kit::testing::advance(1);
    EXPECT_EQ(list->datas->size(), 1u);

    list->commitEditingStyle(*list->table, kit::TableViewCellEditingStyle::Delete, {0, 0});
    // The alert is fetched again, because the second commit puts up a new question.
    alert = shownMessageAlert();
    ASSERT_TRUE(alert);
    alert->buttonAction(*alert->buttonAtIndex(1));
    settle();
    EXPECT_TRUE(list->datas->empty());
    EXPECT_EQ(list->numberOfRowsInSection(*list->table, 0), 0u);
    // Deleting the last entry leaves a bare table. The empty text belongs to a load that returned
    // nothing, as in EmptyListShowsTheEmptyState.
    EXPECT_FALSE(kit::testing::findLabel(list->view(), BlackNameCon::kEmptyText));
    EXPECT_EQ(blacklistNow(), "");
}

TEST_F(BlacklistTest, AnEntryRemovedOnTheUsersPageLeavesTheList) {
    blacklist("2");
    // Two entries are needed so that one is left to show that the right row went.
    blacklist("3");
    auto list = push(kit::create<BlackNameCon>());
    settle();
    ASSERT_EQ(list->datas->size(), 2u);
    list->didSelectRowAtIndexPath(*list->table, {0, 0});
    kit::testing::advance(1);
    auto page = std::dynamic_pointer_cast<OtherHomeCon>(navigation->topViewController());
    ASSERT_TRUE(page);
    // A page opened from the blacklist has type 2, unlike the types 0 and 1 that openUser is
    // given; its removal leads back to the list.
    EXPECT_EQ(page->type, 2);
    settle();
    // The menu names the state the server reports; the action removes the entry it was opened with.
    page->rightConfig();
    EXPECT_EQ(page->moreView->titles, std::vector<std::string>{OtherHomeCon::kRemoveTitle});
    page->moreView->hide();
    page->menuItemTapped();
    settle();
    // The page closes itself after the removal, and the list beneath has already dropped the row
    // without a new visit.
    EXPECT_EQ(navigation->topViewController(), list);
    EXPECT_EQ(list->datas->size(), 1u);
    // The server's text must be as long as the remaining name plus its ";". For "王老师" that is 9
    // bytes and 1, so 10. Comparing with the list's own entry avoids assuming which of the two
    // users stood in the first row.
    EXPECT_EQ(blacklistNow().size(), list->datas->front()->name->size() + 1);
}

TEST_F(BlacklistTest, FailedLoadShowsTheFailedStatusRow) {
    // The signed-in id is replaced by one the server doesn't serve, after the sign-in and before
    // the list opens, so that only the list's load fails.
    defaults().setObject(kit::Value("999"), "userIdNumber");
    auto list = push(kit::create<BlackNameCon>());
    settle();
    EXPECT_EQ(latestToast(), BlackNameCon::kLoadFailed);
    EXPECT_TRUE(list->baseMoreLoad);
    // The single row is the status row that reports the failure and not an entry. It must
    // therefore refuse editing, and selecting it must open nothing.
    ASSERT_EQ(list->numberOfRowsInSection(*list->table, 0), 1u);
    EXPECT_FALSE(list->canEditRowAtIndexPath(*list->table, {0, 0}));
    list->didSelectRowAtIndexPath(*list->table, {0, 0});
    kit::testing::advance(1);
    EXPECT_EQ(navigation->topViewController(), list);
}

// Every avatar of the app opens the page through the base screen's openers, which hand it the
// user card by name: each one shows the user the card names.
TEST_F(BlacklistTest, EveryAvatarOpenerShowsTheUserOfItsCard) {
    // Pairs an opener with the name that SCOPED_TRACE prints, so a failure inside the shared loop
    // says which way in was used.
    struct Road {
        const char* name;
        std::function<void(BSViewController&)> open;
    };
    auto user = std::make_shared<UserInfoEntity>();
    user->userId = "2";
    user->name = "卡片上的名字";
    const std::vector<Road> roads = {
        {"a comment's head",
         [](BSViewController& from) {
             auto comment = std::make_shared<CommentVO>();
             comment->userId = "2";
             comment->nickname = "卡片上的名字";
             auto tap = kit::create<UITapGestureRecognizerMy>();
             // The opener receives nothing but the recognizer, so the user's id, the page type and
             // the comment all have to travel on it.
             tap->userId = "2";
             tap->type = 1;
             tap->commentEntity = comment;
             from.showOtherHome(*tap);
         }},
        {"a record's head", [user](BSViewController& from) { from.showOtherHomeByUserInfo(user); }},
        {"a participant's head", [user](BSViewController& from) { from.showActivityUserInfo(user); }},
        {"an avatar made to open its user",
         [](BSViewController& from) {
             auto avatar = kit::create<kit::ImageView>(kit::Rect(10, 100, 40, 40));
             from.view()->addSubview(avatar);
             from.showUserInfo(avatar, "2", "卡片上的名字", std::nullopt);
             // This way in is the only one that goes through a real tap. An ASSERT inside the
             // lambda leaves just the lambda; the loop then stops at its own check for the page.
             ASSERT_TRUE(kit::testing::tap(avatar));
         }},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        auto from = push(kit::create<BSViewController>());
        // Each opener starts from a newly pushed plain base screen, so nothing of a particular
        // screen is needed for it to work.
        road.open(*from);
        kit::testing::advance(1);
        auto page = std::dynamic_pointer_cast<OtherHomeCon>(navigation->topViewController());
        ASSERT_TRUE(page);
        // The opener pushed this page, not the fixture's push(), so it is added to the fixture's
        // list by hand before settle() is called.
        pushed.push_back(page);
        settle();
        EXPECT_EQ(page->shownUserId(), "2");
        EXPECT_EQ(page->title(), "卡片上的名字");
        EXPECT_EQ(page->type, 1);
        // The profile the server keeps for that user replaces the card's name.
        ASSERT_TRUE(page->entity);
        EXPECT_EQ(page->userNickLabelView->text(), "王老师");
        // Back to the root, so the next round cannot mistake this page for the one its own opener
        // should bring up.
        navigation->popToRootViewController(false);
        kit::testing::runUntilIdle();
    }
}

} // namespace
} // namespace pellak::testing
