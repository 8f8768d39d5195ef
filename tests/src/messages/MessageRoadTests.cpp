// Messages against the stand-in: the pull of a seeded user's messages, pushes (well-formed and
// hostile), the send and resend with the sender taken from the session token, the push channel,
// and the comment notices with their key paging.

#include "Entity/MessageObject.h"
#include "Entity/MessageShow.h"
#include "Entity/PushMessageVO.h"
#include "Entity/ServerTexts.h"
#include "app/AppDelegate.h"
#include "app/AppSetup.h"
#include "app/DefaultService.h"
#include "app/ShellHooks.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/net/OperationQueue.h"
#include "kit/services/PushService.h"
#include "kit/ui/ToastCenter.h"
#include "kit/ui/ViewController.h"
#include "messages/MessageCalls.h"
#include "messages/MessageIntake.h"
#include "messages/MessageScreens.h"
#include "messages/MessageService.h"
#include "messages/PushChannel.h"
#include "net/NetworkObject.h"
#include "net/Object+HTTP.h"
#include "net/Object+PortAPI.h"
#include "net/PortAPI+Message.h"
#include "store/ObjectStore.h"
#include "support/SignIn.h"
#include "support/StandIn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace pellak {
namespace {

// Adds nothing to the base object; it serves as the owner under which HTTP keeps a request queue,
// which settleSenders can then watch.
class Sender : public kit::Object {};

class MessageRoadTest : public kit::testing::StandInTest {
protected:
    // The store, the network object and the message service are emptied before setUpApplication,
    // so that the application is not set up on data left by an earlier test.
    void SetUp() override {
        StandInTest::SetUp();
        ObjectStore::reset();
        NetworkObject::reset();
        MessageService::distroyInstance();
        delegate = setUpApplication();
        kit::UserDefaults::standard().setObject(kit::Value("10"), "userSchoolId");
        sender = kit::create<Sender>();
        // One observer per name. The captured pointers stay valid because they point to string
        // literals, while the captured fixture is the reason why TearDown must remove every token.
        for (const char* name :
             {"messageMainController", "ZBChatViewController", "refeshSystemNotifyCon",
              "UpdateNoticationChangeNotification", "UpdateToolBarImageNotification", "OrgDetailPopToMe"}) {
            tokens.push_back(kit::NotificationCenter::defaultCenter().addObserver(
                name, nullptr, [this, name](const kit::Notification&) { ++posted[name]; }));
        }
    }
    // Waits until the requests of these objects (and of the intake) have all been answered.
    void settleSenders(std::vector<std::shared_ptr<kit::Object>> objects) {
        // Idle means that no queue has an operation left. An object without a queue has nothing
        // outstanding and does not hold up the wait, and a null object is skipped.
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
        // Waits 20 seconds at most and reports a failure instead of hanging. The extra run of the
        // loop then delivers what the finished requests queued.
        EXPECT_TRUE(kit::testing::runUntil(idle, 20));
        kit::testing::runUntilIdle();
    }
    // Requests are settled before the push channel and the services go, so no late answer meets a
    // service already taken down. The store is emptied after the sender and the delegate have been
    // released.
    void TearDown() override {
        settleSenders({sender});
        PushChannel::uninstall();
        DefaultService::distroyInstance();
        resetShellHooks();
        // The observers write into this fixture's map, so they have to be gone before the fixture
        // is destroyed.
        for (auto token : tokens) {
            kit::NotificationCenter::defaultCenter().removeObserver(token);
        }
        sender.reset();
        delegate.reset();
        ObjectStore::reset();
        StandInTest::TearDown();
    }

