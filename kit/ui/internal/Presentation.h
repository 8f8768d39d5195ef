#pragma once
// Presentation bookkeeping shared by screens and windows (a window installs its root screen with
// the same rules a presentation follows). Included by their sources only.

#include "kit/ui/Application.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"

#include <algorithm>
#include <vector>

namespace kit {

// Presentation bookkeeping: the screens stacked in one window, from the bottom screen up through
// the presented ones.

struct ViewController::Presentation {
    // Whether a window is shown and on the application's list.
    static bool isOnScreen(const std::shared_ptr<Window>& window) {
        if (!window || window->isHidden()) {
            return false;
        }
        auto windows = Application::shared().windows();
        return std::find(windows.begin(), windows.end(), window) != windows.end();
    }

    static std::vector<ViewControllerPtr> chain(const ViewControllerPtr& bottom) {
        std::vector<ViewControllerPtr> out;
        for (auto c = bottom; c; c = c->presented_) {
            out.push_back(c);
        }
        return out;
    }

    static ViewControllerPtr bottomOf(ViewControllerPtr c) {
        while (auto p = c->presenting_.lock()) {
            c = p;
        }
        return c;
    }

    // Whether a presented screen hides what lies below it.
    static bool covers(const ViewController& c) {
        if (c.presentsInOwnWindow()) {
            return false;
        }
        switch (c.modalPresentationStyle) {
        case ModalPresentationStyle::OverFullScreen:
        case ModalPresentationStyle::OverCurrentContext:
        case ModalPresentationStyle::Custom:
            return false;
        default:
            return true;
        }
    }

    static std::size_t firstShown(const std::vector<ViewControllerPtr>& chain) {
        std::size_t from = 0;
        for (std::size_t i = 1; i < chain.size(); ++i) {
            if (covers(*chain[i])) {
                from = i;
            }
        }
        return from;
    }

    // The screens of a chain that are on screen.
    static std::vector<ViewControllerPtr> shown(const std::vector<ViewControllerPtr>& chain,
                                                bool bottomShown) {
        if (!bottomShown || chain.empty()) {
            return {};
        }
        return {chain.begin() + static_cast<std::ptrdiff_t>(firstShown(chain)), chain.end()};
    }

    static bool bottomShown(const ViewControllerPtr& bottom) {
        if (auto w = bottom->rootWindow()) {
            return isOnScreen(w);
        }
        return bottom->view_ && isOnScreen(bottom->view_->window());
    }

    // Hides the views covered by a full-screen presentation and shows the others.
    static void applyVisibility(const std::vector<ViewControllerPtr>& chain) {
        std::size_t from = firstShown(chain);
        for (std::size_t i = 0; i < chain.size(); ++i) {
            if (chain[i]->view_ && !chain[i]->ownWindow_) {
                chain[i]->view_->setHidden(i < from);
            }
        }
    }

    static void begin(const std::vector<ViewControllerPtr>& leaving,
                      const std::vector<ViewControllerPtr>& arriving, bool animated) {
        for (const auto& c : leaving) {
            c->beginAppearanceTransition(false, animated);
        }
        for (const auto& c : arriving) {
            c->beginAppearanceTransition(true, animated);
        }
    }

    static void end(const std::vector<ViewControllerPtr>& leaving,
                    const std::vector<ViewControllerPtr>& arriving) {
        for (const auto& c : leaving) {
            c->endAppearanceTransition();
        }
        for (const auto& c : arriving) {
            c->endAppearanceTransition();
        }
    }

    static void closeOwnWindow(ViewController& c) {
        auto window = std::move(c.ownWindow_);
        c.ownWindow_.reset();
        if (!window) {
            return;
        }
        bool wasKey = window->isKeyWindow();
        window->setHidden(true);
        auto previous = c.previousKeyWindow_.lock();
        c.previousKeyWindow_.reset();
        if (wasKey && previous && isOnScreen(previous)) {
            previous->makeKeyWindow();
        }
    }
};

} // namespace kit
