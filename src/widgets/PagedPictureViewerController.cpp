/*
 * Shows a list of pictures as pages of one horizontal paging scroll view, where each page is
 * itself a scroll view that loads and zooms its own picture; a subclass adds a caption and a
 * counter. pageIndex_ holds the current page, and imageViews_ has one slot per picture, with
 * detached views handed on to other slots. moveToImageAtIndex sets the page, detaches distant
 * views and loads the neighbours, while the scroll callbacks work the page out again from the
 * content offset. Pages report taps and finished loads through the notification centre. A loaded
 * image is kept in its PictureRecord, which outlives the view showing it. After the number of
 * pictures changes, reloadView has to run before any page is loaded, so that the slots match the
 * source.
 */
#include "widgets/PagedPictureViewerController.h"

#include "widgets/WidgetWindow.h"

#include "CoreLib/Color+XTExtention.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Format.h"
#include "kit/foundation/WeakBind.h"
#include "kit/services/ImageLoader.h"
#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/Gestures.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/PageControl.h"

#include <cmath>

namespace pellak {

namespace {

constexpr const char* kPageErrorImage = "img_loading_none";

// Falls back to plain grey when kBackground does not parse as a colour.
kit::Color viewerGrey() {
    return XTExtention::colorWithString(kit::Value(CheckImgDetailViewController::kBackground))
        .value_or(kit::Color::grayColor());
}

} // namespace

// ---- Page view -----------------------------------------------------------------------------------

void PicturePageView::didCreate() {
    kit::ScrollView::didCreate();
    minimumZoomScale = 1;
    maximumZoomScale = 3;
    showsHorizontalScrollIndicator = false;
    showsVerticalScrollIndicator = false;
    imageView_ = kit::create<kit::ImageView>(bounds());
    imageView_->contentMode = kit::ContentMode::ScaleAspectFit;
    addSubview(imageView_);
    spinner_ = kit::create<kit::ActivityIndicatorView>(kit::ActivityIndicatorViewStyle::WhiteLarge);
    addSubview(spinner_);
    // The page is its own delegate, so its zooming never reaches the viewer's scroll callbacks.
    setDelegate(std::static_pointer_cast<kit::ScrollViewDelegate>(sharedAs<PicturePageView>()));
    auto tap = kit::create<kit::TapGestureRecognizer>([](kit::GestureRecognizer&) {
        // The delayed block captures nothing of the page, so the notification goes out even if the
        // page is gone by then. It names no sender.
        kit::dispatch::after(kTapDelay,
                             [] { kit::NotificationCenter::defaultCenter().post(kPageTapNotification); });
    });
    addGestureRecognizer(tap);
}

void PicturePageView::layoutSubviews() {
    kit::ScrollView::layoutSubviews();
    // While zoomed, the image view's frame carries the zoom; setting it back to the bounds would
    // undo that, so it follows the page size at scale 1 only.
    if (zoomScale() == 1) {
        imageView_->setFrame({0, 0, bounds().width(), bounds().height()});
    }
    spinner_->setCenter({bounds().width() / 2, bounds().height() / 2});
}

std::shared_ptr<kit::View> PicturePageView::viewForZoomingInScrollView(kit::ScrollView&) {
    return imageView_;
}

// Binds the page to a record, or empties it for null. The load of the record before is cancelled
// first. An image already held by the record is shown at once; otherwise the spinner runs until
// the loader's callback. Calling it again with the same record while its image is still loading
// cancels that load and starts another.
void PicturePageView::setRecord(const std::shared_ptr<PictureRecord>& record) {
    record_ = record;
    if (auto running = std::dynamic_pointer_cast<kit::ImageLoad>(load_)) {
        running->cancel();
    }
    load_.reset();
    if (!record) {
        imageView_->setImage(nullptr);
        return;
    }
    if (record->image) {
        spinner_->stopAnimating();
        imageView_->setImage(record->image);
        return;
    }
    imageView_->setImage(nullptr);
    spinner_->startAnimating();
    std::weak_ptr<PicturePageView> weakSelf = sharedAs<PicturePageView>();
    auto load = kit::ImageLoader::shared().load(
        record->url, {.retryFailed = true}, nullptr,
        [weakSelf, record](const kit::ImagePtr& image, const std::optional<kit::Error>&, kit::ImageCacheType,
                           const std::string&) {
            // The callback owns the record, so the result is stored even when the page has been
            // destroyed or given another record, and the next page to show this record needs no
            // load.
            record->image = image;
            record->failed = !image;
            // A reused page may already show another record; without this comparison a late reply
            // would put the wrong picture on it.
            if (auto self = weakSelf.lock(); self && self->record_ == record) {
                self->spinner_->stopAnimating();
                self->imageView_->setImage(image ? image : kit::Image::named(kPageErrorImage));
                self->load_.reset();
            }
            // Posted outside the check above, so listeners hear of each finished load, whether or
            // not a page still shows the record.
            auto info = kit::Dictionary::fromEntries(
                {{"record", kit::Value(std::static_pointer_cast<kit::Object>(record))},
                 {"failed", kit::Value(!image)}});
            kit::NotificationCenter::defaultCenter().post(kPageDidFinishLoadingNotification, nullptr,
                                                          kit::Value(info));
        });
    // The callback may already have run inside load(), before the handle was returned. Storing a
    // finished load then would leave load_ set with nothing left to reset it.
    if (!load->isFinished()) {
        load_ = load;
    }
}

void PicturePageView::prepareForReuse() {
    resetZoom();
}

void PicturePageView::resetZoom() {
    setZoomScale(1);
}

// ---- Viewer --------------------------------------------------------------------------------------

PagedPictureViewerController::PagedPictureViewerController(std::shared_ptr<PictureImageSource> source,
                                                           long index)
    : pageIndex_(index), imageSource_(source ? std::move(source) : std::make_shared<PictureImageSource>()) {}

// Observers are registered here rather than in the constructor because weak_from_this is still
// empty while the object is being constructed.
void PagedPictureViewerController::didCreate() {
    kit::ViewController::didCreate();
    auto& center = kit::NotificationCenter::defaultCenter();
    center.addObserver(weak_from_this(), PicturePageView::kPageTapNotification, nullptr,
                       kit::weakly(sharedAs<PagedPictureViewerController>(),
                                   [](PagedPictureViewerController& self, const kit::Notification& n) {
                                       self.toggleBarsNotification(n);
                                   }));
    center.addObserver(weak_from_this(), PicturePageView::kPageDidFinishLoadingNotification, nullptr,
                       kit::weakly(sharedAs<PagedPictureViewerController>(),
                                   [](PagedPictureViewerController& self, const kit::Notification& n) {
                                       self.imageViewDidFinishLoading(n);
                                   }));
    hidesBottomBarWhenPushed = true;
}

PagedPictureViewerController::~PagedPictureViewerController() {
    if (scrollView_) {
        scrollView_->setDelegate(std::weak_ptr<kit::ScrollViewDelegate>());
    }
    kit::NotificationCenter::defaultCenter().removeObserver(std::weak_ptr<const void>(weak_from_this()));
}

// The sign is tested before the cast, since -1 as size_t would be a huge number. The bound is the
// source's count, not the size of imageViews_, so code that indexes the slots after this check
// relies on the two being equal.
bool PagedPictureViewerController::validIndex(long index) const {
    return index >= 0 && static_cast<std::size_t>(index) < imageSource_->numberOfImages();
}

void PagedPictureViewerController::viewDidLoad() {
    kit::ViewController::viewDidLoad();
    auto root = view();
    root->setBackgroundColor(pageBackground());
    // The scroll view and the title are made only when absent, because a memory warning drops
    // both.
    if (!scrollView_) {
        scrollView_ = kit::create<kit::ScrollView>(root->bounds());
        scrollView_->setDelegate(std::static_pointer_cast<kit::ScrollViewDelegate>(
            std::static_pointer_cast<PagedPictureViewerController>(shared_from_this())));
        scrollView_->autoresizingMask =
            kit::AutoresizingFlexibleWidth | kit::AutoresizingFlexibleHeight |
            kit::AutoresizingFlexibleLeftMargin | kit::AutoresizingFlexibleRightMargin |
            kit::AutoresizingFlexibleTopMargin | kit::AutoresizingFlexibleBottomMargin;
        scrollView_->pagingEnabled = true;
        scrollView_->showsHorizontalScrollIndicator = false;
        scrollView_->showsVerticalScrollIndicator = false;
        scrollView_->setClipsToBounds(true);
        scrollView_->alwaysBounceHorizontal = true;
        scrollView_->setBackgroundColor(pageBackground());
        root->addSubview(scrollView_);
    }
    if (!titleView_) {
        // The label starts just below the visible area; setupScrollViewContentSize, reached
        // through reloadView, gives it its 40-point strip at the bottom.
        titleView_ =
            kit::create<kit::Label>(kit::Rect(0, root->frame().size.height, root->frame().size.width, 1));
        root->addSubview(titleView_);
    }
    reloadView();
}

// Rebuilds what depends on the number of pictures: the page control, the slots and the content
// size. The page control is made once and then updated. It loads no page, so callers follow it
// with a move or a load.
void PagedPictureViewerController::reloadView() {
    const auto screen = widgets::screenSize();
    const long count = static_cast<long>(imageSource_->numberOfImages());
    if (!pageControl_) {
        pageControl_ = kit::create<kit::PageControl>(kit::Rect(0, screen.height - 85, screen.width, 10));
        pageControl_->currentPageIndicatorTintColor =
            XTExtention::colorWithString(kit::Value("#5ed2e9")).value_or(kit::Color::whiteColor());
        pageControl_->pageIndicatorTintColor =
            XTExtention::colorWithString(kit::Value("#e4e4e4")).value_or(kit::Color::grayColor());
        view()->addSubview(pageControl_);
    }
    pageControl_->setHidden(pageControlAlwaysHidden() || count < 2);
    pageControl_->setNumberOfPages(static_cast<int>(count));
    pageControl_->setCurrentPage(static_cast<int>(pageIndex_));
    for (const auto& page : imageViews_) {
        if (page) {
            page->removeFromSuperview();
        }
    }
    // Every slot starts empty and the vector gets exactly one per picture, which keeps validIndex
    // usable as a bounds check for it.
    imageViews_.assign(static_cast<std::size_t>(count), nullptr);
    setupScrollViewContentSize();
}

void PagedPictureViewerController::viewWillAppear(bool animated) {
    kit::ViewController::viewWillAppear(animated);
    // The content size comes before the move, so that the offset of the current page lies within
    // the content.
    setupScrollViewContentSize();
    moveToImageAtIndex(pageIndex_, false);
}

// Frees the page views, the scroll view and the title. With scrollView_ null, the methods that
// move, load or lay out pages return early, so the emptied imageViews_ is not indexed.
void PagedPictureViewerController::didReceiveMemoryWarning() {
    imageViews_.clear();
    if (scrollView_) {
        scrollView_->setDelegate(std::weak_ptr<kit::ScrollViewDelegate>());
        scrollView_->removeFromSuperview();
    }
    scrollView_.reset();
    if (titleView_) {
        titleView_->removeFromSuperview();
    }
    titleView_.reset();
}

void PagedPictureViewerController::setupScrollViewContentSize() {
    if (!scrollView_) {
        return;
    }
    const auto bounds = view()->bounds();
    const kit::Size size{bounds.width() * static_cast<double>(imageSource_->numberOfImages()),
                         bounds.height()};
    if (scrollView_->contentSize() != size) {
        scrollView_->setContentSize(size);
    }
    if (titleView_) {
        titleView_->setFrame({0, bounds.height() - 40, bounds.width(), 40});
    }
}

// Returns the page nearest the middle of the view. With a width of 320, offset 159 gives
// floor(-0.003) + 1 = 0 and offset 160 gives floor(0) + 1 = 1, so the page changes at the halfway
// point. Pulled past the left edge, offset -200 gives floor(-1.125) + 1 = -1, so callers must
// check or clamp the result.
long PagedPictureViewerController::centerImageIndex() const {
    if (!scrollView_) {
        return 0;
    }
    const double w = scrollView_->frame().size.width;
    if (w <= 0) {
        return 0;
    }
    return static_cast<long>(std::floor((scrollView_->contentOffset().x - 0.5 * w) / w)) + 1;
}

void PagedPictureViewerController::setViewState() {
    const long count = static_cast<long>(imageSource_->numberOfImages());
    setTitle(count < 2 ? std::string() : kit::format("%i of %i", pageIndex_ + 1, count));
    if (titleView_) {
        // pageIndex_ is -1 after the only picture is deleted; the clamp keeps the cast from
        // turning that into a huge index.
        auto record = imageSource_->objectAtIndex(static_cast<std::size_t>(std::max<long>(pageIndex_, 0)));
        titleView_->setText(record ? record->title : std::nullopt);
    }
}

// Pages before the current one are shifted left by kPageGap and pages after it right, so a gap
// shows on both sides of it. With a width of 320 and page 1 current, page 2 starts at 640 +
// kPageGap. The result depends on pageIndex_, which must be set first.
kit::Rect PagedPictureViewerController::pageFrame(long page, double width, double height) const {
    const double offset = page < pageIndex_ ? -kPageGap : page > pageIndex_ ? kPageGap : 0;
    return {static_cast<double>(page) * width + offset, 0, width, height};
}

// Makes `index` the current page; an invalid index, or no scroll view, changes nothing. pageIndex_
// is set first because the title and pageFrame read it. Distant views are detached before the
// three loads, so that those loads can reuse them.
void PagedPictureViewerController::moveToImageAtIndex(long index, bool animated) {
    if (!validIndex(index) || !scrollView_) {
        return;
    }
    pageIndex_ = index;
    setViewState();
    enqueueImageViewAtIndex(index);
    loadScrollViewWithPage(index - 1);
    loadScrollViewWithPage(index);
    loadScrollViewWithPage(index + 1);
    scrollView_->setContentOffset({static_cast<double>(index) * scrollView_->frame().size.width, 0},
                                  animated);
    if (auto record = imageSource_->objectAtIndex(static_cast<std::size_t>(index));
        record && record->failed) {
        setBarsHidden(true, false);
    }
    // A neighbour left zoomed in would still be zoomed when swiped back to; pages further away
    // were reset when they were detached.
    for (long neighbour : {index + 1, index - 1}) {
        if (validIndex(neighbour) && imageViews_[static_cast<std::size_t>(neighbour)]) {
            imageViews_[static_cast<std::size_t>(neighbour)]->resetZoom();
        }
    }
}

// Detaches the views more than one page away from `index` but leaves them in their slots. Having
// no superview is what marks a view as free for dequeueImageView.
void PagedPictureViewerController::enqueueImageViewAtIndex(long index) {
    for (std::size_t i = 0; i < imageViews_.size(); ++i) {
        const auto& page = imageViews_[i];
        if (!page) {
            continue;
        }
        const long position = static_cast<long>(i);
        if (position < index - 1 || position > index + 1) {
            page->prepareForReuse();
            page->removeFromSuperview();
        } else {
            page->tag = 0;
        }
    }
}

std::shared_ptr<PicturePageView> PagedPictureViewerController::dequeueImageView() {
    for (std::size_t i = 0; i < imageViews_.size(); ++i) {
        const auto& page = imageViews_[i];
        if (page && !page->superview()) {
            // The tag tells the caller which slot the view came from, so it can be moved out of
            // there.
            page->tag = static_cast<int>(i);
            return page;
        }
    }
    return nullptr;
}

// Fills the page's slot, in order of preference with the view already there, a detached one or a
// new one, then gives it its record, attaches it and places it. The record is set on every call,
// so a picture still loading starts its load again.
void PagedPictureViewerController::loadScrollViewWithPage(long page) {
    if (!validIndex(page) || !scrollView_) {
        return;
    }
    const auto slot = static_cast<std::size_t>(page);
    if (!imageViews_[slot]) {
        if (auto free = dequeueImageView()) {
            // Swapping moves the view and leaves the empty pointer in its old slot, so no view
            // sits in two slots. With views in slots 1 to 3 and a move to page 3, slot 1 is
            // detached; loading page 4 takes that view, and slot 1 becomes empty.
            std::swap(imageViews_[slot], imageViews_[static_cast<std::size_t>(free->tag)]);
        }
    }
    const auto bounds = scrollView_->bounds();
    if (!imageViews_[slot]) {
        auto made = kit::create<PicturePageView>(kit::Rect(0, 0, bounds.width(), bounds.height()));
        made->setBackgroundColor(pageBackground());
        imageViews_[slot] = made;
    }
    auto& pageView = imageViews_[slot];
    pageView->setRecord(imageSource_->objectAtIndex(slot));
    if (!pageView->superview()) {
        pageView->setBackgroundColor(pageBackground());
        scrollView_->addSubview(pageView);
    }
    const auto frame = scrollView_->frame();
    pageView->setFrame(pageFrame(page, frame.size.width, frame.size.height));
}

// Lays out the pages around the one nearest the middle, from one before to two after, loading
// those missing or detached. The gaps are measured from that page, taken from the offset, not from
// pageIndex_. Only pages whose frame differs are animated, so repeated calls during a scroll cost
// little.
void PagedPictureViewerController::layoutScrollViewSubviews() {
    if (!scrollView_) {
        return;
    }
    const long center = centerImageIndex();
    const auto bounds = scrollView_->bounds();
    for (long index = center - 1; index <= center + 2; ++index) {
        if (!validIndex(index)) {
            continue;
        }
        const double offset = index < center ? -kPageGap : index > center ? kPageGap : 0;
        const kit::Rect target{static_cast<double>(index) * bounds.width() + offset, 0, bounds.width(),
                               bounds.height()};
        const auto slot = static_cast<std::size_t>(index);
        if (!imageViews_[slot] || !imageViews_[slot]->superview()) {
            loadScrollViewWithPage(index);
        }
        auto page = imageViews_[slot];
        if (page && page->frame() != target) {
            kit::View::animate(0.1, [page, target] { page->setFrame(target); });
        }
    }
}

void PagedPictureViewerController::reloadCurrentImage() {
    loadScrollViewWithPage(pageIndex_);
}

// When the last page is current, the index steps back before the removal: with three pictures and
// page 2 current it becomes 1, the last valid index of the remaining two. Deleting the only
// picture leaves -1, which the load and the move below both ignore. reloadView must come before
// them, as it resizes the slots.
void PagedPictureViewerController::deleteItemAtIndex(long index) {
    const long count = static_cast<long>(imageSource_->numberOfImages());
    if (pageIndex_ == count - 1) {
        --pageIndex_;
    }
    imageSource_->removeObjectAtIndex(static_cast<std::size_t>(std::max<long>(index, 0)));
    reloadView();
    reloadCurrentImage();
    moveToImageAtIndex(pageIndex_, true);
}

// Both arguments are ignored: any call leads to dismiisCurrent. That is the path of a tap on a
// page and of a move to a picture whose load has failed.
void PagedPictureViewerController::setBarsHidden(bool, bool) {
    dismiisCurrent();
}

void PagedPictureViewerController::toggleBarsNotification(const kit::Notification&) {
    setBarsHidden(true, true);
}

void PagedPictureViewerController::imageViewDidFinishLoading(const kit::Notification& notification) {
    const auto record = notification.userInfo["record"].objectAs<PictureRecord>();
    // The notification arrives for any page's record, neighbours included, so the title is
    // refreshed only when the record is the very object on display. The clamp covers the -1 of a
    // pull past the first page.
    if (record && record == imageSource_->objectAtIndex(
                                static_cast<std::size_t>(std::max<long>(centerImageIndex(), 0)))) {
        setViewState();
    }
}

void PagedPictureViewerController::scrollViewDidScroll(kit::ScrollView& scrollView) {
    if (&scrollView != scrollView_.get()) {
        return;
    }
    const long c = centerImageIndex();
    // Acts once per page change, not on each scroll step, and not while rotating_ is set. Here
    // only the index, the page control and the title follow the scroll; the neighbours' records
    // are loaded later.
    if (validIndex(c) && c != pageIndex_ && !rotating_) {
        pageIndex_ = c;
        if (pageControl_) {
            pageControl_->setCurrentPage(static_cast<int>(c));
        }
        setViewState();
        // While the finger is down the frames are left alone; scrollViewWillBeginDecelerating lays
        // them out once it lifts and the scroll runs on.
        if (!scrollView.isTracking()) {
            layoutScrollViewSubviews();
        }
    }
}

void PagedPictureViewerController::scrollViewDidEndDecelerating(kit::ScrollView& scrollView) {
    if (&scrollView != scrollView_.get()) {
        return;
    }
    const long c = centerImageIndex();
    if (validIndex(c)) {
        // The scroll has settled, so this loads the neighbours of the new page and detaches
        // distant views. scrollToNewPage runs afterwards and finds pageIndex_ already updated.
        moveToImageAtIndex(c, true);
        scrollToNewPage();
    }
}

void PagedPictureViewerController::scrollViewWillBeginDecelerating(kit::ScrollView& scrollView) {
    if (&scrollView == scrollView_.get()) {
        layoutScrollViewSubviews();
    }
}

// ---- With caption --------------------------------------------------------------------------------

CheckImgDetailViewController::CheckImgDetailViewController(std::shared_ptr<PictureImageSource> source,
                                                           std::optional<std::string> caption, long index)
    : PagedPictureViewerController(std::move(source), index), content(std::move(caption)) {}

kit::Color CheckImgDetailViewController::pageBackground() const {
    return viewerGrey();
}

void CheckImgDetailViewController::viewDidLoad() {
    PagedPictureViewerController::viewDidLoad();
}

void CheckImgDetailViewController::viewWillAppear(bool animated) {
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(false, false);
    }
    PagedPictureViewerController::viewWillAppear(animated);
}

