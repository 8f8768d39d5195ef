/*
 * Builds a comment row in code, registers it as a layout and fills it from a comment. getInstance
 * loads a row and adds its separator; setCellWithVO then fills it and fits the text and separator
 * to the comment. The height methods need no cell, so a row can be measured before one exists.
 * Measuring and drawing share displayedText, the 12 point font and the kTextInset width, and these
 * must change together or text will be cut off or leave gaps.
 */
#include "widgets/CircleMessageCell.h"

#include "widgets/ImageView+WebCache.h"
#include "widgets/WidgetWindow.h"

#include "CoreLib/Color+XTExtention.h"
#include "Entity/CircleUserVO.h"
#include "kit/foundation/Format.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/TextMeasurer.h"
#include "kit/ui/AttributedString.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/Layouts.h"
#include "util/Common.h"

#include <limits>

namespace pellak {

namespace {

// Parses a colour string and falls back to the given colour when it cannot be read.
kit::Color commentColor(const char* text, const kit::Color& fallback) {
    return XTExtention::colorWithString(kit::Value(text)).value_or(fallback);
}

// Lays the row out for the current screen width. The height of 80 and the text height of 20 are
// provisional, as the real ones depend on the comment.
kit::Layouts::Objects buildCommentLayout(const std::shared_ptr<kit::Object>&) {
    const double w = widgets::screenSize().width;
    auto cell = kit::create<CircleMessageCell>(kit::TableViewCellStyle::Default,
                                               std::string(CircleMessageCell::kLayoutName));
    cell->setFrame({0, 0, w, 80});
    auto content = cell->contentView();
    auto head = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(12, 10, 40, 40));
    head->addTarget(kit::ControlEventTouchUpInside,
                    kit::weakly(cell, [](CircleMessageCell& self, kit::Control&) { self.clickHead(); }));
    auto name = kit::create<kit::Label>(kit::Rect(60, 10, w - 160, 16));
    name->setFont(kit::Font::systemFont(13));
    auto floor = kit::create<kit::Label>(kit::Rect(w - 95, 10, 80, 16));
    floor->setFont(kit::Font::systemFont(11));
    floor->setTextColor(kit::Color::grayColor());
    floor->setTextAlignment(kit::TextAlignment::Right);
    auto date = kit::create<kit::Label>(kit::Rect(60, 28, w - 160, 14));
    date->setFont(kit::Font::systemFont(10));
    date->setTextColor(kit::Color::lightGrayColor());
    auto text = kit::create<kit::Label>(kit::Rect(60, 50, w - CircleMessageCell::kTextInset, 20));
    text->setFont(kit::Font::systemFont(12));
    text->setNumberOfLines(0);
    text->setLineBreakMode(kit::LineBreakMode::WordWrap);
    for (const auto& view :
         std::initializer_list<std::shared_ptr<kit::View>>{head, name, floor, date, text}) {
        // The cell's fields for these views do not own them, so the content view has to take them
        // in before the local pointers go out of scope.
        content->addSubview(view);
    }
    cell->headButton = head;
    cell->titleLabel = name;
    cell->orgLabel = floor;
    cell->dateLabel = date;
    cell->contentLabel = text;
    return {cell};
}

} // namespace

void CircleMessageCell::registerLayout() {
    // Makes repeated calls harmless, as getInstance comes through here for each cell.
    if (!kit::Layouts::hasLayout(kLayoutName)) {
        kit::Layouts::registerLayout(kLayoutName, buildCommentLayout);
    }
}

std::shared_ptr<CircleMessageCell> CircleMessageCell::getInstance() {
    registerLayout();
    auto cell = kit::Layouts::loadFirst<CircleMessageCell>(kLayoutName);
    if (!cell) {
        return nullptr;
    }
    cell->selectionStyle = kit::TableViewCellSelectionStyle::None;
    const double width = cell->contentView()->bounds().width();
    // Runs from x = 20 to the right edge: 300 wide in a content view of 320. The vertical position
    // fits the provisional height until setCellWithVO moves it.
    cell->sperateLine = kit::create<kit::View>(kit::Rect(20, cell->bounds().height() - 1, width - 20, 0.5));
    cell->sperateLine->setBackgroundColor(kit::Color(0, 0, 0, 0.2));
    cell->contentView()->addSubview(cell->sperateLine);
    return cell;
}

