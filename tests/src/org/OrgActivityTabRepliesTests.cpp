// A club's activity tab against a server whose replies a test sets: the list's replies read as the
// tab reads them (a missing `error` is 0, an answer), and the pin's word for every answer.

#include "src/widgets/ReplyScreenTest.h"
#include "support/ServedReplies.h"

#include "kit/testing/UI.h"
#include "kit/ui/ViewController.h"
#include "org/ActivityTableView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace pellak {
namespace {

constexpr const char* kRow =
    R"({"activityId":"801","sponsor":"摄影协会","schoolId":"10","title":"秋日外拍","place":"西湖","browse":"3","belongs":"1"})";

class OrgActivityTabReplies : public testing::ReplyScreenTest {
protected:
    std::shared_ptr<ActivityTableView> openTab() {
        auto tab = ActivityTableView::activityTableView();
        tab->setFrame(kit::Rect(0, 64, 320, 400));
        tab->clubId = "501";
        root->view()->addSubview(tab);
        kit::testing::runUntilIdle();
        return tab;
    }
    static long said(const std::string& text) {
        kit::testing::advance(10);
        const auto all = kit::testing::toastHistory();
        return std::count(all.begin(), all.end(), text);
    }
};

TEST_F(OrgActivityTabReplies, TheListReadsAMissingErrorAsAnAnswer) {
    const std::string row(kRow);
    struct Case {
        std::string reply;
        std::size_t rows;
    };
    const Case cases[] = {
        {R"({"data":[)" + row + "]}", 1},
        {R"({"error":0,"data":[)" + row + "]}", 1},
        {R"({"error":"0","data":[)" + row + "]}", 1},
        {R"({"error":null,"data":[)" + row + "]}", 1},
        {R"({"error":1,"data":[)" + row + "]}", 0},
        {R"({"error":[0],"data":[)" + row + "]}", 0},
        {R"({"error":{"code":0},"data":[)" + row + "]}", 0},
        {"[" + row + "]", 0},
    };
    // The list as the server sends it, its `error` left out.
    kit::testing::served::expectServedRoute("yardmesh/ClubOrganization/InfoActList", cases[0].reply);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        answer(kit::testing::ServerReply::json(c.reply));
        auto tab = openTab();
        tab->loadCellData();
        testing::settleScreens();
        EXPECT_EQ(tab->activityModel.size(), c.rows);
        tab->removeFromSuperview();
    }
}

// A pin is done when the server says so with a count of at least one; every other answer, a
// missing `error` read as 0 included, and a failed request say "操作失败".
TEST_F(OrgActivityTabReplies, APinSaysDoneOnlyForACountAndFailedForEveryOtherAnswer) {
    struct Case {
        kit::testing::ServerReply reply;
        const char* word;
    };
    using R = kit::testing::ServerReply;
    const Case cases[] = {
        {R::json(R"({"data":1})"), "操作成功"},
        {R::json(R"({"error":0,"message":"置顶成功","data":2})"), "操作成功"},
        {R::json(R"({"error":0,"data":0})"), "操作失败"},
        {R::json(R"({"error":0})"), "操作失败"},
        {R::json(R"({"error":403,"message":"没有权限"})"), "操作失败"},
        {R::json(R"({"error":[0],"data":1})"), "操作失败"},
        {R::json("[]"), "操作失败"},
        {R::text("oops", "text/html", 500), "操作失败"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply.body);
        answer(R::json(std::string(R"({"error":0,"data":[)") + kRow + "]}"));
        auto tab = openTab();
        tab->loadCellData();
        testing::settleScreens();
        ASSERT_EQ(tab->activityModel.size(), 1U);
        auto row = kit::create<ActivityCell>("DetailActivityCellId");
        row->setModel(tab->activityModel.front());
        const long before = said(c.word);
        answer(c.reply);
        tab->pin(row);
        testing::settleScreens();
        EXPECT_EQ(said(c.word), before + 1);
        tab->removeFromSuperview();
    }
}

} // namespace
} // namespace pellak
