// The API client against the stand-in servers: the seeded student logs in, and each operation the
// stand-in serves takes its success road with the routes, fields and envelopes both sides use; a
// wrong password is refused with the server's text and stores nothing.

#include "Entity/BlackUserEntity.h"
#include "Entity/CategoryEntity.h"
#include "Entity/ClassMatesVO.h"
#include "Entity/CourceVO.h"
#include "Entity/GuideTipsVO.h"
#include "Entity/ModuleVO.h"
#include "Entity/NewSingleCenterConVO.h"
#include "Entity/SchoolSelectVO.h"
#include "Entity/ScoreVO.h"
#include "Entity/SingleRemindVO.h"
#include "Entity/VideoEntity.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/UserDefaults.h"
#include "net/LoginSession.h"
#include "net/NetworkObject.h"
#include "net/Object+PortAPI.h"
#include "net/PortAPI+Account.h"
#include "net/PortAPI+Course.h"
#include "net/PortAPI+InterestClass.h"
#include "net/PortAPI+Misc.h"
#include "net/PortAPI+PagePackage.h"
#include "net/PortAPI+Reminder.h"
#include "net/PortAPI+Score.h"
#include "net/PortAPI+Shell.h"
#include "net/PortAPI+UserCentre.h"
#include "store/ObjectStore.h"
#include "support/ApiStandIn.h"

#include <gtest/gtest.h>

