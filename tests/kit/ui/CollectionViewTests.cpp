/*
 * Checks the collection view together with its flow layout: where items, lines and headers go,
 * which cells are asked for, and what a tap selects. One class serves as data source and delegate;
 * it answers from public fields and records the calls it gets. The tests change those fields or
 * the layout's settings after the view is made, and then read frames, visible items or the
 * records. Where the recorded calls matter, the view must first have been laid out or reloaded, as
 * that is when it asks for cells.
 */
#include "ListTestSupport.h"

#include "kit/ui/CollectionView.h"
#include "kit/ui/Layouts.h"

#include <gtest/gtest.h>

#include <set>

using namespace kit;
using kit::testing::advance;

namespace {

class Tiles : public CollectionViewDataSource, public CollectionViewDelegateFlowLayout {
public:
    // One empty section by default; the view asks for these counts each time, so a test may change
    // them and reload.
    std::vector<std::size_t> counts{0};
    // The optional answers here and below mean "no opinion" when empty, and the layout then uses
    // its own setting.
    std::function<std::optional<Size>(const IndexPath&)> sizes;
    std::optional<Size> headerSize;
    std::optional<double> interitemSpacing;
    std::vector<IndexPath> asked;
    std::vector<IndexPath> displayed;
    std::vector<std::string> events;
    std::vector<std::string> supplementaryAsked;
    // Counts distinct cells, not requests: the gap between this and the number of requests shows
    // how many cells were reused.
    int made = 0;

    std::size_t numberOfSectionsInCollectionView(CollectionView&) override { return counts.size(); }
    std::size_t numberOfItemsInSection(CollectionView&, std::size_t s) override {
        return s < counts.size() ? counts[s] : 0;
    }
    std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView& view,
                                                               const IndexPath& p) override {
        asked.push_back(p);
        auto cell = view.dequeueReusableCellWithReuseIdentifier("Tile", p);
        // A tag of 0 marks a cell not seen before. It gets the next number, and as reuse leaves
        // the tag alone, a cell from the pool is not counted twice.
        if (cell && cell->tag == 0) {
            cell->tag = ++made;
        }
        return cell;
    }
    std::shared_ptr<CollectionReusableView> viewForSupplementaryElementOfKind(CollectionView& view,
                                                                              const std::string& kind,
                                                                              const IndexPath& p) override {
        supplementaryAsked.push_back(kind + " " + std::to_string(p.section));
        return view.dequeueReusableSupplementaryViewOfKind(kind, "Header", p);
    }
    std::optional<Size> sizeForItemAtIndexPath(CollectionView&, CollectionViewFlowLayout&,
                                               const IndexPath& p) override {
        // Calling an empty std::function would throw, so an unset one is answered with no size.
        return sizes ? sizes(p) : std::nullopt;
    }
    std::optional<Size> referenceSizeForHeaderInSection(CollectionView&, CollectionViewFlowLayout&,
                                                        std::size_t) override {
        return headerSize;
    }
    std::optional<double> minimumInteritemSpacingForSectionAtIndex(CollectionView&, CollectionViewFlowLayout&,
                                                                   std::size_t) override {
        return interitemSpacing;
    }
    void willDisplayCell(CollectionView&, const std::shared_ptr<CollectionViewCell>&,
                         const IndexPath& p) override {
        displayed.push_back(p);
    }
    void didSelectItemAtIndexPath(CollectionView&, const IndexPath& p) override {
        events.push_back("select " + std::to_string(p.section) + "." + std::to_string(p.item()));
    }
    void didDeselectItemAtIndexPath(CollectionView&, const IndexPath& p) override {
        events.push_back("deselect " + std::to_string(p.section) + "." + std::to_string(p.item()));
    }
};

class CollectionViewTest : public kit::testing::ListTest {
protected:
    // Replaces both members, so a test reaches the objects of the view it made last. The counts
    // are filled in and the classes registered before the data source is set, so the view can be
    // served from its first question on.
    std::shared_ptr<CollectionView> make(std::vector<std::size_t> counts, Rect frame = {0, 0, 320, 480}) {
        tiles = std::make_shared<Tiles>();
        tiles->counts = std::move(counts);
        layout = kit::create<CollectionViewFlowLayout>();
        auto view = kit::create<CollectionView>(frame, layout);
        view->registerClass<CollectionViewCell>("Tile");
        view->registerClassForSupplementaryViewOfKind(
            CollectionElementKindSectionHeader, "Header",
            [](const std::string&) { return kit::create<CollectionReusableView>(); });
        view->setDataSource(tiles);
        view->setDelegate(tiles);
        window->addSubview(view);
        return view;
    }

