/*
 * Lets a person take a picture or choose pictures from the album, and hands the result back
 * through a callback. A popup offers the two ways, as a small box at a point or as an action
 * sheet, and passes the choice to its tool. The tool runs the camera screen or the photo picker
 * and answers with a list of pictures, or with nullopt when there is no camera or the person
 * cancels. That answer returns to the popup after a short delay, reaches the caller's block, and
 * then the popup goes away. One shared slot holds the live popup, and with it the tool, for as
 * long as an answer may be awaited.
 */
#include "widgets/PhotoChooseTool.h"

#include "widgets/ImagePickerController.h"
#include "widgets/WidgetWindow.h"

#include "CoreLib/Color+XTExtention.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/services/Camera.h"
#include "kit/services/PhotoLibrary.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/EscapeKey.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/ToastCenter.h"
#include "kit/ui/Window.h"

namespace pellak {

namespace {

// Owning reference to the popup on screen. It keeps the popup and its tool alive while the camera
// or album is open, because the callbacks in between hold them weakly. prepare fills it and the
// end of dismiss empties it.
std::shared_ptr<TakePicView>& livePopup() {
    static std::shared_ptr<TakePicView> popup;
    return popup;
}

// If the colour string can't be parsed, the title falls back to grey, so the row stays usable.
std::shared_ptr<kit::Button> choiceRow(const kit::Rect& frame, const char* title) {
    auto row = kit::create<kit::Button>(kit::ButtonType::Custom, frame);
    row->setTitle(std::string(title));
    row->setTitleColor(XTExtention::colorWithString(kit::Value("#cfd2df")).value_or(kit::Color::grayColor()));
    row->titleLabel()->setFont(kit::Font::systemFont(14));
    row->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Left);
    return row;
}

} // namespace

// ---- Camera screen -------------------------------------------------------------------------------

void CameraPickerController::viewDidLoad() {
    kit::ViewController::viewDidLoad();
    auto root = view();
    root->setBackgroundColor(kit::Color::blackColor());
    const auto size = root->bounds().size;
    // Subtracting half the button's width centres it: on a view 320 wide it spans x 120 to 200.
    auto shoot = kit::create<kit::Button>(kit::ButtonType::Custom,
                                          kit::Rect(size.width / 2 - 40, size.height - 70, 80, 44));
    shoot->setTitle(std::string("拍照"));
    shoot->addTarget(kit::ControlEventTouchUpInside,
                     kit::weakly(sharedAs<CameraPickerController>(),
                                 [](CameraPickerController& self, kit::Control&) { self.takePicture(); }));
    auto cancel = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(10, size.height - 70, 60, 44));
    cancel->setTitle(std::string("取消"));
    cancel->addTarget(kit::ControlEventTouchUpInside,
                      kit::weakly(sharedAs<CameraPickerController>(),
                                  [](CameraPickerController& self, kit::Control&) { self.cancel(); }));
    root->addSubview(shoot);
    root->addSubview(cancel);
    cancelButton_ = cancel;
    // Without these words a person sees only black, and "拍照" opens a file chooser unannounced.
    auto hint = kit::create<kit::Label>(kit::Rect(20, size.height / 2 - 40, size.width - 40, 80));
    hint->autoresizingMask = kit::AutoresizingFlexibleWidth | kit::AutoresizingFlexibleTopMargin |
                             kit::AutoresizingFlexibleBottomMargin;
    hint->setNumberOfLines(0);
    hint->setTextAlignment(kit::TextAlignment::Center);
    hint->setFont(kit::Font::systemFont(15));
    hint->setTextColor(kit::Color::whiteColor());
    hint->setText(chooseHint);
    root->addSubview(hint);
    chooseLabel_ = hint;
}

// The tool keeps one camera screen and presents it again, so what depends on the camera is
// refreshed here and not just in viewDidLoad.
void CameraPickerController::viewWillAppear(bool animated) {
    kit::ViewController::viewWillAppear(animated);
    // A screen kept for later shows what the camera is now.
    if (auto hint = chooseLabel_.lock()) {
        hint->setText(chooseHint);
        hint->setHidden(!kit::Camera::shared().choosesPictures());
    }
}

