/*
 * Shows a table of likers under a bar with a back arrow and the number of likes. number is read
 * once, while the view loads, so it has to be set before that. The row count comes from
 * peopleArray at the time the table asks, and a missing array counts as no rows. Rows are reused
 * through the identifier of PariseCell.
 */
#include "circle/PraiseController.h"

#include "circle/internal/CircleValues.h"
#include "kit/foundation/Format.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationBar.h"

namespace pellak {

PariseCell::PariseCell() : kit::TableViewCell(kit::TableViewCellStyle::Default, kIdentifier) {}

// Positions are fixed: the head is 36 square at x = 12, and both labels start at 60, which is 12 +
// 36 and another gap of 12.
void PariseCell::didCreate() {
    kit::TableViewCell::didCreate();
    headButton = kit::Button::buttonWithType(kit::ButtonType::Custom);
    headButton->setFrame(kit::Rect(12, 8, 36, 36));
    headButton->setBackgroundImage(kit::Image::named("user_head_defalut"));
    nameLable = kit::create<kit::Label>(kit::Rect(60, 8, 200, 20));
    nameLable->setFont(kit::Font::systemFont(15));
    nameLable->setTextColor(circle::hex("#333333"));
    timeLable = kit::create<kit::Label>(kit::Rect(60, 28, 200, 16));
    timeLable->setFont(kit::Font::systemFont(12));
    timeLable->setTextColor(circle::hex("#999999"));
    contentView()->addSubview(headButton);
    contentView()->addSubview(nameLable);
    contentView()->addSubview(timeLable);
}

void PraiseController::viewDidLoad() {
    BSViewController::viewDidLoad();
    auto back = kit::create<kit::BarButtonItem>(
        kit::Image::named("common_navbar_back_nor@2x"), kit::BarButtonItemStyle::Plain,
        kit::weakly(sharedAs<PraiseController>(),
                    [](PraiseController& self, kit::BarButtonItem&) { self.bsBackAction(); }));
    back->setTintColor(kit::Color::whiteColor());
    // A bar item used as plain text, without an action. With number at 5 it reads "有5人觉得很赞".
    auto count = kit::create<kit::BarButtonItem>(kit::format(kCountFormat, kit::Value(number)),
                                                 kit::BarButtonItemStyle::Plain);
    count->setTintColor(kit::Color::whiteColor());
    navigationItem()->setLeftBarButtonItems({back, count});
    const auto bounds = view()->bounds();
    tableview = kit::create<kit::TableView>(kit::Rect(0, 0, bounds.width(), bounds.height()),
                                            kit::TableViewStyle::Plain);
    tableview->autoresizingMask = kit::AutoresizingFlexibleWidth | kit::AutoresizingFlexibleHeight;
    tableview->setBackgroundColor(kit::Color::whiteColor());
    // The empty footer keeps a plain table from drawing separator lines for blank rows below the
    // last one.
    tableview->setTableFooterView(kit::create<kit::View>(kit::Rect()));
    auto self = sharedAs<PraiseController>();
    tableview->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
    tableview->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
    view()->addSubview(tableview);
}

std::shared_ptr<kit::TableViewCell> PraiseController::cellForRowAtIndexPath(kit::TableView& table,
                                                                            const kit::IndexPath&) {
    auto cell = std::dynamic_pointer_cast<PariseCell>(
        table.dequeueReusableCellWithIdentifier(PariseCell::kIdentifier));
    // Null when no used row is waiting or when it is of another class. One-time styling belongs in
    // this branch, since a reused row already has it.
    if (!cell) {
        cell = kit::create<PariseCell>();
        cell->selectionStyle = kit::TableViewCellSelectionStyle::None;
        // The round head of the row.
        cell->headButton->layer.cornerRadius = cell->headButton->bounds().width() / 2;
        // Without clipping, the square background image would show beyond the rounded corners.
        // Half of the 36 point width gives a radius of 18, which relies on didCreate having set
        // the frame by now.
        cell->headButton->layer.masksToBounds = true;
    }
    return cell;
}

} // namespace pellak
