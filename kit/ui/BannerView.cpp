/*
 * Lays pages side by side in a paging scroll view and turns them with a repeating timer.
 * reloadData builds the row and rewinds to the first page; from then on the scroll offset is the
 * source of truth, and currentPage derives the index from it for taps, dots and the next turn. The
 * timer is controlled through startTurning and stopTurning, which reloads, window changes and the
 * drag callbacks call. didCreate must run before pages are loaded or laid out, as both use the
 * scroll view and the dots without a null check.
 */
#include "kit/ui/BannerView.h"

#include "kit/foundation/Timer.h"
#include "kit/foundation/WeakBind.h"
#include "kit/ui/Gestures.h"
#include "kit/ui/PageControl.h"
#include "kit/ui/Window.h"

#include <algorithm>
#include <cmath>

namespace kit {

namespace {

constexpr double kDotsHeight = 20;

} // namespace

BannerView::BannerView(const Rect& frame) : View(frame) {}

BannerView::~BannerView() {
    stopTurning();
}

void BannerView::didCreate() {
    View::didCreate();
    setClipsToBounds(true);
    scrollView_ = create<ScrollView>(bounds());
    scrollView_->pagingEnabled = true;
    scrollView_->showsHorizontalScrollIndicator = false;
    scrollView_->showsVerticalScrollIndicator = false;
    scrollView_->setDelegate(std::static_pointer_cast<ScrollViewDelegate>(sharedAs<BannerView>()));
    scrollView_->addGestureRecognizer(create<TapGestureRecognizer>(
        kit::weakly(sharedAs<BannerView>(), [](BannerView& self, GestureRecognizer&) {
            if (self.didTapPage && self.count_ > 0) {
                self.didTapPage(self.currentPage());
            }
        })));
    addSubview(scrollView_);
    pageControl_ = create<PageControl>(Rect(0, 0, bounds().width(), kDotsHeight));
    pageControl_->setHidesForSinglePage(true);
    pageControl_->userInteractionEnabled = false;
    addSubview(pageControl_);
}

void BannerView::reloadData() {
    // A copy, because removing a page changes the scroll view's own list during the loop.
    const auto old = scrollView_->subviews();
    for (const auto& page : old) {
        page->removeFromSuperview();
    }
    count_ = numberOfPages ? std::max(0L, numberOfPages()) : 0;
    const Size size = bounds().size;
    for (long i = 0; i < count_; ++i) {
        auto page = viewForPage ? viewForPage(i) : nullptr;
        // A missing view becomes a blank page, so the later pages keep the position their index
        // calls for.
        if (!page) {
            page = create<View>();
        }
        page->setFrame(Rect(size.width * static_cast<double>(i), 0, size.width, size.height));
        scrollView_->addSubview(page);
    }
    scrollView_->setContentSize(Size(size.width * static_cast<double>(count_), size.height));
    scrollView_->setContentOffset(Point(0, 0));
    pageControl_->setNumberOfPages(static_cast<int>(count_));
    pageControl_->setCurrentPage(0);
    setNeedsLayout();
    startTurning();
}

long BannerView::currentPage() const {
    const double width = bounds().width();
    if (count_ <= 0 || width <= 0) {
        return 0;
    }
    // Rounds to the nearest page: at width 320, offset 500 gives 1.56, so page 2. The clamp keeps
    // the index in range when the pages are pulled past either end.
    const auto page = static_cast<long>(std::lround(scrollView_->contentOffset().x / width));
    return std::clamp(page, 0L, count_ - 1);
}

bool BannerView::isTurning() const {
    return timer_ && timer_->isValid();
}

void BannerView::layoutSubviews() {
    View::layoutSubviews();
    scrollView_->setFrame(bounds());
    pageControl_->setFrame(
        Rect(0, bounds().height() - kDotsHeight - pageControlLift, bounds().width(), kDotsHeight));
}

void BannerView::didMoveToWindow() {
    View::didMoveToWindow();
    // Off screen nothing turns; shown again, the count starts afresh.
    if (window()) {
        startTurning();
    } else {
        stopTurning();
    }
}

void BannerView::startTurning() {
    // Stopping first leaves at most one timer and gives the page on show a full interval, even
    // when turning was already under way.
    stopTurning();
    if (pageInterval <= 0 || count_ < 2 || !window() || dragging_) {
        return;
    }
    timer_ = Timer::scheduledTimer(
        pageInterval, true, kit::weakly(sharedAs<BannerView>(), [](BannerView& self) { self.turn(); }));
}

void BannerView::stopTurning() {
    if (timer_) {
        timer_->invalidate();
        timer_.reset();
    }
}

void BannerView::turn() {
    if (count_ < 2 || !window()) {
        stopTurning();
        return;
    }
    // With 3 pages, page 2 leads to (2 + 1) % 3 = 0. That wrap passes false as the second argument
    // below, while other turns pass true.
    const long next = (currentPage() + 1) % count_;
    scrollView_->setContentOffset(Point(bounds().width() * static_cast<double>(next), 0), next != 0);
    pageControl_->setCurrentPage(static_cast<int>(next));
}

void BannerView::scrollViewDidScroll(ScrollView&) {
    pageControl_->setCurrentPage(static_cast<int>(currentPage()));
}

void BannerView::scrollViewWillBeginDragging(ScrollView&) {
    dragging_ = true;
    stopTurning();
}

void BannerView::scrollViewDidEndDragging(ScrollView&, bool willDecelerate) {
    // While the pages will still glide, dragging_ stays set, so a reload or window change cannot
    // restart the timer before scrollViewDidEndDecelerating.
    if (!willDecelerate) {
        dragging_ = false;
        startTurning();
    }
}

void BannerView::scrollViewDidEndDecelerating(ScrollView&) {
    dragging_ = false;
    startTurning();
}

} // namespace kit
