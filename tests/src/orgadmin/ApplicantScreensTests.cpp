// The applicant screens over the stand-in, as the officer of clubs 501 (two stages) and 502 (one
// stage): what is listed, what each button sends, the confirmations, edit mode and batches, the
// first-screened count and panel, the quick notice and the profile card.

#include "src/widgets/ReplyScreenTest.h"
#include "support/SignIn.h"
#include "support/StandIn.h"

#include "Entity/CommentEntity.h"
#include "app/BSNavigationController.h"
#include "kit/foundation/Json.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Text.h"
#include "kit/net/Session.h"
#include "kit/testing/Drawn.h"
#include "kit/testing/UI.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TextView.h"
#include "kit/ui/Window.h"
#include "net/NetworkObject.h"
#include "net/Object+PortAPI.h"
#include "orgadmin/ApplicantCells.h"
#include "orgadmin/ApplicantRecords.h"
#include "orgadmin/ApplyFirstChosePanels.h"
#include "orgadmin/ApplyPages.h"
#include "orgadmin/FirstChoseController.h"
#include "orgadmin/OrgDetailApplyCont.h"
#include "orgadmin/OrgDetailCommunityApply.h"
#include "orgadmin/OrgDetailOrgApplyCon.h"
#include "orgadmin/ShowUserDetailCon.h"
#include "widgets/ImageView+WebCache.h"
#include "widgets/MyMBProgressHUD.h"
#include "widgets/PagedList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace pellak {
namespace {

class ApplicantScreens : public kit::testing::StandInTest {
protected:
    void SetUp() override {
        kit::testing::StandInTest::SetUp();
        // Network and toast state are shared by the whole process, so they are reset before the
        // first screen is made, and the toasts again at the end.
        NetworkObject::reset();
        MyMBProgressHUD::reset();
        root = kit::create<kit::ViewController>();
        navigation = kit::create<kit::NavigationController>(root);
        window = kit::create<kit::Window>();
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        kit::testing::runUntilIdle();
        // Signing in goes through the root screen, which therefore has to exist and be visible by
        // now.
        signIn();
        // The token is kept because TearDown needs it to take this observer off again.
        refreshes = kit::NotificationCenter::defaultCenter().addObserver(
            ClubNotes::kInfoRefresh, nullptr, [this](const kit::Notification&) { ++infoRefreshes; });
    }
    void TearDown() override {
        // The observer captures the fixture, so it goes first. A refresh posted while the rest
        // settles then no longer reaches it.
        kit::NotificationCenter::defaultCenter().removeObserver(refreshes);
        settle();
        // The window may be missing if the setup stopped early.
        if (window) {
            // The condition accepts every view, so image loads are cancelled across the whole
            // window while its views still exist.
            for (const auto& view : kit::testing::findViews(window, [](const kit::View&) { return true; })) {
                WebCache::cancelImageLoad(view);
            }
            window->setRootViewController(nullptr);
        }
        MyMBProgressHUD::reset();
        window.reset();
        kit::Application::reset();
        kit::testing::StandInTest::TearDown();
    }

    void signIn() {
        // A failed sign-in leaves only this helper, not its caller. The check still marks the test
        // as failed.
        ASSERT_NO_FATAL_FAILURE(testing::signIn(*root, testing::kOfficer));
        kit::testing::runUntilIdle();
    }
    // Pushes without animation, then moves the clock on by 1 and settles, so the screen has
    // appeared and its first requests are under way or answered. Tests still wait for the list
    // they need. Returns the same screen, typed.
    template <class T> std::shared_ptr<T> push(std::shared_ptr<T> screen) {
        navigation->pushViewController(screen, false);
        kit::testing::runUntilIdle();
        kit::testing::advance(1);
        settle();
        return screen;
    }
    static void settle() { testing::settleScreens(); }
    // Handles pending work before each look at the condition, so an answer that has arrived is
    // already applied when it is asked. Returns false if the condition still does not hold at the
    // limit of 20.
    bool waitFor(const std::function<bool()>& done) {
        return kit::testing::runUntil(
            [&] {
                kit::testing::runUntilIdle();
                return done();
            },
            20);
    }
    // The change requests the stand-in received, oldest first.
    std::vector<standin::RecordedRequest> changes() const {
        std::vector<standin::RecordedRequest> out;
        for (const auto& request : standIn.requests()) {
            if (request.route == "yardmesh/ClubOrganization/ClubApplyManage") {
                out.push_back(request);
            }
        }
        return out;
    }
    // Finds the row by the applicant in its model, not by position. The layout comes first so that
    // the cells match the current rows. Gives null when no cell shows that applicant. After a
    // reload the row should be looked up again, as cells are reused.
    template <class Cell>
    std::shared_ptr<Cell> cellOf(const std::shared_ptr<kit::View>& table, const std::string& id) {
        table->layoutIfNeeded();
        for (const auto& cell : kit::testing::findViews<Cell>(table)) {
            if (cell->model["userId"].stringValue() == id) {
                return cell;
            }
        }
        return nullptr;
    }
    // The latest toast once every queued one has had its turn.
    std::string lastShownToast() {
        // Ten steps of 2 move the clock on by 20, which gives queued toasts time to appear.
        // Calling this therefore also lets other timed work happen.
        for (int i = 0; i < 10; ++i) {
            kit::testing::advance(2);
            kit::testing::runUntilIdle();
        }
        const auto history = kit::testing::toastHistory();
        return history.empty() ? std::string() : history.back();
    }
    // Order and duplicates are lost in the set, so comparisons with it check who is listed and not
    // how the rows are sorted.
    std::set<std::string> ids(const std::vector<kit::Value>& rows) {
        std::set<std::string> out;
        for (const auto& row : rows) {
            out.insert(row["userId"].stringValue());
        }
        return out;
    }

