/*
 * Shows module tiles as a paged grid that can be rearranged and thinned out by hand. The order of
 * the cells list is the order on screen: reloadData fills it from the data source, updateLayout
 * turns each index into a frame, and indexAtPoint does the reverse for a finger position. A long
 * press on one tile goes through the grid, which puts all its tiles into edit mode and turns on
 * the pan recognizer. The drag then runs through beginDrag, dragTo and endDrag, which share
 * activeCellIndex, where -1 means that no tile is held. The data source hears of moves and
 * removals one by one, so its own list can follow.
 */
#include "app/KLTileView.h"

#include "CoreLib/Color+Custom.h"
#include "CoreLib/MessageAlert.h"
#include "kit/foundation/Date.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/services/ImageLoader.h"
#include "kit/ui/Animation.h"
#include "kit/ui/Button.h"
#include "kit/ui/Gestures.h"
#include "kit/ui/Label.h"
#include "kit/ui/PageControl.h"
#include "widgets/ImageView+WebCache.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace pellak {

// ---- The tile ----------------------------------------------------------------------------------

MainCell::MainCell(const kit::Rect& frame) : kit::View(frame) {
    imageButton = kit::Button::buttonWithType(kit::ButtonType::Custom);
    // The icon and the title are buttons used only for display, so they take no touches of their
    // own.
    imageButton->userInteractionEnabled = false;
    titleButton = kit::Button::buttonWithType(kit::ButtonType::Custom);
    titleButton->userInteractionEnabled = false;
    titleButton->setTitleColor(kit::Color::darkGrayColor());
    titleButton->titleLabel()->setFont(kit::Font::systemFont(13));
    contentButton = kit::Button::buttonWithType(kit::ButtonType::Custom);
    tapView = kit::create<kit::View>();
    tapView->userInteractionEnabled = true;
    myNewLable = kit::create<kit::Label>();
    myNewLable->setHidden(true);
    myNewLable->setFont(kit::Font::systemFont(10));
    myNewLable->setTextAlignment(kit::TextAlignment::Center);
    schoolNumberLable = kit::create<kit::Label>();
    schoolNumberLable->setHidden(true);
    schoolNumberLable->setTextAlignment(kit::TextAlignment::Center);
    schoolNumberLable->setFont(kit::Font::systemFont(11));
    schoolNumberLable->setTextColor(kit::Color::whiteColor());
    schoolNumberLable->setBackgroundColor(kit::Color::redColor());
    schoolNumberLable->layer.cornerRadius = 10;
    schoolNumberLable->layer.masksToBounds = true;
    deleteButton = kit::Button::buttonWithType(kit::ButtonType::Custom);
    deleteButton->setTitle("×");
    deleteButton->setHidden(true);
    deleteButton->addTarget(kit::ControlEventTouchUpInside, [this](kit::Control&) {
        // The weak reference is taken when the button is tapped, since a shared pointer to the
        // tile is not to be had while its constructor runs. Being weak, it lets the tile go away
        // while the alert is still open.
        std::weak_ptr<MainCell> weak = sharedAs<MainCell>();
        MessageAlert::alert()
            ->setTitle("温馨提示")
            ->setMessage("确定删除？")
            ->addButton("取消", nullptr, MessageAlert::ButtonRole::Cancel)
            ->addButton("确认",
                        [weak](MessageAlert& alert) {
                            if (auto cell = weak.lock()) {
                                cell->clickDeleteButton();
                            }
                            alert.dismiss();
                        })
            ->showAlert(0);
    });
}

MainCell::~MainCell() {
    // An icon still on its way would otherwise outlive the tile that asked for it.
    WebCache::cancelImageLoad(imageButton);
}

// Does the part of the setup that needs a shared pointer to the tile, which the constructor can't
// supply: the long press handler is bound weakly to it, so the tile doesn't keep itself alive
// through its own recognizer.
void MainCell::didCreate() {
    kit::View::didCreate();
    for (const auto& part : std::vector<std::shared_ptr<kit::View>>{
             contentButton, imageButton, titleButton, tapView, myNewLable, schoolNumberLable, deleteButton}) {
        // The order of the list is the stacking order. The tap view covers the whole tile, so the
        // delete button has to come after it to stay within reach.
        addSubview(part);
    }
    // A long press on a tile at rest asks the grid for edit mode.
    longPress_ = kit::create<kit::LongPressGestureRecognizer>(
        kit::weakly(sharedAs<MainCell>(), [](MainCell& cell, kit::GestureRecognizer& recognizer) {
            // A long press passes through several states; acting on its start alone asks the grid
            // once per press.
            if (recognizer.state() != kit::GestureState::Began || cell.state_ == 1) {
                return;
            }
            if (auto grid = cell.delegate.lock()) {
                grid->longPressAction();
            }
        }));
    addGestureRecognizer(longPress_);
}

