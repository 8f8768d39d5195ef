#include "kit/foundation/DateFormatter.h"

#include "kit/foundation/internal/CivilTime.h"
#include "kit/foundation/internal/IcuText.h"
#include "kit/foundation/internal/IcuTimeZone.h"

#include <unicode/udat.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

namespace kit {

namespace {

constexpr const char* kDefaultLocale = "en_US_POSIX";
// Two-digit years read into 1950..2049, whatever today's date.
constexpr double kTwoDigitYearStartMs = -631152000000.0; // 1950-01-01 00:00 UTC

bool isPatternLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The pattern used for reading. Strict ICU wants as many digits as the pattern has letters for
// days, minutes and seconds ("dd" refuses "5"), while months, hours and years take fewer. Texts the
// app builds itself write days without leading zeros ("2025/1/5 08:30" read with
// "yyyy/MM/dd HH:mm"), so a two-letter day, minute or second field set off by literals is read
// as its one-letter form, which takes one digit or two. Fields that abut other fields
// ("yyyyMMdd") keep their widths, which is how ICU splits the digits between them.
std::string readingPattern(const std::string& pattern) {
    std::string out;
    bool quoted = false;
    for (std::size_t i = 0; i < pattern.size();) {
        char c = pattern[i];
        if (c == '\'') {
            quoted = !quoted;
            out += c;
            ++i;
            continue;
        }
        if (quoted || !isPatternLetter(c)) {
            out += c;
            ++i;
            continue;
        }
        std::size_t run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c) {
            ++run;
        }
        bool startsAfterLiteral = i == 0 || !isPatternLetter(pattern[i - 1]);
        bool endsAtLiteral = i + run == pattern.size() || !isPatternLetter(pattern[i + run]);
        bool relaxed = run == 2 && startsAfterLiteral && endsAtLiteral && (c == 'd' || c == 'm' || c == 's');
        out.append(relaxed ? 1 : run, c);
        i += run;
    }
    return out;
}

// ---- Numbers alone, without ICU
//
// The app's patterns are numbers and separators ("yyyy-MM-dd HH:mm:ss", "MM月dd日"); written in
// the default locale they need none of ICU's locale data, which costs over a megabyte resident
// the first time a formatter is made. Such a pattern is written here, and a text that has every
// field at its full width and a valid value is read here; anything else (other fields, names,
// quotes, other locales, dates outside 1600..9999, a wall time near a change of the zone's
// offset, shorter numbers) goes to ICU, which gives the same results for what is done here.

struct NumericPiece {
    char field = 0; // 'y', 'M', 'd', 'H', 'm' or 's'; 0 for literal text
    std::string literal;
};

// The pattern's pieces when it holds only "yyyy", "MM", "dd", "HH", "mm" and "ss", each at most
// once, and literal text without letters or quotes; nothing otherwise.
std::optional<std::vector<NumericPiece>> numericPieces(const std::string& pattern) {
    std::vector<NumericPiece> pieces;
    std::string seen;
    for (std::size_t i = 0; i < pattern.size();) {
        const char c = pattern[i];
        if (c == '\'') {
            return std::nullopt;
        }
        if (!isPatternLetter(c)) {
            if (pieces.empty() || pieces.back().field != 0) {
                pieces.emplace_back();
            }
            pieces.back().literal += c;
            ++i;
            continue;
        }
        std::size_t run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c) {
            ++run;
        }
        const std::size_t width = c == 'y' ? 4 : 2;
        if (std::string_view("yMdHms").find(c) == std::string_view::npos || run != width ||
            seen.find(c) != std::string::npos) {
            return std::nullopt;
        }
        seen += c;
        pieces.push_back({c, {}});
        i += run;
    }
    return pieces;
}

constexpr int kFirstNumericYear = 1600; // well after the Julian calendar ICU uses before 1582
constexpr int kLastNumericYear = 9999;

using detail::civilFromSeconds;
using detail::daysFromCivil;
using detail::daysInMonth;
using detail::WallTime;

