// The page package: the update check, and installs from downloaded archives, good, damaged and
// hostile (entries leaving the folder, links, huge counts): only a complete unpack replaces the
// pages in use, and the zip never stays behind.

#include "PortAPIFixture.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/FileManager.h"
#include "kit/foundation/Sandbox.h"
#include "kit/net/OperationQueue.h"
#include "kit/ui/Label.h"
#include "kit/ui/Window.h"
#include "net/Object+HTTP.h"
#include "net/PagePackage.h"
#include "net/PortAPI+PagePackage.h"

#include <zip.h>

#include <chrono>
#include <thread>

namespace pellak::testing {
namespace {

using kit::testing::ServerReply;

struct Entry {
    std::string name;
    std::string content;
    bool link = false;
    // Kept as it is rather than deflated.
    bool stored = false;
};

// A zip archive of the entries, as bytes.
std::string makeZip(const std::vector<Entry>& entries) {
    const auto path =
        std::filesystem::temp_directory_path() / ("page-package-" + std::to_string(::getpid()) + ".zip");
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    for (const auto& entry : entries) {
        zip_fileinfo info{};
        if (entry.link) {
            info.external_fa = (0120777ul << 16);
        }
        zipOpenNewFileInZip4_64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                entry.stored ? 0 : Z_DEFLATED, 6, 0, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY,
                                nullptr, 0, entry.link ? (3u << 8) : 0, 0, 0);
        zipWriteInFileInZip(zip, entry.content.data(), static_cast<unsigned>(entry.content.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
    auto bytes = kit::FileManager::readText(path).value_or("");
    kit::FileManager::remove(path);
    return bytes;
}

// The archive with every entry's record in the central directory pointed at the first entry's
// bytes: entries that share one body. The entries must have equal names' lengths and contents, so
// that each local header still agrees with its record.
std::string sharingOneBody(std::string zip) {
    const std::string record("PK\1\2", 4);
    std::size_t first = zip.find(record);
    for (std::size_t at = zip.find(record, first + 1); at != std::string::npos;
         at = zip.find(record, at + 1)) {
        std::copy_n(zip.begin() + static_cast<std::ptrdiff_t>(first + 42), 4,
                    zip.begin() + static_cast<std::ptrdiff_t>(at + 42));
    }
    return zip;
}

kit::Data data(const std::string& bytes) {
    return kit::Data(bytes.begin(), bytes.end());
}

class PagePackageTest : public PortAPITest {
protected:
    void SetUp() override {
        PortAPITest::SetUp();
        kit::FileManager::createDirectory(folder());
        kit::FileManager::writeAtomically(folder() / "index.html", std::string_view("old"));
    }
    static std::filesystem::path folder() { return kit::Sandbox::documents() / "html5"; }
    static std::string page(const std::string& name) {
        return kit::FileManager::readText(folder() / name).value_or("<missing>");
    }
    static bool leftovers() {
        const auto names = kit::FileManager::contentsOfDirectory(kit::Sandbox::documents())
                               .value_or(std::vector<std::string>{});
        return names != std::vector<std::string>{"html5"};
    }
};

TEST_F(PagePackageTest, UpdateCheckAsksForTheStoredVersion) {
    const char* path = "/pellak/rest/system/isUpdateNew";
    script(path, R"({"result":1,"obj":{"isUpdate":true,"downloadUrl":"http://x/p.zip","version":"3"}})");
    kit::Value record;
    Outcome first;
    PortAPI::getHtmlUpdateInfo(*sender, first.result(record), first.failed());
    finish(first);
    EXPECT_EQ(record["version"].textOr(), "3");
    EXPECT_EQ(sent(path).back().query, "version=0");
    EXPECT_EQ(sent(path).back().method, "GET");

    kit::UserDefaults::standard().setObject(kit::Value("2.1"), "kHtmlVersion");
    auto replies = hostileReplies();
    replies.emplace_back("result 0", ServerReply::json(R"({"result":0,"obj":{}})"));
    replies.emplace_back("no result", ServerReply::json(R"({"obj":{}})"));
    replies.emplace_back("obj a text", ServerReply::json(R"({"result":1,"obj":"x"})"));
    for (const auto& [name, reply] : replies) {
        script(path, reply);
        Outcome outcome;
        PortAPI::getHtmlUpdateInfo(*sender, outcome.result(record), outcome.failed());
        finish(outcome);
        EXPECT_EQ(outcome.failures, 1) << name;
        EXPECT_TRUE(outcome.failure->value.isNone()) << name;
    }
    EXPECT_EQ(sent(path).back().query, "version=2.1");
}

TEST_F(PagePackageTest, InstallsOnlyCompleteSafeArchives) {
    const std::string good =
        makeZip({{"index.html", "new"}, {"css/", ""}, {"css/a.css", "body{}"}, {"./b.html", "b"}});
    std::string damaged = good;
    damaged[damaged.size() / 2] ^= 0x5A;
    damaged[40] ^= 0x5A; // inside the first entry's compressed bytes
    std::string many;
    {
        std::vector<Entry> entries;
        for (std::size_t i = 0; i <= PagePackage::kMaximumEntries; ++i) {
            // Empty and stored: a compressor set up for each of thousands of entries would take
            // seconds.
            entries.push_back({"f" + std::to_string(i), "", false, true});
        }
        many = makeZip(entries);
    }
    struct Case {
        const char* name;
        std::string zip;
        bool installed;
    };
    const Case cases[] = {
        {"parent path", makeZip({{"index.html", "x"}, {"../evil.html", "x"}}), false},
        {"parent inside", makeZip({{"a/../../evil.html", "x"}}), false},
        {"backslash parent", makeZip({{"..\\evil.html", "x"}}), false},
        {"absolute", makeZip({{"/tmp/evil.html", "x"}}), false},
        {"drive", makeZip({{"C:evil.html", "x"}}), false},
        {"link", makeZip({{"index.html", "x"}, {"link", "/etc/passwd", true}}), false},
        {"file over folder", makeZip({{"a/", ""}, {"a", "x"}}), false},
        {"damaged", damaged, false},
        {"cut short", good.substr(0, good.size() / 2), false},
        {"not a zip", "PK\3\4 this is not an archive", false},
        {"empty", "", false},
        {"too many entries", many, false},
        {"entries sharing one body",
         sharingOneBody(makeZip({{"a.html", std::string(100000, 'x')},
                                 {"b.html", std::string(100000, 'x')},
                                 {"c.html", std::string(100000, 'x')}})),
         false},
        {"more than a page package holds",
         [] {
             // (Each half moved into its entry: a list of entries would copy them.)
             std::vector<Entry> halves(2);
             halves[0] = Entry{"a.html", std::string(PagePackage::kMaximumUnpackedBytes / 2 + 1, 'x')};
             halves[1] = Entry{"b.html", std::string(PagePackage::kMaximumUnpackedBytes / 2 + 1, 'y')};
             return makeZip(halves);
         }(),
         false},
        {"good", good, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PagePackage::unzip(data(c.zip), "html5"), c.installed) << c.name;
        EXPECT_FALSE(leftovers()) << c.name;
        EXPECT_FALSE(kit::FileManager::exists(kit::Sandbox::documents().parent_path() / "evil.html"))
            << c.name;
        if (!c.installed) {
            EXPECT_EQ(page("index.html"), "old") << c.name;
        }
    }
    EXPECT_EQ(page("index.html"), "new");
    EXPECT_EQ(page("css/a.css"), "body{}");
    EXPECT_EQ(page("b.html"), "b");
}

TEST_F(PagePackageTest, DownloadsInstallOrLeaveTheOldPages) {
    auto window = kit::create<kit::Window>();
    window->makeKeyAndVisible();
    const std::string good = makeZip({{"index.html", "downloaded"}});
    struct Case {
        const char* name;
        ServerReply reply;
        bool withProgress;
        bool installed;
    };
    ServerReply dropped = ServerReply::text(good, "application/zip");
    dropped.dropConnection = true;
    const Case cases[] = {
        {"missing", ServerReply::text("no", "text/html", 404), true, false},
        {"damaged", ServerReply::text(good.substr(0, 30), "application/zip"), false, false},
        {"dropped", dropped, true, false},
        {"silent", ServerReply::text(good, "application/zip"), false, true},
        {"with progress", ServerReply::text(good, "application/zip"), true, true},
    };
    for (const auto& c : cases) {
        kit::FileManager::writeAtomically(folder() / "index.html", std::string_view("old"));
        script("/pkg.zip", c.reply);
        std::optional<bool> result;
        PortAPI::downHtmlZip(*sender, server.url("/p%6Bg.zip"), c.withProgress,
                             [&](bool ok) { result = ok; });
        if (c.withProgress) {
            ASSERT_EQ(window->subviews().size(), 1u) << c.name;
            const auto labels = window->subviews()[0]->subviews();
            ASSERT_GE(labels.size(), 2u);
            EXPECT_EQ(std::dynamic_pointer_cast<kit::Label>(labels[0])->text(), "正在更新...");
            EXPECT_EQ(std::dynamic_pointer_cast<kit::Label>(labels[1])->text(), "0%");
        }
        ASSERT_TRUE(kit::testing::runUntil([&] { return result.has_value(); }, 20)) << c.name;
        EXPECT_EQ(*result, c.installed) << c.name;
        EXPECT_EQ(page("index.html"), c.installed ? "downloaded" : "old") << c.name;
        EXPECT_TRUE(window->subviews().empty()) << c.name;
        EXPECT_FALSE(leftovers()) << c.name;
    }
}

// The unpacking needs no turn of the main loop, and only the main loop hears how it went: with the
// loop standing still after the download, the pages still change, and the answer waits for the
// loop's next turn. The loop turns until the queue is empty, and a small package can be unpacked
// and answered within those turns on a busy machine: the standing loop is then not seen, but the
// answer still comes on the main thread, after the pages changed.
TEST_F(PagePackageTest, ADownloadedPackageUnpacksOffTheMainLoopAndAnswersOnIt) {
    script("/pkg.zip", ServerReply::text(makeZip({{"index.html", "downloaded"}}), "application/zip"));
    std::optional<bool> result;
    bool answeredOnMain = false;
    std::string pageWhenAnswered;
    PortAPI::downHtmlZip(*sender, server.url("/pkg.zip"), false, [&](bool installed) {
        result = installed;
        answeredOnMain = kit::dispatch::isMainThread();
        pageWhenAnswered = page("index.html");
    });
    const auto queue = HTTP::avaliableHttpOperationQueue(*sender);
    ASSERT_TRUE(kit::testing::runUntil([&] { return queue->operationCount() == 0; }, 20));

    if (!result.has_value()) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (page("index.html") != "downloaded" && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
        }
        EXPECT_EQ(page("index.html"), "downloaded");
        EXPECT_FALSE(result.has_value());
    }

    ASSERT_TRUE(kit::testing::runUntil([&] { return result.has_value(); }, 20));
    EXPECT_TRUE(*result);
    EXPECT_TRUE(answeredOnMain);
    EXPECT_EQ(pageWhenAnswered, "downloaded");
    EXPECT_FALSE(leftovers());
}

} // namespace
} // namespace pellak::testing
