// The message store: owner-only rows, conversations grouped by peer and kind class, unread counts,
// damaged rows skipped, bound values, key paging.

#include "Entity/MessageObject.h"
#include "Entity/MessageShow.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/store/Database.h"
#include "kit/testing/Fixture.h"
#include "messages/MessageService.h"
#include "store/ObjectStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <tuple>
#include <vector>

namespace pellak {
namespace {

class MessageServiceTest : public kit::testing::Test {
protected:
    void SetUp() override {
        kit::testing::Test::SetUp();
        ObjectStore::reset();
        MessageService::distroyInstance();
        signIn("1");
    }
    void TearDown() override {
        ObjectStore::reset();
        kit::testing::Test::TearDown();
    }

    static void signIn(const std::string& user) {
        kit::UserDefaults::standard().setObject(kit::Value(user), "userIdNumber");
    }
    static void signOut() { kit::UserDefaults::standard().removeObjectForKey("userIdNumber"); }

    static std::shared_ptr<MessageObject> message(std::int64_t kind, const std::string& id,
                                                  const std::string& peer, const std::string& time,
                                                  bool seen = false) {
        auto m = MessageObject::create();
        m->headType = kind;
        m->messageId = id;
        m->otherId = peer;
        m->messageTime = time;
        m->messageDate = time.substr(0, 10);
        m->messageContent = "text " + id;
        m->userName = "peer " + peer;
        m->isSeeMessage = seen;
        return m;
    }