std::shared_ptr<MainCell> MainCell::getInstanceWithNib() {
    return kit::create<MainCell>();
}

void MainCell::layoutSubviews() {
    const double w = bounds().width();
    const double h = bounds().height();
    contentButton->setFrame(bounds());
    tapView->setFrame(bounds());
    // In a tile of 80 by 100 the icon lies at (18, 18) and ends at 62, the title starts at 68, and
    // both labels start at (54, 12), over the icon's upper right corner.
    imageButton->setFrame(kit::Rect((w - 44) / 2, h * 0.18, 44, 44));
    titleButton->setFrame(kit::Rect(0, h * 0.18 + 50, w, 20));
    myNewLable->setFrame(kit::Rect(w / 2 + 14, h * 0.12, 40, 16));
    schoolNumberLable->setFrame(kit::Rect(w / 2 + 14, h * 0.12, 20, 20));
    deleteButton->setFrame(kit::Rect(4, 4, 22, 22));
}

void MainCell::setCellWithImage(const std::optional<std::string>& imageURL,
                                const std::optional<std::string>& name,
                                const std::optional<std::string>& tileType) {
    iconURL = imageURL.value_or("");
    // A picture that fails to load leaves the tile without an icon.
    if (iconURL.empty()) {
        // The earlier request is dropped before the icon is emptied, or a late picture could still
        // turn up on a tile that should have none.
        WebCache::cancelImageLoad(imageButton);
        imageButton->setImage(nullptr);
    } else {
        WebCache::setImageWithURL(imageButton, iconURL, kit::ControlStateNormal, nullptr);
    }
    titleButton->setTitle(name);
    // This text is what the grid hands to the data source when the tile is deleted, so it must
    // identify the module there.
    type = tileType.value_or("");
}

void MainCell::addBoder(const kit::Color& color, double width) {
    layer.borderColor = color;
    layer.borderWidth = width;
    layer.cornerRadius = 0;
}

// State 0 leaves the two buttons to endWobble, which resets them along with the rotation; any
// other state switches them here, before the wobble starts.
void MainCell::setState(int state) {
    state_ = state;
    if (state == 0) {
        endWobble();
        return;
    }
    contentButton->setEnabled(false);
    deleteButton->setHidden(false);
    beginWobble();
}

// Works in two steps: a single swing to -0.05 radians, then, when that is done, an endless back
// and forth between there and +0.05. Without the first step the tile would swing between upright
// and one side only.
void MainCell::beginWobble() {
    constexpr double kAngle = 0.05;
    constexpr unsigned kOptions = kit::AnimationOptionAllowUserInteraction;
    // The completion below compares this number with the current count. If the wobble was ended or
    // started again in the meantime, the two differ and the endless part is not started by the old
    // call.
    const unsigned generation = ++wobble_;
    // Tiles start a little apart (up to about a fifth of a second), those started within the same
    // second alike.
    std::minstd_rand random(
        static_cast<std::uint_fast32_t>(std::floor(kit::Date::now().timeIntervalSince1970())));
    // The generator returns at most 2147483646, so the delay stays below 0.215 seconds.
    const double delay = static_cast<double>(random()) * 1e-10;
    kit::View::animate(
        0.1, delay, kOptions, [this] { setTransform(kit::AffineTransform::rotation(-kAngle)); },
        kit::weakly(sharedAs<MainCell>(), [generation](const std::shared_ptr<MainCell>& cell, bool) {
            if (cell->wobble_ != generation) {
                return;
            }
            kit::View::animate(0.1, 0,
                               kOptions | kit::AnimationOptionRepeat | kit::AnimationOptionAutoreverse,
                               [&cell] { cell->setTransform(kit::AffineTransform::rotation(kAngle)); });
        }));
}

