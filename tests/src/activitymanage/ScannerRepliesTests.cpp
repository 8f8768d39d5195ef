// The sign-in scanner against a server that answers in every way: the status decides, a reply
// without `error` is read as 0, and refusals, bad bodies and failures all say the plain failure
// text and let the camera scan again.

#include "src/widgets/ReplyScreenTest.h"
#include "support/TestServer.h"

#include "activity/AdminActivityScanController.h"
#include "activity/UserActivityController.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/net/Session.h"
#include "kit/testing/UI.h"
#include "kit/ui/Application.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Window.h"
#include "net/NetworkObject.h"
#include "widgets/MyMBProgressHUD.h"

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <string>

namespace pellak {
namespace {

class ScannerReplies : public testing::ReplyScreenTest {
protected:
    void SetUp() override {
        ReplyScreenTest::SetUp();
        // The defaults are one store for the whole process, so this id stays until TearDown
        // removes it; a later test would otherwise start with school 10 set.
        kit::UserDefaults::standard().setObject(kit::Value("10"), "userSchoolId");
    }
    void TearDown() override {
        ReplyScreenTest::TearDown();
        kit::UserDefaults::standard().removeObjectForKey("userSchoolId");
    }
    static void settle() { testing::settleScreens(); }
};

// Each case queues one reply, opens a fresh scanner and feeds it one code, then checks three
// traces of the outcome: the toast, the refresh notice and whether the scanner is still on top of
// the stack.
TEST_F(ScannerReplies, TheStatusDecidesAndEveryOtherAnswerIsAFailure) {
    using R = kit::testing::ServerReply;
    // An empty toast means that no new toast may appear at all. signedIn stands for two
    // expectations: exactly one refresh notice, and the scanner gone from the top.
    struct Case {
        const char* name;
        R reply;
        std::optional<std::string> toast;
        bool signedIn;
    };
    // 5000 opening and 5000 closing brackets: the text is balanced, well-formed JSON, so depth is
    // the only unusual thing about it, and even when parsed it is an array with no status.
    const std::string deep = std::string(5000, '[') + std::string(5000, ']');
    // The refused row carries status 1 as well, so it passes only if error is weighed before the
    // status. Status 7 is the one row with neither a toast nor a sign-in, while status 0 counts as
    // a plain failure. The status may also come as text: "1" signs in just as 1 does.
    const Case cases[] = {
        {"signed in", R::json(R"({"error":0,"data":{"status":1}})"), AdminActivityScanController::kDone,
         true},
        {"signed in, no error key", R::json(R"({"data":{"status":"1"}})"), AdminActivityScanController::kDone,
         true},
        {"already signed in", R::json(R"({"error":0,"data":{"status":2}})"),
         AdminActivityScanController::kAlready, false},
        {"an unknown status", R::json(R"({"error":0,"data":{"status":7}})"), std::nullopt, false},
        {"status 0", R::json(R"({"error":0,"data":{"status":0}})"), AdminActivityScanController::kFailed,
         false},
        {"refused", R::json(R"({"error":1,"data":{"status":1}})"), AdminActivityScanController::kFailed,
         false},
        {"null data", R::json(R"({"error":0,"data":null})"), AdminActivityScanController::kFailed, false},
        {"an array", R::json("[1]"), AdminActivityScanController::kFailed, false},
        {"wrong kinds", R::json(R"({"error":[0],"data":{"status":{"a":1}}})"),
         AdminActivityScanController::kFailed, false},
        {"deep nesting", R::json(deep), AdminActivityScanController::kFailed, false},
        {"a raw NUL", R::json(std::string("{\"error\":0,\"data\":{\"status\":1\0}}", 31)),
         AdminActivityScanController::kFailed, false},
        {"cut off", R::json(R"({"error":0,"data":{"sta)"), AdminActivityScanController::kFailed, false},
        {"a 500", R::text("oops", "text/html", 500), AdminActivityScanController::kFailed, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answer(c.reply);
        int refreshes = 0;
        // The block holds a reference to this pass's counter, so the observer has to be removed
        // before the pass ends.
        auto token = kit::NotificationCenter::defaultCenter().addObserver(
            AdminActivityScanController::kRefreshNotify, nullptr,
            [&](const kit::Notification&) { ++refreshes; });
        auto scanner = kit::create<AdminActivityScanController>();
        scanner->activity_id = "101";
        navigation->pushViewController(scanner, false);
        settle();
        // Counted once the screen is open, so that only toasts raised by the scan are judged.
        const auto before = kit::testing::toastHistory().size();
        scanner->didReadCode(R"({"qrcodeId":"sign-101-1","userId":"1","activityId":"101"})");
        settle();
        kit::testing::advance(10);
        const auto toasts = kit::testing::toastHistory();
        // The history keeps the toasts of earlier cases. With 3 before and 4 after, the last one
        // is compared; with 3 still there the result is empty, so the previous case's failure text
        // cannot pass for this one's.
        EXPECT_EQ(toasts.size() > before ? std::optional<std::string>(toasts.back()) : std::nullopt, c.toast);
        EXPECT_EQ(refreshes, c.signedIn ? 1 : 0);
        EXPECT_EQ(navigation->topViewController() == scanner, !c.signedIn);
        EXPECT_FALSE(MyMBProgressHUD::isShow());
        kit::NotificationCenter::defaultCenter().removeObserver(token);
        // A successful scan has already left the scanner and a failed one has not; going back to
        // the root gives the next case the same start either way.
        navigation->popToRootViewController(false);
        settle();
    }
}

// The participant's code card over the same kinds of answer: the picture's address fills it and
// names the activity (a missing `error` reads 0), a refusal leaves it empty without a word, and
// anything without an address says "加载失败".
TEST_F(ScannerReplies, TheCodeCardFillsOnlyWithAnAddress) {
    using R = kit::testing::ServerReply;
    // titled tells whether the activity's name reaches the card. A refusal expects neither a title
    // nor a toast, which sets it apart from an unreadable reply.
    struct Case {
        const char* name;
        R reply;
        bool titled;
        std::optional<std::string> toast;
    };
    // No check looks at the picture itself; the title label shows whether the address was
    // accepted.
    const Case cases[] = {
        {"an address", R::json(R"({"error":0,"data":"http://127.0.0.1:1/code.png"})"), true, std::nullopt},
        {"an address, no error key", R::json(R"({"data":"http://127.0.0.1:1/code.png"})"), true,
         std::nullopt},
        {"refused", R::json(R"({"error":3,"data":"http://127.0.0.1:1/code.png"})"), false, std::nullopt},
        {"a number for the address", R::json(R"({"error":0,"data":7})"), false, "加载失败"},
        {"cut off", R::json(R"({"error":0,"da)"), false, "加载失败"},
        {"a 500", R::text("oops", "text/html", 500), false, "加载失败"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answer(c.reply);
        auto code = kit::create<UserActivityScanController>();
        code->schoolId = "10";
        code->userId = "1";
        code->activityId = "101";
        code->activityTitle = "新年晚会";
        // Counted before the setup and the push, unlike in the scanner test: no code is read here,
        // so opening the card is itself what asks the server, and a failure toast may come from
        // either step.
        const auto before = kit::testing::toastHistory().size();
        code->setupQueryCodeView();
        navigation->pushViewController(code, false);
        settle();
        kit::testing::advance(10);
        const auto toasts = kit::testing::toastHistory();
        EXPECT_EQ(toasts.size() > before ? std::optional<std::string>(toasts.back()) : std::nullopt, c.toast);
        // A label with no text and one with empty text both count as unfilled.
        EXPECT_EQ(code->queryCodeView()->activityTitleLabel->text().value_or(""), c.titled ? "新年晚会" : "");
        EXPECT_FALSE(MyMBProgressHUD::isShow());
        navigation->popToRootViewController(false);
        settle();
    }
}

} // namespace
} // namespace pellak
