/*
 * Keeps the signed-in user's messages in one SQL table and answers the queries of the message
 * list, the chats and the notices. Writes go to MessageEntity alone; triggers built from the SQL
 * text in the first half carry each relevant change into MessageConversation, from which
 * selectConversations reads the list. The public methods take the owner from the user defaults and
 * call ensureTable before they touch the store, which creates the tables once per store and
 * rebuilds an outdated summary. Row queries go through scan, which also removes rows without a
 * message id.
 */
#include "messages/MessageService.h"

#include "CoreLib/String+Formatter.h"
#include "Entity/MessageObject.h"
#include "Entity/MessageShow.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/SharedInstance.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/Uuid.h"
#include "kit/store/Database.h"
#include "store/ObjectStore.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <tuple>

namespace pellak {

namespace {

using kit::sql::Database;
using kit::sql::Statement;
using kit::sql::Step;

// The order is a contract with readRow and scan, which read by position: rowid is column 0,
// messageId column 8, typeId column 15. Add a new column at the end, or renumber the reads.
constexpr const char* kColumns =
    "rowid, headType, title, imgUrl, isSeeMessage, isSelf, isLast, messageContent, messageId, messageTime, "
    "messageDate, userId, userName, otherId, isSendSuccess, typeId";

// The message centre's list reads one row a conversation (owner, peer, kind) from a summary the
// store keeps beside the messages: its rows and unseen rows, its newest message's fields and its
// oldest message's place. Triggers keep it through every insert, change and delete of the
// messages, so the list costs the same however many messages the store holds. When a message
// that was a conversation's newest or oldest goes or changes, the next one is found by a seek
// into the conversation index, seen and unseen parts apart.

// Whether `row` (OLD or NEW) is a message of a listed conversation.
std::string listed(const std::string& row) {
    // The comparison with '' drops an empty peer and a NULL one alike, since NULL > '' is not
    // true. Head type 2 is missing, so school notices get no conversation. listedKind and the
    // query in selectMessageByUserId repeat this set of kinds; change them together.
    return row + ".otherId > '' AND " + row + ".headType IN (1, 3, 4, 5, 6, 7, 8, 101)";
}

// The summary row of `row`'s conversation.
std::string summaryOf(const std::string& row) {
    // These three columns are the summary's primary key, so the condition matches one summary row
    // at most.
    return "userId = " + row + ".userId AND otherId = " + row + ".otherId AND headType = " + row +
           ".headType";
}

// The key of the newest (DESC) or oldest (ASC) message of `row`'s conversation, in the chat's
// order (time, then key; a message without a time before every other): one seek into each part
// of the conversation index.
std::string seek(const std::string& row, const std::string& order) {
    // The conversation index has isSeeMessage ahead of messageTime, so its entries are in time
    // order only within the seen or the unseen part. One query over both parts would have to sort
    // the whole conversation. Instead each part gives its first row, and the outer query picks
    // between at most two candidates. SQLite sorts NULL below any text, which puts a message
    // without a time last for DESC and first for ASC.
    std::string part[2];
    for (int seen = 0; seen < 2; ++seen) {
        part[seen] =
            "SELECT * FROM (SELECT rowid AS k, messageTime AS t FROM MessageEntity WHERE userId = " + row +
            ".userId AND otherId = " + row + ".otherId AND headType = " + row +
            ".headType AND isSeeMessage = " + std::to_string(seen) + " ORDER BY t " + order + ", k " + order +
            " LIMIT 1)";
    }
    return "(SELECT k FROM (" + part[0] + " UNION ALL " + part[1] + ") ORDER BY t " + order + ", k " + order +
           " LIMIT 1)";
}

// The SELECT lists in removeFromSummary and ensureSummary and the value lists in addToSummary
// follow this order. A column moved here alone would put values in the wrong fields.
constexpr const char* kShownColumns =
    "newestTime, userName, imgUrl, messageContent, messageDate, isSendSuccess";

// The statements that take `row` out of its conversation's summary (the row is gone, or has
// changed: the table holds its new form already).
std::string removeFromSummary(const std::string& row) {
    // Four statements whose order matters. The counts go down first: 3 unseen of 5 becomes 2 of 4
    // when an unseen row goes. A conversation that reaches a total of 0 is then deleted, so the
    // two later updates find nothing to fill in. Otherwise they seek a new newest or oldest
    // message, but only if the row held that place. After an update the seek may find the same row
    // again and so picks up its changed name, text or time.
    return "UPDATE MessageConversation SET unseen = unseen - (" + row +
           ".isSeeMessage IS 0), total = total - 1 WHERE " + summaryOf(row) + " AND " + listed(row) +
           "; DELETE FROM MessageConversation WHERE " + summaryOf(row) +
           " AND total <= 0; UPDATE MessageConversation SET (newestKey, " + kShownColumns +
           ") = (SELECT rowid, messageTime, userName, imgUrl, messageContent, messageDate, isSendSuccess "
           "FROM "
           "MessageEntity WHERE rowid = " +
           seek(row, "DESC") + ") WHERE " + summaryOf(row) + " AND newestKey = " + row +
           ".rowid; UPDATE MessageConversation SET (oldestKey, oldestTime) = (SELECT rowid, messageTime FROM "
           "MessageEntity WHERE rowid = " +
           seek(row, "ASC") + ") WHERE " + summaryOf(row) + " AND oldestKey = " + row + ".rowid;";
}

// The statements that count `row` in its conversation's summary, and make it the newest or the
// oldest where it comes after or before them.
std::string addToSummary(const std::string& row) {
    // The first message of a conversation inserts a summary row in which it is both newest and
    // oldest; a later one conflicts on the primary key and only adds to the counts. The WHERE also
    // keeps SQLite from reading ON CONFLICT as a join condition of the SELECT.
    const std::string time = row + ".messageTime";
    const std::string key = row + ".rowid";
    // A comparison with NULL is never true, so the times need three cases: a timed message beats a
    // newest one without a time, equal times (or two missing ones) are decided by the key, and
    // otherwise the later time wins. With newest (10:00, key 7), a row (10:00, key 9) replaces it,
    // while (09:00, key 12) does not. The oldest place mirrors this.
    return "INSERT INTO MessageConversation(userId, otherId, headType, unseen, total, newestKey, " +
           std::string(kShownColumns) + ", oldestKey, oldestTime) SELECT " + row + ".userId, " + row +
           ".otherId, " + row + ".headType, " + row + ".isSeeMessage IS 0, 1, " + key + ", " + time + ", " +
           row + ".userName, " + row + ".imgUrl, " + row + ".messageContent, " + row + ".messageDate, " +
           row + ".isSendSuccess, " + key + ", " + time + " WHERE " + listed(row) +
           " ON CONFLICT DO UPDATE SET unseen = unseen + excluded.unseen, total = total + 1; "
           "UPDATE MessageConversation SET (newestKey, " +
           kShownColumns + ") = (" + key + ", " + time + ", " + row + ".userName, " + row + ".imgUrl, " +
           row + ".messageContent, " + row + ".messageDate, " + row + ".isSendSuccess) WHERE " +
           summaryOf(row) + " AND ((" + time + " IS NOT NULL AND newestTime IS NULL) OR (" + time +
           " IS newestTime AND " + key + " > newestKey) OR " + time +
           " > newestTime); "
           "UPDATE MessageConversation SET (oldestKey, oldestTime) = (" +
           key + ", " + time + ") WHERE " + summaryOf(row) + " AND ((" + time +
           " IS NULL AND oldestTime IS NOT NULL) OR (" + time + " IS oldestTime AND " + key +
           " < oldestKey) OR " + time + " < oldestTime);";
}

// The summary's table and triggers, each as sqlite_master keeps its text.
std::vector<std::pair<std::string, std::string>> summarySchema() {
    // ensureSummary compares these texts with the stored ones character by character, so even a
    // changed space makes existing stores rebuild their summary. IF NOT EXISTS must stay out:
    // SQLite drops it from the text it keeps, and the comparison would fail each time. The table
    // comes first because the statements run in this order.
    return {
        {"MessageConversation",
         "CREATE TABLE MessageConversation(userId TEXT NOT NULL, otherId TEXT NOT NULL, headType INTEGER NOT "
         "NULL, unseen INTEGER NOT NULL, total INTEGER NOT NULL, newestKey INTEGER, newestTime TEXT, "
         "userName "
         "TEXT, imgUrl TEXT, messageContent TEXT, messageDate TEXT, isSendSuccess INTEGER, oldestKey "
         "INTEGER, "
         "oldestTime TEXT, PRIMARY KEY(userId, otherId, headType)) WITHOUT ROWID"},
        {"MessageConversationAdd",
         "CREATE TRIGGER MessageConversationAdd AFTER INSERT ON MessageEntity BEGIN " + addToSummary("NEW") +
             " END"},
        {"MessageConversationRemove",
         "CREATE TRIGGER MessageConversationRemove AFTER DELETE ON MessageEntity BEGIN " +
             removeFromSummary("OLD") + " END"},
        // isLast alone (set on every push) is no change of the summary.
        {"MessageConversationChange",
         "CREATE TRIGGER MessageConversationChange AFTER UPDATE OF userId, otherId, headType, isSeeMessage, "
         "messageId, messageTime, userName, imgUrl, messageContent, messageDate, isSendSuccess ON "
         "MessageEntity BEGIN " +
             removeFromSummary("OLD") + " " + addToSummary("NEW") + " END"},
    };
}

// A store whose summary is missing or of an earlier form (written before) gets it made anew from
// its rows, in one transaction; nothing of the messages changes.
void ensureSummary(Database& context) {
    // Counts how many of the four objects exist with exactly the expected text. If three triggers
    // match but the table's text differs, the count is 3 and all four are made anew, since
    // triggers and table depend on each other's columns.
    const auto schema = summarySchema();
    std::size_t same = 0;
    auto present =
        context.prepare("SELECT name, sql FROM sqlite_master WHERE name IN ('MessageConversation', "
                        "'MessageConversationAdd', 'MessageConversationRemove', "
                        "'MessageConversationChange')");
    while (present.step() == Step::Row) {
        const std::string name = present.text(0);
        const auto sql = present.optionalText(1);
        same += std::any_of(schema.begin(), schema.end(),
                            [&](const auto& item) { return item.first == name && sql == item.second; });
    }
    // Ends the read of sqlite_master before the drops, because SQLite refuses to drop a table
    // while a read on the same connection is open.
    present.reset();
    if (same == schema.size()) {
        return;
    }
    // Dropping, creating and filling belong together: a reader must not find an empty summary
    // beside a full message table. The commit comes only if the whole script succeeded.
    kit::sql::Transaction transaction(context);
    std::string sql =
        "DROP TRIGGER IF EXISTS MessageConversationAdd; DROP TRIGGER IF EXISTS MessageConversationRemove; "
        "DROP TRIGGER IF EXISTS MessageConversationChange; DROP TABLE IF EXISTS MessageConversation;";
    for (const auto& [name, create] : schema) {
        sql += create + ";";
    }
    // Fills the summary in three dependent steps. The grouped counts create the rows, the seeks
    // then find the newest and oldest keys, and the last update copies the shown fields from the
    // messages those keys name. The alias c can stand in for OLD or NEW in seek because the
    // summary has the same three key columns. The new triggers stay quiet, as nothing is written
    // to MessageEntity.
    sql +=
        "INSERT INTO MessageConversation(userId, otherId, headType, unseen, total) SELECT userId, otherId, "
        "headType, SUM(isSeeMessage IS 0), COUNT(*) FROM MessageEntity WHERE " +
        listed("MessageEntity") +
        " GROUP BY userId, otherId, headType; "
        "UPDATE MessageConversation AS c SET newestKey = " +
        seek("c", "DESC") + ", oldestKey = " + seek("c", "ASC") + "; UPDATE MessageConversation SET (" +
        kShownColumns +
        ") = (SELECT messageTime, userName, imgUrl, messageContent, messageDate, isSendSuccess FROM "
        "MessageEntity WHERE rowid = newestKey), oldestTime = (SELECT messageTime FROM MessageEntity WHERE "
        "rowid = oldestKey);";
    if (context.exec(sql).ok()) {
        transaction.commit();
    }
}

void ensureTable(Database& context) {
    // Checked once per open store file, and again once a store was set aside for a fresh one.
    static std::set<std::tuple<const void*, std::string, std::uint64_t>> made;
    // An address can be used again for another Database, so the path is part of the key. The
    // generation makes the key miss after a store was set aside, although address and path are
    // unchanged.
    const auto store = std::make_tuple(static_cast<const void*>(&context), context.path().string(),
                                       ObjectStore::generation());
    if (made.contains(store)) {
        return;
    }
    // Rows are keyed by their owner first: every query names the owner.
    if (!ObjectStore::ensureTable(
            context, "MessageEntity",
            "headType INTEGER, title TEXT, imgUrl TEXT, isSeeMessage INTEGER, isSelf INTEGER, "
            "isLast INTEGER, messageContent TEXT, messageId TEXT, messageTime TEXT, "
            "messageDate TEXT, userId TEXT NOT NULL, userName TEXT, otherId TEXT, "
            "isSendSuccess INTEGER, typeId TEXT",
            "CREATE UNIQUE INDEX IF NOT EXISTS MessageEntityOwnerId ON MessageEntity(userId, messageId);"
            "CREATE INDEX IF NOT EXISTS MessageEntityChat ON MessageEntity(userId, otherId, messageTime);"
            "CREATE INDEX IF NOT EXISTS MessageEntityTime ON MessageEntity(userId, messageTime);"
            "CREATE INDEX IF NOT EXISTS MessageEntityUnseen ON MessageEntity(userId, isSeeMessage, headType);"
            // An owner's rows in key order, the pages' order (an index's entries end with the key).
            "CREATE INDEX IF NOT EXISTS MessageEntityOwner ON MessageEntity(userId);"
            // Conversations: each peer and kind, its seen and unseen rows apart, each part by time.
            "CREATE INDEX IF NOT EXISTS MessageEntityConversation ON "
            "MessageEntity(userId, otherId, headType, isSeeMessage, messageTime);")) {
        // Nothing is recorded here, so the next call tries again. The summary is skipped too, as
        // its triggers need the message table.
        return;
    }
    // Runs after the message table and its indexes exist: the triggers are attached to that table,
    // and the seeks that fill the summary rely on the conversation index.
    ensureSummary(context);
    // The check may have set the store aside: the fresh one counts.
    made.insert({&context, context.path().string(), ObjectStore::generation()});
}

// Keeps a missing field apart from an empty one: no value gives an empty kit::Value, not a text of
// length 0.
kit::Value text(const std::optional<std::string>& value) {
    return value ? kit::Value(*value) : kit::Value();
}

// The first ten characters of a time text (its day), cut on a character boundary.
std::string dayOf(const std::string& time) {
    // "2016-03-05 09:10:00" gives "2016-03-05", the form stored as messageDate and shown as a
    // conversation's last time.
    return kit::text::substr16(time, 0, 10);
}

// A row as a message; nothing for a damaged row (no message id).
std::shared_ptr<MessageObject> readRow(const Statement& row) {
    // Positions are those of kColumns. The rowid in column 0 has no field in the message, so scan
    // returns it beside the object for the paging queries.
    if (row.isNull(8)) {
        return nullptr;
    }
    auto message = MessageObject::create();
    message->headType = row.integer(1);
    message->title = row.optionalText(2);
    message->imgUrl = row.optionalText(3);
    message->isSeeMessage = row.integer(4) != 0;
    message->isSelf = row.integer(5) != 0;
    message->isLast = row.integer(6) != 0;
    message->messageContent = row.optionalText(7);
    message->messageId = row.optionalText(8);
    message->messageTime = row.optionalText(9);
    message->messageDate = row.optionalText(10);
    message->userId = row.optionalText(11);
    message->userName = row.optionalText(12);
    message->otherId = row.optionalText(13);
    message->isSendSuccess = row.integer(14) != 0;
    message->typeId = row.optionalText(15);
    return message;
}

// Runs a query of whole rows; damaged rows are collected for removal and skipped.
std::vector<std::pair<std::int64_t, std::shared_ptr<MessageObject>>>
scan(Database& context, const std::string& where, const std::vector<kit::Value>& values) {
    // The `where` text may also carry ORDER BY and LIMIT, and `values` must follow the order of
    // its question marks. Callers build that text from constants and pass ids and times as bound
    // values only.
    std::vector<std::pair<std::int64_t, std::shared_ptr<MessageObject>>> rows;
    std::vector<std::int64_t> damaged;
    auto query = context.prepare(std::string("SELECT ") + kColumns + " FROM MessageEntity WHERE " + where);
    query.bindAll(values);
    while (query.step() == Step::Row) {
        if (auto message = readRow(query)) {
            rows.emplace_back(query.integer(0), std::move(message));
        } else {
            damaged.push_back(query.integer(0));
        }
    }
    // Deleting waits until the reading loop is over, so the table doesn't change under the running
    // query. A damaged row still used up a place under a LIMIT: a page of 20 with one such row
    // returns 19 messages.
    for (const auto key : damaged) {
        context.run("DELETE FROM MessageEntity WHERE rowid = ?", {kit::Value(key)});
    }
    return rows;
}

// A failed query gives 0, which callers can't tell from a count of no rows. Damaged rows are
// counted unless the condition excludes them.
std::int64_t count(Database& context, const std::string& where, const std::vector<kit::Value>& values) {
    auto query = context.prepare("SELECT COUNT(*) FROM MessageEntity WHERE " + where);
    query.bindAll(values);
    return query.step() == Step::Row ? query.integer(0) : 0;
}

// The kind class a conversation is grouped by: chat and the feedback chat, system notices, comment
// notices, anything else.
int kindClass(std::int64_t headType) {
    // Head types 3 to 8 give 1, 101 gives 2 and the rest 0. The class is half of a conversation's
    // key, so a peer with both chat messages and comment notices gets two rows in the list.
    if (MessageService::isSystemKind(headType)) {
        return 1;
    }
    return headType == 101 ? 2 : 0;
}

// The head types of a kind class, as the SQL condition on headType.
const char* classCondition(int kind) {
    // Class 0 is narrower here than in kindClass: only head type 1 is loaded as a chat, although a
    // type such as 2 also falls into class 0 there.
    switch (kind) {
    case 1:
        return "headType BETWEEN 3 AND 8";
    case 2:
        return "headType = 101";
    default:
        return "headType = 1";
    }
}

// Whether a head type is one the message centre lists.
bool listedKind(std::int64_t headType) {
    // Must name the same kinds as the SQL in listed.
    return headType == 1 || headType == 101 || MessageService::isSystemKind(headType);
}

// Removes the owner's damaged rows (no message id) before a query that reads only some rows.
void dropDamaged(Database& context, const std::string& user) {
    // The unique index lets several rows without an id stand side by side, because SQLite treats
    // NULLs as distinct. Looking for one first, through that index, avoids a write on the usual
    // path. The delete fires the summary's trigger, so the counts are right for the query that
    // follows.
    auto found =
        context.prepare("SELECT 1 FROM MessageEntity WHERE userId = ? AND messageId IS NULL LIMIT 1");
    found.bindAll({kit::Value(user)});
    if (found.step() == Step::Row) {
        found.reset();
        context.run("DELETE FROM MessageEntity WHERE userId = ? AND messageId IS NULL", {kit::Value(user)});
    }
}

// 3 gives "?, ?, ?" and 0 gives an empty text.
std::string placeholders(std::size_t n) {
    std::string list;
    for (std::size_t i = 0; i < n; ++i) {
        list += i == 0 ? "?" : ", ?";
    }
    return list;
}

} // namespace

// The service is made on demand by the factory. A caller that keeps the returned pointer keeps its
// instance alive even after distroyInstance lets go of the shared one.
std::shared_ptr<MessageService> MessageService::sharedInstance() {
    return kit::sharedInstanceOf<MessageService>().get([] { return std::make_shared<MessageService>(); });
}

void MessageService::distroyInstance() {
    kit::sharedInstanceOf<MessageService>().reset();
}

// Read anew on each call, so a change of the signed-in user takes effect with the next query. An
// empty text means nobody is signed in; createOrUpdateMessage stores nothing under it.
std::string MessageService::owner() {
    const kit::Value user = kit::UserDefaults::standard().objectForKey("userIdNumber");
    if (user.isNil() || user.isNull()) {
        return "";
    }
    return user.stringValue();
}

bool MessageService::isSystemKind(std::int64_t headType) {
    return headType >= 3 && headType <= 8;
}

// The prefix keeps ids made on the device apart from the server's. updateNotSendMessage can later
// exchange such an id for the one the server gave.
std::string MessageService::localMessageId() {
    return "local-" + kit::uuid(kit::UuidCase::Lower);
}

// System notices lose whatever sender and peer they came with and share one assistant id, which is
// what gathers kinds 3 to 8 into a single conversation. Other kinds keep their peer and only have
// a blank name filled in. A blank picture is replaced for all kinds.
void MessageService::judgeMessage(MessageObject& message) {
    if (isSystemKind(message.headType)) {
        message.userName = kAssistantName;
        message.otherId = kAssistantId;
    } else if (Formatter::isNullOrEmpty(text(message.userName))) {
        message.userName = kUnnamedSender;
    }
    if (Formatter::isNullOrEmpty(text(message.imgUrl))) {
        message.imgUrl = kNoPicture;
    }
}

// A stored message is not updated: when the owner already has the id, the row stays and the result
// is false. False also stands for a null message, no signed-in user or a failed insert. The passed
// object itself is changed, with id, owner, name and picture filled in, so the caller sees the
// values that were stored.
bool MessageService::createOrUpdateMessage(const std::shared_ptr<MessageObject>& message, Database& context) {
    const std::string user = owner();
    if (!message || user.empty()) {
        return false;
    }
    if (!message->messageId || message->messageId->empty()) {
        // A row the server did not number still needs a key of its own, or it would block the next.
        message->messageId = localMessageId();
    }
    ensureTable(context);
    // Checked per owner, so two accounts on one device can both keep a message with the same id.
    // The unique index on owner and id holds the same rule in the store.
    if (selectIsMessage(*message->messageId, context)) {
        return false;
    }
    // Must come before the insert: the trigger copies name, picture and peer into the summary as
    // they are at that moment.
    judgeMessage(*message);
    // The row goes to the signed-in user whatever owner the message carried, since the queries
    // here look rows up by that owner.
    message->userId = user;
    const auto status = context.run(
        "INSERT INTO MessageEntity(headType, title, imgUrl, isSeeMessage, isSelf, isLast, messageContent, "
        "messageId, messageTime, messageDate, userId, userName, otherId, isSendSuccess, typeId) "
        "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {kit::Value(message->headType), text(message->title), text(message->imgUrl),
         kit::Value(message->isSeeMessage), kit::Value(message->isSelf), kit::Value(message->isLast),
         text(message->messageContent), text(message->messageId), text(message->messageTime),
         text(message->messageDate), kit::Value(user), text(message->userName), text(message->otherId),
         kit::Value(message->isSendSuccess), text(message->typeId)});
    return status.ok();
}

