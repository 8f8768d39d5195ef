// The message store, its owner's messages across 200 conversations (and another account's tenth
// as many beside them):
//  - BM_Page / BM_PageRaw: the first and the last page of 20 of the owner's rows by store key, at
//    1,000 to 1,000,000 rows, beside raw sqlite3 running the same query on the same file into the
//    same values: both read the owner's index in its order, so both stay flat;
//  - BM_CentreConversations: the message centre's list as it reads it (each conversation's newest
//    message and unseen count), at 1,000 to 1,000,000 rows, 200 of them unseen at every size (/0)
//    or a third of them (/1);
//    BM_CentreWholeList: the list with every message of the user, as it was read before, and
//    BM_CentreWholeListRaw the same scan with raw sqlite3 (to 100,000 rows);
//  - BM_ChatPage: a chat of 5,000 or 100,000 messages with one peer (every tenth stored late, after
//    a later one): its newest page of 20 and a page from its middle, by time and key, beside raw
//    sqlite3 running the same query; BM_OpenConversation: the whole chat read as the message
//    centre opens it, beside raw sqlite3 reading the same rows;
//  - at 10,000 rows, one chat's newest page and the intake of one push (its duplicate test and
//    insert), each beside raw sqlite3.
// The raw sqlite3 references prepare their statements once, outside the timed loop, as the store
// keeps its own. PELLAK_BENCH_MESSAGES caps the largest store (the smoke run keeps it small).

#include "Entity/MessageObject.h"
#include "Entity/MessageShow.h"
#include "RunSize.h"
#include "bench/Main.h"
#include "kit/foundation/Sandbox.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/store/Database.h"
#include "messages/MessageService.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

using pellak::MessageObject;
using pellak::MessageService;

constexpr int kPeers = 200;
constexpr int kPage = 20;
constexpr int kUnseen = 200;
const std::string kOwner = "1";
const std::string kOtherOwner = "2";

std::string timeOf(int i) {
    char text[40];
    std::snprintf(text, sizeof text, "2026-%02d-%02d %02d:%02d:%02d", 1 + i / 2419200 % 12,
                  1 + i / 86400 % 28, i / 3600 % 24, i / 60 % 60, i % 60);
    return text;
}

std::filesystem::path& home() {
    static std::filesystem::path path = [] {
        // The owner is read from the user defaults: they live in a sandbox of their own.
        auto made =
            std::filesystem::temp_directory_path() / ("pellak-bench-messages-" + std::to_string(::getpid()));
        std::filesystem::remove_all(made);
        std::filesystem::create_directories(made);
        kit::Sandbox::setHome(made);
        kit::UserDefaults::resetStandard();
        kit::UserDefaults::standard().setObject(kit::Value(kOwner), "userIdNumber");
        return made;
    }();
    return path;
}

struct Store {
    std::filesystem::path path;
    kit::sql::Database db;
    sqlite3* raw = nullptr;
    int nextId = 0;
    std::int64_t lastPageAfter = 0; // the key after which the owner's last page starts

