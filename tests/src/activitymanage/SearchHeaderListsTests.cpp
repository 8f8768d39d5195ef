// The older participant lists hung on the search header (the signed-in participants, the exception
// review and the older selected-participants list): keyword entry as the header reports it, the
// return key and "搜索", the bottom bar on the header, and each list's own edit mode and changes.

#include "OfficerScreenFixture.h"

#include "activitymanage/ManagerPanels.h"
#include "activitymanage/ParticipantCells.h"
#include "activitymanage/ParticipantListScreen.h"
#include "kit/testing/UI.h"
#include "kit/ui/Application.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ScreenRegistry.h"
#include "kit/ui/SearchBar.h"
#include "kit/ui/TextField.h"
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

class SearchHeaderLists : public OfficerScreenTest {
protected:
    std::vector<std::map<std::string, std::string>> sent(const std::string& route) const {
        std::vector<std::map<std::string, std::string>> found;
        for (const auto& request : standIn.requests()) {
            if (request.route == route) {
                found.emplace_back(request.fields.begin(), request.fields.end());
            }
        }
        return found;
    }
    long blanks() {
        kit::testing::advance(10);
        const auto all = kit::testing::toastHistory();
        return std::count(all.begin(), all.end(), std::string(ParticipantListScreen::kEmptyKeyword));
    }
    // The first row on screen.
    static std::shared_ptr<ActivityManagersBaseViewCell> topRow(const ParticipantListScreen& screen) {
        screen.tableView->layoutIfNeeded();
        std::shared_ptr<ActivityManagersBaseViewCell> top;
        for (const auto& cell : kit::testing::findViews<ActivityManagersBaseViewCell>(screen.tableView)) {
            if (!top || cell->frame().y() < top->frame().y()) {
                top = cell;
            }
        }
        return top;
    }
};

TEST_F(SearchHeaderLists, KeywordEntryIsTheHeadersAndSearchesByReturnOrSearch) {
    const struct {
        const char* name;
        const char* searchState;
    } lists[] = {{"AdminSignManager", "1"}, {"AdminSignUpManager", "4"}, {"AdminExceptionController", "1"}};
    const double screenHeight = kit::Screen::main().bounds().height();
    for (const auto& entry : lists) {
        SCOPED_TRACE(entry.name);
        const std::size_t earlier = sent("activity/ActManage/KeyWords").size();
        auto screen = open(entry.name);
        ASSERT_TRUE(screen);
        auto header = screen->managerBaseView;
        ASSERT_TRUE(header);
        // The header holds the list under its strip, and the bottom bar, hidden; no cover.
        EXPECT_EQ(screen->tableView->superview(), header);
        EXPECT_EQ(screen->tableView->frame().y(), ActivityManagersBaseView::kStripHeight);
        EXPECT_EQ(screen->bottomView->superview(), header);
        EXPECT_EQ(screen->bottomView->frame().y(), screenHeight - 106);
        EXPECT_TRUE(screen->bottomView->isHidden());
        EXPECT_FALSE(screen->filterView);
        EXPECT_FALSE(kit::testing::isVisible(*header->beginSearchBtn));
        EXPECT_FALSE(navigation->isNavigationBarHidden());

        // Keyword entry: the strip under the status bar, the bar hidden, "搜索" shown, the list
        // a bar's height longer; each new entry lengthens it once more.
        const double height = screen->tableView->frame().height();
        ASSERT_TRUE(kit::testing::tap(header->searchTextField));
        EXPECT_TRUE(navigation->isNavigationBarHidden());
        EXPECT_EQ(header->searchView->frame().y(), 20);
        EXPECT_EQ(screen->tableView->frame().y(), 20 + ActivityManagersBaseView::kStripHeight);
        EXPECT_EQ(screen->tableView->frame().height(), height + 44);
        EXPECT_TRUE(kit::testing::isVisible(*header->beginSearchBtn));

        // The return key refuses a blank word and keeps the keyboard.
        const long before = blanks();
        kit::testing::pressReturn(header->searchTextField);
        EXPECT_EQ(blanks(), before + 1);
        EXPECT_TRUE(header->searchTextField->isFirstResponder());
        EXPECT_EQ(sent("activity/ActManage/KeyWords").size(), earlier);

        // A word and the return key: one search with the list's state.
        ASSERT_TRUE(kit::testing::typeText(header->searchTextField, "学"));
        kit::testing::pressReturn(header->searchTextField);
        settle();
        auto searches = sent("activity/ActManage/KeyWords");
        ASSERT_EQ(searches.size(), earlier + 1);
        EXPECT_EQ(searches.back()["keyword"], "学");
        EXPECT_EQ(searches.back()["selected"], entry.searchState);
        EXPECT_EQ(screen->queryWord.value_or(""), "学");
        EXPECT_FALSE(header->searchTextField->isFirstResponder());
        EXPECT_TRUE(navigation->isNavigationBarHidden()) << "the bar stays hidden";

        ASSERT_TRUE(kit::testing::tap(header->searchTextField));
        EXPECT_EQ(screen->tableView->frame().height(), height + 88);
        // "搜索" searches for the bar's text.
        ASSERT_TRUE(kit::testing::typeText(header->searchTextField, "生"));
        ASSERT_TRUE(kit::testing::tap(header->beginSearchBtn));
        settle();
        searches = sent("activity/ActManage/KeyWords");
        ASSERT_EQ(searches.size(), earlier + 2);
        EXPECT_EQ(searches.back()["keyword"], "学生");
        EXPECT_EQ(screen->queryWord.value_or(""), "学") << "only the return key keeps the word";

        navigation->popToRootViewController(false);
        settle();
        navigation->setNavigationBarHidden(false, false);
    }
}

