/*
 * Works out from the text, the hint and its colour whether the hint shows, and keeps the answer in
 * one flag that draw reads. Typing reaches the flag through the text-change notification,
 * assignments in code through setText.
 */
#include "widgets/YYPlaceholderTextView.h"

#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Canvas.h"

namespace pellak {

void YYPlaceholderTextView::didCreate() {
    kit::TextView::didCreate();
    // Registered here because weak_from_this and shared_from_this need an owning shared_ptr, which
    // a constructor does not have yet.
    kit::NotificationCenter::defaultCenter().addObserver(
        weak_from_this(), kit::TextViewTextDidChangeNotification, shared_from_this(),
        kit::weakly(sharedAs<YYPlaceholderTextView>(),
                    [](YYPlaceholderTextView& self, const kit::Notification&) {
                        self.updateShouldDrawPlaceholder();
                    }));
}

YYPlaceholderTextView::~YYPlaceholderTextView() {
    // No owner is left by now, so shared_from_this would throw; an expired weak pointer can still
    // be told by its control block.
    kit::NotificationCenter::defaultCenter().removeObserver(std::weak_ptr<const void>(weak_from_this()));
}

void YYPlaceholderTextView::setText(std::string text) {
    kit::TextView::setText(std::move(text));
    updateShouldDrawPlaceholder();
}

void YYPlaceholderTextView::setPlaceholder(const std::optional<std::string>& placeholder) {
    if (placeholder == placeholder_) {
        return;
    }
    placeholder_ = placeholder;
    updateShouldDrawPlaceholder();
}

void YYPlaceholderTextView::updateShouldDrawPlaceholder() {
    const bool should = placeholder_ && placeholderTextColor && text().empty();
    if (should != shouldDrawPlaceholder_) {
        shouldDrawPlaceholder_ = should;
        setNeedsDisplay();
    }
}

kit::Rect YYPlaceholderTextView::placeholderRect() const {
    const auto size = frame().size;
    return {4, 8, size.width - 8, size.height - 16};
}

void YYPlaceholderTextView::draw(kit::Canvas& canvas) const {
    kit::TextView::draw(canvas);
    // The colour is a public field and can be emptied without the flag being worked out again, so
    // both optionals are tested before use.
    if (!shouldDrawPlaceholder_ || !placeholder_ || !placeholderTextColor) {
        return;
    }
    kit::TextStyle style;
    style.font = font();
    style.color = *placeholderTextColor;
    canvas.save();
    canvas.clipToRect(placeholderRect());
    canvas.drawText(*placeholder_, placeholderRect(), style);
    canvas.restore();
}

} // namespace pellak
