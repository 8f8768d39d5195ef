/*
 * Lets a list test drive a table with predictable text sizes and a known screen size. The fixture
 * puts a 320 by 568 window on screen and feeds touches to the shared application, while the model
 * answers the table from plain vectors and logs the calls it gets. A test steers the answers
 * through the model's public fields and then reads the logs. Deleting and moving rows change the
 * vectors themselves, so the table's idea of the rows and the model must stay in step.
 */
#pragma once
// Shared pieces of the scroll view, table and collection tests: the kit fixture with the fixed text
// measurer and a key window, finger helpers, and a table data source that counts what it is asked.

#include "kit/graphics/TextMeasurer.h"
#include "kit/testing/Fixture.h"
#include "kit/ui/Application.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"
#include "kit/ui/Window.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kit::testing {

class ListTest : public Test {
protected:
    void SetUp() override {
        Test::SetUp();
        // Installed before the window exists, so text measured from here on gets the fixed sizes.
        TextMeasurer::install(std::make_shared<FixedTextMeasurer>());
        window = kit::create<Window>(Rect(0, 0, 320, 568));
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        // The window is hidden and released before the application is reset, and the measurer goes
        // after both, so views being torn down still have the one they were built with. A subclass
        // with its own TearDown has to call this one.
        window->setHidden(true);
        window.reset();
        Application::reset();
        TextMeasurer::install(nullptr);
        Test::TearDown();
    }

    // The window's origin is (0, 0), so a point in the window and a point on the screen have the
    // same numbers.
    static void touch(TouchPhase phase, Point p) { Application::shared().sendTouch(phase, p); }
    static void tapAt(Point p) {
        // The clock is not advanced between the two phases, so the finger goes down and up at the
        // same moment of test time.
        touch(TouchPhase::Began, p);
        touch(TouchPhase::Ended, p);
    }

    std::shared_ptr<Window> window;
};

// A table model of texts per section that records every question and event.
class Rows : public TableViewDataSource, public TableViewDelegate, public Object {
public:
    // Inside the parentheses the name means the parameter, which hides the member. With no
    // argument the table has no sections at all.
    explicit Rows(std::vector<std::vector<std::string>> sections = {}) : sections(std::move(sections)) {}

    // numbered(3) gives one section holding "row 0", "row 1" and "row 2". numbered(0) still gives
    // one section, with no rows in it, unlike a default Rows.
    static std::shared_ptr<Rows> numbered(std::size_t count) {
        std::vector<std::string> rows;
        for (std::size_t i = 0; i < count; ++i) {
            rows.push_back("row " + std::to_string(i));
        }
        return kit::create<Rows>(std::vector<std::vector<std::string>>{rows});
    }

    // The live data behind the answers. A test that edits it directly has to tell the table
    // itself.
    std::vector<std::vector<std::string>> sections;
    // Keyed by section index, so titles do not follow their sections if sections are inserted or
    // removed.
    std::map<std::size_t, std::string> headerTitles;
    // Left empty, this and headerHeights make the model answer with no height.
    std::function<std::optional<double>(const IndexPath&)> rowHeights;
    std::function<std::optional<double>(std::size_t)> headerHeights;
    std::function<std::optional<IndexPath>(const IndexPath&)> redirectSelection;
    TableViewCellEditingStyle editingStyle = TableViewCellEditingStyle::Delete;
    bool editable = true;
    bool movable = false;
    // No value and an empty list are different answers, and both are passed on as they are.
    std::optional<std::vector<TableViewRowAction>> editActions;

    // The logs grow until a test clears them, and repeated requests for a row are kept.
    std::vector<IndexPath> asked;
    std::vector<IndexPath> displayed;
    std::vector<IndexPath> endedDisplaying;
    std::vector<std::string> events; // "select 0.2", "deselect 0.2", "commit delete 0.1"
    // Counts new cells but not reused ones: if the table asked 12 times and 10 cells were made, 2
    // requests were met by reuse.
    int madeCells = 0;

