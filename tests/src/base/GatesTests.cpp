/*
 * Checks what a user gets at the gates in front of screens, modules and courses (a pass, a toast
 * or an alert) and how the stored user state behind them is read. The matrix rows are run by one
 * loop that builds each user state in memory, so they do not go through the user defaults. The
 * tests on the fixture go the other way: they write defaults or the secure store, then read back
 * through the functions under test. Toasts are shared state, so the fixture resets the toast
 * centre around each test, while the tables of stored keys clear their own keys row by row.
 */
#include "base/BSViewController.h"
#include "base/Gates.h"

#include "kit/foundation/SecureStore.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/testing/Fixture.h"
#include "kit/ui/ToastCenter.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace pellak {
namespace {

using gates::Outcome;

// Picks the function a row calls. The two screen values both lead to screenGate and differ only in
// its last argument, which says whether a records account is needed.
enum class Gate { Screen, ScreenNeedsAccount, Module, Course };

// One row of the matrix. Not every field counts for every gate: code reaches only the two screen
// gates and authedField only the module and course gates, so the other rows fill them with 0 or
// {}.
struct GateCase {
    const char* what;
    Gate gate;
    std::int64_t userType;
    bool authed;
    // Without a value the user's list is left unset, which is how the "no system" rows differ from
    // a school that binds other types. The entries are text, as the gates expect.
    std::optional<std::vector<std::string>> system;
    // Fills both account flags of the user state, so the matrix has no row where they differ; the
    // blank-text case further down covers that.
    bool account;                           // a records account stored, with visible text
    int code;                               // the screen gates' module code
    std::optional<std::string> authedField; // the module's or the source's "authed"
    Outcome outcome;
    // Empty for every outcome but Toast. It is compared in all rows, so a pass or an alert that
    // carried a text would fail too.
    const char* toast;
};

// A school that binds all four known user types: 1 teacher, 2 undergraduate, 3 graduate, 4
// doctoral student. The rows below copy it.
const std::vector<std::string> kAll = {"1", "2", "3", "4"};

// The one matrix of who may go on: user type x authed x school binding x records account x code.
const std::vector<GateCase> kGateCases = {
    // Users the gates do not know pass everything.
    {"no type, screen", Gate::Screen, 0, false, std::nullopt, false, 4, {}, Outcome::Pass, ""},
    {"type 5, needs account", Gate::ScreenNeedsAccount, 5, false, kAll, false, 1, {}, Outcome::Pass, ""},
    {"type 5, module", Gate::Module, 5, false, kAll, false, 0, "2", Outcome::Pass, ""},
    {"no type, course", Gate::Course, 0, false, std::nullopt, false, 0, "2", Outcome::Pass, ""},
    // Undergraduates.
    {"ug authed, screen", Gate::Screen, 2, true, std::nullopt, false, 4, {}, Outcome::Pass, ""},
    {"ug authed, no account, needs one",
     Gate::ScreenNeedsAccount,
     2,
     true,
     std::nullopt,
     false,
     4,
     {},
     Outcome::Toast,
     gates::kBindFirst},
    {"ug authed, account, needs one",
     Gate::ScreenNeedsAccount,
     2,
     true,
     std::nullopt,
     true,
     4,
     {},
     Outcome::Pass,
     ""},
    {"ug not authed, school binds",
     Gate::Screen,
     2,
     false,
     std::vector<std::string>{"2"},
     false,
     12,
     {},
     Outcome::AuthenticationAlert,
     ""},
    {"ug not authed, no system",
     Gate::Screen,
     2,
     false,
     std::nullopt,
     false,
     12,
     {},
     Outcome::Toast,
     gates::kUndergraduateLater},
    {"ug not authed, needs account, binds",
     Gate::ScreenNeedsAccount,
     2,
     false,
     kAll,
     false,
     12,
     {},
     Outcome::AuthenticationAlert,
     ""},
    {"ug module authed 0, not authed, binds", Gate::Module, 2, false, std::vector<std::string>{"2", "3"},
     false, 0, "1", Outcome::AuthenticationAlert, ""},
    {"ug module, not authed, school binds only 3", Gate::Module, 2, false, std::vector<std::string>{"3"},
     false, 0, "1", Outcome::Toast, gates::kUndergraduateLater},
    {"ug module 2, authed, no account", Gate::Module, 2, true, kAll, false, 0, "2", Outcome::Toast,
     gates::kBindFirst},
    {"ug module 2, authed, account", Gate::Module, 2, true, kAll, true, 0, "2", Outcome::Pass, ""},
    {"ug module 1, authed, no account", Gate::Module, 2, true, std::nullopt, false, 0, "1", Outcome::Pass,
     ""},
    {"ug course 0, not authed", Gate::Course, 2, false, std::nullopt, false, 0, "0", Outcome::Pass, ""},
    {"ug course empty, not authed", Gate::Course, 2, false, std::nullopt, false, 0, "", Outcome::Pass, ""},
    {"ug course 1, not authed, no system", Gate::Course, 2, false, std::nullopt, false, 0, "1",
     Outcome::Toast, gates::kUndergraduateLater},
    {"ug course 2, authed, account", Gate::Course, 2, true, kAll, true, 0, "2", Outcome::Pass, ""},
    // Teachers.
    {"teacher authed, code 7", Gate::Screen, 1, true, std::nullopt, false, 7, {}, Outcome::Pass, ""},
    {"teacher authed, code 12",
     Gate::ScreenNeedsAccount,
     1,
     true,
     std::nullopt,
     false,
     12,
     {},
     Outcome::Pass,
     ""},
    {"teacher authed, code 1",
     Gate::Screen,
     1,
     true,
     std::nullopt,
     false,
     1,
     {},
     Outcome::Toast,
     gates::kNoAccess},
    {"teacher authed, code 4",
     Gate::Screen,
     1,
     true,
     std::nullopt,
     false,
     4,
     {},
     Outcome::Toast,
     gates::kNoAccess},
    {"teacher authed, code 5",
     Gate::ScreenNeedsAccount,
     1,
     true,
     std::nullopt,
     false,
     5,
     {},
     Outcome::Toast,
     gates::kNoAccess},
    {"teacher authed, code 6",
     Gate::Screen,
     1,
     true,
     std::nullopt,
     false,
     6,
     {},
     Outcome::Toast,
     gates::kNoAccess},
    {"teacher not authed, code 12",
     Gate::Screen,
     1,
     false,
     kAll,
     false,
     12,
     {},
     Outcome::Toast,
     gates::kTeacherLater},
    {"teacher module, authed", Gate::Module, 1, true, std::nullopt, false, 0, "2", Outcome::Pass, ""},
    {"teacher module, not authed though school binds 1", Gate::Module, 1, false,
     std::vector<std::string>{"1"}, false, 0, "1", Outcome::Toast, gates::kTeacherLater},
    // Graduates.
    {"grad authed", Gate::Screen, 3, true, std::nullopt, false, 4, {}, Outcome::Pass, ""},
    {"grad not authed, no 3",
     Gate::Screen,
     3,
     false,
     std::vector<std::string>{"2"},
     false,
     12,
     {},
     Outcome::Toast,
     gates::kGraduateLater},
    {"grad not authed, binds 3",
     Gate::ScreenNeedsAccount,
     3,
     false,
     kAll,
     false,
     12,
     {},
     Outcome::BindingAlert,
     ""},
    {"grad module, not authed, binds 3", Gate::Module, 3, false, kAll, false, 0, "1", Outcome::BindingAlert,
     ""},
    {"grad course, not authed, no system", Gate::Course, 3, false, std::nullopt, false, 0, "0",
     Outcome::Toast, gates::kGraduateLater},
    // Doctoral students: the code counts only where the school binds them.
    {"doc no 4, authed, code 1",
     Gate::Screen,
     4,
     true,
     std::vector<std::string>{"2"},
     false,
     1,
     {},
     Outcome::Pass,
     ""},
    {"doc no 4, not authed",
     Gate::Screen,
     4,
     false,
     std::nullopt,
     false,
     12,
     {},
     Outcome::Toast,
     gates::kDoctoralLater},
    {"doc binds 4, authed, code 6",
     Gate::Screen,
     4,
     true,
     kAll,
     false,
     6,
     {},
     Outcome::Toast,
     gates::kNoAccess},
    {"doc binds 4, authed, code 12",
     Gate::ScreenNeedsAccount,
     4,
     true,
     kAll,
     false,
     12,
     {},
     Outcome::Pass,
     ""},
    {"doc binds 4, not authed, code 12",
     Gate::Screen,
     4,
     false,
     kAll,
     false,
     12,
     {},
     Outcome::BindingAlert,
     ""},
    {"doc module, not authed, binds 4", Gate::Module, 4, false, kAll, false, 0, "1", Outcome::BindingAlert,
     ""},
    {"doc module, not authed, no 4", Gate::Module, 4, false, std::vector<std::string>{"3"}, false, 0, "1",
     Outcome::Toast, gates::kDoctoralLater},
};

// Each row is judged from its own fields alone. For example "ug module, not authed, school binds
// only 3" gives userType 2, authed false and the list {"3"}; 2 is not in the list, so moduleGate
// must answer with the undergraduate toast, while the row with {"2", "3"} gets the authentication
// alert.
TEST(GateMatrixTest, EveryCaseGetsItsVerdict) {
    for (const auto& c : kGateCases) {
        // The checks below do not stop the loop, so a failure needs the row's name to be found
        // among the others.
        SCOPED_TRACE(c.what);
        // Made anew in each turn, so a list or flag from the row before cannot leak into this one.
        gates::UserState user;
        user.userType = c.userType;
        user.authed = c.authed;
        // Skipped when the row has no list, leaving the field as a new UserState has it; setting
        // an empty list here would test another case.
        if (c.system) {
            kit::Array list;
            for (const auto& type : *c.system) {
                list.add(kit::Value(type));
            }
            user.system = list;
        }
        user.storedAccount = c.account;
        user.validAccount = c.account;
        gates::Verdict verdict;
        // Adding a Gate value needs a case here as well, or its rows would compare a verdict that
        // no gate has filled.
        switch (c.gate) {
        case Gate::Screen:
            verdict = gates::screenGate(user, c.code, false);
            break;
        case Gate::ScreenNeedsAccount:
            verdict = gates::screenGate(user, c.code, true);
            break;
        case Gate::Module:
            verdict = gates::moduleGate(user, c.authedField);
            break;
        case Gate::Course:
            verdict = gates::courseGate(user, c.authedField);
            break;
        }
        EXPECT_EQ(verdict.outcome, c.outcome);
        EXPECT_EQ(verdict.toast, c.toast);
    }
}

// The type comes as text and must match as a whole: "12" begins like the teacher's "1" but gets
// the no-access text, as do "0" and a missing type.
TEST(GateMatrixTest, IdentityToastNamesTheUserType) {
    const std::vector<std::pair<std::optional<std::string>, const char*>> cases = {
        {"1", gates::kTeacherLater},  {"2", gates::kUndergraduateLater}, {"3", gates::kGraduateLater},
        {"4", gates::kDoctoralLater}, {"0", gates::kNoAccess},           {std::nullopt, gates::kNoAccess},
        {"12", gates::kNoAccess},
    };
    for (const auto& [type, text] : cases) {
        EXPECT_EQ(gates::identityToast(type), text) << type.value_or("(none)");
    }
}

// For tests that go through stored values and visible toasts, both of which outlive a single call.
class StoredUserTest : public kit::testing::Test {
protected:
    void SetUp() override {
        kit::testing::Test::SetUp();
        // A toast left from an earlier test would otherwise be read as this test's visibleText or
        // counted in its history.
        kit::ToastCenter::resetDefaultCenter();
    }
    void TearDown() override {
        kit::ToastCenter::resetDefaultCenter();
        kit::testing::Test::TearDown();
    }
    static kit::UserDefaults& defaults() { return kit::UserDefaults::standard(); }
};

// Compares two questions about the same four keys: whether a number and password pair is present,
// and whether such a pair has visible text. A number alone satisfies neither, and a complete old
// pair is enough even when the new one lacks its password.
TEST_F(StoredUserTest, RecordsAccountTestsPresenceOrVisibleText) {
    struct Case {
        std::vector<std::pair<const char*, kit::Value>> stored;
        bool storedAccount;
        bool validAccount;
    };
    const std::vector<Case> cases = {
        {{}, false, false},
        {{{"userNewStudyNumber", kit::Value("s1")}}, false, false},
        // A new account without its password, and a complete old one.
        {{{"userNewStudyNumber", kit::Value("s1")},
          {"userOldStudyNumber", kit::Value("o1")},
          {"userOldStudyPassword", kit::Value("p")}},
         true,
         true},
        // Blank texts are stored (the screen gates go on) but are no account (the module gate).
        {{{"userNewStudyNumber", kit::Value("  ")}, {"userNewStudyPassword", kit::Value("")}}, true, false},
        {{{"userNewStudyNumber", kit::Value("s1")}, {"userNewStudyPassword", kit::Value("pw")}}, true, true},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // All four keys go first, since a row lists only what it stores. Without this the old
        // account of row 2 would still be there in row 3 and make its blank new account count as
        // valid.
        for (const char* key :
             {"userNewStudyNumber", "userNewStudyPassword", "userOldStudyNumber", "userOldStudyPassword"}) {
            defaults().removeObjectForKey(key);
        }
        for (const auto& [key, value] : cases[i].stored) {
            defaults().setObject(value, key);
        }
        // The index in the message counts from 0, so a failure marked 3 is the row with blank
        // texts.
        EXPECT_EQ(gates::hasStoredRecordsAccount(), cases[i].storedAccount) << i;
        EXPECT_EQ(gates::hasValidRecordsAccount(), cases[i].validAccount) << i;
    }
    // The login keeps the password in the secure store, not in the defaults.
    for (const char* key :
         {"userNewStudyNumber", "userNewStudyPassword", "userOldStudyNumber", "userOldStudyPassword"}) {
        // The last row left a password in the defaults. It has to go, or the checks below would
        // pass without the secure store being read.
        defaults().removeObjectForKey(key);
    }
    defaults().setObject(kit::Value("s1"), "userNewStudyNumber");
    kit::SecureStore::standard().setObject(kit::Value("pw"), "userNewStudyPassword");
    EXPECT_TRUE(gates::hasStoredRecordsAccount());
    EXPECT_TRUE(gates::hasValidRecordsAccount());
    // The number is still in the defaults, so the account stops being valid through the missing
    // password alone. It also keeps the password from staying in the store after the test.
    kit::SecureStore::standard().removeObjectForKey("userNewStudyPassword");
    EXPECT_FALSE(gates::hasValidRecordsAccount());
}

// Values of another type than expected must not break the reading: the texts "2" and "1" are taken
// as a number and a flag, and a text where a list belongs supports no type.
TEST_F(StoredUserTest, UserStateReadsDefaultsOfAnyShape) {
    defaults().setObject(kit::Value("2"), "userType");
    defaults().setObject(kit::Value("1"), "authed");
    defaults().setObject(kit::Value("not a list"), "system");
    auto user = gates::UserState::fromDefaults();
    EXPECT_EQ(user.userType, 2);
    EXPECT_TRUE(user.authed);
    EXPECT_FALSE(user.supports(2));

    kit::Array list;
    list.add(kit::Value(std::int64_t{2})); // a number is not the text "2"
    list.add(kit::Value("3"));
    defaults().setObject(kit::Value(list), "system");
    user = gates::UserState::fromDefaults();
    EXPECT_FALSE(user.supports(2));
    // The stored userType is still 2, so supports answers from the list and its argument, not from
    // the user's own type.
    EXPECT_TRUE(user.supports(3));
}

// Without a message the type chooses the text; with one, the message wins and the type "2" has no
// effect.
TEST_F(StoredUserTest, AlertMessageToastsTheMessageOrTheIdentity) {
    gates::alertMessage(std::nullopt, std::string("2"));
    EXPECT_EQ(kit::ToastCenter::defaultCenter().visibleText(), gates::kUndergraduateLater);
    // Lets the first toast leave, since visibleText could otherwise still give its text at the
    // second check.
    kit::testing::advance(5);
    gates::alertMessage(std::string("只限本校"), std::string("2"));
    EXPECT_EQ(kit::ToastCenter::defaultCenter().visibleText(), "只限本校");
}

// Covers a missing id, an empty one and one of spaces only, all of which count as signed out.
TEST_F(StoredUserTest, LoginTestTreatsBlankIdAsSignedOut) {
    const std::vector<std::pair<std::optional<std::string>, bool>> cases = {
        {std::nullopt, false}, {"", false}, {"   ", false}, {"7", true}};
    for (const auto& [id, signedIn] : cases) {
        if (id) {
            defaults().setObject(kit::Value(*id), "userIdNumber");
        } else {
            // A missing id is tested by removing the key, which also clears what an earlier row or
            // test stored.
            defaults().removeObjectForKey("userIdNumber");
        }
        EXPECT_EQ(BSViewController::isLogin2(), signedIn) << id.value_or("(none)");
    }
}

TEST_F(StoredUserTest, PhoneNumberNeedsElevenDigits) {
    auto screen = kit::create<BSViewController>();
    // Length alone does not decide: the rows with a space, a letter and an embedded zero byte are
    // all 11 characters long. The zero-byte row passes its length explicitly, because a string
    // built from the bare literal would end at that byte.
    const std::vector<std::pair<std::optional<std::string>, bool>> cases = {
        {"13800000001", true},
        {"1380000000", false},
        {"1380000 001", false},
        {"138000000012", false},
        {std::nullopt, false},
        {"1380000000a", false},
        {std::string("13800\0000001", 11), false},
    };
    for (const auto& [text, ok] : cases) {
        EXPECT_EQ(screen->isPhoneNumber(text), ok) << text.value_or("(none)");
        // Gives the toast of a refused number time to go before the next row.
        kit::testing::advance(5);
    }
    // Seven rows less the one accepted number make six toasts: each refusal shows exactly one and
    // the good number none. The history also holds toasts that are no longer visible.
    EXPECT_EQ(kit::ToastCenter::defaultCenter().history().size(), 6u);
    EXPECT_EQ(kit::ToastCenter::defaultCenter().history().back(), BSViewController::kBadPhone);
}

} // namespace
} // namespace pellak
