// Every person the seed names, in whatever list (a participant, a commenter, a member, an
// applicant, an author, a sender, a leader), is one of its users, and the profile a head opens
// answers with what that page shows: the nickname, the school and the college. The README's table
// of seeded users lists everyone who can sign in.

#include "StandInClient.h"

#include "support/StandIn.h"

#include "kit/foundation/FileManager.h"
#include "kit/foundation/Text.h"
#include "standin/src/Pushes.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace standin::testing;
using standin::Family;
namespace fs = std::filesystem;

// A member whose name ends in "userId" (any case: "fromUserId", "commentUserId") names a person,
// and so does an organisation's "leaderId".
bool namesPerson(const std::string& key) {
    std::string lowered;
    for (char c : key) {
        lowered += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return lowered.ends_with("userid") || key == "leaderId";
}

std::optional<std::int64_t> personId(const json& value) {
    if (value.is_number_integer()) {
        return value.get<std::int64_t>();
    }
    if (value.is_string()) {
        const std::string text = value.get<std::string>();
        if (!text.empty() && text.size() < 19 && text.find_first_not_of("0123456789") == std::string::npos) {
            return std::stoll(text);
        }
    }
    return std::nullopt;
}

// Where each person is named: id to the first place (file and path).
void collectPeople(const json& value, const std::string& where, std::map<std::int64_t, std::string>& people) {
    if (value.is_array()) {
        for (std::size_t i = 0; i < value.size(); ++i) {
            collectPeople(value[i], where + "[" + std::to_string(i) + "]", people);
        }
        return;
    }
    if (!value.is_object()) {
        return;
    }
    for (const auto& [key, item] : value.items()) {
        const std::string at = where + "." + key;
        if (namesPerson(key) && !item.is_object() && !item.is_array()) {
            // An empty value names no one (a comment that answers no other).
            if (item.is_null() || (item.is_string() && item.get<std::string>().empty())) {
                continue;
            }
            const auto id = personId(item);
            if (!id) {
                ADD_FAILURE() << at << " names no user id: " << item.dump();
                continue;
            }
            // The assistant's notices come from no person.
            if (key == "fromUserId" && *id == standin::kAssistantId) {
                continue;
            }
            people.emplace(*id, at);
            continue;
        }
        collectPeople(item, at, people);
    }
}

class SeedPeopleTest : public kit::testing::StandInTest {
protected:
    Client client{standIn};
};

TEST_F(SeedPeopleTest, EveryPersonTheSeedListsIsAUserWhoseProfileAnswers) {
    const fs::path seed = standin::StandIn::defaultDataFolder() / "seed";
    std::map<std::int64_t, std::string> people;
    std::set<std::int64_t> users;
    for (const auto& entry : fs::directory_iterator(seed)) {
        if (entry.path().extension() != ".json") {
            continue;
        }
        const std::string file = entry.path().filename().string();
        const json parsed =
            json::parse(kit::FileManager::readText(entry.path()).value_or(""), nullptr, false);
        ASSERT_FALSE(parsed.is_discarded()) << file;
        collectPeople(parsed, file, people);
        if (file == "users.json") {
            for (const auto& user : parsed.value("users", json::array())) {
                if (const auto id = personId(user.value("id", json()))) {
                    users.insert(*id);
                }
            }
        }
    }
    // The lists of the activities' participants and of the club's members and applicants are
    // among those read.
    EXPECT_TRUE(people.contains(1001) && people.contains(2001) && people.contains(3001));

    const std::string token = client.token();
    ASSERT_EQ(client.login("13800000001", "xuesheng123", token)["error"], 0);
    for (const auto& [id, where] : people) {
        SCOPED_TRACE(where);
        EXPECT_TRUE(users.contains(id)) << "user " << id << " is not in users.json";
        const Answer profile = client.get(Family::Rest, "/pellak/rest/user/queryOther",
                                          {{"myUserId", "1"}, {"otherUserId", std::to_string(id)}}, token);
        if (profile.value.value("result", 0) != 1) {
            ADD_FAILURE() << "the profile of user " << id << " is refused: " << profile.body;
            continue;
        }
        const json& shown = profile.value["obj"];
        EXPECT_FALSE(shown.value("nickName", "").empty()) << "user " << id;
        EXPECT_EQ(shown["schoolDTO"].value("name", ""), "青澜大学") << "user " << id;
        EXPECT_FALSE(shown["organizationDTO"].value("name", "").empty()) << "user " << id;
    }
}

// The README's table of seeded users is the seed's: every user who can sign in, with the password
// the seed gives, and nobody else.
TEST(SeedPeople, TheReadmesTableListsEveryoneWhoCanSignIn) {
    const fs::path seed = standin::StandIn::defaultDataFolder() / "seed";
    const json users =
        json::parse(kit::FileManager::readText(seed / "users.json").value_or(""), nullptr, false);
    std::set<std::pair<std::string, std::string>> seeded;
    for (const auto& user : users.value("users", json::array())) {
        if (user.value("password", json()).is_string()) {
            seeded.emplace(user.value("account", ""), user.value("password", ""));
        }
    }
    ASSERT_FALSE(seeded.empty());

    const fs::path readme = fs::path(PELLAK_TEST_DATA_DIR).parent_path().parent_path() / "README.md";
    const std::string text = kit::FileManager::readText(readme).value_or("");
    const auto table = text.find("The seeded users");
    ASSERT_NE(table, std::string::npos) << readme;
    std::set<std::pair<std::string, std::string>> listed;
    std::istringstream lines(text.substr(table));
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line) && (line.empty() || line.starts_with("|"))) {
        // "| role | phone number | password |"
        std::vector<std::string> cells;
        std::istringstream row(line);
        for (std::string cell; std::getline(row, cell, '|');) {
            cells.push_back(kit::text::trim(cell, kit::CharacterSet::whitespace()));
        }
        if (cells.size() >= 4 && cells[2].size() == 11 &&
            cells[2].find_first_not_of("0123456789") == std::string::npos) {
            listed.emplace(cells[2], cells[3]);
        }
    }
    EXPECT_EQ(listed, seeded);
}

} // namespace
