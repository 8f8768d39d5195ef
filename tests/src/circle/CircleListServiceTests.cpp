// The circle post cache: upserts by id or second key within a school, the pinned and id-list
// reads of the offline feed, deletes, the per-user flags cleared at logout, key paging, and a
// damaged store file.

#include "Entity/CircleListVO.h"
#include "circle/CircleListService.h"
#include "circle/ParasingAlumnDataTool.h"
#include "kit/foundation/Sandbox.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/store/Database.h"
#include "kit/testing/Fixture.h"
#include "store/ObjectStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace pellak::testing {
namespace {

// Stores posts through the cache and checks them through its reads or by counting table rows
// directly. The cache takes the current school from the user defaults, so the school set in SetUp
// decides what a read or a delete can reach, and post() builds posts of that same school unless
// told otherwise. The store and the service are shared by the whole process, so they are dropped
// around each test, which then starts with an empty cache. Lists are compared as ids, which checks
// content and order together.
class CircleCacheTest : public kit::testing::Test {
protected:
    void SetUp() override {
        Test::SetUp();
        ObjectStore::reset();
        school("10");
    }
    void TearDown() override {
        ObjectStore::reset();
        CircleListService::distroyInstance();
        Test::TearDown();
    }
    static void school(const char* id) {
        // This is the school the cache reads and deletes for. Changing it in the middle of a test
        // changes what is visible, not what is stored.
        kit::UserDefaults::standard().setObject(kit::Value(id), "userSchoolId");
    }
    static CircleListService& cache() { return *CircleListService::sharedInstance(); }
    static kit::sql::Database& context() { return ObjectStore::context(); }
    static std::shared_ptr<CircleListVO> post(std::optional<std::string> id, const std::string& key,
                                              const std::string& group, const std::string& time,
                                              bool pinned = false,
                                              std::optional<std::string> schoolId = std::string("10")) {
        auto p = CircleListVO::create();
        p->circleId = std::move(id);
        p->circleRedisKey = key;
        p->groupId = group;
        p->gmtCreate = time;
        p->settop = pinned;
        p->schoolId = std::move(schoolId);
        // The text carries the second key, so two posts with different keys also differ in
        // content.
        p->text = "正文 " + key;
        p->comments = "3";
        return p;
    }
    static int rows() {
        // Counts past the cache, over all schools, so a row the current school cannot see is still
        // counted.
        auto query = context().prepare("SELECT COUNT(*) FROM CircleInfoEntity");
        query.step();
        return static_cast<int>(query.integer(0));
    }
    static std::vector<std::string> ids(const std::vector<std::shared_ptr<CircleListVO>>& list) {
        std::vector<std::string> out;
        for (const auto& p : list) {
            // A post without an id appears under its second key, and one with neither as "?", so
            // an absent value does not break the comparison.
            out.push_back(p->circleId.value_or(p->circleRedisKey.value_or("?")));
        }
        return out;
    }
    static kit::Value entry(const kit::Value& id, const std::string& key) {
        // The id is passed as a value, not as a string, so a test can also give a number or nil,
        // as a server's list might.
        return kit::Value(kit::Dictionary{{"circleId", id}, {"circleRedisKey", kit::Value(key)}});
    }
};

TEST_F(CircleCacheTest, StoringTwiceKeepsOneRowWithTheSecondValuesAndNilClears) {
    auto first = post("7", "k7", "1", "2026-12-10 10:00:00");
    first->thumbsUser = "小王";
    first->commentTime = "2026-12-10 11:00:00";
    cache().saveCircle(*first, context());
    // The second post has the same id but leaves thumbsUser and commentTime unset. Storing it
    // replaces the whole row and does not merge the two, so the old liker must not survive.
    auto second = post("7", "k7", "2", "2026-12-10 10:00:00");
    second->thumbs = 4;
    second->collected = 1;
    cache().saveCircle(*second, context());
    EXPECT_EQ(rows(), 1);
    auto read = cache().getCircleWithId("7", context());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->groupId, "2");
    EXPECT_EQ(read->thumbs, 4);
    EXPECT_EQ(read->collected, 1);
    EXPECT_EQ(read->comments, "3");
    EXPECT_EQ(read->thumbsUser, std::nullopt) << "a nil field clears the stored one";
    EXPECT_EQ(read->commentTime, std::nullopt) << "written, never read back";
}

