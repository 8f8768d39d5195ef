/*
 * Runs picture choosing as a navigation stack whose pages refer back to the picker only weakly: a
 * tap on a page calls showAlbum, finishPicking or pickFromFiles on it. Pictures from the camera, a
 * thumbnail or a file all pass through finishPicking, which wraps them with mediaInfo for
 * pickerDelegate. A styled picker makes itself that delegate as its view loads and sends results
 * on through forwardFinish and forwardCancel to the outer imagePickerDelegate. viewWillAppear
 * builds the first page, so the styled set-up in viewDidLoad has to come before it.
 */
#include "widgets/ImagePickerController.h"

#include "widgets/GradualColorLayerTool.h"
#include "widgets/PhotoChooseTool.h"

#include "CoreLib/Color+Custom.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/services/Camera.h"
#include "kit/services/PhotoLibrary.h"
#include "kit/ui/AttributedString.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/EscapeKey.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/ToastCenter.h"

#include <algorithm>
#include <cmath>

namespace pellak {

namespace {

// Also the step by which AlbumsPage::fill moves down, so the rows touch without gaps.
constexpr double kAlbumRowHeight = 56;

// Runs the picker member on the picker, when it is still there.
template <class Member>
kit::Control::Action onPicker(const std::weak_ptr<PlatformImagePicker>& weakPicker, Member member) {
    // The buttons that keep this action sit in pages the picker's own stack holds, so a strong
    // capture would let the picker keep itself alive. The lock also holds the picker for the
    // length of the call, even if the member leads to its closing.
    return [weakPicker, member](kit::Control&) {
        if (auto picker = weakPicker.lock()) {
            member(*picker);
        }
    };
}

// A page of the library picker: a vertical list of buttons inside a scroll view.
class PickerPage : public kit::ViewController {
public:
    explicit PickerPage(std::weak_ptr<PlatformImagePicker> picker) : picker_(std::move(picker)) {
        // The list starts below the bar rather than under it.
        edgesForExtendedLayout = kit::RectEdgeNone;
    }

    void viewDidLoad() override {
        kit::ViewController::viewDidLoad();
        view()->setBackgroundColor(kit::Color::whiteColor());
        scroll_ = kit::create<kit::ScrollView>(view()->bounds());
        scroll_->autoresizingMask = kit::AutoresizingFlexibleWidth | kit::AutoresizingFlexibleHeight;
        view()->addSubview(scroll_);
        fill();
    }

    // Escape takes the bar's "取消" that a styled picker draws on every page, as a finger would.
    bool goBackByKey() override {
        // For a plain PlatformImagePicker, or one already gone, the cast gives null and the key is
        // reported as not taken.
        auto styled = std::dynamic_pointer_cast<StyledImagePicker>(picker_.lock());
        return styled && kit::tapIfReachable(styled->cancelButton());
    }

protected:
    // Called from viewDidLoad once scroll_ is in the view. An override adds its buttons to
    // scroll_, lays them out from the view's width at that moment, and has to set the content size
    // itself.
    virtual void fill() = 0;
    std::weak_ptr<PlatformImagePicker> picker_;
    std::shared_ptr<kit::ScrollView> scroll_;
};

// An album as a person reads its name.
std::string albumTitle(const std::string& album) {
    return album == kit::PhotoLibrary::kSavedPhotosAlbum ? std::string(PlatformImagePicker::kSavedPhotosTitle)
                                                         : album;
}

// The albums that hold pictures, each with its count; a tap opens the album.
class AlbumsPage : public PickerPage {
public:
    using PickerPage::PickerPage;
    void didCreate() override {
        PickerPage::didCreate();
        setTitle(std::string(PlatformImagePicker::kAlbumsTitle));
    }

protected:
    // Gives back the row without an action; the caller adds the target and moves y on.
    std::shared_ptr<kit::Button> addRow(const std::string& title, double y, double width) {
        auto row = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(0, y, width, kAlbumRowHeight));
        row->setTitle(title);
        row->setTitleColor(kit::Color::blackColor());
        row->titleLabel()->setFont(kit::Font::systemFont(16));
        row->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Left);
        row->setContentEdgeInsets(kit::EdgeInsets(0, 15, 0, 0));
        scroll_->addSubview(row);
        return row;
    }