    bool store(const std::shared_ptr<MessageObject>& m) {
        return service().createOrUpdateMessage(m, context());
    }
    static MessageService& service() { return *MessageService::sharedInstance(); }
    static kit::sql::Database& context() { return ObjectStore::context(); }
};

TEST_F(MessageServiceTest, AStoredIdIsNeverStoredAgainNorChanged) {
    ASSERT_TRUE(store(message(1, "7", "5", "2025-12-12 09:00:00")));
    auto again = message(1, "7", "6", "2025-12-12 09:30:00");
    again->messageContent = "changed";
    EXPECT_FALSE(store(again));
    auto kept = service().selectMessage("7", context());
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->messageContent, "text 7");
    EXPECT_EQ(kept->otherId, "5");
}

TEST_F(MessageServiceTest, DisplayFixUpsForNoticesAndNamelessSenders) {
    auto notice = message(5, "1", "42", "2025-12-12 09:00:00");
    auto nameless = message(1, "2", "9", "2025-12-12 09:00:00");
    nameless->userName = " \t";
    nameless->imgUrl = "";
    store(notice);
    store(nameless);
    EXPECT_EQ(service().selectMessage("1", context())->userName, MessageService::kAssistantName);
    EXPECT_EQ(service().selectMessage("1", context())->otherId, "100");
    EXPECT_EQ(service().selectMessage("2", context())->userName, "某同学");
    EXPECT_EQ(service().selectMessage("2", context())->imgUrl, "nothing");
}

TEST_F(MessageServiceTest, ConversationsGroupByPeerAndKindClassNewestFirst) {
    store(message(4, "1", "100", "2025-12-12 08:00:00"));
    store(message(6, "2", "100", "2025-12-12 08:30:00"));
    store(message(2, "3", "2", "2025-12-12 08:40:00"));
    store(message(101, "4", "7", "2025-12-12 08:50:00"));
    store(message(1, "5", "7", "2025-12-12 09:00:00"));
    store(message(1, "6", "7", "2025-12-12 09:10:00", true));
    const auto list = service().selectMessageByUserId("1", context());
    ASSERT_EQ(list.size(), 3u);
    // The chat with 7 and its comment notices are two conversations; the school notice is none.
    EXPECT_EQ(list[0]->otherId, "7");
    EXPECT_EQ(list[0]->type, "1");
    EXPECT_EQ(list[0]->lastContent, "text 6");
    EXPECT_EQ(list[0]->lastTime, "2025-12-12");
    EXPECT_EQ(list[0]->notSeeMessageCount, 1);
    EXPECT_EQ(list[1]->otherId, "7");
    EXPECT_EQ(list[1]->type, "101");
    EXPECT_EQ(list[2]->otherId, "100");
    EXPECT_EQ(list[2]->type, "4"); // the kind of its oldest row
    ASSERT_EQ(list[2]->notSeeIDList.size(), 2u);
    EXPECT_EQ(list[2]->notSeeIDList[0], "2");
}

// The message centre's summaries are read per conversation from an index; they must say what
// the whole list says, and a conversation opened must hold what the whole list held for it.
TEST_F(MessageServiceTest, ConversationSummariesSayWhatTheWholeListSays) {
    struct Row {
        std::int64_t kind;
        const char* id;
        const char* peer;
        const char* time;
        bool seen;
    };
    const Row rows[] = {
        {6, "1", "100", "2025-12-12 08:00:00", true},  // the system notices' oldest kind: 6
        {4, "2", "100", "2025-12-12 08:00:00", false}, // same time, later key: not the oldest
        {3, "3", "100", "2025-12-12 11:00:00", false},
        {1, "4", "7", "2025-12-12 09:00:00", false},
        {1, "5", "7", "2025-12-12 09:00:00", true}, // ties with 4: the later key is the newest
        {101, "6", "7", "2025-12-12 10:00:00", false},
        {101, "7", "7", "2025-12-12 07:00:00", false},
        {1, "8", "9", "2025-12-12 12:00:00", true},
        {2, "9", "9", "2025-12-12 13:00:00", false}, // a school notice: no conversation
        {1, "10", "", "2025-12-12 14:00:00", false}, // no peer: skipped
        {1, "11", "12", "", false},
        {1, "12", "12", "2025-12-11 23:59:59", false},
    };
    for (const auto& row : rows) {
        auto m = message(row.kind, row.id, row.peer, row.time, row.seen);
        if (row.time[0] == '\0') {
            m->messageTime.reset();
        }
        store(m);
    }
    context().run("INSERT INTO MessageEntity(userId, headType, otherId, messageTime) VALUES('1', 1, '7', "
                  "'2025-12-12 15:00:00')"); // damaged: dropped by both
    signIn("2");
    store(message(1, "20", "7", "2025-12-12 16:00:00"));
    signIn("1");

    const auto summaries = service().selectConversations("1", context());
    const auto whole = service().selectMessageByUserId("1", context());
    ASSERT_EQ(summaries.size(), 5u);
    ASSERT_EQ(summaries.size(), whole.size());
    for (std::size_t i = 0; i < whole.size(); ++i) {
        SCOPED_TRACE(i);
        auto& summary = *summaries[i];
        const auto& full = *whole[i];
        EXPECT_EQ(summary.otherId, full.otherId);
        EXPECT_EQ(summary.type, full.type);
        EXPECT_EQ(summary.userName, full.userName);
        EXPECT_EQ(summary.imageURL, full.imageURL);
        EXPECT_EQ(summary.lastContent, full.lastContent);
        EXPECT_EQ(summary.lastTime, full.lastTime);
        EXPECT_EQ(summary.isSendSuccess, full.isSendSuccess);
        EXPECT_EQ(summary.notSeeMessageCount, full.notSeeMessageCount);
        EXPECT_TRUE(summary.messageObjectList.empty());
        service().loadConversation(summary, context());
        std::vector<std::string> ids;
        std::vector<std::string> wholeIds;
        for (const auto& m : summary.messageObjectList) {
            ids.push_back(*m->messageId);
        }
        for (const auto& m : full.messageObjectList) {
            wholeIds.push_back(*m->messageId);
        }
        EXPECT_EQ(ids, wholeIds);
        EXPECT_EQ(summary.notSeeIDList, full.notSeeIDList);
        EXPECT_EQ(summary.notSeemessageObjectList.size(), full.notSeemessageObjectList.size());
    }
    EXPECT_EQ(summaries[1]->otherId, "100");
    EXPECT_EQ(summaries[1]->type, "6");
    EXPECT_EQ(summaries[1]->notSeeMessageCount, 2);
    EXPECT_EQ(summaries[3]->lastContent, "text 5");
    signOut();
    EXPECT_TRUE(service().selectConversations("1", context()).empty());
}

// The list's unseen counts are kept beside the rows: every change of the rows (stored, seen,
// moved to the assistant, resent, deleted, another owner's) must leave them what the whole list
// counts.
TEST_F(MessageServiceTest, ConversationCountsFollowEveryChangeOfTheRows) {
    auto rowsOf = [](const std::vector<std::shared_ptr<MessageShow>>& shows) {
        std::vector<std::string> out;
        for (const auto& show : shows) {
            out.push_back(show->otherId.value_or("-") + " " + show->type.value_or("-") + " " +
                          std::to_string(show->notSeeMessageCount) + " " + show->userName.value_or("-") +
                          " " + show->imageURL.value_or("-") + " " + show->lastContent.value_or("-") + " " +
                          show->lastTime.value_or("-") + " " + (show->isSendSuccess ? "sent" : "unsent"));
        }
        return out;
    };
    auto counts = [&] { return rowsOf(service().selectConversations("1", context())); };
    auto whole = [&] { return rowsOf(service().selectMessageByUserId("1", context())); };
    const struct {
        const char* name;
        std::function<void()> change;
    } changes[] = {
        {"stored",
         [&] {
             store(message(1, "1", "5", "2025-12-12 08:00:00"));
             store(message(1, "2", "5", "2025-12-12 08:10:00"));
             store(message(101, "3", "5", "2025-12-12 08:20:00"));
             store(message(4, "4", "42", "2025-12-12 08:30:00"));
             store(message(7, "5", "43", "2025-12-12 08:40:00", true));
         }},
        {"seen", [] { service().updateNotSeeMessage({"1"}, context()); }},
        {"seen by kind", [] { service().uploadNoSeeMessageWithType(101, context()); }},
        {"seen with its time", [] { service().updateSeeMessage("2", "2025-12-12 08:10:00", context()); }},
        {"an unseen one more", [&] { store(message(1, "6", "5", "2025-12-12 09:00:00")); }},
        {"moved to the assistant", [] { service().resetSysMessage("1", context()); }},
        {"resent", [] { service().updateNotSendMessage("60", "6", "2025-12-12 09:05:00", context()); }},
        {"a newer one unsent, then its echo came in another way",
         [&] {
             auto unsent = message(1, "61", "5", "2025-12-12 09:30:00", true);
             unsent->isSendSuccess = false;
             store(unsent);
             store(message(1, "62", "5", "2025-12-12 09:31:00", true));
             service().updateNotSendMessage("62", "61", "2025-12-12 09:31:00", context());
         }},
        {"the newest renamed",
         [] {
             context().run("UPDATE MessageEntity SET isLast = 1 WHERE messageId = '62'");
             service().updateHeadImageByOtherId("5", "face.png", "new name", context());
         }},
        {"an older one stored late, and one without a time",
         [&] {
             store(message(1, "63", "5", "2025-12-12 07:00:00"));
             auto timeless = message(1, "64", "5", "");
             timeless->messageTime.reset();
             store(timeless);
         }},
        {"the oldest system notice's kind changes hands",
         [&] {
             store(message(3, "65", "100", "2025-12-12 06:00:00"));
             context().run("DELETE FROM MessageEntity WHERE messageId = '65'");
         }},
        {"another owner's",
         [&] {
             signIn("2");
             store(message(1, "7", "5", "2025-12-12 10:00:00"));
             signIn("1");
         }},
        {"a comment conversation deleted", [] { service().deleteMessages("5", context(), 101); }},
        {"damaged",
         [] {
             context().run("INSERT INTO MessageEntity(userId, headType, otherId, isSeeMessage) "
                           "VALUES('1', 1, '5', 0)");
         }},
        {"the chat deleted", [] { service().deleteMessages("5", context()); }},
    };
    for (const auto& step : changes) {
        SCOPED_TRACE(step.name);
        step.change();
        const auto read = counts();
        EXPECT_EQ(read, whole());
    }
    EXPECT_EQ(counts().size(), 1u) << "the assistant's notices are left";
}

// A store file written before the owner's and the conversations' indexes existed keeps every row
// when the app opens it, gains both indexes, and answers from them as from a fresh store.
TEST_F(MessageServiceTest, AStoreFileWithoutTheNewerIndexesKeepsItsRowsAndGainsThem) {
    ObjectStore::reset();
    {
        const auto file = ObjectStore::storePath(ObjectStore::kCurrentStore);
        std::filesystem::create_directories(file.parent_path());
        kit::sql::Database old;
        ASSERT_TRUE(old.open(file));
        ASSERT_TRUE(old.exec("CREATE TABLE MessageEntity(headType INTEGER, title TEXT, imgUrl TEXT, "
                             "isSeeMessage INTEGER, isSelf INTEGER, isLast INTEGER, messageContent TEXT, "
                             "messageId TEXT, messageTime TEXT, messageDate TEXT, userId TEXT NOT NULL, "
                             "userName TEXT, otherId TEXT, isSendSuccess INTEGER, typeId TEXT);"
                             "CREATE UNIQUE INDEX MessageEntityOwnerId ON MessageEntity(userId, messageId);"
                             "CREATE INDEX MessageEntityChat ON MessageEntity(userId, otherId, messageTime);"
                             "INSERT INTO MessageEntity(headType, messageId, otherId, messageTime, userId, "
                             "isSeeMessage) VALUES(1, 'a', '5', '2025-12-12 08:00:00', '1', 0), "
                             "(1, 'b', '5', '2025-12-12 09:00:00', '1', 1), "
                             "(1, 'c', '6', '2025-12-12 10:00:00', '2', 0);")
                        .ok());
        old.close();
    }
    std::int64_t next = 0;
    const auto page = service().selectMessageByUserId("1", 1, 0, &next, context());
    ASSERT_EQ(page.size(), 1u);
    EXPECT_EQ(page[0]->messageId, "b");
    const auto rest = service().selectMessageByUserId("1", 5, next, &next, context());
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(rest[0]->messageId, "a");
    const auto conversations = service().selectConversations("1", context());
    ASSERT_EQ(conversations.size(), 1u);
    EXPECT_EQ(conversations[0]->notSeeMessageCount, 1);
    // The other user's row is kept too: nothing of the old file is lost.
    auto rows = context().prepare("SELECT COUNT(*) FROM MessageEntity");
    ASSERT_EQ(rows.step(), kit::sql::Step::Row);
    EXPECT_EQ(rows.integer(0), 3);
    auto indexes = context().prepare("SELECT name FROM sqlite_master WHERE type = 'index' AND "
                                     "tbl_name = 'MessageEntity' AND name IN ('MessageEntityOwner', "
                                     "'MessageEntityConversation')");
    int found = 0;
    while (indexes.step() == kit::sql::Step::Row) {
        ++found;
    }
    EXPECT_EQ(found, 2);
    EXPECT_FALSE(std::filesystem::exists(ObjectStore::storePath("Pellak3.unusable")));
}

// A store whose conversation summary held only counts (written before the summary kept each
// conversation's newest message) is made anew from its rows when opened: the list says what the
// whole list says, and the messages stored after it are summed up too.
TEST_F(MessageServiceTest, AStoreWithTheCountsOnlySummaryIsUpgradedFromItsRows) {
    ObjectStore::reset();
    {
        const auto file = ObjectStore::storePath(ObjectStore::kCurrentStore);
        std::filesystem::create_directories(file.parent_path());
        kit::sql::Database old;
        ASSERT_TRUE(old.open(file));
        ASSERT_TRUE(
            old.exec("CREATE TABLE MessageEntity(headType INTEGER, title TEXT, imgUrl TEXT, isSeeMessage "
                     "INTEGER, "
                     "isSelf INTEGER, isLast INTEGER, messageContent TEXT, messageId TEXT, messageTime TEXT, "
                     "messageDate TEXT, userId TEXT NOT NULL, userName TEXT, otherId TEXT, isSendSuccess "
                     "INTEGER, "
                     "typeId TEXT);"
                     "CREATE UNIQUE INDEX MessageEntityOwnerId ON MessageEntity(userId, messageId);"
                     "CREATE TABLE MessageConversation(userId TEXT NOT NULL, otherId TEXT NOT NULL, headType "
                     "INTEGER NOT NULL, unseen INTEGER NOT NULL, total INTEGER NOT NULL, PRIMARY KEY(userId, "
                     "otherId, headType)) WITHOUT ROWID;"
                     "CREATE TRIGGER MessageConversationAdd AFTER INSERT ON MessageEntity BEGIN INSERT INTO "
                     "MessageConversation SELECT NEW.userId, NEW.otherId, NEW.headType, NEW.isSeeMessage IS "
                     "0, 1 "
                     "WHERE NEW.otherId > '' AND NEW.headType IN (1, 3, 4, 5, 6, 7, 8, 101) ON CONFLICT DO "
                     "UPDATE "
                     "SET unseen = unseen + excluded.unseen, total = total + 1; END;"
                     "INSERT INTO MessageEntity(headType, messageId, otherId, messageTime, messageDate, "
                     "messageContent, userName, userId, isSeeMessage, isSendSuccess) VALUES"
                     "(1, 'a', '5', '2025-12-12 08:00:00', '2025-12-12', 'first', 'Wen', '1', 0, 1),"
                     "(1, 'b', '5', '2025-12-12 09:00:00', '2025-12-12', 'second', 'Wen', '1', 1, 0),"
                     "(7, 'c', '100', '2025-12-11 09:00:00', '2025-12-11', 'notice', 'x', '1', 0, 1),"
                     "(4, 'd', '100', '2025-12-12 10:00:00', '2025-12-12', 'later notice', 'x', '1', 0, 1),"
                     "(1, 'e', '6', '2025-12-12 11:00:00', '2025-12-12', 'theirs', 'Li', '2', 0, 1);")
                .ok());
        old.close();
    }
    auto summed = [] {
        std::vector<std::string> out;
        for (const auto& show : service().selectConversations("1", context())) {
            out.push_back(show->otherId.value_or("-") + " " + show->type.value_or("-") + " " +
                          std::to_string(show->notSeeMessageCount) + " " + show->lastContent.value_or("-") +
                          " " + (show->isSendSuccess ? "sent" : "unsent"));
        }
        return out;
    };
    EXPECT_EQ(summed(), (std::vector<std::string>{"100 7 2 later notice sent", "5 1 1 second unsent"}));
    store(message(1, "f", "5", "2025-12-12 12:00:00"));
    EXPECT_EQ(summed(), (std::vector<std::string>{"5 1 2 text f unsent", "100 7 2 later notice sent"}));
    auto rows = context().prepare("SELECT COUNT(*) FROM MessageEntity");
    ASSERT_EQ(rows.step(), kit::sql::Step::Row);
    EXPECT_EQ(rows.integer(0), 6) << "every row of the old file is kept";
    rows.reset();
    // A summary in the current form is kept as it stands when the store is opened again: made
    // anew, it would cost every launch a pass over the messages. (Its count is marked to tell.)
    context().run("UPDATE MessageConversation SET unseen = 99 WHERE otherId = '5'");
    kit::sql::Database again;
    ASSERT_TRUE(again.open(ObjectStore::storePath(ObjectStore::kCurrentStore)));
    const auto reopened = service().selectConversations("1", again);
    ASSERT_EQ(reopened.size(), 2u);
    EXPECT_EQ(reopened[0]->notSeeMessageCount, 99);
}

TEST_F(MessageServiceTest, UnreadCountsTakeOnlyTheOwnersUnseenRowsOfTheKinds) {
    store(message(1, "1", "5", "2025-12-12 08:00:00"));
    store(message(8, "2", "100", "2025-12-12 08:00:00"));
    store(message(101, "3", "6", "2025-12-12 08:00:00"));
    store(message(1, "4", "5", "2025-12-12 08:00:00", true));
    store(message(2, "5", "2", "2025-12-12 08:00:00"));
    EXPECT_EQ(service().getNotSendMessages({1, 3, 4, 5, 6, 7}, context()), 1);
    EXPECT_EQ(service().getNotSendMessages({1, 3, 4, 5, 6, 7, 8, 101}, context()), 3);
    EXPECT_EQ(service().getNotSendMessage(2, context()), 1);
    signIn("2");
    EXPECT_EQ(service().getNotSendMessages({1, 3, 4, 5, 6, 7, 8, 101}, context()), 0);
}

TEST_F(MessageServiceTest, EachAccountKeepsItsOwnRowsAndNobodySignedInSeesNothing) {
    store(message(1, "9", "2", "2025-12-12 08:00:00"));
    signIn("2");
    // The same server message can be kept by the other side of the chat on this device.
    EXPECT_TRUE(store(message(1, "9", "1", "2025-12-12 08:00:00")));
    EXPECT_EQ(service().selectMessageByUserId("2", context()).size(), 1u);
    EXPECT_TRUE(service().selectMessageByUserId("1", context()).empty());
    signOut();
    EXPECT_FALSE(store(message(1, "10", "1", "2025-12-12 08:00:00")));
    EXPECT_TRUE(service().selectMessageByOtherId("1", context())->messageObjectList.empty());
    EXPECT_EQ(service().getNotSendMessages({1}, context()), 0);
    EXPECT_FALSE(service().selectIsMessage("9", context()));
}

TEST_F(MessageServiceTest, ChatOfAPeerOldestFirstAndTheFeedbackPeerWhenEmpty) {
    store(message(1, "2", "5", "2025-12-12 09:00:00"));
    store(message(1, "1", "5", "2025-12-12 08:00:00", true));
    store(message(101, "3", "5", "2025-12-12 10:00:00"));
    const auto chat = service().selectMessageByOtherId("5", context());
    ASSERT_EQ(chat->messageObjectList.size(), 2u);
    EXPECT_EQ(chat->messageObjectList[0]->messageId, "1");
    EXPECT_EQ(chat->notSeeIDList, std::vector<std::string>{"2"});
    EXPECT_EQ(chat->userName, "peer 5");
    const auto feedback = service().selectMessageByOtherId("0", context());
    EXPECT_EQ(feedback->userName, "Quolpip");
    EXPECT_EQ(feedback->imageURL, "system_remand");
    const auto stranger = service().selectMessageByOtherId("9", context());
    EXPECT_EQ(stranger->otherId, "9");
    EXPECT_FALSE(stranger->userName);
}

TEST_F(MessageServiceTest, ADamagedRowIsDroppedAndTheScanGoesOn) {
    store(message(1, "1", "5", "2025-12-12 08:00:00"));
    store(message(1, "3", "6", "2025-12-12 06:00:00"));
    context().run("INSERT INTO MessageEntity(userId, headType, otherId, messageTime) VALUES('1', 1, '7', "
                  "'2025-12-12 07:00:00')");
    const auto list = service().selectMessageByUserId("1", context());
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1]->otherId, "6");
    auto left = context().prepare("SELECT COUNT(*) FROM MessageEntity WHERE messageId IS NULL");
    ASSERT_EQ(left.step(), kit::sql::Step::Row);
    EXPECT_EQ(left.integer(0), 0);
}

