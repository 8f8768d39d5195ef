// The club screens over the stand-in: a club's page for each role, joining with labels, in one
// step and by a club's code (good and hostile codes), the photo tab's year groups, the all-clubs
// list's paging, the quick search, and the stand-in refusing changes by anyone but the club's
// officers.

#include "support/SignIn.h"
#include "support/StandIn.h"

#include "kit/foundation/Json.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/graphics/Image.h"
#include "kit/graphics/QR.h"
#include "kit/net/Session.h"
#include "kit/render/LookCheck.h"
#include "kit/render/Renderer.h"
#include "kit/services/Camera.h"
#include "kit/testing/Drawn.h"
#include "kit/testing/UI.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Layouts.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ScreenRegistry.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextView.h"
#include "kit/ui/Window.h"
#include "net/NetworkObject.h"
#include "net/Object+PortAPI.h"
#include "net/UploadPhotoService.h"
#include "org/OrgAdminHooks.h"
#include "org/OrgCommon.h"
#include "org/OrgDetailController.h"
#include "org/OrgDetailPublishController.h"
#include "org/OrgModels.h"
#include "org/OrgMoreScanController.h"
#include "org/OrgPlainScreens.h"
#include "org/OrgScreens.h"
#include "org/SchoolOrgController.h"
#include "org/SchoolOrgLists.h"
#include "widgets/BackViewViewController.h"
#include "widgets/FilterView.h"
#include "widgets/ImageView+WebCache.h"
#include "widgets/MyMBProgressHUD.h"
#include "widgets/PagedList.h"
#include "widgets/RatingBar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace pellak {
namespace {

class OrgScreens : public kit::testing::StandInTest {
protected:
    void SetUp() override {
        kit::testing::StandInTest::SetUp();
        NetworkObject::reset();
        MyMBProgressHUD::reset();
        registerOrgScreens();
        root = kit::create<kit::ViewController>();
        navigation = kit::create<kit::NavigationController>(root);
        window = kit::create<kit::Window>();
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        kit::testing::runUntilIdle();
    }
    void TearDown() override {
        settle();
        kit::Camera::reset();
        if (window) {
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

    void signIn(const testing::SeededPerson& who) {
        ASSERT_NO_FATAL_FAILURE(testing::signIn(*root, who));
        kit::testing::runUntilIdle();
    }
    void officer() { signIn(testing::kOfficer); }
    void student() { signIn(testing::kStudent); }

    template <class T> std::shared_ptr<T> push(std::shared_ptr<T> screen) {
        navigation->pushViewController(screen, false);
        kit::testing::runUntilIdle();
        kit::testing::advance(1);
        settle();
        return screen;
    }
    std::shared_ptr<OrgDetailController> club(const std::string& id) {
        auto page = kit::create<OrgDetailController>();
        page->clubId = id;
        push(page);
        EXPECT_TRUE(waitFor([&] { return page->model() != nullptr; }));
        settle();
        return page;
    }
    void settle() {
        kit::testing::runUntil([] { return !MyMBProgressHUD::isShow(); }, 20);
        for (int i = 0; i < 3; ++i) {
            kit::testing::runUntilIdle();
            kit::testing::advance(1);
        }
        kit::testing::runUntil([] { return !MyMBProgressHUD::isShow(); }, 20);
        kit::testing::runUntilIdle();
    }
    bool waitFor(const std::function<bool()>& done) { return kit::testing::runUntil(done, 20); }
    // The club page's activity tab, chosen, once its rows came in.
    std::shared_ptr<ActivityTableView> activityTab(OrgDetailController& page) {
        page.buttonBarClicked(1);
        auto tab = page.activityTableView;
        EXPECT_TRUE(waitFor([&] { return !tab->activityModel.empty(); }));
        settle();
        return tab;
    }
    std::vector<standin::RecordedRequest> requests(const std::string& route) const {
        std::vector<standin::RecordedRequest> found;
        for (const auto& request : standIn.requests()) {
            if (request.route.find(route) != std::string::npos) {
                found.push_back(request);
            }
        }
        return found;
    }
    std::vector<std::string> toasts() {
        kit::testing::advance(10);
        return kit::testing::toastHistory();
    }
    bool toasted(const std::string& text) {
        const auto all = toasts();
        return std::find(all.begin(), all.end(), text) != all.end();
    }

    std::shared_ptr<kit::ViewController> root;
    std::shared_ptr<kit::NavigationController> navigation;
    std::shared_ptr<kit::Window> window;
};

// The classes with no content that nothing opens are found by their names: the two screens in the
// screen registry, the row as a layout; the "more" screen shows the bar whenever it comes back.
TEST_F(OrgScreens, ThePlainClassesAreFoundByTheirNames) {
    auto more = std::dynamic_pointer_cast<OriginizationMoreController>(
        kit::ScreenRegistry::shared().make("OriginizationMoreController"));
    ASSERT_TRUE(more);
    EXPECT_TRUE(std::dynamic_pointer_cast<OrgDetailShowHeaderController>(
        kit::ScreenRegistry::shared().make("OrgDetailShowHeaderController")));
    auto cell = kit::Layouts::loadFirst<OrgDetailConCell>("OrgDetailConCell");
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->reuseIdentifier(), "OrgDetailConCell");
    auto codeCard = kit::Layouts::loadFirst<QueryCodeView>("QueryCodeView");
    ASSERT_TRUE(codeCard);
    EXPECT_EQ(codeCard->frame().size, kit::Screen::main().bounds().size);
    EXPECT_TRUE(codeCard->queryCodeImage && codeCard->orgIdLabel && codeCard->schoolNameLabel &&
                codeCard->activityTitleLabel);
    navigation->setNavigationBarHidden(true, false);
    push(more);
    EXPECT_FALSE(navigation->isNavigationBarHidden());
}

TEST_F(OrgScreens, AClubsPageOffersWhatTheViewersRoleInThatClubAllows) {
    officer();
    // The head of 501: cover change, head picture, name editing and applicant management.
    auto head = club("501");
    EXPECT_EQ(head->model()->orgRole(), OrgRole::Head);
    EXPECT_FALSE(head->topView->changePicBtn->isHidden());
    EXPECT_EQ(head->topView->changePicBtn->titleForState(kit::ControlStateNormal),
              OrgDetailTopView::kChangeCoverTitle);
    EXPECT_FALSE(head->topView->editNameBtn->isHidden());
    EXPECT_FALSE(head->topView->applyManageBtn->isHidden());
    // The count of applicants waiting, when there are any.
    const std::string pending = head->model()->pending.value_or("0");
    EXPECT_EQ(head->topView->applyManageBtn->titleForState(kit::ControlStateNormal),
              pending == "0" ? std::string("申请人管理") : "申请人管理(" + pending + ")");
    EXPECT_FALSE(head->publishBtn->isHidden());
    head->buttonBarClicked(1);
    EXPECT_TRUE(head->publishBtn->isHidden());
    head->buttonBarClicked(0);
    EXPECT_FALSE(head->publishBtn->isHidden());

    // A lower officer of 502 may not rename it; the page loaded last does not lend its rights.
    auto lower = club("502");
    EXPECT_EQ(lower->model()->orgRole(), OrgRole::Officer);
    EXPECT_TRUE(lower->topView->editNameBtn->isHidden());
    EXPECT_FALSE(lower->topView->applyManageBtn->isHidden());

    // An outsider of a recruiting club may apply; nothing of an officer's shows.
    auto outsider = club("506");
    EXPECT_EQ(outsider->topView->changePicBtn->titleForState(kit::ControlStateNormal),
              OrgDetailTopView::kApplyTitle);
    EXPECT_TRUE(outsider->topView->applyManageBtn->isHidden());
    EXPECT_TRUE(outsider->topView->editHeaderImageBtn->isHidden());
    EXPECT_TRUE(outsider->publishBtn->isHidden());
    EXPECT_FALSE(outsider->topView->queryCodeBtn->isHidden());
    // Officer actions asked of an outsider's page do nothing.
    outsider->editHeaderImageBtnAction();
    outsider->applyManageBtnAction("2");
    settle();
    EXPECT_EQ(navigation->topViewController(), outsider);

    // A club that does not recruit: no application and no code.
    auto closed = club("512");
    EXPECT_TRUE(closed->topView->changePicBtn->isHidden());
    EXPECT_TRUE(closed->topView->queryCodeBtn->isHidden());
}

TEST_F(OrgScreens, AnOfficersClubPageAndTheClubsCodeCardLookRight) {
    officer();
    auto head = club("501");
    for (std::size_t tab = 0; tab < 3; ++tab) {
        head->buttonBarClicked(tab);
        settle();
        for (const auto& problem : kit::render::lookProblems()) {
            ADD_FAILURE() << "tab " << tab << ": " << problem;
        }
    }
    head->queryCodeBtnAction();
    settle();
    ASSERT_TRUE(kit::testing::findLabel(window, "社团ID:10501"));
    for (const auto& problem : kit::render::lookProblems()) {
        ADD_FAILURE() << "code card: " << problem;
    }
    // A tap on the code itself closes the card like any other.
    auto card = std::dynamic_pointer_cast<QueryCodeController>(navigation->presentedViewController());
    ASSERT_TRUE(card && card->queryCodeView);
    kit::testing::tapAt(kit::testing::screenCenter(card->queryCodeView->queryCodeImage));
    settle();
    EXPECT_FALSE(navigation->presentedViewController());
    EXPECT_EQ(navigation->topViewController(), head);

    // Escape closes it too, and the page takes taps again: its code button opens the card anew.
    head->queryCodeBtnAction();
    settle();
    ASSERT_TRUE(navigation->presentedViewController());
    EXPECT_TRUE(kit::testing::press(kit::testing::Key::Escape));
    settle();
    EXPECT_FALSE(navigation->presentedViewController());
    ASSERT_TRUE(kit::testing::tap(head->topView->queryCodeBtn));
    settle();
    EXPECT_TRUE(std::dynamic_pointer_cast<QueryCodeController>(navigation->presentedViewController()));
    EXPECT_TRUE(kit::testing::press(kit::testing::Key::Escape));
    settle();

    // A tap on the cover shows it alone; Escape closes it, back on the club's page.
    kit::testing::tapAt(kit::Point(30, 150));
    settle();
    ASSERT_TRUE(std::dynamic_pointer_cast<BackViewViewController>(head->presentedViewController()));
    EXPECT_TRUE(kit::testing::press(kit::testing::Key::Escape));
    settle();
    EXPECT_FALSE(head->presentedViewController());
    EXPECT_EQ(navigation->topViewController(), head);
}

TEST_F(OrgScreens, AStudentAppliesWithTwoLabelsInTheOrderLit) {
    student();
    auto page = club("504");
    ASSERT_EQ(page->labelModel().size(), 2U);
    ASSERT_TRUE(kit::testing::tap(page->topView->changePicBtn));
    settle();
    auto chooser =
        std::dynamic_pointer_cast<OrgDetailApplyLabelChoseController>(navigation->topViewController());
    ASSERT_TRUE(chooser);
    ASSERT_TRUE(waitFor([&] { return chooser->labelView->labelModel.size() == 2; }));
    settle();
    auto second = kit::testing::findButton(chooser->view(), "会写剧本");
    auto first = kit::testing::findButton(chooser->view(), "有表演经验");
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(kit::testing::tap(second));
    ASSERT_TRUE(kit::testing::tap(first));
    ASSERT_TRUE(kit::testing::tap(first));
    ASSERT_TRUE(kit::testing::tap(first));
    const std::string secondId = chooser->labelView->labelModel[1]->labelId.value_or("");
    const std::string firstId = chooser->labelView->labelModel[0]->labelId.value_or("");
    EXPECT_EQ(chooser->labelView->selectedLabels, (std::vector<std::string>{secondId, firstId}));
    ASSERT_TRUE(kit::testing::tap(chooser->labelView->confirmBtn));
    settle();
    ASSERT_TRUE(waitFor([&] { return requests("ClubApply").size() == 1; }));
    settle();
    const auto sent = requests("ClubApply");
    EXPECT_EQ(sent[0].field("labels"), secondId + "," + firstId);
    // The chooser leaves once the answer is in, which a busy machine may take a while to bring.
    EXPECT_TRUE(waitFor([&] { return navigation->topViewController() == page; }));
    ASSERT_TRUE(waitFor([&] { return page->model()->isjoined == "1"; }));
    settle();
    EXPECT_EQ(page->topView->changePicBtn->titleForState(kit::ControlStateNormal),
              OrgDetailTopView::kAppliedTitle);
    // "已申请" sends nothing more.
    ASSERT_TRUE(kit::testing::tap(page->topView->changePicBtn));
    settle();
    EXPECT_EQ(requests("ClubApply").size(), 1U);
}

TEST_F(OrgScreens, ASingleStageClubAppliesAtOnceAndARefusalSaysSo) {
    student();
    auto page = club("506");
    ASSERT_TRUE(kit::testing::tap(page->topView->changePicBtn));
    ASSERT_TRUE(waitFor([&] { return requests("ClubApply").size() == 1; }));
    settle();
    EXPECT_TRUE(waitFor([&] { return toasted("申请成功"); }));
    ASSERT_TRUE(waitFor([&] { return page->model()->isjoined == "1"; }));
    // A second application of the same student is refused by the server.
    auto again = club("506");
    again->topView->changePicBtn->setTitle(std::string(OrgDetailTopView::kApplyTitle));
    ASSERT_TRUE(kit::testing::tap(again->topView->changePicBtn));
    ASSERT_TRUE(waitFor([&] { return requests("ClubApply").size() == 2; }));
    settle();
    EXPECT_TRUE(waitFor([&] { return toasted("申请失败"); }));
}

// All of a club's posts on the first page: the list is not marked at its end until a pull-up
// finds the count at the server's total, which sends nothing.
TEST_F(OrgScreens, ThePhotoTabEndsWhenAPullUpFindsEveryPostHeld) {
    student();
    auto page = club("501");
    auto tab = page->displayTableView;
    ASSERT_TRUE(waitFor([&] { return tab->displayModel.size() == 6; }));
    settle();
    EXPECT_FALSE(tab->tableView->isNoMoreData());
    const auto asked = requests("ElegantIndex").size();
    tab->loadMoreCellData();
    settle();
    EXPECT_TRUE(tab->tableView->isNoMoreData());
    EXPECT_EQ(requests("ElegantIndex").size(), asked);
    EXPECT_EQ(tab->list()->nextPage(), 2);
}

TEST_F(OrgScreens, ThePhotoTabGroupsPostsByYearAndMembersDeleteOnlyTheirOwn) {
    student();
    auto page = club("501");
    auto tab = page->displayTableView;
    ASSERT_TRUE(waitFor([&] { return tab->displayModel.size() == 6; }));
    EXPECT_EQ(tab->sectionCount(), 4U);
    EXPECT_EQ(tab->yearOfSection(1), "2026");
    EXPECT_EQ(tab->yearOfSection(3), "2024");
    EXPECT_EQ(tab->postsInSection(1).size(), 3U);
    std::size_t own = 0;
    for (const auto& post : tab->displayModel) {
        own += tab->canDelete(*post) ? 1 : 0;
    }
    EXPECT_EQ(own, 1U);
    // The year band, and the member's own post's delete, which the page confirms first.
    auto band =
        std::dynamic_pointer_cast<DispalySectionHeaderView>(tab->viewForHeaderInSection(*tab->tableView, 1));
    ASSERT_TRUE(band);
    EXPECT_EQ(band->centerLabel->text().value_or(""), "2026");
    settle();
    auto deletes = kit::testing::findViews(tab, [](const kit::View& view) {
        auto button = dynamic_cast<const kit::Button*>(&view);
        return button && !view.isHidden() && button->currentTitle() == std::optional<std::string>("删除");
    });
    ASSERT_EQ(deletes.size(), 1U);
    ASSERT_TRUE(kit::testing::tap(deletes.front()));
    settle();
    const auto alert = kit::testing::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title.value_or(""), "你确定要删除?");
    ASSERT_TRUE(kit::testing::tapAlertButton("取消"));
    settle();
}

// One picture is a 150-point tile 200 high; more are 80 x 100 tiles three to a line at an 85-point
// pitch; the row is 93 points plus the picture block.
TEST_F(OrgScreens, APostsPicturesLieInTilesOfTheirCount) {
    auto cell = kit::create<DisplayCell>(kit::TableViewCellStyle::Default, "DetailDisplayCellId");
    auto one = OrgDetailDisplayModel::fromDictionary(kit::json::parse(R"({"id": 1, "img": ["a.png"]})"));
    cell->setCellWithVO(one, false);
    ASSERT_EQ(cell->picView->subviews().size(), 1U);
    EXPECT_EQ(cell->picView->subviews()[0]->frame(), kit::Rect(0, 0, 150, 200));
    EXPECT_EQ(DisplayCell::caculateCellHeight(*one), 243);
    auto four = OrgDetailDisplayModel::fromDictionary(
        kit::json::parse(R"({"id": 2, "img": ["a.png", "b.png", "c.png", "d.png"]})"));
    cell->setCellWithVO(four, false);
    ASSERT_EQ(cell->picView->subviews().size(), 4U);
    EXPECT_EQ(cell->picView->subviews()[1]->frame(), kit::Rect(85, 0, 80, 100));
    EXPECT_EQ(cell->picView->subviews()[3]->frame(), kit::Rect(0, 85, 80, 100));
    EXPECT_EQ(DisplayCell::caculateCellHeight(*four), 263);
}

TEST_F(OrgScreens, YearGroupsOutOfOrderOrMissingLeaveNoEmptyBand) {
    auto tab = DisplayTableView::displayTableView();
    tab->displayModel = OrgDetailDisplayModel::listFromArray(kit::json::parse(R"([
        {"id": 1, "crsyear": 2, "year": "2025"}, {"id": 2, "crsyear": 1, "year": "2026"},
        {"id": 3}, {"id": 4, "crsyear": 2, "year": "2025"}, {"id": 5, "crsyear": 9, "year": "2019"}])"));
    EXPECT_EQ(tab->sectionCount(), 4U);
    EXPECT_EQ(tab->postsInSection(0).size(), 1U);
    EXPECT_EQ(tab->postsInSection(1).size(), 2U);
    EXPECT_EQ(tab->yearOfSection(1), "2025");
    EXPECT_EQ(tab->yearOfSection(3), "2019");
    std::size_t shown = 0;
    for (std::size_t section = 0; section < tab->sectionCount(); ++section) {
        EXPECT_TRUE(section == 0 || !tab->postsInSection(section).empty());
        shown += tab->postsInSection(section).size();
    }
    EXPECT_EQ(shown, 5U);
    EXPECT_EQ(DisplayCell::caculateCellHeight(OrgDetailDisplayModel()), 93);
    for (auto [count, height] : {std::pair{1, 243}, {3, 178}, {4, 263}, {9, 348}, {200, 93 + 85 * 67}}) {
        OrgDetailDisplayModel post;
        post.img.assign(static_cast<std::size_t>(count), "x");
        EXPECT_EQ(DisplayCell::caculateCellHeight(post), height) << count;
    }
}

TEST_F(OrgScreens, ScanningAppliesAtOnceWithTheCodesIdAndClosesOnAnyAnswer) {
    student();
    // Codes that are not a club's: nothing is sent, the camera scans again.
    const std::string invalid[] = {
        "not json",
        R"(["507"])",
        R"({"clubId": "507"})",
        R"({"id": {"x": 1}})",
        R"({"id": ""})",
        std::string(R"({"id": "507", "pad": ")") + std::string(5000, 'a') + "\"}",
        std::string("{\"id\": \"5\0"
                    "07\"}",
                    14),
    };
    auto scanner = push(kit::create<OrgMoreScanController>());
    EXPECT_FALSE(scanner->title().has_value() && !scanner->title()->empty()) << "no title of its own";
    for (const auto& code : invalid) {
        scanner->didReadCode(code);
        settle();
        EXPECT_TRUE(toasted(OrgMoreScanController::kInvalid)) << code;
        EXPECT_FALSE(kit::testing::visibleAlert()) << code;
        EXPECT_FALSE(MyMBProgressHUD::isShow()) << code;
    }
    EXPECT_TRUE(requests("ClubApply").empty());
    EXPECT_EQ(navigation->topViewController(), scanner);

    // A numeric id goes as it is, with no question first; the server's word is shown and the
    // scanner closes.
    scanner->didReadCode(R"({"id": 507})");
    ASSERT_TRUE(waitFor([&] { return requests("ClubApply").size() == 1; }));
    settle();
    EXPECT_TRUE(requests("ClubContent").empty()) << "no look-up before the application";
    EXPECT_EQ(requests("ClubApply")[0].field("clubId"), "507");
    EXPECT_EQ(requests("ClubApply")[0].field("userId"), "1");
    EXPECT_TRUE(toasted("申请成功，请等待社团审核"));
    EXPECT_NE(navigation->topViewController(), scanner);

    // A club that is not there: refused, its message shown, and the scanner closes all the same.
    auto again = push(kit::create<OrgMoreScanController>());
    again->didReadCode(R"({"id": "99999"})");
    ASSERT_TRUE(waitFor([&] { return requests("ClubApply").size() == 2; }));
    settle();
    EXPECT_TRUE(toasted("社团不存在"));
    EXPECT_NE(navigation->topViewController(), again);
}

TEST_F(OrgScreens, TheCameraFindsAClubsCode) {
    student();
    auto picture = kit::qr::generateWithSide(R"({"id": "509"})", 300);
    ASSERT_TRUE(picture);
    kit::Camera::shared().setSource([picture] { return picture; });
    auto scanner = push(kit::create<OrgMoreScanController>());
    kit::testing::advance(1);
    ASSERT_TRUE(waitFor([&] { return requests("ClubApply").size() == 1; }));
    EXPECT_EQ(requests("ClubApply")[0].field("clubId"), "509");
}

TEST_F(OrgScreens, TheAllClubsListPagesToItsEnd) {
    student();
    auto list = push(kit::create<SchoolOrgAndCmtMoreController>());
    ASSERT_TRUE(waitFor([&] { return list->list()->loaded(); }));
    EXPECT_EQ(list->list()->rows().size(), 10U);
    EXPECT_FALSE(list->list()->atEnd());
    list->list()->loadMore();
    ASSERT_TRUE(waitFor([&] { return list->list()->atEnd(); }));
    EXPECT_EQ(list->list()->rows().size(), 12U);
    EXPECT_FALSE(list->filterBuuton->isHidden());
    list->list()->loadMore();
    settle();
    EXPECT_EQ(requests("ClubList").size(), 2U);
}

TEST_F(OrgScreens, TheClubListWithASearchStripNarrowsByKeywordAndEndsAtItsFirstPage) {
    officer();
    auto list = kit::create<SchoolOrgSearch>();
    list->clubId = "501";
    list->activity_id = "101";
    push(list);
    ASSERT_TRUE(waitFor([&] { return list->list()->loaded(); }));
    EXPECT_EQ(list->list()->rows().size(), 10U);
    const auto first = requests("ClubList").front();
    EXPECT_EQ(first.fields.count("page"), 0U);
    EXPECT_EQ(first.fields.count("keyWord"), 0U);
    // Until the field is used the right button is not offered.
    EXPECT_FALSE(kit::testing::isVisible(*list->filterBuuton));

    // In the field "搜索" shows over a dimmed list. The return key refuses a blank word and keeps
    // the keyboard; closing the keyboard from the cover leaves quietly; "搜索" with a blank word
    // says so.
    ASSERT_TRUE(kit::testing::tap(list->searchTextField));
    EXPECT_TRUE(kit::testing::isVisible(*list->filterBuuton));
    EXPECT_EQ(list->filterBuuton->currentTitle().value_or(""), "搜索");
    EXPECT_EQ(list->filterBuuton->tag, SchoolOrgSearch::kSearchTag);
    EXPECT_FALSE(list->filterView->isHidden());
    kit::testing::pressReturn(list->searchTextField);
    auto blanks = [&] {
        const auto all = toasts();
        return std::count(all.begin(), all.end(), std::string(SchoolOrgSearch::kEmptyKeyword));
    };
    EXPECT_EQ(blanks(), 1);
    EXPECT_TRUE(list->searchTextField->isFirstResponder()) << "a blank word keeps the keyboard";
    list->view()->endEditing(true);
    settle();
    EXPECT_EQ(blanks(), 1);
    EXPECT_FALSE(kit::testing::isVisible(*list->filterBuuton));
    ASSERT_TRUE(kit::testing::tap(list->searchTextField));
    ASSERT_TRUE(kit::testing::tap(list->filterBuuton));
    settle();
    EXPECT_EQ(blanks(), 2);
    EXPECT_EQ(requests("ClubList").size(), 1U);

    // A word and "搜索": one tap, one search of the clubs with it.
    ASSERT_TRUE(kit::testing::tap(list->searchTextField));
    ASSERT_TRUE(kit::testing::typeText(list->searchTextField, "社团"));
    ASSERT_TRUE(kit::testing::tap(list->filterBuuton));
    ASSERT_TRUE(waitFor([&] { return list->list()->rows().size() == 1U; }));
    settle();
    EXPECT_EQ(requests("ClubList").size(), 2U);
    EXPECT_EQ(blanks(), 2);
    // The return key too: one press, one search.
    ASSERT_TRUE(kit::testing::tap(list->searchTextField));
    kit::testing::pressReturn(list->searchTextField);
    settle();
    EXPECT_EQ(requests("ClubList").size(), 3U);
    EXPECT_FALSE(list->searchTextField->isFirstResponder());
    const auto searched = requests("ClubList").back();
    EXPECT_EQ(searched.fields.find("keyWord")->second, "社团");
    EXPECT_EQ(searched.fields.find("clubId")->second, "501");
    EXPECT_EQ(searched.fields.find("page")->second, "1");
    EXPECT_EQ(searched.fields.count("activityId"), 0U);
    ASSERT_EQ(list->list()->rows().size(), 1U);
    EXPECT_EQ(list->list()->rows()[0]["name"].stringValue(), "社团联合会");
    EXPECT_EQ(list->queryWord.value_or(""), "社团");
    // A row does nothing when tapped.
    list->tableView->layoutIfNeeded();
    list->didSelectRowAtIndexPath(*list->tableView, kit::IndexPath{0, 0});
    settle();
    EXPECT_EQ(navigation->topViewController(), list);

    // After a search a pull-up asks page 1 of the opener's activity's sign-ups and adds none of
    // them: the list is at its end for good.
    const auto clubLists = requests("ClubList").size();
    list->tableView->loadMoreBlock();
    ASSERT_TRUE(waitFor([&] { return list->list()->atEnd(); }));
    auto more = requests("activity/ActManage/Bm3rSh");
    ASSERT_EQ(more.size(), 1U);
    EXPECT_EQ(more[0].fields.find("page")->second, "1");
    EXPECT_EQ(more[0].fields.find("activityId")->second, "101");
    EXPECT_EQ(list->list()->rows().size(), 1U);
    EXPECT_EQ(requests("ClubList").size(), clubLists);

    // A pull-down brings every club of the first page back; the word stays in the field, and the
    // end stays: no pull-up goes out any more.
    list->tableView->refreshingBlock();
    ASSERT_TRUE(waitFor([&] { return list->list()->rows().size() == 10U; }));
    EXPECT_EQ(list->searchTextField->text(), "社团");
    EXPECT_TRUE(list->list()->atEnd());
    list->tableView->loadMoreBlock();
    settle();
    EXPECT_EQ(requests("activity/ActManage/Bm3rSh").size(), 1U);

    EXPECT_EQ(*list->heightForRowAtIndexPath(*list->tableView, kit::IndexPath{0, 0}), 95.0);
    list->editType = 2;
    EXPECT_EQ(*list->heightForRowAtIndexPath(*list->tableView, kit::IndexPath{0, 0}), 53.0);
}

// Without a search, the first pull-up asks page 2 of the sign-ups and ends the list there.
TEST_F(OrgScreens, TheClubListWithASearchStripAsksOnePullUpOnly) {
    officer();
    auto list = kit::create<SchoolOrgSearch>();
    list->activity_id = "101";
    push(list);
    ASSERT_TRUE(waitFor([&] { return list->list()->loaded(); }));
    list->tableView->loadMoreBlock();
    ASSERT_TRUE(waitFor([&] { return list->list()->atEnd(); }));
    const auto more = requests("activity/ActManage/Bm3rSh");
    ASSERT_EQ(more.size(), 1U);
    EXPECT_EQ(more[0].fields.find("page")->second, "2");
    EXPECT_EQ(list->list()->rows().size(), 10U);
    EXPECT_EQ(requests("ClubList").size(), 1U);
}

TEST_F(OrgScreens, QuickSearchOpensTheClubOfTheRowTapped) {
    student();
    auto search = push(kit::create<SchoolOrgQuickSearchCon>());
    ASSERT_TRUE(waitFor([&] { return search->model.size() == 12; }));
    // Duplicate names still open their own club: rows map to clubs by position.
    search->model = SchoolSearchDataModel::listFromArray(kit::json::parse(
        R"([{"clubId": "501", "name": "Chess", "number": "12"}, {"clubId": "502", "name": "Chess", "number": "12"}])"));
    search->searchData = {"Chess12", "Chess12"};
    search->searchTextFieldText("ess1");
    ASSERT_EQ(search->tempData, (std::vector<std::string>{"Chess(12)", "Chess(12)"}));
    search->searchTextFieldText("chess");
    EXPECT_TRUE(search->tempData.empty());
    search->searchTextFieldText("ess1");
    // The rows are the quick search's own, its bar the quick search's bar.
    EXPECT_TRUE(std::dynamic_pointer_cast<SchoolSearchNaviBar>(search->naviBar));
    // What is typed is light grey, on a box drawn darker than it over the bar.
    EXPECT_EQ(search->naviBar->searchTextField->textColor(), orgHex("#D9D9D9"));
    const auto bar = kit::render::snapshot(search->naviBar, 1);
    ASSERT_TRUE(bar);
    const auto luminance = [](const kit::Color& c) {
        return 0.2126 * c.red() + 0.7152 * c.green() + 0.0722 * c.blue();
    };
    const auto box = search->naviBar->searchView->frame();
    const kit::Color behindText =
        bar->colorAt(static_cast<int>(box.maxX() - 40), static_cast<int>(box.midY()));
    EXPECT_LT(luminance(behindText) + 0.2, luminance(orgHex("#D9D9D9")));
    search->tableView->layoutIfNeeded();
    const auto rows = kit::testing::findViews<SchoolOrgSearchCell>(search->tableView);
    ASSERT_EQ(rows.size(), 2U);
    EXPECT_EQ(rows[0]->searchTitle->text().value_or(""), "Chess(12)");
    search->didSelectRowAtIndexPath(*search->tableView, kit::IndexPath{0, 0});
    settle();
    auto opened = std::dynamic_pointer_cast<OrgDetailController>(navigation->topViewController());
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->clubId, "501");
}

