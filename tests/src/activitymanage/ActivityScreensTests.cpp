// The activity screens over the stand-in: the organiser's list, the management hub and the
// sign-up review, the scanner with good and hostile codes, and the participant's lists.

#include "src/widgets/PagedListAnswers.h"
#include "support/SignIn.h"
#include "support/StandIn.h"

#include "activity/ActivityManagerController.h"
#include "activity/ActivityRecords.h"
#include "activity/AdminActivityController.h"
#include "activity/AdminActivityRecords.h"
#include "activity/AdminActivityScanController.h"
#include "activity/ListScreenView.h"
#include "activity/UserActivityController.h"
#include "activitymanage/ActivityScreens.h"
#include "activitymanage/ManagerPanels.h"
#include "activitymanage/ParticipantCells.h"
#include "activitymanage/ParticipantListScreen.h"
#include "kit/foundation/Json.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/net/OperationQueue.h"
#include "kit/testing/Drawn.h"
#include "kit/testing/UI.h"
#include "kit/ui/Application.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ScreenRegistry.h"
#include "kit/ui/Window.h"
#include "net/NetworkObject.h"
#include "net/Object+PortAPI.h"
#include "widgets/ImageView+WebCache.h"
#include "widgets/MyMBProgressHUD.h"
#include "widgets/PagedList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace pellak {
namespace {

class ActivityScreens : public kit::testing::StandInTest {
protected:
    // The base set-up runs first, then the shared state of the network object and the progress HUD
    // is cleared so that nothing carries over from an earlier test. The window comes last and is
    // made visible before any test signs in or pushes.
    void SetUp() override {
        kit::testing::StandInTest::SetUp();
        NetworkObject::reset();
        MyMBProgressHUD::reset();
        registerActivityScreens();
        root = kit::create<kit::ViewController>();
        navigation = kit::create<kit::NavigationController>(root);
        window = kit::create<kit::Window>();
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        kit::testing::runUntilIdle();
    }
    // Takes things down in the reverse direction: requests still running get time to finish, the
    // image loads are cancelled while the window still holds its views, and only then is the root
    // taken out and the window released. The base tear-down comes last because the settling above
    // it still works with what the base class set up.
    void TearDown() override {
        settle();
        if (window) {
            // The predicate accepts each view it is given, so this walks the whole tree under the
            // window and not only the image views.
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

    // A fatal failure inside the helper ends this method before the idle run. gtest records the
    // failure, but the body of the calling test is not left by it.
    void signIn(const testing::SeededPerson& who) {
        ASSERT_NO_FATAL_FAILURE(testing::signIn(*root, who));
        kit::testing::runUntilIdle();
    }
    void officer() { signIn(testing::kOfficer); }
    void student() { signIn(testing::kStudent); }

    // Pushes without animation, lets the first load start, moves the clock on by one and settles.
    // It hands the same pointer back, so a screen can be created and pushed in one expression;
    // anything the first load depends on has to be set before the call.
    template <class T> std::shared_ptr<T> push(std::shared_ptr<T> screen) {
        navigation->pushViewController(screen, false);
        kit::testing::runUntilIdle();
        kit::testing::advance(1);
        settle();
        return screen;
    }
    // Waits for the HUD to go, runs three rounds of idle work and clock, and waits again, because
    // work done in those rounds can bring up a new HUD. The results of both waits are dropped, so
    // a HUD that stays up does not fail here; tests that care ask `isShow()` afterwards.
    void settle() {
        kit::testing::runUntil([] { return !MyMBProgressHUD::isShow(); }, 20);
        for (int i = 0; i < 3; ++i) {
            kit::testing::runUntilIdle();
            kit::testing::advance(1);
        }
        kit::testing::runUntil([] { return !MyMBProgressHUD::isShow(); }, 20);
        kit::testing::runUntilIdle();
    }
    // Gives back whether the condition came true within the limit of 20. Callers wrap it in an
    // assertion, since a condition that never comes true is only a false here.
    bool waitFor(const std::function<bool()>& done) { return kit::testing::runUntil(done, 20); }
    // Counts log lines that contain the text, each line once. It is a substring match, so
    // "T3BlcmF0ZQ" also counts lines of the longer route "T3BlcmF0ZQs"; a test that must tell
    // these two apart compares recorded routes exactly.
    std::size_t logCount(const std::string& route) const {
        std::size_t count = 0;
        for (const auto& line : standInLog()) {
            count += line.find(route) != std::string::npos ? 1 : 0;
        }
        return count;
    }
    // Moves the clock on by 10 before reading, so a call has an effect of its own. The result is
    // the whole history so far and not just the newest toasts, which is why tests compare counts
    // taken before and after a step.
    std::vector<std::string> toasts() {
        kit::testing::advance(10);
        return kit::testing::toastHistory();
    }

    // Sign-in works on this controller, and it is the bottom of the stack: the back buttons and
    // `popToRootViewController` have to end here.
    std::shared_ptr<kit::ViewController> root;
    std::shared_ptr<kit::NavigationController> navigation;
    std::shared_ptr<kit::Window> window;
};

TEST_F(ActivityScreens, OrganiserListPagesToItsEndAndGuardsOthersActivities) {
    officer();
    auto screen = push(kit::create<AdminActivityController>());
    // The list is tested for null before it is asked anything, so the condition can be polled from
    // the moment the screen is pushed.
    ASSERT_TRUE(waitFor([&] { return screen->list() && screen->list()->loaded(); }));
    ASSERT_TRUE(screen->model);
    // The seeded list has 15 activities in pages of 10, so the first reply fills one page and
    // leaves 5 for the next.
    EXPECT_EQ(screen->model->activities.size(), 10U);
    // `page` is the index to ask for next: 1 once page 0 has arrived. The first request leaves out
    // the "page" parameter instead of sending 0.
    EXPECT_EQ(screen->page, 1);
    EXPECT_FALSE(screen->savedParams.contains("page"));
    // The last page of rows is appended and the list goes on; the page after it, empty, ends it.
    screen->upLoadMore();
    ASSERT_TRUE(waitFor([&] { return screen->model->activities.size() == 15U; }));
    settle();
    // The request carried the old value 1, and the reply with rows then moved `page` to 2. A short
    // page of 5 rows does not count as the end.
    EXPECT_EQ(screen->savedParams["page"].integerValue(), 1);
    EXPECT_EQ(screen->page, 2);
    EXPECT_FALSE(screen->list()->atEnd());
    // Reading the history here fixes a count of 0 for the end toast, so the single one found later
    // must belong to the third request.
    const auto before = toasts();
    EXPECT_EQ(std::count(before.begin(), before.end(), "到头啦~"), 0);
    screen->upLoadMore();
    ASSERT_TRUE(waitFor([&] { return screen->list()->atEnd(); }));
    settle();
    // Page 2 was asked for and came back without rows, so `page` stays at 2 and the 15 rows
    // remain, both in the model and in the table.
    EXPECT_EQ(screen->savedParams["page"].integerValue(), 2);
    EXPECT_EQ(screen->model->activities.size(), 15U);
    EXPECT_EQ(screen->page, 2);
    EXPECT_EQ(screen->tableView->numberOfRowsInSection(0), 15U);
    const auto shown = toasts();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "到头啦~"), 1);

    // The time menu's entries are within reach; "3个月内" asks again with hold 1.
    ASSERT_TRUE(kit::testing::tap(screen->naviBar->rightButton));
    // The space at the front is part of the entry's title and has to be in the text searched for.
    auto threeMonths = kit::testing::findButton(window, " 3个月内");
    ASSERT_TRUE(threeMonths);
    ASSERT_TRUE(kit::testing::tap(threeMonths));
    settle();
    std::size_t held = 0;
    for (const auto& line : standInLog()) {
        held += line.find("Bactivity/main/List") != std::string::npos ? 1 : 0;
    }
    EXPECT_GE(held, 3U);
    // `savedParams` holds the parameters of the latest request, so the value read here is the one
    // the menu's choice sent.
    EXPECT_EQ(screen->savedParams["hold"].integerValue(), 1);