// Puts the reply prefix before the text only when the comment names another user and that name
// passes judgeValidString. A missing text counts as empty, so a reply can consist of the prefix
// alone.
std::string CircleMessageCell::displayedText(const CommentVO& comment) {
    const std::string text = comment.text.value_or("");
    if (comment.commentNickname && Common::judgeValidString(kit::Value(*comment.commentNickname))) {
        return kit::format(kReplyPrefixFormat, *comment.commentNickname) + text;
    }
    return text;
}

kit::AttributedString CircleMessageCell::displayedAttributedText(const CommentVO& comment) {
    const std::string whole = displayedText(comment);
    kit::AttributedString attributed(whole);
    kit::TextAttributes font;
    font.font = kit::Font::systemFont(12);
    attributed.addAttributes(font, kit::Range(0, kit::text::length16(whole)));
    // The prefix length is what remains after taking off the comment's own text, counted in UTF-16
    // units like the ranges. With 12 units in all and 5 of own text, the prefix is 7: grey covers
    // 0 to 7, and the text colour the 5 units from 7 on. Without a prefix it is 0 and the grey is
    // skipped.
    const std::size_t prefix = kit::text::length16(whole) - kit::text::length16(comment.text.value_or(""));
    if (prefix > 0) {
        kit::TextAttributes grey;
        grey.foregroundColor = kit::Color::lightGrayColor();
        attributed.addAttributes(grey, kit::Range(0, prefix));
    }
    kit::TextAttributes own;
    own.foregroundColor = commentColor(kTextColor, kit::Color::blackColor());
    attributed.addAttributes(own, kit::Range(prefix, kit::text::length16(whole) - prefix));
    return attributed;
}

float CircleMessageCell::caculateContentHeight(const CommentVO& comment) {
    const double width = widgets::screenSize().width - kTextInset;
    // The unbounded height lets the text wrap to as many lines as the width requires.
    const auto size = kit::TextMeasurer::current()->boundingSize(
        displayedText(comment), kit::Font::systemFont(12), {width, std::numeric_limits<double>::infinity()});
    return static_cast<float>(size.height);
}

float CircleMessageCell::caculateHeight(const CommentVO& comment) {
    return caculateContentHeight(comment) + static_cast<float>(kRowExtra);
}

// Each view is locked first, and one that no longer exists is skipped. Text, colours, text height
// and separator are set anew on each call, so a cell can be filled again with another comment.
void CircleMessageCell::setCellWithVO(const CommentVO& comment, long floor) {
    if (auto head = headButton.lock()) {
        WebCache::setBackgroundImageWithURL(head, comment.header.value_or(""), kit::ControlStateNormal,
                                            nullptr);
        // Half the width makes the square button a circle, radius 20 for 40 by 40; the picture is
        // cut to it only because clipping is on.
        head->layer.cornerRadius = head->bounds().width() / 2;
        head->setClipsToBounds(true);
    }
    if (auto name = titleLabel.lock()) {
        name->setText(comment.nickname);
        name->setTextColor(comment.sexType() == 2   ? commentColor(kFemaleColor, kit::Color::grayColor())
                           : comment.sexType() == 1 ? commentColor(kMaleColor, kit::Color::grayColor())
                                                    : kit::Color::grayColor());
    }
    if (auto floorLabel = orgLabel.lock()) {
        floorLabel->setText(kit::format(kFloorFormat, floor));
    }
    if (auto date = dateLabel.lock()) {
        date->setText(comment.date());
    }
    if (auto content = contentLabel.lock()) {
        content->setAttributedText(displayedAttributedText(comment));
        auto frame = content->frame();
        frame.size.height = caculateContentHeight(comment);
        content->setFrame(frame);
    }
    if (sperateLine) {
        auto frame = sperateLine->frame();
        // Places the line one point above the row's bottom, so a row 95 high has it at 94. The
        // table must use caculateHeight for the row, or the line will be out of place.
        sperateLine->setFrame({frame.origin.x, caculateHeight(comment) - 1.0, frame.size.width, 0.5});
    }
}

// Reports the index held by the cell, which setCellWithVO does not set; whoever fills the cell
// must keep it current. Without a living delegate the tap is ignored.
void CircleMessageCell::clickHead() {
    if (auto target = delegate.lock()) {
        target->clickCommentHeadButton(index);
    }
}

} // namespace pellak