namespace pellak::testing {
namespace {

// What one call delivered.
struct Result {
    int successes = 0;
    int failures = 0;
    // Empty until the failed block has run; a later failure would replace an earlier one.
    std::optional<PortAPI::Failure> failure;
    // True after the first block of either kind. A second block does not change it, which is why
    // wait checks the sum as well.
    bool done() const { return successes + failures > 0; }
    // The block holds the address of this Result, so the Result must stay where it is until the
    // operation is over. The same goes for the blocks from any.
    PortAPI::FailedBlock failed() {
        return [this](const PortAPI::Failure& f) { ++failures, failure = f; };
    }
    // Counts the success and ignores the payload. T cannot be deduced from an empty argument list,
    // so callers name it, and inside the generic lambdas below the call needs the word template.
    template <class T> PortAPI::ResultBlock<T> any() {
        return [this](const T&) { ++successes; };
    }
};

class StandInMeetingTest : public ApiStandInTest {
protected:
    // Returns nothing because ASSERT_TRUE needs a void method. On a timeout it leaves only this
    // method and the test itself goes on, so callers check the counts again.
    void wait(Result& result) {
        ASSERT_TRUE(kit::testing::runUntil([&] { return result.done(); }, 20));
        // Lets a second block arrive, if there is one, before the sum is compared with one.
        kit::testing::runUntilIdle();
        EXPECT_EQ(result.successes + result.failures, 1);
    }
    // The blocks point at the local result, so the wait has to end before it is returned.
    Result login(const std::string& password) {
        Result result;
        PortAPI::login(
            *sender, "13800000001", password, [&result] { ++result.successes; }, result.failed());
        wait(result);
        return result;
    }
};

TEST_F(StandInMeetingTest, AWrongPasswordIsRefusedWithTheServersText) {
    const Result result = login("wrong");
    ASSERT_EQ(result.failures, 1);
    // Tells a refusal by the server from a connection that failed; both would arrive at the same
    // block.
    EXPECT_FALSE(result.failure->isNetworkFailure());
    EXPECT_TRUE(result.failure->value.isText());
    // The user id is what a login leaves behind, as the next test shows, so its absence means that
    // no user was stored.
    EXPECT_TRUE(kit::UserDefaults::standard().objectForKey("userIdNumber").isNone());
}

TEST_F(StandInMeetingTest, TheSeededStudentLogsInAndEveryServedOperationSucceeds) {
    // The login comes first and must succeed, since the calls below run as the signed-in student
    // and some read what the login stored.
    ASSERT_EQ(login("xuesheng123").successes, 1);
    EXPECT_EQ(kit::UserDefaults::standard().objectForKey("userIdNumber").textOr(), "1");
    EXPECT_EQ(LoginSession::password(), "xuesheng123");

    using Call = std::function<void(kit::Object&, Result&)>;
    const std::pair<const char*, Call> calls[] = {
        {"reminders",
         [](auto& s, auto& r) {
             PortAPI::querySingleRemind(s, r.template any<std::vector<std::shared_ptr<SingleRemindVO>>>(),
                                        r.failed());
         }},
        {"add reminder",
         [](auto& s, auto& r) {
             PortAPI::addSingleRemind(s, "2026-01-10", "期末", std::nullopt, r.template any<kit::Value>(),
                                      r.failed());
         }},
        {"user centre",
         [](auto& s, auto& r) {
             PortAPI::singleCenter(s, r.template any<std::shared_ptr<NewSingleCenterConVO>>(), r.failed());
         }},
        {"pay password?",
         [](auto& s, auto& r) {
             PortAPI::judgeHavePayPassword(s, r.template any<kit::Value>(), r.failed());
         }},
        {"version",
         [](auto& s, auto& r) { PortAPI::searchInServer(s, r.template any<kit::Value>(), r.failed()); }},
        {"schools",
         [](auto& s, auto& r) {
             PortAPI::getCollectionSchool(s, r.template any<std::vector<std::shared_ptr<SchoolSelectVO>>>(),
                                          r.failed());
         }},
        {"tips",
         [](auto& s, auto& r) {
             PortAPI::guideTIps(s, kit::Value(), r.template any<std::vector<std::shared_ptr<GuideTipsVO>>>(),
                                r.failed());
         }},
        {"page package",
         [](auto& s, auto& r) { PortAPI::getHtmlUpdateInfo(s, r.template any<kit::Value>(), r.failed()); }},
        {"score menu",
         [](auto& s, auto& r) {
             PortAPI::ScoreList(s, r.template any<std::vector<std::shared_ptr<ModuleVO>>>(), r.failed());
         }},
        {"blacklist",
         [](auto& s, auto& r) {
             PortAPI::getBlacks(s, 1, 20, r.template any<std::vector<std::shared_ptr<BlackUserEntity>>>(),
                                r.failed());
         }},
        {"reload user",
         [](auto& s, auto& r) {
             // Asks for the same id that the login stored. This success block takes no argument,
             // so it is counted by a lambda of its own.
             PortAPI::getUserInfoWithUserId(
                 s, "1", [&r] { ++r.successes; }, r.failed());
         }},
        {"courses",
         [](auto& s, auto& r) {
             PortAPI::querySingleCource(s, r.template any<std::vector<std::shared_ptr<CourceVO>>>(),
                                        r.failed());
         }},
        {"classmates",
         [](auto& s, auto& r) {
             // The class number is read from the stored user when the row runs, so this row works
             // only after a login.
             PortAPI::getClassmatesList(
                 s, kit::UserDefaults::standard().objectForKey("userClassNumber").description(),
                 r.template any<std::vector<std::shared_ptr<ClassMatesVO>>>(), r.failed());
         }},
        {"period times",
         [](auto& s, auto& r) {
             PortAPI::restTime(s, r.template any<std::vector<std::shared_ptr<RestTime>>>(), r.failed());
         }},
        {"CET texts",
         [](auto& s, auto& r) {
             PortAPI::getQueryCetInfo(s, r.template any<std::shared_ptr<ExamDateVO>>(), r.failed());
         }},
        {"CET captcha",
         [](auto& s, auto& r) {
             // The captcha is delivered as two texts, which the one-argument block from any cannot
             // take.
             PortAPI::getQueryCetCode(
                 s, [&r](const std::string&, const std::string&) { ++r.successes; }, r.failed());
         }},
        {"NCRE dates",
         [](auto& s, auto& r) {
             PortAPI::getQueryNcreDate(s, r.template any<std::vector<std::shared_ptr<ExamDateVO>>>(),
                                       r.failed());
         }},
        {"NCRE levels",
         [](auto& s, auto& r) {
             PortAPI::getQueryNcreSubject(s, r.template any<std::vector<std::shared_ptr<SubjectVO>>>(),
                                          r.failed());
         }},
        {"interest classes",
         [](auto& s, auto& r) {
             PortAPI::queryInterestClass(s, 0, 10, std::nullopt, std::nullopt, std::nullopt, 1, 3,
                                         r.template any<std::vector<std::shared_ptr<VideoEntity>>>(),
                                         r.failed());
         }},
        {"interest categories",
         [](auto& s, auto& r) {
             PortAPI::queryCategoryInterestClass(
                 s, 0, 10, r.template any<std::vector<std::shared_ptr<CategoryEntity>>>(), r.failed());
         }},
    };
    for (const auto& [name, call] : calls) {
        // A fresh Result for each call keeps the counts apart; it lives until wait has returned,
        // as its blocks need.
        Result result;
        call(*sender, result);
        // Each call is over before the next one starts, so a failure belongs to the row that is
        // named in the message.
        wait(result);
        // The failure is optional, so its text is read only when there is one. The check does not
        // stop the loop, and one run therefore reports every row that failed.
        EXPECT_EQ(result.successes, 1) << name << ": " << (result.failure ? result.failure->text() : "");
    }
    // Reloading the user kept the typed password.
    EXPECT_EQ(LoginSession::password(), "xuesheng123");
}

} // namespace
} // namespace pellak::testing
