/*
 * Pages through a list of photos between a top bar and an optional foot strip. The constructor
 * turns the elements into picture records for the inherited pager, while photoArray keeps the
 * originals for the count in the title and for saving. viewDidLoad builds the bars, so isFootNav,
 * isSaveButton and isRightButton have to be set before it runs. After that the pager drives the
 * class through overrides: the end of a scroll renews the title, and dismiisCurrent moves the bars
 * out or in.
 */
#include "widgets/YYSelfieDetailListViewController.h"

#include "widgets/ImageView+WebCache.h"
#include "widgets/MyMBProgressHUD.h"

#include "CoreLib/ViewController+HUD.h"
#include "Entity/PhotoEntity.h"
#include "kit/foundation/Format.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/services/PhotoLibrary.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "util/PellakUitlCommon.h"

#include <algorithm>

namespace pellak {

namespace {

const kit::Color kBarColor(0, 0, 0, 0.6);

kit::Color markGreen() {
    return kit::Color(97.0 / 255, 177.0 / 255, 31.0 / 255, 1);
}

std::shared_ptr<kit::Label> stripLabel(const kit::Rect& frame, double fontSize, const kit::Color& color) {
    auto label = kit::create<kit::Label>(frame);
    label->setTextColor(color);
    label->setFont(kit::Font::systemFont(fontSize));
    return label;
}

// Makes one record per element in the same order, null ones included, so that a page index is also
// an index into photoArray. The constructor can still read photos here, because the base class is
// initialised before the member the vector is moved into.
std::shared_ptr<PictureImageSource> sourceFor(const std::vector<SelfiePhoto>& photos) {
    std::vector<std::shared_ptr<PictureRecord>> records;
    records.reserve(photos.size());
    for (const auto& photo : photos) {
        records.push_back(YYSelfieDetailListViewController::photoAtIndex(photo));
    }
    return std::make_shared<PictureImageSource>(std::move(records));
}

// The escaped address of an element that has one.
std::optional<std::string> addressOf(const SelfiePhoto& photo) {
    if (const auto* entity = std::get_if<std::shared_ptr<PhotoEntity>>(&photo)) {
        // get_if only tells that the element is a photo record; the shared_ptr inside may still be
        // null, and then counts as having no address.
        return *entity ? PellakUitlCommon::nilURL((*entity)->imgPath) : std::nullopt;
    }
    if (const auto* text = std::get_if<std::string>(&photo)) {
        return PellakUitlCommon::nilURL(*text);
    }
    return std::nullopt;
}

} // namespace

// ---- Information strip ---------------------------------------------------------------------------

void YYSelfieDetailInfoView::didCreate() {
    kit::View::didCreate();
    setBackgroundColor(kBarColor);
    headTempView = kit::create<kit::ImageView>(kit::Rect(12, 12, 40, 40));
    headTempView->setBackgroundColor(kit::Color::clearColor());
    headTempView->setImage(kit::Image::named(kHeadFrameImage));
    headTempView->userInteractionEnabled = true;
    headView = kit::create<kit::ImageView>(kit::Rect(3, 3, 34, 34));
    headView->setBackgroundColor(kit::Color::clearColor());
    // Half of the 34 side, 17, makes the picture a circle, which takes effect on the image through
    // the clipping below.
    headView->layer.cornerRadius = headView->frame().size.width / 2;
    headView->setClipsToBounds(true);
    userRoleView = kit::create<kit::ImageView>(kit::Rect(0, 24, 16, 16));
    headTempView->addSubview(headView);
    headTempView->addSubview(userRoleView);
    addSubview(headTempView);

    nameLabel = stripLabel({62, 17, 70, 15}, 13, kit::Color::whiteColor());
    markCountLabel = stripLabel({62, 36, 100, 11}, 10, kit::Color::whiteColor());
    markLabel = stripLabel({142, 17, 100, 15}, 13, markGreen());
    rankLabel = stripLabel({142, 36, 100, 15}, 11, kit::Color::whiteColor());
    for (const auto& label : {nameLabel, markCountLabel, markLabel, rankLabel}) {
        addSubview(label);
    }

    shareButton = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(0, 0, 66, 20));
    // The centre is placed from the right edge: in a strip 320 wide the button spans 243 to 309,
    // just clear of markLabel and rankLabel, which end at 242. The 30 is the middle of the 60-high
    // strip.
    shareButton->setCenter({bounds().width() - 44, 30});
    shareButton->setTitle(std::string(kShareTitle));
    shareButton->setTitleColor(kit::Color::whiteColor());
    shareButton->titleLabel()->setFont(kit::Font::systemFont(10));
    shareButton->setBackgroundImage(kit::Image::imageWithColor(markGreen(), {66, 20}));
    shareButton->layer.cornerRadius = 3;
    shareButton->setClipsToBounds(true);
    shareButton->addTarget(
        kit::ControlEventTouchUpInside,
        kit::weakly(sharedAs<YYSelfieDetailInfoView>(),
                    [](YYSelfieDetailInfoView& self, kit::Control&) { self.shareButtonClick(); }));
    addSubview(shareButton);
}

