/*
 * Expands printf-style text with typed arguments. vformat copies literal text and parses each %
 * sequence into a Spec, in the order position, flags, width, precision, length, conversion;
 * formatOne then reads the argument as the kind the conversion asks for and writes it. Arguments
 * carry their own type, so a mismatched one is converted and a missing one counts as absent, where
 * C's printf would have undefined behaviour. Numbers go through snprintf by way of cFormat, texts
 * and characters through padText.
 */
#include "kit/foundation/Format.h"

#include "kit/foundation/Text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <locale.h>

namespace kit {

namespace {

// Widths and precisions beyond this are cut down: a format text must not be able to make us
// allocate without bound.
constexpr long kMaxWidth = 4096;

// -1 in width or precision means none was given, which differs from 0: "%.0f" rounds to a whole
// number, while "%f" shows six decimals.
struct Spec {
    std::string flags;
    long width = -1;
    long precision = -1;
    std::string length; // "", "hh", "h", "l", "ll", "q", "z", "t", "j", "L"
    char conversion = 0;
};

// Past the end the answer is a shared absent argument, which asText writes as "(null)" and the
// number readers take as 0. It is static because a reference to it is returned.
const FormatArg& argAt(std::span<const FormatArg> args, std::size_t index) {
    static const FormatArg absent;
    return index < args.size() ? args[index] : absent;
}

// ---- Reading an argument as the kind a conversion asks for ------------------------------------

std::int64_t realToInteger(double d) {
    if (std::isnan(d)) {
        return 0;
    }
    // As a double this literal rounds to 2^63, one more than int64_t can hold, so >= catches every
    // large value whose cast would be undefined.
    if (d >= 9223372036854775807.0) {
        return std::numeric_limits<std::int64_t>::max();
    }
    if (d <= -9223372036854775808.0) {
        return std::numeric_limits<std::int64_t>::min();
    }
    return static_cast<std::int64_t>(d);
}

std::int64_t asInteger(const FormatArg& arg) {
    return std::visit(
        [](const auto& v) -> std::int64_t {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::int64_t>) {
                return v;
            } else if constexpr (std::is_same_v<T, std::uint64_t>) {
                // Wraps rather than saturates: the largest uint64_t, read by %lld, becomes -1.
                return static_cast<std::int64_t>(v);
            } else if constexpr (std::is_same_v<T, double>) {
                return realToInteger(v);
            } else if constexpr (std::is_same_v<T, std::string>) {
                return Value(v).integerValue();
            } else if constexpr (std::is_same_v<T, Value>) {
                return v.isReal() ? realToInteger(v.doubleValue()) : v.integerValue();
            } else {
                return 0;
            }
        },
        arg.storage());
}

double asReal(const FormatArg& arg) {
    return std::visit(
        [](const auto& v) -> double {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::int64_t> || std::is_same_v<T, std::uint64_t> ||
                          std::is_same_v<T, double>) {
                return static_cast<double>(v);
            } else if constexpr (std::is_same_v<T, std::string>) {
                return Value(v).doubleValue();
            } else if constexpr (std::is_same_v<T, Value>) {
                return v.doubleValue();
            } else {
                return 0;
            }
        },
        arg.storage());
}

std::string asText(const FormatArg& arg) {
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, FormatArg::Absent>) {
                return "(null)";
            } else if constexpr (std::is_same_v<T, std::int64_t> || std::is_same_v<T, std::uint64_t>) {
                return std::to_string(v);
            } else if constexpr (std::is_same_v<T, double>) {
                return Value(v).description();
            } else if constexpr (std::is_same_v<T, std::string>) {
                return v;
            } else if constexpr (std::is_same_v<T, Value>) {
                return v.description();
            } else if constexpr (std::is_same_v<T, ObjectPtr>) {
                return v ? v->description() : std::string("(null)");
            } else {
                return v.description(); // Error
            }
        },
        arg.storage());
}

// ---- Writing ----------------------------------------------------------------------------------

// snprintf in the C locale (so "." is the decimal point even when the process runs in another
// locale), into a buffer sized from the first pass.
template <class T> std::string cFormat(const std::string& spec, T value) {
    // Made once and kept for the life of the process. uselocale switches only the calling thread,
    // so formatting on other threads is not disturbed, and the previous locale is put back before
    // returning.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const locale_t previous = cLocale ? uselocale(cLocale) : static_cast<locale_t>(nullptr);
    char buffer[128];
    // The spec must end in a conversion that matches T, as nothing here checks it; the callers
    // append lld, ll with a letter, or a plain real conversion to suit.
    int n = std::snprintf(buffer, sizeof buffer, spec.c_str(), value);
    std::string out;
    if (n >= 0 && static_cast<std::size_t>(n) < sizeof buffer) {
        out.assign(buffer, static_cast<std::size_t>(n));
    } else if (n > 0) {
        // n leaves out the closing NUL, so one more byte is needed, and the resize below drops it
        // again: a 200-character result gets 201 bytes, then 200.
        out.resize(static_cast<std::size_t>(n) + 1);
        n = std::snprintf(out.data(), out.size(), spec.c_str(), value);
        out.resize(n > 0 ? std::min(static_cast<std::size_t>(n), out.size() - 1) : 0);
    }
    if (cLocale) {
        uselocale(previous);
    }
    return out;
}

