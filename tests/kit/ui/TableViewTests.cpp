/*
 * Checks a table view against a scripted model: which rows it asks for, where it places them, and
 * how cells, selection and offset survive scrolling, updates, swipes, editing and reordering. The
 * Rows helper acts as data source and delegate and records each request and event, so the tests
 * compare those records with the visible cells. Most tests change the model first and then tell
 * the table, which reads it again and reuses the cells it can. Touch tests send window coordinates
 * through normal dispatch, and animated steps need the manual clock to be advanced.
 */
#include "ListTestSupport.h"

#include "kit/ui/Button.h"
#include "kit/ui/Layouts.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TableView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace kit;
using kit::testing::advance;
using kit::testing::Rows;
using kit::testing::visibleTexts;

namespace {

// Counts how often a cell is reset. The override calls the base first, so the normal reset still
// takes place.
class CountingCell : public TableViewCell {
public:
    using TableViewCell::TableViewCell;
    int reuses = 0;
    void prepareForReuse() override {
        TableViewCell::prepareForReuse();
        ++reuses;
    }
};

class TableViewTest : public kit::testing::ListTest {
protected:
    // The layout pass at the end loads the first cells, so callers can inspect them at once. The
    // caller must hold on to the rows: the table does not keep its data source alive.
    std::shared_ptr<TableView> makeTable(const std::shared_ptr<Rows>& rows,
                                         TableViewStyle style = TableViewStyle::Plain,
                                         Rect frame = {0, 0, 320, 480}) {
        auto table = kit::create<TableView>(frame, style);
        table->setDataSource(rows);
        table->setDelegate(rows);
        window->addSubview(table);
        table->layoutIfNeeded();
        return table;
    }

    // Both ends are included: section0(0, 10) gives eleven paths. With from greater than to the
    // result is empty.
    static std::vector<IndexPath> section0(std::size_t from, std::size_t to) {
        std::vector<IndexPath> paths;
        for (std::size_t r = from; r <= to; ++r) {
            paths.emplace_back(0, r);
        }
        return paths;
    }
};

TEST_F(TableViewTest, AThousandRowsAskOnlyForTheVisibleOnes) {
    auto rows = Rows::numbered(1000);
    auto table = makeTable(rows);
    EXPECT_EQ(table->contentSize(), Size(320, 44000));
    // 480 points of 44-point rows: rows 0..10 (row 10 spans 440..484).
    EXPECT_EQ(rows->asked, section0(0, 10));
    EXPECT_EQ(rows->displayed, section0(0, 10));
    for (const auto& cell : table->visibleCells()) {
        EXPECT_EQ(cell->superview(), table);
    }
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 3})->frame(), Rect(0, 132, 320, 44));
    // A row out of sight has no cell, and looking it up gives null rather than creating one.
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 11}), nullptr);

    rows->asked.clear();
    table->setContentOffset({0, 22000}); // row 500 at the top
    // The visible span is 22000 to 22480, and row 510 covers 22440 to 22484.
    EXPECT_EQ(table->indexPathsForVisibleRows(), section0(500, 510));
    EXPECT_EQ(rows->asked, section0(500, 510));
    EXPECT_EQ(visibleTexts(*table).front(), "row 500");

    rows->asked.clear();
    // The bottom edge is now 22483, one point short of row 511, which starts at 22484.
    table->setContentOffset({0, 22003}); // 3 points on: row 511 still out of sight, nothing new
    EXPECT_TRUE(table->indexPathsForVisibleRows() == section0(500, 510));
    EXPECT_TRUE(rows->asked.empty());
    // The bottom edge is 22510, past 22484, while row 500 still shows until 22044. That makes
    // twelve visible rows, and just the new one is asked for.
    table->setContentOffset({0, 22030}); // row 511 comes in at the bottom
    table->layoutIfNeeded();
    EXPECT_EQ(rows->asked, section0(511, 511));
    EXPECT_EQ(table->indexPathsForVisibleRows(), section0(500, 511));
}

TEST_F(TableViewTest, CellsThatScrollAwayComeBackForNewRows) {
    auto rows = Rows::numbered(100);
    auto table = makeTable(rows);
    // The addresses identify the cell objects, so comparing the two sets shows whether the same
    // objects came back, in whatever order.
    std::set<TableViewCell*> firstScreen;
    for (const auto& cell : table->visibleCells()) {
        firstScreen.insert(cell.get());
    }
    ASSERT_EQ(firstScreen.size(), 11u);
    EXPECT_EQ(rows->madeCells, 11);

    // Rows 20 to 30 share nothing with rows 0 to 10, so all eleven cells must go through the pool.
    // One cell created too many would raise madeCells above 11.
    table->setContentOffset({0, 44 * 20});
    table->layoutIfNeeded();
    std::set<TableViewCell*> secondScreen;
    for (const auto& cell : table->visibleCells()) {
        secondScreen.insert(cell.get());
        EXPECT_EQ(cell->superview(), table);
    }
    EXPECT_EQ(secondScreen, firstScreen);
    EXPECT_EQ(rows->madeCells, 11);
    EXPECT_EQ(rows->endedDisplaying, section0(0, 10));
    EXPECT_EQ(visibleTexts(*table).front(), "row 20");
    // Only the cells on screen are subviews.
    auto cellsInTree =
        std::count_if(table->subviews().begin(), table->subviews().end(), [](const ViewPtr& v) {
            return std::dynamic_pointer_cast<TableViewCell>(v) != nullptr;
        });
    EXPECT_EQ(cellsInTree, 11);
}