// Writes into the labels and head view that didCreate makes, so it can run only after that.
void YYSelfieDetailInfoView::update() {
    headView->setImage(kit::Image::named(kHeadDefaultImage));
    nameLabel->setText(std::string(kSampleName));
    markCountLabel->setText(kit::format("%d人打分", 30));
    markLabel->setText(kit::format("%.1f分", 30.5));
    rankLabel->setText(kit::format("排名：%@", std::string("52")));
}

// ---- Browser -------------------------------------------------------------------------------------

YYSelfieDetailListViewController::YYSelfieDetailListViewController(std::vector<SelfiePhoto> photos,
                                                                   long index)
    : PagedPictureViewerController(sourceFor(photos), index), photoArray(std::move(photos)),
      beginIndex(index) {}

std::shared_ptr<PictureRecord> YYSelfieDetailListViewController::photoAtIndex(const SelfiePhoto& photo) {
    if (const auto* image = std::get_if<kit::ImagePtr>(&photo)) {
        // A picture element gets an empty address and its image at once, so the record carries all
        // there is to show.
        auto record = std::make_shared<PictureRecord>(std::string());
        record->image = *image;
        // A missing picture shows as a failed one rather than loading an empty address.
        record->failed = !*image;
        return record;
    }
    return std::make_shared<PictureRecord>(addressOf(photo).value_or(""));
}

void YYSelfieDetailListViewController::viewDidLoad() {
    // The order matters. The title label must exist before showPosition, which otherwise has no
    // effect, and both bars must exist before the move, since a photo that fails during it hides
    // them.
    PagedPictureViewerController::viewDidLoad();
    initInfoView();
    initNavItem();
    showPosition(beginIndex);
    moveToImageAtIndex(beginIndex, false);
}

void YYSelfieDetailListViewController::initNavItem() {
    auto root = view();
    const double width = root->bounds().width();
    // Stays in place when navView slides away, so the status bar keeps a dark backing. While both
    // are shown their 0.6 black overlaps in the top 20 points and covers 0.84 there (1 - 0.4 x
    // 0.4).
    auto statusBacking = kit::create<kit::View>(kit::Rect(0, 0, width, 20));
    statusBacking->setBackgroundColor(kBarColor);
    root->addSubview(statusBacking);
    navView = kit::create<kit::View>(kit::Rect(0, 0, width, 64));
    navView->setBackgroundColor(kBarColor);
    root->addSubview(navView);

    // Turns a member function without arguments into a touch handler. The strong reference in run
    // itself lasts only as long as this method; the handlers get theirs through weakly, so that
    // the buttons do not keep their own controller alive.
    auto run = [self = sharedAs<YYSelfieDetailListViewController>()](
                   void (YYSelfieDetailListViewController::*member)()) {
        return kit::weakly(self,
                           [member](YYSelfieDetailListViewController& me, kit::Control&) { (me.*member)(); });
    };
    auto backButton = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(0, 20, 44, 44));
    backButton->setImage(kit::Image::named(kBackImage));
    backButton->addTarget(kit::ControlEventTouchUpInside, run(&YYSelfieDetailListViewController::back));
    navView->addSubview(backButton);

    const double navWidth = navView->frame().size.width;
    // Both titles lead to moreButtonClick, which chooses its action by the two flags and not by
    // the button touched.
    auto rightButton = [&](const kit::Rect& frame, const char* title) {
        auto button = kit::create<kit::Button>(kit::ButtonType::Custom, frame);
        button->setTitle(std::string(title));
        button->setTitleColor(kit::Color::whiteColor());
        button->addTarget(kit::ControlEventTouchUpInside,
                          run(&YYSelfieDetailListViewController::moreButtonClick));
        navView->addSubview(button);
    };
    if (isRightButton) {
        rightButton({navWidth - 44, 20, 44, 44}, kDeleteTitle);
    }
    if (isSaveButton) {
        rightButton({navWidth - 80, 20, 80, 44}, kSaveTitle);
    }

    titleLabel = kit::create<kit::Label>(kit::Rect(44, 20, width - 88, 44));
    titleLabel->setTextAlignment(kit::TextAlignment::Center);
    titleLabel->setFont(kit::Font::systemFont(17));
    titleLabel->setTextColor(kit::Color::whiteColor());
    navView->addSubview(titleLabel);
}

void YYSelfieDetailListViewController::initInfoView() {
    // infoView stays null without the flag, which is why setHideControl tests it before moving it.
    if (!isFootNav) {
        return;
    }
    const auto bounds = view()->bounds();
    infoView = kit::create<YYSelfieDetailInfoView>(
        kit::Rect(0, bounds.height() - kInfoHeight, bounds.width(), kInfoHeight));
    infoView->update();
    view()->addSubview(infoView);
}

void YYSelfieDetailListViewController::back() {
    dismissViewController(true);
}

