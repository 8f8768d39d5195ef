// The applicant screens and the profile card against a server that answers badly: wrong types,
// deep nesting, NUL bytes, cut-off and huge bodies, errors and 500s. Nothing crashes, the wait box
// goes, only well-formed applicants are listed and the count stays a count.

#include "src/widgets/ReplyScreenTest.h"
#include "support/TestServer.h"

#include "kit/foundation/Settings.h"
#include "kit/net/Session.h"
#include "kit/testing/UI.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Window.h"
#include "net/NetworkObject.h"
#include "orgadmin/OrgDetailApplyCont.h"
#include "orgadmin/OrgDetailCommunityApply.h"
#include "orgadmin/ShowUserDetailCon.h"
#include "widgets/MyMBProgressHUD.h"
#include "widgets/PagedList.h"

#include <gtest/gtest.h>

#include <mutex>

namespace pellak {
namespace {

// Both tests walk the same table: set a reply with answer(), push a new screen, settle, check, pop
// it and settle again, so that work left over from one case does not run into the next. The
// navigation controller and root come from the base fixture.
class HostileReplies : public testing::ReplyScreenTest {
protected:
    static void settle() { testing::settleScreens(); }

    struct Case {
        const char* name;
        kit::testing::ServerReply reply;
        // Well-formed applicants the list should show.
        std::size_t rows;
    };
    static std::vector<Case> cases() {
        // These are 5000 opening brackets with no closing one, so the body is incomplete as well
        // as deeply nested.
        std::string deep;
        for (int i = 0; i < 5000; ++i) {
            deep += "[";
        }
        // The sum claims 100000 while 20000 rows follow. The expected count is therefore that of
        // the rows received, not that of the announced sum.
        std::string huge = R"({"error":0,"data":{"sum":{"sum":100000},"list":[)";
        for (int i = 0; i < 20000; ++i) {
            huge += std::string(i ? "," : "") + R"({"userId":")" + std::to_string(i) +
                    R"(","name":"某某某某某某","selected":"0"})";
        }
        huge += "]}}";
        using R = kit::testing::ServerReply;
        // In "rows of every kind" the number, the string, the null and the array are dropped and
        // the two objects count, even the one whose userId is itself an object: 2 of 6. The
        // escaped NUL is valid JSON and keeps its row. The raw NUL needs the explicit length,
        // because a string built from the literal alone would end at it.
        return {
            {"an array", R::json("[]"), 0},
            {"list of the wrong kind", R::json(R"({"error":0,"data":{"list":{"a":1},"sum":"x"}})"), 0},
            {"rows of every kind",
             R::json(
                 R"({"error":0,"data":{"list":[1,"a",null,[],{"userId":{"x":1},"name":7,"sex":[1]},{"userId":9}],"sum":{"sum":-5}}})"),
             2},
            {"deep nesting", R::json(deep), 0},
            {"NUL bytes",
             R::json(std::string(
                 "{\"error\":0,\"data\":{\"list\":[{\"userId\":\"1\",\"name\":\"a\\u0000b\"}]}}")),
             1},
            {"raw NUL in the body",
             R::json(std::string("{\"error\":0,\"data\":{\"list\":[{\"userId\":\"1\0\"}]}}", 41)), 0},
            {"cut off", R::json(R"({"error":0,"data":{"list":[{"userId":"1","na)"), 0},
            {"an error", R::json(R"({"error":1,"message":"服务器开小差了"})"), 0},
            {"a 500", R::text("oops", "text/html", 500), 0},
            {"twenty thousand rows", R::json(huge), 20000},
        };
    }
};

TEST_F(HostileReplies, TheSingleStageListShowsOnlyWellFormedApplicants) {
    for (auto& c : cases()) {
        SCOPED_TRACE(c.name);
        answer(c.reply);
        auto screen = kit::create<OrgDetailCommunityApply>();
        screen->setClubId("502");
        navigation->pushViewController(screen, false);
        settle();
        ASSERT_TRUE(screen->list());
        EXPECT_EQ(screen->list()->rows().size(), c.rows);
        EXPECT_FALSE(MyMBProgressHUD::isShow());
        // Edit mode and a pull-up stay safe on whatever came.
        screen->editButtonClicked();
        // The pull-up comes after the row count was compared, since another page may change the
        // list. Settling before the pop lets its answer arrive while the screen is still up.
        screen->list()->loadMore();
        settle();
        navigation->popViewController(false);
        settle();
    }
}

TEST_F(HostileReplies, TheFirstScreenedCountAndTheProfileCardKeepTheirShape) {
    for (auto& c : cases()) {
        SCOPED_TRACE(c.name);
        answer(c.reply);
        auto screen = kit::create<OrgDetailApplyCont>();
        screen->setClubId("501");
        navigation->pushViewController(screen, false);
        settle();
        ASSERT_TRUE(screen->bottomChoseView);
        // The badge is a count or nothing; the panel opens only on applicants.
        const auto badge = screen->bottomChoseView->redCycle->currentTitle().value_or("");
        // An empty title passes, because the search then finds nothing. A visible "20000" passes
        // too, while a visible "-5" fails on its minus sign.
        EXPECT_TRUE(screen->bottomChoseView->redCycle->isHidden() ||
                    badge.find_first_not_of("0123456789") == std::string::npos);
        screen->firstChoseBtnAction(1);
        settle();
        // Whether a panel opens depends on the reply, so its absence is no failure. An open one is
        // dismissed before the screen that presented it is popped.
        if (auto panel = screen->presentedViewController()) {
            panel->dismissViewController(false);
            settle();
        }
        navigation->popViewController(false);
        settle();

        openUserCard(root, "3001", std::nullopt, std::string("王浩然"), std::string("1"));
        settle();
        // The cast gives null for any other screen on top, and the assertion then ends the test.
        auto card = std::dynamic_pointer_cast<ShowUserDetailCon>(navigation->topViewController());
        ASSERT_TRUE(card);
        EXPECT_FALSE(MyMBProgressHUD::isShow());
        navigation->popViewController(false);
        settle();
    }
}

} // namespace
} // namespace pellak