    // A missing item gives the null rectangle, so the comparison fails with a readable message
    // instead of an empty optional being used.
    static Rect frameOf(CollectionView& view, std::size_t section, std::size_t item) {
        return view.frameForItemAtIndexPath(IndexPath(section, item)).value_or(Rect::null());
    }

    std::shared_ptr<Tiles> tiles;
    std::shared_ptr<CollectionViewFlowLayout> layout;
};

TEST_F(CollectionViewTest, FourSquareTilesALineWithInsetsAndSpacing) {
    // (320 - 2 x 10 inset - 3 x 10 spacing) / 4 = 67.5: four tiles fill a line exactly.
    auto view = make({6});
    layout->setItemSize({67.5, 67.5});
    layout->setSectionInset({10, 10, 10, 10});
    layout->setMinimumLineSpacing(10);
    // The width of 0 does not matter: in a vertical flow the header spans the view, as its frame
    // of 320 x 40 shows below.
    tiles->headerSize = Size(0, 40);
    view->reloadData();
    // The first line starts under the header and the top inset, 40 + 10 = 50, and the second at 50
    // + 67.5 + 10 = 127.5.
    EXPECT_EQ(frameOf(*view, 0, 0), Rect(10, 50, 67.5, 67.5));
    EXPECT_EQ(frameOf(*view, 0, 1), Rect(87.5, 50, 67.5, 67.5));
    EXPECT_EQ(frameOf(*view, 0, 3), Rect(242.5, 50, 67.5, 67.5));
    // The second line holds two tiles, spread to both insets.
    EXPECT_EQ(frameOf(*view, 0, 4), Rect(10, 127.5, 67.5, 67.5));
    EXPECT_EQ(frameOf(*view, 0, 5), Rect(242.5, 127.5, 67.5, 67.5));
    EXPECT_EQ(view->contentSize(), Size(320, 40 + 10 + 67.5 + 10 + 67.5 + 10));
    EXPECT_EQ(tiles->supplementaryAsked, std::vector<std::string>{"UICollectionElementKindSectionHeader 0"});
    auto header = view->supplementaryViewForElementKind(CollectionElementKindSectionHeader, 0);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->frame(), Rect(0, 0, 320, 40));
}

TEST_F(CollectionViewTest, LinesAreJustifiedAndALoneItemIsCentred) {
    // 330 wide, 100-point items, 10 spacing: three a line with 10 points to share, so gaps of 15.
    auto view = make({4, 1}, {0, 0, 330, 480});
    layout->setItemSize({100, 50});
    EXPECT_EQ(frameOf(*view, 0, 0), Rect(0, 0, 100, 50));
    EXPECT_EQ(frameOf(*view, 0, 1), Rect(115, 0, 100, 50));
    EXPECT_EQ(frameOf(*view, 0, 2), Rect(230, 0, 100, 50));
    // The fourth item is alone on its line and goes to the middle, (330 - 100) / 2 = 115, at y =
    // 50 + 10 = 60.
    EXPECT_EQ(frameOf(*view, 0, 3), Rect(115, 60, 100, 50));
    EXPECT_EQ(frameOf(*view, 1, 0), Rect(115, 110, 100, 50)); // sections follow without spacing
    EXPECT_EQ(view->contentSize().height, 160);
}

TEST_F(CollectionViewTest, DelegateSizesAndItemsCentredAcrossTheirLine) {
    auto view = make({3});
    tiles->sizes = [](const IndexPath& p) -> std::optional<Size> {
        if (p.item() == 1) {
            return Size(100, 80);
        }
        return std::nullopt; // the layout's item size
    };
    layout->setItemSize({100, 40});
    tiles->interitemSpacing = 5;
    view->reloadData();
    // 100 + 5 + 100 + 5 + 100 = 310 fits 320: one line 80 high, 5 points left over per gap.
    EXPECT_EQ(frameOf(*view, 0, 0), Rect(0, 20, 100, 40));
    EXPECT_EQ(frameOf(*view, 0, 1), Rect(110, 0, 100, 80));
    EXPECT_EQ(frameOf(*view, 0, 2), Rect(220, 20, 100, 40));
}

