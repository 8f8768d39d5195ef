#include "kit/services/ImageLoader.h"

#include "kit/foundation/Sandbox.h"
#include "kit/net/HTTPRequestOperation.h"
#include "kit/net/URLError.h"
#include "support/Helpers.h"
#include "support/TestServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <vector>

namespace {

using kit::testing::pngBytes;
using kit::testing::ServerReply;

class ImageLoaderTest : public kit::testing::ServerTest {
protected:
    struct Result {
        kit::ImagePtr image;
        std::optional<kit::Error> error;
        kit::ImageCacheType type;
    };

    void SetUp() override {
        ServerTest::SetUp();
        kit::ImageLoader::resetShared();
    }
    void TearDown() override {
        kit::ImageLoader::resetShared();
        ServerTest::TearDown();
    }

    kit::ImageLoader& loader() { return kit::ImageLoader::shared(); }

    std::shared_ptr<kit::ImageLoad> load(const std::string& url, std::vector<Result>& results,
                                         kit::ImageLoadOptions options = {},
                                         kit::ImageLoader::Progress progress = nullptr) {
        return loader().load(url, options, std::move(progress),
                             [&results](const kit::ImagePtr& image, const std::optional<kit::Error>& error,
                                        kit::ImageCacheType type, const std::string&) {
                                 results.push_back({image, error, type});
                             });
    }
    static bool drained() {
        return kit::net::HTTPRequestOperation::waitForPendingDeliveries(10) && kit::testing::runUntilIdle();
    }
};

TEST_F(ImageLoaderTest, DownloadsOnceThenAnswersFromMemoryThenFromDisk) {
    server.route("GET", "/a.png", ServerReply::text(pngBytes(kit::Color::blueColor()), "image/png"));
    std::vector<Result> results;
    load(server.url("/a.png"), results);
    EXPECT_TRUE(results.empty()); // a download completes later, on the run loop
    ASSERT_TRUE(kit::testing::runUntil([&] { return results.size() == 1; }));
    ASSERT_TRUE(results[0].image);
    EXPECT_EQ(results[0].type, kit::ImageCacheType::None);
    EXPECT_EQ(results[0].image->colorAt(0, 0), kit::Color::blueColor());

    load(server.url("/a.png"), results);
    ASSERT_EQ(results.size(), 2u); // from memory, at once
    EXPECT_EQ(results[1].type, kit::ImageCacheType::Memory);
    EXPECT_EQ(results[1].image, results[0].image);

    loader().clearMemory();
    EXPECT_EQ(loader().memoryCount(), 0u);
    load(server.url("/a.png"), results);
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[2].type, kit::ImageCacheType::Disk);
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(ImageLoaderTest, CacheSizesAndClearing) {
    server.route("GET", "/a.png", ServerReply::text(pngBytes(kit::Color::redColor()), "image/png"));
    std::vector<Result> results;
    load(server.url("/a.png"), results);
    ASSERT_TRUE(kit::testing::runUntil([&] { return results.size() == 1; }));
    EXPECT_EQ(loader().memoryCost(), 4u * 4u * 4u); // 4 x 4 pixels, 4 bytes each
    EXPECT_EQ(loader().diskCount(), 1u);
    EXPECT_EQ(loader().diskSize(), pngBytes(kit::Color::redColor()).size());
    EXPECT_TRUE(loader().diskFolder().string().starts_with(kit::Sandbox::caches().string()));

    loader().clearDisk();
    EXPECT_EQ(loader().diskCount(), 0u);
    EXPECT_EQ(loader().diskSize(), 0u);
    EXPECT_TRUE(loader().cachedImage(server.url("/a.png"))); // memory still has it
    loader().clearMemory();
    EXPECT_FALSE(loader().cachedImage(server.url("/a.png")));
}

// A download still running when the caches are emptied (a logout) answers its loads but keeps
// nothing: neither cache has the picture afterwards, and the next load fetches it again. Both
// clears count alone.
TEST_F(ImageLoaderTest, ADownloadRunningWhenTheCachesAreEmptiedKeepsNothing) {
    const std::string blue = pngBytes(kit::Color::blueColor());
    for (const bool disk : {true, false}) {
        SCOPED_TRACE(disk ? "disk cleared" : "memory cleared");
        server.clearRequests();
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        server.route("GET", "/held.png", [released, blue](const kit::testing::ServerRequest&) {
            released.wait_for(std::chrono::seconds(30)); // bounds a hang only
            return ServerReply::text(blue, "image/png");
        });
        const std::string url = server.url("/held.png");
        std::vector<Result> results;
        load(url, results);
        ASSERT_TRUE(kit::testing::runUntil([&] { return server.requests("/held.png").size() == 1; }));
        if (disk) {
            loader().clearDisk();
        } else {
            loader().clearMemory();
        }
        EXPECT_EQ(loader().downloadCount(), 1u);
        release.set_value();
        ASSERT_TRUE(kit::testing::runUntil([&] { return results.size() == 1; }));
        ASSERT_TRUE(drained());
        ASSERT_TRUE(results[0].image); // the screen that asked still gets it
        EXPECT_EQ(loader().downloadCount(), 0u);
        EXPECT_EQ(loader().diskCount(), 0u);
        EXPECT_EQ(loader().memoryCount(), 0u);
        EXPECT_FALSE(loader().cachedImage(url));

        server.route("GET", "/held.png", ServerReply::text(blue, "image/png"));
        std::vector<Result> again;
        load(url, again);
        ASSERT_TRUE(kit::testing::runUntil([&] { return again.size() == 1; }));
        EXPECT_EQ(again[0].type, kit::ImageCacheType::None);
        EXPECT_EQ(server.requests("/held.png").size(), 2u);
        loader().clearDisk();
        loader().clearMemory();
    }
}

TEST_F(ImageLoaderTest, MemoryLimitDropsTheLeastRecentlyUsed) {
    const auto red = kit::testing::bytes(pngBytes(kit::Color::redColor()));
    ASSERT_TRUE(loader().store("a", red));
    ASSERT_TRUE(loader().store("b", red));
    ASSERT_TRUE(loader().store("c", red));
    loader().cachedImage("a"); // a is used again, b is now the oldest
    loader().setMemoryLimit(2 * 64);
    EXPECT_EQ(loader().memoryCount(), 2u);
    loader().clearDisk();
    EXPECT_TRUE(loader().cachedImage("a"));
    EXPECT_TRUE(loader().cachedImage("c"));
    EXPECT_FALSE(loader().cachedImage("b"));
    // One picture larger than the whole limit stays: it is the one being shown.
    loader().setMemoryLimit(1);
    EXPECT_EQ(loader().memoryCount(), 1u);
}

TEST_F(ImageLoaderTest, ProgressReportsComeBeforeTheCompletion) {
    const auto data = kit::Image::imageWithColor(kit::Color::greenColor(), {300, 300})->pngData();
    const std::string body(data.begin(), data.end());
    server.route("GET", "/big.png", ServerReply::text(body, "image/png"));
    std::vector<Result> results;
    std::vector<std::pair<std::int64_t, std::int64_t>> reports;
    load(server.url("/big.png"), results, {}, [&](std::int64_t received, std::int64_t expected) {
        EXPECT_TRUE(results.empty());
        reports.emplace_back(received, expected);
    });
    ASSERT_TRUE(kit::testing::runUntil([&] { return results.size() == 1; }));
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().first, static_cast<std::int64_t>(body.size()));
    for (std::size_t i = 1; i < reports.size(); ++i) {
        EXPECT_GE(reports[i].first, reports[i - 1].first);
    }
}