TEST_F(TableViewTest, PrepareForReuseRunsAsAPooledCellIsHandedOut) {
    auto rows = Rows::numbered(100);
    auto table = kit::create<TableView>(Rect(0, 0, 320, 480));
    table->registerClass<CountingCell>("Cell");
    table->setDataSource(rows);
    window->addSubview(table);
    table->layoutIfNeeded();
    EXPECT_EQ(rows->madeCells, 0); // all made from the registration
    auto cell = std::dynamic_pointer_cast<CountingCell>(table->cellForRowAtIndexPath({0, 0}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->reuseIdentifier(), "Cell");
    // A cell fresh from the registration has not been reset yet.
    EXPECT_EQ(cell->reuses, 0);
    table->setContentOffset({0, 44 * 50});
    table->layoutIfNeeded();
    // The jump to row 50 takes every first cell off screen and needs just as many, so this one is
    // handed out again after exactly one reset.
    EXPECT_EQ(cell->reuses, 1);
    EXPECT_TRUE(table->indexPathForCell(cell).has_value());
    // An identifier with neither a registration nor a pooled cell yields null.
    EXPECT_EQ(table->dequeueReusableCellWithIdentifier("Unknown"), nullptr);
}

TEST_F(TableViewTest, EveryReloadShowsTheRowsAgain) {
    auto rows = Rows::numbered(30);
    auto table = makeTable(rows);
    // The first layout has already filled both records. They are emptied so that the counts below
    // belong to the reload.
    rows->displayed.clear();
    rows->asked.clear();
    rows->sections[0][0] = "changed";
    table->reloadData();
    EXPECT_EQ(table->visibleCells().size(), 11u);
    EXPECT_EQ(rows->asked, section0(0, 10));
    EXPECT_EQ(rows->displayed, section0(0, 10));
    EXPECT_EQ(visibleTexts(*table).front(), "changed");

    // The model is read at once: fewer rows pull the offset back into range.
    table->setContentOffset({0, 44 * 25});
    rows->sections[0].resize(12);
    table->reloadData();
    EXPECT_EQ(table->contentSize().height, 12 * 44);
    // Twelve rows are 528 high, so the offset can be 48 at most and the old 1100 is cut back to
    // that. Row 0 ends at 44, which makes row 1 the first visible one.
    EXPECT_EQ(table->contentOffset().y, 12 * 44 - 480);
    EXPECT_EQ(table->indexPathsForVisibleRows(), section0(1, 11));
}

TEST_F(TableViewTest, DelegateHeightsAreFoundByBinarySearch) {
    auto rows = Rows::numbered(300);
    // 20, 30, 40, 20, 30, 40, ...: every three rows take 90 points.
    rows->rowHeights = [](const IndexPath& p) { return 20.0 + double(p.row % 3) * 10; };
    auto table = makeTable(rows);
    EXPECT_EQ(table->contentSize().height, 100 * 90);
    // Row 3 starts the second group at 90 and is 20 high, so row 4 starts at 110.
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 4}), Rect(0, 110, 320, 30));
    // A row includes its top edge but not its bottom edge: 109.5 is still row 3, while 110 is
    // already row 4.
    EXPECT_EQ(table->indexPathForRowAtPoint({5, 109.5}), IndexPath(0, 3));
    EXPECT_EQ(table->indexPathForRowAtPoint({5, 110}), IndexPath(0, 4));
    // 9000 is the end of the content, which by the same rule belongs to no row.
    EXPECT_EQ(table->indexPathForRowAtPoint({5, 9000}), std::nullopt);
    EXPECT_EQ(table->indexPathForRowAtPoint({5, -1}), std::nullopt);
    // Offset 4505: row 150 spans 4500..4520; 4505 + 480 = 4985 lies in row 166 (4970..5000).
    table->setContentOffset({0, 4505});
    EXPECT_EQ(table->indexPathsForVisibleRows(), section0(150, 166));
}

