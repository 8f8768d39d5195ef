// After a login on the stand-in, a person sets a pay password from the pay-password management
// list and adds a countdown from the countdown list, the way the screens are used: rows tapped,
// digits pressed on the app's pad, the name typed. Screens passed are saved as PNGs under the build
// folder; the checks are on the screens and on what the stand-in keeps.

#include "JourneyFixture.h"

#include "Entity/SingleRemindVO.h"
#include "account/KeyBoardView.h"
#include "account/PayPasswordScreens.h"
#include "account/UserTimeCon.h"
#include "account/WalletScreens.h"
#include "app/AppScreens.h"
#include "app/BSNavigationController.h"
#include "base/BSViewController.h"
#include "kit/render/Renderer.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/TextField.h"
#include "net/PortAPI+UserCentre.h"
#include "store/ConfigureServiceTool.h"
#include "widgets/MyMBProgressHUD.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace pellak::testing {
namespace {

class WalletJourney : public JourneyTest {
protected:
    void TearDown() override {
        settleRequests();
        MyMBProgressHUD::hidden();
        MyMBProgressHUD::reset();
        JourneyTest::TearDown();
    }
    bool save(const std::string& step) { return saveScreen("wallet-" + step); }
    static void pressDigits(const std::shared_ptr<ModifyPayPasswordCon>& step, const std::string& digits) {
        ASSERT_TRUE(kit::testing::tap(step->array().front()));
        for (char c : digits) {
            for (const auto& key : step->keyView()->keys()) {
                if (key->currentTitle() == std::optional<std::string>(std::string(1, c))) {
                    key->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
                }
            }
        }
        kit::testing::advance(1);
    }
    std::shared_ptr<kit::ViewController> top() const { return stack->topViewController(); }

    std::shared_ptr<kit::NavigationController> stack;
};

TEST_F(WalletJourney, SetAPayPasswordAndAddACountdownAfterLogin) {
    kit::Application::shared().launch();
    kit::testing::runUntilIdle();
    bool loggedIn = false;
    PortAPI::login(
        *sender, std::string("13800000001"), std::string("xuesheng123"), [&] { loggedIn = true; },
        [](const PortAPI::Failure& failure) { ADD_FAILURE() << failure.text(); });
    ASSERT_TRUE(kit::testing::runUntil([&] { return loggedIn; }, 20));
    // The user's own stack, as the profile opens these screens from the 我的 tab.
    stack = kit::create<BSNavigationController>(kit::create<BSViewController>());
    kit::testing::keyWindow()->setRootViewController(stack);
    kit::testing::runUntilIdle();

    // The pay-password list offers setting one.
    stack->pushViewController(makeScreen("ManagePayCon"), false);
    auto list = std::dynamic_pointer_cast<ManagePayCon>(top());
    ASSERT_TRUE(list);
    ASSERT_TRUE(kit::testing::runUntil([&] { return !list->array.empty(); }, 20));
    kit::testing::runUntilIdle();
    EXPECT_TRUE(save("01-pay-password-list"));
    auto rows = list->tableview->visibleCells();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(std::static_pointer_cast<UserInfoCell>(rows[0])->userInfoCell1NameLable->text(),
              std::optional<std::string>("设置支付密码"));
    ASSERT_TRUE(kit::testing::tap(rows[0]));
    kit::testing::advance(1);

    // The login password, then the six digits twice.
    auto set = std::dynamic_pointer_cast<SetPayPasswordCon>(top());
    ASSERT_TRUE(set);
    ASSERT_TRUE(kit::testing::typeText(set->loginTextFiled, "xuesheng123"));
    EXPECT_TRUE(save("02-login-password"));
    ASSERT_TRUE(kit::testing::tap(set->doneBtn));
    kit::testing::advance(1);
    auto fresh = std::dynamic_pointer_cast<ModifyPayPasswordCon>(top());
    ASSERT_TRUE(fresh);
    pressDigits(fresh, "258036");
    auto confirm = std::dynamic_pointer_cast<ModifyPayPasswordCon>(top());
    ASSERT_TRUE(confirm);
    ASSERT_NE(confirm, fresh);
    pressDigits(confirm, "258036");
    EXPECT_TRUE(save("03-confirm-pay-password"));
    ASSERT_TRUE(kit::testing::tap(confirm->nextBtn));
    ASSERT_TRUE(kit::testing::runUntil([&] { return top() == list; }, 20));
    kit::testing::advance(1);
    EXPECT_EQ(kit::testing::toastHistory().back(), "支付密码设置成功");
    std::optional<bool> verified;
    PortAPI::yanzhenOldPayPassword(
        *sender, std::string("258036"), [&](const kit::Value&) { verified = true; },
        [&](const PortAPI::Failure&) { verified = false; });
    ASSERT_TRUE(kit::testing::runUntil([&] { return verified.has_value(); }, 20));
    EXPECT_TRUE(*verified);
    stack->popToRootViewController(false);
    kit::testing::runUntilIdle();

    // A countdown added from the list.
    stack->pushViewController(makeScreen("UserTimeCon"), false);
    kit::testing::advance(1);
    auto countdowns = std::dynamic_pointer_cast<UserTimeCon>(top());
    ASSERT_TRUE(countdowns);
    const std::size_t before = countdowns->userTimeList.size();
    countdowns->add();
    kit::testing::advance(1);
    auto editor = std::dynamic_pointer_cast<UserTimeEditCon>(top());
    ASSERT_TRUE(editor);
    ASSERT_TRUE(kit::testing::typeText(editor->nameTextField, "毕业答辩"));
    EXPECT_TRUE(save("04-new-countdown"));
    editor->submit();
    ASSERT_TRUE(kit::testing::runUntil([&] { return top() == countdowns; }, 20));
    kit::testing::advance(1);
    EXPECT_EQ(countdowns->userTimeList.size(), before + 1);
    EXPECT_TRUE(save("05-countdowns"));
    bool found = false;
    for (const auto& remind :
         ConfigureServiceTool::selectAllSingleRemindWithOutFilter(ObjectStore::context())) {
        found = found || (remind->content == std::optional<std::string>("毕业答辩") &&
                          remind->time == std::optional<std::string>("2025-12-13") && remind->rid);
    }
    EXPECT_TRUE(found);
    // The stand-in keeps it for the user.
    bool listed = false;
    for (const auto& line : standInLog()) {
        listed = listed || line.find("course/remind/YWRk") != std::string::npos;
    }
    EXPECT_TRUE(listed);
}

} // namespace
} // namespace pellak::testing