    void fill() override {
        const double width = view()->bounds().width();
        double y = 0;
        for (const auto& album : kit::PhotoLibrary::albums()) {
            const auto count = kit::PhotoLibrary::assets(album).size();
            // Skipped before y moves on, so an empty album leaves no hole in the list.
            if (count == 0) {
                continue;
            }
            auto row = addRow(albumTitle(album) + " (" + std::to_string(count) + ")", y, width);
            // The action keeps a copy of the library's own album name, not the title shown:
            // showAlbum checks that name and AlbumPage looks its pictures up by it, so the
            // translated title of the saved photos album would not do.
            row->addTarget(
                kit::ControlEventTouchUpInside,
                onPicker(picker_, [album](PlatformImagePicker& picker) { picker.showAlbum(album); }));
            y += kAlbumRowHeight;
        }
        // Where the device answers picks with its own chooser (the desktop's files), it is offered
        // after the albums.
        if (kit::PhotoPicker::hasChooser()) {
            auto files = addRow(std::string(PlatformImagePicker::kFilesTitle), y, width);
            files->addTarget(kit::ControlEventTouchUpInside,
                             onPicker(picker_, [](PlatformImagePicker& picker) { picker.pickFromFiles(); }));
            y += kAlbumRowHeight;
        }
        // y now stands at the bottom of the last row: three albums with pictures and the files row
        // give 4 * 56 = 224.
        scroll_->setContentSize({width, y});
    }
};

// An album's pictures as square thumbnails; a tap chooses the picture.
class AlbumPage : public PickerPage {
public:
    AlbumPage(std::weak_ptr<PlatformImagePicker> picker, std::string album)
        : PickerPage(std::move(picker)), album_(std::move(album)) {}
    void didCreate() override {
        PickerPage::didCreate();
        setTitle(albumTitle(album_));
    }

protected:
    void fill() override {
        const double width = view()->bounds().width();
        const double gap = PlatformImagePicker::kThumbnailGap;
        const int columns = PlatformImagePicker::kThumbnailColumns;
        // A gap stands before, between and after the columns, hence one gap more than columns: a
        // width of 320 gives (320 - 4 * 5) / 4 = 75. The floor of 1 keeps the squares from getting
        // a zero or negative side in a very narrow view.
        const double side = std::max(1.0, (width - gap * (columns + 1)) / columns);
        int index = 0;
        for (const auto& file : kit::PhotoLibrary::assets(album_)) {
            // Row by row from the top left. With a side of 75 the step is 79, so index 5 is column
            // 1 of row 1 and starts at x = 83, y = 83.
            const kit::Rect frame(gap + (index % columns) * (side + gap),
                                  gap + (index / columns) * (side + gap), side, side);
            auto thumb = kit::create<kit::Button>(kit::ButtonType::Custom, frame);
            thumb->setBackgroundColor(kit::Color::lightGrayColor());
            thumb->setClipsToBounds(true);
            // A picture that does not decode stays a grey square that chooses nothing.
            if (auto image = kit::PhotoLibrary::imageForAsset(file)) {
                auto picture = kit::create<kit::ImageView>(kit::Rect(0, 0, side, side));
                picture->setImage(image);
                picture->contentMode = kit::ContentMode::ScaleAspectFill;
                // A picture that is not square overflows the square on its longer side when it
                // fills it; this cuts the overflow off.
                picture->setClipsToBounds(true);
                // The image view covers the whole button, so it must let touches through for the
                // button to get the tap.
                picture->userInteractionEnabled = false;
                thumb->addSubview(picture);
                thumb->addTarget(kit::ControlEventTouchUpInside,
                                 onPicker(picker_, [image](PlatformImagePicker& picker) {
                                     // Handed over at scale 1, as pickFromFiles does too. The
                                     // action holds the decoded picture itself, so choosing it
                                     // reads nothing again, and the picture stays in memory as
                                     // long as the action does.
                                     picker.finishPicking(image->withScale(1));
                                 }));
            }
            scroll_->addSubview(thumb);
            // Pictures that did not decode count as well, since their grey square takes a place in
            // the grid.
            ++index;
        }
        // Rounds up to whole rows: 9 pictures give (9 + 3) / 4 = 3 rows, and with a side of 75 a
        // height of 4 + 3 * 79 = 241. An empty album gives 0 rows and just the one gap.
        const int rows = (index + columns - 1) / columns;
        scroll_->setContentSize({width, gap + rows * (side + gap)});
    }

private:
    std::string album_;
};

} // namespace

