#pragma once
// AdView: a paged banner carousel of remote or local pictures that wraps around endlessly,
// advances on a repeating timer, shows a page control and reports taps on a picture. With n
// pictures the scroll view holds n + 2 pages: the last picture before the first and the first
// after the last, so paging past either end jumps to its twin without animation.
// Set the data source (and delegate, settings), then fetchDataSourceAndMakeInterface once.

#include "kit/graphics/Geometry.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/View.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class ImageView;
class PageControl;
class Timer;
} // namespace kit

namespace pellak {

class AdView;

// Every member is optional: an empty answer means the data source does not provide it.
class AdViewDataSource {
public:
    virtual ~AdViewDataSource() = default;
    virtual std::optional<std::vector<std::string>> adViewLocalDataSource() { return std::nullopt; }
    virtual std::optional<std::vector<std::string>> adViewWebDataSource() { return std::nullopt; }
    virtual std::optional<std::vector<std::string>> adViewTextDataSource() { return std::nullopt; }
};

class AdViewDelegate {
public:
    virtual ~AdViewDelegate() = default;
    virtual void adTapView(AdView&, const std::shared_ptr<kit::View>& imageView, long index) = 0;
};

class AdView : public kit::View, public kit::ScrollViewDelegate {
public:
    static constexpr double kDefaultInterval = 2;

    explicit AdView(const kit::Rect& frame);
    ~AdView() override;

    std::weak_ptr<AdViewDataSource> dataSource;
    std::weak_ptr<AdViewDelegate> delegate;
    bool useTimer = true;
    float timeInterval = 2;
    // 0 local picture files, 1 remote pictures, 2 nothing is built.
    int resourceType = 1;
    bool showPageControllerView = true;
    kit::Rect pageControllerViewFrame;
    kit::Rect scrollViewFrame;
    std::optional<std::string> placeholderImageName;

    void fetchDataSourceAndMakeInterface();
    void startTimer();
    void stopTimer();
    void scrollToNextPage();
    void tapImageView(const std::shared_ptr<kit::View>& imageView);
    void pageTurn();

    void scrollViewDidScroll(kit::ScrollView& scrollView) override;
    void scrollViewWillBeginDragging(kit::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(kit::ScrollView& scrollView, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(kit::ScrollView& scrollView) override;

    const std::vector<std::string>& dataArray() const { return dataArray_; }
    const std::vector<std::string>& textArray() const { return textArray_; }
    const std::shared_ptr<kit::ScrollView>& myScrollView() const { return scrollView_; }
    const std::shared_ptr<kit::PageControl>& pageControl() const { return pageControl_; }
    const std::shared_ptr<kit::Timer>& myTimer() const { return timer_; }
    // The page view at a scroll position (0 ... n + 1).
    std::shared_ptr<kit::ImageView> pageAt(std::size_t position) const;

private:
    long positionOf(const kit::ScrollView& scrollView) const;
    void scheduleTimer();

    std::vector<std::string> dataArray_;
    std::vector<std::string> textArray_;
    std::shared_ptr<kit::ScrollView> scrollView_;
    std::shared_ptr<kit::PageControl> pageControl_;
    std::shared_ptr<kit::View> pageStrip_;
    std::shared_ptr<kit::Timer> timer_;
    std::vector<std::shared_ptr<kit::ImageView>> pages_;
};

} // namespace pellak
