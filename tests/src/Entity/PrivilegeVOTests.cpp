/*
 * Checks how a user's rights travel from a login reply into the user defaults and back. The tests
 * go through the static store and stored calls, which share one entry under the key "privilege".
 * Some of them also read or write that entry directly, to see the archive's layout or to put
 * something else in its place. Resetting the standard defaults between the two calls makes sure
 * that the rights come from what was saved and not from memory.
 */
#include "Entity/PrivilegeVO.h"

#include "kit/foundation/Json.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/testing/Fixture.h"

#include <functional>

namespace pellak {
namespace {

class PrivilegeVOTest : public kit::testing::Test {};

TEST_F(PrivilegeVOTest, BuiltFromTheLoginReplyAndKeptUnderPrivilege) {
    // The reply covers several forms at once: numbers, the text "2" that becomes 2, a null and the
    // absent circle that both become 0, and an unknown key that does no harm.
    auto privilege = PrivilegeVO::fromDictionary(
        kit::json::parse(R"({"activity": 2, "lostfound": "2", "product": 1, "notice": null, "extra": 5})"));
    ASSERT_TRUE(privilege);
    PrivilegeVO::store(privilege);

    kit::UserDefaults::resetStandard(); // as after a restart
    auto stored = PrivilegeVO::stored();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->activity, 2);
    EXPECT_EQ(stored->lostfound, 2);
    EXPECT_EQ(stored->product, 1);
    EXPECT_EQ(stored->notice, 0);
    EXPECT_EQ(stored->circle, 0);

    PrivilegeVO::store(nullptr); // logout
    EXPECT_FALSE(kit::UserDefaults::standard().objectForKey("privilege"));
    EXPECT_FALSE(PrivilegeVO::stored());
}

TEST_F(PrivilegeVOTest, ArchiveHoldsEachRightAsANumberUnderItsName) {
    auto privilege = PrivilegeVO::create();
    privilege->activity = 1;
    privilege->circle = 2;
    PrivilegeVO::store(privilege);
    auto bytes = kit::UserDefaults::standard().dataForKey("privilege");
    ASSERT_TRUE(bytes);
    kit::Value archive = kit::json::parse(*bytes);
    EXPECT_EQ(archive["class"], kit::Value("PrivilegeVO"));
    // All five keys must be there as integers although only activity and circle were set: an
    // untouched right is written too, not left out.
    for (const char* key : {"activity", "lostfound", "product", "notice", "circle"}) {
        EXPECT_TRUE(archive["fields"][key].isInteger()) << key;
    }
    EXPECT_EQ(archive["fields"]["circle"], kit::Value(2));
}

// The same rights stored again (every login) are not archived again, but whatever happened to the
// key meanwhile is seen: the record is there after each store.
TEST_F(PrivilegeVOTest, TheSameRightsStoredAgainSurviveAChangeBehindThem) {
    auto& defaults = kit::UserDefaults::standard();
    auto privilege = PrivilegeVO::create();
    privilege->notice = 2;
    struct Case {
        const char* name;
        std::function<void()> behind;
    };
    // Each step runs between two stores of the same record, so a store that skipped its write
    // merely because the rights were equal to the last ones would fail where the step changed the
    // entry. The reset stands last, so no later step uses defaults after it.
    const Case cases[] = {
        {"nothing", [] {}},
        {"the key removed", [&] { defaults.removeObjectForKey("privilege"); }},
        {"another value written", [&] { defaults.setObject(kit::Value("not data"), "privilege"); }},
        {"other rights stored",
         [&] {
             auto other = PrivilegeVO::create();
             other->circle = 2;
             PrivilegeVO::store(other);
         }},
        {"the user defaults read afresh", [] { kit::UserDefaults::resetStandard(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrivilegeVO::store(privilege);
        c.behind();
        PrivilegeVO::store(privilege);
        const auto stored = PrivilegeVO::stored();
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->notice, 2);
        EXPECT_EQ(stored->circle, 0);
    }
    // A record changed since it was stored stores its new rights.
    privilege->notice = 1;
    // The object is the same as in the loop and only notice differs, 1 instead of 2. A store that
    // compared identity and not the rights would skip the write, and 2 would be read back.
    PrivilegeVO::store(privilege);
    EXPECT_EQ(PrivilegeVO::stored()->notice, 1);
}

TEST_F(PrivilegeVOTest, MissingOrDamagedRecordReadsAsNothing) {
    EXPECT_FALSE(PrivilegeVO::stored());

    auto& defaults = kit::UserDefaults::standard();
    // The closing brace is missing, so the entry is data under the right key but does not parse as
    // JSON.
    const std::string garbage = "{\"class\": \"PrivilegeVO\"";
    defaults.setObject(kit::Data(garbage.begin(), garbage.end()), "privilege");
    EXPECT_FALSE(PrivilegeVO::stored());
    // Here the entry is a string and not data, so there are no archive bytes to parse.
    defaults.setObject("not data", "privilege");
    EXPECT_FALSE(PrivilegeVO::stored());

    // An archive that lacks a right reads it as 0.
    const std::string partial = R"({"class": "PrivilegeVO", "version": 1, "fields": {"product": 2}})";
    defaults.setObject(kit::Data(partial.begin(), partial.end()), "privilege");
    auto stored = PrivilegeVO::stored();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->product, 2);
    EXPECT_EQ(stored->activity, 0);
}

} // namespace
} // namespace pellak