// A cell laid out as it is filled (a card as wide as its content) is as wide as the table on
// every phone: one from a registration, one made by hand, one made by hand and sized to the
// table before it is filled, and a pooled one handed out again.
TEST_F(TableViewTest, CellsAreAsWideAsTheTableBeforeTheyAreFilled) {
    // Supplies cells in three ways, chosen by the row number modulo 3, and fills each one before
    // returning it. The inner view copies the content view's width at that moment, so a cell that
    // got its width later would leave a wrong value behind.
    struct Cards : TableViewDataSource, Object {
        std::size_t numberOfRowsInSection(TableView&, std::size_t) override { return 60; }
        std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table,
                                                             const IndexPath& path) override {
            std::shared_ptr<TableViewCell> cell;
            switch (path.row % 3) {
            case 0:
                cell = table.dequeueReusableCellWithIdentifier("Registered");
                break;
            case 1:
                cell = kit::create<TableViewCell>();
                break;
            default:
                cell = kit::create<TableViewCell>();
                cell->setFrame({0, 0, table.bounds().width(), 44});
            }
            // A pooled cell still carries its inner view from the earlier use. Adding one only
            // when there is none keeps a single view per cell.
            if (cell->contentView()->subviews().empty()) {
                cell->contentView()->addSubview(kit::create<View>());
            }
            cell->contentView()->subviews().front()->setFrame(
                {0, 0, cell->contentView()->bounds().width(), 40});
            return cell;
        }
    };
    for (Size device : {Size(320, 568), Size(375, 667), Size(414, 736)}) {
        SCOPED_TRACE(device.width);
        // The screen is shared state, so each pass sets its size before the table and its cells
        // are created.
        Screen::main().setSize(device);
        auto cards = kit::create<Cards>();
        auto table = kit::create<TableView>(Rect(0, 0, device.width, 480));
        table->registerClass<TableViewCell>("Registered");
        table->setDataSource(cards);
        window->addSubview(table);
        table->layoutIfNeeded();
        table->setContentOffset({0, 44 * 30}); // the first screen's registered cells come back
        table->layoutIfNeeded();
        ASSERT_FALSE(table->visibleCells().empty());
        for (const auto& cell : table->visibleCells()) {
            EXPECT_EQ(cell->contentView()->subviews().front()->frame().width(), device.width)
                << "row " << table->indexPathForCell(cell)->row;
        }
        // Keeps the table of one pass from staying in the window during the next.
        table->removeFromSuperview();
    }
}

TEST_F(TableViewTest, GroupedSectionsWithHeadersAndFooters) {
    // The empty middle section has no rows but still takes up room for its header and footer.
    auto rows = kit::create<Rows>(std::vector<std::vector<std::string>>{{"a", "b"}, {}, {"c", "d", "e"}});
    // Returning no value leaves the height to the table, which uses 10 for these grouped sections.
    rows->headerHeights = [](std::size_t s) { return s == 0 ? std::optional<double>(30) : std::nullopt; };
    rows->headerTitles[2] = "Third";
    auto table = makeTable(rows, TableViewStyle::Grouped);
    // Section 0: header 30, rows 88, footer 10. Section 1: header 10, footer 10. Section 2: 10 + 132 + 10.
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}), Rect(0, 30, 320, 44));
    // Section 0 ends at 30 + 88 + 10 = 128 and the empty section at 148. The header of section 2
    // takes 10 more, so its first row starts at 158.
    EXPECT_EQ(table->rectForRowAtIndexPath({2, 0}), Rect(0, 158, 320, 44));
    // 158 + 3 x 44 + 10 = 300.
    EXPECT_EQ(table->contentSize().height, 300);
    auto header = std::dynamic_pointer_cast<TableViewHeaderFooterView>(table->headerViewForSection(2));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->textLabel()->displayText(), "Third");
    EXPECT_EQ(header->frame(), Rect(0, 148, 320, 10));
    EXPECT_EQ(table->headerViewForSection(0), nullptr); // a height but neither title nor view
    // The last row of a group draws its separator across the whole width.
    EXPECT_EQ(table->cellForRowAtIndexPath({2, 1})->separatorInset().left, 15);
    EXPECT_EQ(table->cellForRowAtIndexPath({2, 2})->separatorInset().left, 0);
}

TEST_F(TableViewTest, PlainHeadersOnlyWithTitlesAndPinnedWhileTheirRowsScroll) {
    auto rows = kit::create<Rows>(std::vector<std::vector<std::string>>{std::vector<std::string>(20, "x"),
                                                                        std::vector<std::string>(20, "y")});
    rows->headerTitles[1] = "Second";
    auto table = makeTable(rows);
    // Section 0 has no title, and in the plain style it therefore gets no header space: its first
    // row starts at 0.
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}), Rect(0, 0, 320, 44));
    // Twenty rows take 880 and the titled header 22, which gives 902.
    EXPECT_EQ(table->rectForRowAtIndexPath({1, 0}), Rect(0, 902, 320, 44));
    EXPECT_EQ(table->contentSize().height, 40 * 44 + 22);
    table->setContentOffset({0, 1000});
    // The header's own place is 880, above the visible top, so it is held at the offset of 1000
    // while its rows scroll by.
    EXPECT_EQ(table->headerViewForSection(1)->frame(), Rect(0, 1000, 320, 22));
    // The visible span is 500 to 980, so the header at 880 is in sight and needs no pinning.
    table->setContentOffset({0, 500}); // the header sits in its place below the visible top
    EXPECT_EQ(table->headerViewForSection(1)->frame(), Rect(0, 880, 320, 22));
}