// The activity tab's hint is the app's hint strip (its pale yellow and grey text); its close
// button puts it away for the rest of the page's life, the first row then 5 points lower.
TEST_F(OrgScreens, TheActivityTabsHintIsTheHintStripAndClosesForGood) {
    student();
    auto page = club("501");
    auto tab = activityTab(*page);
    ASSERT_FALSE(tab->activityModel.empty());
    ASSERT_TRUE(kit::testing::isDrawn("发布社团活动请在电脑上进行登录操作"));
    auto strip = kit::testing::findView<TableViewTopHintView>(tab->tableView);
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->backgroundColor(), orgHex("#FBEEC2"));
    ASSERT_TRUE(strip->hintLabel.lock());
    EXPECT_EQ(strip->hintLabel.lock()->textColor(), orgHex("#949393"));
    EXPECT_EQ(strip->frame().height(), 17);
    ASSERT_TRUE(kit::testing::tap(strip->cancelBtn.lock()));
    settle();
    EXPECT_TRUE(tab->isCancelClicked);
    EXPECT_FALSE(kit::testing::isDrawn("发布社团活动请在电脑上进行登录操作"));
    auto first = std::dynamic_pointer_cast<ActivityDisplayCell>(
        tab->tableView->cellForRowAtIndexPath(kit::IndexPath{0, 0}));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->topSpace, 5);
}