    // Someone else's activity: the hint, no hub.
    std::shared_ptr<Acitivities> foreign;
    // A `user_id` of "3" marks the signed-in officer's own rows; the loop keeps the last row with
    // another value. Holding it by shared pointer keeps the record alive whatever happens to the
    // model's list.
    for (const auto& row : screen->model->activities) {
        if (row->user_id != "3") {
            foreign = row;
        }
    }
    ASSERT_TRUE(foreign);
    // The record is handed straight to the screen, without a tap on its row. The check after it is
    // that the list is still on top, so no hub was pushed.
    screen->manageActivity(*foreign);
    kit::testing::runUntilIdle();
    EXPECT_EQ(navigation->topViewController(), screen);

    // The community tab sends its sponsor; a month window its "-10" days.
    screen->chooseTab(SponsorTab::Community);
    ASSERT_TRUE(waitFor([&] { return screen->list()->loaded(); }));
    for (const auto& row : screen->model->activities) {
        EXPECT_EQ(row->sponsor, "2");
    }
    // The window lies in early 2010, where the seeded data has no activities, so an empty list
    // shows that the dates took effect.
    screen->choseDate("2010-01-10", "2010-02-10");
    ASSERT_TRUE(waitFor([&] { return screen->list()->loaded(); }));
    settle();
    EXPECT_TRUE(screen->model->activities.empty());
}

// The list's records follow the replies: a first page replaces them, a page that goes on is
// appended, a page past the end adds nothing, and a `data` that is no object is a page without
// rows (empty state on a first page, the end on a later one).
TEST_F(ActivityScreens, OrganiserListReadsEachReplyIntoItsRecords) {
    officer();
    auto screen = push(kit::create<AdminActivityController>());
    ASSERT_TRUE(waitFor([&] { return screen->list() && screen->list()->loaded(); }));
    // `sent` and `answers` grow together, one entry each per request: the parameters for checking
    // and the success callback for replying. The failure callback is not kept, since even a
    // refusal is delivered here as a reply with an error code.
    std::vector<kit::Value> sent;
    std::vector<PagedListSuccess> answers;
    screen->list()->send = [&](const std::string&, const kit::Value& params, PagedListSuccess success,
                               PagedListFailure) {
        sent.push_back(params);
        answers.push_back(std::move(success));
    };
    // Builds a reply in the organiser's format: rows under "activities" and the status under
    // "pager". Each title doubles as the record's id. A status of 1 says the list goes on and 0
    // says the page lies past the end, as the checks below show.
    auto page = [](int status, std::vector<const char*> titles) {
        kit::Array rows;
        for (const char* title : titles) {
            rows.add(kit::Value(kit::Dictionary{
                {"user_id", kit::Value(3)},
                {"activity_info",
                 kit::Value(kit::Dictionary{{"id", kit::Value(title)}, {"title", kit::Value(title)}})}}));
        }
        return kit::Value(kit::Dictionary{
            {"error", kit::Value(0)},
            {"data", kit::Value(kit::Dictionary{
                         {"activities", kit::Value(rows)},
                         {"pager", kit::Value(kit::Dictionary{{"status", kit::Value(status)}})}})}});
    };
    // Answers the most recent request, so each call belongs to the `chooseTab` or `upLoadMore`
    // just before it.
    auto answer = [&](const kit::Value& reply) { testing::answerLatest(answers, reply); };
    // Reads the model afresh at each call, in order, so that a comparison covers the content, the
    // order and the number of rows at once.
    auto titles = [&] {
        std::vector<std::string> shown;
        for (const auto& row : screen->model->activities) {
            shown.push_back(row->activity_info->title.value_or(""));
        }
        return shown;
    };

    screen->chooseTab(SponsorTab::School);
    // The load that ran before the sender was replaced is not recorded, so the tab's request is
    // the first entry.
    ASSERT_EQ(sent.size(), 1U);
    // This is a check of identity and not of equal content: the dictionary the screen keeps is the
    // very one it sent.
    EXPECT_TRUE(screen->savedParams.sameObject(*sent.back().dictionary()));
    answer(page(1, {"甲", "乙"}));
    EXPECT_EQ(titles(), (std::vector<std::string>{"甲", "乙"}));
    EXPECT_EQ(screen->page, 1);
    screen->upLoadMore();
    EXPECT_EQ(sent.back()["page"].integerValue(), 1);
    // A single row with status 1 is appended and the list goes on; the status decides this and not
    // the number of rows.
    answer(page(1, {"丙"}));
    EXPECT_EQ(titles(), (std::vector<std::string>{"甲", "乙", "丙"}));
    EXPECT_EQ(screen->page, 2);
    EXPECT_EQ(screen->tableView->numberOfRowsInSection(0), 3U);
    screen->upLoadMore();
    EXPECT_EQ(sent.back()["page"].integerValue(), 2);
    // The status is 0 although two rows come with it. The rows are dropped, `page` stays at 2 and
    // the list is at its end, so the status outweighs the rows.
    answer(page(0, {"丁", "戊"}));
    EXPECT_EQ(titles(), (std::vector<std::string>{"甲", "乙", "丙"})) << "a page past the end adds nothing";
    EXPECT_EQ(screen->page, 2);
    EXPECT_TRUE(screen->list()->atEnd());
    EXPECT_EQ(kit::testing::lastToast().value_or(""), "到头啦~");

    // A null `data` on a first page: no rows, the empty state, the table hidden.
    screen->chooseTab(SponsorTab::All);
    answer(kit::Value(kit::Dictionary{{"error", kit::Value(0)}, {"data", kit::Value::null()}}));
    // The model must exist even when the reply had no data, because the screen's rows are read
    // through it without a further check.
    ASSERT_TRUE(screen->model);
    EXPECT_TRUE(screen->model->activities.empty());
    EXPECT_TRUE(screen->tableView->isHidden());
    EXPECT_TRUE(kit::testing::findLabel(screen->view(), AdminActivityController::kEmpty));
    // The next non-empty first page shows the table again; a later `data` that is a text ends it.
    screen->chooseTab(SponsorTab::All);
    answer(page(1, {"己"}));
    EXPECT_FALSE(screen->tableView->isHidden());
    screen->upLoadMore();
    // Error 0 makes this a successful reply, but its `data` is a text. On a later page that means
    // the end of the list, while the row already shown stays.
    answer(kit::Value(kit::Dictionary{{"error", kit::Value(0)}, {"data", kit::Value("x")}}));
    EXPECT_EQ(titles(), (std::vector<std::string>{"己"}));
    EXPECT_TRUE(screen->list()->atEnd());
    // A refusal changes nothing.
    screen->chooseTab(SponsorTab::All);
    // The refused reply carries a well-formed page, borrowed from the helper, so the error code
    // alone is the reason its row must not appear. That the old row is still there also shows that
    // choosing a tab does not clear the records before the answer.
    answer(kit::Value(kit::Dictionary{{"error", kit::Value(1)}, {"data", page(1, {"庚"})["data"]}}));
    EXPECT_EQ(titles(), (std::vector<std::string>{"己"}));
    settle();
}

TEST_F(ActivityScreens, HubCountsOpenTheReviewWithItsStarAndAPassReachesTheServer) {
    officer();
    auto hub = kit::create<ActivityManagerController>();
    // Both fields are set before the push, since pushing starts the load that needs them. Method
    // type 3 is the one for which the hub shows its four rows and the scan button.
    hub->activity_id = "101";
    hub->activitymethodtype = 3;
    push(hub);
    ASSERT_TRUE(waitFor([&] { return hub->model != nullptr; }));
    // The count is kept as text and is shown as it is in the circle of the review row.
    EXPECT_EQ(hub->model->entersum, "13");
    // Each row is the hub's own row, its circle placed after its name and holding its count.
    hub->tableView->layoutIfNeeded();
    // The table is laid out first so that the row's cell exists. A cell of another class would
    // make the cast null and stop the test at the next line.
    auto reviewRow = std::dynamic_pointer_cast<AcitivtyManagerCell>(
        hub->tableView->cellForRowAtIndexPath(kit::IndexPath(0, 0)));
    ASSERT_TRUE(reviewRow);
    // The cell refers to its subviews by weak pointers, so each one has to be locked before use;
    // the first lock is asserted because the next lines read through it.
    ASSERT_TRUE(reviewRow->redCycle.lock());
    EXPECT_EQ(reviewRow->redCycle.lock()->currentTitle(), "13");
    EXPECT_EQ(reviewRow->redCycle.lock()->frame().y(), reviewRow->buttonTitle.lock()->frame().y() - 10);
    EXPECT_TRUE(reviewRow->exceptionBtnLabel.lock()->isHidden());
    // The reload fills the rows a second time. The cell is then fetched again, because the table
    // is free to hand back another one for the same index path.
    hub->tableView->reloadData();
    hub->tableView->layoutIfNeeded();
    reviewRow = std::dynamic_pointer_cast<AcitivtyManagerCell>(
        hub->tableView->cellForRowAtIndexPath(kit::IndexPath(0, 0)));
    ASSERT_TRUE(reviewRow);
    // Only visible buttons that are direct children of the content view are counted, so a circle
    // added anew on each fill would raise this to 2.
    std::size_t circles = 0;
    for (const auto& view : reviewRow->contentView()->subviews()) {
        if (auto button = std::dynamic_pointer_cast<kit::Button>(view); button && !button->isHidden()) {
            ++circles;
        }
    }
    EXPECT_EQ(circles, 1U) << "a refilled row keeps one circle";
    // The rows follow from the method type alone and can be asked for without a screen: type 3 has
    // four, type 5 has one and type 4 has none.
    EXPECT_EQ(ActivityManagerController::rowsFor(3).size(), 4U);
    EXPECT_EQ(ActivityManagerController::rowsFor(5).size(), 1U);
    EXPECT_TRUE(ActivityManagerController::rowsFor(4).empty());
    EXPECT_FALSE(hub->scanButton->isHidden());

    hub->openRow(ActivityManagerController::Row::Review);
    kit::testing::runUntilIdle();
    auto review = std::dynamic_pointer_cast<ParticipantListScreen>(navigation->topViewController());
    ASSERT_TRUE(review);
    EXPECT_EQ(review->kind(), ManagerList::CheckManager);
    // The hub sets this flag on the review it opens; a review made directly does not have it until
    // its opener sets it.
    EXPECT_TRUE(review->needShowRedStar);
    ASSERT_TRUE(waitFor([&] { return review->list() && review->list()->loaded(); }));
    settle();
    // The hub counted 13 applicants, and the review's first page brings 10 of them.
    ASSERT_EQ(review->list()->rows().size(), 10U);
    // The id is copied out as text, because the rows are replaced when the list reloads after the
    // pass.
    const std::string first = review->list()->idOf(review->list()->rows().front());

    // Pass the first at once; the list comes back without them.
    review->tableView->layoutIfNeeded();
    auto cells = kit::testing::findViews<ActivityManagersBaseViewCell>(review->tableView);
    ASSERT_FALSE(cells.empty());
    // The cell is found by the id of the record it holds, not by its place in the search result,
    // so the tap is sure to hit the applicant in `first`.
    std::shared_ptr<ActivityManagersBaseViewCell> firstCell;
    for (const auto& cell : cells) {
        if (review->list()->idOf(cell->dic) == first) {
            firstCell = cell;
        }
    }
    ASSERT_TRUE(firstCell);
    ASSERT_TRUE(kit::testing::tap(firstCell->rightButton));
    settle();
    EXPECT_EQ(logCount("T3BlcmF0ZQ"), 1U);
    // The condition runs pending work itself at each poll, so the reload that follows the pass can
    // finish while this waits.
    EXPECT_TRUE(waitFor([&] {
        kit::testing::runUntilIdle();
        const auto& rows = review->list()->rows();
        return std::none_of(rows.begin(), rows.end(),
                            [&](const kit::Value& row) { return review->list()->idOf(row) == first; });
    }));

    // Edit mode: nothing ticked asks to tick first; select all leaves out the refused.
    review->editButtonClicked();
    // The text is on a label inside the button, so the label is found first and the tap goes to
    // the view around it.
    ASSERT_TRUE(kit::testing::tap(kit::testing::findLabel(review->bottomView, "通过")->superview()));
    EXPECT_EQ(kit::testing::lastToast().value_or(""), ParticipantListScreen::kTickFirst);
    review->selectAllButtonClicked();
    // Each ticked id is looked up in the full rows, since the selection holds ids only and the
    // refused state "2" stands in the record.
    for (const auto& id : review->list()->selectedIds()) {
        for (const auto& row : review->list()->rows()) {
            if (review->list()->idOf(row) == id) {
                EXPECT_NE(row["selected"].stringValue(), "2");
            }
        }
    }
    // The rows offered in edit mode leave the refused out as well, so they cannot be ticked one by
    // one either.
    for (const auto& row : review->shownRows()) {
        EXPECT_NE(row["selected"].stringValue(), "2");
    }
}

TEST_F(ActivityScreens, ScannerRefusesHostileCodesAndSignsTheStudentInOnce) {
    officer();
    auto scanner = kit::create<AdminActivityScanController>();
    scanner->activity_id = "101";
    push(scanner);
    // The observer counts through a reference to this local variable, so it has to be removed
    // before the test ends.
    int refreshes = 0;
    auto token = kit::NotificationCenter::defaultCenter().addObserver(
        AdminActivityScanController::kRefreshNotify, nullptr, [&](const kit::Notification&) { ++refreshes; });

    // `name` only labels a failing case in the test output. `text` is a `std::string` and not a C
    // string because one of the codes holds a NUL.
    struct Case {
        const char* name;
        std::string text;
    };
    // The bar code is valid JSON, a bare number, but not an object. The large case is 1 << 20 =
    // 1048576 letters. The last one is given its length of 17, because a string built from the
    // literal alone would stop at the NUL after 14 characters.
    const Case hostile[] = {
        {"an array", R"(["sign-101-1","1","101"])"},
        {"a string", R"("sign-101-1")"},
        {"a bar code", "9787111128069"},
        {"1 MB of text", std::string(1 << 20, 'a')},
        {"a field that is an object", R"({"qrcodeId":{"x":1},"userId":"1","activityId":"101"})"},
        {"a missing field", R"({"userId":"1","activityId":"101"})"},
        {"a NUL inside", std::string("{\"qrcodeId\":\"a\0b\"", 17)},
    };
    for (const auto& c : hostile) {
        SCOPED_TRACE(c.name);
        // The text goes in where the camera would deliver it, so no picture is needed.
        scanner->didReadCode(c.text);
        settle();
        EXPECT_EQ(kit::testing::lastToast().value_or(""), AdminActivityScanController::kInvalid);
        EXPECT_FALSE(MyMBProgressHUD::isShow());
    }
    // None of the seven codes reached the sign-in route: they are turned down on the device,
    // before a request is made.
    EXPECT_EQ(logCount("U2lnbmlu"), 0U);

    // Another activity's code goes as it is: the server decides, and its refusal is the plain
    // failure text, after which the camera scans again.
    scanner->didReadCode(R"({"qrcodeId":"sign-102-1","userId":"1","activityId":"102"})");
    settle();
    EXPECT_EQ(logCount("U2lnbmlu"), 1U);
    EXPECT_EQ(kit::testing::lastToast().value_or(""), AdminActivityScanController::kFailed);
    EXPECT_EQ(navigation->topViewController(), scanner);
    EXPECT_EQ(refreshes, 0);

    // Here "activityId" is a number and not a text, and the code is still accepted. The student
    // was refused nothing for activity 101 before, so this is the first sign-in that succeeds.
    scanner->didReadCode(R"({"qrcodeId":"sign-101-1","userId":"1","activityId":101})");
    settle();
    EXPECT_EQ(logCount("U2lnbmlu"), 2U);
    EXPECT_EQ(kit::testing::lastToast().value_or(""), AdminActivityScanController::kDone);
    // The notification is posted on success only: the counter was still 0 after the server's
    // refusal, and it is 1 now.
    EXPECT_EQ(refreshes, 1);
    // Success takes the scanner off the stack, whereas the refusal above left it on top.
    EXPECT_NE(navigation->topViewController(), scanner);
    // Ends the observer while the counter it refers to is still alive.
    kit::NotificationCenter::defaultCenter().removeObserver(token);
}

// Each list's own bar: a tab tapped is the tab shown and the one marked (white, the line under
// it); the list may choose a tab itself (the time menu's "全部"); back leaves the list.
TEST_F(ActivityScreens, TheListsTopBarsOpenTheTabTappedMarkItAndGoBack) {
    officer();
    // Collects every white tab, so comparing with a list of one index shows both that the right
    // tab is marked and that no other one is.
    auto marked = [](const ActivityTabBar& bar) {
        std::vector<std::size_t> white;
        for (std::size_t i = 0; i < bar.tabButtons.size(); ++i) {
            if (bar.tabButtons[i]->currentTitleColor() == kit::Color::whiteColor()) {
                white.push_back(i);
            }
        }
        return white;
    };
    // The line belongs to a tab when their horizontal centres agree exactly; its width does not
    // matter.
    auto lineUnder = [](const ActivityTabBar& bar, std::size_t tab) {
        return bar.line->frame().midX() == bar.tabButtons[tab]->frame().midX();
    };

    auto organiser = push(kit::create<AdminActivityController>());
    ASSERT_EQ(organiser->naviBar->tabButtons.size(), 4U);
    EXPECT_EQ(organiser->naviBar->tabButtons[0]->currentTitle(), "全部");
    EXPECT_EQ(marked(*organiser->naviBar), std::vector<std::size_t>{0});
    EXPECT_TRUE(lineUnder(*organiser->naviBar, 0));
    // Indexed by the position of the button in the bar, so the order here has to match the order
    // of the tabs.
    const SponsorTab sponsors[] = {SponsorTab::All, SponsorTab::School, SponsorTab::Community,
                                   SponsorTab::Platform};
    // The walk starts from tab 0, so each tap really changes the tab. It ends on 1, which leaves
    // the time menu's entry below a move back to 0 to make.
    for (std::size_t tab : {2U, 3U, 1U}) {
        SCOPED_TRACE(tab);
        ASSERT_TRUE(kit::testing::tap(organiser->naviBar->tabButtons[tab]));
        settle();
        EXPECT_EQ(organiser->activityType, sponsors[tab]);
        EXPECT_EQ(marked(*organiser->naviBar), std::vector<std::size_t>{tab});
        EXPECT_TRUE(lineUnder(*organiser->naviBar, tab));
    }
    ASSERT_TRUE(kit::testing::tap(organiser->naviBar->rightButton));
    // The menu entry has a leading space in its title and the tab does not, which keeps the two
    // "全部" buttons apart.
    auto all = kit::testing::findButton(window, " 全部");
    ASSERT_TRUE(all);
    ASSERT_TRUE(kit::testing::tap(all));
    settle();
    EXPECT_EQ(organiser->activityType, SponsorTab::All);
    EXPECT_EQ(marked(*organiser->naviBar), std::vector<std::size_t>{0});
    EXPECT_TRUE(lineUnder(*organiser->naviBar, 0));
    // Back has to reach the root, which also gives the participant's screen the same stack to
    // start from.
    ASSERT_TRUE(kit::testing::tap(organiser->naviBar->backButton));
    settle();
    EXPECT_EQ(navigation->topViewController(), root);

    auto participant = push(kit::create<UserActivityController>());
    // The bar is used until after the back button was tapped; `participant` keeps the screen alive
    // for that long.
    const auto& bar = participant->naviBar();
    ASSERT_EQ(bar->tabButtons.size(), 3U);
    EXPECT_FALSE(bar->rightButton);
    EXPECT_EQ(marked(*bar), std::vector<std::size_t>{0});
    const ParticipantTab tabs[] = {ParticipantTab::Hot, ParticipantTab::Mine, ParticipantTab::Collected};
    // Again no tap falls on the tab already shown: from 0 to 2, then 1, then back to 0.
    for (std::size_t tab : {2U, 1U, 0U}) {
        SCOPED_TRACE(tab);
        ASSERT_TRUE(kit::testing::tap(bar->tabButtons[tab]));
        settle();
        EXPECT_EQ(participant->activityType, tabs[tab]);
        EXPECT_EQ(marked(*bar), std::vector<std::size_t>{tab});
        EXPECT_TRUE(lineUnder(*bar, tab));
    }
    ASSERT_TRUE(kit::testing::tap(bar->backButton));
    settle();
    EXPECT_EQ(navigation->topViewController(), root);
}

TEST_F(ActivityScreens, ParticipantListsShowEveryStateAndRemoveACollection) {
    student();
    auto lists = push(kit::create<UserActivityController>());
    lists->chooseTab(ParticipantTab::Mine);
    ASSERT_TRUE(waitFor([&] { return lists->list()->loaded(); }));
    settle();
    // The fallback passed to `funcTypeFor` is -9, which is none of the kinds looked for, so a
    // record with an unknown state cannot stand in for one of them.
    std::vector<int> kinds;
    for (const auto& row : lists->userModel) {
        kinds.push_back(funcTypeFor(*row, -9));
    }
    // The seeded own list must contain each kind from 0 to 6 at least once; further rows and their
    // order are left open.
    for (int kind : {0, 1, 2, 3, 4, 5, 6}) {
        EXPECT_NE(std::find(kinds.begin(), kinds.end(), kind), kinds.end()) << kind;
    }
    EXPECT_EQ(lists->page, 1);
    // The participant's first request names page 0 outright, unlike the organiser's, which leaves
    // the parameter out.
    EXPECT_EQ(lists->savedUserParams["page"].integerValue(), 0);
    EXPECT_TRUE(lists->savedUserParams.contains("attendUserId"));

    lists->chooseTab(ParticipantTab::Collected);
    ASSERT_TRUE(waitFor([&] { return lists->list()->loaded(); }));
    settle();
    ASSERT_EQ(lists->userModel.size(), 3U);
    // A copy of the id, since the record it comes from leaves the list in the next step.
    const std::string removed = lists->userModel.front()->activityId.value_or("");
    lists->removeCollected(removed);
    settle();
    // The row is gone from the records and the table without the tab being chosen again.
    ASSERT_EQ(lists->userModel.size(), 2U);
    EXPECT_EQ(lists->tableView->numberOfRowsInSection(0), 2U);
    for (const auto& row : lists->userModel) {
        EXPECT_NE(row->activityId, removed);
    }
    // Choosing the same tab again loads it from the server, so a removal made only on the screen
    // would show up here as a third row.
    lists->chooseTab(ParticipantTab::Collected);
    ASSERT_TRUE(waitFor([&] { return lists->list()->loaded(); }));
    settle();
    EXPECT_EQ(lists->userModel.size(), 2U) << "the removal reached the server";
}

// The participant's records follow the replies as the organiser's do; the hot tab's next pages
// ask with "lastActivityId" 1 only while the last row of its first page is not recommended, and a
// null `data` sends the next pull for page 0 again.
TEST_F(ActivityScreens, ParticipantListsReadEachReplyIntoTheirRecords) {
    student();
    auto lists = push(kit::create<UserActivityController>());
    ASSERT_TRUE(waitFor([&] { return lists->list() && lists->list()->loaded(); }));
    // The same arrangement as in the organiser's test: after one ordinary load the sender is
    // replaced, and requests and callbacks are collected in step.
    std::vector<kit::Value> sent;
    std::vector<PagedListSuccess> answers;
    lists->list()->send = [&](const std::string&, const kit::Value& params, PagedListSuccess success,
                              PagedListFailure) {
        sent.push_back(params);
        answers.push_back(std::move(success));
    };
    // The participant's replies are shaped differently from the organiser's: the rows are in a
    // "data" inside `data`, and the status is under "page". Each row is given as its id and its
    // "recommend" value, on which the hot tab's next request depends.
    auto page = [](int status, std::vector<std::pair<const char*, int>> rows) {
        kit::Array records;
        for (const auto& [id, recommend] : rows) {
            records.add(kit::Value(
                kit::Dictionary{{"activityId", kit::Value(id)}, {"recommend", kit::Value(recommend)}}));
        }
        return kit::Value(kit::Dictionary{
            {"error", kit::Value(0)},
            {"data", kit::Value(kit::Dictionary{
                         {"data", kit::Value(records)},
                         {"page", kit::Value(kit::Dictionary{{"status", kit::Value(status)}})}})}});
    };
    auto answer = [&](const kit::Value& reply) { testing::answerLatest(answers, reply); };
    auto ids = [&] {
        std::vector<std::string> shown;
        for (const auto& row : lists->userModel) {
            shown.push_back(row->activityId.value_or(""));
        }
        return shown;
    };

    lists->chooseTab(ParticipantTab::Hot);
    EXPECT_TRUE(lists->savedUserParams.sameObject(*sent.back().dictionary()));
    // Row "1" is recommended and row "2" is not. `userRecommend` becomes 0, so it is taken from
    // the last row and not from the first.
    answer(page(1, {{"1", 1}, {"2", 0}}));
    EXPECT_EQ(lists->userRecommend, 0);
    EXPECT_EQ(lists->page, 1);
    lists->list()->loadMore();
    EXPECT_EQ(sent.back()["lastActivityId"].integerValue(), 1);
    EXPECT_EQ(sent.back()["page"].integerValue(), 1);
    answer(page(1, {{"3", 0}}));
    EXPECT_EQ(ids(), (std::vector<std::string>{"1", "2", "3"}));
    // The page of one row moved the index from 1 to 2; the page past the end that follows adds
    // nothing to the rows.
    EXPECT_EQ(lists->page, 2);
    lists->list()->loadMore();
    answer(page(0, {{"4", 0}}));
    EXPECT_EQ(ids(), (std::vector<std::string>{"1", "2", "3"})) << "a page past the end adds nothing";
    EXPECT_EQ(kit::testing::lastToast().value_or(""), "到头啦~");

    // A recommended last row: the hot tab's next pages go without the mark.
    lists->chooseTab(ParticipantTab::Hot);
    // The mirror image of the first page above: the first row has 0 and the last has 1, and the
    // value kept is 1.
    answer(page(1, {{"5", 0}, {"6", 1}}));
    EXPECT_EQ(lists->userRecommend, 1);
    lists->list()->loadMore();
    // The parameter is missing altogether, so its absence is what is tested; reading it as a
    // number could not tell a missing value from a 0.
    EXPECT_FALSE(sent.back().dictionary()->contains("lastActivityId"));
    // Answers the open request with an empty page, so that none is left waiting when the tab
    // changes.
    answer(page(1, {}));

    // A null `data`: no rows, and the next pull asks for page 0 again.
    lists->chooseTab(ParticipantTab::Mine);
    answer(kit::Value(kit::Dictionary{{"error", kit::Value(0)}, {"data", kit::Value::null()}}));
    EXPECT_TRUE(lists->userModel.empty());
    // Without data the index does not move on to 1 as it does after an ordinary first page.
    EXPECT_EQ(lists->page, 0);
    EXPECT_EQ(lists->userRecommend, 1) << "only the hot tab sets it";
    lists->list()->loadMore();
    EXPECT_EQ(sent.back()["page"].integerValue(), 0);
    // Page 0, asked for again as a next page, brings its row into the empty list, and the table
    // follows.
    answer(page(1, {{"7", 0}}));
    EXPECT_EQ(ids(), (std::vector<std::string>{"7"}));
    EXPECT_EQ(lists->tableView->numberOfRowsInSection(0), 1U);
    settle();
}

// The sign-in code: a refusal leaves the card empty and says nothing; the code of an activity she
// was selected for fills the picture and then names the activity; a failed request says so.
TEST_F(ActivityScreens, TheSignInCodeNamesItsActivityOnlyWithTheCode) {
    student();
    // `titled` says whether both the picture's address and the title are expected. An empty
    // `toast` means that no new toast may appear, not that the text is unknown.
    struct Case {
        const char* activity;
        bool stopServer;
        bool titled;
        std::optional<std::string> toast;
    };
    // The case that stops the server has to stay last, because the loop does not start it again.
    // The first two differ only in the activity, so the server's answer alone makes the difference
    // between them.
    const Case cases[] = {
        {"102", false, false, std::nullopt},
        {"101", false, true, std::nullopt},
        {"101", true, false, std::string("加载失败")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.activity);
        if (c.stopServer) {
            standIn.stop();
        }
        // The history runs on through all the cases, so each case remembers its length and judges
        // only what is added after it.
        const auto toastsBefore = toasts().size();
        auto code = kit::create<UserActivityScanController>();
        // The fields are filled before the view is set up and the screen pushed, since the request
        // for the code depends on them.
        code->schoolId = "10";
        code->userId = "1";
        code->activityId = c.activity;
        code->activityTitle = "冬日志愿服务日";
        code->setupQueryCodeView();
        push(code);
        settle();
        // Title and picture have to agree: both empty, or both filled. A title without a code
        // would fail here.
        EXPECT_EQ(code->queryCodeView()->activityTitleLabel->text().value_or("").empty(), !c.titled);
        EXPECT_EQ(code->imageURL.empty(), !c.titled);
        const auto shown = toasts();
        if (c.toast) {
            ASSERT_GT(shown.size(), toastsBefore);
            EXPECT_EQ(shown.back(), *c.toast);
        } else {
            EXPECT_EQ(shown.size(), toastsBefore);
        }
        EXPECT_FALSE(MyMBProgressHUD::isShow());
        // Takes the code screen off again, so that the next case starts from the root.
        navigation->popToRootViewController(false);
        kit::testing::runUntilIdle();
    }
}

// The exception review credits a sign-in by hand: one row through the single route, the ticked
// rows through the batch route, each asked first; both mark the sign-in as credited by hand, and
// the list comes back without them. Its search looks among the selected.
TEST_F(ActivityScreens, ExceptionReviewCreditsOneThenTheTickedWithItsOwnRoutes) {
    officer();
    auto review = kit::create<ParticipantListScreen>(ManagerList::ExceptionManager);
    review->activity_id = "101";
    push(review);
    ASSERT_TRUE(waitFor([&] { return review->list() && review->list()->loaded(); }));
    settle();
    const auto before = review->list()->rows().size();
    // Three rows are needed at least: one is credited alone, and the two or more left over make a
    // real batch.
    ASSERT_GE(before, 3U);
    const std::string first = review->list()->idOf(review->list()->rows().front());

    review->tableView->layoutIfNeeded();
    std::shared_ptr<ActivityManagersBaseViewCell> firstCell;
    for (const auto& cell : kit::testing::findViews<ActivityManagersBaseViewCell>(review->tableView)) {
        if (review->list()->idOf(cell->dic) == first) {
            firstCell = cell;
        }
    }
    ASSERT_TRUE(firstCell);
    ASSERT_TRUE(kit::testing::tap(firstCell->rightButton));
    kit::testing::runUntilIdle();
    // The credit asks on its own card: the single line with its "1" in red.
    auto card = std::dynamic_pointer_cast<AdminExceptionHintController>(review->presentedViewController());
    // The card is presented by the review and is not an alert, so it is looked for as the
    // presented controller.
    ASSERT_TRUE(card);
    EXPECT_FALSE(kit::testing::visibleAlert());
    EXPECT_EQ(card->hintView()->titleLabel->text(), "异常审核");
    EXPECT_EQ(card->hintView()->hintLabel->text(), "确定给该学生记1次志愿者积累？");
    EXPECT_EQ(card->hintView()->frame().size, kit::Size(300, 200));
    // Escape is the card's 取消: it closes and nothing is credited; the row asks again.
    EXPECT_TRUE(kit::testing::press(kit::testing::Key::Escape));
    settle();
    EXPECT_FALSE(review->presentedViewController());
    // Cancelling does not reload the list, so the same cell can be tapped again just below.
    EXPECT_EQ(review->list()->rows().size(), before);
    ASSERT_TRUE(kit::testing::tap(firstCell->rightButton));
    kit::testing::runUntilIdle();
    card = std::dynamic_pointer_cast<AdminExceptionHintController>(review->presentedViewController());
    ASSERT_TRUE(card);
    ASSERT_TRUE(kit::testing::tap(card->hintView()->rightButton));
    settle();
    EXPECT_FALSE(review->presentedViewController()) << "the card closes itself";
    // Kept in a variable because `toasts()` gives a new vector at each call, and the search needs
    // its begin and end from the same one.
    auto toastsSoFar = toasts();
    EXPECT_NE(std::find(toastsSoFar.begin(), toastsSoFar.end(), "恭喜您, 您成功完成修改"), toastsSoFar.end());
    // Routes are compared in full here, because the batch route begins with the same letters as
    // the single one.
    std::vector<standin::RecordedRequest> singles;
    for (const auto& request : standIn.requests()) {
        if (request.route == "activity/ActManage/T3BlcmF0ZQ") {
            singles.push_back(request);
        }
    }
    // The card was opened twice but confirmed once, so exactly one request shows that the
    // cancelled attempt sent nothing.
    ASSERT_EQ(singles.size(), 1U);
    EXPECT_EQ(singles[0].field("userId"), first);
    // The credit by hand is the pair of "selected" 4 and "unusual" 1. It also carries a "push"
    // field, which the review with the search bar leaves out.
    EXPECT_EQ(singles[0].field("selected"), "4");
    EXPECT_EQ(singles[0].field("unusual"), "1");
    EXPECT_EQ(singles[0].field("selfId"), "100");
    EXPECT_EQ(singles[0].field("push"), "4");
    // The request itself was checked above; this waits for the reloaded list, which must be
    // shorter by exactly the one credited row.
    ASSERT_TRUE(waitFor([&] {
        kit::testing::runUntilIdle();
        return review->list()->rows().size() == before - 1;
    }));

    // Every remaining row ticked and credited at once.
    review->editButtonClicked();
    review->selectAllButtonClicked();
    const auto ticked = review->list()->selectedIds().size();
    // No row is left out by select all here, so the batch covers everything that remains.
    ASSERT_EQ(ticked, before - 1);
    review->bottomRightClicked();
    kit::testing::runUntilIdle();
    auto many = std::dynamic_pointer_cast<AdminExceptionHintController>(review->presentedViewController());
    ASSERT_TRUE(many);
    // The card's wording changes from one student to several, which shows that the batch path was
    // taken before anything is sent.
    EXPECT_EQ(many->hintView()->hintLabel->text(), "确定给这些学生记1次志愿者积累？");
    ASSERT_TRUE(kit::testing::tap(many->hintView()->rightButton));
    settle();
    std::vector<standin::RecordedRequest> batches;
    for (const auto& request : standIn.requests()) {
        if (request.route == "activity/ActManage/T3BlcmF0ZQs") {
            batches.push_back(request);
        }
    }
    ASSERT_EQ(batches.size(), 1U);
    const std::string ids = batches[0].field("userIds");
    // The ids travel in one field joined by commas, so n ids have n - 1 commas; two ticked rows
    // give one.
    EXPECT_EQ(static_cast<std::size_t>(std::count(ids.begin(), ids.end(), ',')), ticked - 1) << ids;
    EXPECT_EQ(batches[0].field("unusual"), "1");
    ASSERT_TRUE(waitFor([&] {
        kit::testing::runUntilIdle();
        return review->list()->rows().empty();
    }));
    EXPECT_TRUE(review->list()->selectedIds().empty()) << "a successful batch empties the selection";

    review->searchFor("林");
    settle();
    // The flag is needed because the checks sit inside the loop: without a search request they
    // would not run at all.
    bool searched = false;
    for (const auto& request : standIn.requests()) {
        if (request.route == "activity/ActManage/KeyWords") {
            searched = true;
            EXPECT_EQ(request.field("selected"), "1");
            EXPECT_EQ(request.field("keyword"), "林");
        }
    }
    EXPECT_TRUE(searched);
}

// Only the organiser reads his activity's participants and their counts: the student's session is
// refused both, so the screens show nothing of them and there is no one to change.
TEST_F(ActivityScreens, AnotherUsersSessionIsRefusedTheParticipantsAndTheirCounts) {
    student();
    // Route and error have to stand on the same log line, so a refusal of some other request does
    // not count.
    auto refused = [&](const std::string& route) {
        for (const auto& line : standInLog()) {
            if (line.find(route) != std::string::npos && line.find("error=403") != std::string::npos) {
                return true;
            }
        }
        return false;
    };
    auto selected = kit::create<ParticipantListScreen>(ManagerList::SignManager);
    selected->activity_id = "101";
    push(selected);
    // Waits for the refusal in the log and not for the list to be loaded, since the server's
    // answer is the event under test.
    ASSERT_TRUE(waitFor([&] { return refused("activity/ActManage/Rx3dGl"); }));
    settle();
    EXPECT_TRUE(selected->list()->rows().empty());
    EXPECT_FALSE(MyMBProgressHUD::isShow());

    auto hub = kit::create<ActivityManagerController>();
    hub->activity_id = "101";
    hub->activitymethodtype = 3;
    push(hub);
    ASSERT_TRUE(waitFor([&] { return refused("activity/ActManage/Hq5rmSw"); }));
    settle();
    // The model stays null after a refusal; in the officer's session the same hub with the same
    // settings receives one.
    EXPECT_FALSE(hub->model);
    EXPECT_FALSE(MyMBProgressHUD::isShow());
}

// The sign-up review with a search bar: one list without pulls; passing and refusing go at once
// and carry no notice; in edit mode one ticked applicant goes alone and several together, "全选"
// toggles, and "返回" leaves edit mode and asks for the list again.
TEST_F(ActivityScreens, TheSearchBarReviewChangesAtOnceWithoutANoticeAndTogglesItsTicks) {
    officer();
    // The screen is made by its registered name and comes back as a general controller, hence the
    // cast. A name that is not registered, or a screen of another class, stops the test at the
    // next line.
    auto review = std::dynamic_pointer_cast<ParticipantListScreen>(
        kit::ScreenRegistry::shared().make("ActivityCheckManagerViewController"));
    ASSERT_TRUE(review);
    review->activity_id = "101";
    push(review);
    ASSERT_TRUE(waitFor([&] { return review->list() && review->list()->loaded(); }));
    settle();
    EXPECT_TRUE(review->tableView->headerHidden());
    EXPECT_TRUE(review->tableView->footerHidden());
    ASSERT_GE(review->list()->rows().size(), 3U);
    // Collects the single and the batch changes alike, since the test is for a route that begins
    // with the text. The route is stored among the fields under "@route", so one map describes the
    // whole request and the check on it shows which of the two was used.
    auto changes = [&] {
        std::vector<std::map<std::string, std::string>> sent;
        for (const auto& request : standIn.requests()) {
            if (request.route.find("activity/ActManage/T3BlcmF0ZQ") == 0) {
                std::map<std::string, std::string> fields(request.fields.begin(), request.fields.end());
                fields["@route"] = request.route;
                sent.push_back(fields);
            }
        }
        return sent;
    };

    // It goes back by an arrow; its title is a plain white label until the opener asks for the star.
    const auto back = review->navigationItem()->leftBarButtonItems();
    ASSERT_EQ(back.size(), 1U);
    auto arrow = std::dynamic_pointer_cast<kit::Button>(back.front()->customView());
    ASSERT_TRUE(arrow);
    EXPECT_TRUE(arrow->currentImage());
    auto title = std::dynamic_pointer_cast<kit::Label>(review->navigationItem()->titleView());
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text().value_or(""), "报名审核");
    EXPECT_EQ(title->frame().width(), 70);
    EXPECT_EQ(title->frame().height(), 25);
    review->needShowRedStar = true;
    // Setting the flag alone does not change the title; this call rebuilds it. The label is
    // fetched again afterwards, and its size goes from 70 by 25 to 77 by 44.
    review->configTitleView();
    title = std::dynamic_pointer_cast<kit::Label>(review->navigationItem()->titleView());
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text().value_or(""), "报名审核*");
    EXPECT_EQ(title->frame().width(), 77);
    EXPECT_EQ(title->frame().height(), 44);

    // The rows: the applicant over "拒绝" and "通过", or the disabled "已拒绝" alone.
    review->tableView->layoutIfNeeded();
    // The loop looks for the topmost waiting row and the topmost refused one. Those already
    // passed, with "selected" at "1", are skipped.
    std::shared_ptr<ActivityCheckTableViewCell> waiting;
    std::shared_ptr<ActivityCheckTableViewCell> refusedRow;
    for (const auto& cell : kit::testing::findViews<ActivityCheckTableViewCell>(review->tableView)) {
        const bool isRefused = cell->model()["selected"].stringValue() == "2";
        // A reference to one of the two pointers, so the assignment below fills the right one. A
        // cell replaces the one found so far only when it lies higher.
        auto& slot = isRefused ? refusedRow : waiting;
        if (cell->model()["selected"].stringValue() != "1" &&
            (!slot || cell->frame().y() < slot->frame().y())) {
            slot = cell;
        }
    }
    ASSERT_TRUE(waiting);
    EXPECT_EQ(waiting->frame().height(), 135);
    EXPECT_TRUE(kit::testing::isVisible(*waiting->refuseButton));
    EXPECT_TRUE(kit::testing::isVisible(*waiting->passButton));
    EXPECT_FALSE(kit::testing::isVisible(*waiting->stateButton));
    EXPECT_EQ(waiting->photoImageV->frame(), kit::Rect(13, 19, 45, 45));
    // The buttons fill the bottom of the row: they start at 93 and are 42 high, which ends at the
    // row's height of 135.
    EXPECT_EQ(waiting->refuseButton->frame().y(), 93);
    EXPECT_EQ(waiting->refuseButton->frame().height(), 42);
    EXPECT_TRUE(kit::testing::findLabel(waiting->passButton, "通过"));
    EXPECT_EQ(waiting->stateLabel->text().value_or(""),
              waiting->model()["authed"].stringValue() == "1" ? "已认证" : "未认证");
    EXPECT_EQ(waiting->applyTimeLabel->text().value_or(""),
              "申请时间:    " + waiting->model()["gmtCreate"].stringValue());
    // A refused applicant need not be among the rows on screen, so these checks apply only when
    // one was found.
    if (refusedRow) {
        EXPECT_TRUE(kit::testing::isVisible(*refusedRow->stateButton));
        EXPECT_FALSE(refusedRow->stateButton->isEnabled());
        EXPECT_FALSE(kit::testing::isVisible(*refusedRow->passButton));
    }

    // A row's "拒绝": no question, no notice.
    const std::string refused = review->list()->idOf(waiting->model());
    ASSERT_TRUE(kit::testing::tap(waiting->refuseButton));
    EXPECT_FALSE(review->presentedViewController()) << "nothing is asked";
    settle();
    // One change must be there before the fields are read; the assertion after it keeps the index
    // 0 below within range.
    EXPECT_TRUE(waitFor([&] { return changes().size() == 1U; }));
    auto sent = changes();
    ASSERT_EQ(sent.size(), 1U);
    EXPECT_EQ(sent[0]["@route"], "activity/ActManage/T3BlcmF0ZQ");
    EXPECT_EQ(sent[0]["userId"], refused);
    EXPECT_EQ(sent[0]["selected"], "2");
    // Absence is checked with `count`, because reading a map with brackets would insert an empty
    // field.
    EXPECT_EQ(sent[0].count("push"), 0U);

    // Edit mode: "返回" on the left; "全选" twice ticks nothing.
    review->editButtonClicked();
    ASSERT_TRUE(review->inEditMode());
    const auto left = review->navigationItem()->leftBarButtonItems();
    ASSERT_EQ(left.size(), 1U);
    auto leave = std::dynamic_pointer_cast<kit::Button>(left.front()->customView());
    ASSERT_TRUE(leave);
    EXPECT_EQ(leave->currentTitle().value_or(""), "返回");
    ASSERT_TRUE(kit::testing::isVisible(*review->bottomView));
    EXPECT_EQ(review->bottomView->frame().height(), 42);
    // The bar's lower edge lies exactly on the bottom of the view, whatever the window's height.
    EXPECT_EQ(review->bottomView->frame().y() + 42, review->view()->bounds().height());
    EXPECT_TRUE(kit::testing::findLabel(review->bottomView, "拒绝"));
    review->selectAllButtonClicked();
    EXPECT_FALSE(review->list()->selectedIds().empty());
    review->selectAllButtonClicked();
    EXPECT_TRUE(review->list()->selectedIds().empty());
    // With the ticks taken off again, passing has to ask for a tick first. The number of changes
    // checked further down shows that it sent nothing.
    ASSERT_TRUE(kit::testing::tap(kit::testing::findLabel(review->bottomView, "通过")->superview()));
    EXPECT_EQ(kit::testing::lastToast().value_or(""), ParticipantListScreen::kTickFirst);

    // One ticked applicant goes alone, with userId.
    const auto shown = review->shownRows();
    // With two or more rows to choose from, ticking one is a true choice and not the same as
    // ticking everything.
    ASSERT_GE(shown.size(), 2U);
    review->list()->setSelected(review->list()->idOf(shown[0]), true);
    review->bottomRightClicked();
    settle();
    EXPECT_TRUE(waitFor([&] { return changes().size() == 2U; }));
    sent = changes();
    ASSERT_EQ(sent.size(), 2U);
    // One tick uses the single route with "userId", even though it was passed from the edit bar.
    EXPECT_EQ(sent[1]["@route"], "activity/ActManage/T3BlcmF0ZQ");
    EXPECT_EQ(sent[1]["userId"], review->list()->idOf(shown[0]));
    EXPECT_EQ(sent[1]["selected"], "1");
    EXPECT_EQ(sent[1].count("push"), 0U);

    // "返回" leaves edit mode and the list is asked for again (after the first page and the
    // reload that followed each change).
    ASSERT_TRUE(waitFor([&] { return logCount("Bm3rSh") == 3U && review->list()->loaded(); }));
    settle();
    // The count is taken once the earlier reloads are done, so the one extra request below belongs
    // to leaving edit mode.
    const auto listsBefore = logCount("Bm3rSh");
    ASSERT_TRUE(kit::testing::tap(leave));
    settle();
    EXPECT_TRUE(waitFor([&] { return logCount("Bm3rSh") == listsBefore + 1; }));
    EXPECT_FALSE(review->inEditMode());
    // The wait above can be met in passing; this repeats the comparison, so that a second reload
    // arriving in the meantime would fail.
    EXPECT_EQ(logCount("Bm3rSh"), listsBefore + 1);
}

