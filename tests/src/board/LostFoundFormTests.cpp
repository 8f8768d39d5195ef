// The lost-and-found form's date: a date-only picker in place of the keyboard, no later than the
// moment the form was built and no more than 2,190 days back; a picked date is shown as
// "yyyy/MM/dd "; "完成" ends editing and fills in today's date when none was picked. Its limits:
// a text that reaches the limit where it is typed goes on at the end of the field, cut there.

#include "app/BSNavigationController.h"
#include "board/FindLostPublicCon.h"
#include "kit/foundation/Text.h"
#include "kit/testing/UI.h"
#include "kit/ui/Application.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/DatePicker.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextView.h"
#include "kit/ui/Toolbar.h"
#include "kit/ui/Window.h"
#include "src/app/AppFixture.h"
#include "support/StandIn.h"
#include "widgets/MyMBProgressHUD.h"
#include "widgets/YYPlaceholderTextView.h"

#include <gtest/gtest.h>

namespace pellak {
namespace {

constexpr double kDay = 86400;

class LostFoundFormTest : public kit::testing::StandInTest {
protected:
    void SetUp() override {
        StandInTest::SetUp();
        NetworkObject::reset();
        testing::resetShellState();
        MyMBProgressHUD::reset();
        kit::Keyboard::reset();
        window = kit::create<kit::Window>(kit::Screen::main().bounds());
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        kit::testing::runUntil([] { return false; }, 0.3);
        window->setRootViewController(nullptr);
        window.reset();
        kit::Keyboard::reset();
        MyMBProgressHUD::reset();
        testing::resetShellState();
        StandInTest::TearDown();
    }
    std::shared_ptr<FindLostPublicCon> open(int type) {
        auto form = kit::create<FindLostPublicCon>();
        form->type = type;
        window->setRootViewController(kit::create<BSNavigationController>(form));
        kit::testing::runUntilIdle();
        kit::Application::shared().layoutWindows();
        return form;
    }
    std::shared_ptr<kit::Window> window;
};

TEST_F(LostFoundFormTest, TheDateComesFromAPickerBetweenSixYearsBackAndNow) {
    const kit::Date now = kit::Date::now();
    auto form = open(0);
    auto date = form->fieldWithTag(3);
    ASSERT_TRUE(date);
    ASSERT_TRUE(form->datePicker);
    EXPECT_EQ(date->inputView(), form->datePicker);
    EXPECT_EQ(form->datePicker->datePickerMode(), kit::DatePickerMode::Date);
    EXPECT_EQ(form->datePicker->maximumDate(), now);
    EXPECT_EQ(form->datePicker->minimumDate(), now.addingTimeInterval(-2190 * kDay));

    // Editing opens the picker and leaves the date empty until one is picked.
    ASSERT_TRUE(kit::testing::tap(date));
    EXPECT_TRUE(date->isFirstResponder());
    EXPECT_EQ(date->text(), "");
    form->datePicker->pickDate(now.addingTimeInterval(-kDay));
    EXPECT_EQ(date->text(), FindLostPublicCon::dateText(now.addingTimeInterval(-kDay)));
    // Neither a day after today nor one before the earliest can be picked.
    form->datePicker->pickDate(now.addingTimeInterval(kDay));
    EXPECT_EQ(date->text(), FindLostPublicCon::todayText());
    form->datePicker->pickDate(now.addingTimeInterval(-2200 * kDay));
    EXPECT_EQ(date->text(), FindLostPublicCon::dateText(now.addingTimeInterval(-2190 * kDay)));

    // "完成" keeps a picked date and ends editing.
    auto bar = std::dynamic_pointer_cast<kit::Toolbar>(date->inputAccessoryView());
    ASSERT_TRUE(bar);
    form->doneStartAction();
    EXPECT_FALSE(date->isFirstResponder());
    EXPECT_EQ(date->text(), FindLostPublicCon::dateText(now.addingTimeInterval(-2190 * kDay)));
    // Without a pick it fills in today.
    date->setText(std::string("  "));
    form->doneStartAction();
    EXPECT_EQ(date->text(), FindLostPublicCon::todayText());
    EXPECT_EQ(FindLostPublicCon::todayText().back(), ' ');
}

TEST_F(LostFoundFormTest, TextReachingItsLimitGoesOnAtTheEndCutThere) {
    auto form = open(0);
    const std::string twenty = "一二三四五六七八九十甲乙丙丁戊己庚辛壬癸";
    const std::string eighteen = twenty.substr(0, 18 * 3);
    struct Case {
        const char* name;
        int tag;
        std::string text;
        std::size_t caret;
        std::string typed;
        std::string kept;
    };
    const Case cases[] = {
        {"a paste reaching the limit near the end", 1, eighteen, 17, "XYZ", eighteen + "XY"},
        {"a character after a full title", 1, twenty, 20, "X", twenty},
        {"a character inside a full title", 1, twenty, 3, "X", twenty},
        {"room left where it is typed", 1, "abc", 1, "Z", "aZbc"},
        {"the place holds 30", 4, std::string(29, 'p'), 10, "QR", std::string(29, 'p') + "Q"},
        {"the phone is not limited", 2, std::string(40, '1'), 40, "2", std::string(40, '1') + "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto field = form->fieldWithTag(c.tag);
        ASSERT_TRUE(field);
        field->setText(c.text);
        const kit::Range at(c.caret, 0);
        if (form->shouldChangeCharactersInRange(*field, at, c.typed)) {
            field->setText(kit::text::replace16(field->text(), at, c.typed));
        }
        EXPECT_EQ(field->text(), c.kept);
    }

    // The detail holds 100, its counter follows.
    auto detail = form->mainBodyTextView;
    const std::string ninetyNine(99, 'd');
    detail->setText(ninetyNine);
    EXPECT_FALSE(form->shouldChangeTextInRange(*detail, kit::Range(50, 0), "XY"));
    EXPECT_EQ(detail->text(), ninetyNine + "X");
    EXPECT_EQ(form->surplusLabel->text(), "100/100");
}

} // namespace
} // namespace pellak
