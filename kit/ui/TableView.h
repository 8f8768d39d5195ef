#pragma once
// kit::TableView: a vertically scrolling list of rows in sections (plain or grouped).
//
// The model comes from the data source and the delegate (both held weakly), read again on every
// reloadData and after every batch of insertions, deletions and reloads: numbers of sections and
// rows, row heights (the delegate's, else rowHeight), section header and footer heights. From the
// heights the table keeps the cumulative offsets of sections and rows, so the rows inside the
// visible rectangle are found by binary search (O(log n) plus the rows shown, O(1) a section when
// the heights are uniform).
//
// Cells are asked for (cellForRowAtIndexPath) only for rows that are visible, when the table lays
// out (in the layout pass, or at once when visibleCells, cellForRowAtIndexPath,
// indexPathsForVisibleRows or layoutIfNeeded asks). They are real subviews, framed at their rows
// across the table's width. A row that scrolls out of sight gives its cell back to the pool of its
// reuse identifier (didEndDisplayingCell); dequeueReusableCellWithIdentifier hands pooled cells out
// again (prepareForReuse is called first), or makes one from a registered class or layout.
// willDisplayCell is called for every row as it becomes visible, which includes every row visible
// after a reloadData.
//
// Section headers and footers: the delegate's view, else a view showing the data source's title,
// else nothing; heights from the delegate, else sectionHeaderHeight / sectionFooterHeight when
// the section has a title (plain) or always (grouped). A delegate that gives views gives their
// heights too (a header without height does not show). Plain tables keep the header of
// the topmost section pinned at the top while its rows scroll under it.
//
// Touches: a tap on a row highlights it on touch down and selects it on touch up (willSelect,
// deselecting the others unless multiple selection is allowed, didSelect); a drag (the scroll
// view's pan) cancels the tap. Selection needs allowsSelection (allowsSelectionDuringEditing while
// editing). Selecting or deselecting in code calls no delegate member.
//
// Swipe actions: a finger moving a row to the left (dragThreshold points, more across than along
// the table) shows the row's actions, as swipeToDelete does, when the row has any; the touch is
// then the table's and taps nothing. A tap on an action runs it; a touch anywhere else in the
// table closes them and does nothing more. A row without actions leaves the move to whatever
// else watches it (an outer scroll view's pan).
//
// Updates (insert/delete/reload rows and sections, alone or between beginUpdates and endUpdates)
// re-read the model, keep the cells of rows that stay (at their new positions), drop those of
// deleted and reloaded rows, move the selection along, and add a record for the renderer. Index
// paths out of range are ignored; the model is re-read whatever it says.

#include "kit/foundation/IndexPath.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TableViewCell.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {

class Label;
class TableView;

enum class TableViewStyle { Plain, Grouped };
enum class TableViewScrollPosition { None, Top, Middle, Bottom };
enum class TableViewRowAnimation { Fade, Right, Left, Top, Bottom, None, Middle, Automatic = 100 };
enum class TableViewCellSeparatorStyle { None, SingleLine, SingleLineEtched };

// The table's data source. Required: numberOfRowsInSection, cellForRowAtIndexPath. Everything else
// is optional with the defaults below.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual std::size_t numberOfRowsInSection(TableView&, std::size_t section) = 0;
    // A cell for a visible row (usually dequeued by identifier); nothing gives an empty cell.
    virtual std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, const IndexPath&) = 0;
    virtual std::size_t numberOfSectionsInTableView(TableView&) { return 1; }
    // Optional: nothing means no title.
    virtual std::optional<std::string> titleForHeaderInSection(TableView&, std::size_t) {
        return std::nullopt;
    }
    virtual std::optional<std::string> titleForFooterInSection(TableView&, std::size_t) {
        return std::nullopt;
    }
    // The titles of the index strip along the right edge (empty: no index).
    virtual std::vector<std::string> sectionIndexTitlesForTableView(TableView&) { return {}; }
    // Whether a row can be edited (deleted, inserted) in edit mode or by a swipe. Only a data
    // source that applies edits says yes: a list that takes none offers no swipe.
    virtual bool canEditRowAtIndexPath(TableView&, const IndexPath&) { return false; }
    // Applies the edit the user confirmed: delete the row from the model and call
    // deleteRowsAtIndexPaths (or insert). The default ignores it.
    virtual void commitEditingStyle(TableView&, TableViewCellEditingStyle, const IndexPath&) {}
    virtual bool canMoveRowAtIndexPath(TableView&, const IndexPath&) { return false; }
    // Applies a move the user made (moveRowAtIndexPath); the default ignores it.
    virtual void moveRowAtIndexPath(TableView&, const IndexPath& /*from*/, const IndexPath& /*to*/) {}
};