TEST_F(MessageServiceTest, HostileTextIsStoredAsItStands) {
    const std::string hostile = "x' OR '1'='1'; DROP TABLE MessageEntity; --";
    auto m = message(1, hostile, hostile, "2025-12-12 08:00:00");
    m->messageContent = std::string("a\0b", 3) + "🎉 مرحبا" + std::string(10000, 'z');
    ASSERT_TRUE(store(m));
    auto kept = service().selectMessage(hostile, context());
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->messageContent, m->messageContent);
    EXPECT_EQ(service().selectMessageByOtherId(hostile, context())->messageObjectList.size(), 1u);
    service().updateNotSeeMessage({hostile}, context());
    EXPECT_TRUE(service().selectMessage(hostile, context())->isSeeMessage);
}

TEST_F(MessageServiceTest, RowsWithoutServerIdGetUniqueLocalIds) {
    auto first = message(1, "", "5", "2025-12-12 08:00:00");
    auto second = message(1, "", "5", "2025-12-12 08:00:00");
    second->messageId.reset();
    EXPECT_TRUE(store(first));
    EXPECT_TRUE(store(second));
    EXPECT_NE(first->messageId, second->messageId);
    EXPECT_EQ(service().selectMessageByOtherId("5", context())->messageObjectList.size(), 2u);
}

