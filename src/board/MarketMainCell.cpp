/*
 * Draws one table row of the market as two panels side by side, each with a photo, name, price,
 * view count and an optional status badge. The panels are built once per cell, placed in
 * layoutSubviews and refilled whenever the cell is reused. fill records which good each side
 * stands for, and a tap passes that index to panelTapped. showsStatus must be set before fill.
 */
#include "board/MarketMainCell.h"

#include "CoreLib/Color+Custom.h"
#include "CoreLib/String+OAURLEncodingAdditions.h"
#include "Entity/MarketEntity.h"
#include "board/BoardCommon.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Gestures.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "util/PellakUitlCommon.h"

namespace pellak {

namespace {

kit::Color cellHex(const char* text) {
    return Custom::colorWithHexString(kit::Value(text));
}

} // namespace

MarketMainCell::MarketMainCell() : kit::TableViewCell(kit::TableViewCellStyle::Default, kIdentifier) {}

// Builds one side without frames, which layoutSubviews sets. The tap is bound through sharedAs, so
// the cell must already be owned by a shared pointer; that is why didCreate calls this and the
// constructor doesn't.
MarketMainCell::Panel MarketMainCell::makePanel(bool left) {
    Panel panel;
    panel.view = kit::create<kit::View>();
    panel.view->setBackgroundColor(kit::Color::whiteColor());
    panel.view->layer.cornerRadius = 5;
    panel.view->layer.borderWidth = 0.8;
    panel.view->layer.borderColor = kit::Color::whiteColor();
    panel.view->setClipsToBounds(true);
    panel.image = kit::create<kit::ImageView>();
    panel.image->setClipsToBounds(true);
    panel.image->contentMode = kit::ContentMode::ScaleAspectFill;
    panel.title = kit::create<kit::Label>();
    panel.title->setFont(kit::Font::systemFont(14));
    // One line, capped at 18 points: a longer name is cut.
    panel.title->truncationIntended = true;
    panel.title->setTextColor(cellHex("#333333"));
    panel.money = kit::create<kit::Label>();
    panel.money->setFont(kit::Font::boldSystemFont(14));
    panel.money->setTextColor(cellHex("#ff5e6a"));
    panel.see = kit::create<kit::Label>();
    panel.see->setFont(kit::Font::systemFont(11));
    panel.see->setTextColor(cellHex("#999999"));
    panel.see->setTextAlignment(kit::TextAlignment::Right);
    panel.status = kit::create<kit::ImageView>();
    // Later subviews lie on top, so the badge comes last to stay visible over the photo.
    for (const auto& view : std::initializer_list<std::shared_ptr<kit::View>>{
             panel.image, panel.title, panel.money, panel.see, panel.status}) {
        panel.view->addSubview(view);
    }
    // The handler remembers only its side and looks up the index when tapped, because a reused
    // cell stands for other goods. An index of -1 marks an empty side, and the tap is dropped.
    panel.view->addGestureRecognizer(kit::create<kit::TapGestureRecognizer>(
        kit::weakly(sharedAs<MarketMainCell>(),
                    [left](MarketMainCell& me, kit::GestureRecognizer&) {
                        if (!me.panelTapped) {
                            return;
                        }
                        const long index = left ? me.leftIndex : me.rightIndex;
                        if (index >= 0) {
                            me.panelTapped(index);
                        }
                    }),
        "cellViewAction:"));
    contentView()->addSubview(panel.view);
    return panel;
}

void MarketMainCell::didCreate() {
    kit::TableViewCell::didCreate();
    selectionStyle = kit::TableViewCellSelectionStyle::None;
    setBackgroundColor(kit::Color::clearColor());
    contentView()->setBackgroundColor(kit::Color::clearColor());
    leftPanel = makePanel(true);
    rightPanel = makePanel(false);
}

void MarketMainCell::layoutSubviews() {
    kit::TableViewCell::layoutSubviews();
    const double width = contentView()->bounds().width();
    // The 45 points are three gaps of 15, at both edges and in the middle. At a width of 320 each
    // panel is 137.5 wide, and the right one runs from 167.5 to 305.
    const double panelWidth = (width - 45) / 2;
    const double height = kRowHeight - 15;
    leftPanel.view->setFrame(kit::Rect(15, 7, panelWidth, height));
    rightPanel.view->setFrame(kit::Rect(15 + panelWidth + 15, 7, panelWidth, height));
    for (Panel* panel : {&leftPanel, &rightPanel}) {
        // The photo ends 62 points above the panel's bottom and the texts are placed from the
        // bottom too, so a change of kRowHeight alters only the photo's height.
        panel->image->setFrame(kit::Rect(0, 0, panelWidth, height - 62));
        panel->status->setFrame(kit::Rect(panelWidth - 46, 0, 46, 46));
        panel->title->setFrame(kit::Rect(8, height - 58, panelWidth - 16, 18));
        panel->money->setFrame(kit::Rect(8, height - 30, panelWidth / 2, 20));
        panel->see->setFrame(kit::Rect(panelWidth / 2, height - 30, panelWidth / 2 - 8, 20));
    }
}

// Sets each part on every call, using empty or default content where the good has none, since a
// reused panel still holds the previous good.
void MarketMainCell::fillPanel(Panel& panel, const MarketEntity& goods) {
    panel.title->setText(goods.name.value_or(""));
    panel.see->setText(board::seeText(goods.seeNumber));
    panel.money->setText(board::priceText(goods.price));
    const std::string badge = board::judgeImage(goods.status);
    panel.status->setImage(showsStatus && !badge.empty() ? kit::Image::named(badge) : nullptr);
    panel.status->setHidden(!showsStatus);
    if (!goods.imgDTOList.empty() && goods.imgDTOList.front() && goods.imgDTOList.front()->imgPath) {
        PellakUitlCommon::setImageView(
            panel.image, kit::Value(OAURLEncodingAdditions::encodeUTF8(*goods.imgDTOList.front()->imgPath)),
            kit::Image::named(board::kDefaultImage), kit::Image::named(board::kDefaultImage),
            kit::Image::named(board::kErrorImage));
    } else {
        panel.image->setImage(kit::Image::named(board::kDefaultImage));
    }
}

// A missing good stores -1 and hides its panel without refilling it, so the old content stays
// there unseen until the next fill.
void MarketMainCell::fill(long index, const std::shared_ptr<MarketEntity>& left, long rightIndexOrNone,
                          const std::shared_ptr<MarketEntity>& right) {
    leftIndex = left ? index : -1;
    rightIndex = right ? rightIndexOrNone : -1;
    leftPanel.view->setHidden(!left);
    if (left) {
        fillPanel(leftPanel, *left);
    }
    rightPanel.view->setHidden(!right);
    if (right) {
        fillPanel(rightPanel, *right);
    }
    setNeedsLayout();
}

} // namespace pellak
