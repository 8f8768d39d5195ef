/*
 * Shows rows from a data source in sections, with cells just for the rows in sight. Counts and
 * heights are read into sections_; layoutCells then compares the rows in range with those on
 * screen, recycles the ones that left and asks for the ones that came. Setters mark the model or
 * the cells stale, and the next layout or query catches up. A reload asked for during a layout
 * waits until it ends. Edits queue in a batch, move the visible cells and the selection to their
 * new paths, and then reload the model. Touches highlight, select or swipe a row.
 */
#include "kit/ui/TableView.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/MainThread.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/Label.h"
#include "kit/ui/Layouts.h"
#include "kit/ui/internal/CellReuse.h"
#include "kit/ui/internal/Subviews.h"

#include <algorithm>
#include <cmath>

namespace kit {

namespace {

constexpr std::size_t kMaxUpdateRecords = 64;

// Where the finger came down on a table (the kit tracks one finger at a time): a finger that has
// moved as far as a drag from there taps no row.
Point gTouchStart;

// Turns NaN, infinite and negative heights into 0. One bad height would otherwise spoil the
// running sums, and the binary searches over row and section ends need those finite and not
// falling.
double sane(double height) {
    return std::isfinite(height) && height > 0 ? height : 0;
}

Color groupedBackgroundColor() {
    return Color(239.0 / 255, 239.0 / 255, 244.0 / 255);
}

// A finger moving a row to the left: once it has gone dragThreshold points, more across than
// along, the row's actions show and the touch is the table's. Any other move, a row without
// actions, or a touch that began while actions showed (it closes them), is not a swipe.
class RowSwipeRecognizer : public GestureRecognizer {
public:
    explicit RowSwipeRecognizer(std::weak_ptr<TableView> table) : table_(std::move(table)) {}

    // The row is fixed where the finger comes down, so later movement over other rows still acts
    // on this one.
    void touchesBegan(const std::vector<Touch>& touches) override {
        GestureRecognizer::touchesBegan(touches);
        auto table = table_.lock();
        if (!table || touches.empty() || table->indexPathForSwipedRow()) {
            setState(GestureState::Failed);
            return;
        }
        start_ = touches.front().locationInWindow;
        row_ = table->indexPathForRowAtPoint(touches.front().locationIn(table));
        if (!row_) {
            setState(GestureState::Failed);
        }
    }

    void touchesMoved(const std::vector<Touch>& touches) override {
        GestureRecognizer::touchesMoved(touches);
        auto table = table_.lock();
        if (!table || touches.empty()) {
            return;
        }
        if (state() == GestureState::Began || state() == GestureState::Changed) {
            setState(GestureState::Changed);
            return;
        }
        if (state() != GestureState::Possible) {
            return;
        }
        const Point p = touches.front().locationInWindow;
        const double dx = p.x - start_.x;
        const double dy = p.y - start_.y;
        if (std::fabs(dx) < ScrollView::dragThreshold && std::fabs(dy) < ScrollView::dragThreshold) {
            return;
        }
        // Were the threshold 10, a move of (-12, 5) would pass, while (12, 0), (-12, 12) and (-4,
        // 11) would fail: the first goes right, the second is not more across than along, the
        // third has gone too little to the left. The actions are asked for last, because that
        // calls the data source and the delegate.
        if (dx > -ScrollView::dragThreshold || std::fabs(dy) >= std::fabs(dx) || !row_ ||
            table->swipeActionsFor(*row_).empty()) {
            setState(GestureState::Failed);
            return;
        }
        setState(GestureState::Began);
        // The state is read back because setState need not leave the recognizer in Began; the
        // actions open only if it did.
        if (state() == GestureState::Began) {
            table->swipeToDelete(*row_);
        }
    }

    void touchesEnded(const std::vector<Touch>& touches) override {
        GestureRecognizer::touchesEnded(touches);
        const GestureState s = state();
        setState(s == GestureState::Began || s == GestureState::Changed ? GestureState::Ended
                                                                        : GestureState::Failed);
    }

    void reset() override {
        GestureRecognizer::reset();
        row_.reset();
    }