TEST(ActivityRows, StateButtonKindsFollowTheRecord) {
    struct Case {
        int audited;
        const char* signin;
        int kind;
    };
    // The sign-in value separates kinds only for status 1: "1" gives kind 1 and "0" gives kind 6.
    // Status 7 is unknown and gives back the fallback 42, which is none of the real kinds.
    const Case cases[] = {{0, "1", 0}, {1, "1", 1},  {1, "0", 6},  {2, "1", 3},
                          {3, "1", 2}, {-1, "1", 4}, {-2, "1", 5}, {7, "1", 42}};
    for (const auto& c : cases) {
        const kit::Value record(
            kit::Dictionary{{"auditedStatus", kit::Value(c.audited)}, {"signin", kit::Value(c.signin)}});
        EXPECT_EQ(funcTypeFor(record, 42), c.kind) << c.audited;
    }
}

// The organiser's row: the count under the scan button in red, the words around it in the
// label's grey; its place in the text follows the words before it.
class ActivityRowCells : public kit::testing::Test {};

TEST_F(ActivityRowCells, TheCountUnderTheScanButtonIsRed) {
    struct Case {
        int begun;
        const char* sum;
        const char* text;
        std::size_t at;
        bool hidden;
    };
    // `at` counts characters and not bytes: "活动还剩" is four characters, and "已签到:" is three and a
    // colon. A count of 0 or -1 hides the label, though its text is still built and coloured.
    const Case cases[] = {
        {0, "15", "活动还剩15分钟开始", 4, false},
        {0, "-1", "活动还剩-1分钟开始", 4, true},
        {1, "23", "已签到:23人", 4, false},
        {1, "0", "已签到:0人", 4, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A new cell for each case, so nothing here can be left over from the case before.
        auto cell = kit::create<AdminActivityCell>();
        const kit::Value record(kit::Dictionary{
            {"activity_info",
             kit::Value(kit::Dictionary{{"id", kit::Value("9")},
                                        {"activitymethodtype", kit::Value(3)},
                                        {"zt", kit::Value(kit::Dictionary{{"type", kit::Value(1)},
                                                                          {"isbegin", kit::Value(c.begun)},
                                                                          {"sum", kit::Value(c.sum)}})}})}});
        cell->setModel(Acitivities::fromDictionary(record));
        ASSERT_TRUE(cell->activityTimeleftLabel->attributedText());
        const auto& text = *cell->activityTimeleftLabel->attributedText();
        EXPECT_EQ(text.string(), c.text);
        EXPECT_EQ(cell->activityTimeleftLabel->isHidden(), c.hidden);
        // The flag makes sure that a red run exists at all, since the checks on its place and
        // length run only when one is found.
        bool red = false;
        for (const auto& run : text.runs()) {
            if (run.attributes.foregroundColor == kit::Color::redColor()) {
                red = true;
                EXPECT_EQ(run.range.location, c.at);
                // The count is made of plain digits and a minus sign, so its size in bytes equals
                // its length in characters: "15" and "-1" both give 2.
                EXPECT_EQ(run.range.length, std::string(c.sum).size());
            }
        }
        EXPECT_TRUE(red);
    }
}

// One reused row walked through the sign-in states: the four known states set the whole button,
// any other leaves the button, its action and the count as the row showed them.
TEST_F(ActivityRowCells, TheScanButtonFollowsTheKnownStatesOnly) {
    struct Step {
        const char* state; // the body's "zt", as JSON; empty: none
        int method;
        bool enabled;
        const char* title; // what the button shows
        int scanType;
        bool countHidden;
    };
    // The order matters, because an unknown state is expected to show what the step before it
    // left. "活动结束" stays through the step marked unknown after it, and "已完成签到" through the two
    // after it. The last step shows that a known state still takes over afterwards.
    const Step steps[] = {
        {R"({"type": 1, "isbegin": 0, "sum": "15"})", 3, true, "扫一扫", 1, false},
        {"", 3, true, "扫一扫", 1, false}, // no state
        {R"({"type": -1, "isbegin": 0})", 3, false, "活动结束", 1, true},
        {R"({"type": 2, "isbegin": 0})", 3, false, "活动结束", 1, true}, // unknown
        {R"({"type": 1, "isbegin": 1, "sum": "23"})", 2, false, "普通活动", 1, true},
        {R"({"type": 2, "isbegin": 1})", 3, true, "已完成签到", 2, true},
        {R"({"type": 1, "isbegin": 2, "sum": "9"})", 3, true, "已完成签到", 2, true}, // unknown
        {R"({"type": 3, "isbegin": 1})", 3, true, "已完成签到", 2, true},             // unknown
        {R"({"type": 1, "isbegin": 1, "sum": "23"})", 3, true, "扫一扫", 1, false},
    };
    // One cell for all the steps, made outside the loop; with a new cell for each step the
    // leftovers could not be tested.
    auto cell = kit::create<AdminActivityCell>();
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.state) + " method " + std::to_string(step.method));
        kit::Dictionary body{{"id", kit::Value("9")}, {"activitymethodtype", kit::Value(step.method)}};
        // Without a state the key is left out entirely, and the empty text is never given to the
        // parser.
        if (*step.state) {
            body.set("zt", kit::json::parse(step.state));
        }
        cell->setModel(
            Acitivities::fromDictionary(kit::Value(kit::Dictionary{{"activity_info", kit::Value(body)}})));
        EXPECT_EQ(cell->scanButton->isEnabled(), step.enabled);
        EXPECT_EQ(cell->scanButton->currentTitle().value_or(""), step.title);
        EXPECT_EQ(cell->scanType, step.scanType);
        EXPECT_EQ(cell->activityTimeleftLabel->isHidden(), step.countHidden);
    }
}