// Adds the caption and the counter to the base's rebuild. The counter is created without text and
// only moveToImageAtIndex writes it, so a move has to follow each run.
void CheckImgDetailViewController::reloadView() {
    PagedPictureViewerController::reloadView();
    const auto screen = widgets::screenSize();
    // A later run (after a deletion) replaces the two labels rather than stacking more.
    if (captionLabel_) {
        captionLabel_->removeFromSuperview();
    }
    if (counterLabel_) {
        counterLabel_->removeFromSuperview();
    }
    captionLabel_ = kit::create<kit::Label>(kit::Rect(10, screen.height - 85, screen.width - 100, 20));
    captionLabel_->setText(content);
    captionLabel_->setTextColor(kit::Color::whiteColor());
    view()->addSubview(captionLabel_);
    counterLabel_ = kit::create<kit::Label>(kit::Rect(screen.width - 30, screen.height - 85, 80, 20));
    counterLabel_->setTextColor(kit::Color::whiteColor());
    view()->addSubview(counterLabel_);
    // countLabel is a weak reference to the counter and must be pointed at the new label each
    // time, or moveToImageAtIndex would have no label on display to write to.
    countLabel = counterLabel_;
}

void CheckImgDetailViewController::moveToImageAtIndex(long index, bool animated) {
    // The base ignores an invalid index without telling the caller, so it is checked here too;
    // otherwise index -1 would put a 0 in the counter.
    if (!validIndex(index)) {
        return;
    }
    PagedPictureViewerController::moveToImageAtIndex(index, animated);
    if (auto label = countLabel.lock()) {
        // Positions are counted from 1 for display: index 0 of five pictures passes 1 and 5 to the
        // format.
        label->setText(
            kit::format(kCounterFormat, index + 1, static_cast<long>(imageSource()->numberOfImages())));
    }
}

} // namespace pellak