    std::shared_ptr<kit::ViewController> root;
    std::shared_ptr<kit::NavigationController> navigation;
    std::shared_ptr<kit::Window> window;
    kit::ObserverToken refreshes;
    int infoRefreshes = 0;
};

TEST_F(ApplicantScreens, SingleStageReviewPassesAtOnceAndRefusesAfterAsking) {
    auto screen = kit::create<OrgDetailCommunityApply>();
    // Set before the push; the title label checked further down belongs to this configuration.
    screen->configureTitle("申请人管理", "申请人管理*", true);
    screen->setClubId("502");
    push(screen);
    // The list is looked for before it is asked whether it has loaded, since it may not exist yet
    // when the wait begins.
    ASSERT_TRUE(waitFor([&] { return screen->list() && screen->list()->loaded(); }));
    // Outside edit mode the refused applicant 3014 is listed with the others.
    EXPECT_EQ(ids(screen->list()->rows()), (std::set<std::string>{"3011", "3012", "3013", "3014"}));
    EXPECT_TRUE(screen->titleLabel);

    // The refused applicant offers only the disabled "已拒绝".
    auto refused = cellOf<CommunityCell>(screen->tableView, "3014");
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->bigButton->isHidden());
    EXPECT_TRUE(refused->leftButton->isHidden());

    ASSERT_TRUE(kit::testing::tap(cellOf<CommunityCell>(screen->tableView, "3011")->rightButton));
    settle();
    ASSERT_EQ(changes().size(), 1U);
    // Passing in a club with one stage goes straight to state 2 with push 1, with no question in
    // between.
    EXPECT_EQ(changes()[0].field("selected"), "2");
    EXPECT_EQ(changes()[0].field("push"), "1");
    EXPECT_EQ(lastShownToast(), ApplyTexts::kDone);
    // The row leaves with the reloaded list and not with the tap, so this has to be waited for.
    EXPECT_TRUE(waitFor([&] { return !ids(screen->list()->rows()).contains("3011"); }));
    // One completed change posts one refresh. The list requests before it posted none.
    EXPECT_EQ(infoRefreshes, 1);

    // Refusing asks first; "取消" sends nothing.
    ASSERT_TRUE(kit::testing::tap(cellOf<CommunityCell>(screen->tableView, "3012")->leftButton));
    kit::testing::runUntilIdle();
    // The alert is fetched and checked before a button is tapped, so a missing question is
    // reported as such.
    auto alert = kit::testing::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title.value_or(""), "确定要拒绝该同学申请？");
    ASSERT_TRUE(kit::testing::tapAlertButton("取消"));
    settle();
    // Still the one request from the pass above, so the cancelled question sent nothing.
    EXPECT_EQ(changes().size(), 1U);
    ASSERT_TRUE(kit::testing::tap(cellOf<CommunityCell>(screen->tableView, "3012")->leftButton));
    kit::testing::runUntilIdle();
    ASSERT_TRUE(kit::testing::tapAlertButton("确定"));
    settle();
    ASSERT_EQ(changes().size(), 2U);
    EXPECT_EQ(changes()[1].field("userId"), "3012");
    EXPECT_EQ(changes()[1].field("selected"), "3");
    // Refusing here sends push 3. The same button on the first page of a two-stage club sends push
    // 2.
    EXPECT_EQ(changes()[1].field("push"), "3");
}

TEST_F(ApplicantScreens, EditModeLeavesOutRefusedRowsAndBatchesTheTickedOnes) {
    auto screen = kit::create<OrgDetailCommunityApply>();
    screen->setClubId("502");
    push(screen);
    ASSERT_TRUE(waitFor([&] { return screen->list()->loaded(); }));

    screen->editButtonClicked();
    EXPECT_TRUE(screen->inEditMode());
    // The shown rows are the list without 3014, who is already refused and so cannot be ticked.
    EXPECT_EQ(ids(screen->shownRows()), (std::set<std::string>{"3011", "3012", "3013"}));
    // With nothing ticked the button ends in a toast, before any question or request.
    screen->BottomRightButtonClicked();
    EXPECT_EQ(lastShownToast(), ApplyTexts::kTickFirst);
    EXPECT_TRUE(changes().empty());

    screen->selectAllButtonClicked();
    // Selecting all takes the three shown rows. The refused one is not among the ids, although the
    // list still holds it.
    EXPECT_EQ(screen->list()->selectedIds().size(), 3U);
    EXPECT_FALSE(screen->selectedLabel->isHidden());
    EXPECT_EQ(screen->selectedLabel->text(), "已选3人");
    screen->cancelSelectAllButtonClicked();
    // With no ticks left the label is hidden; it does not say that 0 are selected.
    EXPECT_TRUE(screen->selectedLabel->isHidden());

    // Tick two by their boxes; the batch refusal counts them and sends one request.
    for (const char* id : {"3011", "3013"}) {
        auto cell = cellOf<CommunityEditCell>(screen->tableView, id);
        ASSERT_TRUE(cell) << id;
        // Both ticks go through the real buttons, so the path from the cell to the screen's set of
        // ids is tested too.
        ASSERT_TRUE(kit::testing::tap(cell->selectedButton));
    }
    screen->BottomLeftButtonClicked();
    kit::testing::runUntilIdle();
    auto alert = kit::testing::visibleAlert();
    ASSERT_TRUE(alert);
    // The number in the question is the count of ticks, here 2, and not the three rows on show.
    EXPECT_EQ(alert->title.value_or(""), "你确定要取消这2名学生的资格?");
    ASSERT_TRUE(kit::testing::tapAlertButton("确定"));
    settle();
    ASSERT_EQ(changes().size(), 1U);
    // One request carries both ids joined by a comma, in the form joinIds gives.
    EXPECT_EQ(changes()[0].field("userId"), "3011,3013");
    // After the batch nothing of it stays ticked, and the list shows the server's state.
    EXPECT_TRUE(screen->list()->selectedIds().empty());
    // The two are now refused, and edit mode leaves refused rows out. Of the three shown before,
    // only 3012 remains.
    EXPECT_TRUE(waitFor([&] { return ids(screen->shownRows()) == std::set<std::string>{"3012"}; }));

    screen->cancelButtonClicked();
    EXPECT_FALSE(screen->inEditMode());
}

