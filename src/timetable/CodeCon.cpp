/*
 * Builds and runs a captcha dialog: a picture on a button, a field for the typed code, and submit,
 * cancel and close buttons. loadView creates the controls, viewDidLoad connects them, and
 * viewDidAppear loads the picture from codeURL, so codeURL has to be set before the dialog
 * appears. A tap on the picture asks the server for a new address, stores it in codeURL and goes
 * through the same loadPicture. Submitting dismisses the dialog and hands the code to the
 * delegate, while cancel and close only report through TapBackBlock2.
 */
#include "timetable/CodeCon.h"

#include "CoreLib/Color+Custom.h"
#include "CoreLib/String+Formatter.h"
#include "CoreLib/ViewController+HUD.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/services/ImageLoader.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Gestures.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TextField.h"
#include "kit/ui/Window.h"
#include "net/PortAPI+Account.h"
#include "util/PellakUitlCommon.h"
#include "widgets/MyMBProgressHUD.h"

namespace pellak {

namespace {

kit::Color codeHex(const char* text) {
    return Custom::colorWithHexString(kit::Value(text));
}

void endKeyWindowEditing() {
    if (auto window = kit::Application::shared().keyWindow()) {
        window->endEditing(true);
    }
}

} // namespace

// Child frames are in the panel's own coordinates, and the panel is w - 60 wide. With w = 320 the
// panel is 260 wide, the text field runs from 20 to 130 and the picture button from 140 to 240.
void CodeCon::loadView() {
    const auto screen = kit::Screen::main().bounds();
    const double w = screen.width();
    backAllView = kit::create<kit::View>(screen);
    backAllView->setBackgroundColor(kit::Color::colorWithWhite(0, 0.4));
    backView = kit::create<kit::View>(kit::Rect(30, 150, w - 60, 200));
    backView->setBackgroundColor(kit::Color::whiteColor());
    auto title = kit::create<kit::Label>(kit::Rect(0, 12, w - 60, 22));
    title->setText(std::string("请输入验证码"));
    title->setTextAlignment(kit::TextAlignment::Center);
    title->setFont(kit::Font::systemFont(16));
    backView->addSubview(title);
    codeTextField = kit::create<kit::TextField>(kit::Rect(20, 50, w - 60 - 150, 40));
    codeTextField->setPlaceholder(std::string("验证码"));
    codeTextField->setBorderStyle(kit::TextBorderStyle::RoundedRect);
    backView->addSubview(codeTextField);
    codeNumberButton =
        kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(w - 60 - 120, 50, 100, 40));
    codeNumberButton->setBackgroundColor(codeHex("f2f2f2"));
    backView->addSubview(codeNumberButton);
    closeButton = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(w - 60 - 40, 4, 36, 36));
    closeButton->setImage(kit::Image::named("ic_campus_cancel_2x_"));
    backView->addSubview(closeButton);
    // Two equal buttons with 20 points at each edge and between them: for w = 320 half is 100, so
    // cancel covers 20 to 120 and submit 140 to 240.
    const double half = (w - 60 - 60) / 2;
    cancleButton = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(20, 130, half, 40));
    cancleButton->setTitle(std::string("取消"));
    submitButton = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(40 + half, 130, half, 40));
    submitButton->setTitle(std::string("确定"));
    backView->addSubview(cancleButton);
    backView->addSubview(submitButton);
    backAllView->addSubview(backView);
    setView(backAllView);
}

void CodeCon::viewDidLoad() {
    BSViewController::viewDidLoad();
    backAllView->userInteractionEnabled = true;
    // The handlers hold the dialog weakly: it owns these views and the views own their handlers,
    // so a strong capture would keep it alive for good.
    backAllView->addGestureRecognizer(kit::create<kit::TapGestureRecognizer>(kit::weakly(
        sharedAs<CodeCon>(), [](CodeCon& self, kit::GestureRecognizer&) { self.closeBorder(); })));
    codeTextField->delegate = std::static_pointer_cast<kit::TextFieldDelegate>(sharedAs<CodeCon>());
    PellakUitlCommon::setFlat(backView, 4);
    submitButton->setBackgroundColor(codeHex("32cbbb"));
    PellakUitlCommon::setFlat(submitButton, 5, codeHex("32cbbb"), 0);
    submitButton->setTitleColor(codeHex("ffffff"));
    PellakUitlCommon::setFlat(cancleButton, 5, codeHex("32cbbb"), 1.5);
    cancleButton->setBackgroundColor(kit::Color::whiteColor());
    cancleButton->setTitleColor(codeHex("32cbbb"));
    submitButton->addTarget(
        kit::ControlEventTouchUpInside,
        kit::weakly(sharedAs<CodeCon>(), [](CodeCon& self, kit::Control&) { self.submitButtonClick(); }));
    cancleButton->addTarget(
        kit::ControlEventTouchUpInside,
        kit::weakly(sharedAs<CodeCon>(), [](CodeCon& self, kit::Control&) { self.cancleClick(); }));
    codeNumberButton->addTarget(
        kit::ControlEventTouchUpInside,
        kit::weakly(sharedAs<CodeCon>(), [](CodeCon& self, kit::Control&) { self.codeNumberButtonClick(); }));
    closeButton->addTarget(
        kit::ControlEventTouchUpInside,
        kit::weakly(sharedAs<CodeCon>(), [](CodeCon& self, kit::Control&) { self.closeButtonClick(); }));
}