// Turns the server's echo of a sent message into a stored chat row and announces it. The message
// is posted and returned even when createOrUpdateMessage stored nothing, for instance because the
// id was there already.
std::shared_ptr<MessageObject> MessageService::sendMessage(const kit::Dictionary& echo, Database& context) {
    auto message = MessageObject::create();
    // A missing, null or nested value leaves the field unset; any other value is taken as its
    // text, so a numeric messageId can be compared with the TEXT column.
    auto read = [&echo](const char* key) -> std::optional<std::string> {
        const kit::Value value = echo.get(key);
        if (value.isNil() || value.isNull() ||
            (value.isArray() || value.isDictionary() || value.isObject() || value.isData())) {
            return std::nullopt;
        }
        return value.stringValue();
    };
    message->messageContent = read("content");
    message->imgUrl = read("fromUserHeadPic");
    message->userName = read("fromUserName");
    message->userId = owner();
    message->otherId = read("otherId");
    message->messageTime = read("createTime");
    message->messageDate = dayOf(message->messageTime.value_or(""));
    message->messageId = read("messageId");
    message->headType = 1;
    // One's own message starts as seen, so it adds 1 to the conversation's total and 0 to its
    // unseen count.
    message->isSelf = message->isSeeMessage = message->isLast = message->isSendSuccess = true;
    // Stored before the notification goes out, so an observer that reads the store finds the row.
    // The posted object is the one just stored, including an id or name filled in on the way.
    createOrUpdateMessage(message, context);
    kit::NotificationCenter::defaultCenter().post(
        kMessageMainController, nullptr,
        kit::Value(
            kit::Dictionary{{"receiveMessage", kit::Value(std::static_pointer_cast<kit::Object>(message))},
                            {"updateIcon", kit::Value("0")}}));
    return message;
}