TEST_F(TableViewTest, TapSelectsThroughTouchDispatch) {
    auto rows = Rows::numbered(20);
    auto table = makeTable(rows);
    // Moving the table down makes window and table coordinates differ by 64, so a missing
    // conversion would select the wrong row.
    table->setFrame({0, 64, 320, 480});
    // 162 in the window is 98 in the table, inside row 2, which spans 88 to 132.
    tapAt({100, 64 + 2 * 44 + 10});
    EXPECT_EQ(rows->events, std::vector<std::string>{"select 0.2"});
    EXPECT_EQ(table->indexPathForSelectedRow(), IndexPath(0, 2));
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 2})->isSelected());

    tapAt({100, 64 + 5 * 44 + 10});
    // The old row is deselected before the new one is selected.
    EXPECT_EQ(rows->events, (std::vector<std::string>{"select 0.2", "deselect 0.2", "select 0.5"}));
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 2})->isSelected());

    // The delegate can move or cancel a selection.
    rows->redirectSelection = [](const IndexPath& p) {
        // Row 7 gives no path, which cancels the selection. Any other row is redirected to row 1.
        return p.row == 7 ? std::optional<IndexPath>() : std::optional<IndexPath>(IndexPath(0, 1));
    };
    rows->events.clear();
    tapAt({100, 64 + 7 * 44 + 10});
    // A cancelled tap also leaves the current selection in place: row 5 gets its deselect event
    // only with the next tap.
    EXPECT_TRUE(rows->events.empty());
    tapAt({100, 64 + 3 * 44 + 10});
    EXPECT_EQ(rows->events, (std::vector<std::string>{"deselect 0.5", "select 0.1"}));

    rows->events.clear();
    table->allowsSelection = false;
    tapAt({100, 64 + 4 * 44 + 10});
    EXPECT_TRUE(rows->events.empty());
}

TEST_F(TableViewTest, HighlightOnTouchDownAndADragCancelsTheTap) {
    auto rows = Rows::numbered(40);
    auto table = makeTable(rows);
    // y 100 lies in row 2, which spans 88 to 132.
    touch(TouchPhase::Began, {100, 100});
    auto cell = table->cellForRowAtIndexPath({0, 2});
    EXPECT_TRUE(cell->isHighlighted());
    // The move of 40 points turns the touch into a scroll. The highlight goes at once, lifting the
    // finger selects nothing, and the offset ends at 40.
    touch(TouchPhase::Moved, {100, 60});
    EXPECT_FALSE(cell->isHighlighted());
    touch(TouchPhase::Ended, {100, 60});
    EXPECT_TRUE(rows->events.empty());
    EXPECT_EQ(table->contentOffset().y, 40);
}

TEST_F(TableViewTest, MultipleSelectionTogglesRows) {
    auto rows = Rows::numbered(20);
    auto table = makeTable(rows);
    table->allowsMultipleSelection = true;
    tapAt({10, 10});
    tapAt({10, 100});
    // The third tap hits row 0 again and deselects it, while row 2 stays selected.
    tapAt({10, 10});
    EXPECT_EQ(rows->events, (std::vector<std::string>{"select 0.0", "select 0.2", "deselect 0.0"}));
    EXPECT_EQ(table->indexPathsForSelectedRows(), std::vector<IndexPath>{IndexPath(0, 2)});
    // Passing no path clears the whole selection.
    table->selectRowAtIndexPath(std::nullopt, false, TableViewScrollPosition::None);
    EXPECT_TRUE(table->indexPathsForSelectedRows().empty());
}

TEST_F(TableViewTest, DeletionAndInsertionKeepTheCellsOfRowsThatStay) {
    auto rows = Rows::numbered(20);
    auto table = makeTable(rows);
    auto cell3 = table->cellForRowAtIndexPath({0, 3});
    table->selectRowAtIndexPath(IndexPath(0, 5), false, TableViewScrollPosition::None);
    // The records are emptied so that what follows shows just the work done by the update.
    rows->asked.clear();
    rows->endedDisplaying.clear();

    // The model changes before the table is told, because the table reads it again during the
    // call.
    rows->sections[0].erase(rows->sections[0].begin() + 1);
    table->deleteRowsAtIndexPaths({{0, 1}}, TableViewRowAnimation::Fade);
    // Rows below the deleted one move up by one and take their cells along, so the cell of row 3
    // is now at row 2. The selection follows its row from 5 to 4.
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 2}), cell3);
    EXPECT_EQ(table->indexPathForSelectedRow(), IndexPath(0, 4));
    EXPECT_EQ(rows->endedDisplaying, std::vector<IndexPath>{IndexPath(0, 1)});
    EXPECT_EQ(visibleTexts(*table).size(), 11u);
    EXPECT_EQ(rows->asked, std::vector<IndexPath>{IndexPath(0, 10)}); // the row that moved up into sight
    EXPECT_EQ(visibleTexts(*table)[1], "row 2");

    rows->asked.clear();
    rows->sections[0].insert(rows->sections[0].begin(), "new");
    table->insertRowsAtIndexPaths({{0, 0}}, TableViewRowAnimation::Top);
    // The insertion at the top shifts everything down again. The cell returns to row 3, the
    // selection to row 5, and just the new row is asked for.
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 3}), cell3);
    EXPECT_EQ(table->indexPathForSelectedRow(), IndexPath(0, 5));
    EXPECT_EQ(rows->asked, std::vector<IndexPath>{IndexPath(0, 0)});
    EXPECT_EQ(visibleTexts(*table).front(), "new");
    ASSERT_GE(table->updateRecords().size(), 2u);
    // The latest update is at the end of the records, with the animation it was given.
    EXPECT_EQ(table->updateRecords().back().kind, TableViewUpdateRecord::Kind::InsertRows);
    EXPECT_EQ(table->updateRecords().back().animation, TableViewRowAnimation::Top);
}

