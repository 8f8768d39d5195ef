#pragma once
// kit::CollectionView: items laid out in a grid by a flow layout, with the table's rules: the data
// source is asked for cells only for items that are visible, cells are real subviews reused by
// identifier (registered classes or layouts by name), willDisplayCell is called as an item comes
// into sight (after every reloadData too), a tap on an item selects it, and insertions, deletions
// and reloads keep the cells of items that stay.
//
// kit::CollectionViewFlowLayout places the items of each section in lines (rows when scrolling
// vertically, columns when scrolling horizontally), as the phone does:
//  - a section is its header (the delegate's reference size: its height when vertical, its width
//    when horizontal, across the whole view), the section inset, the lines, the inset, its footer;
//  - a line takes items while they fit in the view's width (height) less the section's left and
//    right (top and bottom) inset, with at least the interitem spacing (10) between them; lines are
//    minimumLineSpacing apart and as tall as their tallest item, items centred across the line;
//  - a line with two or more items is justified (the first item at the inset, the last at the far
//    inset, the room left over shared out between the gaps); a line with one item centres it.
// Sizes, insets, spacings and reference sizes come from the delegate when it is a
// CollectionViewDelegateFlowLayout that answers them, else from the layout's properties (no header
// or footer).

#include "kit/foundation/IndexPath.h"
#include "kit/ui/ScrollView.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {

namespace detail {
struct ListUpdates;
}

class CollectionView;
class CollectionViewFlowLayout;

inline constexpr const char* CollectionElementKindSectionHeader = "UICollectionElementKindSectionHeader";
inline constexpr const char* CollectionElementKindSectionFooter = "UICollectionElementKindSectionFooter";

enum class CollectionViewScrollDirection { Vertical, Horizontal };

// A view the collection reuses: cells and supplementary views (section headers and footers).
class CollectionReusableView : public View {
public:
    using View::View;
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    void setReuseIdentifier(std::string identifier) { reuseIdentifier_ = std::move(identifier); }
    // Called before the collection hands the view out again.
    virtual void prepareForReuse() {}

private:
    std::string reuseIdentifier_;
};

class CollectionViewCell : public CollectionReusableView {
public:
    CollectionViewCell();
    explicit CollectionViewCell(const Rect& frame);
    void didCreate() override;

    // Fills the cell; the app adds its subviews here.
    const std::shared_ptr<View>& contentView() const { return contentView_; }
    void setBackgroundView(std::shared_ptr<View> view);
    // Shown behind the content while selected or highlighted.
    void setSelectedBackgroundView(std::shared_ptr<View> view);

    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted);

    // Clears the selected and highlighted states; subclasses call the base.
    void prepareForReuse() override;
    void layoutSubviews() override;

private:
    void refreshBackgrounds();

    std::shared_ptr<View> contentView_;
    std::shared_ptr<View> backgroundView_;
    std::shared_ptr<View> selectedBackgroundView_;
    bool selected_ = false;
    bool highlighted_ = false;
};

// The data source. Required: numberOfItemsInSection, cellForItemAtIndexPath.
class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;
    virtual std::size_t numberOfItemsInSection(CollectionView&, std::size_t section) = 0;
    // A cell for a visible item (dequeued by identifier); nothing gives an empty cell.
    virtual std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView&, const IndexPath&) = 0;
    virtual std::size_t numberOfSectionsInCollectionView(CollectionView&) { return 1; }
    // A section header or footer (kind CollectionElementKindSectionHeader / ...Footer, the index
    // path's item 0) for a section whose reference size is not zero; nothing shows none.
    virtual std::shared_ptr<CollectionReusableView>
    viewForSupplementaryElementOfKind(CollectionView&, const std::string& /*kind*/, const IndexPath&) {
        return nullptr;
    }
};