TEST_F(ApplicantScreens, EmptyOrAllRefusedListsCannotBeEdited) {
    // Club 504 has no applicants; the officer is not one of its officers either, so it is refused.
    auto screen = kit::create<OrgDetailCommunityApply>();
    screen->setClubId("504");
    push(screen);
    settle();
    EXPECT_TRUE(screen->list()->rows().empty());
    screen->editButtonClicked();
    EXPECT_FALSE(screen->inEditMode());
    EXPECT_EQ(lastShownToast(), ApplyTexts::kNoData);

    // Puts a refused row into the list without the server. The list is then not empty but has
    // nothing to edit, which must give a different toast than an empty one.
    screen->list()->mutableRows() = {kit::json::parse(R"({"userId":"1","selected":3})")};
    screen->editButtonClicked();
    EXPECT_FALSE(screen->inEditMode());
    EXPECT_EQ(lastShownToast(), ApplyTexts::kAllRefused);
}

TEST_F(ApplicantScreens, TwoStagesPassAFirstScreeningThenAcceptAfterTheInterview) {
    auto screen = kit::create<OrgDetailApplyCont>();
    screen->setClubId("501");
    push(screen);
    // The page's table is made by the screen, so it is checked for before its list is asked.
    ASSERT_TRUE(waitFor([&] { return screen->choseTableView && screen->choseTableView->list()->loaded(); }));
    EXPECT_EQ(ids(screen->choseTableView->list()->rows()),
              (std::set<std::string>{"3001", "3002", "3003", "3006"}));
    // The first-screened applicants are a second list with its own answer, so it is waited for
    // separately from the rows above.
    ASSERT_TRUE(waitFor([&] { return screen->firstChoseModel().size() == 2; }));
    EXPECT_EQ(screen->bottomChoseView->redCycle->currentTitle().value_or(""), "2");

    // The first-screening pass goes at once, without a push, and the count follows.
    auto row = cellOf<CommunityCell>(screen->choseTableView->tableView, "3001");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->rightButton->currentTitle().value_or(""), "初次筛选");
    ASSERT_TRUE(kit::testing::tap(row->rightButton));
    settle();
    ASSERT_EQ(changes().size(), 1U);
    EXPECT_EQ(changes()[0].field("selected"), "1");
    // The field is missing altogether, which is what applyChangeParams gives when it gets no push
    // value.
    EXPECT_FALSE(changes()[0].fields.contains("push"));
    // Applicant 3001 has joined the first-screened ones, so the recount gives 2 + 1 = 3 and the
    // badge follows.
    EXPECT_TRUE(waitFor([&] { return screen->firstChoseModel().size() == 3; }));
    EXPECT_EQ(screen->bottomChoseView->redCycle->currentTitle().value_or(""), "3");

    // Refusing on the first page sends push 2.
    ASSERT_TRUE(
        kit::testing::tap(cellOf<CommunityCell>(screen->choseTableView->tableView, "3002")->leftButton));
    kit::testing::runUntilIdle();
    // A single refusal names the applicant of the row, whereas the batch question gives a count.
    EXPECT_EQ(kit::testing::visibleAlert()->title.value_or(""), "你确定要取消李思琪的资格?");
    ASSERT_TRUE(kit::testing::tapAlertButton("确定"));
    settle();
    EXPECT_EQ(changes().back().field("push"), "2");

    // The interview page: accept after asking.
    screen->buttonBarClicked(1);
    ASSERT_TRUE(
        waitFor([&] { return screen->interviewTableView && screen->interviewTableView->list()->loaded(); }));
    // The strip of first-screened applicants belongs to the first page alone.
    EXPECT_TRUE(screen->bottomChoseView->isHidden());
    auto candidate = cellOf<CommunityCell>(screen->interviewTableView->tableView, "3004");
    ASSERT_TRUE(candidate);
    EXPECT_EQ(candidate->rightButton->currentTitle().value_or(""), "面试通过");
    ASSERT_TRUE(kit::testing::tap(candidate->rightButton));
    kit::testing::runUntilIdle();
    EXPECT_EQ(kit::testing::visibleAlert()->title.value_or(""), "你确定要通过孙悦的面试?");
    ASSERT_TRUE(kit::testing::tapAlertButton("确定"));
    // Unlike the first screening, accepting after the interview needs the question answered before
    // anything is sent.
    settle();
    EXPECT_EQ(changes().back().field("selected"), "2");
    EXPECT_EQ(changes().back().field("push"), "1");
    EXPECT_TRUE(waitFor([&] { return !ids(screen->interviewTableView->list()->rows()).contains("3004"); }));
    // Three changes were done by now: a pass, a refusal and an acceptance. The check asks for at
    // least three and leaves room for more.
    EXPECT_GE(infoRefreshes, 3);

    // Batch on the interview page: ticks, then one request with both ids.
    screen->editButtonClicked();
    screen->selectAllButtonClicked();
    screen->BottomRightButtonClicked();
    kit::testing::runUntilIdle();
    EXPECT_EQ(kit::testing::visibleAlert()->title.value_or(""), "你确定要通过这些学生的面试?");
    ASSERT_TRUE(kit::testing::tapAlertButton("确定"));
    settle();
    // 3004 was accepted and has left, while 3001 came in through the first screening earlier in
    // this test. With 3005 that makes the two ids.
    EXPECT_EQ(changes().back().field("userId"), "3001,3005");
}

// The removable items a strip draws, left to right.
std::vector<std::shared_ptr<ApplyFirstChoseCell>>
stripItems(const std::shared_ptr<ApplyFirstChosePanel>& panel) {
    // The layout comes first because items are read from the visible cells. An item scrolled out
    // of sight is therefore not returned.
    panel->collectionView->layoutIfNeeded();
    std::vector<std::shared_ptr<ApplyFirstChoseCell>> items;
    for (const auto& path : panel->collectionView->indexPathsForVisibleItems()) {
        // Plain and removable items both pass this cast, since the removable kind derives from the
        // plain one. The function below tells them apart.
        if (auto item = std::dynamic_pointer_cast<ApplyFirstChoseCell>(
                panel->collectionView->cellForItemAtIndexPath(path))) {
            items.push_back(item);
        }
    }
    return items;
}

// The kind of the cell decides, not a flag on it, so switching the grid to editing has to swap its
// cells.
bool removable(const std::shared_ptr<ApplyFirstChoseCell>& item) {
    return std::dynamic_pointer_cast<ApplyFirstChoseEditCell>(item) != nullptr;
}