TEST_F(TableViewTest, BatchedUpdatesNameRowsBeforeAndAfter) {
    auto rows = Rows::numbered(6);
    auto table = makeTable(rows);
    auto cell4 = table->cellForRowAtIndexPath({0, 4});
    // Delete old rows 0 and 2, insert at new position 1, reload old row 3.
    rows->sections[0] = {"row 1", "inserted", "row 3*", "row 4", "row 5"};
    rows->asked.clear();
    table->beginUpdates();
    // The insertion names a row of the new model, while the deletions and the reload name rows of
    // the old one. The calls can therefore come in any order within the batch.
    table->insertRowsAtIndexPaths({{0, 1}}, TableViewRowAnimation::Fade);
    table->deleteRowsAtIndexPaths({{0, 0}, {0, 2}}, TableViewRowAnimation::Fade);
    table->reloadRowsAtIndexPaths({{0, 3}}, TableViewRowAnimation::None);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 4}), cell4); // nothing happens before the end
    table->endUpdates();
    // Old rows 1, 3, 4 and 5 remain, and the insertion goes in after the first of them. Old row 4
    // thus ends at index 3 and keeps its cell.
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 3}), cell4);
    EXPECT_EQ(visibleTexts(*table),
              (std::vector<std::string>{"row 1", "inserted", "row 3*", "row 4", "row 5"}));
    // One request is for the inserted row. The other is for the reloaded one, old row 3, which is
    // now at index 2. The rows that stay are not asked for again.
    EXPECT_EQ(rows->asked, (std::vector<IndexPath>{{0, 1}, {0, 2}}));
}

TEST_F(TableViewTest, InconsistentModelsStaySafe) {
    auto rows = kit::create<Rows>(std::vector<std::vector<std::string>>{{"a"}, {"b"}, {"c"}});
    auto table = makeTable(rows);

    // Updates that do not match the model, or name rows that never were, are survived: the model
    // is read again and rows that no longer exist lose their cells.
    rows->sections = {{"only"}};
    // Section 5 never existed, and the model shrank from three sections to one without being
    // announced. The table ends up with what the model says now: one section with one row.
    table->deleteRowsAtIndexPaths({{5, 9}}, TableViewRowAnimation::Fade);
    table->insertRowsAtIndexPaths({{0, 7}}, TableViewRowAnimation::Fade);
    EXPECT_EQ(table->numberOfSections(), 1u);
    EXPECT_EQ(table->visibleCells().size(), 1u);
    table->reloadData();
    EXPECT_EQ(visibleTexts(*table), std::vector<std::string>{"only"});
}

TEST_F(TableViewTest, SwipeToDeleteCommitsTheDeleteEditingStyle) {
    auto rows = Rows::numbered(5);
    auto table = makeTable(rows);
    // The swipe is started in code and returns whether actions are now showing; the row must exist
    // and allow deletion.
    ASSERT_TRUE(table->swipeToDelete({0, 1}));
    auto cell = table->cellForRowAtIndexPath({0, 1});
    EXPECT_TRUE(cell->isShowingDeleteConfirmation());
    ASSERT_EQ(table->swipeActions().size(), 1u);
    EXPECT_EQ(table->swipeActions()[0].title, "删除");
    EXPECT_LT(cell->contentView()->frame().x(), 0); // the content slid left
    ASSERT_EQ(cell->swipeActionButtons().size(), 1u);

    EXPECT_TRUE(table->commitDelete());
    EXPECT_EQ(rows->events, std::vector<std::string>{"commit delete 0.1"});
    // The helper removes the row from its model on commit, and the table then shows the remaining
    // four.
    EXPECT_EQ(visibleTexts(*table), (std::vector<std::string>{"row 0", "row 2", "row 3", "row 4"}));
    EXPECT_FALSE(table->indexPathForSwipedRow().has_value());

    // A tap anywhere closes the actions without selecting.
    ASSERT_TRUE(table->swipeToDelete({0, 0}));
    // The point lies in row 2, not in the swiped row. The event count below stays at 1, so that
    // row was not selected.
    tapAt({100, 100});
    EXPECT_FALSE(table->indexPathForSwipedRow().has_value());
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 0})->isShowingDeleteConfirmation());
    EXPECT_EQ(rows->events.size(), 1u);

    // Tapping the delete button itself goes through touch dispatch.
    ASSERT_TRUE(table->swipeToDelete({0, 0}));
    auto button = table->cellForRowAtIndexPath({0, 0})->swipeActionButtons()[0];
    // The button's centre is in its own coordinates. Converting with a null target gives window
    // coordinates, which tapAt() needs.
    tapAt(button->convertPointTo(button->bounds().center(), nullptr));
    EXPECT_EQ(rows->events.back(), "commit delete 0.0");
}