// A pin answers with its word and reloads the list; a pin whose answer comes after a newer list
// request changes nothing: the newer request's answer shows the list.
TEST_F(OrgScreens, APinSaysDoneAndReloadsUnlessANewerListRequestWentOut) {
    officer();
    auto page = club("501");
    auto tab = activityTab(*page);
    ASSERT_FALSE(tab->activityModel.empty());
    auto row = kit::create<ActivityCell>("DetailActivityCellId");
    row->setModel(tab->activityModel.back());
    const auto lists = [&] { return requests("InfoActList").size(); };

    std::size_t before = lists();
    tab->pin(row);
    ASSERT_TRUE(waitFor([&] { return lists() == before + 1; }));
    settle();
    EXPECT_TRUE(toasted("操作成功"));

    const auto said = [&] {
        const auto all = toasts();
        return std::count(all.begin(), all.end(), std::string("操作成功")) +
               std::count(all.begin(), all.end(), std::string("操作失败"));
    };
    const auto saidBefore = said();
    before = lists();
    tab->pin(row);
    tab->loadCellData();
    ASSERT_TRUE(waitFor([&] { return requests("ClubActTop").size() == 2 && lists() > before; }));
    settle();
    EXPECT_EQ(lists(), before + 1);
    EXPECT_EQ(said(), saidBefore);
}