// The participant's rows: the view and comment counts on every tab; on the own tab the
// congratulation and hint lines only for a selected participant, whatever the row showed before.
TEST_F(ActivityRowCells, ParticipantRowsShowTheirCountsAndTheSelectedTheirLines) {
    // The rows differ only in the status; the sign-in value stays "1", so status 1 gives kind 1
    // here and not kind 6.
    auto row = [](int audited) {
        return kit::Value(kit::Dictionary{
            {"activityId", kit::Value("101")},
            {"auditedStatus", kit::Value(audited)},
            {"signin", kit::Value("1")},
            {"activityInfo", kit::Value(kit::Dictionary{{"title", kit::Value("冬日志愿服务日")},
                                                        {"peopleCount", kit::Value(128)},
                                                        {"commentCount", kit::Value("6")}})}});
    };
    // Both cells are handled through their common base, since the two counts are expected to look
    // the same on either tab.
    const std::shared_ptr<UserActivityCell> others[] = {kit::create<UserHotActivityCell>(),
                                                        kit::create<UserCollectedActivityCell>()};
    for (const auto& cell : others) {
        cell->setUserModel(UserHotActivityInfoModel::fromDictionary(row(0)));
        EXPECT_EQ(cell->activityWatchNumLabel->text(), "128人浏览");
        EXPECT_EQ(cell->activityCommentLabel->text(), "6");
    }
    auto mine = kit::create<UserMyActivityCell>();
    // The sequence goes from shown to hidden and back to shown on one cell, so a line left over
    // from the previous record would be noticed in either direction.
    for (const auto& [audited, lines] :
         {std::pair{1, true}, {0, false}, {3, false}, {1, true}, {-2, false}, {2, false}}) {
        SCOPED_TRACE(audited);
        // The kind is set before the model, because the row picks its lines by `funcType` while it
        // is filled. The old kind is passed as the fallback, so an unknown status would keep it.
        mine->funcType = funcTypeFor(row(audited), mine->funcType);
        mine->setUserModel(UserHotActivityInfoModel::fromDictionary(row(audited)));
        EXPECT_EQ(mine->congraduationLabel->isHidden(), !lines);
        EXPECT_EQ(mine->activityHintLabel->isHidden(), !lines);
    }
    // "普通活动" (selected, no code) is congratulated too.
    mine->funcType = 6;
    // The record alone would give kind 1 because its sign-in value is "1"; setting 6 by hand tests
    // the other congratulated kind with the same data.
    mine->setUserModel(UserHotActivityInfoModel::fromDictionary(row(1)));
    EXPECT_FALSE(mine->congraduationLabel->isHidden());
}

} // namespace
} // namespace pellak