TEST_F(CircleCacheTest, PostsWithoutAUsableIdGoByTheirSecondKey) {
    // None of these four values may serve as an id. If one did, all posts carrying it would be
    // taken for the same post and overwrite each other.
    for (const std::optional<std::string>& id :
         {std::optional<std::string>(), std::optional<std::string>(""), std::optional<std::string>("  \n"),
          std::optional<std::string>("(null)")}) {
        SCOPED_TRACE(id.value_or("<nil>"));
        cache().saveCircle(*post(id, "only-key", "1", "2026-12-10 10:00:00"), context());
        // Storing again must find the first row by circleRedisKey, as there is no id to match;
        // otherwise there would be two rows.
        cache().saveCircle(*post(id, "only-key", "1", "2026-12-10 10:00:00"), context());
        EXPECT_EQ(rows(), 1);
        const auto found =
            cache().getCircleListWithIds(kit::Array({entry(kit::Value(id), "only-key")}), context());
        ASSERT_EQ(found.size(), 1u);
        // The delete goes by the second key too. It also empties the table, so the next pass again
        // expects exactly one row.
        cache().deleteCircle(*post(id, "only-key", "1", ""), context());
        EXPECT_EQ(rows(), 0);
    }
}

TEST_F(CircleCacheTest, PinnedListsStayInTheirSchoolAndGroupNewestFirst) {
    // Each post differs in what should keep it in or out: 1 and 2 are pinned in different groups,
    // 3 is in group 3 but not pinned, and 4 is pinned and the newest but belongs to school 20.
    cache().saveCircleList({post("1", "k1", "3", "2026-12-01 08:00:00", true),
                            post("2", "k2", "1", "2026-12-03 08:00:00", true),
                            post("3", "k3", "3", "2026-12-02 08:00:00", false),
                            post("4", "k4", "3", "2026-12-04 08:00:00", true, std::string("20"))},
                           context());
    // Type 0 stands for all groups. Post 2 comes before post 1 because it is two days newer,
    // although it was stored later.
    EXPECT_EQ(ids(cache().getTopCircleListWithType(0, context()).value()),
              (std::vector<std::string>{"2", "1"}));
    EXPECT_EQ(ids(cache().getTopCircleListWithType(3, context()).value()), (std::vector<std::string>{"1"}));
    EXPECT_FALSE(cache().getTopCircleListWithType(9, context())) << "nothing, not an empty list";
    // Nothing is stored again here: post 4 was in the table all along and shows as soon as its
    // school is the current one.
    school("20");
    EXPECT_EQ(ids(cache().getTopCircleListWithType(0, context()).value()), (std::vector<std::string>{"4"}));
}

TEST_F(CircleCacheTest, IdListsYieldTheCachedPostsInListOrder) {
    cache().saveCircleList(
        {post("1", "k1", "1", "2026-12-01 08:00:00"), post("3", "k3", "1", "2026-12-03 08:00:00")},
        context());
    // The list decides the order, not the time or the order of storing. Id 2 is not cached and
    // "junk" is no dictionary, so both are passed over without ending the read, and the number 1
    // finds the post stored under the text "1".
    const kit::Array list({entry(kit::Value("3"), "k3"), entry(kit::Value("2"), "k2"), kit::Value("junk"),
                           entry(kit::Value(std::int64_t{1}), "k1")});
    EXPECT_EQ(ids(cache().getCircleListWithIds(list, context())), (std::vector<std::string>{"3", "1"}));
    EXPECT_TRUE(cache().getCircleListWithIds(kit::Array({entry(kit::Value("9"), "k9")}), context()).empty());
}

TEST_F(CircleCacheTest, AnotherSchoolsPostIsNeitherFoundNorDeleted) {
    cache().saveCircle(*post("5", "k5", "1", "2026-12-01 08:00:00", false, std::string("20")), context());
    EXPECT_FALSE(cache().getCircleWithId("5", context()));
    // This post names school 10, so the row of school 20 with the same id and key has to stay.
    cache().deleteCircle(*post("5", "k5", "1", ""), context());
    EXPECT_EQ(rows(), 1);
    // The same id in two schools is two posts.
    cache().saveCircle(*post("5", "k5", "1", "2026-12-01 08:00:00"), context());
    EXPECT_EQ(rows(), 2);
}

TEST_F(CircleCacheTest, EmptyingNeedsAContextAndLogoutForgetsOnlyTheUsersFlags) {
    auto p = post("1", "k1", "1", "2026-12-01 08:00:00");
    p->thumbed = 1;
    p->collected = 1;
    p->commented = 1;
    p->commentText = "我的评论";
    p->thumbs = 2;
    cache().saveCircle(*p, context());
    // What the user did with the post is cleared: the three flags and the own comment. The count
    // of 2 likes belongs to the post and stays.
    cache().clearUserFlags(context());
    auto read = cache().getCircleWithId("1", context());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->thumbed, 0);
    EXPECT_EQ(read->collected, 0);
    EXPECT_EQ(read->commented, 0);
    EXPECT_EQ(read->commentText, std::nullopt);
    EXPECT_EQ(read->thumbs, 2);
    // Without a context the call does nothing, so the row is still there to be removed by the next
    // call.
    cache().deleteAllCircle(nullptr);
    EXPECT_EQ(rows(), 1);
    cache().deleteAllCircle(&context());
    EXPECT_EQ(rows(), 0);
}

