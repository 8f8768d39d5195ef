/*
 * Shows a scrolling grid of cells while keeping views only for the items in the visible range.
 * Counts from the data source go into counts_, the flow layout's prepareLayout turns them into
 * rectangles, and layoutCells compares the items in range with the cells on screen, recycling some
 * and requesting others. modelValid_, layoutValid_ and cellsDirty_ record which of these steps is
 * out of date, so setters mostly just mark work and queries finish it before answering. Data
 * source and delegate callbacks can change the model in the middle of a pass, so the code tests
 * modelValid_ again after them and postpones a reload until the pass ends.
 */
#include "kit/ui/CollectionView.h"

#include "kit/foundation/Dispatch.h"
#include "kit/foundation/MainThread.h"
#include "kit/ui/Layouts.h"
#include "kit/ui/internal/CellReuse.h"
#include "kit/ui/internal/Subviews.h"

#include <algorithm>
#include <cmath>

namespace kit {

namespace {

constexpr double kBatchDuration = 0.3;

// Turns NaN, infinities and negative numbers into 0. Sizes and spacings are added into running
// positions, where a single NaN would spoil every later rectangle and the ordering the range
// searches rely on.
double sane(double value) {
    return std::isfinite(value) && value > 0 ? value : 0;
}

Size sane(Size size) {
    return {sane(size.width), sane(size.height)};
}

// The line break keeps pairs apart that would otherwise join to the same text, such as "ab" with
// "c" and "a" with "bc".
std::string poolKey(const std::string& kind, const std::string& identifier) {
    return kind + '\n' + identifier;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Cells

CollectionViewCell::CollectionViewCell() : CollectionReusableView(Rect(0, 0, 50, 50)) {}

CollectionViewCell::CollectionViewCell(const Rect& frame) : CollectionReusableView(frame) {}

// contentView_ is made here and not in the constructor, so it is null until this has run;
// layoutSubviews tests for that.
void CollectionViewCell::didCreate() {
    CollectionReusableView::didCreate();
    Rect b = bounds();
    contentView_ = kit::create<View>(Rect(0, 0, b.width(), b.height()));
    contentView_->autoresizingMask = AutoresizingFlexibleWidth | AutoresizingFlexibleHeight;
    addSubview(contentView_);
}

// Null removes the background. The old view is detached before the pointer is replaced, since
// afterwards nothing here would refer to it.
void CollectionViewCell::setBackgroundView(std::shared_ptr<View> view) {
    if (backgroundView_ == view) {
        return;
    }
    if (backgroundView_) {
        backgroundView_->removeFromSuperview();
    }
    backgroundView_ = std::move(view);
    refreshBackgrounds();
}

void CollectionViewCell::setSelectedBackgroundView(std::shared_ptr<View> view) {
    if (selectedBackgroundView_ == view) {
        return;
    }
    if (selectedBackgroundView_) {
        selectedBackgroundView_->removeFromSuperview();
    }
    selectedBackgroundView_ = std::move(view);
    refreshBackgrounds();
}

// Can be called at any time and repeatedly: the superview tests keep a view that is already in
// place from being inserted again. The plain background goes to the very back. The selected one
// goes directly below contentView_, above the plain background, and is attached only while the
// cell is selected or highlighted.
void CollectionViewCell::refreshBackgrounds() {
    Rect b = bounds();
    Rect fill{0, 0, b.width(), b.height()};
    if (backgroundView_) {
        if (backgroundView_->superview().get() != this) {
            insertSubview(backgroundView_, 0);
        }
        backgroundView_->setFrame(fill);
    }
    if (selectedBackgroundView_) {
        bool show = selected_ || highlighted_;
        if (show && selectedBackgroundView_->superview().get() != this) {
            insertSubviewBelow(selectedBackgroundView_, contentView_);
        } else if (!show && selectedBackgroundView_->superview().get() == this) {
            selectedBackgroundView_->removeFromSuperview();
        }
        selectedBackgroundView_->setFrame(fill);
    }
}

void CollectionViewCell::setSelected(bool selected) {
    selected_ = selected;
    refreshBackgrounds();
}

void CollectionViewCell::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    refreshBackgrounds();
}

// Goes through the setters and doesn't just reset the flags, so that the selected background is
// detached before the cell shows another item.
void CollectionViewCell::prepareForReuse() {
    if (selected_) {
        setSelected(false);
    }
    if (highlighted_) {
        setHighlighted(false);
    }
}

// The frames are set again here because the backgrounds have no resizing mask set by this class.
void CollectionViewCell::layoutSubviews() {
    Rect b = bounds();
    if (contentView_) {
        contentView_->setFrame({0, 0, b.width(), b.height()});
    }
    refreshBackgrounds();
}

// ---------------------------------------------------------------------------------------------
// Flow layout

void CollectionViewFlowLayout::setItemSize(Size size) {
    itemSize_ = sane(size);
    invalidateLayout();
}

void CollectionViewFlowLayout::setMinimumLineSpacing(double spacing) {
    minimumLineSpacing_ = sane(spacing);
    invalidateLayout();
}

void CollectionViewFlowLayout::setSectionInset(const EdgeInsets& insets) {
    sectionInset_ = insets;
    invalidateLayout();
}

void CollectionViewFlowLayout::setScrollDirection(CollectionViewScrollDirection direction) {
    scrollDirection_ = direction;
    invalidateLayout();
}

// Without a collection view there is nothing to mark. Otherwise the old rectangles stay readable
// until the view next calls prepareLayout.
void CollectionViewFlowLayout::invalidateLayout() {
    if (auto view = collectionView()) {
        view->layoutDidInvalidate();
    }
}

// Rebuilds all the geometry in one pass, with pos as the running position along the scrolling
// axis. Each section takes its header, leading inset, lines of items, trailing inset and footer,
// in that order. The result is built in a local vector and moved into sections_ at the end, so a
// delegate that asks for a frame meanwhile reads the previous complete layout.
void CollectionViewFlowLayout::prepareLayout(CollectionView& view) {
    bool vertical = scrollDirection_ == CollectionViewScrollDirection::Vertical;
    Size bounds = view.bounds().size;
    double crossExtent = vertical ? bounds.width : bounds.height;
    // Null when the delegate doesn't implement the flow layout methods; the layout's own values
    // then apply to each section.
    auto flow = std::dynamic_pointer_cast<CollectionViewDelegateFlowLayout>(view.delegate());
    // Rectangles from positions along (main) and across (cross) the scrolling axis.
    auto rect = [vertical](double main, double cross, double mainSize, double crossSize) {
        return vertical ? Rect(cross, main, crossSize, mainSize) : Rect(main, cross, mainSize, crossSize);
    };

    std::size_t count = view.numberOfSections();
    std::vector<SectionLayout> sections;
    sections.reserve(count);
    double pos = 0;
    for (std::size_t s = 0; s < count; ++s) {
        SectionLayout L;
        L.start = pos;
        EdgeInsets inset = sectionInset_;
        double lineSpacing = minimumLineSpacing_;
        double interSpacing = minimumInteritemSpacing_;
        Size header;
        Size footer;
        if (flow) {
            // Each delegate answer is optional, and a missing one falls back to the layout's
            // property. Headers and footers have no such property, so they fall back to an empty
            // size.
            inset = flow->insetForSectionAtIndex(view, *this, s).value_or(inset);
            lineSpacing =
                sane(flow->minimumLineSpacingForSectionAtIndex(view, *this, s).value_or(lineSpacing));
            interSpacing =
                sane(flow->minimumInteritemSpacingForSectionAtIndex(view, *this, s).value_or(interSpacing));
            header = sane(flow->referenceSizeForHeaderInSection(view, *this, s).value_or(header));
            footer = sane(flow->referenceSizeForFooterInSection(view, *this, s).value_or(footer));
        }
        double mainBefore = vertical ? inset.top : inset.left;
        double mainAfter = vertical ? inset.bottom : inset.right;
        double crossBefore = vertical ? inset.left : inset.top;
        double crossAfter = vertical ? inset.right : inset.bottom;

        double headerMain = vertical ? header.height : header.width;
        // Headers and footers span the whole cross extent and ignore the section inset. Only the
        // reference size's extent along the scrolling axis is used.
        L.header = rect(pos, 0, headerMain, crossExtent);
        pos += headerMain + mainBefore;

        std::size_t n = view.numberOfItemsInSection(s);
        std::vector<Size> sizes(n, itemSize_);
        if (flow) {
            for (std::size_t i = 0; i < n; ++i) {
                sizes[i] =
                    sane(flow->sizeForItemAtIndexPath(view, *this, IndexPath(s, i)).value_or(itemSize_));
            }
        }
        auto along = [vertical](Size z) { return vertical ? z.height : z.width; };
        auto across = [vertical](Size z) { return vertical ? z.width : z.height; };
        // May be zero or negative when the insets use up the cross extent. Each line still takes
        // one item, because j starts at i + 1, so the loop moves on.
        double available = crossExtent - crossBefore - crossAfter;
        L.items.resize(n);
        L.lineStart.resize(n);
        L.lineEnd.resize(n);
        std::size_t i = 0;
        while (i < n) {
            // Fill a line.
            std::size_t j = i + 1;
            double used = across(sizes[i]);
            double sum = used;
            double lineMain = along(sizes[i]);
            // Adds items while they fit with at least the minimum spacing. With 350 available,
            // items 100 wide and a spacing of 10, used goes 100, 210, 320; a fourth item would
            // make 430, so the line holds three. The 1e-9 absorbs rounding, so that items which
            // should fit exactly aren't pushed to the next line.
            while (j < n && used + interSpacing + across(sizes[j]) <= available + 1e-9) {
                used += interSpacing + across(sizes[j]);
                sum += across(sizes[j]);
                lineMain = std::max(lineMain, along(sizes[j]));
                ++j;
            }
            std::size_t items = j - i;
            double cross = crossBefore;
            double gap = 0;
            if (items == 1) {
                // A line of one item is centred between the insets. An item larger than the
                // available room gets a negative offset and sticks out equally on both sides.
                cross = crossBefore + (available - across(sizes[i])) / 2;
            } else {
                // Spreads the rest of the room so that the last item ends at the trailing inset.
                // Three items of 100 in 350 get gaps of (350 - 300) / 2 = 25. The last line of a
                // section is spread in the same way.
                gap = (available - sum) / double(items - 1);
            }
            for (std::size_t k = i; k < j; ++k) {
                double m = pos + (lineMain - along(sizes[k])) / 2;
                L.items[k] = rect(m, cross, along(sizes[k]), across(sizes[k]));
                // Each item carries the extent of its whole line, not its own, which keeps both
                // arrays in order for the search in itemsInRange even when item sizes differ.
                L.lineStart[k] = pos;
                L.lineEnd[k] = pos + lineMain;
                cross += across(sizes[k]) + gap;
            }
            pos += lineMain;
            // Line spacing goes between lines only, not after the last one.
            if (j < n) {
                pos += lineSpacing;
            }
            i = j;
        }
        pos += mainAfter;
        double footerMain = vertical ? footer.height : footer.width;
        L.footer = rect(pos, 0, footerMain, crossExtent);
        pos += footerMain;
        L.end = pos;
        sections.push_back(std::move(L));
    }
    sections_ = std::move(sections);
    // The cross size equals the bounds, so the content extends past the view only along the
    // scrolling axis.
    contentSize_ = vertical ? Size(bounds.width, pos) : Size(pos, bounds.height);
}

// Paths beyond the last prepared layout give no frame. That can happen when the counts have
// changed and prepareLayout hasn't run since.
std::optional<Rect> CollectionViewFlowLayout::frameForItemAtIndexPath(const IndexPath& path) const {
    if (path.section >= sections_.size() || path.row >= sections_[path.section].items.size()) {
        return std::nullopt;
    }
    return sections_[path.section].items[path.row];
}

// A section without a header or footer still returns a rectangle, but an empty one. Kinds other
// than these two return nothing.
std::optional<Rect> CollectionViewFlowLayout::frameForSupplementaryView(const std::string& kind,
                                                                        std::size_t section) const {
    if (section >= sections_.size()) {
        return std::nullopt;
    }
    if (kind == CollectionElementKindSectionHeader) {
        return sections_[section].header;
    }
    if (kind == CollectionElementKindSectionFooter) {
        return sections_[section].footer;
    }
    return std::nullopt;
}

// Treats the range as half open. With sections at 0 to 100, 100 to 250 and 250 to 400, the range
// 100 to 300 gives sections 1 and 2: the first ends exactly at 100 and is left out. The result is
// in ascending order, which layoutSupplementaryViews needs for its binary search.
std::vector<std::size_t> CollectionViewFlowLayout::sectionsInRange(double from, double to) const {
    std::vector<std::size_t> result;
    auto it = std::upper_bound(sections_.begin(), sections_.end(), from,
                               [](double value, const SectionLayout& s) { return value < s.end; });
    for (; it != sections_.end() && it->start < to; ++it) {
        result.push_back(static_cast<std::size_t>(it - sections_.begin()));
    }
    return result;
}

std::vector<IndexPath> CollectionViewFlowLayout::itemsInRange(double from, double to) const {
    std::vector<IndexPath> result;
    // Written as a negation so that NaN bounds are turned away along with empty ranges.
    if (!(to > from)) {
        return result;
    }
    for (std::size_t s : sectionsInRange(from, to)) {
        const SectionLayout& L = sections_[s];
        // Finds the first item whose line ends after from, then walks until a line starts at or
        // after to. Whole lines are returned, even if a small item in one lies just outside the
        // range. Paths come out ordered by section and row, as the binary search in layoutCells
        // requires.
        auto first = std::upper_bound(L.lineEnd.begin(), L.lineEnd.end(), from);
        for (auto i = static_cast<std::size_t>(first - L.lineEnd.begin());
             i < L.items.size() && L.lineStart[i] < to; ++i) {
            result.emplace_back(s, i);
        }
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// Collection view: construction

struct CollectionView::Cells {
    // visible holds the cells on screen together with the selection and the highlight. The pools
    // hold views waiting for reuse: cells by identifier, supplementary views by poolKey. batch
    // holds pending updates and the state of a running layout pass.
    detail::VisibleCells<CollectionViewCell> visible;
    detail::ReusePool<CollectionViewCell> pool;
    detail::ReusePool<CollectionReusableView> supplementaryPool;
    detail::ListBatch batch;
};

// A null layout is replaced by a default flow layout, so the other methods use layout_ without
// testing it.
CollectionView::CollectionView(const Rect& frame, std::shared_ptr<CollectionViewFlowLayout> layout)
    : ScrollView(frame), layout_(std::move(layout)), cells_(std::make_unique<Cells>()) {
    if (!layout_) {
        layout_ = kit::create<CollectionViewFlowLayout>();
    }
    setBackgroundColor(Color::blackColor());
}

// Defined here, where Cells is complete, because the unique_ptr must be able to delete it.
CollectionView::~CollectionView() = default;

std::vector<IndexPath> CollectionView::indexPathsForSelectedItems() const {
    return {cells_->visible.selection().begin(), cells_->visible.selection().end()};
}

// The layout is linked here and not in the constructor, because an object can't hand out a shared
// pointer to itself while it is being constructed.
void CollectionView::didCreate() {
    ScrollView::didCreate();
    layout_->setCollectionView(sharedAs<CollectionView>());
}

// The new source isn't asked for anything yet; its counts are loaded when ensureModel next runs.
void CollectionView::setDataSource(const std::weak_ptr<CollectionViewDataSource>& dataSource) {
    KIT_DCHECK_MAIN_THREAD();
    dataSource_ = dataSource;
    modelValid_ = false;
    layoutDidInvalidate();
}

// Null also when the scroll view's delegate is set but isn't a CollectionViewDelegate.
std::shared_ptr<CollectionViewDelegate> CollectionView::delegate() const {
    return std::dynamic_pointer_cast<CollectionViewDelegate>(ScrollView::delegate());
}

void CollectionView::setDelegate(const std::weak_ptr<CollectionViewDelegate>& delegate) {
    KIT_DCHECK_MAIN_THREAD();
    ScrollView::setDelegate(std::shared_ptr<ScrollViewDelegate>(delegate.lock()));
    // The delegate may supply sizes, insets and spacings, so the geometry depends on which one is
    // set.
    layoutDidInvalidate();
}

void CollectionView::setBackgroundView(std::shared_ptr<View> view) {
    detail::replaceSubview(*this, backgroundView_, std::move(view), detail::SubviewPlace::Back);
    setNeedsLayout();
}

// Leaves modelValid_ alone: the rectangles are computed again from the counts already loaded.
void CollectionView::layoutDidInvalidate() {
    layoutValid_ = false;
    cellsDirty_ = true;
    setNeedsLayout();
}

void CollectionView::contentOffsetDidChange() {
    ScrollView::contentOffsetDidChange();
    // Scrolling changes which items are in range but not their rectangles, so layoutValid_ stays
    // as it is and prepareLayout isn't repeated.
    cellsDirty_ = true;
}

// ---------------------------------------------------------------------------------------------
// Model

void CollectionView::ensureModel() {
    if (!modelValid_) {
        loadModel();
    }
}

// The flags are set before the data source is called. If it asks this view for a count in return,
// ensureModel finds the model valid and answers from the old counts_ without recursing. For the
// same reason the new counts are gathered in a local vector and moved in when complete.
void CollectionView::loadModel() {
    modelValid_ = true;
    layoutValid_ = false;
    cellsDirty_ = true;
    // Holds the view alive in case a callback drops its last outside reference.
    auto self = sharedAs<CollectionView>();
    auto ds = dataSource();
    // No data source means no sections, so the loop below doesn't run and ds isn't dereferenced.
    // Both kinds of count are capped at maxListCount.
    std::size_t sections =
        ds ? std::min(ds->numberOfSectionsInCollectionView(*this), detail::maxListCount) : 0;
    std::vector<std::size_t> counts(sections);
    for (std::size_t s = 0; s < sections; ++s) {
        counts[s] = std::min(ds->numberOfItemsInSection(*this, s), detail::maxListCount);
    }
    counts_ = std::move(counts);
    setNeedsLayout();
}

// Checks against counts_ as it stands, without loading; a caller that may have a stale model calls
// ensureModel first.
bool CollectionView::validPath(const IndexPath& path) const {
    return path.section < counts_.size() && path.row < counts_[path.section];
}

std::size_t CollectionView::numberOfSections() {
    ensureModel();
    return counts_.size();
}

std::size_t CollectionView::numberOfItemsInSection(std::size_t section) {
    ensureModel();
    return section < counts_.size() ? counts_[section] : 0;
}

// Drops the selection, the highlight and pending updates, because their index paths refer to the
// old contents.
void CollectionView::reloadData() {
    KIT_DCHECK_MAIN_THREAD();
    auto self = sharedAs<CollectionView>();
    cells_->visible.clearHighlight();
    cells_->batch.pending.clear();
    cells_->visible.clearSelection();
    // During a layout pass the cells can't be recycled under the loops that walk them. Clearing
    // modelValid_ makes those loops stop, and the reload itself runs when the pass ends.
    if (cells_->batch.inLayout) {
        cells_->batch.reloadAfterLayout = true;
        modelValid_ = false;
        return;
    }
    recycleAll();
    loadModel();
}

// The order matters: the cell leaves the visible set first, so a delegate that queries the view no
// longer finds it. It enters the pool last, so it can't be dequeued for another item while the
// delegate is still handling it.
void CollectionView::recycle(const IndexPath& path, const std::shared_ptr<CollectionViewCell>& cell) {
    cells_->visible.forget(path, cell.get());
    cell->removeFromSuperview();
    if (auto d = delegate()) {
        d->didEndDisplayingCell(*this, cell, path);
    }
    cells_->pool.enqueue(cell->reuseIdentifier(), cell);
}

void CollectionView::recycleSupplementary(const std::string& kind,
                                          const std::shared_ptr<CollectionReusableView>& view) {
    // Sections often have just one of the two views, so null is accepted here.
    if (!view) {
        return;
    }
    view->removeFromSuperview();
    cells_->supplementaryPool.enqueue(poolKey(kind, view->reuseIdentifier()), view);
}

void CollectionView::recycleSupplementaryViews() {
    // The map is emptied before the views are recycled. The explicit clear is needed because a
    // moved-from map isn't guaranteed to be empty.
    auto views = std::move(supplementary_);
    supplementary_.clear();
    for (const auto& [section, v] : views) {
        recycleSupplementary(CollectionElementKindSectionHeader, v.header);
        recycleSupplementary(CollectionElementKindSectionFooter, v.footer);
    }
}

void CollectionView::recycleAll() {
    cells_->visible.removeAll([this](const IndexPath& path, const auto& cell) { recycle(path, cell); });
    recycleSupplementaryViews();
}

// ---------------------------------------------------------------------------------------------
// Updates

void CollectionView::queue(const std::function<void(detail::ListUpdates&)>& add) {
    KIT_DCHECK_MAIN_THREAD();
    add(cells_->batch.pending);
    // Outside a batch the change is applied at once; inside one it stays in pending with the
    // others.
    if (cells_->batch.depth == 0) {
        applyUpdates();
    }
}

void CollectionView::reloadSections(const std::vector<std::size_t>& sections) {
    queue([&](detail::ListUpdates& u) {
        u.reloadedSections.insert(u.reloadedSections.end(), sections.begin(), sections.end());
    });
}

// Carries cells and selection over to their new index paths, then loads the new counts. The
// remapping comes before loadModel, and the validity checks come after it because they compare
// with the new counts.
void CollectionView::applyUpdates() {
    std::optional<detail::ListUpdates> updates = cells_->batch.take();
    if (!updates) {
        return;
    }
    auto self = sharedAs<CollectionView>();
    cells_->visible.clearHighlight();
    if (!modelValid_) {
        loadModel();
        return;
    }
    auto recycleCell = [this](const IndexPath& path, const auto& cell) { recycle(path, cell); };
    cells_->visible.remap(*updates, recycleCell);
    cells_->visible.remapSelection(*updates);
    // These views are stored by section number, which an update can shift. The next layout
    // requests them again for the sections in view.
    recycleSupplementaryViews();

    loadModel();

    auto valid = [this](const IndexPath& path) { return validPath(path); };
    // Covers updates that don't match what the data source now reports. If a section has 4 items
    // after loading, a cell remapped to row 4 is recycled and a selection at that path is dropped.
    cells_->visible.removeIf([&](const IndexPath& path) { return !valid(path); }, recycleCell);
    cells_->visible.keepSelectedIf(valid);
    // Cells and selection were remapped separately, so a cell's own flag may differ from the
    // selection at its new path. Only those that differ are set.
    for (const auto& [path, cell] : cells_->visible.all()) {
        bool selected = cells_->visible.isSelected(path);
        if (cell->isSelected() != selected) {
            cell->setSelected(selected);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Reuse

void CollectionView::registerClass(const std::string& identifier, CellFactory factory) {
    cells_->pool.registerFactory(identifier, std::move(factory));
}

void CollectionView::registerClassForSupplementaryViewOfKind(const std::string& kind,
                                                             const std::string& identifier,
                                                             SupplementaryFactory factory) {
    // Registering, dequeuing and recycling must all build the key with poolKey, or a returned view
    // would never be found again.
    cells_->supplementaryPool.registerFactory(poolKey(kind, identifier), std::move(factory));
}

std::shared_ptr<CollectionViewCell>
CollectionView::dequeueReusableCellWithReuseIdentifier(const std::string& identifier, const IndexPath&) {
    KIT_DCHECK_MAIN_THREAD();
    return cells_->pool.dequeue(identifier, identifier);
}

std::shared_ptr<CollectionReusableView>
CollectionView::dequeueReusableSupplementaryViewOfKind(const std::string& kind, const std::string& identifier,
                                                       const IndexPath&) {
    KIT_DCHECK_MAIN_THREAD();
    return cells_->supplementaryPool.dequeue(poolKey(kind, identifier), identifier);
}

// ---------------------------------------------------------------------------------------------
// Layout

void CollectionView::updateVisibleCellsIfNeeded() {
    // A query made from a callback during layout is answered from what has been placed so far,
    // without starting a nested pass.
    if (cells_->batch.inLayout) {
        return;
    }
    // The size comparison catches a resize that didn't go through layoutDidInvalidate.
    if (!modelValid_ || !layoutValid_ || cellsDirty_ || bounds().size != lastLayoutSize_) {
        layoutCells();
    }
}

void CollectionView::layoutSubviews() {
    KIT_DCHECK_MAIN_THREAD();
    ScrollView::layoutSubviews();
    layoutCells();
}

// Brings the cells in line with the visible range: prepares the geometry if it is stale, recycles
// cells that left the range, requests the missing ones, then corrects the frames of all. While
// inLayout is set, nested calls return at once, and reloadData is postponed.
void CollectionView::layoutCells() {
    if (cells_->batch.inLayout) {
        return;
    }
    auto self = sharedAs<CollectionView>();
    ensureModel();
    cells_->batch.inLayout = true;
    if (!layoutValid_ || bounds().size != lastLayoutSize_) {
        // Set before prepareLayout, so that if a delegate callback invalidates the layout, the
        // flag stays false and the next pass prepares it again.
        layoutValid_ = true;
        layout_->prepareLayout(*this);
        lastLayoutSize_ = bounds().size;
        setContentSize(layout_->collectionViewContentSize());
    }
    // Cleared after setContentSize, and the bounds are read after it too, so a content offset
    // changed by the new size is already covered by this pass.
    cellsDirty_ = false;
    Rect b = bounds();
    bool vertical = layout_->scrollDirection() == CollectionViewScrollDirection::Vertical;
    double from = vertical ? b.minY() : b.minX();
    double to = vertical ? b.maxY() : b.maxX();
    std::vector<IndexPath> wanted = layout_->itemsInRange(from, to);
    // The rectangles may describe items that the current counts no longer have. Erasing keeps the
    // order, which the binary search below needs.
    std::erase_if(wanted, [&](const IndexPath& p) { return !validPath(p); });
    auto d = delegate();
    auto ds = dataSource();

    cells_->visible.removeIf(
        [&](const IndexPath& path) { return !std::binary_search(wanted.begin(), wanted.end(), path); },
        [this](const IndexPath& path, const auto& cell) { recycle(path, cell); });
    for (const IndexPath& path : wanted) {
        // A callback for an earlier item may have invalidated the model; the remaining paths then
        // mean nothing.
        if (!modelValid_) {
            break;
        }
        if (cells_->visible.contains(path)) {
            continue;
        }
        std::shared_ptr<CollectionViewCell> cell = ds ? ds->cellForItemAtIndexPath(*this, path) : nullptr;
        // Tested again because the data source has just run and may have reloaded the view; the
        // cell it returned is then not added.
        if (!modelValid_ || !validPath(path)) {
            break;
        }
        // The data source may return null, or there may be none. The result is used below without
        // a test, so adoptCell has to supply a cell.
        cell = detail::adoptCell(std::move(cell), cells_->visible, cells_->pool);
        cells_->visible.add(path, cell);
        cells_->visible.showState(cell, path);
        // The state and frame are set before willDisplayCell, so the delegate sees the cell as it
        // will appear and can still adjust it.
        if (auto frame = layout_->frameForItemAtIndexPath(path)) {
            cell->setFrame(*frame);
        }
        detail::insertCellView(*this, cell, backgroundView_);
        if (d) {
            d->willDisplayCell(*this, cell, path);
        }
    }
    if (modelValid_) {
        // Cells that stayed on screen may have moved if the layout was prepared again. Comparing
        // first avoids setting unchanged frames while scrolling.
        for (const auto& [path, cell] : cells_->visible.all()) {
            if (auto frame = layout_->frameForItemAtIndexPath(path); frame && cell->frame() != *frame) {
                cell->setFrame(*frame);
            }
        }
        layoutSupplementaryViews(from, to);
        if (backgroundView_) {
            // Takes the bounds with their scrolled origin, so the background stays still while the
            // content moves.
            backgroundView_->setFrame(b);
        }
    }
    // Ends the pass and hands over the two kinds of work that may have been postponed during it: a
    // full reload and queued updates.
    cells_->batch.endLayout([this] { reloadData(); }, [this] { applyUpdates(); });
}

// Works by section: recycles the views of sections that left the range, then requests views for
// those that entered. A header stays as long as any part of its section is in range, even if its
// own rectangle has scrolled away.
void CollectionView::layoutSupplementaryViews(double from, double to) {
    auto ds = dataSource();
    auto sections = layout_->sectionsInRange(from, to);
    for (auto it = supplementary_.begin(); it != supplementary_.end();) {
        if (!std::binary_search(sections.begin(), sections.end(), it->first)) {
            recycleSupplementary(CollectionElementKindSectionHeader, it->second.header);
            recycleSupplementary(CollectionElementKindSectionFooter, it->second.footer);
            it = supplementary_.erase(it);
        } else {
            ++it;
        }
    }
    for (std::size_t s : sections) {
        auto header = layout_->frameForSupplementaryView(CollectionElementKindSectionHeader, s);
        auto footer = layout_->frameForSupplementaryView(CollectionElementKindSectionFooter, s);
        // An empty rectangle stands for no header or footer, which is what the flow layout gives
        // without a reference size.
        bool hasHeader = header && !header->isEmpty();
        bool hasFooter = footer && !footer->isEmpty();
        if (!hasHeader && !hasFooter) {
            continue;
        }
        // Must be read before operator[] below, which creates the entry. An entry remains even if
        // the data source returned null, so it isn't asked again on each scroll step while the
        // section stays in range.
        bool isNew = supplementary_.find(s) == supplementary_.end();
        Supplementary& views = supplementary_[s];
        if (isNew && ds) {
            if (hasHeader) {
                views.header = ds->viewForSupplementaryElementOfKind(
                    *this, CollectionElementKindSectionHeader, IndexPath(s, 0));
            }
            if (hasFooter) {
                views.footer = ds->viewForSupplementaryElementOfKind(
                    *this, CollectionElementKindSectionFooter, IndexPath(s, 0));
            }
            // The data source has invalidated the model. The new views are already in
            // supplementary_, so a postponed reload recycles them.
            if (!modelValid_) {
                return;
            }
        }
        if (views.header && header) {
            views.header->setFrame(*header);
            if (views.header->superview().get() != this) {
                addSubview(views.header);
            }
        }
        if (views.footer && footer) {
            views.footer->setFrame(*footer);
            if (views.footer->superview().get() != this) {
                addSubview(views.footer);
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Queries

std::optional<Rect> CollectionView::frameForItemAtIndexPath(const IndexPath& path) {
    updateVisibleCellsIfNeeded();
    return layout_->frameForItemAtIndexPath(path);
}

std::optional<IndexPath> CollectionView::indexPathForItemAtPoint(Point point) {
    updateVisibleCellsIfNeeded();
    bool vertical = layout_->scrollDirection() == CollectionViewScrollDirection::Vertical;
    double along = vertical ? point.y : point.x;
    // An infinite or NaN coordinate can't lie in any line and would give no usable range.
    if (!std::isfinite(along)) {
        return std::nullopt;
    }
    // The range runs from the coordinate to the next larger double, the smallest that itemsInRange
    // doesn't treat as empty. It yields the line under the point; the frame test then picks the
    // item, or none if the point falls in a gap.
    for (const IndexPath& path : layout_->itemsInRange(along, std::nextafter(along, HUGE_VAL))) {
        if (auto frame = layout_->frameForItemAtIndexPath(path); frame && frame->contains(point)) {
            return path;
        }
    }
    return std::nullopt;
}

std::optional<IndexPath> CollectionView::indexPathForCell(const std::shared_ptr<CollectionViewCell>& cell) {
    updateVisibleCellsIfNeeded();
    return cells_->visible.indexPathOf(cell.get());
}

std::shared_ptr<CollectionViewCell> CollectionView::cellForItemAtIndexPath(const IndexPath& path) {
    KIT_DCHECK_MAIN_THREAD();
    updateVisibleCellsIfNeeded();
    return cells_->visible.cellAt(path);
}

std::vector<std::shared_ptr<CollectionViewCell>> CollectionView::visibleCells() {
    KIT_DCHECK_MAIN_THREAD();
    updateVisibleCellsIfNeeded();
    return cells_->visible.cells();
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() {
    KIT_DCHECK_MAIN_THREAD();
    updateVisibleCellsIfNeeded();
    return cells_->visible.indexPaths();
}

std::shared_ptr<CollectionReusableView>
CollectionView::supplementaryViewForElementKind(const std::string& kind, std::size_t section) {
    // Only sections in the visible range have entries, so others give null even if they have a
    // header in the layout.
    updateVisibleCellsIfNeeded();
    auto it = supplementary_.find(section);
    if (it == supplementary_.end()) {
        return nullptr;
    }
    if (kind == CollectionElementKindSectionHeader) {
        return it->second.header;
    }
    if (kind == CollectionElementKindSectionFooter) {
        return it->second.footer;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Selection and touches

void CollectionView::userSelect(const IndexPath& path) {
    // With multiple selection, tapping a selected item deselects it without asking
    // shouldSelectItemAtIndexPath. With single selection, tapping it again leaves it selected and
    // reports didSelectItemAtIndexPath once more.
    auto self = sharedAs<CollectionView>();
    auto d = delegate();
    if (allowsMultipleSelection && cells_->visible.isSelected(path)) {
        cells_->visible.setSelected(path, false);
        if (d) {
            d->didDeselectItemAtIndexPath(*this, path);
        }
        return;
    }
    if (d && !d->shouldSelectItemAtIndexPath(*this, path)) {
        return;
    }
    // shouldSelectItemAtIndexPath may have changed the data, so the path is checked against fresh
    // counts before it is selected.
    ensureModel();
    if (!validPath(path)) {
        return;
    }
    // The previous selection is cleared and reported before the new item is selected, so the
    // delegate hears of the deselection first.
    if (!allowsMultipleSelection) {
        for (const auto& p : cells_->visible.selectedExcept(path)) {
            cells_->visible.setSelected(p, false);
            if (d) {
                d->didDeselectItemAtIndexPath(*this, p);
            }
        }
    }
    cells_->visible.setSelected(path, true);
    if (d) {
        d->didSelectItemAtIndexPath(*this, path);
    }
}

// Only highlights the item under the first touch; selection waits until the touch ends. The
// highlighted path is what touchesEnded compares with.
void CollectionView::touchesBegan(const std::vector<Touch>& touches) {
    cells_->visible.clearHighlight();
    if (touches.empty() || !allowsSelection) {
        return;
    }
    auto self = sharedAs<CollectionView>();
    if (auto path = indexPathForItemAtPoint(touches.front().locationIn(self))) {
        cells_->visible.highlight(*path);
    }
}

// Movement doesn't change the highlight; where the touch ends decides.
void CollectionView::touchesMoved(const std::vector<Touch>&) {}

void CollectionView::touchesEnded(const std::vector<Touch>& touches) {
    // There is no highlight if the touch began outside an item, or if a reload or an update
    // cleared it meanwhile; nothing is selected then.
    if (!cells_->visible.highlighted() || touches.empty()) {
        cells_->visible.clearHighlight();
        return;
    }
    auto self = sharedAs<CollectionView>();
    // Copied before clearHighlight resets it.
    IndexPath path = *cells_->visible.highlighted();
    cells_->visible.clearHighlight();
    // Selects only if the touch ends over the item where it began. A point over no item gives an
    // empty optional, which doesn't equal the path. allowsSelection is tested again because it may
    // have been switched off during the touch.
    if (indexPathForItemAtPoint(touches.front().locationIn(self)) == path && allowsSelection) {
        userSelect(path);
    }
}

void CollectionView::touchesCancelled(const std::vector<Touch>&) {
    cells_->visible.clearHighlight();
}

} // namespace kit