TEST_F(CollectionViewTest, HorizontalFlowFillsColumns) {
    auto view = make({5}, {0, 0, 320, 200});
    layout->setScrollDirection(CollectionViewScrollDirection::Horizontal);
    layout->setItemSize({80, 90});
    // In a horizontal flow this is the distance between columns: they start at 15, 115 and 215,
    // each 80 + 20 after the last.
    layout->setMinimumLineSpacing(20);
    // The spacing has to be 0 here: two items of 90 use up the whole 180, and any gap would leave
    // one item a column.
    tiles->interitemSpacing = 0;
    layout->setSectionInset({10, 15, 10, 15});
    // 200 - 20 inset leaves 180: two items a column, exactly.
    EXPECT_EQ(frameOf(*view, 0, 0), Rect(15, 10, 80, 90));
    EXPECT_EQ(frameOf(*view, 0, 1), Rect(15, 100, 80, 90));
    EXPECT_EQ(frameOf(*view, 0, 2), Rect(115, 10, 80, 90));
    // The fifth item is alone in its column and is centred in the inset height: 10 + (180 - 90) /
    // 2 = 55.
    EXPECT_EQ(frameOf(*view, 0, 4), Rect(215, 55, 80, 90));
    EXPECT_EQ(view->contentSize(), Size(15 + 80 + 20 + 80 + 20 + 80 + 15, 200));
}

TEST_F(CollectionViewTest, OnlyVisibleItemsAreAskedAndCellsAreReused) {
    auto view = make({1000});
    layout->setItemSize({100, 100}); // three a line, 110 points a line
    view->layoutIfNeeded();
    // 480 points: lines 0..4 (the fifth starts at 440).
    EXPECT_EQ(tiles->asked.size(), 15u);
    EXPECT_EQ(tiles->displayed.size(), 15u);
    EXPECT_EQ(tiles->made, 15);
    tiles->asked.clear();
    view->setContentOffset({0, 110 * 100});
    auto paths = view->indexPathsForVisibleItems();
    ASSERT_EQ(paths.size(), 15u);
    EXPECT_EQ(paths.front(), IndexPath(0, 300));
    EXPECT_EQ(tiles->asked.size(), 15u);
    EXPECT_EQ(tiles->made, 15); // every cell came back from the pool
    for (const auto& cell : view->visibleCells()) {
        EXPECT_EQ(cell->superview(), view);
    }

    tiles->displayed.clear();
    // A reload shows the cells anew: the delegate hears of all 15 again although the same items
    // stay in view.
    view->reloadData();
    EXPECT_EQ(view->visibleCells().size(), 15u);
    EXPECT_EQ(tiles->displayed.size(), 15u);
}

TEST_F(CollectionViewTest, TapSelectsAnItem) {
    auto view = make({9});
    layout->setItemSize({100, 100});
    view->layoutIfNeeded();
    // Lines start every 110 points, so y = 150 falls in the second line and x = 150 in its middle
    // item: 3 + 1 = 4. The view fills the window from its origin, so window points and content
    // points agree while nothing is scrolled.
    tapAt({150, 150}); // second line, middle item
    EXPECT_EQ(tiles->events, std::vector<std::string>{"select 0.4"});
    EXPECT_TRUE(view->cellForItemAtIndexPath({0, 4})->isSelected());
    tapAt({50, 50});
    // Only one item is selected at a time, and the old one is reported as deselected before the
    // new one is selected.
    EXPECT_EQ(tiles->events, (std::vector<std::string>{"select 0.4", "deselect 0.4", "select 0.0"}));
    tapAt({105, 50}); // the gap between items
    EXPECT_EQ(tiles->events.size(), 3u);
    // The tap in the gap also leaves the existing selection alone; it does not clear it.
    EXPECT_EQ(view->indexPathsForSelectedItems(), std::vector<IndexPath>{IndexPath(0, 0)});
}

} // namespace