    void login(const testing::SeededPerson& who) {
        ASSERT_NO_FATAL_FAILURE(testing::signIn(*sender, who));
        kit::testing::runUntilIdle();
        // The owner is the user id that pulls and pushes are filed under. With none, a push is
        // dropped, and later checks would fail for a misleading reason.
        ASSERT_FALSE(MessageService::owner().empty());
    }
    // Waits until the stand-in has answered so many requests of a route (or path) in all.
    void waitFor(const std::string& route, std::size_t count) {
        // The count is a total since the server started recording, not a number of new requests,
        // so a caller that wants one more has to add it to an earlier count, as pull does.
        ASSERT_TRUE(kit::testing::runUntil([&] { return requestsTo(route) >= count; }, 20)) << route;
        // The answer's blocks run on the main loop after the stand-in recorded the request.
        kit::testing::runUntil([] { return false; }, 0.3);
        kit::testing::runUntilIdle();
    }
    std::size_t requestsTo(const std::string& route) {
        std::size_t n = 0;
        for (const auto& request : standIn.requests()) {
            // Accepts either the exact route or the end of the path, so a route can be given
            // without its leading part. A request that fits both ways counts once.
            if (request.route == route || request.path.ends_with(route)) {
                ++n;
            }
        }
        return n;
    }
    // Counts before it asks, so it can be called repeatedly in a test and each call waits for its
    // own answer.
    void pull() {
        const auto before = requestsTo("rest/userMessage/getUserMessage");
        MessageIntake::getUserMessage(MessageService::owner());
        waitFor("rest/userMessage/getUserMessage", before + 1);
    }
    // Wraps the fields the way the push service delivers them, under the key extras.
    static kit::Dictionary push(kit::Dictionary extras) {
        return kit::Dictionary{{"extras", kit::Value(extras)}};
    }
    // Looks the instance up at each call instead of keeping a reference, since the fixture
    // destroys the shared instance between tests.
    static MessageService& service() { return *MessageService::sharedInstance(); }