// ---- Queries ------------------------------------------------------------------------------------

bool MessageService::selectIsMessage(const std::string& messageId, Database& context) {
    ensureTable(context);
    return count(context, "userId = ? AND messageId = ?", {kit::Value(owner()), kit::Value(messageId)}) > 0;
}

// Gives null for an unknown id. Two matches can't occur under the unique index on owner and id.
std::shared_ptr<MessageObject> MessageService::selectMessage(const std::string& messageId,
                                                             Database& context) {
    ensureTable(context);
    auto rows = scan(context, "userId = ? AND messageId = ?", {kit::Value(owner()), kit::Value(messageId)});
    return rows.size() == 1 ? rows.front().second : nullptr;
}

// Counts unseen messages of the given kinds. For {1, 101} the condition ends in IN (?, ?) and the
// bound values are the owner, 1 and 101. A kind given twice is still counted once.
std::int64_t MessageService::getNotSendMessages(const std::vector<std::int64_t>& headTypes,
                                                Database& context) {
    ensureTable(context);
    const std::string user = owner();
    if (user.empty() || headTypes.empty()) {
        return 0;
    }
    std::vector<kit::Value> values{kit::Value(user)};
    for (const auto kind : headTypes) {
        values.emplace_back(kind);
    }
    // count doesn't pass through scan, so rows without a message id are left out here; the number
    // then agrees with the rows a query would return.
    return count(context,
                 "userId = ? AND isSeeMessage = 0 AND messageId IS NOT NULL AND headType IN (" +
                     placeholders(headTypes.size()) + ")",
                 values);
}

