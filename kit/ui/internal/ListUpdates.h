#pragma once
// Batched insertions, deletions and reloads of a sectioned list (tables and collection views):
// where each row that was on screen before the batch is afterwards. As on the phone, deletions
// and reloads name the positions before the batch, insertions the positions after it, and
// deletions apply before insertions whatever the order of the calls.

#include "kit/foundation/IndexPath.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace kit::detail {

// The most sections, or rows in a section, a list view takes from its data source: a wildly wrong
// count (a negative number read as unsigned) must not take the memory down with it.
inline constexpr std::size_t maxListCount = std::size_t(1) << 24;

struct ListUpdates {
    std::vector<std::size_t> deletedSections;               // before
    std::vector<std::size_t> insertedSections;              // after
    std::vector<std::size_t> reloadedSections;              // before
    std::vector<IndexPath> deletedRows;                     // before
    std::vector<IndexPath> insertedRows;                    // after
    std::vector<IndexPath> reloadedRows;                    // before
    std::vector<std::pair<IndexPath, IndexPath>> movedRows; // before -> after

    bool empty() const {
        return deletedSections.empty() && insertedSections.empty() && reloadedSections.empty() &&
               deletedRows.empty() && insertedRows.empty() && reloadedRows.empty() && movedRows.empty();
    }

    void clear() { *this = ListUpdates(); }

    // Sorts and drops duplicates; called once the batch is complete.
    void normalize() {
        auto tidy = [](auto& v) {
            std::sort(v.begin(), v.end());
            v.erase(std::unique(v.begin(), v.end()), v.end());
        };
        tidy(deletedSections);
        tidy(insertedSections);
        tidy(reloadedSections);
        tidy(deletedRows);
        tidy(insertedRows);
        tidy(reloadedRows);
        // A moved row leaves its old place like a deleted one and takes its new place like an
        // inserted one.
        removed_ = deletedRows;
        added_ = insertedRows;
        for (const auto& [from, to] : movedRows) {
            removed_.push_back(from);
            added_.push_back(to);
        }
        tidy(removed_);
        tidy(added_);
    }

    // The section's index after the batch; nothing when it was deleted.
    std::optional<std::size_t> mapSection(std::size_t section) const {
        if (std::binary_search(deletedSections.begin(), deletedSections.end(), section)) {
            return std::nullopt;
        }
        std::size_t s = section - static_cast<std::size_t>(std::lower_bound(deletedSections.begin(),
                                                                            deletedSections.end(), section) -
                                                           deletedSections.begin());
        for (std::size_t inserted : insertedSections) {
            if (inserted <= s) {
                ++s;
            } else {
                break;
            }
        }
        return s;
    }

    // The row's position after the batch; nothing when it (or its section) was deleted or
    // reloaded, so that whatever showed it must be asked for again.
    std::optional<IndexPath> mapRow(const IndexPath& path) const {
        if (std::binary_search(reloadedSections.begin(), reloadedSections.end(), path.section) ||
            std::binary_search(deletedRows.begin(), deletedRows.end(), path) ||
            std::binary_search(reloadedRows.begin(), reloadedRows.end(), path)) {
            return std::nullopt;
        }
        auto section = mapSection(path.section);
        if (!section) {
            return std::nullopt;
        }
        for (const auto& [from, to] : movedRows) {
            if (from == path) {
                return to;
            }
        }
        auto first = std::lower_bound(removed_.begin(), removed_.end(), IndexPath(path.section, 0));
        auto upTo = std::lower_bound(removed_.begin(), removed_.end(), path);
        std::size_t row = path.row - static_cast<std::size_t>(upTo - first);
        for (auto it = std::lower_bound(added_.begin(), added_.end(), IndexPath(*section, 0));
             it != added_.end() && it->section == *section; ++it) {
            if (it->row <= row) {
                ++row;
            } else {
                break;
            }
        }
        return IndexPath(*section, row);
    }

private:
    std::vector<IndexPath> removed_; // deleted rows and move sources
    std::vector<IndexPath> added_;   // inserted rows and move destinations
};

// A list view's updates and its layout pass. Updates wait while a batch is open (depth above 0).
// A reload or updates asked for while the cells are being laid out (by a data source or delegate
// called from there) wait for the pass to end.
struct ListBatch {
    ListUpdates pending;
    int depth = 0;
    bool inLayout = false;
    bool reloadAfterLayout = false;
    bool updatesAfterLayout = false;

    // The pending updates, normalized, to apply now; nothing when there are none, or while the
    // layout pass runs (they then wait for its end).
    std::optional<ListUpdates> take() {
        if (pending.empty()) {
            return std::nullopt;
        }
        if (inLayout) {
            updatesAfterLayout = true;
            return std::nullopt;
        }
        ListUpdates updates = std::move(pending);
        pending.clear();
        updates.normalize();
        return updates;
    }

    // Ends the layout pass and runs what waited for it.
    template <class Reload, class Apply> void endLayout(Reload reload, Apply apply) {
        inLayout = false;
        if (reloadAfterLayout) {
            reloadAfterLayout = false;
            reload();
        }
        if (updatesAfterLayout) {
            updatesAfterLayout = false;
            apply();
        }
    }
};

} // namespace kit::detail