TEST_F(ImageLoaderTest, ACancelledLoadNeverCompletes) {
    server.route("GET", "/slow.png",
                 ServerReply::text(pngBytes(kit::Color::redColor()), "image/png").withDelay(0.2));
    std::vector<Result> results;
    auto running = load(server.url("/slow.png"), results);
    running->cancel();
    EXPECT_TRUE(running->isCancelled());
    ASSERT_TRUE(drained());
    EXPECT_TRUE(results.empty());
    // A cancelled address is not taken for a failed one.
    std::vector<Result> again;
    load(server.url("/slow.png"), again);
    ASSERT_TRUE(kit::testing::runUntil([&] { return again.size() == 1; }));
    EXPECT_TRUE(again[0].image);
}

TEST_F(ImageLoaderTest, FailedAddressesAreRefusedUnlessRetried) {
    server.route("GET", "/broken.png", ServerReply::text("not a picture", "image/png"));
    struct Case {
        std::string path;
        long code;
    };
    for (const Case& c :
         {Case{"/missing.png", 0}, Case{"/broken.png", kit::net::URLError::CannotDecodeContentData}}) {
        SCOPED_TRACE(c.path);
        std::vector<Result> results;
        load(server.url(c.path), results);
        ASSERT_TRUE(kit::testing::runUntil([&] { return results.size() == 1; }));
        EXPECT_FALSE(results[0].image);
        ASSERT_TRUE(results[0].error);
        if (c.code != 0) {
            EXPECT_EQ(results[0].error->code(), c.code);
        }
        const auto asked = server.requests().size();
        load(server.url(c.path), results); // refused at once, not asked again
        ASSERT_EQ(results.size(), 2u);
        EXPECT_TRUE(results[1].error);
        EXPECT_EQ(server.requests().size(), asked);
        load(server.url(c.path), results, {.retryFailed = true});
        ASSERT_TRUE(kit::testing::runUntil([&] { return results.size() == 3; }));
        EXPECT_EQ(server.requests().size(), asked + 1);
    }
    EXPECT_EQ(loader().diskCount(), 0u);
}

