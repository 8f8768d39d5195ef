/*
 * Keeps one indicator in a function-local static that starts out null and reaches it only through
 * hudSlot. Both show functions fill the slot if it is empty and then run configureHud, so a reused
 * indicator gets the same setup as a new one. Both hidden functions swap null into the slot before
 * they touch the indicator, so isShow is already false while it fades.
 */
#include "widgets/MyMBProgressHUD.h"

#include "widgets/WidgetWindow.h"

#include "kit/ui/ProgressHUD.h"
#include "kit/ui/Window.h"

#include <utility>

namespace pellak {

namespace {

std::shared_ptr<kit::ProgressHUD>& hudSlot() {
    static std::shared_ptr<kit::ProgressHUD> hud;
    return hud;
}

void configureHud(kit::ProgressHUD& hud, const std::optional<std::string>& text, bool dim) {
    hud.setMode(kit::ProgressHUDMode::Indeterminate);
    hud.taskInProgress = true;
    hud.setDimBackground(dim);
    hud.setLabelText(text);
    hud.show(true);
}

} // namespace

void MyMBProgressHUD::show(const std::optional<std::string>& text) {
    if (!hudSlot()) {
        auto window = widgets::mainWindow();
        // With no window the slot stays empty, so the next show tries again.
        if (!window) {
            return;
        }
        auto hud = kit::ProgressHUD::initWithWindow(window);
        window->addSubview(hud);
        hudSlot() = hud;
    }
    configureHud(*hudSlot(), text, true);
}

void MyMBProgressHUD::showView(const std::optional<std::string>& text,
                               const std::shared_ptr<kit::View>& view) {
    if (!hudSlot()) {
        if (!view) {
            return;
        }
        hudSlot() = kit::ProgressHUD::showHUDAddedTo(view, true);
    }
    configureHud(*hudSlot(), text, false);
}

void MyMBProgressHUD::hidden() {
    if (auto hud = std::exchange(hudSlot(), nullptr)) {
        hud->hide(true);
        hud->removeFromSuperview();
    }
}

void MyMBProgressHUD::hidden(bool, double delay) {
    if (auto hud = std::exchange(hudSlot(), nullptr)) {
        // The slot has let go of it, so the indicator must remove itself.
        hud->removeFromSuperViewOnHide = true;
        hud->hide(true, delay);
    }
}

bool MyMBProgressHUD::isShow() {
    return hudSlot() != nullptr;
}

void MyMBProgressHUD::reset() {
    hudSlot() = nullptr;
}

std::shared_ptr<kit::ProgressHUD> MyMBProgressHUD::current() {
    return hudSlot();
}

} // namespace pellak
