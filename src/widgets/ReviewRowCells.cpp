/*
 * Builds two table cells for a person's record: one with action buttons below it, one with a tick
 * box beside it. In both, didCreate makes the subviews and wires the taps, and layoutSubviews
 * places them by the content view's width. A tap looks up the matching function in `actions` and
 * passes it the record that the subclass returns from shownRow. The person view comes from the
 * subclass's makeInfo, so these cells know nothing of the record's fields.
 */
#include "widgets/ReviewRowCells.h"

#include "CoreLib/Color+Custom.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Button.h"
#include "kit/ui/Gestures.h"
#include "kit/ui/ImageView.h"

namespace pellak {

namespace {

constexpr const char* kReviewTickImage = "gouxuan_2x_";

kit::Color rowHex(const char* text) {
    return Custom::colorWithHexString(kit::Value(text));
}

std::shared_ptr<kit::Button> rowButton() {
    auto button = kit::create<kit::Button>(kit::ButtonType::Custom);
    button->titleLabel()->setFont(kit::Font::systemFont(12));
    button->setBackgroundColor(kit::Color::whiteColor());
    return button;
}

// Relies on makeInfo having created `head` already. An info view without one gets no recognizer,
// and its picture then reports nothing.
void onHeadTap(const std::shared_ptr<ReviewRowInfoView>& info, const std::function<void()>& tapped) {
    if (info && info->head) {
        info->head->addGestureRecognizer(
            kit::create<kit::TapGestureRecognizer>([tapped](kit::GestureRecognizer&) { tapped(); }));
    }
}

} // namespace

ReviewRowCell::ReviewRowCell(const std::string& reuseIdentifier)
    : kit::TableViewCell(kit::TableViewCellStyle::Default, reuseIdentifier) {}

// The subviews are made here and not in the constructor because makeInfo is pure virtual: a call
// from the base constructor could not reach the subclass.
void ReviewRowCell::didCreate() {
    kit::TableViewCell::didCreate();
    selectionStyle = kit::TableViewCellSelectionStyle::None;
    setBackgroundColor(rowHex("#E7E7E7"));
    info = makeInfo();
    info->setBackgroundColor(kit::Color::whiteColor());
    contentView()->addSubview(info);
    leftButton = rowButton();
    rightButton = rowButton();
    bigButton = rowButton();
    spaceView = kit::create<kit::View>();
    spaceView->setBackgroundColor(rowHex("#F2F2F2"));
    // The order is the stacking order. bigButton lies above the left and right buttons, whose
    // strip it shares, and the divider lies above all three. The casts give the braced list a
    // single element type.
    for (const auto& view :
         {std::static_pointer_cast<kit::View>(leftButton), std::static_pointer_cast<kit::View>(rightButton),
          std::static_pointer_cast<kit::View>(bigButton), spaceView}) {
        contentView()->addSubview(view);
    }
    // Makes one handler per button from a pointer to the action's field. The field is read at the
    // time of the tap, so a list may fill or replace `actions` after the cell is created, and an
    // empty action is skipped. The cell owns the buttons, so the handler goes through kit::weakly
    // instead of holding the cell.
    auto report = [self = sharedAs<ReviewRowCell>()](auto member) {
        return kit::weakly(self, [member](ReviewRowCell& me, kit::Control&) {
            if (me.actions.*member) {
                (me.actions.*member)(me.shownRow());
            }
        });
    };
    leftButton->addTarget(kit::ControlEventTouchUpInside, report(&ReviewRowActions::left));
    rightButton->addTarget(kit::ControlEventTouchUpInside, report(&ReviewRowActions::right));
    bigButton->addTarget(kit::ControlEventTouchUpInside, report(&ReviewRowActions::big));
    onHeadTap(info, kit::weakly(sharedAs<ReviewRowCell>(), [](ReviewRowCell& me) {
                  if (me.actions.head) {
                      me.actions.head(me.shownRow());
                  }
              }));
}

void ReviewRowCell::layoutSubviews() {
    kit::TableViewCell::layoutSubviews();
    const double width = contentView()->bounds().width();
    // The info view covers 6 to 92 and the buttons 93 to 135, which is kHeight. The grey cell
    // background shows in the 6 points above and in the 1 point line between them, so a change
    // here must keep the sum equal to kHeight.
    info->setFrame(kit::Rect(0, 6, width, 86));
    leftButton->setFrame(kit::Rect(0, 93, width / 2, 42));
    rightButton->setFrame(kit::Rect(width / 2, 93, width / 2, 42));
    bigButton->setFrame(kit::Rect(0, 93, width, 42));
    // The divider is 22 high in a strip of 42, which leaves 10 points above and below it.
    spaceView->setFrame(kit::Rect(width / 2, 103, 1, 22));
}

void ReviewRowCell::styleButton(const std::shared_ptr<kit::Button>& button, const char* title,
                                const char* color, const char* icon) {
    button->setTitle(std::string(title));
    button->setTitleColor(rowHex(color));
    button->setImage(kit::Image::named(icon));
    // The inset is on the right side alone, which moves the picture away from the title that
    // follows it.
    button->setImageEdgeInsets(kit::EdgeInsets(0, 0, 0, 8));
}

ReviewEditRowCell::ReviewEditRowCell(const std::string& reuseIdentifier)
    : kit::TableViewCell(kit::TableViewCellStyle::Default, reuseIdentifier) {}

void ReviewEditRowCell::didCreate() {
    kit::TableViewCell::didCreate();
    selectionStyle = kit::TableViewCellSelectionStyle::None;
    setBackgroundColor(rowHex("#E7E7E7"));
    info = makeInfo();
    info->setBackgroundColor(kit::Color::whiteColor());
    contentView()->addSubview(info);
    selectedButton = kit::create<kit::Button>(kit::ButtonType::Custom);
    selectedButton->setBackgroundColor(kit::Color::whiteColor());
    selectedButton->layer.borderWidth = 1;
    selectedButton->layer.borderColor = rowHex("#8C8C8C");
    contentView()->addSubview(selectedButton);
    selectedButton->addTarget(
        kit::ControlEventTouchUpInside,
        kit::weakly(sharedAs<ReviewEditRowCell>(), [](ReviewEditRowCell& me, kit::Control&) {
            // The state flips before the report, so the list receives the new value: tapping an
            // unticked row passes true. The list has to remember it, since the next showRow
            // overwrites isClicked.
            me.isClicked = !me.isClicked;
            me.showTick();
            if (me.actions.tick) {
                me.actions.tick(me.shownRow(), me.isClicked);
            }
        }));
    onHeadTap(info, kit::weakly(sharedAs<ReviewEditRowCell>(), [](ReviewEditRowCell& me) {
                  if (me.actions.head) {
                      me.actions.head(me.shownRow());
                  }
              }));
}

void ReviewEditRowCell::layoutSubviews() {
    kit::TableViewCell::layoutSubviews();
    const double width = contentView()->bounds().width();
    // 6 points of grey plus 87 of info make up kHeight, 93. The tick box leaves 18 points to its
    // right (40 - 22).
    info->setFrame(kit::Rect(0, 6, width, 87));
    selectedButton->setFrame(kit::Rect(width - 40, 38, 22, 22));
}

// Sets the tick from the list's state without calling `actions.tick`. The record is not kept here,
// so shownRow must return this same row for later taps to report the right person.
void ReviewEditRowCell::showRow(const kit::Value& row, bool ticked) {
    info->fill(row);
    isClicked = ticked;
    showTick();
    setNeedsLayout();
}

// An unticked box has no picture, which leaves just its grey border.
void ReviewEditRowCell::showTick() {
    selectedButton->setImage(isClicked ? kit::Image::named(kReviewTickImage) : nullptr);
}

} // namespace pellak
