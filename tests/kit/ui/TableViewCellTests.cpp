/*
 * Checks the geometry and the visible states of a table cell. Cells are built at 320 by 44 without
 * a table, so tests call layoutIfNeeded() before reading frames that depend on new text,
 * accessories or editing state. The expected frames follow from a 15-point side margin, the fixed
 * text measurer and the space taken by accessories, separator or editing control. The later tests
 * follow the selection background and the swipe buttons as they enter and leave the cell's view
 * tree.
 */
#include "ListTestSupport.h"

#include "kit/graphics/Image.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/TableViewCell.h"

#include <gtest/gtest.h>

using namespace kit;

namespace {

class TableViewCellTest : public kit::testing::ListTest {
protected:
    static std::shared_ptr<TableViewCell> make(TableViewCellStyle style) {
        auto cell = kit::create<TableViewCell>(style, "id");
        cell->setFrame({0, 0, 320, 44});
        return cell;
    }
};

// With the fixed measurer a Latin letter is half an em wide and a line 1.2 em high; an 18-point
// line is 22 points once rounded up, a 12-point one 15.
TEST_F(TableViewCellTest, StandardStylesAreLaidOutAsThePhoneDoes) {
    auto plain = make(TableViewCellStyle::Default);
    plain->textLabel()->setText("Hello");
    EXPECT_EQ(plain->detailTextLabel(), nullptr);
    plain->layoutIfNeeded();
    EXPECT_EQ(plain->contentView()->frame(), Rect(0, 0, 320, 44));
    // A margin of 15 on both sides leaves 320 - 30 = 290.
    EXPECT_EQ(plain->textLabel()->frame(), Rect(15, 0, 290, 44));

    auto pictured = make(TableViewCellStyle::Default);
    pictured->textLabel()->setText("Hello");
    pictured->imageView()->setImage(Image::imageWithColor(Color::redColor(), {30, 30}, 2));
    pictured->layoutIfNeeded();
    EXPECT_EQ(pictured->imageView()->frame(), Rect(15, 7, 30, 30));
    // The picture ends at 15 + 30 = 45 and another 15 follows, so the text starts at 60 and runs
    // to the right margin: 305 - 60 = 245.
    EXPECT_EQ(pictured->textLabel()->frame(), Rect(60, 0, 245, 44));

    auto value1 = make(TableViewCellStyle::Value1);
    value1->textLabel()->setText("Name");
    value1->detailTextLabel()->setText("Value");
    value1->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
    value1->layoutIfNeeded();
    // The indicator ends 15 from the right edge: 320 - 15 - 8 = 297. The content view stops 10
    // before it, at 287.
    EXPECT_EQ(value1->accessoryFrame(), Rect(297, 16, 8, 13));
    EXPECT_EQ(value1->contentView()->frame(), Rect(0, 0, 287, 44));
    // Four letters of 9 points make 36. The detail's five make 45 and end flush with the content
    // view: 287 - 45 = 242.
    EXPECT_EQ(value1->textLabel()->frame(), Rect(15, 0, 36, 44));
    EXPECT_EQ(value1->detailTextLabel()->frame(), Rect(242, 0, 45, 44));
    EXPECT_EQ(value1->detailTextLabel()->textAlignment(), TextAlignment::Right);

    auto value2 = make(TableViewCellStyle::Value2);
    value2->textLabel()->setText("Key");
    value2->detailTextLabel()->setText("Detail");
    value2->layoutIfNeeded();
    EXPECT_EQ(value2->textLabel()->frame(), Rect(15, 0, 67, 44));
    // The first label ends at 15 + 67 = 82. After a gap of 6 the detail takes what is left up to
    // the margin: 305 - 88 = 217.
    EXPECT_EQ(value2->detailTextLabel()->frame(), Rect(88, 0, 217, 44));

    auto subtitle = make(TableViewCellStyle::Subtitle);
    subtitle->textLabel()->setText("标题");
    subtitle->detailTextLabel()->setText("说明");
    subtitle->layoutIfNeeded();
    // The two lines are 22 + 15 = 37 high together. Centring them in 44 gives 3.5, which is
    // rounded to 4, and the second line starts directly below at 26.
    EXPECT_EQ(subtitle->textLabel()->frame(), Rect(15, 4, 290, 22));
    EXPECT_EQ(subtitle->detailTextLabel()->frame(), Rect(15, 26, 290, 15));
}

TEST_F(TableViewCellTest, AccessoryViewsSeparatorAndEditing) {
    auto cell = make(TableViewCellStyle::Default);
    auto badge = kit::create<View>(Rect(0, 0, 30, 20));
    cell->setAccessoryView(badge);
    cell->setSeparator(true, Color::grayColor(), EdgeInsets(0, 15, 0, 0));
    cell->layoutIfNeeded();
    EXPECT_EQ(badge->superview(), cell);
    // The view keeps its own size and ends at the right margin: 320 - 15 - 30 = 275. The content
    // again stops 10 before it.
    EXPECT_EQ(badge->frame(), Rect(275, 12, 30, 20));
    EXPECT_EQ(cell->contentView()->frame(), Rect(0, 0, 265, 43.5)); // half a point left for the line
    // The left inset shortens the line to 320 - 15 = 305, and it fills the last half point of the
    // 44.
    EXPECT_EQ(cell->separatorFrame(), Rect(15, 43.5, 305, 0.5));

    cell->setEditing(true);
    cell->layoutIfNeeded();
    EXPECT_TRUE(badge->isHidden());
    EXPECT_EQ(cell->editingControlFrame(), Rect(0, 0, 38, 43.5));
    // With the accessory hidden the content reaches the right edge: 320 - 38 = 282.
    EXPECT_EQ(cell->contentView()->frame(), Rect(38, 0, 282, 43.5));
    // The cell is still in editing mode, but a style without a control needs no indent.
    cell->setEditingStyle(TableViewCellEditingStyle::None);
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->contentView()->frame().x(), 0);
}