    // The rows go in with raw sqlite3 into a table of the store's shape, as a store written by an
    // earlier version holds them; the app's first query adds its indexes, as it does on open.
    // peers 1: one chat, every tenth message stored after the one following it.
    explicit Store(int messages, bool thirdUnseen = false, int peers = kPeers) : nextId(messages * 2) {
        path = home() / ("messages-" + std::to_string(messages) + (thirdUnseen ? "-third" : "") + "-" +
                         std::to_string(peers) + ".sqlite");
        sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr);
        sqlite3_exec(
            raw,
            "CREATE TABLE MessageEntity(headType INTEGER, title TEXT, imgUrl TEXT, isSeeMessage "
            "INTEGER, isSelf INTEGER, isLast INTEGER, messageContent TEXT, messageId TEXT, messageTime "
            "TEXT, messageDate TEXT, userId TEXT NOT NULL, userName TEXT, otherId TEXT, isSendSuccess "
            "INTEGER, typeId TEXT); BEGIN",
            nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(raw,
                           "INSERT INTO MessageEntity(headType, imgUrl, isSeeMessage, isSelf, isLast, "
                           "messageContent, messageId, messageTime, messageDate, userId, userName, otherId, "
                           "isSendSuccess) VALUES(?, 'nothing', ?, 0, 0, ?, ?, ?, ?, ?, ?, ?, 1)",
                           -1, &insert, nullptr);
        auto add = [&](const std::string& owner, int i, bool seen) {
            const int peer = 2 + i % peers;
            const std::string time = timeOf(i);
            const std::string content = "周六一起去图书馆自习吗？第" + std::to_string(i) + "条";
            const std::string id = owner + "-" + std::to_string(i);
            const std::string name = "同学" + std::to_string(peer);
            const std::string other = std::to_string(peer);
            const std::string day = time.substr(0, 10);
            sqlite3_bind_int(insert, 1, peer % 10 == 0 ? 101 : 1);
            sqlite3_bind_int(insert, 2, seen ? 1 : 0);
            sqlite3_bind_text(insert, 3, content.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 4, id.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 5, time.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 6, day.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 7, owner.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 8, name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 9, other.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        };
        for (int n = 0; n < messages; ++n) {
            // The newest are the unseen ones, as a user who reads her messages keeps them; or a
            // third of all of them unseen, spread over every conversation.
            const int i = peers == 1 && n % 10 == 8 ? n + 1 : peers == 1 && n % 10 == 9 ? n - 1 : n;
            add(kOwner, i, thirdUnseen ? i % 3 != 0 : i < messages - kUnseen);
            if (i % 10 == 0) {
                add(kOtherOwner, i, false);
            }
        }
        sqlite3_finalize(insert);
        sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
        db.open(path);
        MessageService::sharedInstance()->selectMessageByUserId(kOwner, 1, 0, nullptr, db);
        sqlite3_stmt* oldest = nullptr;
        sqlite3_prepare_v2(raw,
                           "SELECT rowid FROM MessageEntity WHERE userId = ? ORDER BY rowid LIMIT 1 OFFSET ?",
                           -1, &oldest, nullptr);
        sqlite3_bind_text(oldest, 1, kOwner.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_int(oldest, 2, kPage);
        if (sqlite3_step(oldest) == SQLITE_ROW) {
            lastPageAfter = sqlite3_column_int64(oldest, 0);
        }
        sqlite3_finalize(oldest);
    }
    ~Store() {
        sqlite3_close_v2(raw);
        db.close();
        std::filesystem::remove(path);
    }
};

Store& store(int messages = 10000, bool thirdUnseen = false, int peers = kPeers) {
    static std::map<std::tuple<int, bool, int>, std::unique_ptr<Store>> stores;
    auto& made = stores[{messages, thirdUnseen, peers}];
    if (!made) {
        made = std::make_unique<Store>(messages, thirdUnseen, peers);
    }
    return *made;
}

std::optional<std::string> column(sqlite3_stmt* stmt, int i) {
    const auto* p = sqlite3_column_text(stmt, i);
    if (!p) {
        return std::nullopt;
    }
    return std::string(reinterpret_cast<const char*>(p),
                       static_cast<std::size_t>(sqlite3_column_bytes(stmt, i)));
}

std::shared_ptr<MessageObject> rawRow(sqlite3_stmt* stmt) {
    auto m = MessageObject::create();
    m->headType = sqlite3_column_int64(stmt, 0);
    m->title = column(stmt, 1);
    m->imgUrl = column(stmt, 2);
    m->isSeeMessage = sqlite3_column_int64(stmt, 3) != 0;
    m->isSelf = sqlite3_column_int64(stmt, 4) != 0;
    m->isLast = sqlite3_column_int64(stmt, 5) != 0;
    m->messageContent = column(stmt, 6);
    m->messageId = column(stmt, 7);
    m->messageTime = column(stmt, 8);
    m->messageDate = column(stmt, 9);
    m->userId = column(stmt, 10);
    m->userName = column(stmt, 11);
    m->otherId = column(stmt, 12);
    m->isSendSuccess = sqlite3_column_int64(stmt, 13) != 0;
    m->typeId = column(stmt, 14);
    return m;
}

constexpr const char* kRawColumns =
    "SELECT headType, title, imgUrl, isSeeMessage, isSelf, isLast, messageContent, messageId, messageTime, "
    "messageDate, userId, userName, otherId, isSendSuccess, typeId FROM MessageEntity ";

// The sizes a benchmark runs at, up to the cap; the page's second argument: 0 first, 1 last.
void sizes(benchmark::internal::Benchmark* b, int largest, bool pages) {
    const int cap = pellak::bench::runSize("PELLAK_BENCH_MESSAGES", largest);
    for (const int n : {1000, 20000, 100000, 1000000}) {
        if (n > largest) {
            break;
        }
        const int messages = std::min(n, cap);
        if (pages) {
            b->Args({messages, 0})->Args({messages, 1});
        } else {
            b->Arg(messages);
        }
        if (messages == cap) {
            break;
        }
    }
}

void BM_Page(benchmark::State& state) {
    auto& s = store(static_cast<int>(state.range(0)));
    const bool last = state.range(1) == 1;
    const std::int64_t after = last ? s.lastPageAfter : 0;
    auto& service = *MessageService::sharedInstance();
    for (auto _ : state) {
        std::int64_t next = 0;
        auto page = service.selectMessageByUserId(kOwner, kPage, after, &next, s.db);
        benchmark::DoNotOptimize(page.data());
    }
    state.SetLabel(last ? "last page" : "first page");
}
BENCHMARK(BM_Page)->Apply([](auto* b) { sizes(b, 1000000, true); }) -> Unit(benchmark::kMicrosecond);

void BM_PageRaw(benchmark::State& state) {
    auto& s = store(static_cast<int>(state.range(0)));
    const bool last = state.range(1) == 1;
    const std::string sql = std::string(kRawColumns) +
                            (last ? "WHERE userId = ? AND rowid < ? " : "WHERE userId = ? ") +
                            "ORDER BY rowid DESC LIMIT ?";
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(s.raw, sql.c_str(), -1, &stmt, nullptr);
    for (auto _ : state) {
        sqlite3_reset(stmt);
        int n = 1;
        sqlite3_bind_text(stmt, n++, kOwner.c_str(), -1, SQLITE_STATIC);
        if (last) {
            sqlite3_bind_int64(stmt, n++, s.lastPageAfter);
        }
        sqlite3_bind_int(stmt, n, kPage);
        std::vector<std::shared_ptr<MessageObject>> page;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            page.push_back(rawRow(stmt));
        }
        benchmark::DoNotOptimize(page.data());
    }
    sqlite3_finalize(stmt);
    state.SetLabel(last ? "last page" : "first page");
}
BENCHMARK(BM_PageRaw)->Apply([](auto* b) { sizes(b, 1000000, true); }) -> Unit(benchmark::kMicrosecond);

void BM_CentreConversations(benchmark::State& state) {
    const bool third = state.range(1) == 1;
    auto& s = store(static_cast<int>(state.range(0)), third);
    for (auto _ : state) {
        auto list = MessageService::sharedInstance()->selectConversations(kOwner, s.db);
        benchmark::DoNotOptimize(list.data());
    }
    state.SetLabel(third ? "a third unseen" : "200 unseen");
}
BENCHMARK(BM_CentreConversations)
    ->Apply([](auto* b) { sizes(b, 1000000, true); }) -> Unit(benchmark::kMillisecond);

void BM_CentreWholeList(benchmark::State& state) {
    auto& s = store(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto list = MessageService::sharedInstance()->selectMessageByUserId(kOwner, s.db);
        benchmark::DoNotOptimize(list.data());
    }
}
BENCHMARK(BM_CentreWholeList)
    ->Apply([](auto* b) { sizes(b, 100000, false); }) -> Unit(benchmark::kMillisecond);

void BM_CentreWholeListRaw(benchmark::State& state) {
    auto& s = store(static_cast<int>(state.range(0)));
    const std::string sql = std::string(kRawColumns) +
                            "WHERE userId = ? AND headType IN (1, 3, 4, 5, 6, 7, 8, 101) "
                            "ORDER BY messageTime DESC, rowid DESC";
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(s.raw, sql.c_str(), -1, &stmt, nullptr);
    for (auto _ : state) {
        sqlite3_reset(stmt);
        sqlite3_bind_text(stmt, 1, kOwner.c_str(), -1, SQLITE_STATIC);
        std::map<std::pair<std::string, bool>, std::shared_ptr<pellak::MessageShow>> groups;
        std::vector<std::shared_ptr<pellak::MessageShow>> list;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            auto m = rawRow(stmt);
            auto& show = groups[{m->otherId.value_or(""), m->headType == 101}];
            if (!show) {
                show = pellak::MessageShow::create();
                show->otherId = m->otherId;
                list.push_back(show);
            }
            if (!m->isSeeMessage) {
                show->notSeeIDList.push_back(m->messageId.value_or(""));
            }
            show->messageObjectList.push_back(m);
        }
        benchmark::DoNotOptimize(list.size());
    }
    sqlite3_finalize(stmt);
}
BENCHMARK(BM_CentreWholeListRaw)
    ->Apply([](auto* b) { sizes(b, 100000, false); }) -> Unit(benchmark::kMillisecond);

