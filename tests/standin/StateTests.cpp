// The stand-in's rows. The blocks a route hands to a query may use the state again (a filter that
// reads the poster's account, a block that writes down what it saw), and a removal takes the rows
// that matched, but not one written again while the match ran. Queries answer from rows kept
// beside the file: after every kind of write they read what the file itself holds.

#include "standin/src/State.h"

#include "kit/testing/Fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;

class StateTest : public kit::testing::Test {
protected:
    void SetUp() override {
        kit::testing::Test::SetUp();
        const fs::path seed = home() / "seed";
        fs::create_directories(seed);
        std::ofstream(seed / "rows.json") << R"({
            "posts": [{"id": 1, "owner": 7}, {"id": 2, "owner": 8}, {"id": 3, "owner": 7}],
            "users": [{"id": 7, "name": "Lin"}, {"id": 8, "name": "Wu", "banned": true}]})";
        std::string error;
        ASSERT_TRUE(state.open(home() / "state", seed, false, &error)) << error;
    }

    std::vector<int> postIds() {
        std::vector<int> ids;
        for (const json& post : state.all("posts")) {
            ids.push_back(post.value("id", 0));
        }
        return ids;
    }
    bool ownerBanned(const json& post) {
        const auto owner = state.get("users", post.value("owner", 0));
        return owner && owner->value("banned", false);
    }

    standin::State state;
};

TEST_F(StateTest, BlocksHandedToQueriesMayReadAndWriteTheState) {
    const auto banned = [&](const json& post) { return ownerBanned(post); };
    ASSERT_EQ(state.where("posts", banned).size(), 1u);
    EXPECT_EQ(state.first("posts", banned)->value("id", 0), 2);

    const auto seen = state.where("posts", [&](const json& post) {
        state.insert("seen", {{"post", post.value("id", 0)}});
        return true;
    });
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(state.all("seen").size(), 3u);

    EXPECT_EQ(state.removeWhere("posts", [&](const json& post) { return !ownerBanned(post); }), 2);
    EXPECT_EQ(postIds(), std::vector<int>{2});
}

TEST_F(StateTest, RemovalKeepsARowWrittenWhileTheMatchRan) {
    const int removed = state.removeWhere("posts", [&](const json& post) {
        if (post.value("id", 0) == 3) {
            json moved = post;
            moved["owner"] = 8;
            state.update("posts", 3, moved);
        }
        return post.value("owner", 0) == 7;
    });
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(postIds(), (std::vector<int>{2, 3}));
    EXPECT_EQ(state.get("posts", 3)->value("owner", 0), 8);
}

TEST_F(StateTest, QueriesReadWhatTheFileHoldsAfterEveryWrite) {
    state.setAddresses({{"{image}", "http://127.0.0.1:4321"}});
    const std::vector<const char*> kinds = {"posts", "users", "tags"};
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const std::vector<Case> cases = {
        {"insert",
         [&] {
             state.insert("posts", {{"owner", 8}, {"picture", "http://127.0.0.1:4321/a.png"}});
         }},
        {"update",
         [&] {
             state.update("posts", 1, {{"id", 1}, {"owner", 8}});
         }},
        {"update of no row",
         [&] {
             EXPECT_FALSE(state.update("posts", 99, {{"id", 99}}));
         }},
        {"remove", [&] { state.remove("posts", 2); }},
        {"remove where",
         [&] { state.removeWhere("users", [](const json& user) { return user.contains("banned"); }); }},
        {"insert into a kind not read yet",
         [&] {
             state.insert("tags", {{"name", "new"}});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* kind : kinds) {
            state.all(kind); // read before the write, so that the write meets rows already kept
        }
        c.change();
        standin::State file;
        std::string error;
        ASSERT_TRUE(file.open(home() / "state", home() / "seed", true, &error)) << error;
        for (const char* kind : kinds) {
            EXPECT_EQ(json(state.all(kind)), json(file.all(kind))) << kind;
        }
    }
    // A stored address reads back as its placeholder, and the row just written comes last.
    EXPECT_EQ(state.all("posts").back().value("picture", ""), "{image}/a.png");
    EXPECT_EQ(postIds(), (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(state.first("posts", nullptr)->value("owner", 0), 8);
}

} // namespace