    std::shared_ptr<AppDelegate> delegate;
    std::shared_ptr<Sender> sender;
    std::vector<kit::ObserverToken> tokens;
    std::map<std::string, int> posted;
};

TEST_F(MessageRoadTest, ThePullStoresTheSeededMessagesOnceAndCountsThem) {
    login(testing::kStudent);
    pull();
    auto& context = ObjectStore::context();
    // The student is user 1, so this lists the conversations kept for that owner. Three chats, one
    // thread of the assistant and two senders of comment notices give the six expected.
    const auto conversations = service().selectMessageByUserId("1", context);
    // Chats with 2, 3 and 4, the assistant's notices, and comment notices of 4 and 6.
    EXPECT_EQ(conversations.size(), 6u);
    EXPECT_EQ(MessageIntake::unseenMine(), 11);
    EXPECT_EQ(MessageIntake::unseenSchool(), 2);
    // The saved number must agree with the counter worked out from the store, as both are expected
    // to be 11.
    EXPECT_EQ(kit::UserDefaults::standard().integerForKey("noSeeMyMessage"), 11);
    // Notices of kinds 2 (the school's two) and 4 to 8 are acknowledged.
    waitFor("message/main/YXJyaXZl", 7);
    const auto system = service().selectMessageByOtherId("2", context);
    ASSERT_EQ(system->messageObjectList.size(), 1u);
    EXPECT_EQ(system->messageObjectList[0]->messageContent, "林小雨同学，实验报告周五前交到办公室。");
    // Nothing is delivered twice.
    pull();
    // The second pull must leave the count at 11. A message stored twice would raise it.
    EXPECT_EQ(MessageIntake::unseenMine(), 11);
}

TEST_F(MessageRoadTest, PushesAreTakenOnlyWhenWellFormedNewAndForTheSignedInUser) {
    login(testing::kStudent);
    // The payload is what goes into the push handler, and stored says whether the store must grow
    // by one message.
    struct Case {
        const char* name;
        kit::Dictionary payload;
        bool stored;
    };
    const std::string longText(10000, 'x');
    // The order matters. The second case repeats id 900 and is refused because the first has
    // stored it, although the id is a number in one and text in the other. The payloads without
    // usable extras are still expected to be stored.
    const Case cases[] = {
        {"chat",
         push({{"msgType", kit::Value(1)},
               {"msgContent", kit::Value("你好")},
               {"fromUserId", kit::Value("2")},
               {"sendTime", kit::Value("2026-12-12 09:00:00")},
               {"messageId", kit::Value(900)}}),
         true},
        {"the same again",
         push({{"msgType", kit::Value(1)},
               {"msgContent", kit::Value("你好")},
               {"fromUserId", kit::Value("2")},
               {"messageId", kit::Value("900")}}),
         false},
        {"for another user",
         push({{"msgType", kit::Value(1)},
               {"fromUserId", kit::Value("2")},
               {"messageId", kit::Value(901)},
               {"targetUserId", kit::Value("2")}}),
         false},
        {"wrong types",
         push({{"msgType", kit::Value(kit::Dictionary{{"a", kit::Value(1)}})},
               {"msgContent", kit::Value(kit::Array{kit::Value(1)})},
               {"fromUserId", kit::Value(kit::Dictionary())},
               {"messageId", kit::Value(902)}}),
         true},
        {"no extras", kit::Dictionary{{"content", kit::Value("x")}}, true},
        {"no extras again", kit::Dictionary{{"extras", kit::Value("junk")}}, true},
        {"long rtl emoji",
         push({{"msgType", kit::Value(1)},
               {"msgContent", kit::Value("مرحبا 🎉" + longText)},
               {"fromUserId", kit::Value("4")},
               {"messageId", kit::Value(903)},
               {"sendTime", kit::Value("2026-12-12 09:01:00")}}),
         true},
    };
    // The store fills up from case to case, so each one is judged by the difference in the count
    // across its own push.
    for (const auto& c : cases) {
        const auto before = service().getNotSendMessages({0, 1}, ObjectStore::context());
        MessageIntake::networkDidReceiveMessage(kit::Value(c.payload));
        const auto after = service().getNotSendMessages({0, 1}, ObjectStore::context());
        EXPECT_EQ(after - before, c.stored ? 1 : 0) << c.name;
    }
    // The message whose fields had the wrong types is kept with substitutes: a kind that is not a
    // number becomes 0, and the missing sender's name becomes a general one.
    auto wrong = service().selectMessage("902", ObjectStore::context());
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->headType, 0);
    EXPECT_EQ(wrong->userName, "某同学");
    // Sizes are in bytes, so the Arabic text and the emoji count for more than their characters.
    // The prefix is measured the same way, and the sum shows that 10000 further bytes came through
    // uncut.
    EXPECT_EQ(service().selectMessage("903", ObjectStore::context())->messageContent->size(),
              std::string("مرحبا 🎉").size() + 10000);
    kit::testing::runUntilIdle();
    // The saved number is compared after the loop has run, because it is written later than the
    // store, not inside the push call.
    EXPECT_EQ(kit::UserDefaults::standard().integerForKey("noSeeMyMessage"), MessageIntake::unseenMine());
}