TEST_F(ImageLoaderTest, HostileBytesAndAddresses) {
    // Empty address: an error at once. Bytes that are no picture: refused by the cache.
    std::vector<Result> results;
    load("", results);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].error->code(), kit::net::URLError::BadURL);

    const std::string nul("\x89PNG\0\0\0\0", 8);
    const auto png = pngBytes(kit::Color::redColor());
    for (const std::string& body :
         {std::string(), nul, png.substr(0, png.size() / 2), std::string(1 << 20, 'x')}) {
        EXPECT_FALSE(loader().store("bad", kit::testing::bytes(body)));
    }
    EXPECT_EQ(loader().diskCount(), 0u);

    // A file of the disk cache that is no picture (another kind, cut off, too large for one)
    // reads as nothing and is removed; a folder in a file's place reads as nothing.
    const std::string jpegHeader("\xFF\xD8\xFF\xE0", 4);
    const struct {
        const char* name;
        std::string bytes;
    } damaged[] = {
        {"another kind", "garbage"},
        {"cut off", png.substr(0, png.size() / 2)},
        {"a JPEG's start alone", jpegHeader},
        {"too large", std::string(kit::ImageLoader::kLargestDiskFile + 1, '\0')},
    };
    for (const auto& file : damaged) {
        SCOPED_TRACE(file.name);
        ASSERT_TRUE(loader().store("good", kit::testing::bytes(png)));
        loader().clearMemory();
        for (const auto& entry : std::filesystem::directory_iterator(loader().diskFolder())) {
            std::ofstream(entry.path(), std::ios::binary | std::ios::trunc) << file.bytes;
        }
        EXPECT_FALSE(loader().cachedImage("good"));
        EXPECT_EQ(loader().diskCount(), 0u);
    }
    ASSERT_TRUE(loader().store("good", kit::testing::bytes(png)));
    loader().clearMemory();
    for (const auto& entry : std::filesystem::directory_iterator(loader().diskFolder())) {
        std::filesystem::remove(entry.path());
        std::filesystem::create_directory(entry.path());
    }
    EXPECT_FALSE(loader().cachedImage("good"));
}

// Loads of one address while it downloads share the download; it stops only when every load
// sharing it was cancelled, and the loads left are answered.
TEST_F(ImageLoaderTest, LoadsOfOneAddressShareItsDownload) {
    server.route("GET", "/a.png", ServerReply::text(pngBytes(kit::Color::blueColor()), "image/png"));
    std::vector<Result> first, second, third;
    auto a = load(server.url("/a.png"), first);
    auto b = load(server.url("/a.png"), second);
    auto c = load(server.url("/a.png"), third);
    EXPECT_EQ(loader().downloadCount(), 1u);
    b->cancel();
    ASSERT_TRUE(kit::testing::runUntil([&] { return first.size() == 1 && third.size() == 1; }));
    ASSERT_TRUE(drained());
    EXPECT_TRUE(second.empty());
    ASSERT_TRUE(first[0].image);
    EXPECT_EQ(first[0].image, third[0].image);
    EXPECT_EQ(server.requests("/a.png").size(), 1u);
    EXPECT_EQ(loader().downloadCount(), 0u);

    // Every load cancelled: the download stops, keeps nothing, and a later load fetches again.
    server.route("GET", "/b.png", ServerReply::text(pngBytes(kit::Color::redColor()), "image/png"));
    std::vector<Result> dropped;
    auto d = load(server.url("/b.png"), dropped);
    auto e = load(server.url("/b.png"), dropped);
    d->cancel();
    e->cancel();
    EXPECT_EQ(loader().downloadCount(), 0u);
    ASSERT_TRUE(drained());
    EXPECT_TRUE(dropped.empty());
    std::vector<Result> again;
    load(server.url("/b.png"), again);
    ASSERT_TRUE(kit::testing::runUntil([&] { return again.size() == 1; }));
    ASSERT_TRUE(again[0].image);
    EXPECT_EQ(again[0].image->colorAt(0, 0), kit::Color::redColor());
}