void BM_ChatNewestPage(benchmark::State& state) {
    auto& s = store();
    for (auto _ : state) {
        auto page = MessageService::sharedInstance()->selectChatPage("57", kPage, 0, s.db);
        benchmark::DoNotOptimize(page.size());
    }
}
BENCHMARK(BM_ChatNewestPage)->Unit(benchmark::kMicrosecond);

void BM_ChatNewestPageRaw(benchmark::State& state) {
    auto& s = store();
    const std::string sql =
        std::string(kRawColumns) +
        "WHERE userId = ? AND otherId = ? AND headType = 1 ORDER BY messageTime DESC, rowid DESC "
        "LIMIT ?";
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(s.raw, sql.c_str(), -1, &stmt, nullptr);
    for (auto _ : state) {
        sqlite3_reset(stmt);
        sqlite3_bind_text(stmt, 1, kOwner.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(stmt, 2, "57", -1, SQLITE_STATIC);
        sqlite3_bind_int(stmt, 3, kPage);
        std::vector<std::shared_ptr<MessageObject>> page;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            page.push_back(rawRow(stmt));
        }
        benchmark::DoNotOptimize(page.size());
    }
    sqlite3_finalize(stmt);
}
BENCHMARK(BM_ChatNewestPageRaw)->Unit(benchmark::kMicrosecond);