// A finger on the row at the start point moving by (dx, dy) in steps, on the manual clock.
void moveFinger(Point start, double dx, double dy) {
    Application::shared().sendTouch(TouchPhase::Began, start);
    // Six equal moves 0.02 seconds apart, the last one exactly at the end point. For dx -120 the
    // finger advances 20 points to the left each time.
    for (int i = 1; i <= 6; ++i) {
        advance(0.02);
        Application::shared().sendTouch(TouchPhase::Moved, {start.x + dx * i / 6, start.y + dy * i / 6});
    }
    Application::shared().sendTouch(TouchPhase::Ended, {start.x + dx, start.y + dy});
}

TEST_F(TableViewTest, AFingerMovingARowLeftShowsItsActionsAndTapsRunOrCloseThem) {
    auto rows = Rows::numbered(5);
    auto table = makeTable(rows);
    // Row 1 spans 44..88: the finger moves it left, and nothing is selected.
    moveFinger({250, 66}, -120, 4);
    ASSERT_EQ(table->indexPathForSwipedRow(), IndexPath(0, 1));
    auto cell = table->cellForRowAtIndexPath({0, 1});
    ASSERT_EQ(cell->swipeActionButtons().size(), 1u);
    // The small vertical part of the move, 4 points, must not scroll the table.
    EXPECT_EQ(table->contentOffset(), Point(0, 0));
    EXPECT_TRUE(rows->events.empty());

    // A touch elsewhere closes them and does nothing more; moving the row again shows them again,
    // and a tap on the action runs it.
    tapAt({100, 150});
    EXPECT_FALSE(table->indexPathForSwipedRow().has_value());
    EXPECT_FALSE(cell->isShowingDeleteConfirmation());
    // The tap at y 150 is on row 3, yet it is used up by closing the actions.
    EXPECT_TRUE(rows->events.empty());
    moveFinger({250, 66}, -120, 0);
    ASSERT_TRUE(table->indexPathForSwipedRow().has_value());
    auto button = table->cellForRowAtIndexPath({0, 1})->swipeActionButtons()[0];
    tapAt(button->convertPointTo(button->bounds().center(), nullptr));
    EXPECT_EQ(rows->events, std::vector<std::string>{"commit delete 0.1"});

    // While actions show, a move on another row only closes them.
    moveFinger({250, 22}, -120, 0);
    ASSERT_EQ(table->indexPathForSwipedRow(), IndexPath(0, 0));
    // y 110 is on row 2. The same move would open a row's actions if none were showing, but here
    // it closes those of row 0 and opens no others.
    moveFinger({250, 110}, -120, 0);
    EXPECT_FALSE(table->indexPathForSwipedRow().has_value());
}

TEST_F(TableViewTest, MovesThatAreNoLeftSwipeOfARowWithActionsShowNothing) {
    struct Case {
        const char* name;
        Point start;
        double dx, dy;
        bool editable;
        bool selects; // only a finger that stays near where it came down taps the row
    };
    // Each case breaks one condition of a swipe. The third moves just 8 points, so it still counts
    // as a tap on row 1, and in the fourth y 400 lies below the five rows, which end at 220.
    const Case cases[] = {
        {"to the right", {100, 66}, 120, 0, true, false},
        {"more along than across", {250, 66}, -30, -60, true, false},
        {"shorter than a drag", {250, 66}, -8, 0, true, true},
        {"below the last row", {250, 400}, -120, 0, true, false},
        {"a row that takes no edit", {250, 66}, -120, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto rows = Rows::numbered(5);
        rows->editable = c.editable;
        auto table = makeTable(rows);
        moveFinger(c.start, c.dx, c.dy);
        EXPECT_FALSE(table->indexPathForSwipedRow().has_value());
        EXPECT_EQ(rows->events,
                  c.selects ? std::vector<std::string>{"select 0.1"} : std::vector<std::string>{});
        // The next case adds its own table at the same place, so this one must go or the two would
        // overlap under the finger.
        table->removeFromSuperview();
    }

    // A list whose data source takes no edits offers no swipe at all.
    class Plain : public TableViewDataSource, public Object {
    public:
        // Implements nothing beyond the row count and the cells, so the questions about editing
        // get the interface's default answers.
        std::size_t numberOfRowsInSection(TableView&, std::size_t) override { return 3; }
        std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, const IndexPath&) override {
            return kit::create<TableViewCell>(TableViewCellStyle::Default, "Cell");
        }
    };
    auto plain = kit::create<Plain>();
    auto table = kit::create<TableView>(Rect(0, 0, 320, 480));
    table->setDataSource(plain);
    window->addSubview(table);
    table->layoutIfNeeded();
    EXPECT_FALSE(table->swipeToDelete({0, 1}));
    moveFinger({250, 66}, -120, 0);
    EXPECT_FALSE(table->indexPathForSwipedRow().has_value());
}