// A pin the stand-in refuses (a student is no officer of the club) or cannot answer says
// "操作失败", and the tab's rows stay.
TEST_F(OrgScreens, APinRefusedOrUnansweredSaysItFailed) {
    student();
    auto page = club("501");
    auto tab = activityTab(*page);
    ASSERT_FALSE(tab->activityModel.empty());
    const auto shown = tab->activityModel.size();
    auto row = kit::create<ActivityCell>("DetailActivityCellId");
    row->setModel(tab->activityModel.back());
    const auto failed = [&] {
        const auto all = toasts();
        return std::count(all.begin(), all.end(), std::string("操作失败"));
    };
    for (const bool reachable : {true, false}) {
        SCOPED_TRACE(reachable ? "refused" : "unreachable");
        const auto pins = requests("ClubActTop").size();
        const auto before = failed();
        standIn.setFailingAll(!reachable);
        tab->pin(row);
        ASSERT_TRUE(waitFor([&] { return requests("ClubActTop").size() == pins + 1; }));
        // The stand-in has the request before the app has its answer: the word is waited for.
        EXPECT_TRUE(waitFor([&] { return failed() == before + 1; }));
        settle();
        standIn.setFailingAll(false);
        EXPECT_EQ(failed(), before + 1);
        EXPECT_EQ(tab->activityModel.size(), shown);
        EXPECT_FALSE(MyMBProgressHUD::isShow());
    }
}