// Raises the count first, so a wobble still in its opening swing can't go on to its repeating part
// after the tile was told to rest.
void MainCell::endWobble() {
    ++wobble_;
    // An upright tile has nothing to turn back, so its buttons are reset at once, without an
    // animation. Fresh tiles from reloadData normally take this path.
    if (transform().isIdentity()) {
        deleteButton->setHidden(true);
        contentButton->setEnabled(true);
        return;
    }
    kit::View::animate(
        0.1, 0, kit::AnimationOptionAllowUserInteraction | kit::AnimationOptionBeginFromCurrentState, [this] {
            setTransform(kit::AffineTransform());
            deleteButton->setHidden(true);
            contentButton->setEnabled(true);
        });
}

// Only passes the wish on: the grid owns the list and may still refuse after asking its data
// source. With the grid gone, nothing happens.
void MainCell::clickDeleteButton() {
    if (auto grid = delegate.lock()) {
        grid->tileViewItemRemove(sharedAs<MainCell>());
    }
}

// ---- The grid ----------------------------------------------------------------------------------

KLTileView::KLTileView(const kit::Rect& frame) : kit::View(frame) {
    scroller = kit::create<kit::ScrollView>(bounds());
    scroller->pagingEnabled = true;
    scroller->showsHorizontalScrollIndicator = false;
    scroller->bounces = false;
    pageControl = kit::create<kit::PageControl>(kit::Rect(0, frame.height() - 30, frame.width(), 10));
    pageControl->currentPageIndicatorTintColor = Custom::colorWithHexString(kit::Value("#32cbbb"));
    pageControl->pageIndicatorTintColor = kit::Color::whiteColor();
    dragGr_ = kit::create<kit::PanGestureRecognizer>([this](kit::GestureRecognizer& recognizer) {
        // The point is taken in the scroller's content, not on the visible page, so it can be
        // compared directly with tile frames on later pages.
        const auto at = recognizer.locationInView(scroller);
        switch (recognizer.state()) {
        case kit::GestureState::Began:
            beginDrag(at);
            break;
        case kit::GestureState::Changed:
            dragTo(at);
            break;
        case kit::GestureState::Ended:
        // A cancelled pan ends like a finished one; otherwise the tile would stay marked as held
        // and every layout would pass it by.
        case kit::GestureState::Cancelled:
            endDrag();
            break;
        default:
            break;
        }
    });
    // Off until setEditing turns it on, so that a sideways swipe on a grid at rest turns the page
    // instead of starting a drag.
    dragGr_->enabled = false;
}

void KLTileView::didCreate() {
    kit::View::didCreate();
    // The scroller needs a shared pointer to the grid as its delegate, which exists only once
    // construction is over.
    scroller->setDelegate(std::static_pointer_cast<kit::ScrollViewDelegate>(sharedAs<KLTileView>()));
    addSubview(scroller);
    addGestureRecognizer(dragGr_);
}

// Drops all tiles and asks the data source for a new set. The held index is cleared with them,
// since it would point into a list that no longer exists; without a data source the grid stays
// empty.
void KLTileView::reloadData() {
    auto source = dataSource.lock();
    for (const auto& cell : cells) {
        cell->removeFromSuperview();
    }
    cells.clear();
    activeCellIndex = -1;
    if (!source) {
        return;
    }
    const int count = source->tileViewNumberOfCells(*this);
    cellSize = source->tileViewSizeForCells(*this);
    for (int i = 0; i < count; ++i) {
        auto cell = source->tileViewCellForIndex(*this, i);
        // A null tile is skipped and takes no slot, so the following ones close up.
        if (!cell) {
            continue;
        }
        cell->delegate = sharedAs<KLTileView>();
        // Fresh tiles start at rest; the drag stays possible while the grid is in edit mode.
        cell->setState(0);
        cells.push_back(cell);
        scroller->addSubview(cell);
    }
    updateLayout();
}

// A new size can change the number of columns, rows and pages, so the tiles are laid out anew;
// before the scroller exists there is nothing to lay out.
void KLTileView::setFrame(const kit::Rect& frame) {
    kit::View::setFrame(frame);
    if (scroller) {
        updateLayout();
    }
}