TEST_F(TableViewTest, SwipeFollowsEditabilityStyleAndCustomActions) {
    auto rows = Rows::numbered(5);
    auto table = makeTable(rows);
    // Each of the three refusals has its own cause: a style without deletion, a row that is not
    // editable, and a row that does not exist. The settings are put back in between so that the
    // causes do not mix.
    rows->editingStyle = TableViewCellEditingStyle::None;
    EXPECT_FALSE(table->swipeToDelete({0, 1}));
    rows->editingStyle = TableViewCellEditingStyle::Delete;
    rows->editable = false;
    EXPECT_FALSE(table->swipeToDelete({0, 1}));
    rows->editable = true;
    EXPECT_FALSE(table->swipeToDelete({0, 9}));

    std::vector<std::string> handled;
    TableViewRowAction edit;
    edit.style = TableViewRowActionStyle::Normal;
    edit.title = "编辑";
    // The handler takes the title from the action it is passed. Both actions can thus share it,
    // and the record still tells which one ran.
    edit.handler = [&](const TableViewRowAction& a, const IndexPath& p) {
        handled.push_back(a.title + " " + Rows::key(p));
    };
    // The copy includes the handler, so just the style and the title have to be replaced.
    TableViewRowAction remove = edit;
    remove.style = TableViewRowActionStyle::Destructive;
    remove.title = "删除";
    rows->editActions = std::vector<TableViewRowAction>{remove, edit};
    ASSERT_TRUE(table->swipeToDelete({0, 2}));
    // The index follows the order of the supplied list, so 1 is the second action.
    EXPECT_TRUE(table->performSwipeAction(1));
    EXPECT_EQ(handled, std::vector<std::string>{"编辑 0.2"});
    // Running an action closes the swipe, so the row has to be swiped again before the next one.
    ASSERT_TRUE(table->swipeToDelete({0, 2}));
    EXPECT_TRUE(table->commitDelete());
    // With custom actions, commitDelete() runs the handler of the destructive one, here also the
    // first, instead of sending a commit event.
    EXPECT_EQ(handled.back(), "删除 0.2");
    EXPECT_FALSE(table->commitDelete()); // nothing shown any more
}

TEST_F(TableViewTest, EditingModeShowsControlsAndControlsSelection) {
    auto rows = Rows::numbered(5);
    auto table = makeTable(rows);
    table->selectRowAtIndexPath(IndexPath(0, 1), false, TableViewScrollPosition::None);
    table->setEditing(true, false);
    // Entering editing mode drops the selection made before it.
    EXPECT_FALSE(table->indexPathForSelectedRow().has_value());
    auto cell = table->cellForRowAtIndexPath({0, 0});
    EXPECT_TRUE(cell->isEditing());
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->contentView()->frame().x(), TableViewCell::editingIndent);
    // Swiping is refused during editing, although the same row could be deleted through its
    // editing control.
    EXPECT_FALSE(table->swipeToDelete({0, 0}));
    tapAt({100, 10});
    EXPECT_TRUE(rows->events.empty()); // no selection while editing unless allowed
    table->allowsSelectionDuringEditing = true;
    tapAt({100, 10});
    EXPECT_EQ(rows->events, std::vector<std::string>{"select 0.0"});
    // Commits the editing style directly, without a touch on the control. It works just in editing
    // mode: after setEditing(false) the same kind of call returns false.
    EXPECT_TRUE(table->commitEditingForRowAtIndexPath({0, 3}));
    EXPECT_EQ(rows->events.back(), "commit delete 0.3");
    table->setEditing(false);
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 0})->isEditing());
    EXPECT_FALSE(table->commitEditingForRowAtIndexPath({0, 0}));
}

TEST_F(TableViewTest, ReorderingMovesTheRowAndItsCell) {
    auto rows = kit::create<Rows>(std::vector<std::vector<std::string>>{{"a", "b", "c"}, {"d"}});
    auto table = makeTable(rows);
    auto cellA = table->cellForRowAtIndexPath({0, 0});
    EXPECT_FALSE(table->reorderRow({0, 0}, {0, 2})); // not editing
    table->setEditing(true);
    EXPECT_FALSE(table->reorderRow({0, 0}, {0, 2})); // the data source keeps its rows in place
    rows->movable = true;
    // The target index counts positions after the row has been taken out. Two rows remain, so 0 to
    // 2 are valid and 3 is too far.
    EXPECT_FALSE(table->reorderRow({0, 0}, {0, 3})); // past the end of the section
    rows->asked.clear();
    // Section 1 has a single row, so index 1 appends behind it.
    ASSERT_TRUE(table->reorderRow({0, 0}, {1, 1}));
    EXPECT_EQ(rows->events, std::vector<std::string>{"move 0.0 1.1"});
    EXPECT_EQ(table->cellForRowAtIndexPath({1, 1}), cellA);
    EXPECT_EQ(table->numberOfRowsInSection(0), 2u);
    EXPECT_EQ(visibleTexts(*table), (std::vector<std::string>{"b", "c", "d", "a"}));
    // The moved row takes its cell along and the others keep theirs, so no cell has to be
    // requested.
    EXPECT_TRUE(rows->asked.empty());
}