// ---- The picker ---------------------------------------------------------------------------------

void PlatformImagePicker::viewWillAppear(bool animated) {
    // shownSource_ starts empty, and an empty optional differs from any source. When the picker
    // appears again with the same source, the stack is left alone and the person is still on the
    // same page.
    if (viewControllers().empty() || shownSource_ != sourceType) {
        shownSource_ = sourceType;
        std::weak_ptr<PlatformImagePicker> weakSelf = sharedAs<PlatformImagePicker>();
        if (sourceType == ImagePickerSourceType::Camera) {
            // The message does not end the set-up: the camera page is still shown, with its cancel
            // connected.
            if (!kit::Camera::shared().isAvailable()) {
                kit::ToastCenter::defaultCenter().addToast(std::string(PhotoChooseTool::kNoCameraMessage));
            }
            auto camera = kit::create<CameraPickerController>();
            // Bound weakly because the stack holds the camera page, and the page holds these
            // callbacks.
            camera->didFinish = kit::weakly(
                sharedAs<PlatformImagePicker>(),
                [](PlatformImagePicker& self, const kit::ImagePtr& image) { self.finishPicking(image); });
            camera->didCancel = kit::weakly(sharedAs<PlatformImagePicker>(),
                                            [](PlatformImagePicker& self) { self.cancelPicking(); });
            // Replaces the whole stack, so pages left from the other source go away with it.
            setViewControllers({camera});
        } else {
            setViewControllers({kit::create<AlbumsPage>(weakSelf)});
        }
    }
    // Comes after the stack is filled, so the base class finds a page to show on the first
    // appearance.
    kit::NavigationController::viewWillAppear(animated);
}

void PlatformImagePicker::showAlbum(const std::string& album) {
    // A name the library does not accept leaves the stack as it is.
    if (!kit::PhotoLibrary::isValidAlbumName(album)) {
        return;
    }
    std::weak_ptr<PlatformImagePicker> weakSelf = sharedAs<PlatformImagePicker>();
    // Puts the album second in the stack, the depth at which
    // StyledImagePicker::willShowViewController adds the back arrow.
    pushViewController(kit::create<AlbumPage>(weakSelf, album), true);
}

void PlatformImagePicker::pickFromFiles() {
    std::weak_ptr<PlatformImagePicker> weakSelf = sharedAs<PlatformImagePicker>();
    kit::PhotoPickRequest request;
    request.maximumCount = 1;
    kit::PhotoPicker::pick(
        request, [weakSelf](const std::optional<std::vector<std::filesystem::path>>& files) {
            // The answer can come after the picker is gone. No answer and an empty list both count
            // as no choice and leave the picker open.
            if (!weakSelf.lock() || !files || files->empty()) {
                return;
            }
            // Read off the main thread. A file that gives no picture chooses
            // nothing (the person is told why); the picker stays for another try.
            kit::PhotoLibrary::readPictures(
                {files->front()},
                [weakSelf](const std::vector<kit::ImagePtr>& pictures, const std::string& refusal) {
                    // Shown even if the picker has closed during the reading, as the message does
                    // not depend on it.
                    if (!refusal.empty()) {
                        kit::ToastCenter::defaultCenter().addToast(refusal);
                    }
                    // Locked anew because the reading is a second wait in which the picker may go
                    // away.
                    auto self = weakSelf.lock();
                    if (self && !pictures.empty()) {
                        self->finishPicking(pictures.front()->withScale(1));
                    }
                });
        });
}