// The table's delegate; it hears the scroll view's calls too. Every member is optional. Those
// returning std::optional answer "not implemented" with nothing: heights then come from the
// table's properties, edit actions from the editing style.
class TableViewDelegate : public virtual ScrollViewDelegate {
public:
    virtual std::optional<double> heightForRowAtIndexPath(TableView&, const IndexPath&) {
        return std::nullopt;
    }
    virtual std::optional<double> heightForHeaderInSection(TableView&, std::size_t) { return std::nullopt; }
    virtual std::optional<double> heightForFooterInSection(TableView&, std::size_t) { return std::nullopt; }
    // Nothing: the data source's title, if any, is shown.
    virtual std::shared_ptr<View> viewForHeaderInSection(TableView&, std::size_t) { return nullptr; }
    virtual std::shared_ptr<View> viewForFooterInSection(TableView&, std::size_t) { return nullptr; }
    virtual void willDisplayCell(TableView&, const std::shared_ptr<TableViewCell>&, const IndexPath&) {}
    virtual void didEndDisplayingCell(TableView&, const std::shared_ptr<TableViewCell>&, const IndexPath&) {}
    // The row to select instead of the tapped one; nothing cancels the selection.
    virtual std::optional<IndexPath> willSelectRowAtIndexPath(TableView&, const IndexPath& path) {
        return path;
    }
    virtual void didSelectRowAtIndexPath(TableView&, const IndexPath&) {}
    virtual void didDeselectRowAtIndexPath(TableView&, const IndexPath&) {}
    virtual TableViewCellEditingStyle editingStyleForRowAtIndexPath(TableView&, const IndexPath&) {
        return TableViewCellEditingStyle::Delete;
    }
    virtual std::string titleForDeleteConfirmationButtonForRowAtIndexPath(TableView&, const IndexPath&) {
        return "删除";
    }
    // Swipe actions; nothing means the one delete action (titled as above, committing Delete).
    virtual std::optional<std::vector<TableViewRowAction>> editActionsForRowAtIndexPath(TableView&,
                                                                                        const IndexPath&) {
        return std::nullopt;
    }
};

// The view of a section header or footer that shows a title.
class TableViewHeaderFooterView : public View {
public:
    TableViewHeaderFooterView(TableViewStyle style, bool footer);
    void didCreate() override;
    const std::shared_ptr<Label>& textLabel() const { return textLabel_; }
    void layoutSubviews() override;

private:
    TableViewStyle style_;
    bool footer_;
    std::shared_ptr<Label> textLabel_;
};

// One insertion, deletion or reload, kept for the renderer (which animates it) and for tests.
struct TableViewUpdateRecord {
    enum class Kind {
        InsertRows,
        DeleteRows,
        ReloadRows,
        InsertSections,
        DeleteSections,
        ReloadSections,
        MoveRow
    };
    Kind kind = Kind::ReloadRows;
    std::vector<IndexPath> indexPaths;
    std::vector<std::size_t> sections;
    TableViewRowAnimation animation = TableViewRowAnimation::Automatic;
    double time = 0; // monotonic clock seconds
};

class TableView : public ScrollView {
public:
    using CellFactory = std::function<std::shared_ptr<TableViewCell>(const std::string& reuseIdentifier)>;

    // Default heights.
    static constexpr double defaultRowHeight = 44;
    static constexpr double plainSectionHeaderHeight = 22;
    static constexpr double groupedSectionHeaderHeight = 10;

    explicit TableView(const Rect& frame = {}, TableViewStyle style = TableViewStyle::Plain);
    ~TableView() override;

    TableViewStyle style() const { return style_; }

