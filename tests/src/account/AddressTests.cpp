// Shipping addresses: one default at a time, moving it, deleting rows (the default flags stay
// right whatever rows went before), row heights, and the edit screen's fields.

#include "account/ManageAddressCon.h"

#include "kit/foundation/NotificationCenter.h"
#include "kit/testing/UI.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TextField.h"

#include <gtest/gtest.h>

namespace pellak::testing {
namespace {

// Drives the address list through its own handlers and compares three views of the same fact: the
// isDefault texts in dataArray, the index in nowDefault and the button titles that marks() reads
// from the cells. SetUp pushes the screen on a navigation controller and fills it with three rows,
// the second being the default, so every test starts from index 1. Editing and adding are observed
// as a new top view controller, which is why the list has to sit in a stack. Changes are followed
// by pumping the run loop before cells or pushed screens are looked at.
class AddressTest : public kit::testing::UITest {
protected:
    void SetUp() override {
        kit::testing::UITest::SetUp();
        navigation = kit::create<kit::NavigationController>(kit::create<kit::ViewController>());
        show(navigation);
        list = kit::create<ManageAddressCon>();
        navigation->pushViewController(list, false);
        kit::testing::runUntilIdle();
        // The rows go straight into the screen's data, so the table learns of them only through
        // reloadData. nowDefault is not set here; the tests expect it to follow from the row
        // marked "YES".
        list->dataArray = {addressVO::createByName("甲", "1", "一号楼", "NO"),
                           addressVO::createByName("乙", "2", "二号楼", "YES"),
                           addressVO::createByName("丙", "3", "三号楼", "NO")};
        list->tableview->reloadData();
        kit::testing::runUntilIdle();
    }
    // Gives one title per data row, in row order. A row without a cell becomes "?" and a button
    // without a title becomes "", so either shows up as a mismatch in the comparison.
    std::vector<std::string> marks() {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < list->dataArray.size(); ++i) {
            auto cell = std::dynamic_pointer_cast<ManageCell>(list->tableview->cellForRowAtIndexPath({0, i}));
            out.push_back(cell ? cell->morenBtn->currentTitle().value_or("") : "?");
        }
        return out;
    }
    std::shared_ptr<kit::NavigationController> navigation;
    std::shared_ptr<ManageAddressCon> list;
};

TEST_F(AddressTest, OneDefaultAndMovingIt) {
    EXPECT_EQ(list->title(), "收货地址管理");
    EXPECT_EQ(marks(), (std::vector<std::string>{"设为默认", "默认地址", "设为默认"}));
    EXPECT_EQ(list->nowDefault, 1);
    list->clickMoren(2);
    kit::testing::runUntilIdle();
    EXPECT_EQ(marks(), (std::vector<std::string>{"设为默认", "设为默认", "默认地址"}));
    // Tapping the default again changes nothing.
    list->clickMoren(2);
    EXPECT_EQ(list->dataArray[2]->isDefault, "YES");
}

TEST_F(AddressTest, DeletingRowsLeavesNoStaleDefault) {
    // Row 0 lies before the default, so the default slides from index 1 to 0. An index left at 1
    // would now point at the wrong address.
    list->clickDelete(0);
    kit::testing::runUntilIdle();
    EXPECT_EQ(list->dataArray.size(), 2u);
    EXPECT_EQ(list->nowDefault, 0);
    list->clickDelete(0); // the default itself
    kit::testing::runUntilIdle();
    // With the default row gone no other row inherits the mark; -1 stands for no default.
    EXPECT_EQ(list->nowDefault, -1);
    list->dataArray.push_back(addressVO::createByName("丁", "4", "四号楼", "NO"));
    // Two rows are left by now, the old third one and the one just appended, so index 1 is the new
    // address. It takes the mark although there is no former default to clear.
    list->clickMoren(1);
    kit::testing::runUntilIdle();
    int defaults = 0;
    for (const auto& address : list->dataArray) {
        defaults += address->isDefault == "YES";
    }
    EXPECT_EQ(defaults, 1);
    EXPECT_EQ(marks(), (std::vector<std::string>{"设为默认", "默认地址"}));
    list->clickDelete(7); // beyond the list
    EXPECT_EQ(list->dataArray.size(), 2u);
}

TEST_F(AddressTest, RowsGrowWithTheirAddressAndTheEditorShowsIt) {
    const double one = *list->heightForRowAtIndexPath(*list->tableview, {0, 0});
    EXPECT_EQ(one, 122 + 18); // one line of 15-point text (1.2 em)
    // The height is asked for again without a reload, so it has to come from the address text as
    // it is at the time of the call.
    list->dataArray[0]->address = std::string(120, 'x');
    EXPECT_GT(*list->heightForRowAtIndexPath(*list->tableview, {0, 0}), one);

    list->clickEdit(1);
    kit::testing::advance(1);
    auto editor = std::dynamic_pointer_cast<EditAddressCon>(navigation->topViewController());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->title(), "编辑地址");
    // createByName took a single address text, and the editor shows it in both the zone and the
    // address field.
    EXPECT_EQ(editor->zoneTextFiled->text(), "二号楼");
    EXPECT_EQ(editor->addressTextFiled->text(), "二号楼");
    EXPECT_EQ(editor->manTextFiled->text(), "乙");
    // Finishing without having typed anything must leave the record's name as it was.
    editor->done();
    EXPECT_EQ(list->dataArray[1]->name, "乙");

    navigation->popViewController(false);
    list->addButtonClick();
    kit::testing::advance(1);
    editor = std::dynamic_pointer_cast<EditAddressCon>(navigation->topViewController());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->title(), "添加新地址");
    EXPECT_EQ(editor->manTextFiled->text(), "");
}

} // namespace
} // namespace pellak::testing