// A message's texts are the server's: each is cut to its kind's bound where it is read, on the
// push road and the pull road alike, before anything stores or lays it out.
TEST_F(MessageRoadTest, AMessageOfAMegabyteIsCutWhereItIsReadOnEitherRoad) {
    login(testing::kStudent);
    // 1 << 20 is 1048576 line breaks, which goes far past the bound on lines.
    const std::string breaks(1 << 20, '\n');
    std::string name;
    // The character takes three bytes in UTF-8, so the name is 300000 bytes long, and a cut at an
    // arbitrary byte could split a character.
    for (int i = 0; i < 100000; ++i) {
        name += "名";
    }
    MessageIntake::networkDidReceiveMessage(kit::Value(push({{"msgType", kit::Value(1)},
                                                             {"msgContent", kit::Value(breaks)},
                                                             {"msgTitle", kit::Value(name)},
                                                             {"fromUserId", kit::Value("2")},
                                                             {"fromUserName", kit::Value(name)},
                                                             {"sendTime", kit::Value("2026-12-12 09:00:00")},
                                                             {"messageId", kit::Value(905)}})));
    const auto pushed = service().selectMessage("905", ObjectStore::context());
    ASSERT_TRUE(pushed);
    // A text of n - 1 line breaks has n lines, so the kept part fills the bound exactly, and the
    // ellipsis stands on its last line.
    EXPECT_EQ(pushed->messageContent, std::string(ServerTexts::kMessage.lines - 1, '\n') + "…");
    // 195 bytes are 65 whole characters of three bytes each. The cut therefore falls between two
    // characters, and the ellipsis follows.
    EXPECT_EQ(pushed->userName, name.substr(0, 195) + "…");
    EXPECT_LE(pushed->title->size(), ServerTexts::kMessage.bytes);

    // Pulled: one line too many, and a line of more bytes than the bound.
    std::string lines;
    // Counting from 0 up to and including the bound gives one numbered line more than is allowed.
    for (std::size_t i = 0; i <= ServerTexts::kMessage.lines; ++i) {
        lines += "第" + std::to_string(i) + "行\n";
    }
    // Both messages go from user 3 to user 1, the signed-in student, so the next pull brings them
    // into the conversation with 3.
    standIn.sendMessage(3, 1, lines);
    standIn.sendMessage(3, 1, std::string(1 << 20, 'x'));
    pull();
    const auto conversation = service().selectMessageByOtherId("3", ObjectStore::context());
    ASSERT_TRUE(conversation);
    std::vector<std::string> pulled;
    for (const auto& message : conversation->messageObjectList) {
        pulled.push_back(message->messageContent.value_or(""));
    }
    const std::string keptLines = lines.substr(0, lines.rfind("第"));
    EXPECT_NE(std::find(pulled.begin(), pulled.end(), keptLines.substr(0, keptLines.size() - 1) + "…"),
              pulled.end());
    // The ellipsis itself takes three bytes, so the x's stop three short of the bound and the
    // stored text is exactly as long as it allows.
    EXPECT_NE(
        std::find(pulled.begin(), pulled.end(), std::string(ServerTexts::kMessage.bytes - 3, 'x') + "…"),
        pulled.end());
}

TEST_F(MessageRoadTest, ABurstOfPushesIsStoredWhole) {
    login(testing::kStudent);
    // The loop never lets the main loop run, so the pushes arrive as one burst. The senders go
    // round 5, 6 and 7, a hundred messages each, and every id is new.
    for (int i = 0; i < 300; ++i) {
        MessageIntake::networkDidReceiveMessage(
            kit::Value(push({{"msgType", kit::Value(1)},
                             {"msgContent", kit::Value("burst")},
                             {"fromUserId", kit::Value(std::to_string(5 + i % 3))},
                             {"messageId", kit::Value(10000 + i)},
                             {"sendTime", kit::Value("2026-12-12 09:00:00")}})));
    }
    // The counter is right before the main loop has run, so the messages were stored within the
    // push calls themselves.
    EXPECT_EQ(MessageIntake::unseenMine(), 300);
    kit::testing::runUntilIdle();
    EXPECT_EQ(kit::UserDefaults::standard().integerForKey("noSeeMyMessage"), 300);
    // One notification for 300 messages: the update of the badge is put off to the main loop and
    // gathered there, not posted per push.
    EXPECT_EQ(posted["UpdateToolBarImageNotification"], 1);
    EXPECT_EQ(service().selectMessageByUserId("1", ObjectStore::context()).size(), 3u);
}