// The delegate; it hears the scroll view's calls too. Every member is optional.
class CollectionViewDelegate : public virtual ScrollViewDelegate {
public:
    virtual bool shouldSelectItemAtIndexPath(CollectionView&, const IndexPath&) { return true; }
    virtual void didSelectItemAtIndexPath(CollectionView&, const IndexPath&) {}
    virtual void didDeselectItemAtIndexPath(CollectionView&, const IndexPath&) {}
    virtual void willDisplayCell(CollectionView&, const std::shared_ptr<CollectionViewCell>&,
                                 const IndexPath&) {}
    virtual void didEndDisplayingCell(CollectionView&, const std::shared_ptr<CollectionViewCell>&,
                                      const IndexPath&) {}
};

// The flow layout's questions to the delegate. Nothing means "use the layout's property".
class CollectionViewDelegateFlowLayout : public CollectionViewDelegate {
public:
    virtual std::optional<Size> sizeForItemAtIndexPath(CollectionView&, CollectionViewFlowLayout&,
                                                       const IndexPath&) {
        return std::nullopt;
    }
    virtual std::optional<EdgeInsets> insetForSectionAtIndex(CollectionView&, CollectionViewFlowLayout&,
                                                             std::size_t) {
        return std::nullopt;
    }
    virtual std::optional<double>
    minimumLineSpacingForSectionAtIndex(CollectionView&, CollectionViewFlowLayout&, std::size_t) {
        return std::nullopt;
    }
    virtual std::optional<double>
    minimumInteritemSpacingForSectionAtIndex(CollectionView&, CollectionViewFlowLayout&, std::size_t) {
        return std::nullopt;
    }
    virtual std::optional<Size> referenceSizeForHeaderInSection(CollectionView&, CollectionViewFlowLayout&,
                                                                std::size_t) {
        return std::nullopt;
    }
    virtual std::optional<Size> referenceSizeForFooterInSection(CollectionView&, CollectionViewFlowLayout&,
                                                                std::size_t) {
        return std::nullopt;
    }
};

class CollectionViewFlowLayout : public Object {
public:
    void setItemSize(Size size);
    void setMinimumLineSpacing(double spacing);
    void setSectionInset(const EdgeInsets& insets);
    CollectionViewScrollDirection scrollDirection() const { return scrollDirection_; }
    void setScrollDirection(CollectionViewScrollDirection direction);

    // Asks the collection to lay out again (the properties above do it themselves).
    void invalidateLayout();
    std::shared_ptr<CollectionView> collectionView() const { return collectionView_.lock(); }

    // Computed by prepareLayout from the collection's model.
    void prepareLayout(CollectionView& collectionView);
    Size collectionViewContentSize() const { return contentSize_; }
    std::optional<Rect> frameForItemAtIndexPath(const IndexPath& path) const;
    // A section's header or footer rectangle (empty size when it has none).
    std::optional<Rect> frameForSupplementaryView(const std::string& kind, std::size_t section) const;
    // The items whose lines cross [from, to) along the scrolling axis, in order.
    std::vector<IndexPath> itemsInRange(double from, double to) const;
    // The sections whose extent crosses [from, to) along the scrolling axis.
    std::vector<std::size_t> sectionsInRange(double from, double to) const;

    // Set by the collection.
    void setCollectionView(const std::weak_ptr<CollectionView>& view) { collectionView_ = view; }

private:
    struct SectionLayout {
        double start = 0; // along the scrolling axis
        double end = 0;
        Rect header;
        Rect footer;
        std::vector<Rect> items;
        std::vector<double> lineStart; // per item: its line's extent along the scrolling axis
        std::vector<double> lineEnd;
    };

    std::weak_ptr<CollectionView> collectionView_;
    Size itemSize_{50, 50};
    double minimumLineSpacing_ = 10;
    static constexpr double minimumInteritemSpacing_ = 10;
    EdgeInsets sectionInset_;
    CollectionViewScrollDirection scrollDirection_ = CollectionViewScrollDirection::Vertical;
    std::vector<SectionLayout> sections_;
    Size contentSize_;
};

class CollectionView : public ScrollView {
public:
    using CellFactory =
        std::function<std::shared_ptr<CollectionViewCell>(const std::string& reuseIdentifier)>;
    using SupplementaryFactory =
        std::function<std::shared_ptr<CollectionReusableView>(const std::string& reuseIdentifier)>;

