#include "kit/ui/PickerView.h"

#include "kit/ui/Screen.h"

#include <algorithm>

namespace kit {

PickerView::PickerView() : View(Rect(0, 0, Screen::main().size().width, defaultHeight)) {
    opaque = false;
}

PickerView::PickerView(const Rect& frame) : View(frame) {
    opaque = false;
}

void PickerView::loadIfNeeded() const {
    if (loaded_) {
        return;
    }
    loaded_ = true;
    auto self = const_cast<PickerView*>(this);
    auto source = dataSource.lock();
    const int components = source ? std::max(0, source->numberOfComponents(*self)) : 0;
    rows_.assign(static_cast<std::size_t>(components), 0);
    for (int c = 0; c < components; ++c) {
        rows_[static_cast<std::size_t>(c)] = std::max(0, source->numberOfRowsInComponent(*self, c));
    }
    selected_.resize(rows_.size(), 0);
    for (std::size_t c = 0; c < rows_.size(); ++c) {
        selected_[c] = clampRow(selected_[c], static_cast<int>(c));
    }
}

int PickerView::clampRow(int row, int component) const {
    const int rows = rows_[static_cast<std::size_t>(component)];
    if (rows == 0) {
        return -1;
    }
    return std::clamp(row, 0, rows - 1);
}

int PickerView::numberOfComponents() const {
    loadIfNeeded();
    return static_cast<int>(rows_.size());
}

int PickerView::numberOfRowsInComponent(int component) const {
    loadIfNeeded();
    if (component < 0 || component >= static_cast<int>(rows_.size())) {
        return 0;
    }
    return rows_[static_cast<std::size_t>(component)];
}

void PickerView::reloadAllComponents() {
    loaded_ = false;
    loadIfNeeded();
    setNeedsDisplay();
}

void PickerView::reloadComponent(int component) {
    loadIfNeeded();
    auto source = dataSource.lock();
    if (!source || component < 0 || component >= static_cast<int>(rows_.size())) {
        return;
    }
    const auto c = static_cast<std::size_t>(component);
    rows_[c] = std::max(0, source->numberOfRowsInComponent(*this, component));
    selected_[c] = clampRow(selected_[c] < 0 ? 0 : selected_[c], component);
    setNeedsDisplay();
}

void PickerView::selectRow(int row, int component, bool) {
    loadIfNeeded();
    if (component < 0 || component >= static_cast<int>(rows_.size())) {
        return;
    }
    selected_[static_cast<std::size_t>(component)] = clampRow(row, component);
    setNeedsDisplay();
}

int PickerView::selectedRowInComponent(int component) const {
    loadIfNeeded();
    if (component < 0 || component >= static_cast<int>(selected_.size())) {
        return -1;
    }
    return selected_[static_cast<std::size_t>(component)];
}

void PickerView::pickRow(int row, int component) {
    selectRow(row, component);
    const int selected = selectedRowInComponent(component);
    if (selected < 0) {
        return;
    }
    auto self = sharedAs<PickerView>();
    if (auto d = delegate.lock()) {
        d->didSelectRow(*this, selected, component);
    }
}

std::string PickerView::titleForRow(int row, int component) const {
    if (auto d = delegate.lock()) {
        if (auto title = d->titleForRow(*const_cast<PickerView*>(this), row, component)) {
            return *title;
        }
    }
    return "?";
}

double PickerView::rowHeightForComponent(int component) const {
    if (auto d = delegate.lock()) {
        if (auto h = d->rowHeightForComponent(*const_cast<PickerView*>(this), component)) {
            return *h;
        }
    }
    return defaultRowHeight;
}

double PickerView::widthForComponent(int component) const {
    if (auto d = delegate.lock()) {
        if (auto w = d->widthForComponent(*const_cast<PickerView*>(this), component)) {
            return *w;
        }
    }
    const int n = numberOfComponents();
    return n > 0 ? bounds().width() / n : 0;
}

Size PickerView::sizeThatFits(Size size) const {
    return {size.width > 0 ? size.width : Screen::main().size().width, defaultHeight};
}

} // namespace kit