TEST_F(CircleCacheTest, PagesFollowTheLastKeyWithoutGapsOrRepeats) {
    std::vector<std::shared_ptr<CircleListVO>> posts;
    // Several posts share a second, so the id must break the tie.
    for (int i = 0; i < 25; ++i) {
        // i / 5 gives five posts to each time: ids 100 to 104 share the first day and 120 to 124
        // the last. Odd numbers go to group 1.
        posts.push_back(post(std::to_string(100 + i), "k" + std::to_string(i), i % 2 ? "1" : "2",
                             "2026-12-0" + std::to_string(1 + i / 5) + " 08:00:00"));
    }
    cache().saveCircleList(posts, context());
    std::vector<std::string> seen;
    std::optional<CircleListService::PageKey> after;
    // Pages of 7 give 7, 7, 7 and 4 posts and then an empty one that ends the loop. The limit of
    // 10 stops a read that never moves on.
    for (int page = 0; page < 10; ++page) {
        auto list = cache().getCircleListPage(0, after, 7, context());
        if (list.empty()) {
            break;
        }
        for (const auto& p : list) {
            seen.push_back(*p->circleId);
        }
        // The key needs both parts. The first page ends at 118, whose time is shared by 115 to
        // 119. Going on by time alone would either skip 117 to 115 or bring 119 and 118 again;
        // with the id the next page starts at 117.
        after = CircleListService::PageKey{*list.back()->gmtCreate, *list.back()->circleId};
    }
    // A skipped post would make this smaller and a repeated one larger. The ends then show the
    // order, newest first and the higher id first within one time.
    ASSERT_EQ(seen.size(), 25u);
    EXPECT_EQ(seen.front(), "124");
    EXPECT_EQ(seen.back(), "100");
    // Group 1 has the odd numbers from 1 to 23, which makes 12 posts.
    EXPECT_EQ(cache().getCircleListPage(1, std::nullopt, 100, context()).size(), 12u);
}

TEST_F(CircleCacheTest, HostileTextIsStoredAsDataNotSql) {
    // The quote would end a string literal if the id were pasted into the statement. Finding the
    // post by this same id shows that it went in and came out unchanged.
    auto p = post("1'; DROP TABLE CircleInfoEntity; --", "k", "1", "2026-12-01 08:00:00");
    // The length is given because a C string would end at the NUL. The text must come back with
    // what follows it.
    p->text = std::string("emoji 😀 and a NUL \0 inside", 27) + std::string(10000, 'x');
    cache().saveCircle(*p, context());
    auto read = cache().getCircleWithId("1'; DROP TABLE CircleInfoEntity; --", context());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->text, p->text);
    EXPECT_EQ(rows(), 1);
}

TEST_F(CircleCacheTest, AStoreWithAnotherShapeIsSetAsideAndTheCacheStartsEmpty) {
    // The table is made under the cache's own name before the cache is first used, so its first
    // write meets a table without the columns it needs.
    context().exec("CREATE TABLE CircleInfoEntity(garbage TEXT)");
    context().exec("INSERT INTO CircleInfoEntity VALUES('x')");
    cache().saveCircle(*post("1", "k1", "1", "2026-12-01 08:00:00"), context());
    // One row, not two: the old content is gone and the post that met the wrong table was still
    // stored.
    EXPECT_EQ(rows(), 1);
    EXPECT_TRUE(cache().getCircleWithId("1", context()));
}

// The alumni cache is removed whatever its kind (a file, a folder, a link: only the link goes,
// never what it points to); nothing there is no failure.
TEST_F(CircleCacheTest, TheAlumniCacheIsRemovedWhenThere) {
    namespace fs = std::filesystem;
    const fs::path item = kit::Sandbox::caches() / "aulumDic";
    ParasingAlumnDataTool::clearAlumListCache();
    EXPECT_FALSE(fs::exists(item));
    std::ofstream(item) << "{}";
    ParasingAlumnDataTool::clearAlumListCache();
    EXPECT_FALSE(fs::exists(item));
    // A folder with something in it cannot be removed by a plain delete, so the removal has to go
    // through its content.
    fs::create_directories(item / "inner");
    std::ofstream(item / "inner" / "x") << "x";
    ParasingAlumnDataTool::clearAlumListCache();
    EXPECT_FALSE(fs::exists(item));
    const fs::path kept = kit::Sandbox::documents() / "kept";
    std::ofstream(kept) << "kept";
    fs::create_symlink(kept, item);
    ParasingAlumnDataTool::clearAlumListCache();
    // exists() on the path would follow the link and answer for its target. symlink_status looks
    // at the link itself, so a link left behind would be noticed.
    EXPECT_FALSE(fs::exists(fs::symlink_status(item)));
    EXPECT_TRUE(fs::exists(kept));
}

} // namespace
} // namespace pellak::testing
