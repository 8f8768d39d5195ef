/*
 * Adds a bottom bar, closing and deleting to the paged picture viewer. The constructor chosen
 * fixes the form, and viewDidLoad builds only the controls of that form, so the buttons of the
 * other one stay null. In the viewing form bOpen tracks the sliding bar, and refreshToolView picks
 * the save or reload button whenever the bar opens, the page changes or a download ends. Closing
 * runs through handTap, which fades the view, calls dismissBlock and then detaches the view.
 */
#include "widgets/CheekPicDetailVC.h"

#include "widgets/WidgetWindow.h"

#include "CoreLib/Color+XTExtention.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/services/PhotoLibrary.h"
#include "kit/ui/Button.h"
#include "kit/ui/Gestures.h"
#include "kit/ui/Label.h"
#include "kit/ui/ToastCenter.h"

namespace pellak {

namespace {

std::shared_ptr<kit::Button> toolTextButton(const kit::Rect& frame, const char* title, const char* image) {
    auto button = kit::create<kit::Button>(kit::ButtonType::Custom, frame);
    button->titleLabel()->setFont(kit::Font::systemFont(14));
    button->setTitleColor(kit::Color::whiteColor());
    button->setTitleEdgeInsets({0, 5, 0, 0});
    button->setImage(kit::Image::named(image));
    button->setTitle(std::string(title));
    return button;
}

} // namespace

CheekPicDetailVC::CheekPicDetailVC(std::shared_ptr<PictureImageSource> source, long index,
                                   DismissBlock dismiss)
    : PagedPictureViewerController(std::move(source), index), dismissBlock(std::move(dismiss)) {}

CheekPicDetailVC::CheekPicDetailVC(std::shared_ptr<PictureImageSource> source, long index, DeleteBlock remove,
                                   DismissBlock dismiss)
    : PagedPictureViewerController(std::move(source), index), deleteBlock(std::move(remove)),
      dismissBlock(std::move(dismiss)), deleting_(true) {}

void CheekPicDetailVC::viewDidLoad() {
    PagedPictureViewerController::viewDidLoad();
    const auto screen = widgets::screenSize();
    const double w = screen.width;
    const double h = screen.height;
    // Wraps a member function as a button handler. The handlers are bound weakly because the
    // controller itself holds these buttons; the strong pointer lives only as long as this local
    // lambda.
    auto run = [self = sharedAs<CheekPicDetailVC>()](void (CheekPicDetailVC::*action)()) {
        return kit::weakly(self, [action](CheekPicDetailVC& me, kit::Control&) { (me.*action)(); });
    };
    auto root = view();
    if (!deleting_) {
        toolButton = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(10, h - 34, 24, 24));
        toolButton->setImage(kit::Image::named("pic_tool"));
        toolButton->addTarget(kit::ControlEventTouchUpInside, run(&CheekPicDetailVC::clickShowTool));
        root->addSubview(toolButton);
        // The bar starts invisible just below the bottom edge; slideToolView moves it up by its
        // height of 44.
        toolView = kit::create<kit::View>(kit::Rect(0, h, w, 44));
        toolView->setBackgroundColor(kit::Color(0, 0, 0, 0.75));
        toolView->setAlpha(0);
        auto close = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(10, 10, 24, 24));
        close->setImage(kit::Image::named("pic_delete"));
        close->addTarget(kit::ControlEventTouchUpInside, run(&CheekPicDetailVC::clcikDeteButton));
        reloadButton = toolTextButton({w - 100, 10, 80, 24}, "重新加载", "pic_reload");
        reloadButton->addTarget(kit::ControlEventTouchUpInside, run(&CheekPicDetailVC::clcikReloadButton));
        // Save and reload lie over the same place at the right end, so only one of them may be
        // visible at a time; refreshToolView sees to that.
        saveButton = toolTextButton({w - 85, 10, 80, 24}, "保存", "pic_down");
        saveButton->addTarget(kit::ControlEventTouchUpInside, run(&CheekPicDetailVC::savePic));
        toolView->addSubview(close);
        toolView->addSubview(reloadButton);
        toolView->addSubview(saveButton);
        root->addSubview(toolView);
        // The viewing form adds no tap recognizer of its own; handTap is reached there through
        // dismiisCurrent or the back key.
        return;
    }
    // In the deleting form the bar is in place from the start and bOpen is not set, so a tap goes
    // straight to closing the viewer.
    toolView = kit::create<kit::View>(kit::Rect(0, h - 44, w, 44));
    toolView->setBackgroundColor(kit::Color(0, 0, 0, 0.75));
    deleteButton = toolTextButton({0, 0, w, 44}, "删除相片", "delete_red");
    deleteButton->setTitleColor(
        XTExtention::colorWithString(kit::Value("#ff5e6a")).value_or(kit::Color::redColor()));
    deleteButton->addTarget(kit::ControlEventTouchUpInside, run(&CheekPicDetailVC::clcikDeleteButton));
    toolView->addSubview(deleteButton);
    root->addSubview(toolView);
    root->addGestureRecognizer(kit::create<kit::TapGestureRecognizer>(
        kit::weakly(sharedAs<CheekPicDetailVC>(),
                    [](CheekPicDetailVC& self, kit::GestureRecognizer&) { self.handTap(); })));
}

void CheekPicDetailVC::clickShowTool() {
    const bool wasOpen = bOpen;
    // The flag has to change before showToolView runs, because refreshToolView returns at once
    // while bOpen is false.
    bOpen = !bOpen;
    if (wasOpen) {
        hiddenToolView();
    } else {
        showToolView();
    }
}

