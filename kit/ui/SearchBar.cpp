/*
 * Wraps a text field in a bar and turns the field's callbacks into calls on the bar's own
 * delegate. The constructor builds and styles the field, and didCreate then connects it to the
 * bar. From there, field events pass through the private FieldDelegate, while text edits arrive
 * through a control target. The bar keeps no text or editing state of its own: text, placeholder
 * and responder calls all go to the field.
 */
#include "kit/ui/SearchBar.h"

#include "kit/foundation/WeakBind.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TextField.h"

namespace kit {

// Adapter between the two delegate interfaces. The bar holds it strongly through fieldDelegate_,
// so it lives as long as the bar does.
class SearchBar::FieldDelegate : public TextFieldDelegate {
public:
    // Weak because the bar owns this object; a strong pointer back would keep both alive for good.
    std::weak_ptr<SearchBar> bar;

    // Both pointers stay locked while f runs, so neither object can go away in the middle of the
    // callback. If either is gone, or no delegate was set, the fallback is the answer.
    template <class F> auto ask(F f, bool fallback) {
        auto b = bar.lock();
        auto d = b ? b->delegate.lock() : nullptr;
        return d ? f(*d, *b) : fallback;
    }
    bool textFieldShouldBeginEditing(TextField&) override {
        return ask([](SearchBarDelegate& d, SearchBar& b) { return d.searchBarShouldBeginEditing(b); }, true);
    }
    void textFieldDidBeginEditing(TextField&) override {
        // The lambda returns a dummy true because ask needs one result type for f and the
        // fallback; the result is dropped.
        ask(
            [](SearchBarDelegate& d, SearchBar& b) {
                d.searchBarTextDidBeginEditing(b);
                return true;
            },
            true);
    }
    bool textFieldShouldEndEditing(TextField&) override {
        return ask([](SearchBarDelegate& d, SearchBar& b) { return d.searchBarShouldEndEditing(b); }, true);
    }
    void textFieldDidEndEditing(TextField&) override {
        ask(
            [](SearchBarDelegate& d, SearchBar& b) {
                d.searchBarTextDidEndEditing(b);
                return true;
            },
            true);
    }
    bool shouldChangeCharactersInRange(TextField&, Range range, const std::string& replacement) override {
        return ask([&](SearchBarDelegate& d,
                       SearchBar& b) { return d.shouldChangeTextInRange(b, range, replacement); },
                   true);
    }
    bool textFieldShouldReturn(TextField&) override {
        ask(
            [](SearchBarDelegate& d, SearchBar& b) {
                d.searchButtonClicked(b);
                return true;
            },
            true);
        // True whatever the delegate did, as searchButtonClicked has no say in the answer.
        return true;
    }
};

SearchBar::SearchBar() : SearchBar(Rect(0, 0, Screen::main().size().width, defaultHeight)) {}

SearchBar::SearchBar(const Rect& frame)
    : View(frame), field_(kit::create<TextField>()), fieldDelegate_(std::make_shared<FieldDelegate>()) {
    field_->setBorderStyle(TextBorderStyle::RoundedRect);
    field_->setClearButtonMode(TextFieldViewMode::WhileEditing);
    field_->setFont(Font::systemFont(14));
    field_->returnKeyType = ReturnKeyType::Search;
    field_->delegate = fieldDelegate_;
}

SearchBar::~SearchBar() = default;

void SearchBar::didCreate() {
    View::didCreate();
    auto self = sharedAs<SearchBar>();
    // Done here and not in the constructor, because no shared pointer to the bar exists while it
    // is being constructed. Until this line has run, ask gives its fallback.
    fieldDelegate_->bar = self;
    addSubview(field_);
    // The bar comes in as an argument instead of a captured self, which would let the bar's own
    // field keep the bar alive. The delegate is looked up at each event, so a later replacement is
    // honoured.
    field_->addTarget(ControlEventEditingChanged, kit::weakly(self, [](SearchBar& bar, Control&) {
                          if (auto d = bar.delegate.lock()) {
                              d->textDidChange(bar, bar.text());
                          }
                      }));
}

std::string SearchBar::text() const {
    return field_->text();
}

void SearchBar::setText(std::string text) {
    field_->setText(std::move(text));
}

std::optional<std::string> SearchBar::placeholder() const {
    return field_->placeholder();
}

void SearchBar::setPlaceholder(std::optional<std::string> placeholder) {
    field_->setPlaceholder(std::move(placeholder));
}

void SearchBar::setBarTintColor(std::optional<Color> color) {
    barTintColor_ = std::move(color);
    setNeedsDisplay();
}

void SearchBar::setBackgroundImage(ImagePtr image) {
    backgroundImage_ = std::move(image);
    setNeedsDisplay();
}

bool SearchBar::becomeFirstResponder() {
    return field_->becomeFirstResponder();
}

bool SearchBar::resignFirstResponder() {
    return field_->resignFirstResponder();
}

bool SearchBar::isEditing() const {
    return field_->isEditing();
}

Size SearchBar::sizeThatFits(Size size) const {
    return {size.width > 0 ? size.width : Screen::main().size().width, defaultHeight};
}

// Centres the field vertically and insets it by the margin on both sides. In a 320 by 44 bar it
// gets x 8, y 22 - 14 = 8 and width 312 - 8 = 304. A bar narrower than both margins gives width 0,
// not a negative one.
void SearchBar::layoutSubviews() {
    const Rect b = bounds();
    const double right = b.maxX() - margin;
    const double left = b.minX() + margin;
    field_->setFrame({left, b.midY() - fieldHeight / 2, std::max(0.0, right - left), fieldHeight});
}

} // namespace kit