// The chats' sizes, up to the cap; the second argument: 0 the newest page, 1 one from the middle.
void chatSizes(benchmark::internal::Benchmark* b, bool pages) {
    const int cap = pellak::bench::runSize("PELLAK_BENCH_MESSAGES", 100000);
    for (const int n : {5000, 100000}) {
        const int messages = std::min(n, cap);
        if (pages) {
            b->Args({messages, 0})->Args({messages, 1});
        } else {
            b->Args({messages, 0});
        }
        if (messages == cap) {
            break;
        }
    }
}

// The key and time of the chat's middle message: the deep page starts after it.
std::pair<std::int64_t, std::string> middleOf(Store& s) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(s.raw,
                       "SELECT rowid, messageTime FROM MessageEntity WHERE userId = ? AND otherId = '2' "
                       "ORDER BY messageTime, rowid LIMIT 1 OFFSET (SELECT COUNT(*) / 2 FROM MessageEntity "
                       "WHERE userId = ?1 AND otherId = '2')",
                       -1, &stmt, nullptr);
    sqlite3_bind_text(stmt, 1, kOwner.c_str(), -1, SQLITE_STATIC);
    std::pair<std::int64_t, std::string> middle;
    if (sqlite3_step(stmt) == SQLITE_ROW) {
        middle = {sqlite3_column_int64(stmt, 0), column(stmt, 1).value_or("")};
    }
    sqlite3_finalize(stmt);
    return middle;
}

void BM_ChatPage(benchmark::State& state) {
    auto& s = store(static_cast<int>(state.range(0)), false, 1);
    const bool deep = state.range(1) == 1;
    const std::int64_t before = deep ? middleOf(s).first : 0;
    auto& service = *MessageService::sharedInstance();
    for (auto _ : state) {
        auto page = service.selectChatPage("2", kPage, before, s.db);
        benchmark::DoNotOptimize(page.data());
    }
    state.SetLabel(deep ? "middle page" : "newest page");
}
BENCHMARK(BM_ChatPage)->Apply([](auto* b) { chatSizes(b, true); }) -> Unit(benchmark::kMicrosecond);

void BM_ChatPageRaw(benchmark::State& state) {
    auto& s = store(static_cast<int>(state.range(0)), false, 1);
    const bool deep = state.range(1) == 1;
    const auto middle = middleOf(s);
    const std::string sql =
        std::string(kRawColumns) + "WHERE userId = ? AND otherId = '2' AND headType = 1 " +
        (deep ? "AND (messageTime, rowid) < (?, ?) " : "") + "ORDER BY messageTime DESC, rowid DESC LIMIT ?";
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(s.raw, sql.c_str(), -1, &stmt, nullptr);
    for (auto _ : state) {
        sqlite3_reset(stmt);
        int n = 1;
        sqlite3_bind_text(stmt, n++, kOwner.c_str(), -1, SQLITE_STATIC);
        if (deep) {
            sqlite3_bind_text(stmt, n++, middle.second.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_int64(stmt, n++, middle.first);
        }
        sqlite3_bind_int(stmt, n, kPage);
        std::vector<std::shared_ptr<MessageObject>> page;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            page.push_back(rawRow(stmt));
        }
        benchmark::DoNotOptimize(page.data());
    }
    sqlite3_finalize(stmt);
    state.SetLabel(deep ? "middle page" : "newest page");
}
BENCHMARK(BM_ChatPageRaw)->Apply([](auto* b) { chatSizes(b, true); }) -> Unit(benchmark::kMicrosecond);