TEST_F(ApplicantScreens, TheStripsBadgeSitsOnThePicturesCornerAndShowsTheCountOnceItComes) {
    auto strip = kit::create<ApplyFirstChoseNoraml>();
    const auto picture = strip->firstChoseBtn->frame();
    // The badge is 13 wide and begins 15 before the picture's right edge, so it ends 2 inside it.
    // Its top lies 5 above the picture.
    EXPECT_EQ(strip->redCycle->frame(), kit::Rect(picture.maxX() - 15, picture.y() - 5, 13, 13));
    // Half of 13, which makes the badge a full circle.
    EXPECT_DOUBLE_EQ(strip->redCycle->layer.cornerRadius, 6.5);
    // Until the count comes, a dot without a number.
    EXPECT_FALSE(strip->redCycle->isHidden());
    EXPECT_EQ(strip->redCycle->currentTitle().value_or(""), "");
    // A count of zero hides the badge. That differs from no count yet, which shows the bare dot.
    strip->setCount(0);
    EXPECT_TRUE(strip->redCycle->isHidden());
    strip->setCount(12);
    EXPECT_FALSE(strip->redCycle->isHidden());
    EXPECT_EQ(strip->redCycle->currentTitle(), std::optional<std::string>("12"));
}

TEST_F(ApplicantScreens, PanelSendsTheOfficersOwnNoticeWithinItsLimitAndPutsOneBack) {
    auto screen = kit::create<OrgDetailApplyCont>();
    screen->setClubId("501");
    push(screen);
    ASSERT_TRUE(waitFor([&] { return screen->firstChoseModel().size() == 2; }));
    // The panel opens on the applicants counted so far, so the two must have arrived before this
    // call.
    screen->firstChoseBtnAction(1);
    settle();
    auto panel = std::dynamic_pointer_cast<FirstChoseController>(screen->presentedViewController());
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->model().size(), 2U);
    auto notice = panel->choseSendMsg;
    auto grid = panel->choseSecond;
    ASSERT_TRUE(notice && grid);
    // Both panels hold the controller's own list.
    EXPECT_EQ(notice->model().get(), &panel->model());
    EXPECT_EQ(grid->model().get(), &panel->model());
    EXPECT_EQ(notice->collectionView->collectionViewLayout()->scrollDirection(),
              kit::CollectionViewScrollDirection::Horizontal);
    // The notice panel lists both, removable, under a badge of 2.
    const auto items = stripItems(notice);
    // Guards the two indexes that follow.
    ASSERT_EQ(items.size(), 2U);
    EXPECT_TRUE(removable(items[0]) && removable(items[1]));
    EXPECT_EQ(items[0]->model()->userId.value_or(""), panel->model()[0]["userId"].stringValue());
    EXPECT_EQ(items[0]->frame().size, kit::Size(40, 70));
    EXPECT_FALSE(notice->redCycle->isHidden());
    EXPECT_EQ(notice->redCycle->currentTitle(), std::optional<std::string>("2"));
    EXPECT_TRUE(notice->editBtn->isHidden() && notice->saveBtn->isHidden());

    // The grid of the same applicants stays hidden under the notice panel; it lists them plainly,
    // removable only between its "编辑" and "保存", and its quick-notice button comes back to the
    // notice.
    EXPECT_TRUE(grid->isHidden());
    EXPECT_FALSE(notice->isHidden());
    // Fetches the items again on each call, because switching between editing and saving replaces
    // them.
    auto removableCount = [&] {
        const auto shown = stripItems(grid);
        return std::count_if(shown.begin(), shown.end(), removable);
    };
    // The grid is filled while it is still hidden, so it is ready when it is shown.
    EXPECT_EQ(stripItems(grid).size(), 2U);
    EXPECT_EQ(removableCount(), 0);
    EXPECT_EQ(grid->redCycle->currentTitle(), std::optional<std::string>("2"));
    // Shown by hand here, since a hidden button cannot be tapped.
    grid->setHidden(false);
    ASSERT_TRUE(kit::testing::tap(grid->editBtn));
    EXPECT_EQ(removableCount(), 2);
    EXPECT_TRUE(grid->editBtn->isHidden());
    EXPECT_FALSE(grid->saveBtn->isHidden());
    ASSERT_TRUE(kit::testing::tap(grid->saveBtn));
    EXPECT_EQ(removableCount(), 0);
    // Hides the grid and brings the notice panel back, so the steps below work on the notice
    // again.
    ASSERT_TRUE(kit::testing::tap(grid->quickInfoBtn));
    EXPECT_TRUE(grid->isHidden());
    EXPECT_FALSE(notice->isHidden());

    // The invitation is there to edit, its 80 characters counted.
    EXPECT_EQ(notice->inputTextView->text(), ApplyFirstChoseSendMsg::kInvitation);
    EXPECT_EQ(notice->textCountLabel->text(), "80/80");

    // The limit only warns: one more character at the end counts 81 without a word; the next,
    // typed past the limit, is taken too, said to be too long, and leaves the counter.
    const auto warned = [&] {
        // Counts over the whole history. The numbers below therefore add up: none after the first
        // extra character, one after the second.
        const auto history = kit::testing::toastHistory();
        return std::count(history.begin(), history.end(), ApplyFirstChoseSendMsg::kTooLong);
    };
    // Typing goes to the view that has the focus, so the text view takes it first.
    notice->inputTextView->becomeFirstResponder();
    ASSERT_TRUE(kit::testing::typeText(notice->inputTextView, "a"));
    EXPECT_EQ(notice->textCountLabel->text(), "81/80");
    // Called only to let queued toasts appear; its result is not needed. Without it a late warning
    // could be missed by the count below.
    lastShownToast();
    EXPECT_EQ(warned(), 0);
    kit::testing::typeText(notice->inputTextView, "b");
    lastShownToast();
    EXPECT_EQ(warned(), 1);
    EXPECT_EQ(notice->textCountLabel->text(), "81/80");
    // 80 + 1 + 1 = 82, so neither character was dropped even though the counter stopped at 81. The
    // length is counted in UTF-16 units.
    EXPECT_EQ(kit::text::length16(notice->inputTextView->text()), 82U);

    // A cleared text goes as an empty notice.
    notice->inputTextView->setText("");
    // Settling between the two sends keeps their order in the recorded requests certain.
    ASSERT_TRUE(kit::testing::tap(notice->sendBtn));
    settle();
    notice->inputTextView->setText("周五下午三点在二教108面试");
    ASSERT_TRUE(kit::testing::tap(notice->sendBtn));
    settle();
    std::vector<standin::RecordedRequest> notices;
    for (const auto& request : standIn.requests()) {
        if (request.route == "yardmesh/ClubOrganization/SendQuickNotice") {
            notices.push_back(request);
        }
    }
    ASSERT_EQ(notices.size(), 2U);
    // Present but empty is checked apart from the value, so that a missing field cannot pass for
    // an empty text.
    EXPECT_TRUE(notices[0].fields.contains("content"));
    EXPECT_EQ(notices[0].field("content"), "");
    // Takes the empty notice out, so the index 0 below means the written one.
    notices.erase(notices.begin());
    ASSERT_EQ(notices.size(), 1U);
    // The notice goes to everyone in the panel's list, as one request with the ids joined.
    EXPECT_EQ(notices[0].field("userId"), "3004,3005");
    EXPECT_EQ(notices[0].field("push"), "4");
    EXPECT_EQ(notices[0].field("content"), "周五下午三点在二教108面试");
    // The overlay stays open, the text kept.
    EXPECT_EQ(screen->presentedViewController(), panel);
    EXPECT_EQ(notice->inputTextView->text(), "周五下午三点在二教108面试");

    // Putting one back to new asks first; "确定" sends state 0, push 3; the count follows and
    // both panels keep the other.
    ASSERT_TRUE(kit::testing::tap(
        std::dynamic_pointer_cast<ApplyFirstChoseEditCell>(stripItems(notice)[0])->deleteBtn));
    kit::testing::runUntilIdle();
    EXPECT_EQ(kit::testing::visibleAlert()->title.value_or(""), "你确定要取消该学生的资格?");
    ASSERT_TRUE(kit::testing::tapAlertButton("确定"));
    settle();
    EXPECT_EQ(changes().back().field("selected"), "0");
    EXPECT_EQ(changes().back().field("push"), "3");
    // The host's list and the panel's list are separate, so both have to reach 1 before the strips
    // are compared.
    EXPECT_TRUE(waitFor([&] { return screen->firstChoseModel().size() == 1 && panel->model().size() == 1; }));
    EXPECT_EQ(stripItems(notice).size(), 1U);
    EXPECT_EQ(stripItems(grid).size(), 1U);
    EXPECT_EQ(notice->redCycle->currentTitle(), std::optional<std::string>("1"));
}