kit::Dictionary PlatformImagePicker::mediaInfo(const kit::ImagePtr& image) const {
    kit::Dictionary info;
    // finishPicking has already turned an absent picture away; this covers direct callers.
    if (!image) {
        return info;
    }
    info.set(kOriginalImage, kit::Value(image));
    if (allowsEditing) {
        // The square the user would have framed, left where the picture's centre is.
        const int width = static_cast<int>(std::lround(image->size().width * image->scale()));
        // Size times scale gives pixels, which the crop below is measured in; rounding keeps a
        // product such as 299.9999 from losing a pixel to truncation.
        const int height = static_cast<int>(std::lround(image->size().height * image->scale()));
        const int side = std::min(width, height);
        // A 400 x 300 picture gives a side of 300 cut from x = 50, y = 0. The halving is in whole
        // numbers, so an odd spare pixel is left on the right or at the bottom.
        auto edited = side > 0
                          ? image->cropped(kit::Rect((width - side) / 2, (height - side) / 2, side, side))
                          : nullptr;
        // With editing allowed the key is set in every case: the whole picture stands in when
        // there is no crop, so a receiver may rely on finding it.
        info.set(kEditedImage, kit::Value(edited ? edited : image));
    }
    return info;
}

void PlatformImagePicker::finishPicking(const kit::ImagePtr& image) {
    if (!image) {
        return;
    }
    // The delegate's answer is not looked at, unlike in cancelPicking, and the picker does not
    // close itself here: that is left to the receiver.
    if (auto delegate = pickerDelegate.lock()) {
        delegate->imagePickerController(*this, mediaInfo(image));
    }
}

void PlatformImagePicker::cancelPicking() {
    auto delegate = pickerDelegate.lock();
    // Also dismisses when there is no delegate, so a plain picker can be left without one being
    // set.
    if (!delegate || !delegate->imagePickerControllerDidCancel(*this)) {
        dismissViewController(true);
    }
}

// ---- The styled pickers -------------------------------------------------------------------------

