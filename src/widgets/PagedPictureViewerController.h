#pragma once
// The full-screen, horizontally paged picture viewer. It pages through an image source, keeps
// page views only for the current picture and its neighbours and recycles the rest, lets each page
// zoom, and hands single taps to the dismiisCurrent hook that subclasses use to close it.
// Neighbouring pages stand 30 points apart from the current one while it is dragged.
//  - PagedPictureViewerController: white, with a page control for two or more pictures.
//  - CheckImgDetailViewController: grey "#7B7D7C", with a caption and a "%ld/%ld" counter.

#include "kit/foundation/NotificationCenter.h"
#include "kit/graphics/Image.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/ViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class ActivityIndicatorView;
class ImageView;
class Label;
class PageControl;
} // namespace kit

namespace pellak {

// One picture of the viewer: its address, a title, the picture once loaded, and whether loading
// failed.
class PictureRecord : public kit::Object {
public:
    PictureRecord(std::string url, std::optional<std::string> title = std::nullopt)
        : url(std::move(url)), title(std::move(title)) {}
    std::string url;
    std::optional<std::string> title;
    kit::ImagePtr image;
    bool failed = false;
};

// The viewer's ordered pictures.
class PictureImageSource {
public:
    explicit PictureImageSource(std::vector<std::shared_ptr<PictureRecord>> records = {})
        : records_(std::move(records)) {}
    std::size_t numberOfImages() const { return records_.size(); }
    std::shared_ptr<PictureRecord> objectAtIndex(std::size_t index) const {
        return index < records_.size() ? records_[index] : nullptr;
    }
    // Out-of-range indexes are ignored.
    void removeObjectAtIndex(std::size_t index) {
        if (index < records_.size()) {
            records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(index));
        }
    }

private:
    std::vector<std::shared_ptr<PictureRecord>> records_;
};

// One page: shows its record's picture, or loads it with a spinner (an error picture on failure);
// zooms inside itself. A single tap posts kPageTapNotification 0.2 s later; a finished load posts
// kPageDidFinishLoadingNotification with {"record", "failed"}.
class PicturePageView : public kit::ScrollView, public kit::ScrollViewDelegate {
public:
    static constexpr const char* kPageTapNotification = "PicturePageViewTapNotification";
    static constexpr const char* kPageDidFinishLoadingNotification =
        "PicturePageViewDidFinishLoadingNotification";
    static constexpr double kTapDelay = 0.2;

    using kit::ScrollView::ScrollView;
    void didCreate() override;

    void setRecord(const std::shared_ptr<PictureRecord>& record);
    const std::shared_ptr<PictureRecord>& record() const { return record_; }
    void prepareForReuse();
    void resetZoom();
    const std::shared_ptr<kit::ImageView>& imageView() const { return imageView_; }
    std::shared_ptr<kit::View> viewForZoomingInScrollView(kit::ScrollView&) override;
    void layoutSubviews() override;

private:
    std::shared_ptr<PictureRecord> record_;
    std::shared_ptr<kit::ImageView> imageView_;
    std::shared_ptr<kit::ActivityIndicatorView> spinner_;
    std::shared_ptr<kit::Object> load_;
};

class PagedPictureViewerController : public kit::ViewController, public kit::ScrollViewDelegate {
public:
    static constexpr double kPageGap = 30;

    PagedPictureViewerController(std::shared_ptr<PictureImageSource> source, long index);
    ~PagedPictureViewerController() override;
    void didCreate() override;

    const std::shared_ptr<PictureImageSource>& imageSource() const { return imageSource_; }
    // One slot per picture: a page view or nothing.
    const std::vector<std::shared_ptr<PicturePageView>>& imageViews() const { return imageViews_; }
    const std::shared_ptr<kit::ScrollView>& scrollView() const { return scrollView_; }
    const std::shared_ptr<kit::PageControl>& pageControl() const { return pageControl_; }
    const std::shared_ptr<kit::Label>& titleView() const { return titleView_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void didReceiveMemoryWarning() override;

    virtual void reloadView();
    long currentImageIndex() const { return pageIndex_; }
    long centerImageIndex() const;
    void setViewState();
    void deleteItemAtIndex(long index);
    virtual void moveToImageAtIndex(long index, bool animated);
    void layoutScrollViewSubviews();
    void setupScrollViewContentSize();
    void enqueueImageViewAtIndex(long index);
    std::shared_ptr<PicturePageView> dequeueImageView();
    void loadScrollViewWithPage(long page);
    void reloadCurrentImage();
    void setBarsHidden(bool hidden, bool animated);
    void toggleBarsNotification(const kit::Notification& notification);
    void imageViewDidFinishLoading(const kit::Notification& notification);

    // Hooks for subclasses.
    virtual void dismiisCurrent() {}
    virtual void scrollToNewPage() {}
    virtual void downLoadImageFinish() {}

    void scrollViewDidScroll(kit::ScrollView& scrollView) override;
    void scrollViewDidEndDecelerating(kit::ScrollView& scrollView) override;
    void scrollViewWillBeginDecelerating(kit::ScrollView& scrollView) override;

protected:
    virtual kit::Color pageBackground() const { return kit::Color::whiteColor(); }
    virtual bool pageControlAlwaysHidden() const { return false; }
    bool validIndex(long index) const;
    long pageIndex_ = 0;

private:
    kit::Rect pageFrame(long page, double width, double height) const;

    std::shared_ptr<PictureImageSource> imageSource_;
    std::vector<std::shared_ptr<PicturePageView>> imageViews_;
    std::shared_ptr<kit::ScrollView> scrollView_;
    std::shared_ptr<kit::PageControl> pageControl_;
    std::shared_ptr<kit::Label> titleView_;
    bool rotating_ = false;
};

class CheckImgDetailViewController : public PagedPictureViewerController {
public:
    static constexpr const char* kBackground = "#7B7D7C";
    static constexpr const char* kCounterFormat = "%ld/%ld";

    CheckImgDetailViewController(std::shared_ptr<PictureImageSource> source,
                                 std::optional<std::string> content, long index = 0);

    std::optional<std::string> content;
    std::weak_ptr<kit::Label> countLabel;
    const std::shared_ptr<kit::Label>& captionLabel() const { return captionLabel_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void reloadView() override;
    void moveToImageAtIndex(long index, bool animated) override;

protected:
    kit::Color pageBackground() const override;
    bool pageControlAlwaysHidden() const override { return true; }

private:
    std::shared_ptr<kit::Label> captionLabel_;
    std::shared_ptr<kit::Label> counterLabel_;
};

} // namespace pellak
