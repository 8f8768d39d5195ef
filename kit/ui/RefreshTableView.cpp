/*
 * Puts a status view above the rows and another below them, and runs a small state machine for
 * each. Offset changes reach trackPull, which arms an end while a finger drags past it; the end of
 * the drag starts the armed one, while wheel gestures skip arming and go through followWheel. A
 * start enlarges the content inset, records the amount and tells the owner, and the run lasts
 * until an end call. Distances are measured against baseInset, which leaves the recorded amounts
 * out, so an inset and its record must change together.
 */
#include "kit/ui/RefreshTableView.h"

#include "kit/graphics/Font.h"
#include "kit/ui/Label.h"

#include <algorithm>

namespace kit {

namespace {

// Hands the label back through the parameter so that refreshTexts can reach it later. The width of
// 320 is provisional: layoutSubviews gives the view the table's width and the label follows
// through its flexible-width mask.
std::shared_ptr<View> makeStatusView(std::shared_ptr<Label>& label) {
    auto view = kit::create<View>(Rect(0, 0, 320, RefreshTableView::threshold));
    view->setBackgroundColor(Color::clearColor());
    view->opaque = false;
    label = kit::create<Label>(Rect(0, 0, 320, RefreshTableView::threshold));
    label->setFont(Font::systemFont(13));
    label->setTextColor(Color::colorWithWhite(0.35));
    label->setTextAlignment(TextAlignment::Center);
    label->setBackgroundColor(Color::clearColor());
    label->autoresizingMask = AutoresizingFlexibleWidth;
    view->addSubview(label);
    return view;
}

// Shows or hides one end's view; hiding switches its pulling off.
void showEnd(bool hidden, View* view, RefreshState& state) {
    if (view) {
        view->setHidden(hidden);
    }
    // Refreshing and NoMoreData outlast hiding: a run still waits for its end call, and the end of
    // the list stays known.
    if (hidden && state == RefreshState::Pulling) {
        state = RefreshState::Idle;
    }
}

// Follows one end's pull while the end shows and is Idle or Pulling, and the other end is not
// running: Pulling past the threshold, else Idle. Answers whether the state changed.
bool followPull(RefreshState& state, bool hidden, RefreshState other, double pulled) {
    // Leaves the state as it is, even Pulling, while the other end runs; the start functions turn
    // such a leftover Pulling back to Idle.
    if (hidden || other == RefreshState::Refreshing ||
        (state != RefreshState::Idle && state != RefreshState::Pulling)) {
        return false;
    }
    // The comparison is strict: a pull of exactly 60 stays Idle, 60.5 is Pulling.
    RefreshState next = pulled > RefreshTableView::threshold ? RefreshState::Pulling : RefreshState::Idle;
    bool changed = next != state;
    state = next;
    return changed;
}

// Tells the owner an end started running: the pulling delegate, then the block.
void announceStart(RefreshTableView& table, void (RefreshTableViewDelegate::*call)(RefreshTableView&),
                   const std::function<void()>& block) {
    // The lock keeps the delegate alive through its call, and an expired one is passed over. block
    // refers to the table's own member and is read after that call, so a block the delegate has
    // just replaced is the one that runs.
    if (auto d = table.pullingDelegate()) {
        (d.get()->*call)(table);
    }
    if (block) {
        auto run = block; // the block may replace itself
        run();
    }
}

} // namespace

RefreshTableView::RefreshTableView(const Rect& frame, TableViewStyle style) : TableView(frame, style) {}

// Until this has run the views and labels are null, which is why the code that uses them tests
// them first.
void RefreshTableView::didCreate() {
    TableView::didCreate();
    headerView_ = makeStatusView(headerLabel_);
    footerView_ = makeStatusView(footerLabel_);
    addSubview(headerView_);
    addSubview(footerView_);
    refreshTexts();
}

// ---------------------------------------------------------------------------------------------
// State

std::string RefreshTableView::headerText() const {
    switch (headerState_) {
    case RefreshState::Pulling:
        return RefreshTexts::headerPulling;
    case RefreshState::Refreshing:
        return RefreshTexts::headerRefreshing;
    // Nothing gives the header NoMoreData, so this is Idle.
    default:
        return RefreshTexts::headerIdle;
    }
}

std::string RefreshTableView::footerText() const {
    switch (footerState_) {
    case RefreshState::Pulling:
        return RefreshTexts::footerPulling;
    case RefreshState::Refreshing:
        return RefreshTexts::footerRefreshing;
    case RefreshState::NoMoreData:
        return RefreshTexts::footerNoMoreData;
    default:
        return RefreshTexts::footerIdle;
    }
}

void RefreshTableView::refreshTexts() {
    if (headerLabel_) {
        headerLabel_->setText(headerText());
    }
    if (footerLabel_) {
        footerLabel_->setText(footerText());
    }
}

// With an owner's top inset of 20 and a refresh running, contentInset().top is 80 and
// headerInsetAdded_ 60, which gives 20 again. Pull distances and the footer's place therefore do
// not jump when a run starts or ends.
EdgeInsets RefreshTableView::baseInset() const {
    EdgeInsets in = contentInset();
    in.top -= headerInsetAdded_;
    in.bottom -= footerInsetAdded_;
    return in;
}

double RefreshTableView::pulledDownDistance() const {
    // With a base top inset of 20 the content rests at offset -20, so an offset of -100 is a pull
    // of 80.
    return std::max(0.0, -contentOffset().y - baseInset().top);
}

double RefreshTableView::restingEnd() const {
    EdgeInsets base = baseInset();
    // Without insets and with a height of 500, content of 1000 ends at offset 500. Content of 200
    // would give -300, so the top resting place, 0, is taken.
    return std::max(-base.top, contentSize().height + base.bottom - bounds().height());
}

double RefreshTableView::pulledUpDistance() const {
    return std::max(0.0, contentOffset().y - restingEnd());
}

void RefreshTableView::setHeaderHidden(bool hidden) {
    headerHidden_ = hidden;
    showEnd(hidden, headerView_.get(), headerState_);
    // A refresh under way keeps running without its inset; its later end call finds nothing left
    // to take back.
    if (hidden) {
        takeBackInset(&EdgeInsets::top, headerInsetAdded_);
    }
    refreshTexts();
}

void RefreshTableView::setFooterHidden(bool hidden) {
    footerHidden_ = hidden;
    showEnd(hidden, footerView_.get(), footerState_);
    refreshTexts();
}

// ---------------------------------------------------------------------------------------------
// Following the drag

void RefreshTableView::contentOffsetDidChange() {
    TableView::contentOffsetDidChange();
    trackPull();
}

void RefreshTableView::trackPull() {
    // Only a drag may arm an end; offsets changed in code or by settling must not.
    if (!isDragging()) {
        return;
    }
    if (isWheelDragging()) {
        followWheel();
        return;
    }
    bool headerChanged = followPull(headerState_, headerHidden_, footerState_, pulledDownDistance());
    bool footerChanged = followPull(footerState_, footerHidden_, headerState_, pulledUpDistance());
    if (headerChanged || footerChanged) {
        refreshTexts();
    }
}

void RefreshTableView::draggingDidBegin() {
    TableView::draggingDidBegin();
    wheelLastY_ = contentOffset().y;
    wheelLoadedAt_.reset();
    // A gesture begun over a refresh or a load, or while the content settles back from one, is
    // the tail of the turns that started it.
    wheelMayRefresh_ = isWheelDragging() && headerState_ != RefreshState::Refreshing &&
                       footerState_ != RefreshState::Refreshing && pulledDownDistance() < 1;
}

void RefreshTableView::followWheel() {
    const double y = contentOffset().y;
    const bool towardsEnd = y > wheelLastY_;
    // Updated before the early returns, so that the direction is always judged against the last
    // move, also after a run during which nothing could start.
    wheelLastY_ = y;
    if (headerState_ == RefreshState::Refreshing || footerState_ == RefreshState::Refreshing) {
        return;
    }
    if (wheelMayRefresh_ && !headerHidden_ && pulledDownDistance() > threshold) {
        // Spent before the start, because the owner may end the refresh inside its callback, and
        // the same gesture must not then begin another.
        wheelMayRefresh_ = false;
        startHeaderRefresh(false);
        return;
    }
    // Half a point short of the end counts: the offset is a sum of the wheel's steps.
    const double height = contentSize().height;
    // An empty wheelLoadedAt_ differs from any height, so the first arrival at the end loads.
    // After a load at height 1000 the gesture loads again only when the height has changed, say to
    // 1400; a load that brought no rows does not repeat.
    if (towardsEnd && !footerHidden_ && footerState_ == RefreshState::Idle && wheelLoadedAt_ != height &&
        y >= restingEnd() - 0.5) {
        wheelLoadedAt_ = height;
        startFooterLoad();
    }
}

void RefreshTableView::draggingWillEnd() {
    TableView::draggingWillEnd();
    if (isWheelDragging()) {
        return; // the wheel started what it starts as it turned
    }
    // Brings the state up to date with the final offset, so a pull that has slipped back under the
    // threshold starts nothing.
    trackPull();
    startPulled(false);
}

void RefreshTableView::tableViewDidScroll(ScrollView&) {
    trackPull();
}

void RefreshTableView::tableViewDidEndDragging(ScrollView&) {
    // Released already: the table handled it as the drag ended. What is left Pulling here (a
    // state changed by the owner meanwhile) starts now.
    if (!isDragging()) {
        startPulled(true);
    }
}

void RefreshTableView::startPulled(bool scrollHeaderIntoSight) {
    if (headerState_ == RefreshState::Pulling) {
        startHeaderRefresh(scrollHeaderIntoSight);
    } else if (footerState_ == RefreshState::Pulling) {
        startFooterLoad();
    }
}

// ---------------------------------------------------------------------------------------------
// Refreshing and loading

void RefreshTableView::startHeaderRefresh(bool scrollIntoSight) {
    if (headerState_ == RefreshState::Refreshing || footerState_ == RefreshState::Refreshing) {
        // A pull that cannot start must not stay armed, or its text would go on asking for a
        // release.
        if (headerState_ == RefreshState::Pulling) {
            headerState_ = RefreshState::Idle;
            refreshTexts();
        }
        return;
    }
    // Holds the table alive through the callbacks, in which the owner may drop its last reference.
    auto self = sharedAs<RefreshTableView>();
    headerState_ = RefreshState::Refreshing;
    if (!headerHidden_) {
        EdgeInsets in = contentInset();
        in.top += threshold;
        // Recorded before setContentInset, so that code running on the inset change already gets
        // the right baseInset.
        headerInsetAdded_ = threshold;
        setContentInset(in);
        if (scrollIntoSight && !isDragging()) {
            // Without an owner's inset this is offset -60, which shows the header, lying from -60
            // to 0, in full. During a drag the finger keeps the offset.
            settleContentOffset({contentOffset().x, -in.top});
        }
    }
    refreshTexts();
    announceStart(*this, &RefreshTableViewDelegate::pullingTableViewDidStartRefreshing, refreshingBlock);
}

void RefreshTableView::startFooterLoad() {
    if (footerHidden_ || footerState_ == RefreshState::Refreshing ||
        footerState_ == RefreshState::NoMoreData || headerState_ == RefreshState::Refreshing) {
        if (footerState_ == RefreshState::Pulling) {
            footerState_ = RefreshState::Idle;
            refreshTexts();
        }
        return;
    }
    auto self = sharedAs<RefreshTableView>();
    footerState_ = RefreshState::Refreshing;
    // Enough bottom inset that the content rests with the footer in sight, also when the content
    // is shorter than the table.
    EdgeInsets base = baseInset();
    double height = bounds().height();
    double content = contentSize().height;
    double restingEnd = std::max(-base.top, content + base.bottom - height);
    // Chosen so that the new resting end is the old one plus 60. With a height of 500 and no
    // insets, content of 1000 adds 60; content of 200 adds 0 + 60 + 500 - 200 = 360, and 200 + 360
    // - 500 is again 60.
    footerInsetAdded_ = restingEnd + threshold + height - content - base.bottom;
    EdgeInsets in = contentInset();
    in.bottom += footerInsetAdded_;
    setContentInset(in);
    refreshTexts();
    announceStart(*this, &RefreshTableViewDelegate::pullingTableViewDidStartLoading, loadMoreBlock);
}

void RefreshTableView::beginRefreshing() {
    startHeaderRefresh(true);
}

void RefreshTableView::takeBackInset(double EdgeInsets::*edge, double& added) {
    // Zero means the run began with the header hidden, or the inset was taken back earlier;
    // subtracting again would eat into the owner's own inset.
    if (added == 0) {
        return;
    }
    EdgeInsets in = contentInset();
    in.*edge -= added;
    added = 0;
    setContentInset(in);
    // Under a finger the content is left where it is, as settling would pull it away from the
    // drag.
    if (!isDragging()) {
        settleContentOffset(clampedOffset(contentOffset()));
    }
}

void RefreshTableView::endRun(RefreshState& state, double EdgeInsets::*edge, double& added) {
    // Makes an end call harmless when nothing runs, so endRefreshing can call both ends, and keeps
    // NoMoreData in place.
    if (state != RefreshState::Refreshing) {
        return;
    }
    state = RefreshState::Idle;
    takeBackInset(edge, added);
    refreshTexts();
}

void RefreshTableView::endHeaderRefreshing() {
    endRun(headerState_, &EdgeInsets::top, headerInsetAdded_);
}

void RefreshTableView::endFooterRefreshing() {
    endRun(footerState_, &EdgeInsets::bottom, footerInsetAdded_);
}

void RefreshTableView::endRefreshing() {
    endHeaderRefreshing();
    endFooterRefreshing();
}

void RefreshTableView::noticeNoMoreData() {
    // Must come first: endRun acts only on Refreshing, so setting NoMoreData before it would leave
    // the footer's inset behind.
    endFooterRefreshing();
    footerState_ = RefreshState::NoMoreData;
    refreshTexts();
}

void RefreshTableView::resetNoMoreData() {
    // A running load is left alone, since making it Idle here would strand its inset.
    if (footerState_ == RefreshState::NoMoreData) {
        footerState_ = RefreshState::Idle;
        refreshTexts();
    }
}

// ---------------------------------------------------------------------------------------------
// Layout

void RefreshTableView::layoutSubviews() {
    TableView::layoutSubviews();
    double width = bounds().width();
    EdgeInsets base = baseInset();
    if (headerView_) {
        headerView_->setFrame({0, -threshold, width, threshold});
        // Raised after the base layout, so that rows do not cover it.
        bringSubviewToFront(headerView_);
    }
    if (footerView_) {
        // Short content puts the footer just below the visible area, not right under the rows:
        // with a height of 500, a top inset of 20 and content of 200 it starts at 480, the bottom
        // edge when the table rests at offset -20.
        double y = std::max(contentSize().height, bounds().height() - base.top - base.bottom);
        footerView_->setFrame({0, y, width, threshold});
        bringSubviewToFront(footerView_);
    }
}

} // namespace kit