    explicit CollectionView(const Rect& frame = {},
                            std::shared_ptr<CollectionViewFlowLayout> layout = nullptr);
    ~CollectionView() override;
    void didCreate() override;

    const std::shared_ptr<CollectionViewFlowLayout>& collectionViewLayout() const { return layout_; }

    std::shared_ptr<CollectionViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(const std::weak_ptr<CollectionViewDataSource>& dataSource);
    std::shared_ptr<CollectionViewDelegate> delegate() const;
    void setDelegate(const std::weak_ptr<CollectionViewDelegate>& delegate);

    void setBackgroundView(std::shared_ptr<View> view);
    bool allowsSelection = true;
    bool allowsMultipleSelection = false;

    // The model.
    void reloadData();
    std::size_t numberOfSections();
    std::size_t numberOfItemsInSection(std::size_t section);
    void reloadSections(const std::vector<std::size_t>& sections);

    // Reuse.
    void registerClass(const std::string& identifier, CellFactory factory);
    template <class Cell> void registerClass(const std::string& identifier) {
        registerClass(identifier, [](const std::string&) { return kit::create<Cell>(); });
    }
    void registerClassForSupplementaryViewOfKind(const std::string& kind, const std::string& identifier,
                                                 SupplementaryFactory factory);
    // A pooled view, or one made from the registration; nothing when neither exists.
    std::shared_ptr<CollectionViewCell> dequeueReusableCellWithReuseIdentifier(const std::string& identifier,
                                                                               const IndexPath& path);
    std::shared_ptr<CollectionReusableView>
    dequeueReusableSupplementaryViewOfKind(const std::string& kind, const std::string& identifier,
                                           const IndexPath& path);

    // Geometry and visible items.
    std::optional<Rect> frameForItemAtIndexPath(const IndexPath& path);
    std::optional<IndexPath> indexPathForItemAtPoint(Point point);
    std::optional<IndexPath> indexPathForCell(const std::shared_ptr<CollectionViewCell>& cell);
    // The cell of a visible item, or nothing.
    std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(const IndexPath& path);
    std::vector<std::shared_ptr<CollectionViewCell>> visibleCells();
    std::vector<IndexPath> indexPathsForVisibleItems();
    // The header or footer of a visible section, or nothing.
    std::shared_ptr<CollectionReusableView> supplementaryViewForElementKind(const std::string& kind,
                                                                            std::size_t section);

    std::vector<IndexPath> indexPathsForSelectedItems() const;

    void layoutSubviews() override;
    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesMoved(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;
    void touchesCancelled(const std::vector<Touch>& touches) override;

    // Called by the layout when it changes.
    void layoutDidInvalidate();

protected:
    void contentOffsetDidChange() override;

private:
    struct Supplementary {
        std::shared_ptr<CollectionReusableView> header;
        std::shared_ptr<CollectionReusableView> footer;
    };

    void ensureModel();
    void loadModel();
    bool validPath(const IndexPath& path) const;
    void updateVisibleCellsIfNeeded();
    void layoutCells();
    void layoutSupplementaryViews(double from, double to);
    void recycle(const IndexPath& path, const std::shared_ptr<CollectionViewCell>& cell);
    void recycleSupplementary(const std::string& kind, const std::shared_ptr<CollectionReusableView>& view);
    void recycleSupplementaryViews();
    void recycleAll();
    void applyUpdates();
    void queue(const std::function<void(detail::ListUpdates&)>& add);
    void userSelect(const IndexPath& path);

    std::shared_ptr<CollectionViewFlowLayout> layout_;
    std::weak_ptr<CollectionViewDataSource> dataSource_;
    std::shared_ptr<View> backgroundView_;
    std::vector<std::size_t> counts_;
    bool modelValid_ = false;
    bool layoutValid_ = false;
    bool cellsDirty_ = true;
    Size lastLayoutSize_;

    // The cells on screen, the reuse pools and the pending updates (kept in the source).
    struct Cells;
    std::unique_ptr<Cells> cells_;
    std::map<std::size_t, Supplementary> supplementary_;
};

using CollectionViewPtr = std::shared_ptr<CollectionView>;

} // namespace kit