std::int64_t MessageService::getNotSendMessage(std::int64_t headType, Database& context) {
    return getNotSendMessages({headType}, context);
}

// Lists the ids of the unseen messages of one kind. The user is compared with the signed-in one
// first, so a call made for an earlier account gives an empty list.
std::vector<std::string> MessageService::selectNotSendMessage(const std::string& userId,
                                                              std::int64_t headType, Database& context) {
    std::vector<std::string> ids;
    const std::string user = owner();
    if (user.empty() || userId != user) {
        return ids;
    }
    ensureTable(context);
    for (const auto& [key, message] : scan(context, "userId = ? AND isSeeMessage = 0 AND headType = ?",
                                           {kit::Value(user), kit::Value(headType)})) {
        ids.push_back(message->messageId.value_or(""));
    }
    return ids;
}

// Groups all listed messages by peer and kind class and keeps the full message lists, so its cost
// grows with the store. selectConversations gives the same heads and counts from the summary,
// without the messages.
std::vector<std::shared_ptr<MessageShow>> MessageService::selectMessageByUserId(const std::string& userId,
                                                                                Database& context) {
    std::vector<std::shared_ptr<MessageShow>> list;
    const std::string user = owner();
    if (user.empty() || userId != user) {
        return list;
    }
    ensureTable(context);
    std::map<std::pair<std::string, int>, std::shared_ptr<MessageShow>> byPeer;
    const auto rows = scan(context,
                           "userId = ? AND headType IN (1, 3, 4, 5, 6, 7, 8, 101) "
                           "ORDER BY messageTime DESC, rowid DESC",
                           {kit::Value(user)});
    for (const auto& [key, message] : rows) {
        // Rows without a peer have no conversation, as in the summary's triggers.
        if (!message->otherId || message->otherId->empty()) {
            continue;
        }
        const auto group = std::make_pair(*message->otherId, kindClass(message->headType));
        // The rows come newest first, so the first one of a group supplies the name, picture, text
        // and day, and also fixes the group's place in the list.
        auto& show = byPeer[group];
        if (!show) {
            show = MessageShow::create();
            show->otherId = message->otherId;
            show->userName = message->userName;
            show->imageURL = message->imgUrl;
            show->lastContent = message->messageContent;
            show->lastTime = message->messageDate;
            show->isSendSuccess = message->isSendSuccess;
            list.push_back(show);
        }
        // Overwritten by each older row, so the oldest one decides. System notices of kind 5 and,
        // before it, kind 3 end as type "3".
        show->type = std::to_string(message->headType);
        if (!message->isSeeMessage) {
            show->notSeeMessageCount += 1;
            show->notSeemessageObjectList.push_back(message);
            show->notSeeIDList.push_back(message->messageId.value_or(""));
        }
        show->messageObjectList.push_back(message);
    }
    return list;
}