// An activity deletion shows the server's word and reloads the tab; one answered after the page
// reloaded its club says nothing, and the tab still shows what the server holds.
TEST_F(OrgScreens, AnActivityDeletionAnsweredAfterTheClubReloadedSaysNothing) {
    officer();
    auto page = club("501");
    page->buttonBarClicked(1);
    auto tab = page->activityTableView;
    ASSERT_TRUE(waitFor([&] { return tab->activityModel.size() == 2; }));
    settle();
    const auto said = [&] {
        const auto all = toasts();
        return std::count(all.begin(), all.end(), std::string("删除成功"));
    };
    auto deleteRow = [&](std::size_t index, bool reloadClub) {
        auto row = kit::create<ActivityCell>("DetailActivityCellId");
        row->setModel(tab->activityModel[index]);
        page->deleteActivity(row);
        settle();
        ASSERT_TRUE(kit::testing::tapAlertButton("确定"));
        // The deletion goes out as the alert has left (0.3 s on the clock); the club's reload right
        // after it.
        kit::testing::advance(0.35);
        if (reloadClub) {
            page->loadPageData();
        }
        settle();
    };
    deleteRow(1, false);
    ASSERT_TRUE(waitFor([&] { return tab->activityModel.size() == 1; }));
    EXPECT_EQ(said(), 1);
    deleteRow(0, true);
    ASSERT_TRUE(waitFor([&] { return tab->activityModel.empty(); }));
    settle();
    EXPECT_EQ(said(), 1);
}

