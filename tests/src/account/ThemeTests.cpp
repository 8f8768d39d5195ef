// The theme colour: choosing writes the colour and announces it, the mark follows the stored text
// exactly, and leaving calls back only when the colour changed.

#include "account/AccountNotifications.h"
#include "account/ThemeCon.h"

#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/testing/UI.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/NavigationController.h"

#include <gtest/gtest.h>

namespace pellak::testing {
namespace {

// Exercises the theme table on a pushed screen and watches three separate effects of a choice: the
// stored colour, the notice to observers and the callback on leaving. The fixture stores a
// starting colour, gives the screen the same text as its reference and counts notices and
// callbacks. A choice writes and announces at once, while the callback waits for the way back and
// depends on comparing the two colours.
class ThemeTest : public kit::testing::UITest {
protected:
    void SetUp() override {
        kit::testing::UITest::SetUp();
        kit::UserDefaults::standard().setObject(kit::Value("#32cbbb"), ThemeCon::kNavDefaultColor);
        theme = kit::create<ThemeCon>();
        theme->colorString = "#32cbbb";
        theme->TapBackBlock1 = [this](const kit::Value&) { ++callbacks; };
        navigation = kit::create<kit::NavigationController>(kit::create<kit::ViewController>());
        show(navigation);
        navigation->pushViewController(theme, false);
        kit::testing::runUntilIdle();
        // Added once the screen has settled, so the counter holds only notices caused by the
        // test's own choices.
        kit::NotificationCenter::defaultCenter().addObserver(account::kThemeDidChangeNotification, nullptr,
                                                             [this](const kit::Notification&) { ++notices; });
    }
    // One flag for each of the five rows, true where the tick is visible. A row without a cell
    // counts as unmarked.
    std::vector<bool> marks() {
        std::vector<bool> out;
        for (std::size_t i = 0; i < 5; ++i) {
            auto cell = std::dynamic_pointer_cast<ThemeCell>(theme->tableView->cellForRowAtIndexPath({0, i}));
            out.push_back(cell && !cell->selectImage->isHidden());
        }
        return out;
    }
    std::shared_ptr<ThemeCon> theme;
    std::shared_ptr<kit::NavigationController> navigation;
    int notices = 0;
    int callbacks = 0;
};

TEST_F(ThemeTest, ChoosingWritesAnnouncesAndMarks) {
    // The starting colour matches none of the five rows' texts, so nothing is ticked at first.
    EXPECT_EQ(marks(), std::vector<bool>(5, false));
    theme->didSelectRowAtIndexPath(*theme->tableView, {0, 2});
    kit::testing::runUntilIdle();
    EXPECT_EQ(kit::UserDefaults::standard().stringForKey(ThemeCon::kNavDefaultColor), "#ff686d");
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(marks(), (std::vector<bool>{false, false, true, false, false}));
    // Choosing the same row again still sends a notice; the announcement does not depend on a
    // change.
    theme->didSelectRowAtIndexPath(*theme->tableView, {0, 2});
    EXPECT_EQ(notices, 2);
    // Capital letters are another text: no mark.
    kit::UserDefaults::standard().setObject(kit::Value("#FF686D"), ThemeCon::kNavDefaultColor);
    theme->tableView->reloadData();
    kit::testing::runUntilIdle();
    EXPECT_EQ(marks(), std::vector<bool>(5, false));
}

TEST_F(ThemeTest, LeavingCallsBackOnlyAfterAChange) {
    theme->didSelectRowAtIndexPath(*theme->tableView, {0, 0});
    // Puts the starting text back after a choice, so the way back has to compare colours rather
    // than remember that a row was tapped.
    kit::UserDefaults::standard().setObject(kit::Value("#32cbbb"), ThemeCon::kNavDefaultColor);
    theme->leftButtonClick();
    EXPECT_EQ(callbacks, 0);
    theme->didSelectRowAtIndexPath(*theme->tableView, {0, 4});
    theme->leftButtonClick();
    EXPECT_EQ(callbacks, 1);
}

} // namespace
} // namespace pellak::testing
