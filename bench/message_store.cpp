// The message store with 10,000 messages across 200 conversations: the message centre's grouped
// list, one chat's newest page and the intake of one push (its duplicate test and insert), each
// beside raw sqlite3 running the same queries on the same file into the same values.

#include "Entity/MessageObject.h"
#include "Entity/MessageShow.h"
#include "kit/foundation/Sandbox.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/store/Database.h"
#include "messages/MessageService.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using pellak::MessageObject;
using pellak::MessageService;

constexpr int kMessages = 10000;
constexpr int kPeers = 200;
constexpr int kPage = 20;
const std::string kOwner = "1";

std::string timeOf(int i) {
    char text[32];
    std::snprintf(text, sizeof text, "2026-12-%02d %02d:%02d:%02d", 1 + i / 3600 % 28, i / 60 % 24, i % 60,
                  i % 60);
    return text;
}

struct Store {
    std::filesystem::path home;
    std::filesystem::path path;
    kit::sql::Database db;
    sqlite3* raw = nullptr;
    int nextId = kMessages;

    Store() {
        // The owner is read from the user defaults: they live in a sandbox of their own.
        home =
            std::filesystem::temp_directory_path() / ("pellak-bench-messages-" + std::to_string(::getpid()));
        std::filesystem::remove_all(home);
        std::filesystem::create_directories(home);
        kit::Sandbox::setHome(home);
        kit::UserDefaults::resetStandard();
        path = home / "messages.sqlite";
        db.open(path);
        kit::UserDefaults::standard().setObject(kit::Value(kOwner), "userIdNumber");
        auto& service = *MessageService::sharedInstance();
        kit::sql::Transaction tx(db);
        for (int i = 0; i < kMessages; ++i) {
            auto m = MessageObject::create();
            const int peer = 2 + i % kPeers;
            m->headType = peer % 10 == 0 ? 101 : 1;
            m->messageId = std::to_string(i);
            m->otherId = std::to_string(peer);
            m->userName = "同学" + std::to_string(peer);
            m->messageContent = "周六一起去图书馆自习吗？第" + std::to_string(i) + "条";
            m->messageTime = timeOf(i);
            m->messageDate = m->messageTime->substr(0, 10);
            m->isSeeMessage = i % 3 != 0;
            service.createOrUpdateMessage(m, db);
        }
        tx.commit();
        sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    }
    ~Store() {
        sqlite3_close_v2(raw);
        db.close();
        kit::Sandbox::setHome({});
        std::filesystem::remove_all(home);
    }
};

Store& store() {
    static Store s;
    return s;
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

void BM_CentreList(benchmark::State& state) {
    auto& s = store();
    for (auto _ : state) {
        auto list = MessageService::sharedInstance()->selectMessageByUserId(kOwner, s.db);
        benchmark::DoNotOptimize(list.size());
    }
}
BENCHMARK(BM_CentreList)->Unit(benchmark::kMillisecond);

void BM_CentreListRaw(benchmark::State& state) {
    auto& s = store();
    const std::string sql = std::string(kRawColumns) +
                            "WHERE userId = ? AND headType IN (1, 3, 4, 5, 6, 7, 8, 101) "
                            "ORDER BY messageTime DESC, rowid DESC";
    for (auto _ : state) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(s.raw, sql.c_str(), -1, &stmt, nullptr);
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
        sqlite3_finalize(stmt);
        benchmark::DoNotOptimize(list.size());
    }
}
BENCHMARK(BM_CentreListRaw)->Unit(benchmark::kMillisecond);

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
    for (auto _ : state) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(s.raw, sql.c_str(), -1, &stmt, nullptr);
        sqlite3_bind_text(stmt, 1, kOwner.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(stmt, 2, "57", -1, SQLITE_STATIC);
        sqlite3_bind_int(stmt, 3, kPage);
        std::vector<std::shared_ptr<MessageObject>> page;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            page.push_back(rawRow(stmt));
        }
        sqlite3_finalize(stmt);
        benchmark::DoNotOptimize(page.size());
    }
}
BENCHMARK(BM_ChatNewestPageRaw)->Unit(benchmark::kMicrosecond);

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
    for (auto _ : state) {
        const std::string id = std::to_string(s.nextId++);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(s.raw, "SELECT COUNT(*) FROM MessageEntity WHERE userId = ? AND messageId = ?", -1,
                           &stmt, nullptr);
        sqlite3_bind_text(stmt, 1, kOwner.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(stmt, 2, id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(stmt);
        const bool known = sqlite3_column_int64(stmt, 0) > 0;
        sqlite3_finalize(stmt);
        if (known) {
            continue;
        }
        sqlite3_prepare_v2(
            s.raw, "UPDATE MessageEntity SET isLast = 0 WHERE userId = ? AND otherId = ? AND isLast = 1", -1,
            &stmt, nullptr);
        sqlite3_bind_text(stmt, 1, kOwner.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(stmt, 2, "57", -1, SQLITE_STATIC);
        sqlite3_step(stmt);
        sqlite3_finalize(stmt);
        sqlite3_prepare_v2(
            s.raw,
            "INSERT INTO MessageEntity(headType, messageId, otherId, messageContent, messageTime, "
            "userId, userName, imgUrl, isLast) VALUES(1, ?, '57', '新消息', '2026-12-30 10:00:00', ?, "
            "'某同学', 'nothing', 1)",
            -1, &stmt, nullptr);
        sqlite3_bind_text(stmt, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 2, kOwner.c_str(), -1, SQLITE_STATIC);
        sqlite3_step(stmt);
        sqlite3_finalize(stmt);
    }
}
BENCHMARK(BM_PushIntakeRaw)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
