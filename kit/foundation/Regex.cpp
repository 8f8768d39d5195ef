#include "kit/foundation/Regex.h"

#include "kit/foundation/internal/IcuText.h"

#include <unicode/regex.h>

#include <cstdint>

namespace kit {

using detail::toUnicode;
using detail::toUtf8;

namespace {
// Cut-off for one match operation, in ICU's ticks (thousands of engine steps, a few milliseconds
// each): enough for any sensible pattern, short enough that a catastrophic one cannot hang the
// app (some patterns arrive from the server).
constexpr std::int32_t kTimeLimit = 2000;
} // namespace

struct Regex::Impl {
    std::string source;
    std::unique_ptr<icu::RegexPattern> pattern; // null when the pattern does not compile

    // A matcher over input (which must outlive it), or null.
    std::unique_ptr<icu::RegexMatcher> matcher(const icu::UnicodeString& input) const {
        if (!pattern) {
            return nullptr;
        }
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::RegexMatcher> m(pattern->matcher(status));
        if (U_FAILURE(status) || !m) {
            return nullptr;
        }
        m->reset(input);
        m->setTimeLimit(kTimeLimit, status);
        if (U_FAILURE(status)) {
            return nullptr;
        }
        return m;
    }

    // A text to search and a matcher over it, made in place (the matcher points into the text).
    // False when there is no pattern or no matcher can be made.
    class Search {
    public:
        Search(const std::shared_ptr<const Impl>& impl, std::string_view text)
            : input_(toUnicode(text)), matcher_(impl ? impl->matcher(input_) : nullptr) {}
        Search(const Search&) = delete;
        Search& operator=(const Search&) = delete;

        explicit operator bool() const { return matcher_ != nullptr; }
        icu::RegexMatcher& matcher() const { return *matcher_; }
        const icu::UnicodeString& input() const { return input_; }

    private:
        const icu::UnicodeString input_;
        const std::unique_ptr<icu::RegexMatcher> matcher_;
    };
};

namespace {
Regex::Match currentMatch(icu::RegexMatcher& m, const icu::UnicodeString& input) {
    Regex::Match match;
    const std::int32_t groups = m.groupCount();
    for (std::int32_t g = 0; g <= groups; ++g) {
        UErrorCode status = U_ZERO_ERROR;
        const std::int32_t start = m.start(g, status);
        const std::int32_t end = m.end(g, status);
        if (U_FAILURE(status) || start < 0 || end < start) {
            match.ranges.push_back(Range::none());
            match.texts.emplace_back();
            continue;
        }
        match.ranges.emplace_back(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
        match.texts.push_back(toUtf8(input.tempSubString(start, end - start)));
    }
    return match;
}
} // namespace

Regex::Regex() = default;
Regex::~Regex() = default;
Regex::Regex(const Regex&) = default;
Regex& Regex::operator=(const Regex&) = default;
Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(Regex&&) noexcept = default;

Regex::Regex(std::string_view pattern, unsigned options) {
    auto impl = std::make_shared<Impl>();
    impl->source = std::string(pattern);
    std::uint32_t flags = 0;
    if (options & CaseInsensitive) {
        flags |= UREGEX_CASE_INSENSITIVE;
    }
    if (options & AnchorsMatchLines) {
        flags |= UREGEX_MULTILINE;
    }
    if (options & DotMatchesLineSeparators) {
        flags |= UREGEX_DOTALL;
    }
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    std::unique_ptr<icu::RegexPattern> compiled(
        icu::RegexPattern::compile(toUnicode(pattern), flags, parseError, status));
    if (U_SUCCESS(status)) {
        impl->pattern = std::move(compiled);
    }
    impl_ = std::move(impl);
}

bool Regex::isValid() const {
    return impl_ && impl_->pattern;
}

const std::string& Regex::pattern() const {
    static const std::string empty;
    return impl_ ? impl_->source : empty;
}

bool Regex::matches(std::string_view text) const {
    const Impl::Search search(impl_, text);
    if (!search) {
        return false;
    }
    UErrorCode status = U_ZERO_ERROR;
    const bool result = search.matcher().matches(status);
    return U_SUCCESS(status) && result;
}

bool Regex::found(std::string_view text) const {
    return firstMatch(text).has_value();
}

std::optional<Regex::Match> Regex::firstMatch(std::string_view text) const {
    const Impl::Search search(impl_, text);
    if (!search) {
        return std::nullopt;
    }
    UErrorCode status = U_ZERO_ERROR;
    if (!search.matcher().find(status) || U_FAILURE(status)) {
        return std::nullopt;
    }
    return currentMatch(search.matcher(), search.input());
}

Range Regex::rangeOfFirstMatch(std::string_view text) const {
    const auto match = firstMatch(text);
    return match ? match->range() : Range::none();
}

std::vector<Regex::Match> Regex::allMatches(std::string_view text) const {
    std::vector<Match> matches;
    const Impl::Search search(impl_, text);
    if (!search) {
        return matches;
    }
    UErrorCode status = U_ZERO_ERROR;
    while (search.matcher().find(status) && U_SUCCESS(status)) {
        matches.push_back(currentMatch(search.matcher(), search.input()));
    }
    if (U_FAILURE(status)) {
        // A search that ran out of time finds nothing rather than a partial list.
        matches.clear();
    }
    return matches;
}

std::string Regex::replaceAll(std::string_view text, std::string_view replacementTemplate) const {
    const Impl::Search search(impl_, text);
    if (!search) {
        return std::string(text);
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString result = search.matcher().replaceAll(toUnicode(replacementTemplate), status);
    if (U_FAILURE(status)) {
        return std::string(text);
    }
    return toUtf8(result);
}

bool Regex::wholeMatch(std::string_view pattern, std::string_view text, unsigned options) {
    return Regex(pattern, options).matches(text);
}

} // namespace kit