void CodeCon::viewDidDisappear(bool animated) {
    BSViewController::viewDidDisappear(animated);
    endKeyWindowEditing();
    hiddenView();
}

void CodeCon::closeBorder() {
    endKeyWindowEditing();
}

bool CodeCon::textFieldShouldReturn(kit::TextField&) {
    endKeyWindowEditing();
    return true;
}

// One closing can come through here twice, from closeButtonClick and again from viewDidDisappear.
void CodeCon::hiddenView() {
    if (isViewLoaded()) {
        view()->removeFromSuperview();
    }
}

// Runs at each appearance and reads codeURL as it stands then, so the address may still be set
// after the view has been loaded.
void CodeCon::viewDidAppear(bool animated) {
    BSViewController::viewDidAppear(animated);
    loadPicture();
}

void CodeCon::loadPicture() {
    kit::ImageLoader::shared().load(
        codeURL, {}, nullptr,
        kit::weakly(sharedAs<CodeCon>(),
                    [](CodeCon& self, const kit::ImagePtr& image, const std::optional<kit::Error>&,
                       kit::ImageCacheType, const std::string&) {
                        // A reply that is no picture leaves the button empty; the user can
                        // ask for another.

                        self.codeNumberButton->setImage(image);
                    }));
}

// An empty code leaves the dialog open with a toast; the delegate is not called.
void CodeCon::submitButtonClick() {
    const std::string code = codeTextField->text();
    if (Formatter::isNullOrEmpty(kit::Value(code))) {
        HUD::showToast(sharedAs<kit::ViewController>(), std::string(kEmptyCode));
        return;
    }
    // Dismissing may drop the last outside reference to the dialog, and delegate is still read
    // after it; this reference keeps the object alive until the method returns.
    auto keep = sharedAs<CodeCon>();
    dismissViewController(true);
    if (delegate) {
        delegate->quedingCode(code);
    }
}

// Hiding the progress notice is passed apart from the weakly held dialog in both outcomes, so the
// notice does not depend on the dialog still being there.
void CodeCon::codeNumberButtonClick() {
    MyMBProgressHUD::showView(std::nullopt, view());
    PortAPI::getValidCode(*this,
                          kit::weaklyAfter([] { MyMBProgressHUD::hidden(); }, sharedAs<CodeCon>(),
                                           [](CodeCon& self, const kit::Value& reply) {
                                               // The address has to be replaced first, because
                                               // loadPicture takes it from codeURL. On failure the
                                               // old address and picture stay.
                                               self.codeURL = reply["url"].stringValue();
                                               self.loadPicture();
                                           }),
                          kit::weaklyAfter([] { MyMBProgressHUD::hidden(); }, sharedAs<CodeCon>(),
                                           [](const std::shared_ptr<CodeCon>& self, const PortAPI::Failure&) {
                                               HUD::showToast(self, std::string(kNewCodeFailed));
                                           }));
}

// Neither dismisses nor hides anything itself. The check matters because calling an empty
// std::function throws.
void CodeCon::cancleClick() {
    if (TapBackBlock2) {
        TapBackBlock2(kit::Value());
    }
}

bool CodeCon::goBackByKey() {
    closeButtonClick();
    return true;
}

// The view is taken away before the block runs, so the block already finds the dialog off the
// screen.
void CodeCon::closeButtonClick() {
    hiddenView();
    if (TapBackBlock2) {
        TapBackBlock2(kit::Value());
    }
}

} // namespace pellak
