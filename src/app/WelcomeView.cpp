/*
 * Builds the welcome pop-up in code, wires its two buttons and puts it over a host view. Both
 * factory methods go through the same loader, which registers the layout when needed, loads an
 * instance and binds the taps, and then they apply the colours and corners. The picture and the
 * main button's text depend on `type`, so they are filled in by a separate update that has to run
 * after `type` is set. A tap then either fades the pop-up out or removes it and tells the
 * delegate.
 */
#include "app/WelcomeView.h"

#include "CoreLib/Color+Custom.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Layouts.h"
#include "util/PellakUitlCommon.h"

namespace pellak {

namespace {

kit::Color welcomeColor(const char* text) {
    return Custom::colorWithHexString(kit::Value(text));
}

// The layout file: the dimmed pop-up with its rounded panel, picture and two buttons.
void registerWelcomeLayout() {
    // The layout is registered under its name once; later loads find it there and leave it alone.
    if (kit::Layouts::hasLayout(WelcomeView::kLayout)) {
        return;
    }
    kit::Layouts::registerLayout(WelcomeView::kLayout, [](const std::shared_ptr<kit::Object>&) {
        auto popup = kit::create<WelcomeView>(kit::Rect(0, 0, 320, 568));
        popup->setBackgroundColor(kit::Color(0, 0, 0, 0.5));
        // Centred in the 320 x 568 pop-up: 35 + 250 + 35 = 320 across and 124 + 320 + 124 = 568
        // down.
        auto panel = kit::create<kit::View>(kit::Rect(35, 124, 250, 320));
        panel->setBackgroundColor(kit::Color::whiteColor());
        auto picture = kit::create<kit::ImageView>(kit::Rect(0, 0, 250, 250));
        auto later = kit::Button::buttonWithType(kit::ButtonType::Custom);
        // The buttons span 15 to 115 and 135 to 235 of the panel's 250, so the side margins are 15
        // each and the gap is 20.
        later->setFrame(kit::Rect(15, 268, 100, 36));
        auto go = kit::Button::buttonWithType(kit::ButtonType::Custom);
        go->setFrame(kit::Rect(135, 268, 100, 36));
        // The outlets set below are weak and these locals end with the lambda, so the view tree
        // has to own the picture, the buttons and the panel.
        panel->addSubview(picture);
        panel->addSubview(later);
        panel->addSubview(go);
        popup->addSubview(panel);
        popup->contentView = panel;
        popup->backImage = picture;
        popup->delayBtn = later;
        popup->goWelcomeBtn = go;
        return kit::Layouts::Objects{popup};
    });
}

std::shared_ptr<WelcomeView> loadWelcomePopup() {
    registerWelcomeLayout();
    auto popup = kit::Layouts::loadFirst<WelcomeView>(WelcomeView::kLayout);
    if (auto later = popup->delayBtn.lock()) {
        // Bound weakly because the button sits inside the pop-up; a strong capture would make the
        // two keep each other alive.
        later->addTarget(kit::ControlEventTouchUpInside,
                         kit::weakly(popup, [](WelcomeView& self, kit::Control&) { self.delayBtnClick(); }));
    }
    if (auto go = popup->goWelcomeBtn.lock()) {
        go->addTarget(kit::ControlEventTouchUpInside,
                      kit::weakly(popup, [](WelcomeView& self, kit::Control&) { self.goClick(); }));
    }
    return popup;
}

} // namespace

// Leaves the picture and the main button's title unset: the caller picks `type` and calls
// updateView() for them.
std::shared_ptr<WelcomeView> WelcomeView::initWithFrame(const kit::Rect& frame) {
    auto popup = loadWelcomePopup();
    popup->style();
    popup->setFrame(frame);
    return popup;
}

std::shared_ptr<WelcomeView> WelcomeView::showOnView(const std::shared_ptr<kit::View>& view, bool type) {
    auto popup = loadWelcomePopup();
    popup->style();
    // Must precede updateView(), which reads it to choose the picture and the title.
    popup->type = type;
    if (view) {
        popup->setFrame(view->frame());
    }
    popup->updateView();
    if (view) {
        view->addSubview(popup);
    }
    return popup;
}

void WelcomeView::style() {
    if (auto later = delayBtn.lock()) {
        later->setTitle(std::string("稍后再说"));
        later->setBackgroundColor(kit::Color::whiteColor());
        later->setTitleColor(welcomeColor("45cfc0"));
        PellakUitlCommon::setFlat(later, 5, welcomeColor("32cbbb"), 1);
    }
    if (auto go = goWelcomeBtn.lock()) {
        go->setBackgroundColor(welcomeColor("32cbbb"));
        go->setTitleColor(kit::Color::whiteColor());
        PellakUitlCommon::setFlat(go, 5, kit::Color::clearColor(), 0);
    }
    if (auto panel = contentView.lock()) {
        PellakUitlCommon::setFlat(panel, 5);
    }
}

void WelcomeView::updateView() {
    if (auto picture = backImage.lock()) {
        picture->setImage(kit::Image::named(type ? "welcomImage" : "Welcome2"));
    }
    if (auto go = goWelcomeBtn.lock()) {
        go->setTitle(std::string(type ? "去帮助学弟学妹" : "去新生攻略"));
    }
}

void WelcomeView::delayBtnClick() {
    // Both closures hold the pop-up strongly, so it lives until the fade to 0.7 has ended and it
    // has been removed.
    auto self = sharedAs<WelcomeView>();
    kit::View::animate(
        0.3, [self] { self->setAlpha(0.7); }, [self](bool) { self->removeFromSuperview(); });
}

void WelcomeView::goClick() {
    // Removal may drop the last outside reference, and `delegate` is still read afterwards, so a
    // strong reference is held for the whole call.
    auto self = sharedAs<WelcomeView>();
    removeFromSuperview();
    if (auto receiver = delegate.lock()) {
        receiver->goWelecomClcik();
    }
}

} // namespace pellak
