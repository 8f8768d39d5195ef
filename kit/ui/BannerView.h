#pragma once
// kit::BannerView: the platform's paged banner. It holds a row of pages as wide as itself and
// turns to the next page by itself every pageInterval seconds (kit clock), from the last back to
// the first, but only while it is in a window: taken off screen it stops, shown again it starts
// afresh. A finger dragging the pages stops the turning until they come to rest. It asks for its
// page count and each page's view through two callbacks (reloadData asks again) and reports a
// tap on a page with the page's index. Page dots sit at its foot, lifted by pageControlLift.
// Main thread only.

#include "kit/ui/ScrollView.h"
#include "kit/ui/View.h"

#include <functional>
#include <memory>

namespace kit {

class PageControl;
class Timer;

class BannerView : public View, public ScrollViewDelegate {
public:
    explicit BannerView(const Rect& frame);
    ~BannerView() override;
    void didCreate() override;

    std::function<long()> numberOfPages;
    std::function<std::shared_ptr<View>(long index)> viewForPage;
    std::function<void(long index)> didTapPage;
    static constexpr double kDefaultInterval = 5;
    // Seconds between turns; 0 or less: the pages only turn by hand.
    double pageInterval = kDefaultInterval;
    // How far the page dots sit above the foot.
    double pageControlLift = 0;

    void reloadData();
    long pageCount() const { return count_; }
    long currentPage() const;
    // Whether the pages are turning by themselves now.
    bool isTurning() const;
    const std::shared_ptr<ScrollView>& scrollView() const { return scrollView_; }
    const std::shared_ptr<PageControl>& pageControl() const { return pageControl_; }

    void layoutSubviews() override;
    void didMoveToWindow() override;
    void scrollViewDidScroll(ScrollView&) override;
    void scrollViewWillBeginDragging(ScrollView&) override;
    void scrollViewDidEndDragging(ScrollView&, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(ScrollView&) override;

private:
    void turn();
    void startTurning();
    void stopTurning();

    std::shared_ptr<ScrollView> scrollView_;
    std::shared_ptr<PageControl> pageControl_;
    std::shared_ptr<Timer> timer_;
    long count_ = 0;
    bool dragging_ = false;
};

} // namespace kit