TEST_F(ApplicantScreens, PanelClosesOnATouchNoControlTakesAndWhenNobodyIsLeft) {
    auto screen = kit::create<OrgDetailApplyCont>();
    screen->setClubId("501");
    push(screen);
    ASSERT_TRUE(waitFor([&] { return screen->firstChoseModel().size() == 2; }));
    // Opens the panel afresh and gives null if it was not presented. The screen is the same each
    // time, so the test can close and reopen it.
    const auto open = [&] {
        screen->firstChoseBtnAction(0);
        settle();
        return std::dynamic_pointer_cast<FirstChoseController>(screen->presentedViewController());
    };
    auto panel = open();
    ASSERT_TRUE(panel);
    auto notice = panel->choseSendMsg;
    // Controls, the strip and the text keep it open.
    for (const auto& view : std::vector<std::shared_ptr<kit::View>>{
             notice->inputTextView, notice->firstChoseBtn, notice->collectionView}) {
        // Taps the middle of each view. None of the three may let the touch through to the
        // background.
        kit::testing::tapAt(kit::testing::screenCenter(view));
        settle();
        EXPECT_EQ(screen->presentedViewController(), panel);
    }
    // The panel's bare background closes it, as does the free area above it (another opening).
    const auto frame = notice->convertRectTo(notice->bounds(), nullptr);
    // The offset 200, 262 has to hit a bare spot of the panel. If a control is moved there, the
    // point must be chosen anew.
    kit::testing::tapAt(kit::Point(frame.x() + 200, frame.y() + 262));
    settle();
    EXPECT_FALSE(screen->presentedViewController());
    panel = open();
    ASSERT_TRUE(panel);
    kit::testing::tapAt(window, kit::Point(187, 100));
    settle();
    EXPECT_FALSE(screen->presentedViewController());

    // An empty list from the host closes it.
    panel = open();
    ASSERT_TRUE(panel);
    // The notification carries a list, and an empty one means that nobody is left to notify.
    auto none = std::make_shared<ApplicantList>();
    kit::NotificationCenter::defaultCenter().post(ClubNotes::kSetModelWhenSendMsg, none);
    settle();
    EXPECT_FALSE(screen->presentedViewController());
    // The test still holds the panel after it closed, so its badge can be read: a count of zero
    // has hidden it.
    EXPECT_TRUE(panel->choseSendMsg->redCycle->isHidden());
}

TEST_F(ApplicantScreens, AFailedRecountKeepsTheFirstScreenedStripAndItsPanelUntilAnAnswer) {
    auto screen = kit::create<OrgDetailApplyCont>();
    screen->setClubId("501");
    push(screen);
    ASSERT_TRUE(waitFor([&] { return screen->firstChoseModel().size() == 2; }));
    ASSERT_TRUE(screen->bottomChoseView);
    EXPECT_EQ(screen->bottomChoseView->redCycle->currentTitle(), std::optional<std::string>("2"));
    // The server is gone when the count is asked again: the strip and the panel keep the two.
    standIn.stop();
    kit::NotificationCenter::defaultCenter().post(ClubNotes::kApplySendMsgRefresh);
    settle();
    EXPECT_EQ(lastShownToast(), OrgDetailApplyCont::kCountFailed);
    // The failure is said, but it does not count as an empty answer. Taking it for one would clear
    // the strip and leave nobody for the panel to open on.
    EXPECT_EQ(screen->firstChoseModel().size(), 2U);
    EXPECT_EQ(screen->bottomChoseView->redCycle->currentTitle(), std::optional<std::string>("2"));
    screen->firstChoseBtnAction(0);
    settle();
    auto panel = std::dynamic_pointer_cast<FirstChoseController>(screen->presentedViewController());
    ASSERT_TRUE(panel) << "the panel opens on the applicants the badge counts";
    EXPECT_EQ(panel->model().size(), 2U);
}

