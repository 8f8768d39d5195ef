#pragma once
// The account screens' back arrow on the bar: a tap calls the screen's own leftButtonClick() for
// as long as the screen lives.

#include "CoreLib/ViewController+NavBar.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Image.h"

#include <memory>
#include <optional>

namespace pellak::account {

template <class Screen> void setBackArrow(const std::shared_ptr<Screen>& screen) {
    NavBar::setLeftButtonWithImage(screen, kit::Image::named("common_navbar_back_nor"), nullptr, std::nullopt,
                                   kit::weakly(screen, [](Screen& me) { me.leftButtonClick(); }));
}

} // namespace pellak::account