    std::size_t numberOfSectionsInTableView(TableView&) override { return sections.size(); }
    std::size_t numberOfRowsInSection(TableView&, std::size_t section) override {
        // A section out of range has no rows. cellForRowAtIndexPath has no such check and needs a
        // path that exists.
        return section < sections.size() ? sections[section].size() : 0;
    }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& path) override {
        asked.push_back(path);
        auto cell = table.dequeueReusableCellWithIdentifier("Cell");
        if (!cell) {
            cell = kit::create<TableViewCell>(TableViewCellStyle::Default, "Cell");
            ++madeCells;
        }
        // Set for reused cells as well, since those still carry the text of the row they showed
        // before.
        cell->textLabel()->setText(sections[path.section][path.row]);
        return cell;
    }
    std::optional<std::string> titleForHeaderInSection(TableView&, std::size_t section) override {
        auto it = headerTitles.find(section);
        return it == headerTitles.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    bool canEditRowAtIndexPath(TableView&, const IndexPath&) override { return editable; }
    void commitEditingStyle(TableView& table, TableViewCellEditingStyle style,
                            const IndexPath& path) override {
        if (style == TableViewCellEditingStyle::Delete) {
            events.push_back("commit delete " + key(path));
            // The model drops the row before the table is told, so a table that counts again
            // during the delete finds the new number, for example 2 rows after deleting one of 3.
            sections[path.section].erase(sections[path.section].begin() +
                                         static_cast<std::ptrdiff_t>(path.row));
            table.deleteRowsAtIndexPaths({path}, TableViewRowAnimation::Fade);
        } else {
            // An insert is only logged; the rows stay as they were.
            events.push_back("commit insert " + key(path));
        }
    }

    bool canMoveRowAtIndexPath(TableView&, const IndexPath&) override { return movable; }
    void moveRowAtIndexPath(TableView&, const IndexPath& from, const IndexPath& to) override {
        events.push_back("move " + key(from) + " " + key(to));
        // A copy, because the erase below destroys the original string.
        auto text = sections[from.section][from.row];
        sections[from.section].erase(sections[from.section].begin() + static_cast<std::ptrdiff_t>(from.row));
        // The target row counts positions after the removal. Moving 0.0 to 0.2 in a, b, c leaves
        // b, c and then inserts at 2, giving b, c, a.
        sections[to.section].insert(sections[to.section].begin() + static_cast<std::ptrdiff_t>(to.row), text);
    }

    std::optional<double> heightForRowAtIndexPath(TableView&, const IndexPath& path) override {
        return rowHeights ? rowHeights(path) : std::nullopt;
    }
    std::optional<double> heightForHeaderInSection(TableView&, std::size_t section) override {
        return headerHeights ? headerHeights(section) : std::nullopt;
    }
    void willDisplayCell(TableView&, const std::shared_ptr<TableViewCell>&, const IndexPath& path) override {
        displayed.push_back(path);
    }
    void didEndDisplayingCell(TableView&, const std::shared_ptr<TableViewCell>&,
                              const IndexPath& path) override {
        endedDisplaying.push_back(path);
    }
    std::optional<IndexPath> willSelectRowAtIndexPath(TableView&, const IndexPath& path) override {
        // Without a redirect the path passes through unchanged; a redirect can name another row or
        // return nothing.
        return redirectSelection ? redirectSelection(path) : path;
    }
    void didSelectRowAtIndexPath(TableView&, const IndexPath& path) override {
        events.push_back("select " + key(path));
    }
    void didDeselectRowAtIndexPath(TableView&, const IndexPath& path) override {
        events.push_back("deselect " + key(path));
    }
    TableViewCellEditingStyle editingStyleForRowAtIndexPath(TableView&, const IndexPath&) override {
        return editingStyle;
    }
    std::optional<std::vector<TableViewRowAction>> editActionsForRowAtIndexPath(TableView&,
                                                                                const IndexPath&) override {
        return editActions;
    }

    static std::string key(const IndexPath& p) {
        return std::to_string(p.section) + "." + std::to_string(p.row);
    }
};

// The texts of the visible cells, top to bottom.
inline std::vector<std::string> visibleTexts(TableView& table) {
    std::vector<std::string> texts;
    for (const auto& cell : table.visibleCells()) {
        texts.push_back(cell->textLabel()->displayText());
    }
    return texts;
}

} // namespace kit::testing
