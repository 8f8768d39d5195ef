/*
 * Runs a drop-down table that opens and closes by animating its height, and keeps track of which
 * rows are marked. initTabelView() builds the hidden table, showFilter() opens it and
 * hiddenFilter() collapses it. The table asks for its rows from sectionDatas and rowDatas, and a
 * tap goes through didSelectRowAtIndexPath, which stores the mark, reloads the table so that
 * isMarked() is asked again, and in single-choice mode tells the delegate. Confirm and cancel
 * reach the same delegate through separate methods.
 */
#include "widgets/FilterView.h"

#include "widgets/WidgetWindow.h"

#include "CoreLib/Color+Custom.h"
#include "CoreLib/Color+XTExtention.h"
#include "Entity/CategoryEntity.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/ui/Application.h"
#include "kit/ui/Gestures.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Window.h"
#include "util/PellakUitlCommon.h"

namespace pellak {

namespace {

// Lays out a row 30 points high, matching heightForRowAtIndexPath. At width 320 the name spans x
// 15 to 275 and the mark 285 to 301, so they do not overlap.
std::shared_ptr<FilterCell> makeFilterCell(double width) {
    auto cell =
        kit::create<FilterCell>(kit::TableViewCellStyle::Default, std::string(FilterCell::kIdentifier));
    cell->setFrame({0, 0, width, 30});
    auto name = kit::create<kit::Label>(kit::Rect(15, 0, width - 60, 30));
    name->setFont(kit::Font::systemFont(13));
    auto mark = kit::create<kit::ImageView>(kit::Rect(width - 35, 7, 16, 16));
    mark->setImage(kit::Image::named("ic_select"));
    auto line = kit::create<kit::ImageView>(kit::Rect(0, 29, width, 1));
    line->setImage(kit::Image::named("spaider_color"));
    cell->contentView()->addSubview(name);
    cell->contentView()->addSubview(mark);
    cell->contentView()->addSubview(line);
    // The outlets are weak: the content view owns these subviews, so they must be added to it
    // before this function returns.
    cell->nameLabel = name;
    cell->selectButton = mark;
    cell->spaiderImage = line;
    PellakUitlCommon::setFlat(mark, 0, kit::Color(0.5, 0.5, 0.5, 0.8), 0.15);
    return cell;
}

} // namespace

// Call once, after the view has its frame and is held by a shared_ptr, since sharedAs is needed
// here. A second call would add another table on top of the first.
void FilterView::initTabelView() {
    setBackgroundColor(kit::Color::colorWithWhite(0, 0.6));
    table =
        kit::create<kit::RefreshTableView>(kit::Rect(0, 0, widgets::screenSize().width, frame().size.height));
    table->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(sharedAs<FilterView>()));
    table->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(sharedAs<FilterView>()));
    table->setPullingDelegate(
        std::static_pointer_cast<kit::RefreshTableViewDelegate>(sharedAs<FilterView>()));
    table->showsVerticalScrollIndicator = false;
    table->setSeparatorStyle(kit::TableViewCellSeparatorStyle::None);
    table->setHeaderHidden(true);
    table->setFooterHidden(true);
    addSubview(table);
    setHidden(true);
}

// The view is unhidden before the animation so that its growth can be seen. The table is unhidden
// too, so a caller that wants just the dimmed cover must call hiddenTableView() after this, not
// before.
void FilterView::showFilter(double height) {
    setHidden(false);
    if (table) {
        table->setHidden(false);
    }
    if (backView) {
        backView->setHidden(true);
    }
    auto self = sharedAs<FilterView>();
    kit::View::animate(
        kAnimationDuration,
        [self, height] {
            auto box = self->frame();
            box.size.height = height;
            self->setFrame(box);
            if (self->table) {
                self->table->setFrame({0, 0, box.size.width, height});
            }
        },
        [self](bool) {
            // Runs after every opening, so an override of createBackView() must cope with a
            // backView that already exists. The base version creates none, hence the null check.
            self->createBackView();
            if (self->backView) {
                self->backView->setHidden(false);
            }
        });
}

// Opens like showFilter and adds a tap that closes the view. The recognizer is kept in
// singleFingerOne so that hiddenFilter can remove it, and its handler is weak because the view
// owns it.
void FilterView::showFilter2(double height) {
    showFilter(height);
    isTapSpace = true;
    singleFingerOne = kit::create<kit::TapGestureRecognizer>(
        kit::weakly(sharedAs<FilterView>(),
                    [](FilterView& self, kit::GestureRecognizer&) { self.hiddenFilter(nullptr); }));
    addGestureRecognizer(singleFingerOne);
}

