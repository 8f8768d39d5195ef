// The back arrow the app's navigation puts on every pushed screen sends the screen's own back
// action: each screen of the app that leaves in its own way (found in the sources, so that a new
// one cannot be missed) is reached through the drawn arrow, and does what only it does.

#include "AppFixture.h"

#include "account/PayPasswordScreens.h"
#include "account/RegisterThreeCon.h"
#include "account/UserSettingCon.h"
#include "activity/SchoolActivityDetail.h"
#include "app/BSNavigationController.h"
#include "board/MarketDetailCon.h"
#include "circle/PublicOrderCon.h"
#include "kit/testing/Drawn.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TableView.h"
#include "messages/ZBChatViewController.h"
#include "timetable/ClassMatesAddressListController.h"
#include "timetable/CulumScheduleViewController.h"
#include "widgets/YYPlaceholderTextView.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace pellak::testing {
namespace {

// The classes of the app's sources that declare their own back action.
std::set<std::string> screensWithTheirOwnBackAction() {
    // The path climbs two levels from the test data directory, so src has to sit beside that
    // directory's parent. If the folders are moved apart, the directory iterator throws and the
    // test fails instead of finding no screens.
    const std::filesystem::path sources = std::filesystem::path(PELLAK_TEST_DATA_DIR) / ".." / ".." / "src";
    // Captures the name from a line such as "class Row : public PickViewRow {", which gives Row. A
    // semicolon after the name stops the match, so a forward declaration like "class Row;" does
    // not change the class being read.
    const std::regex classLine(R"(^\s*(?:template\s*<[^>]*>\s*)?class\s+(\w+)\b[^;]*$)");
    // The word override must stand on the same line, so a call of bsBackAction, or a declaration
    // without override, does not count as a screen's own action.
    const std::regex backAction(R"(\bvoid\s+bsBackAction\s*\(\s*\)\s*override\b)");
    std::set<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(sources)) {
        if (entry.path().extension() != ".h") {
            continue;
        }
        std::ifstream in(entry.path());
        std::string line, current;
        // A class line comes before its members, so the last class name seen is taken as the owner
        // of a bsBackAction line. The name starts empty for each header, and a match before the
        // first class line is dropped.
        while (std::getline(in, line)) {
            // The regular expressions only run on lines holding their words: over every header of
            // the system they cost most of the test otherwise.
            std::smatch match;
            if (line.find("class") != std::string::npos && std::regex_search(line, match, classLine)) {
                current = match[1];
            } else if (line.find("bsBackAction") != std::string::npos &&
                       std::regex_search(line, backAction) && !current.empty()) {
                found.insert(current);
            }
        }
    }
    return found;
}

// One row of a picker.
class Row : public PickViewRow {
public:
    std::string strContent() const override { return "软件工程"; }
};

// Shows a BSNavigationController over a plain root screen in a visible window, so that the arrow
// can be tapped as it is drawn. With the root alone the stack holds 1 controller, the state in
// which each case starts.
class BackActionTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        window = kit::create<kit::Window>(kit::Screen::main().bounds());
        window->makeKeyAndVisible();
        stack = kit::create<BSNavigationController>(kit::create<BSViewController>());
        window->setRootViewController(stack);
        kit::testing::runUntilIdle();
    }
    void TearDown() override {
        // The window gives up the controller before both pointers are dropped, and the base class
        // goes last, so the stack is no longer a window's root when the base cleans up.
        window->setRootViewController(nullptr);
        window.reset();
        stack.reset();
        AppTest::TearDown();
    }

public:
    // This and the members below are public because the case lambdas use them through a
    // BackActionTest&. C++ does not let the derived test class reach protected members through a
    // reference to its base.
    void push(const kit::ViewControllerPtr& screen) {
        stack->pushViewController(screen, false);
        kit::testing::runUntilIdle();
    }
    // Taps the back arrow the navigation drew on the screen on top.
    void tapBack() {
        auto items = stack->topViewController()->navigationItem()->leftBarButtonItems();
        // A failed ASSERT returns from this helper alone. The case that called it still runs its
        // own checks afterwards.
        ASSERT_FALSE(items.empty());
        auto button = std::dynamic_pointer_cast<kit::Button>(items.front()->customView());
        ASSERT_TRUE(button);
        // Comparing the picture shows that the tap goes to the navigation's arrow and not to some
        // other button placed on the left.
        EXPECT_EQ(button->imageForState(kit::ControlStateNormal),
                  kit::Image::named(BSNavigationController::kBackImage));
        ASSERT_TRUE(kit::testing::tap(button));
        kit::testing::advance(1);
    }
    std::shared_ptr<kit::Window> window;
    std::shared_ptr<BSNavigationController> stack;
};