TEST_F(MessageRoadTest, APushToTheOpenChatIsAnnouncedToItAndNobodySignedInTakesNothing) {
    login(testing::kStudent);
    auto chat = kit::create<kit::ViewController>();
    chat->attach("otherId", kit::Value("2"));
    // Stands in for the chat screen by reporting its class name; no real chat is built.
    struct ChatScreen : kit::ViewController {
        std::string className() const override { return "ZBChatViewController"; }
    };
    auto screen = kit::create<ChatScreen>();
    screen->attach("otherId", kit::Value("2"));
    // The intake compares a message's sender with the otherId of the screen the delegate holds as
    // the current one, so this makes the chat with user 2 the open one.
    delegate->setNowCon(screen);
    MessageIntake::networkDidReceiveMessage(kit::Value(
        push({{"msgType", kit::Value(1)}, {"fromUserId", kit::Value("2")}, {"messageId", kit::Value(77)}})));
    EXPECT_EQ(posted["ZBChatViewController"], 1);
    MessageIntake::networkDidReceiveMessage(kit::Value(
        push({{"msgType", kit::Value(1)}, {"fromUserId", kit::Value("3")}, {"messageId", kit::Value(78)}})));
    // A message from user 3 leaves the open chat's count at 1, while the message list hears of
    // both, as the next line shows.
    EXPECT_EQ(posted["ZBChatViewController"], 1);
    EXPECT_EQ(posted["messageMainController"], 2);
    // A school notice raises the school counter and tells the home screen.
    MessageIntake::networkDidReceiveMessage(kit::Value(
        push({{"msgType", kit::Value(2)}, {"msgTitle", kit::Value("通知")}, {"noticeId", kit::Value(79)}})));
    EXPECT_EQ(posted["UpdateNoticationChangeNotification"], 1);
    kit::testing::runUntilIdle();
    EXPECT_EQ(kit::UserDefaults::standard().integerForKey("noSeeSchoolMessage"), 1);
    // Without this id nobody is signed in. The push that follows must be dropped, so the message
    // list's count stays at 2.
    kit::UserDefaults::standard().removeObjectForKey("userIdNumber");
    MessageIntake::networkDidReceiveMessage(kit::Value(
        push({{"msgType", kit::Value(1)}, {"fromUserId", kit::Value("2")}, {"messageId", kit::Value(80)}})));
    EXPECT_EQ(posted["messageMainController"], 2);
}

TEST_F(MessageRoadTest, TheStandInTakesTheSenderFromTheTokenAndPushesToTheReceiver) {
    login(testing::kStudent);
    auto news = MessageShow::create();
    news->otherId = "2";
    news->userName = "王老师";
    auto shown = MessageObject::create();
    shown->headType = 1;
    shown->otherId = "2";
    shown->messageContent = "王老师好";
    shown->isSelf = shown->isSeeMessage = shown->isSendSuccess = true;
    shown->messageTime = "2026-12-12 10:00:00";
    // A message needs an id before the server has given it one. The local id lets it be stored and
    // found until then.
    shown->messageId = MessageService::localMessageId();
    int succeeded = 0;
    int failed = 0;
    MessageCalls::sendUserMessage(
        *sender, news, "王老师好", shown, [&] { ++succeeded; }, [&] { ++failed; });
    // Either outcome ends the wait, so a refusal shows up at once in the next check and not after
    // 20 seconds.
    ASSERT_TRUE(kit::testing::runUntil([&] { return succeeded + failed > 0; }, 20));
    EXPECT_EQ(succeeded, 1);
    // The echo is kept under the server's id; the receiver has a push waiting.
    const auto chat = service().selectMessageByOtherId("2", ObjectStore::context());
    ASSERT_EQ(chat->messageObjectList.size(), 1u);
    EXPECT_TRUE(chat->messageObjectList[0]->isSendSuccess);
    // The local prefix must be gone, which shows that the stored copy took over the server's id
    // instead of being saved a second time.
    EXPECT_EQ(chat->messageObjectList[0]->messageId->find("local-"), std::string::npos);

    // Sending as someone else: the device claims user 3, the token says 1.
    kit::UserDefaults::standard().setObject(kit::Value("3"), "userIdNumber");
    auto forged = MessageObject::create();
    forged->headType = 1;
    forged->otherId = "2";
    forged->messageContent = "冒充";
    forged->isSelf = true;
    forged->messageId = MessageService::localMessageId();
    MessageCalls::sendUserMessage(
        *sender, news, "冒充", forged, [&] { ++succeeded; }, [&] { ++failed; });
    ASSERT_TRUE(kit::testing::runUntil([&] { return failed > 0; }, 20));
    // Both counters carry on from the first message: succeeded must stay at 1 while failed has
    // gone up.
    EXPECT_EQ(succeeded, 1);
    EXPECT_FALSE(forged->isSendSuccess);
    // The refused message is still found under its local id and marked as unsent, which is what
    // makes sending it again possible.
    const auto refused = service().selectMessage(*forged->messageId, ObjectStore::context());
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->isSendSuccess);
    ASSERT_FALSE(kit::ToastCenter::defaultCenter().history().empty());
    EXPECT_EQ(kit::ToastCenter::defaultCenter().history().back(), "只能以自己的身份操作");

    // Back as oneself the unsent message goes out again and takes the server's id.
    kit::UserDefaults::standard().setObject(kit::Value("1"), "userIdNumber");
    std::string newId;
    MessageCalls::sendReUserMessage(
        *sender, forged, [&](const std::string& id) { newId = id; }, nullptr);
    // Passing no failure handler means that a failed resend shows up as this wait running out.
    ASSERT_TRUE(kit::testing::runUntil([&] { return !newId.empty(); }, 20));
    EXPECT_TRUE(forged->isSendSuccess);

    // The teacher signs in on this device: the push channel, started by the sign-in, brings what
    // waits for him (the student's two messages among them) through the push service to the push
    // handler, as in the running app.
    registerMessageScreens();
    // Created before the teacher signs in, so the push handler is in place when the channel brings
    // the first waiting messages.
    DefaultService::shareInstance();
    login(testing::kTeacher);
    // Seen from the teacher's side the other person is user 1. The conversation does not exist
    // until the first push is stored, and until then the count is 0.
    auto chatWithStudent = [&] {
        const auto chat = service().selectMessageByOtherId("1", ObjectStore::context());
        return chat ? chat->messageObjectList.size() : 0u;
    };
    // The seeded message of the student and the two sent now.
    ASSERT_TRUE(kit::testing::runUntil([&] { return chatWithStudent() == 3; }, 20));
    const auto teacherChat = service().selectMessageByOtherId("1", ObjectStore::context());
    std::vector<std::string> texts;
    for (const auto& message : teacherChat->messageObjectList) {
        texts.push_back(message->messageContent.value_or(""));
    }
    EXPECT_NE(std::find(texts.begin(), texts.end(), "王老师好"), texts.end());
    // The text refused earlier reaches the teacher in the student's own conversation, since the
    // resend went out under the student's id.
    EXPECT_NE(std::find(texts.begin(), texts.end(), "冒充"), texts.end());
}