TEST_F(MessageServiceTest, AResentMessageTakesTheServersIdAndTime) {
    auto unsent = message(1, MessageService::localMessageId(), "5", "2025-12-12 08:00:00", true);
    unsent->isSendSuccess = false;
    store(unsent);
    service().updateNotSendMessage("812", *unsent->messageId, "2025-12-12 08:05:00", context());
    auto sent = service().selectMessage("812", context());
    ASSERT_TRUE(sent);
    EXPECT_TRUE(sent->isSendSuccess);
    EXPECT_EQ(sent->messageDate, "2025-12-12");
    EXPECT_FALSE(service().selectIsMessage(*unsent->messageId, context()));
}

TEST_F(MessageServiceTest, TheSendEchoIsStoredOnceAndAnnounced) {
    int posts = 0;
    auto token = kit::NotificationCenter::defaultCenter().addObserver(
        "messageMainController", nullptr, [&](const kit::Notification&) { ++posts; });
    store(message(1, "1", "5", "2025-12-12 08:00:00"));
    service().updateLastMessage("5", context());
    kit::Dictionary echo{
        {"content", kit::Value("hi")},      {"otherId", kit::Value("5")},
        {"messageId", kit::Value("812")},   {"createTime", kit::Value("2016-03-01 10:20:30")},
        {"fromUserName", kit::Value("Bo")}, {"fromUserHeadPic", kit::Value(kit::Dictionary())}};
    auto echoed = service().sendMessage(echo, context());
    EXPECT_EQ(echoed->messageDate, "2016-03-01");
    auto kept = service().selectMessage("812", context());
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->isSelf && kept->isSeeMessage && kept->isLast && kept->isSendSuccess);
    EXPECT_EQ(kept->imgUrl, "nothing");
    EXPECT_FALSE(service().selectMessage("1", context())->isLast);
    echo.set("createTime", kit::Value("short"));
    service().sendMessage(echo, context());
    EXPECT_EQ(posts, 2);
    kit::NotificationCenter::defaultCenter().removeObserver(token);
}

