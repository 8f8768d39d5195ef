#include "kit/foundation/Regex.h"

#include "kit/foundation/internal/IcuText.h"

#include <unicode/uregex.h>

#include <cstdint>
#include <memory>

namespace kit {

using detail::length16;
using detail::toUtf16;
using detail::toUtf8;

namespace {
// Cut-off for one match operation, in ICU's ticks (thousands of engine steps, a few milliseconds
// each): enough for any sensible pattern, short enough that a catastrophic one cannot hang the
// app (some patterns arrive from the server).
constexpr std::int32_t kTimeLimit = 2000;

struct RegexClose {
    void operator()(URegularExpression* regex) const { uregex_close(regex); }
};
using IcuRegex = std::unique_ptr<URegularExpression, RegexClose>;
} // namespace

struct Regex::Impl {
    std::string source;
    // The compiled pattern (null when it does not compile): never matched itself, only copied
    // for each search, which ICU allows from any thread.
    IcuRegex pattern;

    // A matcher over input (which must outlive it), or null.
    IcuRegex matcher(const std::u16string& input) const {
        if (!pattern) {
            return nullptr;
        }
        UErrorCode status = U_ZERO_ERROR;
        IcuRegex m(uregex_clone(pattern.get(), &status));
        if (U_FAILURE(status) || !m) {
            return nullptr;
        }
        uregex_setText(m.get(), input.data(), length16(input), &status);
        uregex_setTimeLimit(m.get(), kTimeLimit, &status);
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
            : input_(toUtf16(text)), matcher_(impl ? impl->matcher(input_) : nullptr) {}
        Search(const Search&) = delete;
        Search& operator=(const Search&) = delete;

        explicit operator bool() const { return matcher_ != nullptr; }
        URegularExpression* matcher() const { return matcher_.get(); }
        const std::u16string& input() const { return input_; }

    private:
        const std::u16string input_;
        const IcuRegex matcher_;
    };
};

namespace {
Regex::Match currentMatch(URegularExpression* m, const std::u16string& input) {
    Regex::Match match;
    UErrorCode countStatus = U_ZERO_ERROR;
    const std::int32_t groups = uregex_groupCount(m, &countStatus);
    for (std::int32_t g = 0; g <= groups; ++g) {
        UErrorCode status = U_ZERO_ERROR;
        const std::int32_t start = uregex_start(m, g, &status);
        const std::int32_t end = uregex_end(m, g, &status);
        if (U_FAILURE(status) || start < 0 || end < start || end > length16(input)) {
            match.ranges.push_back(Range::none());
            match.texts.emplace_back();
            continue;
        }
        match.ranges.emplace_back(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
        match.texts.push_back(toUtf8(std::u16string_view(input).substr(
            static_cast<std::size_t>(start), static_cast<std::size_t>(end - start))));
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
    // ICU's C interface takes no empty pattern: the empty group is the same pattern.
    const std::u16string text = pattern.empty() ? std::u16string(u"(?:)") : toUtf16(pattern);
    IcuRegex compiled(uregex_open(text.data(), length16(text), flags, &parseError, &status));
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
    const bool result = uregex_matches(search.matcher(), -1, &status);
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
    if (!uregex_findNext(search.matcher(), &status) || U_FAILURE(status)) {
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
    while (uregex_findNext(search.matcher(), &status) && U_SUCCESS(status)) {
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
    const std::u16string replacement = toUtf16(replacementTemplate);
    UErrorCode status = U_ZERO_ERROR;
    // Asked for its length first, then written: ICU starts the replacing again each time.
    const std::int32_t length =
        uregex_replaceAll(search.matcher(), replacement.data(), length16(replacement), nullptr, 0, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) {
        return std::string(text);
    }
    std::u16string result(static_cast<std::size_t>(length), u'\0');
    status = U_ZERO_ERROR;
    uregex_replaceAll(search.matcher(), replacement.data(), length16(replacement), result.data(), length,
                      &status);
    if (U_FAILURE(status)) {
        return std::string(text);
    }
    return toUtf8(std::u16string_view(result));
}

bool Regex::wholeMatch(std::string_view pattern, std::string_view text, unsigned options) {
    return Regex(pattern, options).matches(text);
}

} // namespace kit
