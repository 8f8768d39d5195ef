#pragma once
// The account screens' back arrow on the bar: a tap calls the screen's own leftButtonClick() for
// as long as the screen lives.

#include "CoreLib/ViewController+NavBar.h"
#include "kit/graphics/Image.h"

#include <memory>
#include <optional>

namespace pellak::account {

template <class Screen> void setBackArrow(const std::shared_ptr<Screen>& screen) {
    std::weak_ptr<Screen> weak = screen;
    NavBar::setLeftButtonWithImage(screen, kit::Image::named("common_navbar_back_nor"), nullptr, std::nullopt,
                                   [weak] {
                                       if (auto me = weak.lock()) {
                                           me->leftButtonClick();
                                       }
                                   });
}

} // namespace pellak::account