// The disk cache stays within its limit: the pictures used longest ago leave first.
TEST_F(ImageLoaderTest, TheDiskCacheIsBounded) {
    const auto png = kit::testing::bytes(pngBytes(kit::Color::redColor()));
    loader().setDiskLimit(png.size() * 3);
    // Each store ages the files before it by ten seconds, whatever the file system's resolution:
    // p0 is the oldest, then p1, then p2.
    for (int i = 0; i < 3; ++i) {
        std::error_code none; // no folder before the first store
        for (const auto& entry : std::filesystem::directory_iterator(loader().diskFolder(), none)) {
            std::filesystem::last_write_time(entry.path(),
                                             entry.last_write_time() - std::chrono::seconds(10));
        }
        ASSERT_TRUE(loader().store("p" + std::to_string(i), png));
    }
    EXPECT_EQ(loader().diskCount(), 3u);
    loader().clearMemory();
    // p0 is read: now p1 is the one used longest ago.
    ASSERT_TRUE(loader().cachedImage("p0"));
    ASSERT_TRUE(loader().store("p3", png));
    EXPECT_EQ(loader().diskCount(), 3u);
    EXPECT_LE(loader().diskSize(), png.size() * 3);
    loader().clearMemory();
    EXPECT_TRUE(loader().cachedImage("p3")) << "the picture just kept stays";
    EXPECT_TRUE(loader().cachedImage("p0")) << "read since: stays";
    EXPECT_FALSE(loader().cachedImage("p1")) << "used longest ago: gone";
}

// The cache trusts only regular files of its own: a link planted at a cached file or at its
// partial write is neither read nor written through, and the cache's folder is the user's alone
// (narrowed when an older version made it wider) and never a link to somewhere else.
TEST_F(ImageLoaderTest, PlantedLinksAreNeitherReadNorWrittenThrough) {
    namespace fs = std::filesystem;
    const auto red = kit::testing::bytes(pngBytes(kit::Color::redColor()));
    const auto blue = pngBytes(kit::Color::blueColor());
    const fs::path folder = loader().diskFolder();
    const fs::path victim = folder.parent_path() / "victim.png";
    auto contents = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    ASSERT_TRUE(loader().store("x", red));
    ASSERT_EQ(loader().diskCount(), 1u);
    const std::string name = fs::directory_iterator(folder)->path().filename().string();

    for (const std::string& planted : {name, name + ".part"}) {
        SCOPED_TRACE(planted);
        loader().clearDisk();
        loader().clearMemory();
        ASSERT_TRUE(loader().store("x", red));
        loader().clearMemory();
        std::ofstream(victim, std::ios::binary | std::ios::trunc) << blue;
        fs::remove(folder / planted);
        fs::create_symlink(victim, folder / planted);
        if (planted == name) {
            // The link's target (a picture) is not taken for the cached one.
            EXPECT_FALSE(loader().cachedImage("x"));
            EXPECT_EQ(loader().diskCount(), 0u);
        }
        ASSERT_TRUE(loader().store("x", red));
        EXPECT_EQ(contents(victim), blue);
        EXPECT_FALSE(fs::is_symlink(folder / name));
        loader().clearMemory();
        auto image = loader().cachedImage("x");
        ASSERT_TRUE(image);
        EXPECT_EQ(image->colorAt(0, 0), kit::Color::redColor());
    }

    // A folder an older version left open to others is narrowed.
    loader().clearDisk();
    fs::create_directory(folder);
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    ASSERT_TRUE(loader().store("y", red));
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);

    // The folder itself a link to another: nothing is written there or read from it.
    loader().clearDisk();
    const fs::path elsewhere = folder.parent_path() / "elsewhere";
    fs::create_directory(elsewhere);
    fs::create_directory_symlink(elsewhere, folder);
    EXPECT_TRUE(loader().store("z", red)); // kept in memory
    EXPECT_TRUE(fs::is_empty(elsewhere));
    fs::remove(folder);
    loader().clearMemory();
    ASSERT_TRUE(loader().store("z", red));
    const std::string written = fs::directory_iterator(folder)->path().filename().string();
    fs::rename(folder / written, elsewhere / written);
    fs::remove_all(folder);
    fs::create_directory_symlink(elsewhere, folder);
    loader().clearMemory();
    EXPECT_FALSE(loader().cachedImage("z"));
    fs::remove(folder);
}

} // namespace