// Builds the list from the summary. The summary has a row per head type, so the system notices may
// take up to six rows, for kinds 3 to 8, which are merged here. The message lists stay empty until
// loadConversation fills them.
std::vector<std::shared_ptr<MessageShow>> MessageService::selectConversations(const std::string& userId,
                                                                              Database& context) {
    std::vector<std::shared_ptr<MessageShow>> list;
    const std::string user = owner();
    if (user.empty() || userId != user) {
        return list;
    }
    ensureTable(context);
    // Must precede the read below: removing damaged rows changes the summary through its trigger,
    // and their counts would otherwise still be in the badges.
    dropDamaged(context, user);
    // One summary row for each peer and head type: its unseen count, its newest message's fields
    // and its oldest message's place. Nothing of the messages themselves is read.
    auto groups =
        context.prepare("SELECT otherId, headType, unseen, newestKey, newestTime, userName, imgUrl, "
                        "messageContent, messageDate, isSendSuccess, oldestKey, oldestTime FROM "
                        "MessageConversation WHERE userId = ?1");
    using Place = std::pair<std::optional<std::string>, std::int64_t>; // time, key
    // A Place compares like the SQL order: an empty optional is less than any time, as NULL is in
    // SQLite, and equal times are decided by the key.
    struct Conversation {
        std::shared_ptr<MessageShow> show;
        std::optional<Place> newest;
        std::int64_t unseen = 0;
        std::optional<Place> oldest;
        std::int64_t oldestKind = 0;
    };
    std::map<std::pair<std::string, int>, Conversation> byPeer;
    groups.bindAll({kit::Value(user)});
    while (groups.step() == Step::Row) {
        const std::int64_t headType = groups.integer(1);
        // A summary row without a newest key has no message to show and would leave a conversation
        // without content.
        if (!listedKind(headType) || groups.isNull(3)) {
            continue;
        }
        auto& conversation = byPeer[{groups.text(0), kindClass(headType)}];
        // Unseen counts add up over the merged kinds: 2 of kind 3 and 1 of kind 5 give a badge of
        // 3.
        conversation.unseen += groups.integer(2);
        Place newest{groups.optionalText(4), groups.integer(3)};
        // The latest head type supplies the shown fields. With kind 3 at (09:00, key 12) and kind
        // 5 at (10:00, key 9), kind 5 wins, as the time outranks the key.
        if (!conversation.newest || *conversation.newest < newest) {
            conversation.newest = std::move(newest);
            auto show = MessageShow::create();
            show->otherId = groups.text(0);
            show->userName = groups.optionalText(5);
            show->imageURL = groups.optionalText(6);
            show->lastContent = groups.optionalText(7);
            show->lastTime = groups.optionalText(8);
            show->isSendSuccess = groups.integer(9) != 0;
            conversation.show = std::move(show);
        }
        // The system notices' kinds share a conversation, which takes the kind of its oldest row.
        Place oldest{groups.optionalText(11), groups.integer(10)};
        if (!conversation.oldest || oldest < *conversation.oldest) {
            conversation.oldest = std::move(oldest);
            conversation.oldestKind = headType;
        }
    }
    // Sorting pointers leaves the conversations in the map, whose elements don't move. The map
    // itself is in order of peer id, not of time.
    std::vector<Conversation*> order;
    for (auto& [group, conversation] : byPeer) {
        order.push_back(&conversation);
    }
    // Newest first, hence the swapped operands. Both optionals hold a value, because a map entry
    // gets its newest place in the same pass that creates it.
    std::sort(order.begin(), order.end(),
              [](const Conversation* a, const Conversation* b) { return *b->newest < *a->newest; });
    for (auto* conversation : order) {
        conversation->show->type = std::to_string(conversation->oldestKind);
        conversation->show->notSeeMessageCount = conversation->unseen;
        list.push_back(std::move(conversation->show));
    }
    return list;
}