TEST_F(BackActionTest, TheArrowSendsEachScreensOwnBackAction) {
    struct Case {
        // Sets the screen up on the stack, taps the arrow and checks what its own action did.
        std::function<void(BackActionTest&)> run;
    };
    // The key is the class that declares the action, as the scan reports it, and not always the
    // class created: BoardDetailCon is tried through a MarketDetailCon.
    const std::map<std::string, Case> cases = {
        {"BoardDetailCon", {[](BackActionTest& t) {
             auto detail = kit::create<MarketDetailCon>();
             bool told = false;
             detail->TapBackBlock = [&] { told = true; };
             t.push(detail);
             t.tapBack();
             EXPECT_TRUE(told) << "the list that opened the good hears it was left";
         }}},
        {"SchoolActivityDatailCon", {[](BackActionTest& t) {
             auto detail = kit::create<SchoolActivityDatailCon>();
             bool told = false;
             detail->TapBackBlock = [&] { told = true; };
             t.push(detail);
             t.tapBack();
             EXPECT_TRUE(told) << "the list that opened the activity hears it was left";
         }}},
        {"CulumScheduleViewController", {[](BackActionTest& t) {
             auto grid = kit::create<CulumScheduleViewController>();
             t.push(grid);
             ASSERT_TRUE(grid->courceImage);
             // The picture is made visible first, so finding it hidden afterwards is the work of
             // the tap.
             grid->courceImage->setHidden(false);
             t.tapBack();
             EXPECT_TRUE(grid->courceImage->isHidden()) << "the timetable picture goes with the grid";
         }}},
        {"ClassMatesAddressListController", {[](BackActionTest& t) {
             auto own = kit::create<CulumScheduleViewController>();
             t.push(own);
             // The flag is set by hand on the grid lower in the stack. The screen pushed above it
             // has to clear the flag on that other screen when it leaves.
             own->isClassMates = true; // a classmate's grid switched every grid over
             t.push(kit::create<ClassMatesAddressListController>());
             t.tapBack();
             EXPECT_FALSE(own->isClassMates) << "the user's own grid shows the user's own courses again";
         }}},
        {"RegisterThreeCon", {[](BackActionTest& t) {
             auto form = kit::create<RegisterThreeCon>();
             t.push(form);
             auto row = std::make_shared<Row>();
             CustomPickView::showPickViewOn(form->view(), {row}, nullptr);
             ASSERT_TRUE(CustomPickView::current());
             t.tapBack();
             // Passes when there is no current picker as well as when one remains but is no longer
             // showing.
             EXPECT_FALSE(CustomPickView::current() && CustomPickView::current()->isShowing)
                 << "the profession picker closes with the form";
         }}},
        {"UserSettingCon", {[](BackActionTest& t) {
             auto settings = kit::create<UserSettingCon>();
             t.push(settings);
             auto table = settings->tableview();
             // The table must be in the view beforehand, or the check for a missing superview
             // after the tap would prove nothing.
             ASSERT_EQ(table->superview(), settings->view());
             t.tapBack();
             EXPECT_FALSE(table->superview()) << "the settings take their table away as they leave";
         }}},
        {"ModifyPayPasswordCon", {[](BackActionTest& t) {
             auto list = kit::create<ManagePayCon>();
             t.push(list);
             // The plain screen between the list and the confirmation tells the two ways back
             // apart: an ordinary pop would stop here, while the screen's own action goes on to
             // the list.
             t.push(kit::create<BSViewController>());
             auto confirm = kit::create<ModifyPayPasswordCon>();
             confirm->setType(2);
             t.push(confirm);
             t.tapBack();
             EXPECT_EQ(t.stack->topViewController(), list) << "the confirmation goes back to the list";
         }}},
        {"ZBChatViewController", {[](BackActionTest& t) {
             // With this screen between, the stack holds 3 controllers once the chat is pushed. An
             // ordinary pop would leave 2, so a size of 1 means the chat went to the root.
             t.push(kit::create<BSViewController>());
             auto chat = kit::create<ZBChatViewController>();
             chat->attach("otherId", kit::Value("2"));
             t.push(chat);
             t.tapBack();
             EXPECT_EQ(t.stack->viewControllers().size(), 1u) << "the chat goes back to the stack's root";
         }}},
        {"PublicOrderCon", {[](BackActionTest& t) {
             auto order = kit::create<PublicOrderCon>();
             t.push(order);
             // The text makes the form count as filled in, which is what brings up the question
             // instead of leaving at once.
             order->mainBodyTextView->setText("写了一半的晒单");
             t.tapBack();
             EXPECT_EQ(t.stack->topViewController(), order) << "a filled-in form asks before it goes";
             EXPECT_TRUE(kit::testing::isDrawn("确认放弃当前填写的信息吗？"));
             // Cancelling closes the question, so it does not stand over the screens of the next
             // case.
             kit::testing::tapText("取消");
             kit::testing::advance(1);
         }}},
    };
    const auto found = screensWithTheirOwnBackAction();
    // Guards against a scan that finds too little, since an empty set would skip the loop and
    // pass. Together with the lookup below, which requires a row for each name found, it makes the
    // two sets equal.
    EXPECT_GE(found.size(), cases.size());
    for (const auto& name : found) {
        SCOPED_TRACE(name);
        auto it = cases.find(name);
        ASSERT_NE(it, cases.end()) << name << " leaves in its own way: add how to see it here";
        it->second.run(*this);
        // Some cases end with screens still pushed, such as the cancelled order form, so the stack
        // is brought back to its root before the next one.
        stack->popToRootViewController(false);
        kit::testing::runUntilIdle();
    }
}

} // namespace
} // namespace pellak::testing