TEST_F(ApplicantScreens, ProfileCardFillsFromTheServerAndStaysEmptyWithoutIt) {
    // The id travels as a text. Name and sex are given as the row knew them, and the rest has to
    // come from the server.
    openUserCard(navigation->topViewController(), "3001", std::nullopt, std::string("王浩然"),
                 std::string("2"));
    settle();
    auto card = std::dynamic_pointer_cast<ShowUserDetailCon>(navigation->topViewController());
    ASSERT_TRUE(card);
    EXPECT_EQ(card->title().value_or(""), ApplyTexts::kProfileTitle);
    // The class appears only with the server's answer, so waiting for it makes the checks below
    // read a filled card.
    EXPECT_TRUE(waitFor(
        [&] { return card->schoolNameLabel->text() == std::optional<std::string>("软件工程2501班"); }));
    EXPECT_EQ(card->yuanXiLabel->text(), "计算机科学与技术学院");
    EXPECT_EQ(card->userNickLabelView->text(), "王浩然");
    // The club routes' "2" is a man.
    EXPECT_FALSE(card->cicrleImageV->isHidden());
    EXPECT_TRUE(kit::testing::isPictureDrawn("male_circle"));
    // The comment record holds the id as a number, so the text "3001" has been converted on the
    // way.
    EXPECT_EQ(card->commentEntity->userId, 3001);
    ASSERT_TRUE(card->classNameLable && card->banJiLabel);
    EXPECT_TRUE(card->classNameLable->isHidden());
    EXPECT_TRUE(card->banJiLabel->isHidden());
    EXPECT_FALSE(card->senMessageButton->isHidden());
    // A touch ending on the card puts the shared input bar away; with none shown it does nothing.
    card->showCustomTextViewWithDelegate(card);
    // The bar must be up before the tap, or the check after it would prove nothing.
    settle();
    ASSERT_TRUE(card->keybord);
    kit::testing::tapAt(kit::testing::screenCenter(card->yuanXiLabel));
    EXPECT_FALSE(card->keybord);
    kit::testing::tapAt(kit::testing::screenCenter(card->yuanXiLabel));
    EXPECT_FALSE(card->keybord);
    // The second tap found no bar to put away and must not have closed the card either.
    EXPECT_EQ(navigation->topViewController(), card);

    // Someone the server does not know: the card keeps no name.
    openUserCard(navigation->topViewController(), "424242", std::nullopt, std::string("某人"),
                 std::string("0"));
    settle();
    auto unknown = std::dynamic_pointer_cast<ShowUserDetailCon>(navigation->topViewController());
    ASSERT_TRUE(unknown);
    EXPECT_TRUE(unknown->userNickLabelView->text().value_or("").empty());
    EXPECT_TRUE(unknown->cicrleImageV->isHidden());
}

} // namespace
} // namespace pellak

namespace pellak {
namespace {

TEST_F(ApplicantScreens, CombinedReviewListsTheFirstScreenedSetAndNotesTheBatchRefusal) {
    auto screen = kit::create<OrgDetailOrgApply>();
    screen->setClubId("501");
    push(screen);
    ASSERT_TRUE(waitFor([&] { return screen->list()->loaded(); }));
    // In a club with two stages this screen starts with those already first-screened, not with the
    // new applicants.
    EXPECT_EQ(ids(screen->list()->rows()), (std::set<std::string>{"3004", "3005"}));
    auto lists = [&] {
        const auto all = standIn.requests();
        return std::count_if(all.begin(), all.end(), [](const auto& request) {
            return request.route == "yardmesh/ClubOrganization/ClubApplyList";
        });
    };
    EXPECT_EQ(lists(), 1);
    // Two pages under their buttons; the interview page lists nobody and says so; the strip
    // stands under the pages.
    ASSERT_TRUE(screen->contentView && screen->rightTableView && screen->bottomChoseView);
    EXPECT_EQ(screen->tableView->superview(), screen->contentView);
    EXPECT_FALSE(screen->bottomChoseView->isHidden());
    // The strip is given no list: its badge stays a dot without a number.
    EXPECT_FALSE(screen->bottomChoseView->redCycle->isHidden());
    EXPECT_EQ(screen->bottomChoseView->redCycle->currentTitle().value_or(""), "");
    EXPECT_EQ(screen->rightTableView->numberOfRowsInSection(0), 0U);
    ASSERT_TRUE(kit::testing::tap(screen->interviewBtn));
    // The container scrolls there, animated; the page changes at the scroll's end.
    EXPECT_TRUE(screen->contentView->isScrollAnimating());
    // The animation has not moved yet, so offset and page are still the old ones. Changing the
    // page at the tap would fail here.
    EXPECT_EQ(screen->contentView->contentOffset().x, 0);
    EXPECT_EQ(screen->currentPage(), 0);
    settle();
    EXPECT_EQ(screen->currentPage(), 1);
    EXPECT_FALSE(screen->isFirstChoseBtnClicked);
    EXPECT_EQ(screen->contentView->contentOffset().x, screen->contentView->bounds().width());
    EXPECT_NEAR(screen->indicator->center().x, screen->interviewBtn->center().x, 0.5);
    EXPECT_EQ(screen->interviewEmptyLabel->text(), ApplyTexts::kEmpty);
    // The interview page has nothing to load. Its refresh must end by itself, and the count of
    // list requests stays at 1.
    screen->rightTableView->beginRefreshing();
    settle();
    EXPECT_FALSE(screen->rightTableView->isRefreshing());
    EXPECT_EQ(lists(), 1);
    // Back on the first page the list asks again.
    ASSERT_TRUE(kit::testing::tap(screen->firstChoseBtn));
    EXPECT_TRUE(screen->contentView->isScrollAnimating());
    // No request may go out while the pages still scroll back; it belongs to the end of the
    // scroll.
    EXPECT_FALSE(screen->tableView->isRefreshing());
    EXPECT_EQ(lists(), 1);
    // Moves on one frame at a time instead of settling. Settling would also bring in the answer,
    // and the refresh header would be gone before it could be seen.
    while (screen->contentView->isScrollAnimating()) {
        kit::testing::advance(1.0 / 60);
    }
    // Shown again, the first page asks under its refresh header, as if pulled.
    EXPECT_EQ(screen->contentView->contentOffset().x, 0);
    EXPECT_TRUE(screen->tableView->isRefreshing());
    settle();
    EXPECT_EQ(screen->currentPage(), 0);
    // The return to the first page sends the second list request, and its answer ends the refresh.
    EXPECT_TRUE(waitFor([&] { return lists() == 2; }));
    EXPECT_TRUE(waitFor([&] { return !screen->tableView->isRefreshing(); }));
    screen->editButtonClicked();
    // The batch bar takes the strip's place.
    EXPECT_TRUE(screen->bottomChoseView->isHidden());
    EXPECT_FALSE(screen->bottomView->isHidden());
    screen->selectAllButtonClicked();
    screen->BottomLeftButtonClicked();
    kit::testing::runUntilIdle();
    const auto alert = kit::testing::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title.value_or(""), "你确定要取消这2名学生的资格?");
    // Besides the count in the title, this screen's batch refusal carries a note as its message.
    EXPECT_EQ(alert->message.value_or(""), ApplyTexts::kNoticeNote);
    ASSERT_TRUE(kit::testing::tapAlertButton("取消"));
    settle();
    EXPECT_TRUE(changes().empty());
}

TEST_F(ApplicantScreens, SecondContainerReloadsEachPageAndItsRowsChangeNothing) {
    auto screen = kit::create<OrgDetailOrgApplyCon>();
    screen->clubId = "501";
    push(screen);
    ASSERT_TRUE(waitFor([&] { return screen->choseTableView && screen->choseTableView->list()->loaded(); }));
    // The second page's table is made on the first visit, so before the tap it must not exist.
    EXPECT_FALSE(screen->intervTableView);
    // The latest activities' two-tab bar, 34 high, its back button hidden; the pages on purple.
    EXPECT_EQ(screen->naviBar->frame().height(), 34);
    EXPECT_TRUE(screen->naviBar->backBtn->isHidden());
    EXPECT_EQ(screen->naviBar->leftBtn->currentTitle().value_or(""), "初次筛选");
    EXPECT_EQ(screen->contentView->backgroundColor(), kit::Color::purpleColor());
    ASSERT_TRUE(kit::testing::tap(screen->naviBar->rightBtn));
    settle();
    ASSERT_TRUE(
        waitFor([&] { return screen->intervTableView && screen->intervTableView->list()->loaded(); }));
    auto row = cellOf<CommunityCell>(screen->intervTableView->tableView, "3004");
    ASSERT_TRUE(row);
    // Both buttons can be tapped, but in this container neither leads to a question or a change
    // request.
    ASSERT_TRUE(kit::testing::tap(row->rightButton));
    ASSERT_TRUE(kit::testing::tap(row->leftButton));
    settle();
    EXPECT_FALSE(kit::testing::visibleAlert());
    EXPECT_TRUE(changes().empty());
}

} // namespace
} // namespace pellak

