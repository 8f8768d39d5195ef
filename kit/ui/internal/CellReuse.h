#pragma once
// Cell bookkeeping shared by the list views (tables and collection views):
//  - ReusePool: views waiting to be handed out again and the factories that make new ones, by
//    key (the reuse identifier, or a key the owner derives from it);
//  - VisibleCells: the cells on screen by index path and by cell, with the rows' selection and
//    the highlighted row, which the cells show.
// The owner keeps the order of its own calls (data source, delegate, subviews); these classes
// only hold the state, so callbacks see it as they always did.
//
// Cell types provide reuseIdentifier(), setReuseIdentifier(), prepareForReuse(), isSelected(),
// setSelected(bool, ...), isHighlighted() and setHighlighted(bool).

#include "kit/foundation/IndexPath.h"
#include "kit/foundation/Object.h"
#include "kit/ui/internal/ListUpdates.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kit::detail {

template <class V> class ReusePool {
public:
    using Ptr = std::shared_ptr<V>;
    using Factory = std::function<Ptr(const std::string& reuseIdentifier)>;

    // An empty factory removes the registration.
    void registerFactory(const std::string& key, Factory factory) {
        if (factory) {
            factories_[key] = std::move(factory);
        } else {
            factories_.erase(key);
        }
    }

    // Keeps a view that left the screen; one without a reuse identifier is not reused.
    void enqueue(const std::string& key, const Ptr& view) {
        if (!view->reuseIdentifier().empty()) {
            pools_[key].push_back(view);
        }
    }

    // Takes a view out of its pool (one its owner kept for itself may still sit there).
    void remove(const std::string& key, const Ptr& view) {
        if (auto pool = pools_.find(key); pool != pools_.end()) {
            std::erase(pool->second, view);
        }
    }

    // A pooled view (prepared for reuse), else one the key's factory makes for identifier, else
    // nothing.
    Ptr dequeue(const std::string& key, const std::string& identifier) {
        auto pool = pools_.find(key);
        if (pool != pools_.end() && !pool->second.empty()) {
            auto view = pool->second.back();
            pool->second.pop_back();
            view->prepareForReuse();
            return view;
        }
        auto factory = factories_.find(key);
        if (factory == factories_.end()) {
            return nullptr;
        }
        Factory make = factory->second; // a factory may register others
        auto view = make(identifier);
        if (view) {
            view->setReuseIdentifier(identifier);
        }
        return view;
    }

private:
    std::unordered_map<std::string, std::vector<Ptr>> pools_;
    std::unordered_map<std::string, Factory> factories_;
};