// A member removal the server accepts leaves the indicator to the information tab's reload, which
// takes it down with its own answer; a refused one takes it down at once and reloads nothing.
TEST_F(OrgScreens, AnAcceptedMemberRemovalLeavesTheIndicatorToTheTabsReload) {
    struct CountingInfoTab : OrgInfoTab {
        using OrgInfoTab::OrgInfoTab;
        void loadData() override { ++loads; }
        int loads = 0;
    };
    officer();
    auto page = club("501");
    auto tab = kit::create<CountingInfoTab>();
    page->infoTableView = tab;
    auto remove = [&](const std::string& userId) {
        const auto sent = requests("ClubJoinerDel").size();
        page->infoSecondCellDeleteAction(userId, "同学");
        kit::testing::runUntilIdle();
        ASSERT_TRUE(kit::testing::tapAlertButton("确定"));
        kit::testing::advance(0.35);
        ASSERT_TRUE(waitFor([&] { return requests("ClubJoinerDel").size() == sent + 1; }));
    };
    remove("2006");
    ASSERT_TRUE(waitFor([&] { return tab->loads == 1; }));
    kit::testing::runUntilIdle();
    EXPECT_TRUE(MyMBProgressHUD::isShow());
    EXPECT_TRUE(toasted("删除成功"));
    MyMBProgressHUD::hidden();

    remove("3");
    EXPECT_TRUE(waitFor([] { return !MyMBProgressHUD::isShow(); }));
    kit::testing::runUntilIdle();
    EXPECT_EQ(tab->loads, 1);
}

// The latest activities on two pages: all clubs' rows 174 high, the user's clubs' rows 214 high
// with the hint when there are none; the right page asks nothing until it is first shown, and
// every arrival reloads the page.
TEST_F(OrgScreens, TheLatestActivitiesPageByTabAndSwipeUnderTheirBar) {
    student();
    const auto lists = [&](const char* type) {
        std::size_t count = 0;
        for (const auto& request : requests("InfoActList")) {
            count += request.field("type") == type ? 1 : 0;
        }
        return count;
    };
    auto screen = push(kit::create<SchoolOrgLatestMoreController>());
    ASSERT_TRUE(waitFor([&] { return screen->allTableView->list()->loaded(); }));
    settle();
    EXPECT_EQ(lists("1"), 1U);
    EXPECT_EQ(lists("2"), 0U);
    EXPECT_FALSE(screen->myTableView);
    EXPECT_EQ(screen->contentView->frame().y(), 64);
    ASSERT_TRUE(kit::testing::findButton(screen->naviBar, "全部社团"));
    EXPECT_DOUBLE_EQ(screen->naviBar->indicator->center().x, screen->naviBar->leftBtn->center().x);
    auto& all = *screen->allTableView;
    ASSERT_GT(all.tableView->numberOfRowsInSection(0), 0U);
    EXPECT_EQ(all.heightForRowAtIndexPath(*all.tableView, kit::IndexPath(0, 0)), 174.0);
    EXPECT_FALSE(all.emptyHint());

    ASSERT_TRUE(kit::testing::tap(screen->naviBar->rightBtn));
    settle();
    ASSERT_TRUE(screen->myTableView);
    ASSERT_TRUE(waitFor([&] { return screen->myTableView->list()->loaded(); }));
    settle();
    EXPECT_EQ(lists("2"), 1U);
    EXPECT_DOUBLE_EQ(screen->naviBar->indicator->center().x, screen->naviBar->rightBtn->center().x);
    EXPECT_DOUBLE_EQ(screen->myTableView->frame().x(), screen->contentView->bounds().width());
    auto& mine = *screen->myTableView;
    ASSERT_GT(mine.tableView->numberOfRowsInSection(0), 0U);
    EXPECT_EQ(mine.heightForRowAtIndexPath(*mine.tableView, kit::IndexPath(0, 0)), 214.0);
    ASSERT_TRUE(mine.emptyHint());
    EXPECT_TRUE(mine.emptyHint()->isHidden());

    // A swipe back reloads the left page and moves the indicator under its tab.
    screen->contentView->setContentOffset(kit::Point(0, 0), false);
    screen->scrollViewDidEndDecelerating(*screen->contentView);
    settle();
    EXPECT_TRUE(waitFor([&] { return lists("1") == 2; }));
    EXPECT_DOUBLE_EQ(screen->naviBar->indicator->center().x, screen->naviBar->leftBtn->center().x);
    ASSERT_TRUE(kit::testing::tap(screen->naviBar->backBtn));
    settle();
    EXPECT_EQ(navigation->topViewController(), root);
}