void StyledImagePicker::viewDidLoad() {
    PlatformImagePicker::viewDidLoad();
    navigationBar()->setBarTintColor(
        Custom::colorWithHexString(kit::UserDefaults::standard().objectForKey(kBarColorKey)));
    // Every bar made from now on, anywhere in the app, loses its hairline.
    kit::NavigationBar::setAppearanceShadowImage(
        kit::Image::imageWithColor(kit::Color::clearColor(), {1, 1}));
    // Read once, as the view loads, so sourceType has to be set before that for the camera layout
    // to apply. The update makes the system ask prefersStatusBarHidden again.
    if (sourceType == ImagePickerSourceType::Camera) {
        edgesForExtendedLayout = kit::RectEdgeNone;
        setNeedsStatusBarAppearanceUpdate();
    }

    auto cancel = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(0, 0, 50, 22));
    cancel->setTitle(std::string(kCancelTitle));
    cancel->setTitleColor(kit::Color::whiteColor());
    cancel->titleLabel()->setFont(kit::Font::systemFont(14));
    cancel->layer.borderColor = kit::Color::whiteColor();
    cancel->layer.borderWidth = 0.5;
    cancel->layer.cornerRadius = 3;
    // Bound weakly, since the picker holds cancelItem, which holds this button and its action.
    cancel->addTarget(kit::ControlEventTouchUpInside,
                      kit::weakly(sharedAs<StyledImagePicker>(),
                                  [](StyledImagePicker& self, kit::Control&) { self.cancelButtonClick(); }));
    cancelItem = kit::create<kit::BarButtonItem>(cancel);
    backItem = YY::barItemWithImage(
        kit::Image::named(kBackImage),
        kit::weakly(sharedAs<StyledImagePicker>(), [](StyledImagePicker& self) { self.back(); }));

    // The picker listens to itself, replacing any pickerDelegate set before the view loaded;
    // outside code uses imagePickerDelegate instead. Setting another pickerDelegate later would
    // cut off forwardFinish. The navigation delegate has to be in place before the first page is
    // made, or that page would get no cancel button.
    pickerDelegate = std::static_pointer_cast<PlatformImagePickerDelegate>(sharedAs<StyledImagePicker>());
    delegate = std::static_pointer_cast<kit::NavigationControllerDelegate>(sharedAs<StyledImagePicker>());
    // Starts from the bar's present attributes so that only the colour changes.
    kit::TextAttributes title = navigationBar()->titleTextAttributes();
    title.foregroundColor = kit::Color::whiteColor();
    navigationBar()->setTitleTextAttributes(title);
}

void StyledImagePicker::willShowViewController(kit::NavigationController&, const kit::ViewControllerPtr& page,
                                               bool) {
    if (!page) {
        return;
    }
    // One item serves all pages, placed on whichever is about to show.
    page->navigationItem()->setRightBarButtonItem(cancelItem);
    // The second page is an album's, above the album list; the first page has nothing to go back
    // to.
    if (viewControllers().size() == 2) {
        page->navigationItem()->setLeftBarButtonItem(backItem);
    }
}

void StyledImagePicker::cancelButtonClick() {
    // Goes past cancelPicking, so nothing here dismisses the picker; the receiver does that.
    forwardCancel();
}

bool StyledImagePicker::imagePickerController(PlatformImagePicker&, const kit::Dictionary& info) {
    forwardFinish(info);
    return true;
}

void StyledImagePicker::back() {
    popViewController(true);
}

bool StyledImagePicker::prefersStatusBarHidden() const {
    return sourceType == ImagePickerSourceType::Camera;
}

kit::StatusBarStyle StyledImagePicker::preferredStatusBarStyle() const {
    return kit::StatusBarStyle::LightContent;
}

std::shared_ptr<kit::Button> StyledImagePicker::cancelButton() const {
    // Null until viewDidLoad has made cancelItem, and also if the item holds a view that is not a
    // button.
    return cancelItem ? std::dynamic_pointer_cast<kit::Button>(cancelItem->customView()) : nullptr;
}

void ImagePickerController::forwardFinish(const kit::Dictionary& info) {
    // The receiver's interface takes this exact class, which is why the shared base leaves the
    // forwarding to its subclasses. With no receiver the picture is dropped.
    if (auto receiver = imagePickerDelegate.lock()) {
        receiver->imagePickerController(*this, info);
    }
}

void ImagePickerController::forwardCancel() {
    if (auto receiver = imagePickerDelegate.lock()) {
        receiver->imagePickerControllerDidCancel(*this);
    }
}

void YYCommonImagePickerController::forwardFinish(const kit::Dictionary& info) {
    // Same steps as in ImagePickerController, but the two delegate interfaces are unrelated types,
    // so a receiver of one cannot be set on the other.
    if (auto receiver = imagePickerDelegate.lock()) {
        receiver->imagePickerController(*this, info);
    }
}

void YYCommonImagePickerController::forwardCancel() {
    if (auto receiver = imagePickerDelegate.lock()) {
        receiver->imagePickerControllerDidCancel(*this);
    }
}

} // namespace pellak