std::optional<std::string> writeNumeric(const std::vector<NumericPiece>& pieces, Date date,
                                        const TimeZone& zone) {
    const double seconds = std::floor(date.timeIntervalSince1970());
    // Beyond the years written here either way; keeps the conversion to whole seconds exact.
    if (!(std::fabs(seconds) < 4e11)) {
        return std::nullopt;
    }
    const auto whole = static_cast<std::int64_t>(seconds);
    const WallTime wall = civilFromSeconds(whole + zone.secondsFromGMT(date));
    if (wall.year < kFirstNumericYear || wall.year > kLastNumericYear) {
        return std::nullopt;
    }
    std::string out;
    char digits[8];
    for (const auto& piece : pieces) {
        switch (piece.field) {
        case 0:
            out += piece.literal;
            continue;
        case 'y':
            std::snprintf(digits, sizeof digits, "%04d", static_cast<int>(wall.year));
            break;
        default: {
            const unsigned value = piece.field == 'M'   ? wall.month
                                   : piece.field == 'd' ? wall.day
                                   : piece.field == 'H' ? wall.hour
                                   : piece.field == 'm' ? wall.minute
                                                        : wall.second;
            std::snprintf(digits, sizeof digits, "%02u", value);
        }
        }
        out += digits;
    }
    return out;
}

// The date of a text with every field at its full width and in range, and literal text as the
// pattern has it; nothing when the text is not of that form (ICU reads it then).
std::optional<Date> readNumeric(const std::vector<NumericPiece>& pieces, const std::string& text,
                                const TimeZone& zone) {
    WallTime wall;
    std::size_t at = 0;
    for (const auto& piece : pieces) {
        if (piece.field == 0) {
            if (text.compare(at, piece.literal.size(), piece.literal) != 0) {
                return std::nullopt;
            }
            at += piece.literal.size();
            continue;
        }
        const std::size_t width = piece.field == 'y' ? 4 : 2;
        unsigned value = 0;
        for (std::size_t i = 0; i < width; ++i, ++at) {
            if (at >= text.size() || text[at] < '0' || text[at] > '9') {
                return std::nullopt;
            }
            value = value * 10 + static_cast<unsigned>(text[at] - '0');
        }
        switch (piece.field) {
        case 'y':
            wall.year = value;
            break;
        case 'M':
            wall.month = value;
            break;
        case 'd':
            wall.day = value;
            break;
        case 'H':
            wall.hour = value;
            break;
        case 'm':
            wall.minute = value;
            break;
        default:
            wall.second = value;
        }
    }
    if (at != text.size() || wall.year < kFirstNumericYear || wall.year > kLastNumericYear ||
        wall.month < 1 || wall.month > 12 || wall.day < 1 || wall.day > daysInMonth(wall.year, wall.month) ||
        wall.hour > 23 || wall.minute > 59 || wall.second > 59) {
        return std::nullopt;
    }
    const std::int64_t local = daysFromCivil(wall.year, wall.month, wall.day) * 86400 + wall.hour * 3600 +
                               wall.minute * 60 + wall.second;
    // The zone's offset at that wall time, taken only where it holds for a day either side: a
    // wall time skipped or repeated by a change of offset is read by ICU's rules.
    auto offsetAt = [&](std::int64_t seconds) {
        return zone.secondsFromGMT(Date(static_cast<double>(seconds)));
    };
    const int offset = offsetAt(local - offsetAt(local));
    const std::int64_t instant = local - offset;
    if (offsetAt(instant) != offset || offsetAt(instant - 86400) != offset ||
        offsetAt(instant + 86400) != offset) {
        return std::nullopt;
    }
    return Date(static_cast<double>(instant));
}

} // namespace

namespace {
struct FormatClose {
    void operator()(UDateFormat* format) const { udat_close(format); }
};
using IcuFormat = std::unique_ptr<UDateFormat, FormatClose>;
} // namespace

struct DateFormatter::Impl {
    std::string pattern;
    std::string locale = kDefaultLocale;
    std::optional<TimeZone> zone; // set explicitly; otherwise the default is followed

    // Built on first use after a change of pattern, locale or zone: one to write, one to read.
    mutable IcuFormat format;
    mutable IcuFormat reader;
    mutable bool stale = true;
    mutable unsigned long appliedDefault = 0; // default-zone generation built for; 0: explicit zone
    // The pattern's numeric pieces when it is written and read without ICU (worked out on first
    // use after a change of pattern or locale).
    mutable std::optional<std::vector<NumericPiece>> numeric;
    mutable bool numericStale = true;

    const std::vector<NumericPiece>* numericPieces() const;

    UDateFormat* prepared() const;
    UDateFormat* preparedReader() const;
};

namespace {

// ICU's formatter of the pattern in the locale, in the zone.
IcuFormat makeFormat(const std::string& pattern, const std::string& locale, const std::u16string& zoneName) {
    UErrorCode status = U_ZERO_ERROR;
    const std::u16string text = detail::toUtf16(pattern);
    IcuFormat made(udat_open(UDAT_PATTERN, UDAT_PATTERN, locale.c_str(), zoneName.data(),
                             detail::length16(zoneName), text.data(), detail::length16(text), &status));
    if (U_FAILURE(status) || !made) {
        return nullptr;
    }
    udat_setLenient(made.get(), false);
    status = U_ZERO_ERROR;
    udat_set2DigitYearStart(made.get(), kTwoDigitYearStartMs, &status);
    return made;
}

} // namespace