// With the servers failing, the clubs' lists say why in place of their rows, and a tap on the
// words asks again: the latest activities' "全部社团" page (a list inside a view) and all clubs (a
// list on its own screen).
TEST_F(OrgScreens, TheClubsListsSayWhyTheirFirstPageFailedAndATapAsksAgain) {
    student();
    standIn.setFailingAll(true);
    const std::string failed = "加载数据失败，点击重新加载";
    const auto sent = [&](const char* route) { return requests(route).size(); };
    struct Case {
        const char* name;
        const char* route;
        std::function<std::shared_ptr<PagedList>()> open;
    };
    const Case cases[] = {
        {"latest activities", "InfoActList",
         [&] { return push(kit::create<SchoolOrgLatestMoreController>())->allTableView->list(); }},
        {"all clubs", "ClubList", [&] { return push(kit::create<SchoolOrgAndCmtMoreController>())->list(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        standIn.setFailingAll(true);
        auto list = c.open();
        settle();
        ASSERT_TRUE(waitFor([&] { return kit::testing::isDrawn(failed); }));
        const auto before = sent(c.route);
        standIn.setFailingAll(false);
        ASSERT_TRUE(kit::testing::tapText(failed));
        ASSERT_TRUE(waitFor([&] { return !list->rows().empty(); }));
        settle();
        EXPECT_EQ(sent(c.route), before + 1);
        EXPECT_FALSE(kit::testing::isDrawn(failed));
        navigation->popToRootViewController(false);
        settle();
    }
}

TEST_F(OrgScreens, TheStandInRefusesClubChangesByAnyoneButItsOfficers) {
    student();
    struct Case {
        const char* route;
        kit::Dictionary params;
        bool allowed;
    };
    const Case cases[] = {
        {OrgRoutes::kClubEdit, {{"clubId", kit::Value("502")}, {"image", kit::Value("x.png")}}, false},
        {OrgRoutes::kClubActTop, {{"activityId", kit::Value("803")}}, false},
        {OrgRoutes::kClubActDel, {{"activityId", kit::Value("803")}}, false},
        {OrgRoutes::kElegantDel, {{"elegantId", kit::Value("701")}}, false},
        {OrgRoutes::kClubApply, {{"clubId", kit::Value("507")}, {"userId", kit::Value("2")}}, false},
        {OrgRoutes::kElegantDel, {{"elegantId", kit::Value("702")}}, true},
    };
    for (const auto& c : cases) {
        bool done = false;
        std::int64_t error = -2;
        orgGet(
            c.route, c.params,
            [&](const kit::Value& reply) {
                error = orgErrorOf(reply);
                done = true;
            },
            [&](const kit::Error&) { done = true; });
        ASSERT_TRUE(waitFor([&] { return done; })) << c.route;
        EXPECT_EQ(error == 0, c.allowed) << c.route;
    }
}

TEST_F(OrgScreens, TheMainPageShowsTheBannerTopClubsMyClubsAndLatestActivities) {
    student();
    auto page = push(kit::create<SchoolOrgController>());
    ASSERT_TRUE(waitFor([&] { return !page->latestNewsModel.empty() && !page->joinedOrgModel.empty(); }));
    settle();
    EXPECT_EQ(page->topImageArray.size(), 2U);
    EXPECT_TRUE(page->scrollingTopView->autoScrolls());
    EXPECT_EQ(page->orgModel.size(), 5U);
    EXPECT_EQ(page->joinedOrgModel.size(), 1U);
    EXPECT_EQ(JoinedOrgCell::heightFor(12), 378);
    EXPECT_EQ(JoinedOrgCell::heightFor(0), 126);
    EXPECT_TRUE(kit::testing::findLabel(window, "最新动态"));
    // The joined-clubs strip: a tile a club; its picture opens the club.
    auto strip = kit::testing::findViews(
        window, [](const kit::View& view) { return dynamic_cast<const JoinedOrgCell*>(&view) != nullptr; });
    ASSERT_EQ(strip.size(), 1U);
    auto& cell = static_cast<JoinedOrgCell&>(*strip.front());
    EXPECT_FALSE(cell.needJoinOrg);
    ASSERT_EQ(cell.items().size(), 1U);
    EXPECT_EQ(cell.items()[0]->member->text().value_or(""), "青年志愿者协会");
    ASSERT_TRUE(kit::testing::tap(cell.items()[0]->headBtn));
    settle();
    auto opened = std::dynamic_pointer_cast<OrgDetailController>(navigation->topViewController());
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->clubId, page->joinedOrgModel[0]->clubId.value_or(""));
}

// The clubs' home asks for its lists when it loads and when it appears, and again on each return;
// with the servers failing, each failed ask is told once, not once per request, and an ask a newer
// one replaced not at all: the banner's failure on opening, and one "数据请求失败" for every ask.
TEST_F(OrgScreens, TheMainPageTellsAFailedAskOnce) {
    student();
    const auto count = [](const std::string& text) {
        const auto all = kit::testing::toastHistory();
        return std::count(all.begin(), all.end(), text);
    };
    // Every reply in and handled, whichever came first, and the toasts gone.
    const auto quiet = [&] {
        for (int round = 0; round < 3; ++round) {
            EXPECT_TRUE(waitFor([] { return kit::net::Session::shared().workingTransferCount() == 0; }));
            kit::testing::runUntilIdle();
            kit::testing::advance(5);
        }
    };
    struct Case {
        const char* name;
        bool failing;
        long listToasts; // "数据请求失败" per ask
        long bannerToasts;
    };
    const Case cases[] = {
        {"answering", false, 0, 0},
        {"failing", true, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        standIn.setFailingAll(c.failing);
        standIn.clearRequests();
        kit::testing::advance(10);
        const long listsBefore = count("数据请求失败");
        const long bannerBefore = count("获取图片失败");
        push(kit::create<SchoolOrgController>());
        quiet();
        EXPECT_EQ(requests("Banners").size(), 1U);
        // The load and the first appearance each ask for both lists; one failure is told.
        EXPECT_EQ(requests("ClubIndex").size(), 2U);
        EXPECT_EQ(requests("DynamicList").size(), 2U);
        EXPECT_EQ(count("获取图片失败") - bannerBefore, c.bannerToasts);
        EXPECT_EQ(count("数据请求失败") - listsBefore, c.listToasts);
        // Back from a screen above: both lists again, the banner not.
        for (int back = 1; back <= 2; ++back) {
            push(kit::create<kit::ViewController>());
            navigation->popViewController(false);
            quiet();
            EXPECT_EQ(requests("Banners").size(), 1U);
            EXPECT_EQ(requests("ClubIndex").size(), 2U + back);
            EXPECT_EQ(requests("DynamicList").size(), 2U + back);
            EXPECT_EQ(count("数据请求失败") - listsBefore, c.listToasts * (1 + back));
        }
        EXPECT_EQ(count("获取图片失败") - bannerBefore, c.bannerToasts);
        navigation->popToRootViewController(false);
        settle();
    }
    standIn.setFailingAll(false);
}

// The strip's tiles: the unread count as sent, however large, none for "0" or no count; without
// clubs a single join tile, whose tap reports no club.
TEST_F(OrgScreens, TheJoinedClubsStripShowsBadgesUncappedAndAJoinTileWhenEmpty) {
    struct Host : JoinedOrgCellDelegate {
        void firstBtnAction(const std::shared_ptr<SchoolMyOrgsModel>& club) override {
            ++taps;
            last = club;
        }
        int taps = 0;
        std::shared_ptr<SchoolMyOrgsModel> last;
    };
    auto host = std::make_shared<Host>();
    kit::Layouts::unregisterLayout("JoinedCollectionCell");
    auto cell = kit::create<JoinedOrgCell>(kit::TableViewCellStyle::Default, "joinedOrgCellId");
    // Setting up the strip registers its tile under the name it makes tiles by.
    EXPECT_TRUE(kit::Layouts::loadFirst<JoinedOrgCollectionCell>("JoinedCollectionCell"));
    cell->setFrame(kit::Rect(0, 0, 375, 252));
    cell->delegate = host;
    cell->setModel(SchoolMyOrgsModel::listFromArray(kit::json::parse(R"([
        {"id": 1, "name": "一", "newMes": 150}, {"id": 2, "name": "二", "newMes": "0"},
        {"id": 3, "name": "三"}, {"id": 4, "name": "四", "newMes": 12}, {"id": 5, "name": "五"},
        {"id": 6, "name": "六", "position": "社长"}])")));
    ASSERT_EQ(cell->items().size(), 6U);
    EXPECT_FALSE(cell->needJoinOrg);
    const std::vector<std::string> badges = {"150", "", "", "12", "", ""};
    for (std::size_t i = 0; i < badges.size(); ++i) {
        const auto& badge = cell->items()[i]->redCycel;
        EXPECT_EQ(badge->isHidden() ? std::string() : badge->currentTitle().value_or(""), badges[i]) << i;
    }
    EXPECT_EQ(cell->items()[5]->position->text().value_or(""), "社长");
    cell->layoutIfNeeded();
    EXPECT_GT(cell->items()[5]->frame().y(), cell->items()[0]->frame().y());
    cell->headImageBtnClicked(cell->items()[3]->model());
    ASSERT_TRUE(host->last);
    EXPECT_EQ(host->last->clubId.value_or(""), "4");

    cell->setModel({});
    EXPECT_TRUE(cell->needJoinOrg);
    ASSERT_EQ(cell->items().size(), 1U);
    EXPECT_EQ(cell->items()[0]->position->text().value_or(""), "加入社团&组织");
    EXPECT_EQ(cell->items()[0]->member->text().value_or(""), "");
    EXPECT_EQ(cell->items()[0]->headBtn->currentImage(), kit::Image::named("jiaruzuzhi@2x.png"));
    const int before = host->taps;
    cell->headImageBtnClicked(cell->items()[0]->model());
    EXPECT_EQ(host->taps, before + 1);
    EXPECT_FALSE(host->last);
}

TEST_F(OrgScreens, APictureChangeSaysUploadedOnlyWhenTheServerTookIt) {
    officer();
    auto head = club("501");
    auto picture = kit::qr::generateWithSide("cover", 120);
    ASSERT_TRUE(picture);
    head->uploadImageType = 1;
    head->uploadImageSelectImage(picture, UploadPhotoService::kPostPicture);
    ASSERT_TRUE(waitFor([&] { return requests("ClubEdit").size() == 1; }));
    settle();
    const auto edit = requests("ClubEdit").front();
    EXPECT_FALSE(edit.field("image").empty());
    EXPECT_TRUE(edit.field("headPic").empty());
    EXPECT_TRUE(waitFor([&] { return toasted("上传成功"); }));

    // The lower officer's club takes the change too; a club where he is nobody refuses it.
    auto other = club("506");
    other->uploadImageType = 2;
    other->uploadImageSelectImage(picture, UploadPhotoService::kHeadPicture);
    ASSERT_TRUE(waitFor([&] { return requests("ClubEdit").size() == 2; }));
    settle();
    EXPECT_FALSE(requests("ClubEdit").back().field("headPic").empty());
    EXPECT_TRUE(waitFor([&] { return toasted("上传失败,请重新上传！"); }));
}

TEST_F(OrgScreens, TheInformationTabShowsTheClubAndItsEditButtonOnlyToOfficers) {
    student();
    auto member = club("501");
    member->buttonBarClicked(2);
    settle();
    EXPECT_TRUE(kit::testing::findLabel(window, "志愿公益"));
    EXPECT_TRUE(kit::testing::findLabel(window, "校团委"));
    auto edit = kit::testing::findButton(window, "编辑");
    EXPECT_TRUE(!edit || !kit::testing::isVisible(*edit));
}

// Typing counts the characters up to 80; an edit from the 80th character on is let through with a
// warning and leaves the counter as it was.
TEST_F(OrgScreens, ThePublishCounterWarnsPastEightyAndLetsTheTextGrow) {
    student();
    auto publish = kit::create<OrgDetailPublishController>();
    publish->clubId = "501";
    push(publish);
    // The text begins a small margin under the bar, with no empty band between them.
    const auto text = publish->textView->convertRectTo(publish->textView->bounds(), nullptr);
    EXPECT_GE(text.minY(), 64);
    EXPECT_LE(text.minY(), 80);
    EXPECT_EQ(publish->countLabel->textColor(), orgHex("#F2F2F2"));
    ASSERT_TRUE(kit::testing::tap(publish->textView));
    ASSERT_TRUE(kit::testing::type("五个字符号"));
    EXPECT_EQ(publish->countLabel->text().value_or(""), "5/80");
    EXPECT_TRUE(publish->placeHolderLabel->isHidden());
    ASSERT_TRUE(kit::testing::type(std::string(75, 'x')));
    EXPECT_EQ(publish->countLabel->text().value_or(""), "80/80");
    EXPECT_FALSE(toasted("请输入小于80个字！"));
    ASSERT_TRUE(kit::testing::type("yz"));
    EXPECT_EQ(publish->countLabel->text().value_or(""), "80/80");
    EXPECT_EQ(OrgDetailPublishController::characterCount(publish->textView->text()), 82U);
    // Said once for the run of keys past the bound, not at each.
    auto warnings = toasts();
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), "请输入小于80个字！"), 1);
    // Back under the bound and past it again, it is said again.
    ASSERT_TRUE(kit::testing::press(kit::testing::Key::Backspace, 3));
    ASSERT_TRUE(kit::testing::type("ab"));
    warnings = toasts();
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), "请输入小于80个字！"), 2);
}