// Collapses the view and then calls completion, which may be empty. Hiding waits for the end of
// the animation; done earlier, the collapse would not be seen.
void FilterView::hiddenFilter(std::function<void()> completion) {
    if (backView) {
        backView->setHidden(true);
    }
    if (auto key = kit::Application::shared().keyWindow()) {
        key->endEditing(true);
    }
    // Removed before the animation starts, so this recognizer cannot trigger another close while
    // the view collapses.
    if (singleFingerOne) {
        removeGestureRecognizer(singleFingerOne);
    }
    auto self = sharedAs<FilterView>();
    kit::View::animate(
        kAnimationDuration,
        [self] {
            auto box = self->frame();
            box.size.height = 0;
            self->setFrame(box);
            if (self->table) {
                auto tableFrame = self->table->frame();
                tableFrame.size.height = 0;
                self->table->setFrame(tableFrame);
            }
        },
        [self, completion](bool) {
            self->setHidden(true);
            if (completion) {
                completion();
            }
        });
}

void FilterView::hiddenTableView() {
    if (table) {
        table->setHidden(true);
    }
}

// Passes no rows: the delegate has to read selectIndexPaths itself. The view does not close here.
void FilterView::doButtonClick() {
    if (auto target = del.lock()) {
        target->selectRows();
    }
}

// An empty path is how the delegate tells a cancel from a choice. Existing marks are left alone.
void FilterView::cancelButtonClick() {
    if (auto target = del.lock()) {
        target->selectRow(std::nullopt);
    }
}

// selectIndexPath wins whenever it is set, so it must stay empty in per-section mode or the marks
// in selectIndexPaths are ignored. A section beyond that vector's end has no mark.
bool FilterView::isMarked(const kit::IndexPath& path) const {
    if (selectIndexPath) {
        return *selectIndexPath == path;
    }
    if (path.section < selectIndexPaths.size()) {
        const auto& marked = selectIndexPaths[path.section];
        return marked && *marked == path;
    }
    return false;
}

std::size_t FilterView::numberOfSectionsInTableView(kit::TableView&) {
    return sectionDatas.size();
}

// The number of sections comes from sectionDatas, so a title without a matching entry in rowDatas
// gives a section with no rows.
std::size_t FilterView::numberOfRowsInSection(kit::TableView&, std::size_t section) {
    return section < rowDatas.size() ? rowDatas[section].size() : 0;
}

std::shared_ptr<kit::TableViewCell> FilterView::cellForRowAtIndexPath(kit::TableView& tableView,
                                                                      const kit::IndexPath& path) {
    auto cell = std::dynamic_pointer_cast<FilterCell>(
        tableView.dequeueReusableCellWithIdentifier(FilterCell::kIdentifier));
    if (!cell) {
        cell = makeFilterCell(tableView.bounds().width());
    }
    if (auto name = cell->nameLabel.lock();
        name && path.section < rowDatas.size() && path.row < rowDatas[path.section].size()) {
        const auto& row = rowDatas[path.section][path.row];
        // A Row is either a text or a category pointer, so std::get is reached just for the
        // second; a null category sets no text.
        if (const auto* text = std::get_if<std::string>(&row)) {
            name->setText(*text);
        } else if (const auto& category = std::get<std::shared_ptr<CategoryEntity>>(row)) {
            name->setText(category->name);
        }
    }
    if (auto mark = cell->selectButton.lock()) {
        // Set both ways on every call, because a reused cell still carries the mark state of its
        // previous row.
        mark->setHidden(!isMarked(path));
    }
    return cell;
}

std::shared_ptr<kit::View> FilterView::viewForHeaderInSection(kit::TableView&, std::size_t section) {
    auto header = kit::create<kit::View>(kit::Rect(0, 0, 300, 30));
    header->setBackgroundColor(Custom::colorWithHexString(kit::Value("F2F2F2")));
    auto title = kit::create<kit::Label>(kit::Rect(10, 5, 300, 20));
    title->setFont(kit::Font::boldSystemFont(12));
    title->setTextColor(
        XTExtention::colorWithString(kit::Value("#32cbbb")).value_or(kit::Color::blackColor()));
    title->setBackgroundColor(kit::Color::clearColor());
    title->opaque = false;
    if (section < sectionDatas.size()) {
        title->setText(sectionDatas[section]);
    }
    auto line = kit::create<kit::ImageView>(kit::Rect(10, 29, 300, 1));
    line->setImage(kit::Image::named("spaider_color"));
    header->addSubview(title);
    header->addSubview(line);
    return header;
}

void FilterView::didSelectRowAtIndexPath(kit::TableView& tableView, const kit::IndexPath& path) {
    tableView.deselectRowAtIndexPath(path, true);
    if (isMutilClick) {
        if (path.section >= selectIndexPaths.size()) {
            // Fills skipped sections with empty entries: a first tap in section 2 grows the vector
            // to 3 and leaves sections 0 and 1 unmarked. Another tap in the same section replaces
            // its mark.
            selectIndexPaths.resize(path.section + 1);
        }
        selectIndexPaths[path.section] = path;
        tableView.reloadData();
        return;
    }
    // Stored before the reload, which reads it through isMarked(), and before the delegate is
    // told, so the delegate already sees the new choice.
    selectIndexPath = path;
    tableView.reloadData();
    if (auto target = del.lock()) {
        target->selectRow(path);
    }
}

} // namespace pellak
