// The message screens as drawn: the centre's rows and badges, deleting a comment conversation,
// the chat's time rows, a failed send with its resend control and the resend, a message arriving
// in the open chat, and the system notices.

#include "Entity/MessageObject.h"
#include "Entity/MessageShow.h"
#include "app/AppDelegate.h"
#include "app/AppSetup.h"
#include "app/BSNavigationController.h"
#include "app/MainTabViewController.h"
#include "app/ShellHooks.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/TextMeasurer.h"
#include "kit/net/OperationQueue.h"
#include "kit/testing/UI.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/TableView.h"
#include "kit/ui/Window.h"
#include "messages/CommentController.h"
#include "messages/MessageIntake.h"
#include "messages/MessageMainController.h"
#include "messages/MessageScreens.h"
#include "messages/MessageService.h"
#include "messages/SystemNotifyController.h"
#include "messages/ZBChatViewController.h"
#include "net/NetworkObject.h"
#include "net/Object+HTTP.h"
#include "net/Object+PortAPI.h"
#include "store/ObjectStore.h"
#include "support/SignIn.h"
#include "support/StandIn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace pellak {
namespace {

using kit::testing::allTexts;

// An empty object for testing::signIn to send its requests from. It goes into busy, so a test does
// not end while its queue still has operations.
class ScreenSender : public kit::Object {};

class MessageScreensTest : public kit::testing::StandInTest {
protected:
    // The stores are reset before setUpApplication, so the delegate starts on empty ones. The user
    // id "1" written to the defaults is the one the notice tests later pass to
    // selectMessageByUserId.
    void SetUp() override {
        StandInTest::SetUp();
        ObjectStore::reset();
        NetworkObject::reset();
        MessageService::distroyInstance();
        delegate = setUpApplication();
        kit::UserDefaults::standard().setObject(kit::Value("10"), "userSchoolId");
        kit::UserDefaults::standard().setObject(kit::Value("1"), "userIdNumber");
        window = kit::create<kit::Window>(kit::Screen::main().bounds());
        window->makeKeyAndVisible();
    }
    // Waits until the requests of these objects (and of the intake) have all been answered.
    void settleSenders(std::vector<std::shared_ptr<kit::Object>> objects) {
        // Looks the queues up afresh at each poll. An object without a queue, or a null object,
        // counts as idle, so a test may list a sender that has not sent anything.
        auto idle = [&] {
            if (auto queue = HTTP::httpOperationQueue(MessageIntake::requestSender());
                queue && queue->operationCount() > 0) {
                return false;
            }
            for (const auto& object : objects) {
                if (auto queue = object ? HTTP::httpOperationQueue(*object) : nullptr;
                    queue && queue->operationCount() > 0) {
                    return false;
                }
            }
            return true;
        };
        // An expectation rather than an assertion, so a request that hangs fails the test but the
        // rest of TearDown still runs. The second wait lets the work that the last answers queued
        // finish too.
        EXPECT_TRUE(kit::testing::runUntil(idle, 20));
        kit::testing::runUntilIdle();
    }
    void TearDown() override {
        settleSenders(busy);
        busy.clear();
        window->setRootViewController(nullptr);
        window.reset();
        delegate.reset();
        ObjectStore::reset();
        StandInTest::TearDown();
    }
    // Puts the screen in a navigation controller as the app's screens expect, then runs the loop
    // until it is idle, so that texts and frames can be read straight afterwards.
    void show(const std::shared_ptr<kit::ViewController>& screen) {
        window->setRootViewController(kit::create<BSNavigationController>(screen));
        kit::testing::runUntilIdle();
    }
    // A failed sign-in returns from this helper only, not from the calling test, which goes on
    // with the failure recorded.
    void login() {
        auto sender = kit::create<ScreenSender>();
        busy.push_back(sender);
        ASSERT_NO_FATAL_FAILURE(testing::signIn(*sender, testing::kStudent));
        kit::testing::runUntilIdle();
    }
    // Writes a message straight through the service instead of through MessageIntake. Name and
    // title are derived from the arguments, so tests can look for them: id "2" gives the title
    // "标题2", peer "7" the name "用户7".
    static void store(std::int64_t kind, const std::string& id, const std::string& peer,
                      const std::string& time, const std::string& text, bool seen = false,
                      bool self = false) {
        auto m = MessageObject::create();
        m->headType = kind;
        m->messageId = id;
        m->otherId = peer;
        m->messageTime = time;
        // The first ten characters are the date: "2025-12-12 09:50:00" gives "2025-12-12".
        m->messageDate = time.substr(0, 10);
        m->messageContent = text;
        m->userName = "用户" + peer;
        m->title = "标题" + id;
        m->isSeeMessage = seen;
        m->isSelf = self;
        // Marked as sent, since a message without this flag is drawn as a failed send.
        m->isSendSuccess = true;
        MessageService::sharedInstance()->createOrUpdateMessage(m, ObjectStore::context());
    }
    // Compares whole texts, not parts of them, so leading spaces in an expected text count.
    static bool contains(const std::vector<std::string>& texts, const std::string& text) {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    std::shared_ptr<AppDelegate> delegate;
    std::shared_ptr<kit::Window> window;
    // Objects whose requests may still be on their way when a test ends.
    std::vector<std::shared_ptr<kit::Object>> busy;
};

TEST_F(MessageScreensTest, TheCentreListsNoticesFirstWithBadgesAndDeletesOnlyTheRowsClass) {
    // Peer 7 has both a chat message here and a comment notice below. That makes two rows for one
    // peer, which the deletion further down must keep apart.
    store(1, "1", "7", "2025-12-12 09:50:00", "最新的私信");
    for (int i = 0; i < 120; ++i) {
        // 120 unseen messages in one chat take its badge past 99, so it reads "99+". The ids
        // differ because a repeated id would update the stored message instead of adding one.
        store(1, "b" + std::to_string(i), "8", "2025-12-12 08:00:00", "很多未读");
    }
    store(4, "2", "100", "2025-12-11 08:00:00", "活动通知");
    store(101, "3", "7", "2025-12-10 08:00:00", "评论了你");
    auto centre = kit::create<MessageMainController>();
    show(centre);
    // Four rows: the notices of peer 100, the comments, the chat with 7 and the chat with 8. The
    // first two lead although their messages are the oldest; the chat with 7 stands before that
    // with 8, having the newer message.
    ASSERT_EQ(centre->rows.size(), 4u);
    EXPECT_EQ(centre->rows[0]->otherId, "100");
    EXPECT_EQ(centre->rows[1]->type, "101");
    EXPECT_EQ(centre->rows[2]->otherId, "7");
    const auto texts = allTexts(window);
    EXPECT_TRUE(contains(texts, "系统通知"));
    EXPECT_TRUE(contains(texts, "评论与回复"));
    EXPECT_TRUE(contains(texts, "99+"));
    EXPECT_TRUE(contains(texts, "最新的私信"));
    // 1 from peer 7, 120 from peer 8, 1 notice and 1 comment make 123.
    EXPECT_EQ(kit::UserDefaults::standard().integerForKey("noSeeMyMessage"), 123);
    // The system row cannot be deleted; deleting 7's comment notices keeps the chat with 7.
    EXPECT_FALSE(centre->canEditRowAtIndexPath(*centre->tableView, kit::IndexPath(0, 0)));
    // Row 1 is the comment row of peer 7. Deleting by peer alone would also take the chat with 7;
    // here just the one comment goes, and the counter falls from 123 to 122.
    centre->commitEditingStyle(*centre->tableView, kit::TableViewCellEditingStyle::Delete,
                               kit::IndexPath(0, 1));
    ASSERT_EQ(centre->rows.size(), 3u);
    EXPECT_EQ(centre->rows[1]->otherId, "7");
    EXPECT_EQ(centre->rows[1]->type, "1");
    EXPECT_EQ(kit::UserDefaults::standard().integerForKey("noSeeMyMessage"), 122);
}

// The tab bar counts as the message centre's rows do (kinds 1, 3 to 8 and 101), so the badge reads
// the same whichever of the two counted last.
TEST_F(MessageScreensTest, TheTabBarsBadgeCountsWhatTheMessageCentreListsAsUnseen) {
    // One unseen message of every kind, and a chat already seen.
    for (std::int64_t kind : {1, 2, 3, 4, 5, 6, 7, 8, 101}) {
        // Kinds 1 and 101 come from a person, the others from peer 100. The ids "k1" to "k101" let
        // the second half of the test name the messages it marks as seen.
        store(kind, "k" + std::to_string(kind), kind == 1 || kind == 101 ? "7" : "100", "2025-12-11 08:00:00",
              "第" + std::to_string(kind) + "类");
    }
    // Newer than the unseen chat message of the same peer, so it shows that a seen message neither
    // adds to the count nor hides the older unseen one.
    store(1, "seen", "7", "2025-12-11 09:00:00", "已读", true);
    // The tab bar counts through what the messages area registers, as the app's assembly does.
    registerMessageScreens();
    // Created after the registration, because the count it shows comes through the registered
    // hooks.
    auto tabs = kit::create<MainTabViewController>();
    window->setRootViewController(tabs);
    kit::testing::runUntilIdle();
    // Nine kinds are unseen and kind 2 is left out, which gives 8. The badge, the stored counter
    // and the intake's own count must agree; kind 2 is counted apart under noSeeSchoolMessage.
    EXPECT_EQ(tabs->_tabC->viewControllers()[3]->tabBarItem()->badgeValue(), std::optional<std::string>("8"));
    EXPECT_EQ(kit::UserDefaults::standard().integerForKey("noSeeMyMessage"), 8);
    EXPECT_EQ(MessageIntake::unseenMine(), 8);
    EXPECT_EQ(kit::UserDefaults::standard().integerForKey("noSeeSchoolMessage"), 1);
    for (std::size_t i : {0u, 1u, 2u, 4u}) {
        EXPECT_FALSE(tabs->_tabC->viewControllers()[i]->tabBarItem()->badgeValue()) << i;
    }
    window->setRootViewController(nullptr);
    kit::testing::runUntilIdle();

    // School notices alone put no badge on the tab bar.
    MessageService::sharedInstance()->updateNotSeeMessage({"k1", "k3", "k4", "k5", "k6", "k7", "k8", "k101"},
                                                          ObjectStore::context());
    // A fresh controller has to count anew, so a badge left over from the first one cannot affect
    // the result.
    tabs = kit::create<MainTabViewController>();
    window->setRootViewController(tabs);
    kit::testing::runUntilIdle();
    // With nothing to count the badge has no value at all, rather than the text "0".
    EXPECT_FALSE(tabs->_tabC->viewControllers()[3]->tabBarItem()->badgeValue());
    window->setRootViewController(nullptr);
    // The hooks are registered for the whole process; without the reset they would carry over into
    // later tests.
    resetShellHooks();
}

TEST_F(MessageScreensTest, TheEmptyCentreSaysSo) {
    auto centre = kit::create<MessageMainController>();
    show(centre);
    EXPECT_TRUE(centre->rows.empty());
    EXPECT_TRUE(contains(allTexts(window), MessageMainController::kEmptyText));
}

TEST_F(MessageScreensTest, TimeRowsSeparateMessagesMoreThanAMinuteApart) {
    // The gaps sit on both sides of the limit: 60 seconds between the first two messages, 61
    // between the second and the third.
    store(1, "1", "2", "2025-12-12 09:00:00", "一", true);
    store(1, "2", "2", "2025-12-12 09:01:00", "二", true);
    store(1, "3", "2", "2025-12-12 09:02:01", "三", true);
    auto chat = kit::create<ZBChatViewController>();
    // The peer is attached before the chat is shown, as the screen loads its conversation from it.
    chat->attach("otherId", kit::Value("2"));
    show(chat);
    std::vector<bool> timeRows;
    for (const auto& row : chat->chatArray) {
        timeRows.push_back(row.time.has_value());
    }
    // chatArray mixes time rows and message rows. The first message gets a time row, the second,
    // exactly a minute later, gets none, and the third does: time, message, message, time,
    // message.
    EXPECT_EQ(timeRows, (std::vector<bool>{true, false, false, true, false}));
    EXPECT_TRUE(contains(allTexts(window), "09:00"));
}

// A notice's link line holds its title and arrow inside the bubble: as wide as the text above it,
// wider where the title needs it, never wider than the text's wrapping width.
TEST_F(MessageScreensTest, ANoticesTitleHasRoomUnderAShortText) {
    auto chat = kit::create<ZBChatViewController>();
    chat->attach("otherId", kit::Value("100"));
    show(chat);
    // The expected widths are measured with this font and rounded up to whole points. They match
    // the bubble only as long as it measures the same way.
    const auto font = kit::Font::systemFont(15);
    const auto widthOf = [&](const std::string& text) {
        return std::ceil(kit::TextMeasurer::current()->size(text, font).width);
    };
    struct Case {
        std::string text;
        std::string title;
        double line; // the link line's width
    };
    const std::string longTitle = "社团招新活动报名今天截止请尽快提交材料并确认时间";
    // The expected line is the wider of the text and the title plus 17.5, with 210 as the limit.
    // In the first case the title decides, in the second the limit, and in the third the text,
    // which is longer than its title.
    const Case cases[] = {
        {"好", "活动通知", widthOf("活动通知") + 17.5},
        {"好", longTitle, 210},
        {"报名已通过审核", "活动", widthOf("报名已通过审核")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " / " + c.title);
        // The bubble is built directly, without a stored message, so text and title can be varied
        // freely.
        auto row = chat->bubbleView(c.text, false, 4, c.title);
        auto title = kit::testing::findView<kit::Label>(row, [&](const kit::Label& label) {
            // The label is found by its text, which works because no case uses the same string for
            // text and title.
            return label.text() == std::optional<std::string>(c.title);
        });
        ASSERT_TRUE(title);
        auto bubble = std::dynamic_pointer_cast<kit::ImageView>(row->subviews().front());
        ASSERT_TRUE(bubble);
        // The title gets the line less 17.5, so the long title has 192.5 of the 210 points.
        EXPECT_NEAR(title->frame().width(), c.line - 17.5, 1e-6);
        // The title may be narrower than its own measured width only when the limit on the line
        // forces it.
        EXPECT_GE(title->frame().width(), std::min(widthOf(c.title), 210 - 17.5));
        // The arrow ends the line, 10 points inside the bubble's right edge.
        EXPECT_NEAR(bubble->frame().maxX(), title->frame().x() + c.line + 10, 1e-6);
        EXPECT_NEAR(row->frame().width(), bubble->frame().maxX(), 1e-6);
    }
}

TEST_F(MessageScreensTest, TheAssistantsEmptyConversationSaysThereIsNothingToRead) {
    auto chat = kit::create<ZBChatViewController>();
    chat->attach("otherId", kit::Value("100"));
    show(chat);
    const auto texts = allTexts(window);
    // Peer 100 sends notices and is not written to, so its empty conversation must not show the
    // hint used for a chat with a person.
    EXPECT_TRUE(contains(texts, ZBChatView::kEmptyNotices));
    EXPECT_FALSE(contains(texts, ZBChatView::kEmptyHint));
}

TEST_F(MessageScreensTest, AFailedSendShowsTheResendControlAndTheResendSendsIt) {
    auto chat = kit::create<ZBChatViewController>();
    chat->attach("otherId", kit::Value("2"));
    chat->attach("userName", kit::Value("王老师"));
    show(chat);
    // Both the screen and its view are listed, as either may be the sender of a request still
    // running when the test ends.
    busy.push_back(chat);
    busy.push_back(chat->chatView);
    // Not signed in with the server: the send is refused.
    ASSERT_TRUE(kit::testing::typeText(chat->chatView->textView, "在吗"));
    kit::testing::tap(chat->chatView->showMoreButton);
    // The row appears before the refusal is known to be final, so the wait asks for a last row
    // that exists and is not marked as sent.
    ASSERT_TRUE(kit::testing::runUntil(
        [&] { return !chat->chatArray.empty() && !chat->chatArray.back().entity->isSendSuccess; }, 20));
    kit::testing::runUntilIdle();
    // The field is cleared even though the send failed; the text lives on in the unsent message.
    EXPECT_EQ(chat->chatView->textView->text(), "");
    auto control = kit::testing::findView<kit::Button>(chat->chatView->tView, [](const kit::Button& button) {
        return button.className() == "UIButtonNoSend";
    });
    ASSERT_TRUE(control);
    // The failed message is stored under an id of its own, so it is not lost. The id is copied now
    // because it is checked again after the resend.
    const auto unsentId = *chat->chatArray.back().entity->messageId;
    EXPECT_TRUE(MessageService::sharedInstance()->selectIsMessage(unsentId, ObjectStore::context()));

    login();
    kit::testing::tap(control);
    kit::testing::runUntilIdle();
    // A tap on the control only opens an alert; the message goes out once the resend button there
    // is chosen.
    ASSERT_TRUE(kit::testing::tapAlertButton("重新发送"));
    ASSERT_TRUE(kit::testing::runUntil([&] { return chat->chatArray.back().entity->isSendSuccess; }, 20));
    kit::testing::runUntilIdle();
    EXPECT_FALSE(kit::testing::findView<kit::Button>(chat->chatView->tView, [](const kit::Button& button) {
        return button.className() == "UIButtonNoSend";
    }));
    // The resend replaces the message instead of adding a second one: the old id is gone from the
    // store, and the conversation holds a single message, marked as sent.
    EXPECT_FALSE(MessageService::sharedInstance()->selectIsMessage(unsentId, ObjectStore::context()));
    const auto stored = MessageService::sharedInstance()->selectMessageByOtherId("2", ObjectStore::context());
    ASSERT_EQ(stored->messageObjectList.size(), 1u);
    EXPECT_TRUE(stored->messageObjectList[0]->isSendSuccess);
}

TEST_F(MessageScreensTest, AResentMessageMovesToTheEndWhileTheListStaysWhereItWas) {
    auto chat = kit::create<ZBChatViewController>();
    chat->attach("otherId", kit::Value("2"));
    show(chat);
    // Makes the chat the current controller, so that messages reaching the intake are passed on to
    // it while it is open.
    delegate->setNowCon(chat);
    busy.push_back(chat);
    busy.push_back(chat->chatView);
    // Refused while not signed in with the server; then the teacher writes a screenful more.
    ASSERT_TRUE(kit::testing::typeText(chat->chatView->textView, "在吗"));
    kit::testing::tap(chat->chatView->showMoreButton);
    ASSERT_TRUE(kit::testing::runUntil(
        [&] { return !chat->chatArray.empty() && !chat->chatArray.back().entity->isSendSuccess; }, 20));
    kit::testing::runUntilIdle();
    // The entity itself is kept, not its id or row: a resend drops the old id, and the row shifts
    // as messages arrive.
    const auto unsent = chat->chatArray.back().entity;
    for (int i = 0; i < 15; ++i) {
        // Each push has its own id, 600 to 614, since a repeated id would be taken as the same
        // message. Fifteen rows make the list long enough to scroll.
        MessageIntake::networkDidReceiveMessage(kit::Value(kit::Dictionary{
            {"extras", kit::Value(kit::Dictionary{{"msgType", kit::Value(1)},
                                                  {"msgContent", kit::Value("第" + std::to_string(i) + "条")},
                                                  {"fromUserId", kit::Value("2")},
                                                  {"sendTime", kit::Value("2025-12-12 10:00:00")},
                                                  {"messageId", kit::Value(600 + i)}})}}));
    }
    kit::testing::runUntilIdle();
    // The person scrolls back up to the message that failed and sends it again.
    std::size_t at = 0;
    // Searches by identity, because time rows and later messages make the row number
    // unpredictable.
    while (at < chat->chatArray.size() && chat->chatArray[at].entity != unsent) {
        ++at;
    }
    ASSERT_LT(at, chat->chatArray.size());
    // Scrolls without animation, so the offset read below is the final one.
    chat->chatView->tView->scrollToRowAtIndexPath(kit::IndexPath(0, at), kit::TableViewScrollPosition::Top,
                                                  false);
    kit::testing::runUntilIdle();
    const auto offset = chat->chatView->tView->contentOffset();
    // The control must also be visible: the tap has to reach the row scrolled to, not a cell
    // outside the visible part.
    auto control = kit::testing::findView<kit::Button>(chat->chatView->tView, [](const kit::Button& button) {
        return button.className() == "UIButtonNoSend" && kit::testing::isVisible(button);
    });
    ASSERT_TRUE(control);
    login();
    kit::testing::tap(control);
    ASSERT_TRUE(kit::testing::tapAlertButton("重新发送"));
    ASSERT_TRUE(kit::testing::runUntil([&] { return unsent->isSendSuccess; }, 20));
    kit::testing::runUntilIdle();
    // The two checks belong together: the message moves to the end of the list, yet the scroll
    // position stays where it was before the resend.
    EXPECT_EQ(chat->chatArray.back().entity, unsent);
    EXPECT_EQ(chat->chatView->tView->contentOffset().y, offset.y);
}

TEST_F(MessageScreensTest, APushedMessageOfTheOpenChatIsShownOnceAndSeen) {
    auto chat = kit::create<ZBChatViewController>();
    chat->attach("otherId", kit::Value("2"));
    show(chat);
    delegate->setNowCon(chat);
    // Empty, the chat says what to do; the first message takes the word's place.
    EXPECT_TRUE(contains(allTexts(window), ZBChatView::kEmptyHint));
    // The fields of the message sit under "extras", the shape networkDidReceiveMessage reads them
    // from.
    const kit::Dictionary push{
        {"extras", kit::Value(kit::Dictionary{{"msgType", kit::Value(1)},
                                              {"msgContent", kit::Value("老师的回复")},
                                              {"fromUserId", kit::Value("2")},
                                              {"sendTime", kit::Value("2025-12-12 10:00:00")},
                                              {"messageId", kit::Value(501)}})}};
    // The same push is delivered twice. The second has the same message id and must add nothing.
    MessageIntake::networkDidReceiveMessage(kit::Value(push));
    MessageIntake::networkDidReceiveMessage(kit::Value(push));
    kit::testing::runUntilIdle();
    EXPECT_TRUE(contains(allTexts(window), "老师的回复"));
    EXPECT_FALSE(contains(allTexts(window), ZBChatView::kEmptyHint));
    // One time row and one message row. The message counts as seen at once because its chat is the
    // current controller, so both counters stay at 0.
    EXPECT_EQ(chat->chatArray.size(), 2u);
    EXPECT_EQ(MessageIntake::unseenMine(), 0);
    EXPECT_EQ(kit::UserDefaults::standard().integerForKey("noSeeMyMessage"), 0);
}

TEST_F(MessageScreensTest, SystemNoticesShowTheirLayoutsAndNewOnesGoOnTopSeen) {
    // Kinds 8 and 6 are drawn in different layouts, so the list holds one of each.
    store(8, "1", "100", "2025-12-11 08:00:00", "系统维护");
    store(6, "2", "100", "2025-12-12 08:00:00", "集市有新浏览");
    const auto rows = MessageService::sharedInstance()->selectMessageByUserId("1", ObjectStore::context());
    // Both notices come from peer 100 and therefore form one conversation, whose messages become
    // the list's data.
    ASSERT_EQ(rows.size(), 1u);
    auto notices = kit::create<SystemNotifyController>();
    // Set before the screen is shown, so its first layout already has both rows.
    notices->dataArry = rows[0]->messageObjectList;
    show(notices);
    delegate->setNowCon(notices);
    const auto texts = allTexts(window);
    // The notice of kind 6 shows its title, with two leading spaces. That of kind 8 shows its time
    // and leaves the title out.
    EXPECT_TRUE(contains(texts, "  标题2"));
    EXPECT_TRUE(contains(texts, "2025-12-11 08:00:00"));
    EXPECT_FALSE(contains(texts, "  标题1"));
    // A notice push carries no sender id, yet it must still reach the open list.
    MessageIntake::networkDidReceiveMessage(kit::Value(
        kit::Dictionary{{"extras", kit::Value(kit::Dictionary{{"msgType", kit::Value(5)},
                                                              {"msgContent", kit::Value("认证通过")},
                                                              {"sendTime", kit::Value("2025-12-12 09:00:00")},
                                                              {"messageId", kit::Value(700)}})}}));
    kit::testing::runUntilIdle();
    ASSERT_EQ(notices->dataArry.size(), 3u);
    // The new notice is at index 0 and is stored as seen, since the list was on screen when it
    // came.
    EXPECT_EQ(notices->dataArry[0]->messageContent, "认证通过");
    EXPECT_TRUE(MessageService::sharedInstance()->selectMessage("700", ObjectStore::context())->isSeeMessage);
}

TEST_F(MessageScreensTest, NoticeRowsAreAsWideAsTheirTextWasMeasuredAndLinkRowsStandOnANewContentView) {
    const std::string text(300, 'x');
    // The same long text in a link notice, kind 6, and a plain one, kind 8, so the rows differ by
    // layout alone.
    store(6, "1", "100", "2025-12-12 08:00:00", text);
    store(8, "2", "100", "2025-12-12 09:00:00", text);
    auto notices = kit::create<SystemNotifyController>();
    notices->dataArry = MessageService::sharedInstance()
                            ->selectMessageByUserId("1", ObjectStore::context())[0]
                            ->messageObjectList;
    show(notices);
    const double width = kit::Screen::main().bounds().width() - 20;
    // With true the full height of the text is returned, with false a height limited to 80.
    const double textHeight = NewContentView::caculateTextHeigh(text, true).height;
    // Needed for the next check: a text shorter than 80 could not show the limit at work.
    ASSERT_GT(textHeight, 80) << "a text of several lines";
    EXPECT_DOUBLE_EQ(NewContentView::caculateTextHeigh(text, false).height, 80);
    // Without a message the height is a fixed 75.
    EXPECT_EQ(NewContentView::caculateCellHeight(nullptr, true, 0), 75);
    for (std::size_t row = 0; row < notices->dataArry.size(); ++row) {
        const bool link = SystemNotifyController::isActive(notices->dataArry[row]->headType);
        SCOPED_TRACE(link ? "link" : "plain");
        // The row is the full text height plus 70, then 46 for a link row or 15 for a plain one. A
        // text 100 high would give 216 and 185.
        EXPECT_DOUBLE_EQ(*notices->heightForRowAtIndexPath(*notices->tableView, kit::IndexPath(0, row)),
                         textHeight + 70 + (link ? 46 : 15));
        auto cell = std::dynamic_pointer_cast<SystemNotifyCell>(
            notices->tableView->cellForRowAtIndexPath(kit::IndexPath(0, row)));
        ASSERT_TRUE(cell);
        // The label must have the width its text was measured for; a narrower one would wrap into
        // more lines than the row has room for.
        EXPECT_DOUBLE_EQ(cell->contentLable->frame().width(), width);
        EXPECT_DOUBLE_EQ(cell->contentLable->frame().height(), textHeight);
        // Holds in both directions: a link row stands on a NewContentView, a plain row must not.
        EXPECT_EQ(std::dynamic_pointer_cast<NewContentView>(cell->backView) != nullptr, link);
    }
}

TEST_F(MessageScreensTest, CommentNoticesMarkTheStoredOnesSeenAndLeaveTheCounterToTheCentre) {
    store(101, "9", "4", "2025-12-10 08:00:00", "评论了你");
    // Set by hand to a known value, so that a change made by the comment screen would show.
    kit::UserDefaults::standard().setInteger(1, "noSeeMyMessage");
    login();
    auto comments = kit::create<CommentController>();
    show(comments);
    busy.push_back(comments);
    // The rows come from the server, hence the sign-in above and the wait here.
    ASSERT_TRUE(kit::testing::runUntil([&] { return !comments->currentArray.empty(); }, 20));
    kit::testing::runUntilIdle();
    EXPECT_TRUE(MessageService::sharedInstance()->selectMessage("9", ObjectStore::context())->isSeeMessage);
    // The stored notice is now seen, but the counter keeps its 1: this screen does not recount.
    EXPECT_EQ(kit::UserDefaults::standard().integerForKey("noSeeMyMessage"), 1);
    // Each row is the comment cell's notice layout.
    auto cell = std::dynamic_pointer_cast<CommentCell>(
        comments->tableView->cellForRowAtIndexPath(kit::IndexPath(0, 0)));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->reuseIdentifier(), CommentCell::kIdentifier2);
    EXPECT_FALSE(cell->lineView2->isHidden());
    EXPECT_EQ(cell->huifuButton2->currentTitleColor(), kit::Color::whiteColor());
}

TEST_F(MessageScreensTest, CommentNoticesWhoseFirstPageFailedComeOnATapOnTheFailure) {
    login();
    standIn.setFailingAll(true);
    auto comments = kit::create<CommentController>();
    show(comments);
    busy.push_back(comments);
    ASSERT_TRUE(kit::testing::runUntil(
        [&] { return kit::testing::findLabel(window, CommentController::kLoadFailed) != nullptr; }, 20));
    EXPECT_TRUE(comments->currentArray.empty());

    // Requests must succeed again before the tap, as the tap sends the first page's request once
    // more.
    standIn.setFailingAll(false);
    auto failed = kit::testing::findLabel(window, CommentController::kLoadFailed);
    // Taps the window at the label's centre instead of calling a handler, so the failure text must
    // really be reachable by touch.
    kit::testing::tapAt(window, kit::testing::screenCenter(failed));
    ASSERT_TRUE(kit::testing::runUntil([&] { return !comments->currentArray.empty(); }, 20));
    kit::testing::runUntilIdle();
    EXPECT_FALSE(comments->tableView->isHidden());
    // The table must have been reloaded with the new data, not just shown again.
    EXPECT_EQ(comments->tableView->numberOfRowsInSection(0), comments->currentArray.size());
    EXPECT_FALSE(kit::testing::findLabel(window, CommentController::kLoadFailed));
}

TEST_F(MessageScreensTest, ANoticeArrivingInTheOpenListLeavesTheCounterToTheCentre) {
    store(8, "1", "100", "2025-12-11 08:00:00", "系统维护");
    kit::UserDefaults::standard().setInteger(1, "noSeeMyMessage");
    auto notices = kit::create<SystemNotifyController>();
    show(notices);
    // Hands the stored notice to the list directly, without the intake, so the result shows what
    // the list does by itself: it marks the notice as seen and leaves the counter at 1.
    notices->receive(MessageService::sharedInstance()->selectMessage("1", ObjectStore::context()));
    kit::testing::runUntilIdle();
    EXPECT_TRUE(MessageService::sharedInstance()->selectMessage("1", ObjectStore::context())->isSeeMessage);
    EXPECT_EQ(kit::UserDefaults::standard().integerForKey("noSeeMyMessage"), 1);
}

} // namespace
} // namespace pellak