TEST_F(OrgScreens, AMemberPublishesAPostWithThreePicturesOnce) {
    student();
    auto page = club("501");
    ASSERT_FALSE(page->publishBtn->isHidden());
    auto publish = kit::create<OrgDetailPublishController>();
    publish->clubId = "501";
    push(publish);
    // No picture: nothing goes out.
    publish->comfirmAction();
    settle();
    EXPECT_TRUE(toasted("没有图片"));
    for (const char* text : {"one", "two", "three"}) {
        publish->picArray.push_back(kit::qr::generateWithSide(text, 90));
    }
    // Three picture tiles and the add tile, square, four to a line.
    publish->reloadGrid();
    const auto tiles = publish->imageCollectView->subviews();
    ASSERT_EQ(tiles.size(), 4U);
    auto last = std::dynamic_pointer_cast<OrgDetailCollectionCell>(tiles.back());
    ASSERT_TRUE(last);
    EXPECT_EQ(last->imageView->image(), kit::Image::named("tianjia@2x.png"));
    EXPECT_EQ(last->frame().width(), last->frame().height());
    EXPECT_EQ(std::dynamic_pointer_cast<OrgDetailCollectionCell>(tiles.front())->imageView->image(),
              publish->picArray.front());
    // Text over 80 characters is refused on confirm, whatever the caret.
    publish->textView->setText(std::string(81, 'x'));
    publish->comfirmAction();
    settle();
    EXPECT_TRUE(toasted("文字不满足条件"));
    EXPECT_TRUE(requests("ElegantAdd").empty());
    publish->textView->setText(std::string("三张照片"));
    publish->comfirmAction();
    // A second confirm while the first is under way sends nothing more; the button stays as it is.
    EXPECT_TRUE(publish->confirmButton->isEnabled());
    publish->comfirmAction();
    ASSERT_TRUE(waitFor([&] { return requests("ElegantAdd").size() == 1; }));
    settle();
    const auto sent = requests("ElegantAdd").front();
    EXPECT_EQ(sent.field("content"), "三张照片");
    auto count = [](const std::string& list) { return std::count(list.begin(), list.end(), ',') + 1; };
    EXPECT_EQ(count(sent.field("img")), 3);
    EXPECT_EQ(count(sent.field("litimg")), 3);
    EXPECT_TRUE(waitFor([&] { return toasted("发布成功"); }));
    EXPECT_EQ(requests("ElegantAdd").size(), 1U);
}

} // namespace
} // namespace pellak