// Fills a conversation from the list with its messages, newest first. The lists are emptied
// beforehand, so calling it again on the same object doesn't double them.
void MessageService::loadConversation(MessageShow& conversation, Database& context) {
    conversation.messageObjectList.clear();
    conversation.notSeemessageObjectList.clear();
    conversation.notSeeIDList.clear();
    const std::string user = owner();
    if (user.empty() || !conversation.otherId) {
        conversation.notSeeMessageCount = 0;
        return;
    }
    ensureTable(context);
    // The type is the one the list gave, and only its class matters: "3" loads kinds 3 to 8. A
    // conversation without a type is read as a chat.
    const int kind = kindClass(kit::Value(conversation.type.value_or("1")).integerValue());
    const auto rows = scan(context,
                           std::string("userId = ? AND otherId = ? AND ") + classCondition(kind) +
                               " ORDER BY messageTime DESC, rowid DESC",
                           {kit::Value(user), kit::Value(*conversation.otherId)});
    for (const auto& [key, message] : rows) {
        if (!message->isSeeMessage) {
            conversation.notSeemessageObjectList.push_back(message);
            conversation.notSeeIDList.push_back(message->messageId.value_or(""));
        }
        conversation.messageObjectList.push_back(message);
    }
    // Replaces the summary's count with that of the rows just read, so the number and the list of
    // unseen ids agree.
    conversation.notSeeMessageCount = static_cast<std::int64_t>(conversation.notSeeIDList.size());
}

// Returns one chat with its messages oldest first, the reverse of loadConversation. Only head type
// 1 is read. The result is not null even for an unknown peer or with nobody signed in, so a new
// chat can open on an empty conversation.
std::shared_ptr<MessageShow> MessageService::selectMessageByOtherId(const std::string& otherId,
                                                                    Database& context) {
    auto show = MessageShow::create();
    const std::string user = owner();
    std::vector<std::pair<std::int64_t, std::shared_ptr<MessageObject>>> rows;
    if (!user.empty()) {
        ensureTable(context);
        rows =
            scan(context, "otherId = ? AND userId = ? AND headType = 1 ORDER BY messageTime ASC, rowid ASC",
                 {kit::Value(otherId), kit::Value(user)});
    }
    for (const auto& [key, message] : rows) {
        show->messageObjectList.push_back(message);
        if (!message->isSeeMessage) {
            show->notSeeIDList.push_back(message->messageId.value_or(""));
        }
    }
    if (!rows.empty()) {
        // The front row is the oldest, so the name and picture here come from the first message,
        // while the list shows those of the newest.
        const auto& oldest = rows.front().second;
        show->otherId = oldest->otherId;
        show->userName = oldest->userName;
        show->imageURL = oldest->imgUrl;
    } else if (otherId == kFeedbackId) {
        show->otherId = otherId;
        show->userName = kFeedbackName;
        show->imageURL = kFeedbackPicture;
    } else {
        show->otherId = otherId;
    }
    return show;
}

