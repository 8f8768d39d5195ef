#pragma once

// One line that says "call this on the object if it still lives": the block holds the object
// weakly and does nothing once it is gone.
//   button->addTarget(event, kit::weakly(sharedAs<Screen>(), [](Screen& me, kit::Control&) { me.close(); }));
//   kit::markOverlay(*panel, kit::weakly(sharedAs<Cell>(), &Cell::closePanel));
// A block that hands the object on (to a toast, a later step) takes its owning pointer instead:
//   kit::weakly(sharedAs<Screen>(), [](const std::shared_ptr<Screen>& me) { showToast(me, text); })
// The block is called with the arguments it accepts and no others, so a callback slot with
// overloads picks the same one it would pick for the block itself.
// A block that answers (a view to show, a list to read) answers the same through the binding,
// by value (a member's reference is copied: the object may go while the caller holds it), and
// once the object is gone the binding answers an empty value (nullptr, false, 0, "").
// A block with a part that runs whether or not the object lives (hiding the progress indicator,
// closing the alert that asked) runs that part first, then the bound block:
//   kit::weaklyAfter([] { MyMBProgressHUD::hidden(); }, sharedAs<Screen>(), &Screen::reload)
// The first part takes the call's arguments when it accepts them, and nothing otherwise.

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace kit {

namespace detail {

template <class F, class T, class... Args>
concept CallsOnObject = std::is_invocable_v<const F&, T&, Args...>;
template <class F, class T, class... Args>
concept CallsOnOwner = std::is_invocable_v < const F&,
        const std::shared_ptr<T>
&, Args... > ;

template <class F, class T, class... Args> struct WeakAnswer {
    using type = std::remove_cvref_t<std::invoke_result_t<const F&, const std::shared_ptr<T>&, Args...>>;
};
template <class F, class T, class... Args>
requires CallsOnObject<F, T, Args...>
struct WeakAnswer<F, T, Args...> {
    using type = std::remove_cvref_t<std::invoke_result_t<const F&, T&, Args...>>;
};

template <class Always, class... Args> void runFirst(const Always& always, Args&... args) {
    if constexpr (std::is_invocable_v<const Always&, Args&...>) {
        always(args...);
    } else {
        always();
    }
}

} // namespace detail

template <class T, class F> auto weakly(const std::shared_ptr<T>& object, F call) {
    return [ weak = std::weak_ptr<T>(object), call = std::move(call) ]<class... Args>(
        Args && ... args) requires detail::CallsOnObject<F, T, Args...> ||
        detail::CallsOnOwner<F, T, Args...> {
        using Answer = typename detail::WeakAnswer<F, T, Args...>::type;
        static_assert(std::is_void_v<Answer> || std::is_default_constructible_v<Answer>,
                      "a bound block answers a value it can give empty once the object is gone");
        if (auto self = weak.lock()) {
            if constexpr (detail::CallsOnObject<F, T, Args...>) {
                return static_cast<Answer>(std::invoke(call, *self, std::forward<Args>(args)...));
            } else {
                return static_cast<Answer>(std::invoke(call, self, std::forward<Args>(args)...));
            }
        }
        return Answer();
    };
}

template <class Always, class T, class F>
auto weaklyAfter(Always always, const std::shared_ptr<T>& object, F call) {
    using Bound = decltype(weakly(object, std::move(call)));
    return [ always = std::move(always), bound = weakly(object, std::move(call)) ]<class... Args>(
        Args && ... args) requires std::is_invocable_v<const Bound&, Args...> {
        detail::runFirst(always, args...);
        return bound(std::forward<Args>(args)...);
    };
}

} // namespace kit
