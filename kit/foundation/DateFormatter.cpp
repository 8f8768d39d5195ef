#include "kit/foundation/DateFormatter.h"

#include "kit/foundation/internal/IcuText.h"
#include "kit/foundation/internal/IcuTimeZone.h"

#include <unicode/locid.h>
#include <unicode/parsepos.h>
#include <unicode/smpdtfmt.h>

#include <cmath>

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

} // namespace

struct DateFormatter::Impl {
    std::string pattern;
    std::string locale = kDefaultLocale;
    std::optional<TimeZone> zone; // set explicitly; otherwise the default is followed

    // Built on first use after a change of pattern or locale: one to write, one to read.
    mutable std::unique_ptr<icu::SimpleDateFormat> format;
    mutable std::unique_ptr<icu::SimpleDateFormat> reader;
    mutable bool stale = true;
    mutable unsigned long appliedDefault = 0; // default-zone generation applied; 0: explicit zone

    icu::SimpleDateFormat* prepared() const;
    icu::SimpleDateFormat* preparedReader() const;
};

namespace {

std::unique_ptr<icu::SimpleDateFormat> makeFormat(const std::string& pattern, const std::string& locale) {
    UErrorCode status = U_ZERO_ERROR;
    auto made = std::make_unique<icu::SimpleDateFormat>(detail::toUnicode(pattern),
                                                        icu::Locale(locale.c_str()), status);
    if (U_FAILURE(status)) {
        return nullptr;
    }
    made->setLenient(false);
    status = U_ZERO_ERROR;
    made->set2DigitYearStart(kTwoDigitYearStartMs, status);
    return made;
}

} // namespace

icu::SimpleDateFormat* DateFormatter::Impl::prepared() const {
    if (pattern.empty()) {
        return nullptr;
    }
    if (stale) {
        stale = false;
        format = makeFormat(pattern, locale);
        reader.reset();
        if (format) {
            std::string relaxed = readingPattern(pattern);
            reader = relaxed == pattern ? nullptr : makeFormat(relaxed, locale);
        }
        appliedDefault = 0;
        if (zone) {
            if (format) {
                format->setTimeZone(*zone->impl().zone);
            }
            if (reader) {
                reader->setTimeZone(*zone->impl().zone);
            }
        }
    }
    if (!format) {
        return nullptr;
    }
    if (!zone) {
        unsigned long generation = TimeZone::defaultGeneration();
        if (generation != appliedDefault) {
            TimeZone current = TimeZone::defaultZone();
            format->setTimeZone(*current.impl().zone);
            if (reader) {
                reader->setTimeZone(*current.impl().zone);
            }
            appliedDefault = generation;
        }
    }
    return format.get();
}

icu::SimpleDateFormat* DateFormatter::Impl::preparedReader() const {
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

const std::string& DateFormatter::dateFormat() const {
    return impl_->pattern;
}

void DateFormatter::setDateFormat(std::string pattern) {
    if (pattern != impl_->pattern) {
        impl_->pattern = std::move(pattern);
        impl_->stale = true;
    }
}

TimeZone DateFormatter::timeZone() const {
    return impl_->zone ? *impl_->zone : TimeZone::defaultZone();
}

void DateFormatter::setTimeZone(const TimeZone& zone) {
    impl_->zone = zone;
    if (impl_->format) {
        impl_->format->setTimeZone(*zone.impl().zone);
    }
    if (impl_->reader) {
        impl_->reader->setTimeZone(*zone.impl().zone);
    }
    impl_->appliedDefault = 0;
}

void DateFormatter::resetTimeZone() {
    impl_->zone.reset();
    impl_->appliedDefault = 0;
}

const std::string& DateFormatter::locale() const {
    return impl_->locale;
}

void DateFormatter::setLocale(std::string identifier) {
    if (identifier != impl_->locale) {
        impl_->locale = std::move(identifier);
        impl_->stale = true;
    }
}

std::string DateFormatter::stringFromDate(Date date) const {
    double ms = date.timeIntervalSince1970() * 1000.0;
    auto* format = impl_->prepared();
    if (!format || !std::isfinite(ms)) {
        return {};
    }
    icu::UnicodeString out;
    icu::FieldPosition position;
    format->format(ms, out, position);
    return detail::toUtf8(out);
}

std::optional<Date> DateFormatter::dateFromString(const std::string& text) const {
    auto* format = impl_->preparedReader();
    if (!format || text.empty()) {
        return std::nullopt;
    }
    icu::UnicodeString input = detail::toUnicode(text);
    icu::ParsePosition position(0);
    UDate ms = format->parse(input, position);
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length()) {
        return std::nullopt;
    }
    return Date(ms / 1000.0);
}

} // namespace kit
