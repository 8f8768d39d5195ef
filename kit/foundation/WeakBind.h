#pragma once

// One line that says "call this on the object if it still lives": the block holds the object
// weakly and does nothing once it is gone.
//   button->addTarget(event, kit::weakly(sharedAs<Screen>(), [](Screen& me, kit::Control&) { me.close(); }));
//   kit::markOverlay(*panel, kit::weakly(sharedAs<Cell>(), &Cell::closePanel));

#include <functional>
#include <memory>
#include <utility>

namespace kit {

template <class T, class F> auto weakly(const std::shared_ptr<T>& object, F call) {
    return [weak = std::weak_ptr<T>(object), call = std::move(call)](auto&&... args) {
        if (auto self = weak.lock()) {
            std::invoke(call, *self, std::forward<decltype(args)>(args)...);
        }
    };
}

} // namespace kit