void YYSelfieDetailListViewController::moreButtonClick() {
    const long index = currentImageIndex();
    if (isSaveButton) {
        MyMBProgressHUD::showView(std::string(kSavingText), view());
        kit::ImagePtr picture;
        // With an index outside the list, as for an empty one, picture stays null. The save is
        // requested all the same, since its completion is what takes the progress view down.
        if (index >= 0 && static_cast<std::size_t>(index) < photoArray.size()) {
            const auto& photo = photoArray[static_cast<std::size_t>(index)];
            if (const auto* image = std::get_if<kit::ImagePtr>(&photo)) {
                // A picture element is saved as it is: it has no address to load.
                picture = *image;
            } else {
                // The picture the loader holds for the address; present at once when the browser has
                // shown it, else nothing, and the save reports the failure.
                auto holder = kit::create<kit::ImageView>(kit::Rect());
                WebCache::setImageWithURL(holder, addressOf(photo).value_or(""), nullptr);
                picture = holder->image();
                // The holder is dropped at the end of this block, so a load still running for it
                // would have nowhere to deliver its picture.
                WebCache::cancelImageLoad(holder);
            }
        }
        std::weak_ptr<YYSelfieDetailListViewController> weakSelf =
            sharedAs<YYSelfieDetailListViewController>();
        // The completion may come after the browser was closed, so it holds the controller weakly.
        // The progress view is hidden in either case, but the toast needs a living controller to
        // show on.
        kit::PhotoLibrary::saveToSavedPhotos(picture, [weakSelf](const std::optional<kit::Error>& error) {
            if (auto self = weakSelf.lock()) {
                self->imageDidFinishSaving(error);
            } else {
                MyMBProgressHUD::hidden();
            }
        });
    }
    if (isRightButton) {
        // Only the index is handed over; photoArray itself is left unchanged. The browser closes
        // even when the delegate is gone.
        if (auto receiver = updatePublicDelegate.lock()) {
            receiver->updatePublicTable(index);
        }
        back();
    }
}

void YYSelfieDetailListViewController::imageDidFinishSaving(const std::optional<kit::Error>& error) {
    MyMBProgressHUD::hidden();
    HUD::showToast(sharedAs<YYSelfieDetailListViewController>(),
                   std::string(error ? kSaveFailedToast : kSavedToast));
}

std::optional<std::string> YYSelfieDetailListViewController::titleText() const {
    return titleLabel ? titleLabel->text() : std::nullopt;
}

void YYSelfieDetailListViewController::setTitleText(const std::optional<std::string>& text) {
    // Text given before initNavItem has made the label is dropped, not kept for later.
    if (titleLabel) {
        titleLabel->setText(text);
    }
}

void YYSelfieDetailListViewController::showPosition(long index) {
    // Turns the zero-based index into a position: index 2 of 5 photos reads "3/5". The count is
    // cast because %ld takes a long, which size() does not return.
    setTitleText(kit::format(kTitleFormat, index + 1, static_cast<long>(photoArray.size())));
}

void YYSelfieDetailListViewController::toggleControls() {
    setHideControl(!isHideControl);
}

void YYSelfieDetailListViewController::hideControls() {
    setHideControl(true);
}

void YYSelfieDetailListViewController::setHideControl(bool hide) {
    const double height = view()->bounds().height();
    auto bar = navView;
    auto strip = infoView;
    // The block captures the two bars and the height by value, so it does not need the controller.
    // isHideControl is set by the completion and not here, so until then toggleControls still
    // reads the earlier state.
    kit::View::animate(
        kBarDuration, 0, 0,
        [bar, strip, hide, height] {
            if (bar) {
                kit::Rect frame = bar->frame();
                frame.origin.y = hide ? -frame.size.height : 0;
                bar->setFrame(frame);
            }
            if (strip) {
                kit::Rect frame = strip->frame();
                // With a view 568 high the 60-high strip rests at 508 and hides at 568, just below
                // the edge; the top bar likewise goes from 0 to -64.
                frame.origin.y = hide ? height : height - frame.size.height;
                strip->setFrame(frame);
            }
        },
        kit::weakly(sharedAs<YYSelfieDetailListViewController>(),
                    [hide](YYSelfieDetailListViewController& self, bool) { self.isHideControl = hide; }));
}

void YYSelfieDetailListViewController::scrollViewDidEndDecelerating(kit::ScrollView& scrollView) {
    PagedPictureViewerController::scrollViewDidEndDecelerating(scrollView);
    // Events of other scroll views still reach the base class but leave the title alone.
    if (&scrollView == this->scrollView().get()) {
        showPosition(currentImageIndex());
    }
}

void YYSelfieDetailListViewController::moveToImageAtIndex(long index, bool animated) {
    // The browser hides the bars itself for a photo that failed to load; a tap toggles them.
    moving_ = true;
    PagedPictureViewerController::moveToImageAtIndex(index, animated);
    moving_ = false;
}

void YYSelfieDetailListViewController::dismiisCurrent() {
    // The base class uses this one hook for taps and for failed photos. moving_ is true only while
    // its moveToImageAtIndex runs, so a call in that span comes from a failure. Toggling there
    // would bring back bars that are already hidden, so they are always sent out instead.
    if (moving_) {
        hideControls();
    } else {
        toggleControls();
    }
}

} // namespace pellak