TEST_F(MessageRoadTest, ACallWithoutASignedInTokenIsRefused) {
    // No login: the token the client fetches belongs to nobody.
    kit::UserDefaults::standard().setObject(kit::Value("1"), "userIdNumber");
    std::optional<PortAPI::Failure> failure;
    PortAPI::getUserMessage(
        *sender, [](const kit::Value&) {}, [&](const PortAPI::Failure& f) { failure = f; });
    kit::Value reply;
    PortAPI::getUserMessage(
        *sender, [&](const kit::Value& r) { reply = r; }, nullptr);
    ASSERT_TRUE(kit::testing::runUntil([&] { return !reply.isNone(); }, 20));
    // The server answers the call, but with a result other than 1, so an answer alone is no sign
    // of success.
    EXPECT_NE(reply["result"].integerValue(), 1);
    // Merging the refused reply must leave the store as it was, and so the unseen count stays at
    // 0.
    MessageIntake::mergeUserMessages(reply);
    EXPECT_EQ(MessageIntake::unseenMine(), 0);
}

TEST_F(MessageRoadTest, CommentNoticesPageByTheLastNoticeShown) {
    login(testing::kStudent);
    std::vector<std::shared_ptr<PushMessageVO>> first;
    // The flag, not the list, ends the wait, so an empty page would fail the size check at once
    // instead of running into the time limit.
    bool answered = false;
    PortAPI::messageListafterTime(
        *sender, "0", "2", "0",
        [&](const std::vector<std::shared_ptr<PushMessageVO>>& list) { first = list, answered = true; },
        nullptr);
    ASSERT_TRUE(kit::testing::runUntil([&] { return answered; }, 20));
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0]->messageModule, "lostfound");
    EXPECT_EQ(first[0]->sendnickname, "浩然");
    EXPECT_EQ(first[1]->messageModule, "circle");
    EXPECT_EQ(first[1]->contentId, "1");
    // Cleared before the second call; otherwise the wait would pass immediately on the first
    // page's answer.
    answered = false;
    std::vector<std::shared_ptr<PushMessageVO>> next;
    // The next page is keyed by the time and the id of the last notice received. Room for 30 is
    // asked for and two arrive, so the four notices come without a gap or a repeat.
    PortAPI::messageListafterTime(
        *sender, *first[1]->sendgmtCreate, "30", *first[1]->messageid,
        [&](const std::vector<std::shared_ptr<PushMessageVO>>& list) { next = list, answered = true; },
        nullptr);
    ASSERT_TRUE(kit::testing::runUntil([&] { return answered; }, 20));
    ASSERT_EQ(next.size(), 2u);
    EXPECT_EQ(next[0]->messageModule, "activity");
    EXPECT_EQ(next[1]->messageModule, "product");
    EXPECT_EQ(next[1]->commentTitle, "还能便宜点吗？");
}

