/*
 * Caches the row counts from the data source and keeps one selected row per component. Queries and
 * selections go through loadIfNeeded, which reads the source on first use, and clampRow keeps
 * selections within the cached counts. A touch records its wheel and starting row in touchesBegan,
 * previews rows through selectRow while moving, and reports through pickRow at the end. Titles and
 * sizes are asked of the delegate on each call, not cached.
 */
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
    // Set before the source is asked, so a source that calls back into the picker does not start a
    // second load. It also stays set when there is no source: the picker then has no components
    // until reloadAllComponents.
    loaded_ = true;
    auto self = const_cast<PickerView*>(this);
    auto source = dataSource.lock();
    const int components = source ? std::max(0, source->numberOfComponents(*self)) : 0;
    rows_.assign(static_cast<std::size_t>(components), 0);
    for (int c = 0; c < components; ++c) {
        rows_[static_cast<std::size_t>(c)] = std::max(0, source->numberOfRowsInComponent(*self, c));
    }
    // Resizing keeps the earlier selections across a reload, and the clamp then fits them to the
    // new counts: row 7 becomes 4 when its component shrinks to 5 rows, and -1 becomes 0 when an
    // empty component gains rows.
    selected_.resize(rows_.size(), 0);
    for (std::size_t c = 0; c < rows_.size(); ++c) {
        selected_[c] = clampRow(selected_[c], static_cast<int>(c));
    }
}

int PickerView::clampRow(int row, int component) const {
    // The component must already be checked and the counts loaded; the index is not tested here.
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
    // Read back because selectRow clamps: picking row 9 of 5 reports row 4. An empty or unknown
    // component gives -1 and the delegate is not told.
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

int PickerView::componentAtX(double x) const {
    double left = bounds().minX();
    const int components = numberOfComponents();
    for (int c = 0; c < components; ++c) {
        const double right = left + widthForComponent(c);
        // Each span is half open, so a shared edge belongs to the wheel on its right: with two
        // wheels of 160 from x 0, x 160 gives component 1 and x 320 gives -1.
        if (x >= left && x < right) {
            return c;
        }
        left = right;
    }
    return -1;
}

void PickerView::touchesBegan(const std::vector<Touch>& touches) {
    if (touches.empty()) {
        return;
    }
    const Point at = touches.front().locationIn(sharedAs<View>());
    const int component = componentAtX(at.x);
    // A touch beside the wheels has component -1, for which the row count is 0, so it is handled
    // like a touch on an empty wheel: begin gets -1.
    spin_.begin(numberOfRowsInComponent(component) > 0 ? component : -1, at);
    spinStartRow_ = selectedRowInComponent(component);
}

void PickerView::touchesMoved(const std::vector<Touch>& touches) {
    if (!spin_.active || touches.empty()) {
        return;
    }
    const Point at = touches.front().locationIn(sharedAs<View>());
    const int turned = spin_.rowsTurned(at, rowHeightForComponent(spin_.wheel));
    if (spin_.moved) {
        // The wheel follows the finger; the delegate hears where it stops.
        selectRow(spinStartRow_ + turned, spin_.wheel);
    }
}

void PickerView::touchesEnded(const std::vector<Touch>& touches) {
    if (!spin_.active) {
        return;
    }
    spin_.active = false;
    const int component = spin_.wheel;
    // Has to be read before the selection is put back below, or the row a drag reached would be
    // lost.
    int row = selectedRowInComponent(component);
    if (!spin_.moved && !touches.empty()) {
        const Point at = touches.front().locationIn(sharedAs<View>());
        row = spinStartRow_ +
              detail::WheelSpin::rowsFromMiddle(at, bounds().midY(), rowHeightForComponent(component));
    }
    selectRow(spinStartRow_, component);
    // Compared after clamping: on the last row, 2 of 0 to 2, a tap that works out to row 3 clamps
    // to 2 and the delegate hears nothing.
    if (clampRow(row, component) != spinStartRow_) {
        pickRow(row, component);
    }
}

void PickerView::touchesCancelled(const std::vector<Touch>& touches) {
    if (!spin_.active) {
        return;
    }
    if (spin_.moved) {
        // A turn of the mouse wheel ends this way: it stays where it was turned to.
        touchesEnded(touches);
        return;
    }
    // Without movement nothing was selected, so there is no row to restore or report.
    spin_.active = false;
}

Size PickerView::sizeThatFits(Size size) const {
    return {size.width > 0 ? size.width : Screen::main().size().width, defaultHeight};
}

} // namespace kit