TEST_F(MessageServiceTest, DeletingACommentConversationKeepsThePrivateChat) {
    store(message(1, "1", "5", "2025-12-12 08:00:00"));
    store(message(101, "2", "5", "2025-12-12 08:10:00"));
    service().deleteMessages("5", context(), 101);
    EXPECT_TRUE(service().selectIsMessage("1", context()));
    EXPECT_FALSE(service().selectIsMessage("2", context()));
    service().deleteMessages("5", context());
    EXPECT_FALSE(service().selectIsMessage("1", context()));
}

TEST_F(MessageServiceTest, PagesFollowTheStoreKey) {
    for (int i = 0; i < 25; ++i) {
        store(message(1, std::to_string(i), "5",
                      "2025-12-12 08:00:" + std::string(i < 10 ? "0" : "") + std::to_string(i)));
    }
    std::int64_t next = 0;
    std::vector<std::string> seen;
    for (int page = 0; page < 3; ++page) {
        for (const auto& m : service().selectMessageByUserId("1", 10, next, &next, context())) {
            seen.push_back(*m->messageId);
        }
    }
    ASSERT_EQ(seen.size(), 25u);
    EXPECT_EQ(seen.front(), "24");
    EXPECT_EQ(seen.back(), "0");
    const auto newest = service().selectChatPage("5", 5, 0, context());
    ASSERT_EQ(newest.size(), 5u);
    EXPECT_EQ(newest.front()->messageId, "20");
    EXPECT_EQ(newest.back()->messageId, "24");
}