UDateFormat* DateFormatter::Impl::prepared() const {
    if (pattern.empty()) {
        return nullptr;
    }
    // The formatters follow the default zone when none was set: made again once it changed.
    const unsigned long generation = zone ? 0 : TimeZone::defaultGeneration();
    if (stale || generation != appliedDefault) {
        stale = false;
        appliedDefault = generation;
        const TimeZone current = zone ? *zone : TimeZone::defaultZone();
        const std::u16string& zoneName = current.impl().icuZone();
        format = makeFormat(pattern, locale, zoneName);
        reader.reset();
        if (format) {
            std::string relaxed = readingPattern(pattern);
            reader = relaxed == pattern ? nullptr : makeFormat(relaxed, locale, zoneName);
        }
    }
    return format.get();
}

const std::vector<NumericPiece>* DateFormatter::Impl::numericPieces() const {
    if (numericStale) {
        numericStale = false;
        numeric = locale == kDefaultLocale ? kit::numericPieces(pattern) : std::nullopt;
    }
    return numeric ? &*numeric : nullptr;
}

UDateFormat* DateFormatter::Impl::preparedReader() const {
    auto* writer = prepared();
    return reader ? reader.get() : writer;
}

DateFormatter::DateFormatter() : impl_(std::make_unique<Impl>()) {}

DateFormatter::DateFormatter(std::string pattern) : DateFormatter() {
    impl_->pattern = std::move(pattern);
}

DateFormatter::DateFormatter(const DateFormatter& other) : DateFormatter() {
    impl_->pattern = other.impl_->pattern;
    impl_->locale = other.impl_->locale;
    impl_->zone = other.impl_->zone;
}

DateFormatter& DateFormatter::operator=(const DateFormatter& other) {
    if (this != &other) {
        DateFormatter copy(other);
        *this = std::move(copy);
    }
    return *this;
}

DateFormatter::DateFormatter(DateFormatter&&) noexcept = default;
DateFormatter& DateFormatter::operator=(DateFormatter&&) noexcept = default;
DateFormatter::~DateFormatter() = default;

void DateFormatter::setDateFormat(std::string pattern) {
    if (pattern != impl_->pattern) {
        impl_->pattern = std::move(pattern);
        impl_->stale = true;
        impl_->numericStale = true;
    }
}

TimeZone DateFormatter::timeZone() const {
    return impl_->zone ? *impl_->zone : TimeZone::defaultZone();
}

void DateFormatter::setTimeZone(const TimeZone& zone) {
    impl_->zone = zone;
    impl_->stale = true;
}

const std::string& DateFormatter::locale() const {
    return impl_->locale;
}

void DateFormatter::setLocale(std::string identifier) {
    if (identifier != impl_->locale) {
        impl_->locale = std::move(identifier);
        impl_->stale = true;
        impl_->numericStale = true;
    }
}

std::string DateFormatter::stringFromDate(Date date) const {
    if (const auto* pieces = impl_->pattern.empty() ? nullptr : impl_->numericPieces()) {
        if (auto text = writeNumeric(*pieces, date, timeZone())) {
            return std::move(*text);
        }
    }
    double ms = date.timeIntervalSince1970() * 1000.0;
    auto* format = impl_->prepared();
    if (!format || !std::isfinite(ms)) {
        return {};
    }
    const std::u16string out =
        detail::written16([&](UChar* buffer, std::int32_t capacity, UErrorCode* status) {
            return udat_format(format, ms, buffer, capacity, nullptr, status);
        });
    return detail::toUtf8(std::u16string_view(out));
}

std::optional<Date> DateFormatter::dateFromString(const std::string& text) const {
    if (const auto* pieces = impl_->pattern.empty() ? nullptr : impl_->numericPieces()) {
        if (auto date = readNumeric(*pieces, text, timeZone())) {
            return date;
        }
    }
    auto* format = impl_->preparedReader();
    if (!format || text.empty()) {
        return std::nullopt;
    }
    const std::u16string input = detail::toUtf16(text);
    std::int32_t position = 0;
    UErrorCode status = U_ZERO_ERROR;
    const UDate ms = udat_parse(format, input.data(), detail::length16(input), &position, &status);
    if (U_FAILURE(status) || position != detail::length16(input)) {
        return std::nullopt;
    }
    return Date(ms / 1000.0);
}

} // namespace kit
