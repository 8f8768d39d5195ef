// The small pieces of the participant lists: the sign-up review's edit row (what it shows for a
// record, that a reused row forgets an old tick, that a tap only asks its delegate), the hour
// picker of the exception review, and the two sample lists that ask no server.

#include "activitymanage/ManagerPanels.h"

#include "kit/testing/UI.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Window.h"

#include <gtest/gtest.h>

#include <string>

namespace pellak {
namespace {

struct TickCounter : SelectButtonGetIndexDelegate {
    int taps = 0;
    void selectButtonAndGetCell(ActivityCheckEditTableViewCell&) override { ++taps; }
};

TEST(CheckEditRow, ShowsTheApplicantAndLeavesTheTickToItsDelegate) {
    struct Case {
        const char* authed;
        const char* major;
        const char* year;
        const char* badge;
        const char* majorShown;
    };
    const Case cases[] = {
        {"1", "会计学", "2024", "已认证", "会计学-2024"},
        {"0", "会计学", "2024", "未认证", "会计学-2024"},
        {nullptr, "暂无数据", "2024", "未认证", "暂无数据"},
    };
    auto row = kit::create<ActivityCheckEditTableViewCell>();
    for (const auto& c : cases) {
        kit::Dictionary record{{"name", kit::Value("林小雨")},
                               {"professionalName", kit::Value(c.major)},
                               {"year", kit::Value(c.year)},
                               {"gmtCreate", kit::Value("2026-12-02 09:07:00")}};
        if (c.authed) {
            record.set("authed", kit::Value(c.authed));
        }
        row->setModel(kit::Value(record), false);
        EXPECT_EQ(row->stateLabel->text(), c.badge);
        EXPECT_EQ(row->majorLabel->text(), c.majorShown);
        EXPECT_EQ(row->applyTimeLabel->text(), "申请时间:    2026-12-02 09:07:00");
        EXPECT_EQ(row->nameLabel->text(), "林小雨");
    }
    // A reused row that was ticked forgets the tick for a record that is not.
    row->setModel(kit::Value(kit::Dictionary{{"name", kit::Value("甲")}}), true);
    EXPECT_TRUE(row->selectButton->imageForState(kit::ControlStateNormal));
    row->setModel(kit::Value(kit::Dictionary{{"name", kit::Value("乙")}}), false);
    EXPECT_FALSE(row->selectButton->imageForState(kit::ControlStateNormal));

    // A tap asks the delegate and changes nothing itself; without one it does nothing.
    row->selectButtonAction();
    auto counter = std::make_shared<TickCounter>();
    row->delegate = counter;
    row->selectButtonAction();
    EXPECT_EQ(counter->taps, 1);
    EXPECT_FALSE(row->selectButton->imageForState(kit::ControlStateNormal));
}

struct HourCounter : AdminExceptionSelectTimeDelegate {
    int left = 0;
    int right = 0;
    void selectTimeLeftBtnClicked(AdminExceptionSelectTime&) override { ++left; }
    void selectTimeRightBtnClicked(AdminExceptionSelectTime&) override { ++right; }
};

TEST(ExceptionHourPicker, OffersOneToThreeAndReportsItsButtons) {
    auto panel = AdminExceptionSelectTime::adminExceptionSelectTime();
    EXPECT_EQ(panel->selectedHour, 0) << "untouched, no hour";
    ASSERT_EQ(panel->pickerView->numberOfRowsInComponent(0), 3);
    EXPECT_EQ(panel->pickerView->titleForRow(0, 0), "1");
    EXPECT_EQ(panel->pickerView->titleForRow(2, 0), "3");
    panel->pickerView->pickRow(1, 0);
    EXPECT_EQ(panel->selectedHour, 2);
    // Without a delegate the buttons do nothing.
    panel->leftButton->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
    auto counter = std::make_shared<HourCounter>();
    panel->delegate = counter;
    panel->leftButton->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
    panel->rightButton->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
    EXPECT_EQ(counter->left, 1);
    EXPECT_EQ(counter->right, 1);
}

TEST(SampleLists, ShowTenRowsOfTheirKind) {
    auto check = kit::create<AdminSignInCheckController>();
    auto base = kit::create<ActivityManagersBaseController>();
    for (const std::shared_ptr<ManagerSampleListScreen>& screen :
         {std::static_pointer_cast<ManagerSampleListScreen>(check),
          std::static_pointer_cast<ManagerSampleListScreen>(base)}) {
        auto navigation = kit::create<kit::NavigationController>(screen);
        auto window = kit::create<kit::Window>();
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        kit::testing::runUntilIdle();
        ASSERT_TRUE(screen->tableView);
        EXPECT_EQ(screen->tableView->numberOfRowsInSection(0), ManagerSampleListScreen::kRows);
        EXPECT_EQ(screen->editButton->titleForState(kit::ControlStateNormal), "编辑");
        window->setRootViewController(nullptr);
    }
    // The base form shows edit rows while it is not editing, the check list normal rows.
    EXPECT_EQ(base->heightForRowAtIndexPath(*base->tableView, kit::IndexPath(0, 0)), 93);
    EXPECT_EQ(check->heightForRowAtIndexPath(*check->tableView, kit::IndexPath(0, 0)), 135);
}

} // namespace
} // namespace pellak