// Tries the surrounding picker's cancel button first, then this screen's own. The result tells
// whether a button was there to tap, so false means the key had no effect here.
bool CameraPickerController::goBackByKey() {
    if (auto styled = std::dynamic_pointer_cast<StyledImagePicker>(navigationController());
        styled && kit::tapIfReachable(styled->cancelButton())) {
        return true;
    }
    return kit::tapIfReachable(cancelButton_.lock());
}

void CameraPickerController::takePicture() {
    // Without a picture the camera stays open. (A desktop's camera answers later: a picture of a
    // file chosen; one that is none says why.)
    kit::Camera::shared().capture(
        kit::weakly(sharedAs<CameraPickerController>(),
                    [](CameraPickerController& me, const kit::ImagePtr& image) {
                        if (image && me.didFinish) {
                            me.didFinish(image);
                        }
                    }),
        [](const std::string& why) { kit::ToastCenter::defaultCenter().addToast(why); });
}

// Just reports the cancel. Taking the screen down is left to the didCancel handler that the tool
// installs.
void CameraPickerController::cancel() {
    if (didCancel) {
        didCancel();
    }
}

// ---- Tool ----------------------------------------------------------------------------------------

PhotoChooseTool::~PhotoChooseTool() {
    block = nullptr;
}

void PhotoChooseTool::showCameraWithVC(const std::shared_ptr<kit::ViewController>& controller,
                                       Block photoBlock) {
    // Stored before the checks below, since the no-camera answer already goes through it.
    block = std::move(photoBlock);
    if (!kit::Camera::shared().isAvailable()) {
        kit::ToastCenter::defaultCenter().addToast(std::string(kNoCameraMessage));
        if (block) {
            block(std::nullopt);
        }
        return;
    }
    if (!controller) {
        return;
    }
    // Created on first use and kept. The two handlers are set again on each showing.
    if (!imagePickerController) {
        imagePickerController = kit::create<CameraPickerController>();
    }
    // The tool owns the screen and the screen owns this handler, so the handler refers to the tool
    // weakly to avoid a cycle. shared_from_this also requires that the tool is already held by a
    // shared_ptr, as one made with kit::create is.
    imagePickerController->didFinish =
        kit::weakly(std::static_pointer_cast<PhotoChooseTool>(shared_from_this()),
                    [](PhotoChooseTool& self, const kit::ImagePtr& image) {
                        self.imagePickerController->dismissViewController(true);
                        if (self.block) {
                            self.block(std::vector<kit::ImagePtr>{image});
                        }
                    });
    imagePickerController->didCancel =
        kit::weakly(std::static_pointer_cast<PhotoChooseTool>(shared_from_this()), [](PhotoChooseTool& self) {
            self.imagePickerController->dismissViewController(true);
            if (self.block) {
                self.block(std::nullopt);
            }
        });
    controller->presentViewController(imagePickerController, true);
}

// The controller goes unused, as the picker isn't presented on it. The block gets nullopt when
// nothing was chosen, but a list, possibly empty, when files were chosen and none gave a picture.
// Receivers must keep the two cases apart.
void PhotoChooseTool::showAlbumWithVC(const std::shared_ptr<kit::ViewController>&, int maxSelect,
                                      Block photoBlock) {
    block = std::move(photoBlock);
    kit::PhotoPickRequest request;
    request.maximumCount = maxSelect;
    kit::PhotoPicker::pick(
        request, kit::weakly(std::static_pointer_cast<PhotoChooseTool>(shared_from_this()),
                             [](PhotoChooseTool& self,
                                const std::optional<std::vector<std::filesystem::path>>& files) {
                                 // Checked before the copy made below, so done can be called there
                                 // without another test.
                                 if (!self.block) {
                                     return;
                                 }
                                 if (!files) {
                                     self.block(std::nullopt);
                                     return;
                                 }
                                 // Read off the main thread, in the order chosen; a file that gives no
                                 // picture is left out, and the person is told why. The answer goes where the
                                 // choice was asked for, also when the tool (a popup's) is gone meanwhile.
                                 kit::PhotoLibrary::readPictures(
                                     *files, [done = self.block](const std::vector<kit::ImagePtr>& pictures,
                                                                 const std::string& refusal) {
                                         if (!refusal.empty()) {
                                             kit::ToastCenter::defaultCenter().addToast(refusal);
                                         }
                                         std::vector<kit::ImagePtr> images;
                                         for (const auto& picture : pictures) {
                                             images.push_back(picture->withScale(1));
                                         }
                                         done(images);
                                     });
                             }));
}