namespace pellak {
namespace {

TEST_F(ApplicantScreens, FirstScreeningManagerAcceptsAtOnceRefusesOnlyAndClosesItsOwnStack) {
    // Gives the requests themselves and not just their number, because the fields of the latest
    // one are checked.
    auto lists = [&] {
        std::vector<standin::RecordedRequest> out;
        for (const auto& request : standIn.requests()) {
            if (request.route == "yardmesh/ClubOrganization/ClubApplyList") {
                out.push_back(request);
            }
        }
        return out;
    };
    // Presents the manager inside a navigation stack of its own. Its back button therefore has to
    // dismiss that stack and cannot simply pop a screen.
    auto open = [&](const std::string& club) {
        auto manager = kit::create<OrgDetailFirstChoseManage>();
        manager->setTitle(std::string("初次筛选管理"));
        manager->clubId = club;
        navigation->presentViewController(kit::create<BSNavigationController>(manager), false);
        kit::testing::runUntilIdle();
        settle();
        return manager;
    };
    auto manager = open("501");
    ASSERT_TRUE(waitFor([&] { return manager->list() && manager->list()->loaded(); }));
    ASSERT_FALSE(lists().empty());
    EXPECT_EQ(lists().back().field("selected"), "1");
    EXPECT_EQ(lists().back().field("page"), "1");
    // The label filter sends `initial` along with state 1, whereas this list must leave it out.
    EXPECT_FALSE(lists().back().fields.contains("initial"));
    EXPECT_EQ(manager->title().value_or(""), "初次筛选管理");
    EXPECT_FALSE(manager->titleLabel);
    // Those refused from this list stay in it, marked.
    EXPECT_EQ(ids(manager->list()->rows()), (std::set<std::string>{"3004", "3005", "3007"}));

    // The right button accepts at once; the left one asks first and refuses.
    auto row = cellOf<CommunityCell>(manager->tableView, "3004");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->rightButton->currentTitle().value_or(""), "通过");
    ASSERT_TRUE(kit::testing::tap(row->rightButton));
    settle();
    EXPECT_FALSE(kit::testing::visibleAlert());
    ASSERT_EQ(changes().size(), 1U);
    EXPECT_EQ(changes()[0].field("userId"), "3004");
    EXPECT_EQ(changes()[0].field("selected"), "2");
    EXPECT_EQ(changes()[0].field("push"), "1");
    // Waits for the refresh note and the reloaded list together, as both follow the change in
    // their own time.
    EXPECT_TRUE(
        waitFor([&] { return infoRefreshes >= 1 && !ids(manager->list()->rows()).contains("3004"); }));
    // The list was reloaded after the change, so the row is looked up again instead of reusing the
    // earlier cell.
    row = cellOf<CommunityCell>(manager->tableView, "3005");
    ASSERT_TRUE(row);
    ASSERT_TRUE(kit::testing::tap(row->leftButton));
    kit::testing::runUntilIdle();
    ASSERT_TRUE(kit::testing::visibleAlert());
    EXPECT_EQ(kit::testing::visibleAlert()->title.value_or(""), "确定要拒绝该同学申请？");
    ASSERT_TRUE(kit::testing::tapAlertButton("取消"));
    settle();
    // Still the one acceptance from above, so cancelling the refusal sent nothing.
    EXPECT_EQ(changes().size(), 1U);