void KLTileView::updateLayout(bool animated) {
    const double width = bounds().width();
    const double height = bounds().height();
    // Besides sparing work on an empty grid, this rules out a division by zero and ensures at
    // least one column below.
    if (cells.empty() || cellSize.width <= 0 || cellSize.height <= 0 || cellSize.width > width) {
        return;
    }
    // For a grid of 320 by 400 and tiles of 80 by 90 this gives 4 columns and 4 rows, 16 tiles a
    // page. Then 16 tiles need (16 - 1) / 16 + 1 = 1 page and 17 need 2. A grid lower than one
    // tile still gets one row.
    columnCount = static_cast<int>(std::floor(width / cellSize.width));
    rowCount = std::max(1, static_cast<int>(std::floor(height / cellSize.height)));
    const int perPage = rowCount * columnCount;
    page = (perPage == 0 ? 0 : (static_cast<int>(cells.size()) - 1) / perPage) + 1;
    pageControl->setNumberOfPages(page);
    if (auto listener = delegate.lock()) {
        listener->changeSuperPageNum(page);
    }
    pageControl->setHidden(page < 2);
    pageControl->setFrame(kit::Rect(0, height - 30, width, 10));
    auto apply = [this, width] {
        scroller->setFrame(kit::Rect(0, 0, width, bounds().height()));
        scroller->setContentSize(kit::Size(width * page, rowCount * cellSize.height));
        int column = 0, row = 0, onPage = 0;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            // The held tile follows the finger, so its frame is left alone, but its slot is still
            // counted below and stays open for it.
            if (static_cast<int>(i) != activeCellIndex) {
                // With 4 columns and 4 rows of 80 by 90 tiles on a page 320 wide, tile 17 falls in
                // column 1, row 0 of the second page, at x = 80 + 320 = 400.
                cells[i]->setFrame(kit::Rect(column * cellSize.width + onPage * width, row * cellSize.height,
                                             cellSize.width, cellSize.height));
            }
            if (++column == columnCount) {
                column = 0;
                if (++row == rowCount) {
                    row = 0;
                    ++onPage;
                }
            }
        }
    };
    if (animated) {
        kit::View::animate(0.3, apply);
    } else {
        apply();
    }
}

// Tiles and pan recognizer are switched together, so a tile can be dragged just while it shows
// that it is being edited.
void KLTileView::setEditing(bool flag) {
    editing = flag;
    for (const auto& cell : cells) {
        cell->setState(flag ? 1 : 0);
    }
    dragGr_->enabled = flag;
}

void KLTileView::longPressAction() {
    setEditing(true);
}

void KLTileView::scrollViewDidScroll() {
    const double width = scroller->bounds().width();
    if (width <= 0) {
        return;
    }
    // The page changes at the halfway point: on a page 320 wide, an offset of 150 gives floor(-10
    // / 320) + 1 = 0 and an offset of 170 gives floor(10 / 320) + 1 = 1.
    const int current = static_cast<int>(std::floor((scroller->contentOffset().x - width / 2) / width)) + 1;
    pageControl->setCurrentPage(current);
    if (auto listener = delegate.lock()) {
        listener->changeSuperPageConPoint(current);
    }
}

int KLTileView::indexAtPoint(const kit::Point& point) {
    const double width = scroller->bounds().width();
    if (cells.empty() || width <= 0 || columnCount <= 0 || rowCount <= 0) {
        return -1;
    }
    // Reverses the placing in updateLayout. With 80 by 90 tiles, 4 by 4 on a page 320 wide, the
    // point (400, 100) lies on page 1, column 1, row 1, so the index is 1 + 4 * (1 + 1 * 4) = 21.
    // The clamps pull points outside the grid to its edge, and a free slot counts as the last
    // tile.
    section_ = std::clamp(static_cast<int>(point.x / width), 0, std::max(0, page - 1));
    const int column =
        std::clamp(static_cast<int>((point.x - section_ * width) / cellSize.width), 0, columnCount - 1);
    const int row = std::clamp(static_cast<int>(point.y / cellSize.height), 0, rowCount - 1);
    const int index = column + columnCount * (row + section_ * rowCount);
    return std::min(index, static_cast<int>(cells.size()) - 1);
}

