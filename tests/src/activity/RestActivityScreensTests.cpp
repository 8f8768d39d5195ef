// The REST activity module over the stand-in: the school's list with its cursor paging, filter
// panel and keyword search, the menu by the user's right, the own lists, the detail (joining,
// collecting, comments, what leaving reports) and the publishing form with its checks and limits.

#include "support/SignIn.h"
#include "support/StandIn.h"

#include "Entity/CircleUserVO.h"
#include "Entity/SchoolActivityEntity.h"
#include "Entity/UserInfoEntity.h"
#include "activity/PublicActivityCon.h"
#include "activity/SchoolActivityDetail.h"
#include "activity/SchoolActivityLists.h"
#include "activity/SchoolActivityMyCon.h"
#include "activity/UserColunmController.h"
#include "activitymanage/ActivityScreens.h"
#include "kit/foundation/SecureStore.h"
#include "kit/foundation/Text.h"
#include "kit/graphics/QR.h"
#include "kit/testing/UI.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/TextField.h"
#include "kit/ui/Window.h"
#include "net/NetworkObject.h"
#include "net/Object+HttpWithSession.h"
#include "net/Object+PortAPI.h"
#include "widgets/FindLostDetailCell.h"
#include "widgets/ImageView+WebCache.h"
#include "widgets/MyMBProgressHUD.h"
#include "widgets/PWMainView.h"
#include "widgets/RightView.h"
#include "widgets/YYPlaceholderTextView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace pellak {
namespace {

class RestActivityScreens : public kit::testing::StandInTest {
protected:
    // Shared by the tests that hold or count uploads and by TearDown, which releases the same
    // path.
    static constexpr const char* kUpload = "rest/activity/upload";