TEST(PushMessageVOTest, ReplyItemsOfAnyShapeGiveNoticesOrNothing) {
    // An item that is not a dictionary gives no notice at all, whereas a dictionary with little in
    // it still gives one.
    EXPECT_FALSE(PushMessageVO::fromReplyItem(kit::Value("x")));
    auto bare = PushMessageVO::fromReplyItem(kit::Value(kit::Dictionary{{"id", kit::Value(5)}}));
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->messageid, "5");
    EXPECT_EQ(bare->messagetype, "");
    // With no sender group the nickname is absent. Compare the partial item below, where the group
    // is there without a nickname and the result is an empty text.
    EXPECT_FALSE(bare->sendnickname);
    EXPECT_FALSE(bare->date());
    // The title has the wrong type here, an array, and is expected to be read as an empty text.
    const kit::Dictionary commentInfo{{"title", kit::Value(kit::Array())}};
    const kit::Dictionary item{{"sendUserInfo", kit::Value(kit::Dictionary{{"userId", kit::Value(4)}})},
                               {"contentInfo", kit::Value("not a group")},
                               {"commentInfo", kit::Value(commentInfo)}};
    auto partial = PushMessageVO::fromReplyItem(kit::Value(item));
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->sendUserId, "4");
    EXPECT_EQ(partial->sendnickname, "");
    EXPECT_FALSE(partial->contentId);
    EXPECT_EQ(partial->commentTitle, "");
}

// Needs no server, so it builds on the plain test base, which supplies the fixed clock.
class RelativeTimeTest : public kit::testing::Test {};

TEST_F(RelativeTimeTest, TimesReadRelativeToNowAndTheFutureIsJustNow) {
    // The fixture's now is 2025-12-12 10:00:00 in Shanghai; it becomes 10:30:45.
    kit::testing::advance(30 * 60 + 45);
    // Counted from 10:30:45. A difference of one second and any time ahead read as just now;
    // 10:25:00 is 5 minutes 45 seconds ago and is rounded down to 5. Earlier the same day gives
    // the hour without a leading zero, the same year puts the day before the month, and another
    // year is written in full, year first.
    const std::pair<const char*, const char*> cases[] = {
        {"2025-12-12 10:30:15", "30秒前"},      {"2025-12-12 10:30:44", "刚刚"},
        {"2025-12-12 10:31:00", "刚刚"},        {"2026-01-01 00:00:00", "刚刚"},
        {"2025-12-12 10:25:00", "5分前"},       {"2025-12-12 08:07:00", "8:07"},
        {"2025-11-02 08:07:00", "02/11 08:07"}, {"2024-11-02 08:07:00", "2024/11/02 08:07"},
    };
    for (const auto& [time, expected] : cases) {
        auto notice = PushMessageVO::create();
        notice->sendgmtCreate = time;
        EXPECT_EQ(notice->date(), expected) << time;
    }
}

} // namespace
} // namespace pellak
