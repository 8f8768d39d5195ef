#pragma once
// kit::format: printf-style formatting with the platform's "%@" (an object's description), made
// type-safe: every argument is captured as a FormatArg and each conversion reads the argument as
// the kind it asks for.
//
//   %@       any kit::Value (description), text, C text, optional text (absent: "(null)"),
//            shared_ptr to a kit::Object (its description; null: "(null)"), kit::Error, a number
//   %d %i    signed integers; length modifiers hh h l ll q z t j give the width as in C, so %d
//            of 2^32 + 5 prints 5 and %u of -1 prints 4294967295
//   %u %x %X %o   unsigned integers (same widths)
//   %c %C    a character code (written as UTF-8)
//   %f %F %e %E %g %G %a %A   reals
//   %s %S    text (as %@)
//   %p       an object's address
//   %%       a percent sign
// Flags (- + space # 0 '), width and precision (digits or *) and positions (%2$@) as in printf;
// "%0.1f" and "%02ld" work as they do there. Numbers are written with "." whatever the locale.
//
// An argument of another kind is converted, never misread: a text given to %d is read as its
// intValue, a real given to %d is truncated, a number given to %@ is written in decimal. A
// missing argument reads as nothing ("(null)", 0); extra arguments are ignored; an unknown
// conversion is copied to the output as written.

#include "kit/foundation/Error.h"
#include "kit/foundation/Object.h"
#include "kit/foundation/Value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

namespace kit {

class FormatArg {
public:
    struct Absent {};
    using Storage =
        std::variant<Absent, std::int64_t, std::uint64_t, double, std::string, Value, ObjectPtr, Error>;

    FormatArg() = default;
    template <class T, std::enable_if_t<std::is_integral_v<T> && std::is_signed_v<T>, int> = 0>
    FormatArg(T v) : v_(static_cast<std::int64_t>(v)) {}
    template <class T, std::enable_if_t<std::is_integral_v<T> && std::is_unsigned_v<T>, int> = 0>
    FormatArg(T v) : v_(static_cast<std::uint64_t>(v)) {}
    template <class T, std::enable_if_t<std::is_enum_v<T>, int> = 0>
    FormatArg(T v) : FormatArg(static_cast<std::underlying_type_t<T>>(v)) {}
    template <class T, std::enable_if_t<std::is_floating_point_v<T>, int> = 0>
    FormatArg(T v) : v_(static_cast<double>(v)) {}
    FormatArg(bool v) : v_(static_cast<std::int64_t>(v ? 1 : 0)) {}
    FormatArg(const char* s) {
        if (s) {
            v_ = std::string(s);
        }
    }
    FormatArg(std::string s) : v_(std::move(s)) {}
    FormatArg(std::string_view s) : v_(std::string(s)) {}
    FormatArg(const std::optional<std::string>& s) {
        if (s) {
            v_ = *s;
        }
    }
    FormatArg(const Value& v) : v_(v) {}
    FormatArg(const Array& a) : v_(Value(a)) {}
    FormatArg(const Dictionary& d) : v_(Value(d)) {}
    template <class T, std::enable_if_t<std::is_base_of_v<Object, T>, int> = 0>
    FormatArg(const std::shared_ptr<T>& object) : v_(std::static_pointer_cast<Object>(object)) {}
    FormatArg(const Error& error) : v_(error) {}

    const Storage& storage() const { return v_; }

private:
    Storage v_;
};

// Formats with arguments already captured (for callers holding a list of arguments).
std::string vformat(std::string_view format, std::span<const FormatArg> args);

template <class... Args> std::string format(std::string_view fmt, Args&&... args) {
    if constexpr (sizeof...(Args) == 0) {
        return vformat(fmt, {});
    } else {
        const FormatArg list[] = {FormatArg(std::forward<Args>(args))...};
        return vformat(fmt, list);
    }
}

} // namespace kit