TEST_F(TableViewCellTest, SelectionShowsABackgroundAndHighlightsLabels) {
    auto cell = make(TableViewCellStyle::Default);
    cell->textLabel()->setText("x");
    cell->setSelected(true);
    ASSERT_FALSE(cell->subviews().empty());
    // The front of the subview list is the rearmost view, so the background lies behind the
    // labels. The pointer is kept because the same view is expected back when the cell is
    // highlighted later.
    auto background = cell->subviews().front();
    EXPECT_EQ(background->backgroundColor(), TableViewCell::defaultSelectedBackgroundColor());
    EXPECT_EQ(background->frame(), Rect(0, 0, 320, 44));
    EXPECT_TRUE(cell->textLabel()->isHighlighted());
    cell->prepareForReuse();
    EXPECT_FALSE(cell->isSelected());
    EXPECT_EQ(background->superview(), nullptr);
    EXPECT_FALSE(cell->textLabel()->isHighlighted());

    cell->setHighlighted(true);
    EXPECT_EQ(background->superview(), cell);
    cell->setHighlighted(false);
    EXPECT_EQ(background->superview(), nullptr);

    // The cell still becomes selected; this style suppresses just the background and the label
    // highlight.
    cell->selectionStyle = TableViewCellSelectionStyle::None;
    cell->setSelected(true);
    EXPECT_EQ(background->superview(), nullptr);
    EXPECT_FALSE(cell->textLabel()->isHighlighted());
}

TEST_F(TableViewCellTest, SwipeActionsSlideTheContent) {
    auto cell = make(TableViewCellStyle::Default);
    std::vector<std::size_t> tapped;
    TableViewRowAction remove;
    remove.title = "删除"; // 2 x 18 points of text plus 15 on each side
    cell->showSwipeActions({remove}, [&](std::size_t i) { tapped.push_back(i); });
    ASSERT_EQ(cell->swipeActionButtons().size(), 1u);
    auto button = cell->swipeActionButtons()[0];
    // The button is 2 x 18 + 30 = 66 wide and sits at the right edge: 320 - 66 = 254. The content
    // moves left by the same 66 and keeps its width.
    EXPECT_EQ(button->frame(), Rect(254, 0, 66, 44));
    EXPECT_EQ(button->backgroundColor(), remove.effectiveBackgroundColor());
    EXPECT_EQ(cell->contentView()->frame(), Rect(-66, 0, 320, 44));
    button->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_EQ(tapped, std::vector<std::size_t>{0});
    cell->hideSwipeActions();
    cell->layoutIfNeeded();
    EXPECT_EQ(button->superview(), nullptr);
    EXPECT_EQ(cell->contentView()->frame(), Rect(0, 0, 320, 44));
}

} // namespace