namespace pellak {
namespace {

// The panel under the chat's bar holds the name-card button, which only tells the delegate; the
// chat screen answers it, and the hold-to-talk reports, with nothing.
TEST(ChatPanel, TheNameCardButtonTellsTheDelegate) {
    // Counts the name-card calls; the text callback is overridden with an empty body because this
    // test sends no text.
    struct Recorder : ZBChatViewDelegate {
        int cards = 0;
        void sendMsgBtnTap(const std::string&) override {}
        void nameCardButtonTap() override { ++cards; }
    };
    const auto size = kit::Screen::main().bounds();
    auto view = kit::create<ZBChatView>(kit::Rect(0, 0, size.width(), size.height() - 64 + 138));
    auto recorder = std::make_shared<Recorder>();
    view->delegate = recorder;
    std::shared_ptr<kit::Button> card;
    for (const auto& sub : view->footView->subviews()) {
        // The button is found by its tag among the direct subviews of the footer. If that view
        // were no button the cast would give null, and the assertion below would stop the test.
        if (sub->tag == ZBChatView::kNameCardTag) {
            card = std::dynamic_pointer_cast<kit::Button>(sub);
        }
    }
    ASSERT_TRUE(card);
    EXPECT_EQ(card->frame(), kit::Rect(23, 23, 56, 90));
    EXPECT_TRUE(card->currentImage());
    // Fires the button's action directly, so the view needs neither a window nor a touch.
    card->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
    EXPECT_EQ(recorder->cards, 1);
    // The chat screen has no name card to send and no voice to record.
    auto chat = kit::create<ZBChatViewController>();
    // Takes the recorder's place as delegate. The count staying at 1 shows that the second tap
    // went to the chat screen, which must accept it, and the two talk calls, without ever having
    // been shown.
    view->delegate = std::static_pointer_cast<ZBChatViewDelegate>(chat);
    card->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
    chat->talkButtonDown();
    chat->talkButtonUp();
    EXPECT_EQ(recorder->cards, 1);
}

} // namespace
} // namespace pellak