    // Edit mode: the bar refuses only; with nothing ticked it asks for a tick.
    ASSERT_TRUE(kit::testing::tap(kit::testing::findButton(window, "编辑")));
    settle();
    ASSERT_TRUE(manager->inEditMode());
    EXPECT_TRUE(kit::testing::findButton(manager->bottomView, "拒绝"));
    EXPECT_FALSE(kit::testing::findButton(manager->bottomView, "通过"));
    ASSERT_TRUE(kit::testing::tap(kit::testing::findButton(manager->bottomView, "拒绝")));
    EXPECT_EQ(lastShownToast(), "请勾选");
    // The toast replaces the question, so no alert may be up as well.
    EXPECT_FALSE(kit::testing::visibleAlert());

    // Its back closes the whole presented stack, in edit mode too.
    // The narrow arrow: 12 x 18, its picture reaching 10 points to the left.
    const auto items = manager->navigationItem()->leftBarButtonItems();
    ASSERT_FALSE(items.empty());
    auto back = std::dynamic_pointer_cast<kit::Button>(items.front()->customView());
    ASSERT_TRUE(back && back->currentImage());
    EXPECT_EQ(back->frame().size, kit::Size(12, 18));
    EXPECT_EQ(back->contentEdgeInsets().left, -10);
    // Tapped while edit mode is still on. The tap must close the stack and not merely leave edit
    // mode.
    ASSERT_TRUE(kit::testing::tap(back));
    settle();
    EXPECT_FALSE(navigation->presentedViewController());

    // A club the viewer does not run: the server's reason is said and the list stays empty.
    manager = open("999");
    // Requests for club 501 are still recorded from the first opening, so the wait is for the
    // latest one to name the new club.
    ASSERT_TRUE(waitFor([&] { return lists().back().field("clubId") == "999"; }));
    EXPECT_EQ(lastShownToast(), "只有社团干部才能操作");
    EXPECT_TRUE(manager->list()->rows().empty());
    manager->dismissViewController(false);
    settle();
}

TEST_F(ApplicantScreens, FirstScreeningManagerSaysNothingOfARefusedPageANewerOneOvertook) {
    auto manager = kit::create<OrgDetailFirstChoseManage>();
    manager->setTitle(std::string("初次筛选管理"));
    manager->clubId = "501";
    navigation->presentViewController(kit::create<BSNavigationController>(manager), false);
    kit::testing::runUntilIdle();
    settle();
    ASSERT_TRUE(waitFor([&] { return manager->list() && manager->list()->loaded(); }));
    // The pull's first page is asked for a club he does not run, and a newer first page goes out
    // before any answer can come: the refusal answers a request the list no longer waits for.
    bool diverted = false;
    auto original = manager->list()->send;
    // The replacement is stored in the list itself. A strong pointer captured in it would keep the
    // list alive forever.
    std::weak_ptr<PagedList> list = manager->list();
    manager->list()->send = [&diverted, original, list](const std::string& url, const kit::Value& params,
                                                        PagedListSuccess success, PagedListFailure failure) {
        // Only the first request for page 1 is diverted. Later pages, and the newer first page
        // sent from inside this function, go through unchanged.
        if (diverted || params["page"].integerValue() != 1) {
            original(url, params, success, failure);
            return;
        }
        // Set before loadFirst is called below. That call comes back into this function, and
        // without the mark it would divert again and again.
        diverted = true;
        // Changes a copy of the parameters, so the club is replaced for this one request only.
        auto other = params.dictionary().value_or(kit::Dictionary()).mutableCopy();
        other.set("clubId", kit::Value("999"));
        original(url, kit::Value(std::move(other)), success, failure);
        if (auto shown = list.lock()) {
            // Sent from within the sending of the older request, so the older one is already
            // overtaken when its refusal arrives.
            shown->loadFirst(false);
        }
    };
    // Requests from opening the screen are already recorded, so the wait below looks for two more
    // than this.
    const auto asked = standIn.requests().size();
    manager->tableView->beginRefreshing();
    settle();
    // Two more requests are the diverted one and the newer one. The list must also have loaded
    // again before the toasts are read.
    ASSERT_TRUE(waitFor([&] { return standIn.requests().size() >= asked + 2 && manager->list()->loaded(); }));
    settle();
    const auto toasts = kit::testing::toastHistory();
    EXPECT_EQ(std::count(toasts.begin(), toasts.end(), "只有社团干部才能操作"), 0);
    EXPECT_EQ(ids(manager->list()->rows()), (std::set<std::string>{"3004", "3005", "3007"}));
    manager->dismissViewController(false);
    settle();
}

// The filter asks for the first-screened applicants (`selected` 1, `initial` 1) who chose a label;
// the new applicants with that label (3001) are not among them.
TEST_F(ApplicantScreens, LabelFilterListsTheFirstScreenedApplicantsWithALabelUntilTheNextRefresh) {
    auto screen = kit::create<OrgDetailApplyCont>();
    screen->setClubId("501");
    push(screen);
    ASSERT_TRUE(waitFor([&] { return screen->choseTableView && screen->choseTableView->list()->loaded(); }));
    screen->labelConfirmAction({"601"}, nullptr);
    settle();
    ASSERT_TRUE(waitFor(
        [&] { return ids(screen->choseTableView->list()->rows()) == std::set<std::string>{"3004"}; }));
    std::string sentLabel;
    // A later match replaces an earlier one, so this ends with the label of the last request that
    // had one.
    for (const auto& request : standIn.requests()) {
        if (request.fields.contains("label")) {
            sentLabel = request.field("label");
        }
    }
    EXPECT_EQ(sentLabel, "601");
    // A refresh shows every new applicant again.
    screen->choseTableView->loadCellData();
    settle();
    // Back to the four new applicants of club 501, which shows that the label was not kept for the
    // next load.
    EXPECT_TRUE(waitFor([&] { return screen->choseTableView->list()->rows().size() == 4; }));
}

} // namespace
} // namespace pellak