// "%" + flags + width + precision, ready for a length and conversion.
std::string cSpec(const Spec& spec, bool withPrecision = true) {
    std::string out = "%" + spec.flags;
    if (spec.width >= 0) {
        out += std::to_string(spec.width);
    }
    if (withPrecision && spec.precision >= 0) {
        out += "." + std::to_string(spec.precision);
    }
    return out;
}

// Text conversions: precision cuts and width pads, both counted in UTF-16 units.
std::string padText(std::string text, const Spec& spec) {
    // "hello" with precision 3 and width 5 becomes "hel", then "  hel", or "hel  " with the -
    // flag. The padding is spaces even when the 0 flag is given.
    if (spec.precision >= 0) {
        text = text::substr16(text, 0, static_cast<std::size_t>(spec.precision));
    }
    if (spec.width > 0) {
        const std::size_t length = text::length16(text);
        const auto width = static_cast<std::size_t>(spec.width);
        if (length < width) {
            const std::string padding(width - length, ' ');
            text = spec.flags.find('-') != std::string::npos ? text + padding : padding + text;
        }
    }
    return text;
}

std::string formatSigned(const Spec& spec, std::int64_t v) {
    // The value is first cut to the size the length names, then printed as long long, so one
    // snprintf form serves them all. 300 under %hhd becomes 44, and 4294967297 under plain %d
    // becomes 1.
    long long value = v;
    if (spec.length == "hh") {
        value = static_cast<signed char>(v);
    } else if (spec.length == "h") {
        value = static_cast<short>(v);
    } else if (spec.length.empty() || spec.length == "L") {
        value = static_cast<int>(v);
    }
    return cFormat(cSpec(spec) + "lld", value);
}

std::string formatUnsigned(const Spec& spec, std::uint64_t v) {
    // The same cutting without a sign: -1 arrives as all ones and gives ffffffff under %x, ff
    // under %hhx and 18446744073709551615 under %lu.
    unsigned long long value = v;
    if (spec.length == "hh") {
        value = static_cast<unsigned char>(v);
    } else if (spec.length == "h") {
        value = static_cast<unsigned short>(v);
    } else if (spec.length.empty() || spec.length == "L") {
        value = static_cast<unsigned int>(v);
    }
    return cFormat(cSpec(spec) + "ll" + spec.conversion, value);
}

std::string formatOne(const Spec& spec, const FormatArg& arg) {
    switch (spec.conversion) {
    case '@':
    case 's':
    case 'S':
        return padText(asText(arg), spec);
    case 'd':
    case 'i':
        return formatSigned(spec, asInteger(arg));
    case 'D': {
        Spec s = spec; // the old long form
        s.length = "l";
        return formatSigned(s, asInteger(arg));
    }
    case 'u':
    case 'U':
    case 'x':
    case 'X':
    case 'o':
    case 'O': {
        Spec s = spec;
        if (spec.conversion == 'U' || spec.conversion == 'O') {
            s.length = "l"; // the old long forms
        }
        // Standard C has no U or O conversion, so they become u and o; X stays, as its case picks
        // the digits.
        s.conversion = spec.conversion == 'U' ? 'u' : spec.conversion == 'O' ? 'o' : spec.conversion;
        const auto* u = std::get_if<std::uint64_t>(&arg.storage());
        return formatUnsigned(s, u ? *u : static_cast<std::uint64_t>(asInteger(arg)));
    }
    case 'c':
    case 'C': {
        const std::int64_t code = asInteger(arg);
        std::string ch;
        // 0, a negative number or anything past the last code point gives an empty text, which is
        // still padded to the width.
        if (code > 0 && code <= 0x10FFFF) {
            ch = text::fromCodePoint(static_cast<char32_t>(code));
        }
        Spec s = spec;
        s.precision = -1;
        return padText(ch, s);
    }
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
        // The length is left out: asReal gives a double, and an L passed on would make snprintf
        // expect a long double.
        return cFormat(cSpec(spec) + spec.conversion, asReal(arg));
    case 'p': {
        std::uint64_t address = 0;
        // For an object its own address is shown; any other argument is read as an integer. A null
        // object prints "0", since # adds 0x only to non-zero values.
        if (const auto* object = std::get_if<ObjectPtr>(&arg.storage())) {
            address = reinterpret_cast<std::uintptr_t>(object->get());
        } else if (const auto* value = std::get_if<Value>(&arg.storage()); value && value->isObject()) {
            address = reinterpret_cast<std::uintptr_t>(value->object().get());
        } else {
            address = static_cast<std::uint64_t>(asInteger(arg));
        }
        Spec s = spec;
        s.precision = -1;
        return padText(cFormat(std::string("%#llx"), static_cast<unsigned long long>(address)), s);
    }
    default:
        return {};
    }
}