template <class Cell> class VisibleCells {
public:
    using Ptr = std::shared_ptr<Cell>;
    using Map = std::map<IndexPath, Ptr>;

    // ---- Cells on screen

    const Map& all() const { return visible_; }
    bool contains(const IndexPath& path) const { return visible_.count(path) > 0; }
    // Whether the cell shows some row now.
    bool shows(const Cell* cell) const { return index_.count(cell) > 0; }
    Ptr cellAt(const IndexPath& path) const {
        auto it = visible_.find(path);
        return it == visible_.end() ? nullptr : it->second;
    }
    std::optional<IndexPath> indexPathOf(const Cell* cell) const {
        auto it = index_.find(cell);
        if (it == index_.end()) {
            return std::nullopt;
        }
        return it->second;
    }
    std::vector<Ptr> cells() const {
        std::vector<Ptr> cells;
        cells.reserve(visible_.size());
        for (const auto& [path, cell] : visible_) {
            cells.push_back(cell);
        }
        return cells;
    }
    std::vector<IndexPath> indexPaths() const {
        std::vector<IndexPath> paths;
        paths.reserve(visible_.size());
        for (const auto& [path, cell] : visible_) {
            paths.push_back(path);
        }
        return paths;
    }

    void add(const IndexPath& path, const Ptr& cell) {
        visible_[path] = cell;
        index_[cell.get()] = path;
    }

    // The owner's recycling of a cell that left the row: it no longer shows it, nor its highlight.
    void forget(const IndexPath& path, const Cell* cell) {
        index_.erase(cell);
        if (highlighted_ == path) {
            highlighted_.reset();
        }
    }

    // Takes out the cells whose index paths drop picks, each handed to recycle once it is out.
    template <class Drop, class Recycle> void removeIf(Drop drop, Recycle recycle) {
        for (auto it = visible_.begin(); it != visible_.end();) {
            if (drop(it->first)) {
                auto path = it->first;
                auto cell = it->second;
                it = visible_.erase(it);
                recycle(path, cell);
            } else {
                ++it;
            }
        }
    }

    // Takes out every cell, each handed to recycle; no cell shows a row afterwards.
    template <class Recycle> void removeAll(Recycle recycle) {
        auto cells = std::move(visible_);
        visible_.clear();
        for (const auto& [path, cell] : cells) {
            recycle(path, cell);
        }
        index_.clear();
    }

    // Moves the cells to their rows after a batch of updates; the cells of rows that went (or
    // were reloaded, or would land where another cell landed) are handed to recycle.
    template <class Recycle> void remap(const ListUpdates& updates, Recycle recycle) {
        Map kept;
        std::vector<std::pair<IndexPath, Ptr>> dropped;
        for (const auto& [path, cell] : visible_) {
            if (auto moved = updates.mapRow(path); moved && !kept.count(*moved)) {
                kept[*moved] = cell;
            } else {
                dropped.emplace_back(path, cell);
            }
        }
        visible_ = std::move(kept);
        index_.clear();
        for (const auto& [path, cell] : visible_) {
            index_[cell.get()] = path;
        }
        for (const auto& [path, cell] : dropped) {
            recycle(path, cell);
        }
    }

    // A cell coming on screen shows no highlight and its row's selection.
    void showState(const Ptr& cell, const IndexPath& path) const {
        if (cell->isHighlighted()) {
            cell->setHighlighted(false);
        }
        bool selected = isSelected(path);
        if (cell->isSelected() != selected) {
            cell->setSelected(selected);
        }
    }

    // ---- Selection

    const std::set<IndexPath>& selection() const { return selected_; }
    bool isSelected(const IndexPath& path) const { return selected_.count(path) > 0; }
    void clearSelection() { selected_.clear(); }
    // The selected rows but keep (all of them for none), as they are now.
    std::vector<IndexPath> selectedExcept(const std::optional<IndexPath>& keep) const {
        std::vector<IndexPath> paths;
        for (const auto& path : selected_) {
            if (path != keep) {
                paths.push_back(path);
            }
        }
        return paths;
    }
    // Marks a row (de)selected and shows it on its cell when that changes; extra goes to the
    // cell's setSelected.
    template <class... Extra> void setSelected(const IndexPath& path, bool selected, Extra... extra) {
        if (selected) {
            selected_.insert(path);
        } else {
            selected_.erase(path);
        }
        auto it = visible_.find(path);
        if (it != visible_.end() && it->second->isSelected() != selected) {
            it->second->setSelected(selected, extra...);
        }
    }
    // Moves the selection along with a batch of updates (rows that went are deselected).
    void remapSelection(const ListUpdates& updates) {
        std::set<IndexPath> selected;
        for (const auto& path : selected_) {
            if (auto moved = updates.mapRow(path)) {
                selected.insert(*moved);
            }
        }
        selected_ = std::move(selected);
    }
    template <class Valid> void keepSelectedIf(Valid valid) {
        std::erase_if(selected_, [&](const IndexPath& path) { return !valid(path); });
    }

    // ---- Highlight (between touch down and touch up)

    const std::optional<IndexPath>& highlighted() const { return highlighted_; }
    // Highlights the row's cell; false when the row has none on screen.
    bool highlight(const IndexPath& path) {
        auto it = visible_.find(path);
        if (it == visible_.end()) {
            return false;
        }
        highlighted_ = path;
        it->second->setHighlighted(true);
        return true;
    }
    void clearHighlight() {
        if (!highlighted_) {
            return;
        }
        auto it = visible_.find(*highlighted_);
        highlighted_.reset();
        if (it != visible_.end()) {
            it->second->setHighlighted(false);
        }
    }

private:
    Map visible_;
    std::unordered_map<const Cell*, IndexPath> index_;
    std::set<IndexPath> selected_;
    std::optional<IndexPath> highlighted_;
};

// The cell to show for a row, from what the data source gave: a plain new cell when it gave none
// or one already showing another row (one cell cannot show two), else its cell, taken out of the
// pool should it still sit there (a cell the data source kept for itself).
template <class Cell>
std::shared_ptr<Cell> adoptCell(std::shared_ptr<Cell> cell, const VisibleCells<Cell>& visible,
                                ReusePool<Cell>& pool) {
    if (!cell || visible.shows(cell.get())) {
        return kit::create<Cell>();
    }
    pool.remove(cell->reuseIdentifier(), cell);
    return cell;
}

} // namespace kit::detail
