#pragma once
// kit::Regex: regular expressions in the ICU dialect (the dialect of the app's patterns), over
// UTF-8 texts with match ranges in UTF-16 code units.
//
// A pattern that does not compile gives an invalid Regex: it matches nothing, finds nothing and
// replaces nothing. A search that runs away (a pathological pattern on a long text) is cut off
// and counts as no match. Copies share the compiled pattern; a Regex may be used from any thread.

#include "kit/foundation/Range.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

class Regex {
public:
    enum Option : unsigned {
        None = 0,
        CaseInsensitive = 1u << 0,
        // "^" and "$" also match at line breaks.
        AnchorsMatchLines = 1u << 1,
        // "." also matches line breaks.
        DotMatchesLineSeparators = 1u << 2,
    };

    struct Match {
        // Index 0 is the whole match, then one entry per capture group. A group that took no part
        // in the match has Range::none() and an empty text.
        std::vector<Range> ranges; // UTF-16
        std::vector<std::string> texts;

        Range range() const { return ranges.empty() ? Range::none() : ranges[0]; }
        std::string text() const { return texts.empty() ? std::string() : texts[0]; }
        std::string group(std::size_t index) const {
            return index < texts.size() ? texts[index] : std::string();
        }
    };

    // An invalid Regex.
    Regex();
    explicit Regex(std::string_view pattern, unsigned options = None);
    ~Regex();
    Regex(const Regex&);
    Regex& operator=(const Regex&);
    Regex(Regex&&) noexcept;
    Regex& operator=(Regex&&) noexcept;

    bool isValid() const;
    const std::string& pattern() const;

    // The whole text matches the pattern, with or without "^" and "$" in it.
    bool matches(std::string_view text) const;
    // The pattern is found somewhere in the text.
    bool found(std::string_view text) const;
    std::optional<Match> firstMatch(std::string_view text) const;
    // UTF-16 range of the first match, or Range::none().
    Range rangeOfFirstMatch(std::string_view text) const;
    std::vector<Match> allMatches(std::string_view text) const;
    // Every match replaced by the template ("$1" and "${name}" insert groups, "\\$" a dollar).
    // A template that names a missing group, or an invalid Regex, leaves the text unchanged.
    std::string replaceAll(std::string_view text, std::string_view replacementTemplate) const;

    // Convenience: does the whole text match the pattern (false when it does not compile)?
    static bool wholeMatch(std::string_view pattern, std::string_view text, unsigned options = None);

private:
    struct Impl;
    std::shared_ptr<const Impl> impl_;
};

} // namespace kit