bool isFlag(char c) {
    return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0' || c == '\'';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads digits at i (advancing), saturating at kMaxWidth.
long readNumber(std::string_view fmt, std::size_t& i) {
    long n = 0;
    while (i < fmt.size() && isDigit(fmt[i])) {
        // Clamped at every digit so a long run cannot overflow: "99999" hits 4096 at the fourth
        // digit and stays there, with all the digits still consumed.
        n = std::min(kMaxWidth, n * 10 + (fmt[i] - '0'));
        ++i;
    }
    return n;
}

} // namespace

std::string vformat(std::string_view fmt, std::span<const FormatArg> args) {
    std::string out;
    out.reserve(fmt.size() + 16 * args.size());
    std::size_t nextArg = 0;
    std::size_t i = 0;
    while (i < fmt.size()) {
        const std::size_t percent = fmt.find('%', i);
        if (percent == std::string_view::npos) {
            out.append(fmt.substr(i));
            break;
        }
        out.append(fmt.substr(i, percent - i));
        i = percent + 1;
        if (i < fmt.size() && fmt[i] == '%') {
            out.push_back('%');
            ++i;
            continue;
        }

        Spec spec;
        // A position: "%2$@".
        std::optional<std::size_t> position;
        {
            // Read with a separate index, since digits are a position only when $ follows. "%2$@"
            // gives index 1; for "%12d" i stays put and the digits are read again below as a
            // width.
            std::size_t j = i;
            const long n = readNumber(fmt, j);
            if (j > i && j < fmt.size() && fmt[j] == '$' && n > 0) {
                position = static_cast<std::size_t>(n - 1);
                i = j + 1;
            }
        }
        while (i < fmt.size() && isFlag(fmt[i])) {
            if (spec.flags.find(fmt[i]) == std::string::npos) {
                spec.flags.push_back(fmt[i]);
            }
            ++i;
        }
        if (i < fmt.size() && fmt[i] == '*') {
            // The width takes its argument before the value does: "%*d" with 5 and 42 gives "
            // 42", and with -5 gives "42   ". Clamping first keeps the negation below from
            // overflowing.
            const std::int64_t w =
                std::clamp<std::int64_t>(asInteger(argAt(args, nextArg++)), -kMaxWidth, kMaxWidth);
            if (w < 0) {
                spec.flags.push_back('-'); // a negative width left-aligns, as in printf
            }
            spec.width = static_cast<long>(w < 0 ? -w : w);
            ++i;
        } else if (i < fmt.size() && isDigit(fmt[i])) {
            spec.width = readNumber(fmt, i);
        }
        if (i < fmt.size() && fmt[i] == '.') {
            ++i;
            if (i < fmt.size() && fmt[i] == '*') {
                const std::int64_t p = asInteger(argAt(args, nextArg++));
                spec.precision = p < 0 ? -1 : static_cast<long>(std::min<std::int64_t>(p, kMaxWidth));
                ++i;
            } else {
                // A dot with no digits means precision 0, as in printf; a negative * above means
                // no precision at all.
                spec.precision = readNumber(fmt, i);
            }
        }
        while (i < fmt.size() && std::string_view("hlqztjL").find(fmt[i]) != std::string_view::npos &&
               spec.length.size() < 2) {
            spec.length.push_back(fmt[i]);
            ++i;
        }
        // Treated as 64-bit, so formatSigned and formatUnsigned leave the value uncut, as they do
        // for l.
        if (spec.length == "q" || spec.length == "j" || spec.length == "z" || spec.length == "t") {
            spec.length = "ll";
        }
        if (i >= fmt.size()) {
            // A conversion cut off by the end of the text is written as it stands.
            out.append(fmt.substr(percent));
            break;
        }
        spec.conversion = fmt[i];
        ++i;
        static constexpr std::string_view known = "@sSdiDuUxXoOcCfFeEgGaAp";
        if (known.find(spec.conversion) == std::string_view::npos) {
            // An unknown letter is copied out with everything from its % on and takes no value
            // argument: "%k" stays "%k".
            out.append(fmt.substr(percent, i - percent));
            continue;
        }
        // A positioned conversion does not move nextArg: in "%2$@ %@" the second one takes the
        // first argument.
        const std::size_t index = position ? *position : nextArg++;
        out += formatOne(spec, argAt(args, index));
    }
    return out;
}

} // namespace kit