void BM_OpenConversation(benchmark::State& state) {
    auto& s = store(static_cast<int>(state.range(0)), false, 1);
    auto& service = *MessageService::sharedInstance();
    for (auto _ : state) {
        pellak::MessageShow chat;
        chat.otherId = "2";
        chat.type = "1";
        service.loadConversation(chat, s.db);
        benchmark::DoNotOptimize(chat.messageObjectList.data());
    }
}
BENCHMARK(BM_OpenConversation)->Apply([](auto* b) { chatSizes(b, false); }) -> Unit(benchmark::kMillisecond);

void BM_OpenConversationRaw(benchmark::State& state) {
    auto& s = store(static_cast<int>(state.range(0)), false, 1);
    const std::string sql = std::string(kRawColumns) +
                            "WHERE userId = ? AND otherId = '2' AND headType = 1 ORDER BY messageTime DESC, "
                            "rowid DESC";
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(s.raw, sql.c_str(), -1, &stmt, nullptr);
    for (auto _ : state) {
        sqlite3_reset(stmt);
        sqlite3_bind_text(stmt, 1, kOwner.c_str(), -1, SQLITE_STATIC);
        pellak::MessageShow chat;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            auto m = rawRow(stmt);
            if (!m->isSeeMessage) {
                chat.notSeemessageObjectList.push_back(m);
                chat.notSeeIDList.push_back(m->messageId.value_or(""));
            }
            chat.messageObjectList.push_back(std::move(m));
        }
        benchmark::DoNotOptimize(chat.messageObjectList.data());
    }
    sqlite3_finalize(stmt);
}
BENCHMARK(BM_OpenConversationRaw)
    ->Apply([](auto* b) { chatSizes(b, false); }) -> Unit(benchmark::kMillisecond);

void BM_PushIntake(benchmark::State& state) {
    auto& s = store();
    auto& service = *MessageService::sharedInstance();
    for (auto _ : state) {
        auto m = MessageObject::create();
        m->headType = 1;
        m->messageId = std::to_string(s.nextId++);
        m->otherId = "57";
        m->messageContent = "新消息";
        m->messageTime = "2026-12-30 10:00:00";
        if (!service.selectIsMessage(*m->messageId, s.db)) {
            service.updateLastMessage("57", s.db);
            service.createOrUpdateMessage(m, s.db);
        }
    }
}
BENCHMARK(BM_PushIntake)->Unit(benchmark::kMicrosecond);

void BM_PushIntakeRaw(benchmark::State& state) {
    auto& s = store();
    // Prepared once, as a careful engineer keeps them; each run resets and binds them.
    sqlite3_stmt* known = nullptr;
    sqlite3_stmt* last = nullptr;
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(s.raw, "SELECT COUNT(*) FROM MessageEntity WHERE userId = ? AND messageId = ?", -1,
                       &known, nullptr);
    sqlite3_prepare_v2(s.raw,
                       "UPDATE MessageEntity SET isLast = 0 WHERE userId = ? AND otherId = ? AND isLast = 1",
                       -1, &last, nullptr);
    sqlite3_prepare_v2(
        s.raw,
        "INSERT INTO MessageEntity(headType, messageId, otherId, messageContent, messageTime, "
        "userId, userName, imgUrl, isLast) VALUES(1, ?, '57', '新消息', '2026-12-30 10:00:00', ?, "
        "'某同学', 'nothing', 1)",
        -1, &insert, nullptr);
    for (auto _ : state) {
        const std::string id = std::to_string(s.nextId++);
        sqlite3_reset(known);
        sqlite3_bind_text(known, 1, kOwner.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(known, 2, id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(known);
        const bool kept = sqlite3_column_int64(known, 0) > 0;
        sqlite3_reset(known); // the read ends here, so the writes below commit each on its own
        if (kept) {
            continue;
        }
        sqlite3_reset(last);
        sqlite3_bind_text(last, 1, kOwner.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(last, 2, "57", -1, SQLITE_STATIC);
        sqlite3_step(last);
        sqlite3_reset(insert);
        sqlite3_bind_text(insert, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, kOwner.c_str(), -1, SQLITE_STATIC);
        sqlite3_step(insert);
    }
    sqlite3_finalize(known);
    sqlite3_finalize(last);
    sqlite3_finalize(insert);
}
BENCHMARK(BM_PushIntakeRaw)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    const int ran = pellak::bench::runBenchmarks(argc, argv);
    std::filesystem::remove_all(home());
    kit::Sandbox::setHome({});
    return ran;
}