// The exception review on the header asks in a plain alert and credits with no notice; its edit
// mode's back arrow stays on the list. The older selected-participants list leaves by it.
TEST_F(SearchHeaderLists, EachListKeepsItsOwnEditModeAndChanges) {
    auto exception = open("AdminExceptionController");
    ASSERT_TRUE(exception);
    ASSERT_FALSE(exception->list()->rows().empty());
    auto row = topRow(*exception);
    ASSERT_TRUE(row);
    const std::string credited = row->dic["userId"].stringValue();
    ASSERT_TRUE(kit::testing::tap(row->rightButton));
    auto alert = kit::testing::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title.value_or(""), "异常审核");
    EXPECT_NE(alert->message.value_or("").find("确定给该学生记 1次志愿者积累？"), std::string::npos);
    ASSERT_TRUE(kit::testing::tapAlertButton("确定"));
    settle();
    auto credits = sent("activity/ActManage/T3BlcmF0ZQ");
    ASSERT_EQ(credits.size(), 1U);
    EXPECT_EQ(credits[0]["userId"], credited);
    EXPECT_EQ(credits[0]["selected"], "4");
    EXPECT_EQ(credits[0]["unusual"], "1");
    EXPECT_EQ(credits[0]["selfId"], "100");
    EXPECT_EQ(credits[0].count("push"), 0U);

    // Edit mode: the back arrow does nothing here.
    exception->editButtonClicked();
    settle();
    ASSERT_TRUE(exception->inEditMode());
    auto left = exception->navigationItem()->leftBarButtonItems();
    ASSERT_EQ(left.size(), 3U);
    ASSERT_TRUE(kit::testing::tap(left.front()->customView()));
    settle();
    EXPECT_EQ(navigation->topViewController(), exception);
    EXPECT_TRUE(exception->inEditMode());
    navigation->popToRootViewController(false);
    settle();

    // The older list: a cancellation sends push 100 and selfId 100; its back arrow leaves.
    auto older = open("AdminSignManager");
    ASSERT_TRUE(older);
    ASSERT_FALSE(older->list()->rows().empty());
    auto selected = topRow(*older);
    ASSERT_TRUE(selected);
    ASSERT_TRUE(kit::testing::tap(selected->leftButton));
    ASSERT_TRUE(kit::testing::tapAlertButton("确定"));
    settle();
    credits = sent("activity/ActManage/T3BlcmF0ZQ");
    ASSERT_EQ(credits.size(), 2U);
    EXPECT_EQ(credits[1]["selected"], "3");
    EXPECT_EQ(credits[1]["push"], "100");
    EXPECT_EQ(credits[1]["selfId"], "100");
    older->editButtonClicked();
    settle();
    ASSERT_TRUE(older->inEditMode());
    left = older->navigationItem()->leftBarButtonItems();
    ASSERT_EQ(left.size(), 3U);
    ASSERT_TRUE(kit::testing::tap(left.front()->customView()));
    settle();
    EXPECT_EQ(navigation->topViewController(), root);
}

TEST_F(SearchHeaderLists, LeavingTheOlderListWithItsMessageBoxOpenTurnsTheKeyboardManagerBackOn) {
    auto manager = kit::KeyboardManager::sharedManager();
    auto older = open("AdminSignManager");
    ASSERT_TRUE(older);
    auto row = topRow(*older);
    ASSERT_TRUE(row);
    ASSERT_TRUE(kit::testing::tap(row->rightButton));
    settle();
    ASSERT_TRUE(older->keybord);
    EXPECT_FALSE(manager->enable);
    navigation->popToRootViewController(false);
    settle();
    EXPECT_FALSE(older->keybord);
    EXPECT_TRUE(manager->enable);
    EXPECT_TRUE(manager->enableAutoToolbar);
}

} // namespace
} // namespace pellak
