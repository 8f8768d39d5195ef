/*
 * Builds the carousel's scrolling pages and page control from the data source and keeps the two in
 * step. fetchDataSourceAndMakeInterface lays out the pages and ends by starting the timer. From
 * then on the timer, a drag or the page control moves the scroll offset, and scrollViewDidScroll
 * copies the position back to the page control. Scroll positions count from the leading twin, so
 * the picture with index i sits at position i + 1.
 */
#include "widgets/AdView.h"

#include "widgets/ImageView+WebCache.h"

#include "kit/foundation/Timer.h"
#include "kit/foundation/WeakBind.h"
#include "kit/ui/Gestures.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/PageControl.h"

#include <cmath>

namespace pellak {

AdView::AdView(const kit::Rect& frame) : kit::View(frame) {
    const double w = frame.size.width;
    const double h = frame.size.height;
    setBackgroundColor(kit::Color::whiteColor());
    // For a frame 320 wide and 150 high the page control gets x 100, y 130, width 120 and height
    // 20. Both frames are public and can be changed before the interface is built.
    pageControllerViewFrame = {(w - 120) / 2, h - 20, 120, 20};
    scrollViewFrame = {0, 0, w, h};
}

AdView::~AdView() {
    if (timer_) {
        timer_->invalidate();
    }
}

std::shared_ptr<kit::ImageView> AdView::pageAt(std::size_t position) const {
    return position < pages_.size() ? pages_[position] : nullptr;
}

void AdView::fetchDataSourceAndMakeInterface() {
    // Cleared before the checks, so each early return leaves no pictures and builds no views.
    dataArray_.clear();
    if (resourceType != 0 && resourceType != 1) {
        return;
    }
    auto source = dataSource.lock();
    if (!source) {
        return;
    }
    auto list = resourceType == 0 ? source->adViewLocalDataSource() : source->adViewWebDataSource();
    if (!list || list->empty()) {
        return;
    }
    dataArray_ = *list;
    if (resourceType == 1) {
        if (auto texts = source->adViewTextDataSource(); texts && !texts->empty()) {
            textArray_ = *texts;
        }
    }

    const double w = scrollViewFrame.size.width;
    const double h = scrollViewFrame.size.height;
    const std::size_t n = dataArray_.size();
    scrollView_ = kit::create<kit::ScrollView>(kit::Rect(0, 0, w, h));
    scrollView_->setBackgroundColor(kit::Color(0.937, 0.937, 0.957, 1));
    scrollView_->pagingEnabled = true;
    scrollView_->showsHorizontalScrollIndicator = false;
    scrollView_->showsVerticalScrollIndicator = false;
    scrollView_->setDelegate(std::static_pointer_cast<kit::ScrollViewDelegate>(sharedAs<AdView>()));
    addSubview(scrollView_);

    pages_.clear();
    // With pictures A, B and C the loop makes five pages: C, A, B, C, A.
    for (std::size_t position = 0; position < n + 2; ++position) {
        const std::string& item = position == 0       ? dataArray_.back()
                                  : position == n + 1 ? dataArray_.front()
                                                      : dataArray_[position - 1];
        auto page = kit::create<kit::ImageView>(kit::Rect(static_cast<double>(position) * w, 0, w, h));
        if (resourceType == 1) {
            // Centred until the picture arrives; a failed load leaves it so.
            page->contentMode = kit::ContentMode::Center;
            WebCache::setImageWithURL(page, item, nullptr, {}, nullptr,
                                      kit::weakly(page, [](kit::ImageView& target, const kit::ImagePtr& image,
                                                           const std::optional<kit::Error>& error,
                                                           kit::ImageCacheType, const std::string&) {
                                          if (image && !error) {
                                              target.contentMode = kit::ContentMode::ScaleToFill;
                                          }
                                      }));
        } else {
            page->setImage(kit::Image::fromFile(item));
        }
        if (position >= 1 && position <= n) {
            page->userInteractionEnabled = true;
            // The page owns its recogniser, so the handler holds the page weakly to avoid a cycle.
            page->addGestureRecognizer(kit::create<kit::TapGestureRecognizer>(kit::weakly(
                sharedAs<AdView>(),
                [weakPage = std::weak_ptr<kit::ImageView>(page)](AdView& self, kit::GestureRecognizer&) {
                    if (auto target = weakPage.lock()) {
                        self.tapImageView(target);
                    }
                })));
        }
        scrollView_->addSubview(page);
        pages_.push_back(page);
    }
    scrollView_->setContentSize({w * static_cast<double>(n + 2), h});
    // Position 0 is a twin, so the carousel opens one page width in, on the first picture.
    scrollView_->setContentOffset({w, 0});

    const auto size = frame().size;
    pageStrip_ = kit::create<kit::View>(
        kit::Rect(0, size.height - 20, size.width, pageControllerViewFrame.size.height));
    pageStrip_->setBackgroundColor(kit::Color::clearColor());
    pageControl_ = kit::create<kit::PageControl>(kit::Rect(pageControllerViewFrame.origin.x, 0,
                                                           pageControllerViewFrame.size.width,
                                                           pageControllerViewFrame.size.height));
    pageControl_->setNumberOfPages(static_cast<int>(n));
    pageControl_->setCurrentPage(0);
    pageControl_->currentPageIndicatorTintColor = kit::Color(0.2089, 0.7867, 0.0622, 1);
    pageControl_->pageIndicatorTintColor = kit::Color::grayColor();
    pageControl_->addTarget(
        kit::ControlEventValueChanged,
        kit::weakly(sharedAs<AdView>(), [](AdView& self, kit::Control&) { self.pageTurn(); }));
    pageStrip_->addSubview(pageControl_);
    addSubview(pageStrip_);
    pageStrip_->setHidden(!showPageControllerView);
    startTimer();
}

void AdView::scheduleTimer() {
    const double interval = timeInterval <= 0 ? kDefaultInterval : static_cast<double>(timeInterval);
    // This replaces timer_ without stopping it, so callers first make sure that no timer is
    // running.
    timer_ = kit::Timer::scheduledTimer(
        interval, true, kit::weakly(sharedAs<AdView>(), [](AdView& self) { self.scrollToNextPage(); }));
}

void AdView::startTimer() {
    if (useTimer && !timer_) {
        scheduleTimer();
    }
}

void AdView::stopTimer() {
    if (timer_) {
        timer_->invalidate();
        timer_.reset();
    }
}

long AdView::positionOf(const kit::ScrollView& scrollView) const {
    const double w = scrollView.bounds().width();
    if (w <= 0) {
        return 0;
    }
    // Rounds to the nearest page: at width 320 an offset of 470 gives 1, 480 gives 2 and 0 gives
    // 0.
    return static_cast<long>(std::floor((scrollView.contentOffset().x - w / 2) / w)) + 1;
}

void AdView::scrollToNextPage() {
    if (!scrollView_ || !pageControl_) {
        return;
    }
    const double w = scrollView_->bounds().width();
    // Read before the offset moves, since scrollViewDidScroll changes the current page. With three
    // pictures, page 0 goes to position 2, while page 2 goes to position 4, the twin, and then at
    // once to position 1.
    const int current = pageControl_->currentPage();
    scrollView_->setContentOffset({w * (current + 2), 0});
    if (current + 1 == static_cast<int>(dataArray_.size())) {
        scrollView_->setContentOffset({w, 0});
    }
}

void AdView::scrollViewDidScroll(kit::ScrollView& scrollView) {
    // The scroll view gets its delegate before the page control exists, so the first offset may
    // bring a call too early.
    if (!pageControl_) {
        return;
    }
    // The page control keeps the page within its range at the twin positions. (The shown
    // picture's text would go to a caption label, which the carousel never makes.)
    pageControl_->setCurrentPage(static_cast<int>(positionOf(scrollView) - 1));
}

void AdView::scrollViewDidEndDecelerating(kit::ScrollView& scrollView) {
    if (!pageControl_) {
        return;
    }
    const double w = scrollView.bounds().width();
    const long p = positionOf(scrollView);
    const long n = static_cast<long>(dataArray_.size());
    // With three pictures, position 0 moves to position 3 and page 2, and position 4 moves to
    // position 1 and page 0; the positions between need no jump.
    if (p <= 0) {
        scrollView.setContentOffset({w * static_cast<double>(n), 0});
        pageControl_->setCurrentPage(static_cast<int>(n - 1));
    } else if (p >= n + 1) {
        scrollView.setContentOffset({w, 0});
        pageControl_->setCurrentPage(0);
    } else {
        pageControl_->setCurrentPage(static_cast<int>(p - 1));
    }
}

void AdView::scrollViewWillBeginDragging(kit::ScrollView&) {
    if (timer_) {
        // The timer is stopped but timer_ is kept, so startTimer does nothing during the drag;
        // scrollViewDidEndDragging makes the next timer.
        timer_->invalidate();
    }
}

void AdView::scrollViewDidEndDragging(kit::ScrollView&, bool) {
    if (useTimer) {
        if (timer_) {
            timer_->invalidate();
        }
        scheduleTimer();
    }
}

// The recogniser takes exactly one touch.
void AdView::tapImageView(const std::shared_ptr<kit::View>& imageView) {
    auto target = delegate.lock();
    if (target && pageControl_) {
        // The index counts pictures from 0, not scroll positions, so the twins do not shift it.
        target->adTapView(*this, imageView, pageControl_->currentPage());
    }
}

void AdView::pageTurn() {
    if (scrollView_ && pageControl_) {
        scrollView_->setContentOffset({(pageControl_->currentPage() + 1) * scrollView_->bounds().width(), 0});
    }
    // Choosing a page by hand ends automatic paging until startTimer is called or a drag ends,
    // with useTimer set.
    stopTimer();
}

} // namespace pellak