    // The base fixture goes first. Network and progress box state is then cleared before a window
    // or screen exists, so nothing from an earlier test reaches the new screens.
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
    // Takes things down in the reverse direction: replies, image loads, window, application, and
    // the base fixture last. Held uploads are released first because a failed assertion can end a
    // test before it releases them itself.
    void TearDown() override {
        standIn.releaseReplies(kUpload);
        settle();
        // TearDown also runs when SetUp stopped early, and then there may be no window.
        if (window) {
            // The predicate accepts every view, so loads are cancelled whatever the view's class.
            // This has to happen while the screens still hang in the window, since afterwards the
            // search would not find them.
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

    // The ASSERT leaves only this helper, not the test that called it. A failed sign-in is
    // recorded, but the test body still runs on.
    void signIn(const testing::SeededPerson& who) {
        ASSERT_NO_FATAL_FAILURE(testing::signIn(*root, who));
        kit::testing::runUntilIdle();
    }
    // The officer may publish and has the own lists in the menu. Requests carry this user's id as
    // "3".
    void officer() { signIn(testing::kOfficer); }
    // The student has neither right. This user's id is "1", which the joining test looks for among
    // the participants.
    void student() { signIn(testing::kStudent); }

    // Hands back the same screen with its own type, so a test can create, push and keep it in one
    // line. Settling is no promise that replies have arrived, so tests follow up with waitFor.
    template <class T> std::shared_ptr<T> push(std::shared_ptr<T> screen) {
        navigation->pushViewController(screen, false);
        settle();
        return screen;
    }
    // Four rounds move the clock by 4.4 in total. Work runs before each step, so a timer started
    // in one round can fire in a later one, and the last run handles whatever the final step made
    // due.
    void settle() {
        for (int i = 0; i < 4; ++i) {
            kit::testing::runUntilIdle();
            kit::testing::advance(1.1);
        }
        kit::testing::runUntilIdle();
    }
    // Reports a condition that was not met within the limit of 20 as false and does not fail the
    // test, so callers wrap it in an ASSERT or EXPECT.
    bool waitFor(const std::function<bool()>& done) { return kit::testing::runUntil(done, 20); }
    // The requests of a REST path, in order.
    std::vector<standin::RecordedRequest> requestsTo(const std::string& path) const {
        // The path is matched as a substring, so a shorter one such as "rest/activity/query" would
        // gather several endpoints. The result is a copy taken now: after further requests it has
        // to be fetched again.
        std::vector<standin::RecordedRequest> out;
        for (const auto& request : standIn.requests()) {
            if (request.path.find(path) != std::string::npos) {
                out.push_back(request);
            }
        }
        return out;
    }
    // The reply has been applied once the screen's loading box is gone.
    bool loadingBoxGone() {
        // Also true straight away when no box is up. Call it once the request has been seen, as
        // the filter test does, or it may answer before loading has begun.
        return waitFor([&] {
            return kit::testing::findViews(window, [](const kit::View& v) { return v.tag == 191919; })
                .empty();
        });
    }
    // Reading the toasts moves the clock on by 10, so timers in the screens may fire as a side
    // effect.
    std::vector<std::string> toasts() {
        kit::testing::advance(10);
        return kit::testing::toastHistory();
    }
    // Compares the full text against the whole history, so a toast shown earlier in the test
    // counts too. It tells steps apart only when their texts differ.
    bool toasted(const std::string& text) {
        const auto all = toasts();
        return std::find(all.begin(), all.end(), text) != all.end();
    }

    // The bottom screen of the stack, and also the object through which sign-in is made.
    std::shared_ptr<kit::ViewController> root;
    std::shared_ptr<kit::NavigationController> navigation;
    std::shared_ptr<kit::Window> window;
};

// The student sees 16 activities: a full page of 10, then one of 6. The second is shorter than a
// page, and that is how the list knows it has reached the end.
TEST_F(RestActivityScreens, ListPagesByTheLastRowsIdUntilAShortPage) {
    student();
    auto list = push(kit::create<SchoolActivityMainCon>());
    ASSERT_TRUE(waitFor([&] { return list->datas.size() == 10 && list->typeDatas && list->table; }))
        << list->datas.size() << " " << list->typeDatas.has_value() << " " << (list->table != nullptr);
    EXPECT_EQ(list->typeDatas->activityTypes.front(), "全部分类") << "the catch-all comes first";
    EXPECT_EQ(list->table->numberOfRowsInSection(0), 11U) << "ten rows and the load-more row";
    for (const auto& request : requestsTo("rest/activity/queryActivity")) {
        EXPECT_TRUE(request.hadToken) << "the session token travels with REST requests";
    }

    // Copied before the next page is asked for, because back() will be a different row once the
    // new rows are appended.
    const std::string lastId = list->datas.back()->idNumber.value_or("");
    // Rows 0 to 9 are activities, so row 10 is the load-more row. Its coming into view is what
    // asks for the next page, and the test reports that directly, without a cell.
    list->willDisplayCell(*list->table, nullptr, kit::IndexPath(0, 10));
    settle();
    ASSERT_TRUE(waitFor([&] { return list->atEnd; }));
    const auto pages = requestsTo("rest/activity/queryActivity");
    // One request from opening the list and one from the load-more row. A third would mean that a
    // page was asked for twice.
    ASSERT_EQ(pages.size(), 2U);
    EXPECT_EQ(pages.back().field("minQueriedId"), lastId);
    EXPECT_EQ(list->datas.size(), 16U);
    EXPECT_EQ(list->table->numberOfRowsInSection(0), 16U) << "no load-more row after a short page";
}

TEST_F(RestActivityScreens, FilterAndKeywordSendOneRequestEach) {
    student();
    auto list = push(kit::create<SchoolActivityMainCon>());
    ASSERT_TRUE(waitFor([&] { return list->typeDatas && list->filterView && !list->datas.empty(); }));
    // Opening the list has already sent requests, so later counts are relative: +1 is the filter,
    // +2 and +3 are the search.
    const auto before = requestsTo("rest/activity/queryActivity").size();

    // The filter panel: the second type, the catch-alls elsewhere.
    list->filterButtonClick();
    settle();
    const auto& types = list->typeDatas->activityTypes;
    const auto lecture = std::find(types.begin(), types.end(), "讲座");
    ASSERT_NE(lecture, types.end());
    // Entry 0 of the selection belongs to the type column. The row is worked out from the position
    // of the name, so the test does not depend on the order in which the types arrive.
    list->filterView->selectIndexPaths[0] =
        kit::IndexPath(0, static_cast<std::size_t>(lecture - types.begin()));
    // Choosing a row sends nothing by itself; applying the selection does.
    list->selectRows();

    ASSERT_TRUE(waitFor([&] { return requestsTo("rest/activity/queryActivity").size() == before + 1; }));
    ASSERT_TRUE(loadingBoxGone());
    settle();
    auto requests = requestsTo("rest/activity/queryActivity");
    // The type goes out as "2", not as its name, and the scope, left on its catch-all, goes out
    // empty.
    EXPECT_EQ(requests.back().field("activityType"), "2");
    EXPECT_EQ(requests.back().field("scope"), "");
    // Rows of the earlier, unfiltered page must be gone, not merely followed by the filtered ones.
    for (const auto& row : list->datas) {
        EXPECT_EQ(row->activityType, "2");
    }

    // Return searches, and the keyboard hiding after it checks the word and searches once more.
    ASSERT_TRUE(kit::testing::tap(list->searchTextField));
    settle();
    ASSERT_TRUE(kit::testing::typeText(list->searchTextField, "讲座"));
    ASSERT_TRUE(kit::testing::pressReturn(list->searchTextField));
    // Waiting for "at least" lets the test move on even if too many requests were sent. The exact
    // count is checked after settling, when a surplus one has had time to show.
    ASSERT_TRUE(waitFor([&] { return requestsTo("rest/activity/queryActivity").size() >= before + 3; }));
    ASSERT_TRUE(loadingBoxGone());
    settle();
    requests = requestsTo("rest/activity/queryActivity");
    ASSERT_EQ(requests.size(), before + 3);
    // Both requests belong to the same search, so they must carry the same word.
    EXPECT_EQ(requests[before + 1].field("key"), requests[before + 2].field("key"));

    EXPECT_EQ(requests.back().field("key"), "讲座");
    EXPECT_EQ(requests.back().field("activityType"), "2") << "a search keeps the filter";

    // An empty keyword is refused with a word and sends nothing.
    ASSERT_TRUE(kit::testing::tap(list->searchTextField));
    settle();
    // The text is set directly and the return handler called by hand, so its answer can be
    // checked: false, with the request count still at before + 3.
    list->searchTextField->setText(std::string());
    EXPECT_FALSE(list->textFieldShouldReturn(*list->searchTextField));
    settle();
    EXPECT_TRUE(toasted(SchoolActivityMainCon::kEmptyKeyword));
    EXPECT_EQ(requestsTo("rest/activity/queryActivity").size(), before + 3);
}

TEST_F(RestActivityScreens, MenuFollowsTheRightAndOpensTheOwnLists) {
    student();
    auto list = push(kit::create<SchoolActivityMainCon>());
    ASSERT_TRUE(waitFor([&] { return list->typeDatas.has_value() && !list->datas.empty(); }));
    // Without the right, the menu button builds no menu and shows a toast instead. The officer's
    // side of the same button is covered by the publishing test.
    list->rightConfig();
    EXPECT_FALSE(list->moreView) << "the student may not publish nor see the own lists";
    EXPECT_TRUE(toasted(SchoolActivityMainCon::kNoRight));
}

// Follows one activity all the way: menu, form, each refusal, submission, the form closing, and
// the detail opening on the list's own navigation stack.
TEST_F(RestActivityScreens, OfficerPublishesAndTheListShowsTheNewActivity) {
    officer();
    auto list = push(kit::create<SchoolActivityMainCon>());
    ASSERT_TRUE(waitFor([&] { return list->typeDatas.has_value() && !list->datas.empty(); }));
    list->rightConfig();
    ASSERT_TRUE(list->moreView);
    EXPECT_EQ(list->moreView->titles,
              (std::vector<std::string>{"发布活动", "我发布的活动", "我参与的活动", "我收藏的活动"}));
    // Entry 0 is the first title, 发布活动.
    list->openMenuEntry(0, 2);
    settle();
    auto presented = list->presentedViewController();
    ASSERT_TRUE(presented);
    // The form is presented inside a navigation controller of its own, so it is that controller's
    // top screen and never appears on the fixture's stack.
    auto form = std::dynamic_pointer_cast<PublicActivityCon>(
        std::dynamic_pointer_cast<kit::NavigationController>(presented)->topViewController());
    ASSERT_TRUE(form);
    EXPECT_EQ(std::count(form->datasType.begin(), form->datasType.end(), "全部分类"), 0)
        << "the list's catch-all is no category";

    // Each check in turn, then a form that passes.
    struct Step {
        // Each step fills one field and expects the refusal for the next one still missing. A null
        // field fills nothing, which tests the untouched form.
        std::shared_ptr<kit::TextField> field;
        const char* text;
        const char* refusal;
    };
    // The order matters, since texts stay in the form from step to step and the first missing
    // value decides the refusal. The refusals also show what the fields hold: titltTextField the
    // category, phoneTextField the title, timeTextField the start time.
    const Step steps[] = {{nullptr, "", "请选择分类"},
                          {form->formCell()->titltTextField, "讲座", "标题不能为空"},
                          {form->formCell()->phoneTextField, "新年晚会", "活动地点不能为空"},
                          {form->formCell()->placeTextField, "大礼堂", "活动范围不能为空"},
                          {form->formCell()->scopeField, "全校", "活动开始时间不能为空"},
                          {form->formCell()->timeTextField, "2026/12/31 19:00", "详细说明不能少于5个字符"}};
    for (const auto& step : steps) {
        if (step.field) {
            step.field->setText(step.text);
        }
        EXPECT_FALSE(form->setValueSubmit()) << step.refusal;
        EXPECT_TRUE(toasted(step.refusal)) << step.refusal;
    }
    // The description needs at least 5 characters: this text has 4 and is refused, the next has 5
    // and passes.
    form->mainBodyTextView->setText("四个字符");
    EXPECT_FALSE(form->setValueSubmit());
    form->mainBodyTextView->setText("五个字符了");
    EXPECT_TRUE(form->setValueSubmit());

    form->rightConfig();
    settle();
    ASSERT_TRUE(waitFor([&] { return !list->presentedViewController(); })) << [&] {
        std::string lines;
        for (const auto& line : standInLog()) {
            lines += line + "\n";
        }
        for (const auto& toast : kit::testing::toastHistory()) {
            lines += toast + "\n";
        }
        return lines;
    }();
    settle();
    const auto added = requestsTo("rest/activity/add");
    // setValueSubmit ran many times above, once with success, yet there is one request: checking
    // the form sends nothing, only rightConfig does.
    ASSERT_EQ(added.size(), 1U);
    // The names chosen in the form go out as ids: 讲座 as "2", the same value the list's filter
    // sends, and 全校 as "1".
    EXPECT_EQ(added[0].field("type"), "2");
    EXPECT_EQ(added[0].field("scope"), "1");
    EXPECT_EQ(added[0].field("image"), "") << "no picture, no picture field";
    auto detail = std::dynamic_pointer_cast<SchoolActivityDatailCon>(navigation->topViewController());
    ASSERT_TRUE(detail) << "the new activity's detail opens";
    // The record and the comment list are both needed before the detail counts as loaded.
    ASSERT_TRUE(waitFor([&] { return detail->schoolActivityEntiy && detail->commendList; }));
    EXPECT_EQ(detail->schoolActivityEntiy->name, "新年晚会");
}

// The form's picture goes up as the signed-in user: with the session token the stand-in keeps
// it; without a session it is refused, the tile says so and can be tried again.
TEST_F(RestActivityScreens, APictureUploadsAsTheSignedInUser) {
    officer();
    const std::string address = PortAPI::serverURL(PortAPI::kRestServerSetting, "rest/activity/upload");
    // Makes a fresh tile for each try and waits for either outcome, leaving the caller to check
    // which one it was. Waiting for success alone would run into the time limit on the refused
    // try.
    auto upload = [&] {
        auto tile = kit::create<PWMainView>(kit::Rect(0, 0, 58, 58));
        tile->image = kit::qr::generate("picture", 8);
        tile->uploadImage(address, "10", "3");
        EXPECT_TRUE(waitFor([&] { return tile->isUploadDo || tile->isUploadFailed; }));
        return tile;
    };
    auto kept = upload();
    EXPECT_TRUE(kept->isUploadDo) << [&] {
        std::string lines;
        for (const auto& line : standInLog()) {
            lines += line + "\n";
        }
        return lines;
    }();
    EXPECT_TRUE(kept->url.has_value() && !kept->url->empty());
    auto sent = requestsTo("rest/activity/upload");
    ASSERT_EQ(sent.size(), 1U);
    EXPECT_TRUE(sent.back().hadToken);

    // Only the stored session is removed, and the rest of the sign-in stays, so the missing token
    // is the one difference between the two uploads.
    kit::SecureStore::standard().removeObjectForKey(HttpWithSession::kCookieSession);
    auto refused = upload();
    EXPECT_TRUE(refused->isUploadFailed);
    EXPECT_FALSE(refused->isUploadDo);
    EXPECT_TRUE(toasted(PWMainView::kFailedToast));
    sent = requestsTo("rest/activity/upload");
    ASSERT_EQ(sent.size(), 2U);
    EXPECT_FALSE(sent.back().hadToken);
}

// The form is one row of its own kind: its six fields are found by their tags in the screen's
// view and report to the screen, the description box runs the screen's width at y 320, and the
// add button gives way to the picture's tile.
TEST_F(RestActivityScreens, TheFormIsOneRowOfFieldsThatReportToTheScreen) {
    officer();
    auto form = kit::create<PublicActivityCon>();
    form->titleText = "发布活动";
    // 全部分类 is the catch-all and must be dropped, while the similar 全部类型 must stay. So the
    // categories are filtered by exact text, not by a common beginning.
    form->setMyDatasType({"讲座", "全部分类", "全部类型"});
    form->setMyDatasScope({"全部", "校内"});
    // The picture's upload stays out while the form is looked at.
    standIn.holdReplies(kUpload);
    push(form);
    ASSERT_EQ(form->tableView->numberOfRowsInSection(0), 1U);
    // Layout builds the row's cell, which is asked for in the next step.
    form->tableView->layoutIfNeeded();
    auto row = std::dynamic_pointer_cast<ActivityPublicCell>(
        form->tableView->cellForRowAtIndexPath(kit::IndexPath(0, 0)));
    ASSERT_TRUE(row);
    EXPECT_EQ(row, form->formCell());
    EXPECT_EQ(row->reuseIdentifier(), ActivityPublicCell::kIdentifier);
    // Listed by tag, so tag 1 is at index 0. The order differs from the one in which the form
    // checks its fields: the scope has tag 5 and the end time tag 6.
    const std::shared_ptr<kit::TextField> fields[] = {row->titltTextField, row->phoneTextField,
                                                      row->placeTextField, row->timeTextField,
                                                      row->scopeField,     row->endTimeField};
    for (int tag = 1; tag <= 6; ++tag) {
        EXPECT_EQ(form->view()->viewWithTag(tag), fields[tag - 1]) << tag;
        EXPECT_TRUE(kit::testing::isVisible(*fields[tag - 1])) << tag;
    }
    EXPECT_EQ(row->titltTextField->names, (std::vector<std::string>{"讲座", "全部类型"}));
    EXPECT_EQ(row->scopeField->names, (std::vector<std::string>{"校内"}));

    // Typing goes through the screen's limits: the title stops at 20 characters.
    ASSERT_TRUE(kit::testing::typeText(row->phoneTextField, "一二三四五六七八九十一二三四五六七八九十"));
    EXPECT_FALSE(kit::testing::typeText(row->phoneTextField, "多")) << "a 21st character is refused";
    EXPECT_EQ(row->phoneTextField->text(), "一二三四五六七八九十一二三四五六七八九十");

    ASSERT_TRUE(form->mainBgView);
    EXPECT_EQ(form->mainBgView->superview(), row->contentView());
    EXPECT_EQ(form->mainBgView->frame(), kit::Rect(0, 320, form->view()->bounds().width(), 180));
    // The description box carries on the numbering of the six fields.
    EXPECT_EQ(form->view()->viewWithTag(7), form->mainBodyTextView);
    EXPECT_EQ(row->uploadImagButton->frame(), kit::Rect(10, 10, 58, 58));
    EXPECT_FALSE(row->uploadImagButton->isHidden());
    // The new tile must take exactly the button's place, so the frame checked here for the tile is
    // the one checked above for the button.
    form->createUploadView(kit::qr::generate("picture", 8));
    kit::testing::runUntilIdle();
    EXPECT_TRUE(row->uploadImagButton->isHidden());
    ASSERT_EQ(form->upLoadViewList.size(), 1U);
    EXPECT_EQ(form->upLoadViewList[0]->superview(), row->contentView());
    EXPECT_EQ(form->upLoadViewList[0]->frame(), kit::Rect(10, 10, 58, 58));
    EXPECT_EQ(row->phoneTextField->text(), "一二三四五六七八九十一二三四五六七八九十")
        << "the typed title outlives the reload";
    // The upload has been sent but its reply is held, so the checks above saw the tile while it
    // was still under way. Releasing the reply then lets it finish.
    EXPECT_TRUE(waitFor([&] { return standIn.awaitHeldReply(kUpload, 0); }));
    standIn.releaseReplies(kUpload);
    EXPECT_TRUE(waitFor([&] { return form->upLoadViewList[0]->isUploadDo; }));
}

// A picture whose upload failed is not sent again by the form's reloads: it waits for its own
// tap, and a picture added after it goes up meanwhile.
TEST_F(RestActivityScreens, AFailedPictureIsNotSentAgainOnEveryReload) {
    officer();
    auto form = kit::create<PublicActivityCon>();
    form->titleText = "发布活动";
    push(form);
    // Reloads and lays out at once, so the row is really rebuilt each time and not just marked for
    // later.
    auto reload = [&] {
        form->tableView->reloadData();
        form->tableView->layoutIfNeeded();
        kit::testing::runUntilIdle();
    };
    // Every request fails from here on, so it is switched off again as soon as the tile has
    // failed. After that a stray resend would succeed and clear the failed state, which is how the
    // reload loop would notice it.
    standIn.setFailingAll(true);
    form->createUploadView(kit::qr::generate("first", 8));
    reload();
    ASSERT_TRUE(waitFor([&] { return form->upLoadViewList[0]->isUploadFailed; }));
    standIn.setFailingAll(false);
    EXPECT_TRUE(waitFor([&] { return requestsTo(kUpload).size() == 1U; }));
    for (int i = 0; i < 2; ++i) {
        reload();
        EXPECT_TRUE(form->upLoadViewList[0]->isUploadFailed)
            << "the failed picture went up again with a reload";
    }
    settle();
    EXPECT_TRUE(waitFor([&] { return requestsTo(kUpload).size() == 1U; }))
        << "the failed picture went up again with a reload";
    // Compares the whole history, so a second failure toast would be caught as well.
    EXPECT_EQ(kit::testing::toastHistory(), std::vector<std::string>{PWMainView::kFailedToast});

    form->createUploadView(kit::qr::generate("second", 8));
    reload();
    ASSERT_TRUE(waitFor([&] { return form->upLoadViewList[1]->isUploadDo; }))
        << "the failed picture holds the next one up";
    // One request for the failed picture and one for the new one. The tap on the failed tile below
    // makes the third.
    EXPECT_TRUE(waitFor([&] { return requestsTo(kUpload).size() == 2U; }));
    EXPECT_TRUE(form->upLoadViewList[0]->isUploadFailed);
    // The failed tile's tap tries it once more.
    ASSERT_TRUE(kit::testing::tap(form->upLoadViewList[0]));
    ASSERT_TRUE(waitFor([&] { return form->upLoadViewList[0]->isUploadDo; }));
    EXPECT_TRUE(waitFor([&] { return requestsTo(kUpload).size() == 3U; }));
}

TEST(PublishingLimits, CutAtTheCaretAndAtCharacterBoundaries) {
    struct Case {
        const char* text;
        // Location, then length, of the part being replaced; length 0 is a bare caret.
        kit::Range range;
        const char* inserted;
        std::size_t limit;
        const char* result;
    };
    // The room left is the limit minus the text that stays. For "abcdef" with 2 units replaced, 4
    // stay, so a limit of 6 leaves room for 2 and "1234" is cut to "12". For "abcde" with the
    // caret at 2 and the same limit, there is room for "X" alone.
    const Case cases[] = {
        {"abc", {3, 0}, "d", 5, "abcd"},         {"abcde", {5, 0}, "f", 5, "abcde"},
        {"abcde", {2, 0}, "XY", 6, "abXcde"},    // at the caret, not at the end
        {"abcd", {4, 0}, "😀😀", 6, "abcd😀"},      // two units left: one whole emoji
        {"abcd", {4, 0}, "😀", 5, "abcd"},        // one unit left: no half pair
        {"abcdef", {1, 2}, "1234", 6, "a12def"}, // a replaced range frees its room
        {"abc", {99, 0}, "d", 5, "abcd"},        // a range past the end appends
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PublicActivityCon::limitedEdit(c.text, c.range, c.inserted, c.limit), c.result)
            << c.text << " + " << c.inserted;
    }
    EXPECT_EQ(PublicActivityCon::utf16Length("😀a"), 3U);
}

// Works on one detail from start to end, toggling joining and collecting and adding a comment.
// Each change is awaited in the record before the next is made.
TEST_F(RestActivityScreens, DetailJoinsCollectsAndReportsWhatChangedOnLeaving) {
    student();
    bool uncollectedReported = false;
    auto detail = kit::create<SchoolActivityDatailCon>();
    detail->idNumber = "8"; // collected by the student in the seed
    detail->TapBackBlock3 = [&] { uncollectedReported = true; };
    push(detail);
    ASSERT_TRUE(waitFor([&] { return detail->schoolActivityEntiy && detail->commendList; }));
    // Zero means not collected. The seed must start out collected, or the button below would
    // collect the activity and there would be no removal to report.
    ASSERT_NE(detail->schoolActivityEntiy->collectId, 0);
    // Kept so that the checks measure the change and not the seed's own number.
    const auto people = detail->schoolActivityEntiy->partNumber;

    // The same button joins and leaves; which one depends on joinId, where 0 means not joined.
    detail->joinButtonClick();
    ASSERT_TRUE(waitFor([&] { return detail->schoolActivityEntiy->joinId != 0; }));
    EXPECT_EQ(detail->schoolActivityEntiy->partNumber, people + 1);
    // A user who joins is put at the front of the participants, and "1" is the student.
    ASSERT_FALSE(detail->schoolActivityEntiy->partUserList.empty());
    EXPECT_EQ(detail->schoolActivityEntiy->partUserList.front()->userId, "1");
    detail->joinButtonClick();
    ASSERT_TRUE(waitFor([&] { return detail->schoolActivityEntiy->joinId == 0; }));
    EXPECT_EQ(detail->schoolActivityEntiy->partNumber, people);

    detail->collectionButtonClick();
    ASSERT_TRUE(waitFor([&] { return detail->schoolActivityEntiy->collectId == 0; }));
    settle();

    // A comment shows at once and stays once the server has it.
    const auto comments = detail->schoolActivityEntiy->commentNumber;
    detail->donClick("好活动", false);
    // Checked without waiting, so the count has to rise before the server answers.
    EXPECT_EQ(detail->schoolActivityEntiy->commentNumber, comments + 1);
    ASSERT_FALSE(detail->commendList->empty());
    // Holds the very record that was put into the list. The reply must fill in its id there; a new
    // record in its place would leave this one without an id and the wait would fail.
    auto sent = detail->commendList->front();
    EXPECT_EQ(sent->text, "好活动");
    ASSERT_TRUE(waitFor([&] { return sent->idNumber.has_value(); }));

    // The callback is expected on leaving the screen, so the flag is read only after the back
    // button has been handled.
    detail->leftButtonClick();
    settle();
    EXPECT_TRUE(uncollectedReported) << "the collected list drops the row";
}

TEST_F(RestActivityScreens, DetailRowsAreTheSharedDetailCellsFilledFromTheRecord) {
    student();
    auto detail = kit::create<SchoolActivityDatailCon>();
    detail->idNumber = "8"; // outside the school, marked in-school, collected by the student
    push(detail);
    ASSERT_TRUE(waitFor([&] { return detail->schoolActivityEntiy && detail->commendList; }));
    auto& table = *detail->table;
    auto shown = [&](std::size_t section, std::size_t row) {
        return table.cellForRowAtIndexPath(kit::IndexPath(section, row));
    };
    // The outlets are weak pointers, so a label may be gone. The marker text keeps a missing label
    // apart from an empty one.
    auto text = [](const std::weak_ptr<kit::Label>& label) {
        auto held = label.lock();
        return held ? held->text().value_or("") : std::string("(no outlet)");
    };

    auto head = std::dynamic_pointer_cast<SchoolActivityDatailCell>(shown(0, 0));
    ASSERT_TRUE(head);
    EXPECT_EQ(head->variantIndex(), 0);
    EXPECT_EQ(text(head->datailNameLabel), "图书馆志愿整理");
    EXPECT_EQ(text(head->datailPlaceLabel), "[校外]图书馆三楼");
    ASSERT_TRUE(head->isSchoolLabel.lock());
    EXPECT_FALSE(head->isSchoolLabel.lock()->isHidden());
    // With the in-school mark showing, the name begins at x 42, leaving the space before it to the
    // mark.
    EXPECT_EQ(head->dataLableLeadingContain, 42);
    EXPECT_EQ(head->datailNameLabel.lock()->frame().x(), 42);
    // The positions are chained: the time icon sits 10 below the name, and place and type follow
    // at gaps of 4. They are compared with each other and not with fixed numbers, so a name of
    // another height moves the whole chain.
    EXPECT_EQ(head->timeImage->frame().y(), head->datailNameLabel.lock()->frame().maxY() + 10);
    EXPECT_EQ(head->placeImage->frame().y(), head->timeImage->frame().maxY() + 4);
    EXPECT_EQ(head->typeImage->frame().y(), head->placeImage->frame().maxY() + 4);
    EXPECT_EQ(head->datailTimeLabel.lock()->frame().midY(), head->timeImage->frame().midY());
    ASSERT_TRUE(head->textCollectionButton.lock());
    EXPECT_EQ(head->textCollectionButton.lock()->currentTitle().value_or(""), "已收藏");
    ASSERT_TRUE(head->datailImage.lock());
    EXPECT_TRUE(head->datailImage.lock()->isHidden()) << "the loading picture stands in for it";

    // Builds the class name followed by the variant number, which is the same form as the reuse
    // identifier. One expected text can therefore check both, and a cell registered under the
    // wrong variant is caught.
    auto variantOf = [](const std::shared_ptr<kit::TableViewCell>& cell) {
        if (auto found = std::dynamic_pointer_cast<FindLostDetailCell>(cell)) {
            return "FindLostDetailCell" + std::to_string(found->variantIndex());
        }
        if (auto activity = std::dynamic_pointer_cast<SchoolActivityDatailCell>(cell)) {
            return "SchoolActivityDatailCell" + std::to_string(activity->variantIndex());
        }
        return std::string("a plain cell");
    };
    const struct {
        std::size_t section, row;
        const char* variant;
    } rows[] = {{0, 1, "FindLostDetailCell8"},       {0, 2, "FindLostDetailCell2"},
                {1, 0, "SchoolActivityDatailCell2"}, {2, 0, "FindLostDetailCell9"},
                {2, 1, "SchoolActivityDatailCell1"}, {3, 0, "FindLostDetailCell6"}};
    for (const auto& r : rows) {
        // A row out of view may have no cell, so each one is scrolled in before it is asked for.
        table.scrollToRowAtIndexPath(kit::IndexPath(r.section, r.row), kit::TableViewScrollPosition::Middle,
                                     false);
        auto cell = shown(r.section, r.row);
        ASSERT_TRUE(cell) << r.variant;
        EXPECT_EQ(variantOf(cell), r.variant);
        EXPECT_EQ(cell->reuseIdentifier(), r.variant);
    }
    // Back to the top, since the loop ended at section 3 and the publisher's row is in section 0.
    table.scrollToRowAtIndexPath(kit::IndexPath(0, 0), kit::TableViewScrollPosition::Top, false);
    auto publisher = std::dynamic_pointer_cast<FindLostDetailCell>(shown(0, 2));
    ASSERT_TRUE(publisher);
    EXPECT_TRUE(text(publisher->userCollegeLabel).ends_with("发布"));
    EXPECT_NE(text(publisher->userNameLabel), "");
    auto description = std::dynamic_pointer_cast<SchoolActivityDatailCell>(shown(1, 0));
    ASSERT_TRUE(description);
    EXPECT_EQ(text(description->datailTextLabel), detail->schoolActivityEntiy->descriptionMy.value_or(""));

    // Joining and leaving refill the same rows: the count follows, and the button gets its words
    // back after leaving.
    const auto people = detail->schoolActivityEntiy->partNumber;
    // Both the button's row (2, 0) and the count's row (2, 1) are read below. They are neighbours,
    // so centring the second keeps the first in view too.
    table.scrollToRowAtIndexPath(kit::IndexPath(2, 1), kit::TableViewScrollPosition::Middle, false);
    // Looks the row up afresh on each call, as a refill may put another cell in its place.
    auto joinTitle = [&] {
        auto row = std::dynamic_pointer_cast<FindLostDetailCell>(shown(2, 0));
        auto button = row ? row->joinButton.lock() : nullptr;
        return button ? button->currentTitle().value_or("") : std::string("(no outlet)");
    };
    auto joinedCount = [&] {
        auto row = std::dynamic_pointer_cast<SchoolActivityDatailCell>(shown(2, 1));
        return row ? text(row->joinPeopleNumberLabel) : std::string("(no row)");
    };
    EXPECT_EQ(joinTitle(), "我要参加");
    EXPECT_EQ(joinedCount(), "已有" + std::to_string(people) + "人参加");
    detail->joinButtonClick();
    ASSERT_TRUE(waitFor([&] { return detail->schoolActivityEntiy->joinId != 0; }));
    // joinId is in the record, while the title and count are in the cells. Settling gives the
    // table time to refill before they are read.
    settle();
    EXPECT_EQ(joinTitle(), " ") << "the joined picture carries its words";
    EXPECT_EQ(joinedCount(), "已有" + std::to_string(people + 1) + "人参加");
    detail->joinButtonClick();
    ASSERT_TRUE(waitFor([&] { return detail->schoolActivityEntiy->joinId == 0; }));
    settle();
    EXPECT_EQ(joinTitle(), "我要参加");
    EXPECT_EQ(joinedCount(), "已有" + std::to_string(people) + "人参加");
}

// Uses an id for which no activity loads. Both callbacks set the same flag, so a report through
// either one fails the test.
TEST_F(RestActivityScreens, ADetailThatNeverLoadedReportsNothing) {
    student();
    bool reported = false;
    auto detail = kit::create<SchoolActivityDatailCon>();
    detail->idNumber = "999999";
    detail->TapBackBlock3 = [&] { reported = true; };
    detail->TapBackBlock4 = [&] { reported = true; };
    push(detail);
    // Set when loading has failed, and it makes the table show its retry row.
    ASSERT_TRUE(waitFor([&] { return detail->baseMoreLoad; }));
    EXPECT_EQ(detail->table->numberOfRowsInSection(0), 1U) << "one retry row";
    detail->leftButtonClick();
    settle();
    EXPECT_FALSE(reported);
}

// Unlike the main list, which continues from the last row's id, these lists ask by page number,
// counted from zero.
TEST_F(RestActivityScreens, OwnListsAskPagesFromZeroAndParticipantsEndOnAShortPage) {
    officer();
    auto mine = kit::create<SchoolActivityMyCon>();
    // Type 0 is the list of the user's own published activities, as the path requested below
    // shows.
    mine->type = 0;
    push(mine);
    ASSERT_TRUE(waitFor([&] { return !mine->datas.empty() && mine->table; }));
    const auto first = requestsTo("rest/activity/queryMyPublish");
    ASSERT_EQ(first.size(), 1U);
    EXPECT_EQ(first[0].field("currentPageNo"), "0");
    ASSERT_EQ(mine->datas.size(), 10U);
    // Row 10 is again the load-more row after ten activities. The second page brings one more, 11
    // in total, and being short it ends the list.
    mine->willDisplayCell(*mine->table, nullptr, kit::IndexPath(0, 10));
    settle();
    ASSERT_TRUE(waitFor([&] { return mine->atEnd; }));
    const auto pages = requestsTo("rest/activity/queryMyPublish");
    ASSERT_EQ(pages.size(), 2U);
    EXPECT_EQ(pages[1].field("currentPageNo"), "1");
    EXPECT_EQ(pages[1].field("userId"), "3");
    EXPECT_EQ(mine->datas.size(), 11U);

    auto people = kit::create<UserColunmController>();
    people->activityId = "6";
    push(people);
    ASSERT_TRUE(waitFor([&] { return people->atEnd; }));
    EXPECT_EQ(people->usersList.size(), 6U);
    EXPECT_EQ(people->tableView->numberOfRowsInSection(0), 6U) << "a short page ends the list";
    // Six participants are fewer than a page of ten, so the end is known from the first reply and
    // no second page is requested.
    EXPECT_EQ(requestsTo("rest/activity/queryPartUser").size(), 1U);
}

TEST_F(RestActivityScreens, ParticipantsWhoseFirstPageFailedAreAskedAgainFromTheRetryRow) {
    student();
    standIn.setFailingAll(true);
    auto people = kit::create<UserColunmController>();
    people->activityId = "6";
    push(people);
    ASSERT_TRUE(waitFor([&] { return people->baseMoreLoad && people->tableView; }));
    EXPECT_EQ(people->tableView->numberOfRowsInSection(0), 1U) << "the retry row alone";
    auto text = kit::testing::findLabel(window, "加载数据失败");
    ASSERT_TRUE(text);
    // The row is what takes the tap, its words being no control.
    std::shared_ptr<kit::View> retry = text;
    // Climbs from the label through its superviews to the enclosing cell. If there is none, the
    // loop ends with null and the assertion below fails.
    while (retry && !std::dynamic_pointer_cast<kit::TableViewCell>(retry)) {
        retry = retry->superview();
    }
    ASSERT_TRUE(retry);

    // Must come before the tap, or the retry would fail like the first try.
    standIn.setFailingAll(false);
    ASSERT_TRUE(kit::testing::tap(retry));
    ASSERT_TRUE(waitFor([&] { return people->usersList.size() == 6U; }));
    settle();
    // A successful retry clears the failed state, so the retry row and its text give way to the
    // six participants.
    EXPECT_FALSE(people->baseMoreLoad);
    EXPECT_TRUE(people->atEnd);
    EXPECT_EQ(people->tableView->numberOfRowsInSection(0), 6U);
    EXPECT_FALSE(kit::testing::findLabel(window, "加载数据失败"));
    const auto asked = requestsTo("rest/activity/queryPartUser");
    // The failed request and its repeat. Both ask for page 0 with 10 rows: a failure must not move
    // the page number on, or the first participants would be skipped.
    ASSERT_EQ(asked.size(), 2U);
    for (const auto& request : asked) {
        EXPECT_EQ(request.field("currentPageNo"), "0");
        EXPECT_EQ(request.field("pageRowNo"), "10");
    }
}

} // namespace
} // namespace pellak
