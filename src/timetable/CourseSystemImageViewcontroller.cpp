/*
 * Shows the saved timetable picture and replaces it through a captcha round trip. refesh asks for
 * the captcha address, keeps it in codeurlmr and presents the dialog; quedingCode then sends that
 * address together with the typed code, so it depends on refesh having run first. A fetched
 * picture goes to the user's file, and reloadView reads it from there, as it does on every
 * appearance. Pinches start from a factor shared through sharedScale, while panning moves the
 * image view itself.
 */
#include "timetable/CourseSystemImageViewcontroller.h"

#include "CoreLib/ViewController+HUD.h"
#include "kit/foundation/FileManager.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Image.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Gestures.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "net/PortAPI+Course.h"
#include "timetable/CourceSettingController.h"
#include "timetable/EduCourseLeadingTool.h"
#include "timetable/TimetableNames.h"
#include "widgets/MyMBProgressHUD.h"

namespace pellak {

using namespace timetable;

namespace {
// A function-local static, created on first use and returned by reference, so that lastScale,
// resetLastScale and scnale work on the same value.
double& sharedScale() {
    static double scale = 1.0;
    return scale;
}
} // namespace

double CourseSystemImageViewcontroller::lastScale() {
    return sharedScale();
}

void CourseSystemImageViewcontroller::resetLastScale() {
    sharedScale() = 1.0;
}

void CourseSystemImageViewcontroller::loadView() {
    edgesForExtendedLayout = kit::RectEdgeNone;
    const auto screen = kit::Screen::main().bounds();
    auto root = kit::create<kit::View>(kit::Rect(0, 0, screen.width(), screen.height() - 64));
    root->setBackgroundColor(kit::Color::whiteColor());
    // Clipping keeps a picture that was zoomed or dragged beyond the root's edges from being drawn
    // outside it.
    root->setClipsToBounds(true);
    image = kit::create<kit::ImageView>(root->bounds());
    image->contentMode = kit::ContentMode::ScaleAspectFit;
    root->addSubview(image);
    setView(root);
}

void CourseSystemImageViewcontroller::viewDidLoad() {
    BSViewController::viewDidLoad();
    initUI();
}

// Reading the file here and not just once at load also picks up a picture that was replaced while
// another screen was on top.
void CourseSystemImageViewcontroller::viewWillAppear(bool animated) {
    BSViewController::viewWillAppear(animated);
    reloadView();
}

void CourseSystemImageViewcontroller::initUI() {
    setTitle(std::string(kTitle));
    image->addGestureRecognizer(kit::create<kit::PinchGestureRecognizer>(kit::weakly(
        sharedAs<CourseSystemImageViewcontroller>(),
        [](CourseSystemImageViewcontroller& self, kit::GestureRecognizer& pinch) { self.scnale(pinch); })));
    image->addGestureRecognizer(kit::create<kit::PanGestureRecognizer>(kit::weakly(
        sharedAs<CourseSystemImageViewcontroller>(),
        [](CourseSystemImageViewcontroller& self, kit::GestureRecognizer& pan) { self.handlePan(pan); })));
    image->userInteractionEnabled = true;
    auto more = kit::create<kit::BarButtonItem>(
        kit::Image::named("right_image"), kit::BarButtonItemStyle::Bordered,
        kit::weakly(sharedAs<CourseSystemImageViewcontroller>(),
                    [](CourseSystemImageViewcontroller& self, kit::BarButtonItem&) { self.moreButton(); }));
    auto refresh = kit::create<kit::BarButtonItem>(
        kit::Image::named("ic_func_refresh"), kit::BarButtonItemStyle::Bordered,
        kit::weakly(sharedAs<CourseSystemImageViewcontroller>(),
                    [](CourseSystemImageViewcontroller& self, kit::BarButtonItem&) { self.refesh(); }));
    more->setTintColor(kit::Color::whiteColor());
    refresh->setTintColor(kit::Color::whiteColor());
    navigationItem()->setRightBarButtonItems({more, refresh});
}

void CourseSystemImageViewcontroller::reloadView() {
    // The picture of the signed-in user; the file name is made from the user id, never read back
    // from the settings.
    const auto path = EduCourseLeadingTool::eduImagePath();
    // With no file the image is set to null, so a picture shown earlier does not stay on screen
    // for a user who has none.
    image->setImage(kit::FileManager::exists(path) ? kit::Image::fromFile(path) : nullptr);
}

void CourseSystemImageViewcontroller::scnale(kit::GestureRecognizer& recognizer) {
    auto* pinch = dynamic_cast<kit::PinchGestureRecognizer*>(&recognizer);
    if (!pinch) {
        return;
    }
    const double s = pinch->scale;
    // Enlarging adds the pinch's growth to the stored factor, shrinking multiplies it. From a
    // stored 1.5, a pinch of 1.4 gives 1.9 and a pinch of 0.5 gives 0.75. Both branches meet at a
    // pinch of 1, which leaves 1.5, so the picture does not jump when the fingers change
    // direction.
    const double factor = s > 1 ? s - 1 + sharedScale() : s * sharedScale();
    image->setTransform(kit::AffineTransform::scale(factor, factor));
    // The pinch scale is measured from the start of the gesture, so the stored factor may change
    // only when it ends. Storing it on each move would apply the same growth again and again.
    if (pinch->state() == kit::GestureState::Ended) {
        sharedScale() = factor;
    }
}

void CourseSystemImageViewcontroller::handlePan(kit::GestureRecognizer& recognizer) {
    auto* pan = dynamic_cast<kit::PanGestureRecognizer*>(&recognizer);
    if (!pan) {
        return;
    }
    const auto travel = pan->translationInView(view());
    const auto center = image->center();
    image->setCenter(kit::Point(center.x + travel.x, center.y + travel.y));
    // Resetting the translation makes the next call report only the travel since this one. If the
    // finger is 10 points along and then 25, the centre moves by 10 and then 15; without the reset
    // it would move by 10 and then 25.
    pan->setTranslation(kit::Point(0, 0), view());
}

void CourseSystemImageViewcontroller::moreButton() {
    if (auto navigation = navigationController()) {
        navigation->pushViewController(kit::create<CourceSettingController>(), true);
    }
}

void CourseSystemImageViewcontroller::refesh() {
    MyMBProgressHUD::show(std::string(kWait));
    PortAPI::getEduCode(
        *this,
        kit::weaklyAfter(
            [] { MyMBProgressHUD::hidden(); }, sharedAs<CourseSystemImageViewcontroller>(),
            [](const std::shared_ptr<CourseSystemImageViewcontroller>& self, const std::string& address) {
                auto dialog = kit::create<CodeCon>();
                dialog->codeURL = address;
                dialog->delegate = std::static_pointer_cast<CodeConDelegate>(self);
                dialog->TapBackBlock2 =
                    kit::weakly(self, [](CourseSystemImageViewcontroller& me, const kit::Value&) {
                        me.dismissViewController(true);
                    });
                // Kept for quedingCode, which has to send the code together with the address of
                // the captcha it belongs to.
                self->codeurlmr = address;
                self->presentViewController(dialog, true);
                kit::UserDefaults::standard().setBool(true, kShowImageCourse);
            }),
        kit::weaklyAfter([] { MyMBProgressHUD::hidden(); }, sharedAs<CourseSystemImageViewcontroller>(),
                         [](const std::shared_ptr<CourseSystemImageViewcontroller>& self,
                            const PortAPI::Failure&) { HUD::showToast(self, std::string(kFailed)); }));
}

void CourseSystemImageViewcontroller::quedingCode(const std::string& code) {
    MyMBProgressHUD::show(std::string(kWait));
    // The callbacks hold the controller weakly, so a slow download does not keep a closed screen
    // alive.
    std::weak_ptr<CourseSystemImageViewcontroller> weak = sharedAs<CourseSystemImageViewcontroller>();
    PortAPI::getEduCourseImage(
        *this, codeurlmr, code,
        [weak](const std::string& address) {
            const auto path = EduCourseLeadingTool::eduImagePath();
            kit::UserDefaults::standard().setObject(kit::Value(path.string()), kImagePath);
            // Fetched off the main thread with a size bound; nothing that is not a picture is
            // written, and the picture shown before stays.
            EduCourseLeadingTool::fetchPicture(address, path, [weak](bool written) {
                // Hidden before the controller is looked up, so the wait indicator also goes away
                // when the screen was closed during the download.
                MyMBProgressHUD::hidden();
                auto self = weak.lock();
                if (!self) {
                    return;
                }
                if (!written) {
                    HUD::showToast(self, std::string(EduCourseLeadingTool::kNoPicture));
                    return;
                }
                self->reloadView();
            });
        },
        [](const PortAPI::Failure&) { MyMBProgressHUD::hidden(); });
}

// Clearing the flag makes the timetable screen draw its grid instead of the picture when it next
// appears.
void CourseSystemImageViewcontroller::qiehuan() {
    if (auto navigation = navigationController()) {
        navigation->popViewController(true);
    }
    kit::UserDefaults::standard().setBool(false, kShowImageCourse);
}

} // namespace pellak