// Returns a list of no or one notice. Rows without an id are excluded in the SQL because of LIMIT
// 1: such a row would take the only place, be dropped by scan and hide the notice behind it.
std::vector<std::shared_ptr<MessageObject>>
MessageService::selectLastNotificationByUserId(const std::string& userId, Database& context) {
    std::vector<std::shared_ptr<MessageObject>> list;
    const std::string user = owner();
    if (user.empty() || userId != user) {
        return list;
    }
    ensureTable(context);
    auto rows = scan(context,
                     "userId = ? AND headType = 2 AND messageId IS NOT NULL "
                     "ORDER BY messageTime DESC, rowid DESC LIMIT 1",
                     {kit::Value(user)});
    for (auto& [key, message] : rows) {
        list.push_back(message);
    }
    return list;
}

// Pages through all the owner's messages, whatever their kind. Start with afterKey 0 and pass the
// returned nextKey on. With keys 9, 8, 7, 6 and a page size of 2, the first page is 9, 8 with
// nextKey 8, and the second is 7, 6. nextKey is left as it was when no row comes back.
std::vector<std::shared_ptr<MessageObject>>
MessageService::selectMessageByUserId(const std::string& userId, std::int32_t pageSize, std::int64_t afterKey,
                                      std::int64_t* nextKey, Database& context) {
    std::vector<std::shared_ptr<MessageObject>> list;
    const std::string user = owner();
    if (user.empty() || userId != user || pageSize <= 0) {
        return list;
    }
    ensureTable(context);
    // Pages follow the store key, newest first, read from the owner's index in its order: a page
    // costs its own rows, not those before it, and nothing is sorted.
    const kit::Value limit(static_cast<std::int64_t>(pageSize));
    auto rows = afterKey == 0
                    ? scan(context, "userId = ? ORDER BY rowid DESC LIMIT ?", {kit::Value(user), limit})
                    : scan(context, "userId = ? AND rowid < ? ORDER BY rowid DESC LIMIT ?",
                           {kit::Value(user), kit::Value(afterKey), limit});
    for (auto& [key, message] : rows) {
        list.push_back(message);
        if (nextKey) {
            *nextKey = key;
        }
    }
    return list;
}

// Reads a page backwards from `before`, or from the newest message when that is 0, and returns it
// oldest first. nextKey receives the key of the page's oldest message, to be passed as `before`
// for the next page.
std::vector<std::shared_ptr<MessageObject>>
MessageService::selectChatPage(const std::string& otherId, std::int32_t pageSize, std::int64_t before,
                               Database& context, std::int64_t* nextKey) {
    std::vector<std::shared_ptr<MessageObject>> list;
    const std::string user = owner();
    if (user.empty() || pageSize <= 0) {
        return list;
    }
    ensureTable(context);
    // A page ends where the row `before` stands in the chat's order (time, then key), not at its
    // key: a message stored after a later one (a late echo, a resend) has a greater key and an
    // earlier time, and paging by key alone skipped it. Rows without a time come last, as the
    // order puts them.
    const kit::Value owner(user), peer(otherId);
    std::int64_t limit = pageSize;
    std::vector<std::pair<std::int64_t, std::shared_ptr<MessageObject>>> rows;
    // Adds the remaining limit as the last value, so each condition given to it must end in LIMIT
    // ?. With a page size of 20, a first query that yields 15 rows leaves a limit of 5 for the
    // next.
    auto take = [&](const std::string& where, std::vector<kit::Value> values) {
        values.emplace_back(limit);
        for (auto& row : scan(context, "userId = ? AND otherId = ? AND headType = 1 AND " + where, values)) {
            rows.push_back(std::move(row));
        }
        limit = pageSize - static_cast<std::int64_t>(rows.size());
    };
    // The 1 is a condition that holds for any row; it completes the AND that take puts in front.
    if (before == 0) {
        take("1 ORDER BY messageTime DESC, rowid DESC LIMIT ?", {owner, peer});
    } else {
        // Most pages end there: the rows before the message's time and key, in one query.
        take("(messageTime, rowid) < (SELECT messageTime, rowid FROM MessageEntity WHERE rowid = ? AND "
             "userId = ?) ORDER BY messageTime DESC, rowid DESC LIMIT ?",
             {owner, peer, kit::Value(before), owner});
        // Before (10:00, key 7), the row comparison accepts (10:00, key 5) and (09:00, key 12) but
        // not (10:00, key 9). A NULL time makes it NULL, so messages without a time are missing so
        // far, and nothing was found if `before` has no time itself.
        if (limit > 0) {
            // A short page goes on into the messages without a time, or starts among them.
            auto place =
                context.prepare("SELECT messageTime FROM MessageEntity WHERE rowid = ? AND userId = ?");
            place.bindAll({kit::Value(before), owner});
            // The row named by `before` is gone or belongs to another user, so it has no place to
            // go on from. The list is empty and nextKey stays unchanged.
            if (place.step() != Step::Row) {
                return list;
            }
            const bool timed = !place.isNull(0);
            place.reset();
            // After a timed row the messages without a time start from their greatest key. If
            // `before` is one of them, only smaller keys remain, or the page would repeat rows
            // already given.
            if (timed) {
                take("messageTime IS NULL ORDER BY rowid DESC LIMIT ?", {owner, peer});
            } else {
                take("messageTime IS NULL AND rowid < ? ORDER BY rowid DESC LIMIT ?",
                     {owner, peer, kit::Value(before)});
            }
        }
    }
    // Taken before the order is reversed: the last row read is the oldest of the page.
    if (nextKey && !rows.empty()) {
        *nextKey = rows.back().first;
    }
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        list.push_back(it->second);
    }
    return list;
}

// ---- Changes ------------------------------------------------------------------------------------

void MessageService::updateLastMessage(const std::string& otherId, Database& context) {
    ensureTable(context);
    context.run("UPDATE MessageEntity SET isLast = 0 WHERE userId = ? AND otherId = ? AND isLast = 1",
                {kit::Value(owner()), kit::Value(otherId)});
}