// ---- Popup ---------------------------------------------------------------------------------------

std::shared_ptr<TakePicView> TakePicView::current() {
    return livePopup();
}

TakePicView::~TakePicView() {
    dismissBlock = nullptr;
    parentVC.reset();
}

// Reuses the live popup if there is one, so two never stand at once. The controller, point, limit
// and block are overwritten either way, which means a later request takes the place of the earlier
// one's block.
std::shared_ptr<TakePicView> TakePicView::prepare(const std::shared_ptr<kit::ViewController>& controller,
                                                  kit::Point point, int maxCount, DismissBlock dismiss) {
    if (!livePopup()) {
        auto popup = kit::create<TakePicView>(kit::Rect(kit::Point(), widgets::screenSize()));
        if (auto window = kit::Application::shared().keyWindow()) {
            window->addSubview(popup);
        }
        popup->tool = kit::create<PhotoChooseTool>();
        livePopup() = popup;
    }
    auto popup = livePopup();
    popup->parentVC = controller;
    popup->targetPoint = point;
    popup->dismissBlock = std::move(dismiss);
    popup->leftCount = maxCount;
    return popup;
}

std::shared_ptr<TakePicView> TakePicView::showOn(const std::shared_ptr<kit::ViewController>& controller,
                                                 kit::Point point, int maxCount, DismissBlock dismiss) {
    auto popup = prepare(controller, point, maxCount, std::move(dismiss));
    // The order matters: initUI reads the point that prepare stored, and animationAppear does
    // nothing until initUI has built the box.
    popup->initUI();
    popup->animationAppear();
    return popup;
}

std::shared_ptr<TakePicView>
TakePicView::showOnOrgDetail(const std::shared_ptr<kit::ViewController>& controller, kit::Point point,
                             int maxCount, DismissBlock dismiss) {
    auto popup = prepare(controller, point, maxCount, std::move(dismiss));
    popup->OrgUI();
    return popup;
}

void TakePicView::initUI() {
    // A reused popup already has its box; building again would stack a second one over it.
    if (contentV) {
        return;
    }
    // Turns a member function into a button handler. The strong self lives in this local helper
    // alone; the handlers made from it are weak, so the popup's own buttons don't keep it alive.
    auto action = [self = sharedAs<TakePicView>()](void (TakePicView::*member)()) {
        return kit::weakly(self, [member](TakePicView& me, kit::Control&) { (me.*member)(); });
    };
    // Added before the box and so beneath it: the rows take their own taps, and a tap elsewhere
    // lands here.
    auto catcher = kit::create<kit::Button>(kit::ButtonType::Custom, bounds());
    catcher->addTarget(kit::ControlEventTouchUpInside, action(&TakePicView::tap));
    addSubview(catcher);
    // Escape closes the popover without a choice, as a tap beside it does.
    kit::markOverlay(*this, kit::weakly(sharedAs<TakePicView>(), [](TakePicView& self) { self.tap(); }));
    // The box starts 15 points above the target: for the point (200, 300) it covers x 200 to 300
    // and y 285 to 387. The two rows of 44 fill its upper 88 points.
    contentV = kit::create<kit::View>(kit::Rect(targetPoint.x, targetPoint.y - 15, 100, 102));
    auto background = kit::create<kit::ImageView>(contentV->bounds());
    background->setImage(kit::Image::named("circle_picChoose_back"));
    contentV->addSubview(background);
    auto camera = choiceRow({10, 0, 90, 44}, "相机");
    camera->addTarget(kit::ControlEventTouchUpInside, action(&TakePicView::clickCamera));
    auto album = choiceRow({10, 44, 90, 44}, "从相册选择");
    album->addTarget(kit::ControlEventTouchUpInside, action(&TakePicView::clickAlbum));
    auto line = kit::create<kit::ImageView>(kit::Rect(10, 44, 80, 1));
    line->setImage(kit::Image::named("separetLine"));
    contentV->addSubview(camera);
    contentV->addSubview(album);
    contentV->addSubview(line);
    addSubview(contentV);
}