    std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(const std::weak_ptr<TableViewDataSource>& dataSource);
    // The delegate (the scroll view's delegate slot, when it is a table delegate).
    std::shared_ptr<TableViewDelegate> delegate() const;
    void setDelegate(const std::weak_ptr<TableViewDelegate>& delegate);

    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double height);
    // Kept for the app's settings; heights are always worked out exactly.
    double estimatedRowHeight = 0;

    // Views above the first section and below the last, as wide as the table at their own heights.
    const std::shared_ptr<View>& tableHeaderView() const { return tableHeaderView_; }
    void setTableHeaderView(std::shared_ptr<View> view);
    const std::shared_ptr<View>& tableFooterView() const { return tableFooterView_; }
    void setTableFooterView(std::shared_ptr<View> view);
    // Behind everything, filling the visible area.
    void setBackgroundView(std::shared_ptr<View> view);

    void setSeparatorStyle(TableViewCellSeparatorStyle style);
    Color separatorColor() const { return separatorColor_; }
    const EdgeInsets& separatorInset() const { return separatorInset_; }
    void setSeparatorInset(const EdgeInsets& insets);

    // The index strip's titles (asked from the data source).
    std::vector<std::string> sectionIndexTitles();

    bool allowsSelection = true;
    bool allowsMultipleSelection = false;
    bool allowsSelectionDuringEditing = false;
    bool allowsMultipleSelectionDuringEditing = false;

    bool isEditing() const { return editing_; }
    virtual void setEditing(bool editing, bool animated = false);

    // The model.
    void reloadData();
    std::size_t numberOfSections();
    std::size_t numberOfRowsInSection(std::size_t section);
    void beginUpdates();
    void endUpdates();
    void insertRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation);
    void deleteRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation);
    void reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation);
    void reloadSections(const std::vector<std::size_t>& sections, TableViewRowAnimation animation);
    // Moves a row's cell from one place to another (the model has moved it already).
    void moveRowAtIndexPath(const IndexPath& from, const IndexPath& to);
    // In edit mode, the user drags a row by its reorder control: when the data source lets the row
    // move, it hears moveRowAtIndexPath and the table moves the row; false otherwise.
    bool reorderRow(const IndexPath& from, const IndexPath& to);
    // Records of the updates since the last reloadData (the latest 64).
    const std::vector<TableViewUpdateRecord>& updateRecords() const { return updateRecords_; }

    // Geometry, in the table's content coordinates. Unknown rows and sections give Rect().
    Rect rectForRowAtIndexPath(const IndexPath& path);
    std::optional<IndexPath> indexPathForRowAtPoint(Point point);
    // The row a visible cell shows, or nothing.
    std::optional<IndexPath> indexPathForCell(const std::shared_ptr<TableViewCell>& cell);
    // The cell of a visible row, or nothing.
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(const IndexPath& path);
    std::vector<std::shared_ptr<TableViewCell>> visibleCells();
    std::vector<IndexPath> indexPathsForVisibleRows();
    // The header or footer view of a visible section, or nothing.
    std::shared_ptr<View> headerViewForSection(std::size_t section);
    void scrollToRowAtIndexPath(const IndexPath& path, TableViewScrollPosition position, bool animated);

    // Selection.
    std::optional<IndexPath> indexPathForSelectedRow();
    std::vector<IndexPath> indexPathsForSelectedRows();
    // Nothing clears the selection.
    void selectRowAtIndexPath(const std::optional<IndexPath>& path, bool animated,
                              TableViewScrollPosition position);
    void deselectRowAtIndexPath(const IndexPath& path, bool animated);

    // Reuse.
    void registerClass(const std::string& identifier, CellFactory factory);
    template <class Cell> void registerClass(const std::string& identifier) {
        registerClass(identifier, [](const std::string& id) {
            return kit::create<Cell>(TableViewCellStyle::Default, id);
        });
    }
    // A pooled cell, or one made from the registration; nothing when neither exists.
    std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);
    std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier,
                                                                     const IndexPath& path);

    // Swipe-to-delete, as the finger would do it: swipeToDelete shows the row's actions (the
    // delegate's edit actions, else one delete button) when the row can be edited, its editing
    // style is Delete or it has edit actions, and the table is not editing; true when shown.
    // commitDelete taps the delete button (commitEditingStyle Delete); performSwipeAction taps
    // one action; hideSwipeActions closes them (as a tap elsewhere does).
    bool swipeToDelete(const IndexPath& path);
    // The actions a swipe on the row would show (none: the row takes no swipe).
    std::vector<TableViewRowAction> swipeActionsFor(const IndexPath& path);
    std::optional<IndexPath> indexPathForSwipedRow() const { return swipedRow_; }
    std::vector<TableViewRowAction> swipeActions() const;
    bool commitDelete();
    bool performSwipeAction(std::size_t index);
    void hideSwipeActions();
    // In edit mode: taps the row's delete (after confirming) or insert control, which commits the
    // row's editing style to the data source; false when the row shows no control.
    bool commitEditingForRowAtIndexPath(const IndexPath& path);

    void didCreate() override;
    void layoutSubviews() override;
    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesMoved(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;
    void touchesCancelled(const std::vector<Touch>& touches) override;

protected:
    void contentOffsetDidChange() override;
    // Lays out the cells now if they are out of date (also used by queries).
    void updateVisibleCellsIfNeeded();
    // Bottom of the last section (plus the table footer), i.e. the content height.
    double contentHeight();

private:
    struct SectionModel {
        std::size_t rows = 0;
        double top = 0;
        double headerHeight = 0;
        double rowsHeight = 0;
        double footerHeight = 0;
        bool uniform = true;
        double uniformHeight = 0;
        std::vector<double> rowEnds; // cumulative, from the first row's top, when not uniform
        bool hasTitleHeader = false;
        bool hasTitleFooter = false;

        double rowsTop() const { return top + headerHeight; }
        double bottom() const { return top + headerHeight + rowsHeight + footerHeight; }
        double rowTop(std::size_t row) const {
            return uniform ? double(row) * uniformHeight : (row == 0 ? 0 : rowEnds[row - 1]);
        }
        double rowHeight(std::size_t row) const {
            return uniform ? uniformHeight : rowEnds[row] - rowTop(row);
        }
        // The first row whose bottom lies below y (relative to the rows' top); rows when none.
        std::size_t rowAt(double y) const;
    };
    struct SectionViews {
        std::shared_ptr<View> header;
        std::shared_ptr<View> footer;

        void removeFromSuperview() const;
    };

    void ensureModel();
    void loadModel();
    void invalidateModel();
    bool validPath(const IndexPath& path) const;
    std::size_t sectionAt(double y) const;
    void layoutCells();
    void layoutSectionViews(double top, double bottom);
    void layoutTableViews();
    std::vector<IndexPath> rowsInRange(double top, double bottom) const;
    void recycle(const IndexPath& path, const std::shared_ptr<TableViewCell>& cell, bool tellDelegate);
    void recycleAllCells();
    void removeSectionViews();
    void configureCell(const std::shared_ptr<TableViewCell>& cell, const IndexPath& path);
    void placeCell(const std::shared_ptr<TableViewCell>& cell, const IndexPath& path);
    void queueUpdate(TableViewUpdateRecord::Kind kind, const std::vector<IndexPath>& paths,
                     const std::vector<std::size_t>& sections, TableViewRowAnimation animation);
    void applyUpdates();
    void userSelect(const IndexPath& path);
    bool selectionAllowedNow() const;
    bool multipleSelectionNow() const;
    TableViewCellEditingStyle editingStyleFor(const IndexPath& path);
    Point offsetToShow(const Rect& rect, TableViewScrollPosition position);

    TableViewStyle style_;
    std::weak_ptr<TableViewDataSource> dataSource_;
    double rowHeight_ = defaultRowHeight;
    double sectionHeaderHeight_;
    double sectionFooterHeight_;
    std::shared_ptr<View> tableHeaderView_;
    std::shared_ptr<View> tableFooterView_;
    std::shared_ptr<View> backgroundView_;
    TableViewCellSeparatorStyle separatorStyle_ = TableViewCellSeparatorStyle::SingleLine;
    Color separatorColor_;
    EdgeInsets separatorInset_{0, TableViewCell::margin, 0, 0};
    bool editing_ = false;

    bool modelValid_ = false;
    bool cellsDirty_ = true;
    Size lastLayoutSize_;
    double contentHeight_ = 0;
    std::vector<SectionModel> sections_;
    double tableHeaderHeight_ = 0;
    double tableFooterHeight_ = 0;

    // The cells on screen, the reuse pool and the pending updates (kept in the source).
    struct Cells;
    std::unique_ptr<Cells> cells_;
    std::map<std::size_t, SectionViews> sectionViews_;
    std::vector<TableViewUpdateRecord> updateRecords_;

    std::optional<IndexPath> swipedRow_;
    bool touchClosedSwipe_ = false;
    std::shared_ptr<GestureRecognizer> rowSwipe_;
};

using TableViewPtr = std::shared_ptr<TableView>;

} // namespace kit