// A message stored after a later one (a late echo, a resend) has the greater key and the earlier
// time: paging back from a message must follow the chat's order, time then key, and skip none.
TEST_F(MessageServiceTest, ChatPagesFollowTheChatsOrderWhereKeysAndTimesDiffer) {
    struct Row {
        const char* id;
        const char* time; // empty: no time
    };
    const Row rows[] = {
        {"a", "2025-12-12 10:00:00"}, {"b", "2025-12-12 12:00:00"}, {"c", "2025-12-12 09:00:00"},
        {"d", "2025-12-12 11:00:00"}, {"e", "2025-12-12 10:00:00"}, {"f", ""},
        {"g", "2025-12-12 08:00:00"},
    };
    for (const auto& row : rows) {
        auto m = message(1, row.id, "5", row.time);
        if (row.time[0] == '\0') {
            m->messageTime.reset();
        }
        store(m);
    }
    store(message(101, "h", "5", "2025-12-12 09:30:00")); // another kind: not in the chat
    auto keyOf = [](const std::string& id) {
        auto query = context().prepare("SELECT rowid FROM MessageEntity WHERE messageId = ?");
        query.bindAll({kit::Value(id)});
        return query.step() == kit::sql::Step::Row ? query.integer(0) : 0;
    };
    // Newest first: times descending, ties by key, the message without a time last.
    const std::vector<std::string> expected = {"b", "d", "e", "a", "c", "g", "f"};
    for (const int size : {1, 2, 3, 7}) {
        std::vector<std::string> walked;
        std::int64_t before = 0;
        for (int page = 0; page < 10; ++page) {
            const auto messages = service().selectChatPage("5", size, before, context());
            if (messages.empty()) {
                break;
            }
            // Oldest first within a page.
            for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
                walked.push_back(*(*it)->messageId);
            }
            before = keyOf(*messages.front()->messageId);
        }
        EXPECT_EQ(walked, expected) << "pages of " << size;
    }
}

TEST_F(MessageServiceTest, SeenMarksAndTheNewestSchoolNotice) {
    store(message(2, "1", "2", "2025-12-11 08:00:00"));
    store(message(2, "2", "2", "2025-12-12 08:00:00"));
    store(message(101, "3", "6", "2025-12-12 08:00:00"));
    auto newest = service().selectLastNotificationByUserId("1", context());
    ASSERT_EQ(newest.size(), 1u);
    EXPECT_EQ(newest[0]->messageId, "2");
    service().updateSchoolMessages(2, std::string("2"), context());
    EXPECT_EQ(service().selectNotSendMessage("1", 2, context()), std::vector<std::string>{"1"});
    service().uploadNoSeeMessageWithType(101, context());
    EXPECT_EQ(service().getNotSendMessage(101, context()), 0);
    service().updateSeeMessage("1", "2025-12-11 08:00:00", context());
    EXPECT_EQ(service().getNotSendMessage(2, context()), 0);
}

} // namespace
} // namespace pellak
