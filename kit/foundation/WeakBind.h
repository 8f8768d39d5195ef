#pragma once

// One line that says "call this on the object if it still lives": the block holds the object
// weakly and does nothing once it is gone.
//   button->addTarget(event, kit::weakly(sharedAs<Screen>(), [](Screen& me, kit::Control&) { me.close(); }));
//   kit::markOverlay(*panel, kit::weakly(sharedAs<Cell>(), &Cell::closePanel));
// A block that hands the object on (to a toast, a later step) takes its owning pointer instead:
//   kit::weakly(sharedAs<Screen>(), [](const std::shared_ptr<Screen>& me) { showToast(me, text); })
// The block is called with the arguments it accepts and no others, so a callback slot with
// overloads picks the same one it would pick for the block itself.

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace kit {

template <class T, class F> auto weakly(const std::shared_ptr<T>& object, F call) {
    return [ weak = std::weak_ptr<T>(object), call = std::move(call) ]<class... Args>(
               Args && ... args) requires std::is_invocable_v<const F&, T&, Args...> ||
               std::is_invocable_v < const F&,
           const std::shared_ptr<T>
    &, Args... > {
        if (auto self = weak.lock()) {
            if constexpr (std::is_invocable_v<const F&, T&, Args...>) {
                std::invoke(call, *self, std::forward<Args>(args)...);
            } else {
                std::invoke(call, self, std::forward<Args>(args)...);
            }
        }
    };
}

} // namespace kit
