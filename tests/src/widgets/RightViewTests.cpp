/*
 * Builds the two drop-down menus, which share a base class, and checks their measures, their hit
 * testing and their edge cases. The fixture's helper fills a menu, creates its buttons and shows
 * it over the window; a tap on an entry then runs the block, which adds the index to a list. The
 * menu is as large as the window, so a tap beside the panel reaches it too and closes it without
 * an index.
 */
#include "WidgetTestSupport.h"
#include "widgets/RightView.h"

#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"

namespace {

using namespace pellak;

class DropDownMenuTest : public widgettest::WidgetTest {
protected:
    template <class Menu>
    std::shared_ptr<Menu> make(std::vector<std::string> titles, std::vector<std::string> images = {}) {
        // The titles and images must be in place before creatButton, which makes the entries from
        // them. The block captures the fixture, so the menu must not call it after the test.
        auto menu = kit::create<Menu>();
        menu->init(kit::Value(), true);
        menu->titles = std::move(titles);
        menu->images = std::move(images);
        menu->TapActionBlock = [this](long index) { taps.push_back(index); };
        menu->creatButton();
        menu->show();
        return menu;
    }
    // Finds separators by what they are not: entries are buttons and the background is an image
    // view. Another plain view in the panel would be counted as a separator too.
    static std::vector<std::shared_ptr<kit::View>> separators(const std::shared_ptr<DropDownMenuView>& menu) {
        std::vector<std::shared_ptr<kit::View>> out;
        for (const auto& sub : menu->panel()->subviews()) {
            if (!std::dynamic_pointer_cast<kit::Button>(sub) &&
                !std::dynamic_pointer_cast<kit::ImageView>(sub)) {
                out.push_back(sub);
            }
        }
        return out;
    }
    std::vector<long> taps;
};

TEST_F(DropDownMenuTest, MeasuresOfBothMenus) {
    const double w = window()->bounds().width();
    auto right = make<RightView>({"编辑内容", "不出售了", "已售出"}, {"a", "b", "c"});
    EXPECT_EQ(right->frame(), window()->bounds());
    // Three entries of 40 make the height of 120, and the panel touches the right edge.
    EXPECT_EQ(right->panel()->frame(), kit::Rect(w - 99, 64, 99, 120));
    auto background = std::dynamic_pointer_cast<kit::ImageView>(right->panel()->subviews().front());
    ASSERT_TRUE(background);
    // The background starts 8 above the panel and is 10 higher: 3 x 40 + 10 = 130, so it ends 2
    // below it.
    EXPECT_EQ(background->frame(), kit::Rect(0, -8, 99, 130));
    const auto lines = separators(right);
    ASSERT_EQ(lines.size(), 2u); // the first entry has none
    // A separator lies at the top of its entry: 1 x 40, then 2 x 40.
    EXPECT_EQ(lines[0]->frame(), kit::Rect(1, 40, 97, 0.5));
    EXPECT_EQ(lines[1]->frame(), kit::Rect(1, 80, 97, 0.5));
    // The button's title is the given text with a space in front, so the search needs the space
    // too.
    auto entry = kit::testing::findButton(right, " 不出售了");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->frame(), kit::Rect(10, 40, 99, 40));
    EXPECT_EQ(entry->tag, 1);
    widgettest::writeGallery("RightView", window());
    right->hide();

    auto option = make<OptionView>({"全部", "3个月内", "6个月内", "1年内", "自定义筛选"});
    // Entries are 42 high here, so five make 210. The panel ends 189 - 169 = 20 points before the
    // right edge.
    EXPECT_EQ(option->panel()->frame(), kit::Rect(w - 189, 64, 169, 210));
    EXPECT_EQ(separators(option)[0]->frame(), kit::Rect(1, 42, 167, 1));
    // This is entry 3, which starts at 3 x 42 = 126.
    EXPECT_EQ(kit::testing::findButton(option, " 1年内")->frame(), kit::Rect(40, 126, 169, 42));
    widgettest::writeGallery("OptionView", window());
}

TEST_F(DropDownMenuTest, HitTestingEntriesAndTheBackdrop) {
    const double w = window()->bounds().width();
    auto menu = make<RightView>({"a", "b", "c"}, {"x", "y", "z"});
    // Outside the panel: closes without calling the block.
    kit::testing::tapAt(window(), {20, 300});
    EXPECT_TRUE(taps.empty());
    EXPECT_EQ(menu->superview(), nullptr);

    // Entry 2 (rows are 40 high from y 64).
    menu->show();
    kit::testing::tapAt(window(), {w - 50, 64 + 2 * 40 + 20});
    EXPECT_EQ(taps, std::vector<long>{2});
    EXPECT_EQ(menu->superview(), nullptr);

    // Without a block a tap on an entry leaves the menu open.
    menu->TapActionBlock = nullptr;
    menu->show();
    kit::testing::tapAt(window(), {w - 50, 64 + 20});
    EXPECT_EQ(menu->superview(), window());
}

TEST_F(DropDownMenuTest, ShowTwiceLeavesOneCopyAndEdgeLists) {
    auto menu = make<RightView>({"a"}, {"x"});
    // The helper has shown the menu already, so this is the second show.
    menu->show();
    int copies = 0;
    for (const auto& sub : window()->subviews()) {
        copies += sub == menu;
    }
    EXPECT_EQ(copies, 1);
    menu->hide();

    // Fewer pictures than titles: the entries without one have no icon.
    auto fewer = make<RightView>({"a", "b", "c"}, {"x"});
    // One background, three entries and two separators; an icon is no subview of the panel itself.
    EXPECT_EQ(fewer->panel()->subviews().size(), 1u + 3u + 2u);
    fewer->hide();

    // No titles: a panel of height 0 with a 10-point strip of the background; any tap closes.
    auto empty = make<OptionView>({});
    EXPECT_EQ(empty->panel()->frame().size.height, 0);
    EXPECT_EQ(empty->panel()->subviews().front()->frame(), kit::Rect(0, -8, 169, 10));
    kit::testing::tapAt(window(), {100, 100});
    EXPECT_EQ(empty->superview(), nullptr);
    EXPECT_TRUE(taps.empty());
}

} // namespace