// One transaction covers the whole list, so it costs a single commit. Ids that aren't stored
// change nothing. The trigger lowers the conversation's unseen count for each message that was
// unseen.
void MessageService::updateNotSeeMessage(const std::vector<std::string>& messageIds, Database& context) {
    ensureTable(context);
    kit::sql::Transaction transaction(context);
    const kit::Value user(owner());
    for (const auto& id : messageIds) {
        context.run("UPDATE MessageEntity SET isSeeMessage = 1 WHERE userId = ? AND messageId = ?",
                    {user, kit::Value(id)});
    }
    transaction.commit();
}

// The time must equal the stored text exactly; the same moment written in another format matches
// no row.
void MessageService::updateSeeMessage(const std::string& messageId, const std::string& messageTime,
                                      Database& context) {
    ensureTable(context);
    context.run(
        "UPDATE MessageEntity SET isSeeMessage = 1 WHERE userId = ? AND messageId = ? AND messageTime = ?",
        {kit::Value(owner()), kit::Value(messageId), kit::Value(messageTime)});
}

// Covers all the owner's messages of the kind, whoever the peer is.
void MessageService::uploadNoSeeMessageWithType(std::int32_t headType, Database& context) {
    ensureTable(context);
    context.run("UPDATE MessageEntity SET isSeeMessage = 1 WHERE userId = ? AND headType = ?",
                {kit::Value(owner()), kit::Value(static_cast<std::int64_t>(headType))});
}

// Without an id, marks the owner's whole kind as seen. Limiting the update to unseen rows spares
// the seen ones a write and a run of the summary trigger.
void MessageService::updateSchoolMessages(std::int64_t headType, const std::optional<std::string>& messageId,
                                          Database& context) {
    ensureTable(context);
    if (messageId) {
        context.run("UPDATE MessageEntity SET isSeeMessage = 1 WHERE userId = ? AND isSeeMessage = 0 AND "
                    "headType = ? AND messageId = ?",
                    {kit::Value(owner()), kit::Value(headType), kit::Value(*messageId)});
    } else {
        context.run("UPDATE MessageEntity SET isSeeMessage = 1 WHERE userId = ? AND isSeeMessage = 0 AND "
                    "headType = ?",
                    {kit::Value(owner()), kit::Value(headType)});
    }
}

// Called with the id an unsent copy was stored under and the id and time the server gave.
// ensureTable comes before the transaction, so that a rebuild of the summary, which uses a
// transaction of its own, doesn't start inside this one.
void MessageService::updateNotSendMessage(const std::string& newId, const std::string& oldId,
                                          const std::string& messageTime, Database& context) {
    ensureTable(context);
    const kit::Value user(owner());
    kit::sql::Transaction transaction(context);
    // Two rows of one owner can't share an id, so the update would break the unique index if the
    // server's id were stored already.
    if (selectIsMessage(newId, context)) {
        // The server's id is kept already (its echo came in another way): the unsent copy goes.
        context.run("DELETE FROM MessageEntity WHERE userId = ? AND messageId = ?",
                    {user, kit::Value(oldId)});
    } else {
        // The new time may move the message within the chat. The trigger takes the old form out of
        // the summary and adds the new one, so the newest and oldest places follow.
        context.run(
            "UPDATE MessageEntity SET messageId = ?, isSendSuccess = 1, messageTime = ?, messageDate = ? "
            "WHERE userId = ? AND messageId = ?",
            {kit::Value(newId), kit::Value(messageTime), kit::Value(dayOf(messageTime)), user,
             kit::Value(oldId)});
    }
    transaction.commit();
}

// Changes one row: the earliest of the peer's messages marked isLast. If none is marked, the inner
// query gives NULL and nothing is updated. When that row is the conversation's newest, the summary
// takes over the new name and picture.
void MessageService::updateHeadImageByOtherId(const std::string& otherId, const std::string& headImage,
                                              const std::string& userName, Database& context) {
    ensureTable(context);
    context.run(
        "UPDATE MessageEntity SET userName = ?, imgUrl = ? WHERE rowid = (SELECT rowid FROM MessageEntity "
        "WHERE userId = ? AND otherId = ? AND isLast = 1 ORDER BY messageTime ASC LIMIT 1)",
        {kit::Value(userName), kit::Value(headImage), kit::Value(owner()), kit::Value(otherId)});
}

// Gives stored system notices the peer id that judgeMessage sets on new ones, so old and new fall
// into one conversation. The update trigger moves their counts from the former peers' summary rows
// to the assistant's.
void MessageService::resetSysMessage(const std::string& userId, Database& context) {
    const std::string user = owner();
    if (user.empty() || userId != user) {
        return;
    }
    ensureTable(context);
    context.run("UPDATE MessageEntity SET otherId = ? WHERE userId = ? AND headType IN (3, 4, 5, 6, 7, 8)",
                {kit::Value(kAssistantId), kit::Value(user)});
}

// Without a kind, deletes all the owner has from this peer. With one, deletes only the messages of
// its class, so removing a peer's comment notices leaves the private chat in place. The delete
// trigger removes the summary row with its last message, and the conversation then leaves the
// list.
void MessageService::deleteMessages(const std::string& otherId, Database& context,
                                    std::optional<std::int64_t> kindOf) {
    ensureTable(context);
    const kit::Value user(owner());
    if (!kindOf) {
        context.run("DELETE FROM MessageEntity WHERE userId = ? AND otherId = ?",
                    {user, kit::Value(otherId)});
        return;
    }
    switch (kindClass(*kindOf)) {
    case 1:
        context.run("DELETE FROM MessageEntity WHERE userId = ? AND otherId = ? AND headType BETWEEN 3 AND 8",
                    {user, kit::Value(otherId)});
        break;
    case 2:
        context.run("DELETE FROM MessageEntity WHERE userId = ? AND otherId = ? AND headType = 101",
                    {user, kit::Value(otherId)});
        break;
    // Wider than the condition used for loading: besides chat messages, other kinds of class 0
    // from this peer go too, such as head type 2.
    default:
        context.run(
            "DELETE FROM MessageEntity WHERE userId = ? AND otherId = ? AND headType NOT BETWEEN 3 AND 8 "
            "AND headType <> 101",
            {user, kit::Value(otherId)});
        break;
    }
}

} // namespace pellak