// Offers the same choices as a sheet. contentV stays null on this path, which hiiden,
// animationAppear and dismiss test for.
void TakePicView::OrgUI() {
    if (contentV || !parentVC) {
        return;
    }
    auto sheet = kit::create<kit::ActionSheet>(
        std::nullopt, std::static_pointer_cast<kit::ActionSheetDelegate>(sharedAs<TakePicView>()),
        std::nullopt, std::nullopt, std::vector<std::string>{"相机", "从相册选择", "取消"});
    sheet->otherCancelIndex = 2;
    sheet->showInView(parentVC->view());
}

void TakePicView::animationAppear() {
    if (bAppear || !contentV) {
        return;
    }
    auto box = contentV;
    auto self = sharedAs<TakePicView>();
    box->setAlpha(0);
    kit::View::animate(
        kFadeDuration, [box] { box->setAlpha(1); }, [self](bool) { self->bAppear = true; });
}

// Wraps close for the tool. The pictures are copied into the delayed call, as the reference would
// not outlast this one. Thanks to the delay, even the immediate no-camera answer arrives after
// clickCamera has hidden the box.
TakePicView::DismissBlock TakePicView::resultHandler() {
    return [close = kit::weakly(sharedAs<TakePicView>(), &TakePicView::close)](const PhotoList& photos) {
        kit::dispatch::after(kCloseDelay, [close, photos] { close(photos); });
    };
}

void TakePicView::clickCamera() {
    tool->showCameraWithVC(parentVC, resultHandler());
    hiiden();
}

void TakePicView::clickAlbum() {
    tool->showAlbumWithVC(parentVC, leftCount, resultHandler());
    hiiden();
}

// Makes the box invisible but leaves the popup in place. Dismissing here would release the tool,
// and its weakly bound callbacks would then find nobody to answer.
void TakePicView::hiiden() {
    if (contentV) {
        contentV->setAlpha(0);
    }
}

// Leaves without running dismissBlock, which is called from close alone.
void TakePicView::tap() {
    dismiss(true);
}

void TakePicView::close(const PhotoList& photos) {
    // Holds the popup through the call, since the block may lead to its last other owner letting
    // go. The block is copied for a like reason: a new request made inside it would replace
    // dismissBlock while it runs.
    auto self = sharedAs<TakePicView>();
    if (auto block = dismissBlock) {
        block(photos);
    }
    dismiss(false);
}

// Removes the popup at once when asked to, or when there is no box to fade; otherwise after the
// fade. The self captured by finish keeps the object alive while the window and the shared slot
// release it.
void TakePicView::dismiss(bool now) {
    auto self = sharedAs<TakePicView>();
    auto finish = [self] {
        self->bAppear = false;
        self->removeFromSuperview();
        // A tap during the fade finishes at once, and a new popup may fill the slot before the
        // fade's own finish runs. Without this test that late call would drop the new popup.
        if (livePopup() == self) {
            livePopup().reset();
        }
    };
    if (now || !contentV) {
        finish();
        return;
    }
    auto box = contentV;
    kit::View::animate(
        kFadeDuration, [box] { box->setAlpha(0); }, [finish](bool) { finish(); });
}

void TakePicView::clickedButtonAtIndex(kit::ActionSheet&, long buttonIndex) {
    if (buttonIndex == 0) {
        clickCamera();
    } else if (buttonIndex == 1) {
        clickAlbum();
    } else if (buttonIndex == 2) {
        dismiss(true);
    }
}

} // namespace pellak