void KLTileView::beginDrag(const kit::Point& point) {
    if (!editing) {
        return;
    }
    // On an empty grid this is -1, which makes the later drag steps do nothing.
    activeCellIndex = indexAtPoint(point);
    if (activeCellIndex < 0) {
        return;
    }
    const auto& cell = cells[activeCellIndex];
    // Remembers where inside the tile the finger landed, so the tile doesn't jump to put its
    // corner under the finger.
    touchOffset_ = kit::Size(point.x - cell->frame().minX(), point.y - cell->frame().minY());
    scroller->bringSubviewToFront(cell);
}

void KLTileView::dragTo(const kit::Point& point) {
    if (activeCellIndex < 0) {
        return;
    }
    const double width = scroller->bounds().width();
    // The tile's centre decides the page, not the finger. Held 20 from its left edge, a tile 80
    // wide with the finger at 330 has its centre at 350, which on pages 320 wide is page 1.
    const int targetPage = std::clamp(
        static_cast<int>((point.x - touchOffset_.width + cellSize.width / 2) / width), 0, page - 1);
    if (targetPage != pageControl->currentPage()) {
        scroller->setContentOffset(kit::Point(targetPage * width, 0), true);
        pageControl->setCurrentPage(targetPage);
    }
    const int target = indexAtPoint(kit::Point(point.x - touchOffset_.width + cellSize.width / 2,
                                               point.y - touchOffset_.height + cellSize.height / 2));
    double x = point.x - touchOffset_.width;
    // Once the centre passes the right end of the content, the tile is set back against that end:
    // with content 640 wide and a tile 80 wide, an x of 610 becomes 560.
    if (x + cellSize.width / 2 > scroller->contentSize().width) {
        x = scroller->contentSize().width - cellSize.width;
    }
    cells[activeCellIndex]->setFrame(
        kit::Rect(x, point.y - touchOffset_.height, cellSize.width, cellSize.height));
    // Every slot takes the dragged tile, the last one too.
    moveCellToIndex(target);
}

void KLTileView::endDrag() {
    // Each move was told as it happened, from the grid's own indices; nothing more to tell.
    activeCellIndex = -1;
    // No tile is held any more, so this pass also slides the dropped one into its slot.
    updateLayout(true);
}

void KLTileView::moveCellToIndex(int index) {
    if (index < 0 || index == activeCellIndex || activeCellIndex < 0 ||
        index >= static_cast<int>(cells.size())) {
        return;
    }
    // The data source is told before the list changes, so the first index still names the tile in
    // the old order. The second is its place once it has been taken out: moving 0 to 2 in A B C D
    // gives B C A D. A source that keeps its own list has to remove and insert in the same way.
    if (auto source = dataSource.lock()) {
        source->tileViewMoveCellAtIndex(*this, activeCellIndex, index);
    }
    auto cell = cells[activeCellIndex];
    cells.erase(cells.begin() + activeCellIndex);
    cells.insert(cells.begin() + index, cell);
    // Must follow the tile before the layout runs; otherwise the layout would move the held tile
    // and leave another one out.
    activeCellIndex = index;
    updateLayout(true);
}

void KLTileView::tileViewItemRemove(const std::shared_ptr<MainCell>& cell) {
    // The tile is sought by identity, because its index may have changed since it was made. One
    // that has already been removed is not found and is ignored.
    auto it = std::find(cells.begin(), cells.end(), cell);
    if (it == cells.end()) {
        return;
    }
    const int index = static_cast<int>(it - cells.begin());
    auto source = dataSource.lock();
    // The data source can refuse the removal; without one it is allowed.
    if (source && !source->tileViewCanEditCellAtIndex(*this, index)) {
        return;
    }
    cells.erase(it);
    if (source) {
        source->tileViewDeleteType(*this, cell->type);
    }
    updateLayout(true);
    // The tile has already left the list, so the others close the gap while it sinks by half its
    // height and fades. The two functions hold it by shared pointer, which keeps it alive until it
    // is taken off the screen.
    kit::View::animate(
        0.3,
        [cell] {
            auto frame = cell->frame();
            cell->setFrame(
                kit::Rect(frame.minX(), frame.minY() + frame.height() / 2, frame.width(), frame.height()));
            cell->setAlpha(0);
        },
        [cell](bool) { cell->removeFromSuperview(); });
}

} // namespace pellak