void CheekPicDetailVC::showToolView() {
    refreshToolView();
    slideToolView(true);
}

void CheekPicDetailVC::hiddenToolView() {
    if (!toolView) {
        return;
    }
    slideToolView(false);
}

// Slides the tool bar in over the bottom edge (the tool button fading out) or back out below it.
void CheekPicDetailVC::slideToolView(bool open) {
    // The strong pointer in both blocks keeps the controller alive until the slide has ended.
    auto self = sharedAs<CheekPicDetailVC>();
    const double h = widgets::screenSize().height;
    kit::View::animate(
        kToolDuration,
        [self, h, open] {
            if (self->toolButton) {
                self->toolButton->setAlpha(open ? 0 : 1);
            }
            self->toolView->setAlpha(open ? 1 : 0);
            auto frame = self->toolView->frame();
            // On a screen 568 high the bar rests at 524 when open and at 568, just outside, when
            // closed.
            frame.origin.y = open ? h - 44 : h;
            self->toolView->setFrame(frame);
        },
        [self, open](bool) { self->bOpen = open; });
}

void CheekPicDetailVC::clcikDeteButton() {
    hiddenToolView();
}

void CheekPicDetailVC::clcikReloadButton() {
    reloadCurrentImage();
}

// Offers saving if the current picture is loaded and reloading if it is not. It does nothing while
// the bar is closed or in the deleting form, which has no save button. A negative page index is
// read as 0.
void CheekPicDetailVC::refreshToolView() {
    if (!bOpen || !saveButton) {
        return;
    }
    auto record =
        imageSource()->objectAtIndex(static_cast<std::size_t>(std::max<long>(currentImageIndex(), 0)));
    const bool loaded = record && record->image;
    saveButton->setHidden(!loaded);
    reloadButton->setHidden(loaded);
}

void CheekPicDetailVC::savePic() {
    auto record =
        imageSource()->objectAtIndex(static_cast<std::size_t>(std::max<long>(currentImageIndex(), 0)));
    if (!record || !record->image) {
        return;
    }
    // A pending save does not keep the viewer alive; if it is gone when the result comes, the
    // toast is shown from here instead.
    std::weak_ptr<CheekPicDetailVC> weakSelf = sharedAs<CheekPicDetailVC>();
    kit::PhotoLibrary::saveToSavedPhotos(record->image, [weakSelf](const std::optional<kit::Error>& error) {
        if (auto self = weakSelf.lock()) {
            self->imageDidFinishSaving(error);
        } else {
            kit::ToastCenter::defaultCenter().addToast(std::string(error ? kSaveFailedToast : kSavedToast));
        }
    });
}

void CheekPicDetailVC::imageDidFinishSaving(const std::optional<kit::Error>& error) {
    kit::ToastCenter::defaultCenter().addToast(std::string(error ? kSaveFailedToast : kSavedToast));
}

// Closes in two steps: with the bar open a tap only hides the bar, and a later one closes the
// viewer.
void CheekPicDetailVC::handTap() {
    if (bOpen) {
        hiddenToolView();
        return;
    }
    auto self = sharedAs<CheekPicDetailVC>();
    auto root = view();
    // dismissBlock may release the opener's last reference to the viewer, so the blocks hold both
    // the controller and its root view until the root has been removed.
    kit::View::animate(
        kToolDuration, [root] { root->setAlpha(0); },
        [self, root](bool) {
            if (self->dismissBlock) {
                self->dismissBlock();
            }
            root->removeFromSuperview();
        });
}

void CheekPicDetailVC::clcikDeleteButton() {
    auto alert = kit::create<kit::AlertView>(
        std::string("提示"), std::string("确定要删除？"),
        std::static_pointer_cast<kit::AlertViewDelegate>(sharedAs<CheekPicDetailVC>()), std::string("取消"),
        std::vector<std::string>{"确定"});
    alert->show();
}

void CheekPicDetailVC::clickedButtonAtIndex(kit::AlertView&, long buttonIndex) {
    // Index 1 is the confirming button, the one after cancel; any other answer leaves the pictures
    // untouched.
    if (buttonIndex != 1) {
        return;
    }
    // The index is read once up front, so deleteBlock and deleteItemAtIndex are given the same
    // picture.
    const long index = currentImageIndex();
    if (deleteBlock) {
        deleteBlock(index);
    }
    // The count is read before deleteItemAtIndex runs, so 1 means the last picture is going and
    // the viewer closes. This relies on deleteBlock not removing it from the same source first.
    if (imageSource()->numberOfImages() == 1) {
        handTap();
    }
    deleteItemAtIndex(index);
}

void CheekPicDetailVC::scrollToNewPage() {
    PagedPictureViewerController::scrollToNewPage();
    // The new page may differ in whether its picture is loaded, so the button is chosen again
    // after the base class has handled the change.
    refreshToolView();
}

void CheekPicDetailVC::downLoadImageFinish() {
    PagedPictureViewerController::downLoadImageFinish();
    refreshToolView();
}

void CheekPicDetailVC::dismiisCurrent() {
    PagedPictureViewerController::dismiisCurrent();
    handTap();
}

void CheekPicDetailVC::didReceiveMemoryWarning() {
    PagedPictureViewerController::didReceiveMemoryWarning();
    dismiisCurrent();
}

} // namespace pellak
