// The small pieces of the participant lists: the sign-up review's edit row (what it shows for a
// record, that a reused row forgets an old tick, that a tap only asks its delegate), the hour
// picker of the exception review, and the two sample lists that ask no server.

#include "activitymanage/ManagerPanels.h"

#include "activity/ActivityManagerTopView.h"
#include "kit/graphics/Image.h"
#include "kit/testing/UI.h"
#include "kit/ui/AttributedString.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/Layouts.h"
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

// The credit's card: the three texts, the question's run in red (nothing red for an empty run or
// one outside the text), the note grey; its buttons only report.
TEST(ExceptionCard, FillsItsTextsAndOnlyReportsItsButtons) {
    registerManagerPanelLayouts();
    auto card = AdminExceptionHintView::adminExceptionHintView();
    ASSERT_TRUE(card);
    auto reds = [&] {
        std::vector<kit::Range> found;
        for (const auto& run : card->hintLabel->attributedText()->runs()) {
            if (run.attributes.foregroundColor == kit::Color::redColor()) {
                found.push_back(run.range);
            }
        }
        return found;
    };
    struct Case {
        std::size_t location;
        std::size_t length;
        std::size_t reds;
    };
    for (const auto& c : {Case{7, 1, 1}, Case{7, 0, 0}, Case{99, 1, 0}}) {
        card->initTitles("异常审核", "确定给该学生记1次志愿者积累？", "(说明)", c.location, c.length);
        EXPECT_EQ(card->titleLabel->text(), "异常审核");
        EXPECT_EQ(card->confirmLabel->text(), "(说明)");
        EXPECT_EQ(card->hintLabel->text(), "确定给该学生记1次志愿者积累？");
        ASSERT_EQ(reds().size(), c.reds) << c.location << "/" << c.length;
        if (c.reds) {
            EXPECT_EQ(reds().front().location, 7U);
        }
    }
    int cancels = 0;
    int confirms = 0;
    card->cancelBtnClicked = [&] { ++cancels; };
    card->confirmBtnClicked = [&] { ++confirms; };
    card->leftButton->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
    card->rightButton->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(confirms, 1);
}

// The bottom bar by button set: which buttons show and what they say; another set leaves them.
TEST(ManagerBottomBar, ShowsTheButtonSetOfItsList) {
    registerManagerPanelLayouts();
    struct Case {
        int type;
        const char* left;
        const char* right;
        const char* big;
    };
    const Case cases[] = {
        {0, "拒绝", "通过", nullptr},
        {1, "取消资格", "发送消息", nullptr},
        {2, nullptr, nullptr, "发送消息"},
        {3, "发送消息", "异常审核", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        auto bar = ActivityManagersBaseBottomView::activityManagersBaseBottomView();
        ASSERT_TRUE(bar);
        bar->managerType = c.type;
        bar->initBottomView();
        for (const auto& [button, title] :
             {std::pair{bar->leftButton, c.left}, std::pair{bar->rightButton, c.right},
              std::pair{bar->bigButton, c.big}}) {
            EXPECT_EQ(button->isHidden(), title == nullptr);
            if (title) {
                EXPECT_EQ(button->titleForState(kit::ControlStateNormal), title);
            }
        }
    }
    auto other = ActivityManagersBaseBottomView::activityManagersBaseBottomView();
    other->managerType = 7;
    other->initBottomView();
    EXPECT_FALSE(other->leftButton->titleForState(kit::ControlStateNormal).has_value() &&
                 !other->leftButton->titleForState(kit::ControlStateNormal)->empty());
    int big = 0;
    auto signedIn = ActivityManagersBaseBottomView::activityManagersBaseBottomView();
    signedIn->managerType = 2;
    signedIn->initBottomView();
    signedIn->baseBottomBigButtonClicked = [&] { ++big; };
    signedIn->bigButton->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
    EXPECT_EQ(big, 1);
}

// The hub's step header keeps its square step marks round, however wide it is laid out.
TEST(HubStepHeader, KeepsItsStepMarksRound) {
    auto header = ActivityManagerTopView::activityManagerTopView();
    ASSERT_TRUE(header);
    for (double width : {320.0, 414.0}) {
        header->setFrame(kit::Rect(0, 0, width, ActivityManagerTopView::kHeight));
        header->layoutIfNeeded();
        for (const auto& mark : {header->signStep1, header->signStep2, header->signStep3}) {
            EXPECT_EQ(mark->frame().width(), mark->frame().height());
            EXPECT_EQ(mark->layer.cornerRadius, mark->frame().width() / 2);
        }
        EXPECT_LT(header->signStep1->frame().x(), header->spaceLineLeft->frame().x());
        EXPECT_LT(header->spaceLineRight->frame().x(), header->signStep3->frame().x());
    }
}

} // namespace
} // namespace pellak