    std::string className() const override { return "TableViewRowSwipeGestureRecognizer"; }

private:
    // Weak, because the table holds this recognizer in rowSwipe_ and a strong link back would keep
    // both alive.
    std::weak_ptr<TableView> table_;
    // In window coordinates, so scrolling the table under the finger does not count as movement.
    Point start_;
    std::optional<IndexPath> row_;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Header and footer views

TableViewHeaderFooterView::TableViewHeaderFooterView(TableViewStyle style, bool footer)
    : style_(style), footer_(footer) {}

void TableViewHeaderFooterView::didCreate() {
    View::didCreate();
    textLabel_ = kit::create<Label>();
    textLabel_->setBackgroundColor(Color::clearColor());
    if (style_ == TableViewStyle::Plain) {
        setBackgroundColor(Color(247.0 / 255, 247.0 / 255, 247.0 / 255));
        textLabel_->setFont(Font::boldSystemFont(17));
    } else {
        setBackgroundColor(Color::clearColor());
        textLabel_->setFont(Font::systemFont(14));
        textLabel_->setTextColor(Color(109.0 / 255, 109.0 / 255, 114.0 / 255));
        textLabel_->setNumberOfLines(footer_ ? 0 : 1);
    }
    addSubview(textLabel_);
}

void TableViewHeaderFooterView::layoutSubviews() {
    Rect b = bounds();
    double w = std::max(0.0, b.width() - 2 * TableViewCell::margin);
    textLabel_->setFrame({TableViewCell::margin, 0, w, b.height()});
}

// ---------------------------------------------------------------------------------------------
// Sections

std::size_t TableView::SectionModel::rowAt(double y) const {
    // Finds the row at y, measured from the top of the section's first row. Above the rows gives 0
    // and past them gives rows, so callers can use the result as a loop start or test it against
    // rows.
    if (rows == 0) {
        return 0;
    }
    if (y < 0) {
        return 0;
    }
    if (uniform) {
        // Zero-height rows cover no point, and the division below needs a positive height.
        if (uniformHeight <= 0) {
            return rows;
        }
        // With 44-point rows, y = 100 gives floor(2.27) = 2. The comparison is made in double,
        // before the cast, since casting a value too large for size_t is undefined.
        double r = std::floor(y / uniformHeight);
        return r >= double(rows) ? rows : static_cast<std::size_t>(r);
    }
    // rowEnds holds running bottoms, so the first end beyond y marks the row. For ends 30, 80,
    // 100, y = 30 gives row 1: a row's bottom edge belongs to the next row.
    return static_cast<std::size_t>(std::upper_bound(rowEnds.begin(), rowEnds.end(), y) - rowEnds.begin());
}

// The list state behind the table: cells on screen with the selection and highlight, cells waiting
// for reuse, and the queued updates with the layout flag.
struct TableView::Cells {
    detail::VisibleCells<TableViewCell> visible;
    detail::ReusePool<TableViewCell> pool;
    detail::ListBatch batch;
};

// ---------------------------------------------------------------------------------------------
// Construction and properties

TableView::TableView(const Rect& frame, TableViewStyle style)
    : ScrollView(frame), style_(style),
      sectionHeaderHeight_(style == TableViewStyle::Plain ? plainSectionHeaderHeight
                                                          : groupedSectionHeaderHeight),
      sectionFooterHeight_(style == TableViewStyle::Plain ? plainSectionHeaderHeight
                                                          : groupedSectionHeaderHeight),
      separatorColor_(Color(200.0 / 255, 199.0 / 255, 204.0 / 255)), cells_(std::make_unique<Cells>()) {
    alwaysBounceVertical = true;
    setBackgroundColor(style == TableViewStyle::Plain ? Color::whiteColor() : groupedBackgroundColor());
}

// Defined here, where Cells is complete, as unique_ptr needs the full type to delete it.
TableView::~TableView() = default;

void TableView::setDataSource(const std::weak_ptr<TableViewDataSource>& dataSource) {
    KIT_DCHECK_MAIN_THREAD();
    dataSource_ = dataSource;
    invalidateModel();
}

std::shared_ptr<TableViewDelegate> TableView::delegate() const {
    // The delegate is stored once, in ScrollView; one that does not implement TableViewDelegate
    // comes back as null here.
    return std::dynamic_pointer_cast<TableViewDelegate>(ScrollView::delegate());
}

void TableView::setDelegate(const std::weak_ptr<TableViewDelegate>& delegate) {
    KIT_DCHECK_MAIN_THREAD();
    ScrollView::setDelegate(std::shared_ptr<ScrollViewDelegate>(delegate.lock()));
    invalidateModel();
}

void TableView::setRowHeight(double height) {
    rowHeight_ = sane(height);
    invalidateModel();
}

void TableView::setTableHeaderView(std::shared_ptr<View> view) {
    detail::replaceSubview(*this, tableHeaderView_, std::move(view));
    invalidateModel();
}

void TableView::setTableFooterView(std::shared_ptr<View> view) {
    detail::replaceSubview(*this, tableFooterView_, std::move(view));
    invalidateModel();
}

void TableView::setBackgroundView(std::shared_ptr<View> view) {
    detail::replaceSubview(*this, backgroundView_, std::move(view), detail::SubviewPlace::Back);
    // The background takes no part in the heights, so a new layout is enough and the model stays.
    cellsDirty_ = true;
    setNeedsLayout();
}

void TableView::setSeparatorStyle(TableViewCellSeparatorStyle style) {
    separatorStyle_ = style;
    cellsDirty_ = true;
    setNeedsLayout();
}

void TableView::setSeparatorInset(const EdgeInsets& insets) {
    separatorInset_ = insets;
    cellsDirty_ = true;
    setNeedsLayout();
}

std::vector<std::string> TableView::sectionIndexTitles() {
    auto ds = dataSource();
    return ds ? ds->sectionIndexTitlesForTableView(*this) : std::vector<std::string>{};
}

// ---------------------------------------------------------------------------------------------
// The model

void TableView::invalidateModel() {
    // Nothing is read here. Several changes in a row cost one loadModel, run by the next layout or
    // geometry query, and sections_ keeps its old contents until then.
    modelValid_ = false;
    cellsDirty_ = true;
    setNeedsLayout();
}

void TableView::ensureModel() {
    if (!modelValid_) {
        loadModel();
    }
}

// Reads counts, titles and heights from the data source and delegate and stacks the sections
// downwards from the table header's bottom. The result is built in a local vector and stored at
// the end, so callbacks that query the table while it loads see the previous model whole.
void TableView::loadModel() {
    // Set before the callbacks run: a query made by one of them does not start a second load, and
    // an invalidation made by one of them is not overwritten at the end.
    modelValid_ = true;
    auto self = sharedAs<TableView>();
    auto ds = dataSource();
    auto d = delegate();
    std::vector<SectionModel> sections;
    std::size_t count = ds ? std::min(ds->numberOfSectionsInTableView(*this), detail::maxListCount) : 0;
    sections.reserve(count);
    tableHeaderHeight_ = tableHeaderView_ ? sane(tableHeaderView_->frame().height()) : 0;
    tableFooterHeight_ = tableFooterView_ ? sane(tableFooterView_->frame().height()) : 0;
    bool grouped = style_ == TableViewStyle::Grouped;
    // Whether the delegate gives row heights is learnt from the first row asked.
    std::optional<bool> delegateHeights;
    double y = tableHeaderHeight_;
    for (std::size_t s = 0; s < count; ++s) {
        SectionModel m;
        m.top = y;
        m.rows = std::min(ds->numberOfRowsInSection(*this, s), detail::maxListCount);
        m.hasTitleHeader = ds->titleForHeaderInSection(*this, s).has_value();
        m.hasTitleFooter = ds->titleForFooterInSection(*this, s).has_value();
        std::optional<double> hh = d ? d->heightForHeaderInSection(*this, s) : std::nullopt;
        std::optional<double> fh = d ? d->heightForFooterInSection(*this, s) : std::nullopt;
        // A height from the delegate wins, even 0. Otherwise the default applies to grouped tables
        // and to sections with a title, so an untitled plain section takes no header space.
        m.headerHeight = hh ? sane(*hh) : (grouped || m.hasTitleHeader ? sectionHeaderHeight_ : 0);
        m.footerHeight = fh ? sane(*fh) : (grouped || m.hasTitleFooter ? sectionFooterHeight_ : 0);
        m.uniform = true;
        m.uniformHeight = rowHeight_;
        // An empty optional also compares unequal to false, so the first section with rows gets in
        // and finds out whether the delegate gives heights.
        if (d && m.rows > 0 && delegateHeights != false) {
            std::vector<double> ends;
            ends.reserve(m.rows);
            double sum = 0;
            bool allSame = true;
            double first = 0;
            for (std::size_t r = 0; r < m.rows; ++r) {
                std::optional<double> h = d->heightForRowAtIndexPath(*this, IndexPath(s, r));
                // If the first row asked has no height, the delegate is not asked about further
                // rows in this load, which spares a call per row in long lists. If it has one,
                // later rows without a height use rowHeight_.
                if (!delegateHeights) {
                    delegateHeights = h.has_value();
                    if (!h) {
                        break;
                    }
                }
                double value = h ? sane(*h) : rowHeight_;
                if (r == 0) {
                    first = value;
                } else if (value != first) {
                    allSame = false;
                }
                sum += value;
                ends.push_back(sum);
            }
            if (delegateHeights == true) {
                // Equal heights collapse to a single number: 44, 44, 44 keeps no list, while 44,
                // 60, 44 keeps the ends 44, 104, 148.
                if (allSame) {
                    m.uniformHeight = first;
                } else {
                    m.uniform = false;
                    m.rowEnds = std::move(ends);
                }
            }
        }
        m.rowsHeight =
            m.uniform ? double(m.rows) * m.uniformHeight : (m.rowEnds.empty() ? 0 : m.rowEnds.back());
        y = m.bottom();
        sections.push_back(std::move(m));
    }
    sections_ = std::move(sections);
    contentHeight_ = y + tableFooterHeight_;
    cellsDirty_ = true;
    setNeedsLayout();
    // False if a callback invalidated the model during the read; a later load then sets the size.
    if (modelValid_) {
        setContentSize({bounds().width(), contentHeight_});
    }
}

double TableView::contentHeight() {
    ensureModel();
    return contentHeight_;
}

bool TableView::validPath(const IndexPath& path) const {
    return path.section < sections_.size() && path.row < sections_[path.section].rows;
}

std::size_t TableView::numberOfSections() {
    ensureModel();
    return sections_.size();
}

std::size_t TableView::numberOfRowsInSection(std::size_t section) {
    ensureModel();
    return section < sections_.size() ? sections_[section].rows : 0;
}

// Starts over: pending updates, update records, selection, highlight and open swipe actions are
// dropped, and the visible cells go to the pool. Recycling comes before the load, so the delegate
// is told about cells under their old paths.
void TableView::reloadData() {
    KIT_DCHECK_MAIN_THREAD();
    auto self = sharedAs<TableView>();
    hideSwipeActions();
    cells_->visible.clearHighlight();
    cells_->batch.pending.clear();
    updateRecords_.clear();
    cells_->visible.clearSelection();
    // layoutCells is working through the visible cells at this moment, so they are not recycled
    // here. Marking the model invalid makes its loop stop early, and the reload runs from
    // endLayout.
    if (cells_->batch.inLayout) {
        // Finished once the running layout is done.
        cells_->batch.reloadAfterLayout = true;
        modelValid_ = false;
        return;
    }
    recycleAllCells();
    removeSectionViews();
    loadModel();
}

// ---------------------------------------------------------------------------------------------
// Geometry

std::size_t TableView::sectionAt(double y) const {
    // Finds the first section ending below y. With bottoms 100, 100, 250, y = 99 gives section 0
    // and y = 100 gives section 2, so a section without height is passed over. Past the last one
    // the result is the section count.
    auto it = std::upper_bound(sections_.begin(), sections_.end(), y,
                               [](double value, const SectionModel& m) { return value < m.bottom(); });
    return static_cast<std::size_t>(it - sections_.begin());
}

// Lists the rows touching the span from top to bottom in ascending order, which the binary search
// in layoutCells relies on.
std::vector<IndexPath> TableView::rowsInRange(double top, double bottom) const {
    std::vector<IndexPath> rows;
    if (!(bottom > top)) {
        return rows;
    }
    for (std::size_t s = sectionAt(top); s < sections_.size() && sections_[s].top < bottom; ++s) {
        const SectionModel& m = sections_[s];
        double rowsTop = m.rowsTop();
        // With 44-point rows starting at 0, a span from 50 to 150 gives rows 1, 2 and 3: row 1
        // covers 50, and row 4 starts at 176. For a section starting inside the span the offset is
        // negative and rowAt gives 0.
        for (std::size_t r = m.rowAt(top - rowsTop); r < m.rows && rowsTop + m.rowTop(r) < bottom; ++r) {
            rows.emplace_back(s, r);
        }
    }
    return rows;
}

Rect TableView::rectForRowAtIndexPath(const IndexPath& path) {
    ensureModel();
    if (!validPath(path)) {
        return {};
    }
    const SectionModel& m = sections_[path.section];
    return {0, m.rowsTop() + m.rowTop(path.row), bounds().width(), m.rowHeight(path.row)};
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point point) {
    ensureModel();
    if (!std::isfinite(point.y)) {
        return std::nullopt;
    }
    std::size_t s = sectionAt(point.y);
    if (s >= sections_.size()) {
        return std::nullopt;
    }
    const SectionModel& m = sections_[s];
    double y = point.y - m.rowsTop();
    // Rules out the section's header, above the rows, and its footer, below them.
    if (y < 0 || y >= m.rowsHeight) {
        return std::nullopt;
    }
    std::size_t r = m.rowAt(y);
    if (r >= m.rows) {
        return std::nullopt;
    }
    return IndexPath(s, r);
}

std::optional<IndexPath> TableView::indexPathForCell(const std::shared_ptr<TableViewCell>& cell) {
    // Brings the cells up to the current offset first, so the answer does not depend on whether a
    // layout has run since the last scroll.
    updateVisibleCellsIfNeeded();
    return cells_->visible.indexPathOf(cell.get());
}

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(const IndexPath& path) {
    KIT_DCHECK_MAIN_THREAD();
    updateVisibleCellsIfNeeded();
    return cells_->visible.cellAt(path);
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() {
    KIT_DCHECK_MAIN_THREAD();
    updateVisibleCellsIfNeeded();
    return cells_->visible.cells();
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() {
    KIT_DCHECK_MAIN_THREAD();
    updateVisibleCellsIfNeeded();
    return cells_->visible.indexPaths();
}

std::shared_ptr<View> TableView::headerViewForSection(std::size_t section) {
    updateVisibleCellsIfNeeded();
    auto it = sectionViews_.find(section);
    return it == sectionViews_.end() ? nullptr : it->second.header;
}

// Works out the offset that puts rect in the area left between the insets. With a height of 600,
// insets of 64 and 49, and a 44-point row at 1000, Top gives 936, Middle gives 1022 - 243.5 - 64 =
// 714.5, and Bottom gives 1044 - 600 + 49 = 493, before clamping.
Point TableView::offsetToShow(const Rect& rect, TableViewScrollPosition position) {
    Point o = contentOffset();
    const EdgeInsets& in = contentInset();
    double h = bounds().height();
    double y = o.y;
    switch (position) {
    case TableViewScrollPosition::Top:
        y = rect.minY() - in.top;
        break;
    case TableViewScrollPosition::Middle:
        y = rect.midY() - (h - in.top - in.bottom) / 2 - in.top;
        break;
    case TableViewScrollPosition::Bottom:
        y = rect.maxY() - h + in.bottom;
        break;
    case TableViewScrollPosition::None:
        // None makes the smallest move that brings the row in, and leaves the offset alone when
        // the row is fully visible.
        if (rect.minY() < o.y + in.top) {
            y = rect.minY() - in.top;
        } else if (rect.maxY() > o.y + h - in.bottom) {
            y = rect.maxY() - h + in.bottom;
        }
        break;
    }
    Point min = minimumContentOffset(), max = maximumContentOffset();
    return {o.x, std::clamp(y, min.y, max.y)};
}

void TableView::scrollToRowAtIndexPath(const IndexPath& path, TableViewScrollPosition position,
                                       bool animated) {
    KIT_DCHECK_MAIN_THREAD();
    ensureModel();
    if (!validPath(path)) {
        return;
    }
    setContentOffset(offsetToShow(rectForRowAtIndexPath(path), position), animated);
}

// ---------------------------------------------------------------------------------------------
// Layout

void TableView::contentOffsetDidChange() {
    ScrollView::contentOffsetDidChange();
    // Just a mark: the offset may change many times between layouts, and the cells are then
    // matched to the latest one.
    cellsDirty_ = true;
}

void TableView::updateVisibleCellsIfNeeded() {
    if (cells_->batch.inLayout) {
        return;
    }
    if (!modelValid_ || cellsDirty_ || bounds().size != lastLayoutSize_) {
        layoutCells();
    }
}

void TableView::layoutSubviews() {
    KIT_DCHECK_MAIN_THREAD();
    ScrollView::layoutSubviews();
    layoutCells();
}

// Brings the cells on screen into line with the rows in range. The data source and delegate are
// called along the way and may reload, edit or query the table, so the model is checked again
// after they make a cell, and self holds the table alive.
void TableView::layoutCells() {
    if (cells_->batch.inLayout) {
        return;
    }
    auto self = sharedAs<TableView>();
    ensureModel();
    // From here on reloadData postpones itself and a nested layoutCells returns at once.
    cells_->batch.inLayout = true;
    Rect b = bounds();
    if (contentSize().width != b.width() || contentSize().height != contentHeight_) {
        setContentSize({b.width(), contentHeight_});
        b = bounds();
    }
    // Cleared before the callbacks below, so a change they make marks the cells dirty for another
    // pass.
    cellsDirty_ = false;
    lastLayoutSize_ = b.size;
    auto d = delegate();

    std::vector<IndexPath> wanted = rowsInRange(b.minY(), b.maxY());
    // Rows gone out of sight give their cells back.
    cells_->visible.removeIf(
        [&](const IndexPath& path) { return !std::binary_search(wanted.begin(), wanted.end(), path); },
        [this](const IndexPath& path, const auto& cell) { recycle(path, cell, true); });
    // Rows come into sight: ask for their cells.
    for (const IndexPath& path : wanted) {
        if (!modelValid_) {
            break; // reloaded meanwhile; the next pass starts over
        }
        if (cells_->visible.contains(path)) {
            continue;
        }
        auto ds = dataSource();
        auto cell = detail::adoptCell(ds ? ds->cellForRowAtIndexPath(*this, path) : nullptr, cells_->visible,
                                      cells_->pool);
        // The data source may have reloaded while making the cell, and then path no longer means
        // the same row.
        if (!modelValid_ || !validPath(path)) {
            break;
        }
        // The cell is recorded, given its state and placed before willDisplayCell, so the delegate
        // gets it ready for display.
        cells_->visible.add(path, cell);
        configureCell(cell, path);
        placeCell(cell, path);
        detail::insertCellView(*this, cell, backgroundView_);
        if (d) {
            d->willDisplayCell(*this, cell, path);
        }
    }
    if (modelValid_) {
        // Kept cells are placed again too, since a new model or width can move rows that stayed in
        // sight.
        for (const auto& [path, cell] : cells_->visible.all()) {
            placeCell(cell, path);
        }
        layoutSectionViews(b.minY(), b.maxY());
        layoutTableViews();
    }
    cells_->batch.endLayout([this] { reloadData(); }, [this] { applyUpdates(); });
}

TableViewCellEditingStyle TableView::editingStyleFor(const IndexPath& path) {
    auto ds = dataSource();
    if (!ds || !ds->canEditRowAtIndexPath(*this, path)) {
        return TableViewCellEditingStyle::None;
    }
    auto d = delegate();
    return d ? d->editingStyleForRowAtIndexPath(*this, path) : TableViewCellEditingStyle::Delete;
}

void TableView::configureCell(const std::shared_ptr<TableViewCell>& cell, const IndexPath& path) {
    // The style is asked for while editing alone, which spares the callbacks for each cell in
    // normal scrolling.
    if (editing_) {
        cell->setEditingStyle(editingStyleFor(path));
    }
    cell->setEditing(editing_);
    cells_->visible.showState(cell, path);
}

void TableView::placeCell(const std::shared_ptr<TableViewCell>& cell, const IndexPath& path) {
    const SectionModel& m = sections_[path.section];
    Rect target{0, m.rowsTop() + m.rowTop(path.row), bounds().width(), m.rowHeight(path.row)};
    if (cell->frame() != target) {
        cell->setFrame(target);
    }
    // The last row of a grouped section gets a separator without insets: with 3 rows, that is row
    // 2.
    bool lastInGroup = style_ == TableViewStyle::Grouped && path.row + 1 == m.rows;
    cell->setSeparator(separatorStyle_ != TableViewCellSeparatorStyle::None, separatorColor_,
                       lastInGroup ? EdgeInsets() : separatorInset_);
}

void TableView::layoutSectionViews(double top, double bottom) {
    auto ds = dataSource();
    auto d = delegate();
    double width = bounds().width();
    // The top of the area not covered by the inset, where plain headers are held.
    double pinnedTop = contentOffset().y + contentInset().top;
    std::size_t first = sectionAt(top);
    std::size_t end = first;
    while (end < sections_.size() && sections_[end].top < bottom) {
        ++end;
    }
    for (auto it = sectionViews_.begin(); it != sectionViews_.end();) {
        if (it->first < first || it->first >= end) {
            it->second.removeFromSuperview();
            it = sectionViews_.erase(it);
        } else {
            ++it;
        }
    }
    for (std::size_t s = first; s < end && s < sections_.size(); ++s) {
        const SectionModel& m = sections_[s];
        if (m.headerHeight <= 0 && m.footerHeight <= 0) {
            continue;
        }
        // Has to be worked out before sectionViews_[s] below creates the entry. The entry stays
        // even when both views are null, so the delegate is not asked again on later layouts while
        // the section is in range.
        bool isNew = sectionViews_.find(s) == sectionViews_.end();
        SectionViews& views = sectionViews_[s];
        if (isNew) {
            auto make = [&](bool footer) -> std::shared_ptr<View> {
                std::shared_ptr<View> v =
                    d ? (footer ? d->viewForFooterInSection(*this, s) : d->viewForHeaderInSection(*this, s))
                      : nullptr;
                if (v || !ds) {
                    return v;
                }
                auto title =
                    footer ? ds->titleForFooterInSection(*this, s) : ds->titleForHeaderInSection(*this, s);
                if (!title) {
                    return nullptr;
                }
                auto titled = kit::create<TableViewHeaderFooterView>(style_, footer);
                titled->textLabel()->setText(*title);
                return titled;
            };
            if (m.headerHeight > 0) {
                views.header = make(false);
            }
            if (m.footerHeight > 0) {
                views.footer = make(true);
            }
            if (!modelValid_ || s >= sections_.size()) {
                return; // the delegate reloaded the table meanwhile
            }
        }
        // Looked up afresh, since the callbacks above may have led loadModel to replace sections_.
        const SectionModel& section = sections_[s];
        if (views.header) {
            double y = section.top;
            if (style_ == TableViewStyle::Plain) {
                // The header stays at the top of the visible area until its section's end pushes it up.
                double last = section.top + section.headerHeight + section.rowsHeight - section.headerHeight;
                // For a section at 500 with a 28-point header and 440 points of rows, last is 940.
                // A pinnedTop of 300 leaves the header at 500, 700 holds it at 700, and 960 stops
                // it at 940, where its bottom edge meets the end of the rows at 968.
                y = std::max(section.top, std::min(pinnedTop, last));
            }
            views.header->setFrame({0, y, width, section.headerHeight});
            if (views.header->superview().get() != this) {
                addSubview(views.header);
            } else {
                // Cells added since the last pass could otherwise cover a pinned header.
                bringSubviewToFront(views.header);
            }
        }
        if (views.footer) {
            views.footer->setFrame({0, section.rowsTop() + section.rowsHeight, width, section.footerHeight});
            if (views.footer->superview().get() != this) {
                addSubview(views.footer);
            }
        }
    }
}

void TableView::layoutTableViews() {
    Rect b = bounds();
    if (tableHeaderView_) {
        tableHeaderView_->setFrame({0, 0, b.width(), tableHeaderHeight_});
    }
    if (tableFooterView_) {
        tableFooterView_->setFrame({0, contentHeight_ - tableFooterHeight_, b.width(), tableFooterHeight_});
    }
    if (backgroundView_) {
        // The bounds move with the scroll offset, so the background stays behind the visible area.
        backgroundView_->setFrame(b);
    }
}

// Takes a cell off the screen and into the pool. It is queued last, after the delegate's callback,
// so code called from there cannot be handed the same cell while it is still being reported.
void TableView::recycle(const IndexPath& path, const std::shared_ptr<TableViewCell>& cell,
                        bool tellDelegate) {
    cells_->visible.forget(path, cell.get());
    // A row leaving the screen closes its actions, so the pooled cell does not carry them to
    // another row.
    if (swipedRow_ == path) {
        swipedRow_.reset();
        cell->hideSwipeActions();
    }
    cell->removeFromSuperview();
    if (tellDelegate) {
        if (auto d = delegate()) {
            d->didEndDisplayingCell(*this, cell, path);
        }
    }
    cells_->pool.enqueue(cell->reuseIdentifier(), cell);
}

void TableView::recycleAllCells() {
    cells_->visible.removeAll([this](const IndexPath& path, const auto& cell) { recycle(path, cell, true); });
}

void TableView::SectionViews::removeFromSuperview() const {
    if (header) {
        header->removeFromSuperview();
    }
    if (footer) {
        footer->removeFromSuperview();
    }
}

void TableView::removeSectionViews() {
    for (const auto& [section, views] : sectionViews_) {
        views.removeFromSuperview();
    }
    sectionViews_.clear();
}

// ---------------------------------------------------------------------------------------------
// Reuse

void TableView::registerClass(const std::string& identifier, CellFactory factory) {
    cells_->pool.registerFactory(identifier, std::move(factory));
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
    KIT_DCHECK_MAIN_THREAD();
    auto cell = cells_->pool.dequeue(identifier, identifier);
    // Handed out at the table's width, before the data source fills it.
    if (cell && cell->frame().width() != bounds().width()) {
        Rect f = cell->frame();
        cell->setFrame({f.x(), f.y(), bounds().width(), f.height()});
    }
    return cell;
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier,
                                                                            const IndexPath&) {
    KIT_DCHECK_MAIN_THREAD();
    return dequeueReusableCellWithIdentifier(identifier);
}

// ---------------------------------------------------------------------------------------------
// Updates

void TableView::beginUpdates() {
    KIT_DCHECK_MAIN_THREAD();
    ++cells_->batch.depth;
}

void TableView::endUpdates() {
    KIT_DCHECK_MAIN_THREAD();
    // Calls nest: begin, begin, end, end applies the updates at the second end. An endUpdates
    // without a begin is ignored, as the depth is tested before it is lowered.
    if (cells_->batch.depth > 0 && --cells_->batch.depth == 0) {
        applyUpdates();
    }
}

// Adds one change to the pending batch and logs a record of it. Outside beginUpdates it is applied
// at once, so the data source has to hold the new contents before this is called: applyUpdates
// reads the counts again.
void TableView::queueUpdate(TableViewUpdateRecord::Kind kind, const std::vector<IndexPath>& paths,
                            const std::vector<std::size_t>& sections, TableViewRowAnimation animation) {
    KIT_DCHECK_MAIN_THREAD();
    using Kind = TableViewUpdateRecord::Kind;
    detail::ListUpdates& pending = cells_->batch.pending;
    auto append = [](auto& to, const auto& from) { to.insert(to.end(), from.begin(), from.end()); };
    switch (kind) {
    case Kind::InsertRows:
        append(pending.insertedRows, paths);
        break;
    case Kind::DeleteRows:
        append(pending.deletedRows, paths);
        break;
    case Kind::ReloadRows:
        append(pending.reloadedRows, paths);
        break;
    case Kind::InsertSections:
        append(pending.insertedSections, sections);
        break;
    case Kind::DeleteSections:
        append(pending.deletedSections, sections);
        break;
    case Kind::ReloadSections:
        append(pending.reloadedSections, sections);
        break;
    case Kind::MoveRow:
        if (paths.size() == 2) {
            pending.movedRows.emplace_back(paths[0], paths[1]);
        }
        break;
    }
    TableViewUpdateRecord record;
    record.kind = kind;
    record.indexPaths = paths;
    record.sections = sections;
    record.animation = animation;
    record.time = Clock::current().monotonic();
    updateRecords_.push_back(std::move(record));
    // Keeps the log bounded: the 65th record pushes out the oldest.
    if (updateRecords_.size() > kMaxUpdateRecords) {
        updateRecords_.erase(updateRecords_.begin());
    }
    if (cells_->batch.depth == 0) {
        applyUpdates();
    }
}

void TableView::insertRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation) {
    queueUpdate(TableViewUpdateRecord::Kind::InsertRows, paths, {}, animation);
}

void TableView::deleteRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation) {
    queueUpdate(TableViewUpdateRecord::Kind::DeleteRows, paths, {}, animation);
}

void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation) {
    queueUpdate(TableViewUpdateRecord::Kind::ReloadRows, paths, {}, animation);
}

void TableView::reloadSections(const std::vector<std::size_t>& sections, TableViewRowAnimation animation) {
    queueUpdate(TableViewUpdateRecord::Kind::ReloadSections, {}, sections, animation);
}

void TableView::moveRowAtIndexPath(const IndexPath& from, const IndexPath& to) {
    KIT_DCHECK_MAIN_THREAD();
    queueUpdate(TableViewUpdateRecord::Kind::MoveRow, {from, to}, {}, TableViewRowAnimation::Automatic);
}

// Moves a row in editing mode if the data source allows it. Returns false when refused, and true
// without moving anything when both paths are the same.
bool TableView::reorderRow(const IndexPath& from, const IndexPath& to) {
    ensureModel();
    auto ds = dataSource();
    if (!editing_ || !ds || !validPath(from) || !ds->canMoveRowAtIndexPath(*this, from)) {
        return false;
    }
    // The row leaves its place first, so in its own section of 3 rows the last target is 2, while
    // another section of 3 accepts 3, after its last row. validPath(from) has shown that the row's
    // own section is not empty, so the subtraction cannot wrap.
    if (to.section >= sections_.size() ||
        to.row > sections_[to.section].rows - (to.section == from.section ? 1 : 0)) {
        return false;
    }
    if (from == to) {
        return true;
    }
    // The data source changes first, because the table's own move reads the counts back from it.
    ds->moveRowAtIndexPath(*this, from, to);
    moveRowAtIndexPath(from, to);
    return true;
}

// Carries the screen over to the new contents: visible cells and selection move to their new
// paths, then the model is read again, then leftovers are dropped. The next layout places the
// cells and fills the gaps.
void TableView::applyUpdates() {
    std::optional<detail::ListUpdates> updates = cells_->batch.take();
    if (!updates) {
        return;
    }
    auto self = sharedAs<TableView>();
    hideSwipeActions();
    cells_->visible.clearHighlight();
    if (!modelValid_) {
        // Nothing was read yet, so nothing on screen to carry over.
        loadModel();
        return;
    }
    auto recycleCell = [this](const IndexPath& path, const auto& cell) { recycle(path, cell, true); };
    cells_->visible.remap(*updates, recycleCell);
    cells_->visible.remapSelection(*updates);
    // Section views are kept by index, which the updates can shift, so they go and the next layout
    // makes them anew.
    removeSectionViews();

    loadModel();

    // A data source whose counts disagree with the updates leaves cells for rows that no longer
    // exist; they go, and the selection forgets those rows.
    auto valid = [this](const IndexPath& path) { return validPath(path); };
    cells_->visible.removeIf([&](const IndexPath& path) { return !valid(path); }, recycleCell);
    cells_->visible.keepSelectedIf(valid);
    // Kept cells may now have another path, so their style and selection are set again for it.
    for (const auto& [path, cell] : cells_->visible.all()) {
        if (editing_) {
            cell->setEditingStyle(editingStyleFor(path));
        }
        cell->setSelected(cells_->visible.isSelected(path));
    }
    cellsDirty_ = true;
    setNeedsLayout();
}

// ---------------------------------------------------------------------------------------------
// Selection

bool TableView::selectionAllowedNow() const {
    return editing_ ? allowsSelectionDuringEditing : allowsSelection;
}

bool TableView::multipleSelectionNow() const {
    return editing_ ? allowsMultipleSelectionDuringEditing : allowsMultipleSelection;
}

std::optional<IndexPath> TableView::indexPathForSelectedRow() {
    const auto& selected = cells_->visible.selection();
    if (selected.empty()) {
        return std::nullopt;
    }
    return *selected.begin();
}

std::vector<IndexPath> TableView::indexPathsForSelectedRows() {
    return {cells_->visible.selection().begin(), cells_->visible.selection().end()};
}

// Selects in code, without telling the delegate. No path clears the selection, and a path outside
// the model changes nothing.
void TableView::selectRowAtIndexPath(const std::optional<IndexPath>& path, bool animated,
                                     TableViewScrollPosition position) {
    KIT_DCHECK_MAIN_THREAD();
    ensureModel();
    if (!path) {
        for (const auto& p : cells_->visible.selectedExcept(std::nullopt)) {
            cells_->visible.setSelected(p, false, animated);
        }
        return;
    }
    if (!validPath(*path)) {
        return;
    }
    if (!multipleSelectionNow()) {
        for (const auto& p : cells_->visible.selectedExcept(path)) {
            cells_->visible.setSelected(p, false, animated);
        }
    }
    cells_->visible.setSelected(*path, true, animated);
    // None means no scrolling here, whereas scrollToRowAtIndexPath takes it as the smallest move
    // that shows the row.
    if (position != TableViewScrollPosition::None) {
        scrollToRowAtIndexPath(*path, position, animated);
    }
}

void TableView::deselectRowAtIndexPath(const IndexPath& path, bool animated) {
    KIT_DCHECK_MAIN_THREAD();
    if (cells_->visible.isSelected(path)) {
        cells_->visible.setSelected(path, false, animated);
    }
}

// Handles a tap. With multiple selection a selected row is toggled off; otherwise
// willSelectRowAtIndexPath may redirect the tap to another row or cancel it by returning no path.
void TableView::userSelect(const IndexPath& path) {
    auto self = sharedAs<TableView>();
    auto d = delegate();
    if (multipleSelectionNow() && cells_->visible.isSelected(path)) {
        cells_->visible.setSelected(path, false, true);
        if (d) {
            d->didDeselectRowAtIndexPath(*this, path);
        }
        return;
    }
    std::optional<IndexPath> target = d ? d->willSelectRowAtIndexPath(*this, path) : path;
    // The delegate may have reloaded, so its answer is checked against a fresh model.
    ensureModel();
    if (!target || !validPath(*target)) {
        return;
    }
    if (!multipleSelectionNow()) {
        // Other rows are deselected, and reported, before the new one is selected. A second tap on
        // the selected row deselects nothing here but still reports didSelectRowAtIndexPath.
        for (const auto& p : cells_->visible.selectedExcept(target)) {
            cells_->visible.setSelected(p, false, true);
            if (d) {
                d->didDeselectRowAtIndexPath(*this, p);
            }
        }
    }
    cells_->visible.setSelected(*target, true, false);
    if (d) {
        d->didSelectRowAtIndexPath(*this, *target);
    }
}

void TableView::setEditing(bool editing, bool animated) {
    KIT_DCHECK_MAIN_THREAD();
    if (editing_ == editing) {
        return;
    }
    auto self = sharedAs<TableView>();
    hideSwipeActions();
    cells_->visible.clearHighlight();
    editing_ = editing;
    // The two modes have separate selection settings; a selection not allowed in the new mode is
    // cleared without telling the delegate.
    if (!selectionAllowedNow()) {
        for (const auto& p : cells_->visible.selectedExcept(std::nullopt)) {
            cells_->visible.setSelected(p, false, animated);
        }
    }
    // Walks a copy of the map, because editingStyleFor calls out to the data source and delegate,
    // which may change the visible cells.
    for (const auto& [path, cell] : detail::VisibleCells<TableViewCell>::Map(cells_->visible.all())) {
        if (editing) {
            cell->setEditingStyle(editingStyleFor(path));
        }
        cell->setEditing(editing, animated);
    }
    cellsDirty_ = true;
    setNeedsLayout();
}

// ---------------------------------------------------------------------------------------------
// Swipe actions and editing controls

void TableView::didCreate() {
    ScrollView::didCreate();
    // Made here and not in the constructor, since sharedAs needs the table to be owned by a shared
    // pointer.
    rowSwipe_ = kit::create<RowSwipeRecognizer>(sharedAs<TableView>());
    addGestureRecognizer(rowSwipe_);
}

// Decides what a swipe on the row offers: nothing while editing or when the data source refuses,
// else the delegate's own list, else a single delete action if the editing style is Delete.
std::vector<TableViewRowAction> TableView::swipeActionsFor(const IndexPath& path) {
    auto self = sharedAs<TableView>();
    updateVisibleCellsIfNeeded();
    auto ds = dataSource();
    if (editing_ || !ds || !validPath(path) || !ds->canEditRowAtIndexPath(*this, path)) {
        return {};
    }
    auto d = delegate();
    std::optional<std::vector<TableViewRowAction>> custom =
        d ? d->editActionsForRowAtIndexPath(*this, path) : std::nullopt;
    // An empty list from the delegate counts as an answer and means no actions; a missing one
    // falls through to the delete default.
    if (custom) {
        return std::move(*custom);
    }
    auto style = d ? d->editingStyleForRowAtIndexPath(*this, path) : TableViewCellEditingStyle::Delete;
    if (style != TableViewCellEditingStyle::Delete) {
        return {};
    }
    TableViewRowAction remove;
    remove.style = TableViewRowActionStyle::Destructive;
    remove.title = d ? d->titleForDeleteConfirmationButtonForRowAtIndexPath(*this, path) : "删除";
    return {std::move(remove)}; // no handler: commits the Delete editing style
}

// The actions are fetched before hideSwipeActions, so a swipe on a row without actions leaves
// another row's open ones in place.
bool TableView::swipeToDelete(const IndexPath& path) {
    auto self = sharedAs<TableView>();
    std::vector<TableViewRowAction> actions = swipeActionsFor(path);
    if (actions.empty()) {
        return false;
    }
    hideSwipeActions();
    auto cell = cells_->visible.cellAt(path);
    if (!cell) {
        return false; // only a row on screen can be swiped
    }
    swipedRow_ = path;
    // The cell is given this callback and the table holds the cell, so the table is bound weakly.
    cell->showSwipeActions(std::move(actions), kit::weakly(self, [](TableView& table, std::size_t index) {
                               table.performSwipeAction(index);
                           }));
    return true;
}

std::vector<TableViewRowAction> TableView::swipeActions() const {
    if (!swipedRow_) {
        return {};
    }
    auto cell = cells_->visible.cellAt(*swipedRow_);
    return cell ? cell->swipeActions() : std::vector<TableViewRowAction>{};
}

// Runs one action of the open row and returns true once the index is valid, even if there is no
// handler and no data source.
bool TableView::performSwipeAction(std::size_t index) {
    if (!swipedRow_) {
        return false;
    }
    auto self = sharedAs<TableView>();
    IndexPath path = *swipedRow_;
    auto actions = swipeActions();
    if (index >= actions.size()) {
        return false;
    }
    // Action and path are copied and the row is closed first, since the handler may delete the row
    // or reload the table.
    TableViewRowAction action = actions[index];
    hideSwipeActions();
    if (action.handler) {
        action.handler(action, path);
    } else if (auto ds = dataSource()) {
        ds->commitEditingStyle(*this, TableViewCellEditingStyle::Delete, path);
    }
    return true;
}

bool TableView::commitDelete() {
    auto actions = swipeActions();
    for (std::size_t i = 0; i < actions.size(); ++i) {
        // Picks the first action that is not Normal, so a list of Normal and then Destructive runs
        // index 1.
        if (actions[i].style != TableViewRowActionStyle::Normal) {
            return performSwipeAction(i);
        }
    }
    return false;
}

void TableView::hideSwipeActions() {
    if (!swipedRow_) {
        return;
    }
    auto cell = cells_->visible.cellAt(*swipedRow_);
    // Cleared before the cell is told, so a call back into this method finds nothing to close.
    swipedRow_.reset();
    if (cell) {
        cell->hideSwipeActions();
    }
}

// Commits whichever editing style the row has. It works in editing mode alone, unlike swipe
// actions, which need that mode off.
bool TableView::commitEditingForRowAtIndexPath(const IndexPath& path) {
    auto self = sharedAs<TableView>();
    ensureModel();
    auto ds = dataSource();
    if (!editing_ || !ds || !validPath(path)) {
        return false;
    }
    auto style = editingStyleFor(path);
    if (style == TableViewCellEditingStyle::None) {
        return false;
    }
    ds->commitEditingStyle(*this, style, path);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Touches

void TableView::touchesBegan(const std::vector<Touch>& touches) {
    if (touches.empty()) {
        return;
    }
    auto self = sharedAs<TableView>();
    touchClosedSwipe_ = false;
    gTouchStart = touches.front().locationInWindow;
    cells_->visible.clearHighlight();
    if (swipedRow_) {
        // A touch anywhere closes open swipe actions and does nothing else.
        hideSwipeActions();
        touchClosedSwipe_ = true;
        return;
    }
    updateVisibleCellsIfNeeded();
    if (!selectionAllowedNow()) {
        return;
    }
    if (auto path = indexPathForRowAtPoint(touches.front().locationIn(self))) {
        cells_->visible.highlight(*path);
    }
}

void TableView::touchesMoved(const std::vector<Touch>& touches) {
    if (touches.empty() || !cells_->visible.highlighted()) {
        return;
    }
    const Touch& t = touches.front();
    // Straight-line distance: 3 across and 4 along counts as 5. Once cleared, the highlight does
    // not return in the same touch, so dragging back does not revive the tap.
    if (std::hypot(t.locationInWindow.x - gTouchStart.x, t.locationInWindow.y - gTouchStart.y) >=
        dragThreshold) {
        cells_->visible.clearHighlight();
    }
}

void TableView::touchesEnded(const std::vector<Touch>& touches) {
    auto self = sharedAs<TableView>();
    if (touchClosedSwipe_) {
        touchClosedSwipe_ = false;
        return;
    }
    if (!cells_->visible.highlighted() || touches.empty()) {
        cells_->visible.clearHighlight();
        return;
    }
    IndexPath path = *cells_->visible.highlighted();
    cells_->visible.clearHighlight();
    auto at = indexPathForRowAtPoint(touches.front().locationIn(self));
    // The table may have scrolled or reloaded under a still finger, so the row now at that point
    // has to match the one highlighted.
    if (at == path && selectionAllowedNow()) {
        userSelect(path);
    }
}

void TableView::touchesCancelled(const std::vector<Touch>&) {
    touchClosedSwipe_ = false;
    cells_->visible.clearHighlight();
}

} // namespace kit