TEST_F(TableViewTest, ScrollToRowPositions) {
    auto rows = Rows::numbered(100);
    auto table = makeTable(rows);
    struct Case {
        TableViewScrollPosition position;
        double expected;
    };
    // Row 50 spans 2200..2244.
    for (const Case& c :
         {Case{TableViewScrollPosition::Top, 2200}, Case{TableViewScrollPosition::Middle, 1982},
          Case{TableViewScrollPosition::Bottom, 1764}}) {
        table->setContentOffset({0, 0});
        // Top puts the row's start at the offset: 2200. Middle centres it: 2222 - 240 = 1982.
        // Bottom aligns the ends: 2244 - 480 = 1764.
        table->scrollToRowAtIndexPath({0, 50}, c.position, false);
        EXPECT_EQ(table->contentOffset().y, c.expected);
    }
    table->setContentOffset({0, 2000});
    // The visible span is 2000 to 2480 and contains the whole row, so this position has nothing to
    // do.
    table->scrollToRowAtIndexPath({0, 50}, TableViewScrollPosition::None, false); // already in sight
    EXPECT_EQ(table->contentOffset().y, 2000);
    // Row 99 starts at 4356, but the offset cannot exceed 4400 - 480 = 3920.
    table->scrollToRowAtIndexPath({0, 99}, TableViewScrollPosition::Top, false); // no further than the end
    EXPECT_EQ(table->contentOffset().y, 4400 - 480);
    table->scrollToRowAtIndexPath({0, 10}, TableViewScrollPosition::None, true);
    // An animated scroll leaves the offset alone until the clock advances. Row 10 lies above the
    // visible part, so the shortest way to show it puts its top edge, 440, at the top.
    EXPECT_EQ(table->contentOffset().y, 4400 - 480);
    advance(0.5);
    EXPECT_EQ(table->contentOffset().y, 440);
    table->scrollToRowAtIndexPath({3, 0}, TableViewScrollPosition::Top, false); // no such row
    EXPECT_EQ(table->contentOffset().y, 440);
}

TEST_F(TableViewTest, TableHeaderFooterAndBrokenDataSources) {
    // Returns the same pointer for all rows: null at first, later one shared cell.
    class NullCells : public TableViewDataSource {
    public:
        std::size_t numberOfRowsInSection(TableView&, std::size_t) override { return 3; }
        std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, const IndexPath&) override {
            return cached;
        }
        std::shared_ptr<TableViewCell> cached;
    };
    auto source = std::make_shared<NullCells>();
    auto table = kit::create<TableView>(Rect(0, 0, 320, 480));
    table->setTableHeaderView(kit::create<View>(Rect(0, 0, 100, 50)));
    table->setTableFooterView(kit::create<View>(Rect(0, 0, 100, 30)));
    table->setDataSource(source);
    table->layoutIfNeeded();
    EXPECT_EQ(table->contentSize().height, 50 + 3 * 44 + 30);
    // The header is stretched from 100 to the table's width but keeps its height of 50. The footer
    // gets the same treatment and starts after the rows, at 50 + 132 = 182.
    EXPECT_EQ(table->tableHeaderView()->frame(), Rect(0, 0, 320, 50));
    EXPECT_EQ(table->tableFooterView()->frame(), Rect(0, 182, 320, 30));
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).y(), 50);
    EXPECT_EQ(table->visibleCells().size(), 3u); // placeholders for the missing cells

    // One cell object handed out for every row shows only one of them.
    source->cached = kit::create<TableViewCell>();
    table->reloadData();
    auto cells = table->visibleCells();
    ASSERT_EQ(cells.size(), 3u);
    // A view can be in just one place, so one row gets the shared cell and the other two get
    // placeholders.
    EXPECT_EQ(std::count(cells.begin(), cells.end(), source->cached), 1);
}

TEST_F(TableViewTest, DataSourceGoneLeavesAnEmptyTable) {
    auto rows = Rows::numbered(10);
    auto table = makeTable(rows);
    // Ten rows are 440 high and fit into 480, so all of them have cells.
    EXPECT_EQ(table->visibleCells().size(), 10u);
    // This drops the last owner of the data source, and the reload then finds none.
    rows.reset();
    table->reloadData();
    EXPECT_TRUE(table->visibleCells().empty());
    EXPECT_EQ(table->contentSize().height, 0);
    // Nothing is expected from the tap except that a touch on a table without rows or data source
    // is survived.
    tapAt({10, 10});
}

} // namespace
