/*
 * Turns compiled time zone files (TZif) into rules that answer the offset from GMT at a given
 * moment. readZoneFile checks the name, finds the file under a folder, reads it whole and hands
 * the bytes to parseZoneFile, which decodes the data block and passes the closing rule text to
 * parseZoneRule. ZoneRules::offsetAt then searches the recorded changes and turns to the rule from
 * the last change on. Parsing is all or nothing: malformed input gives nullopt rather than partial
 * rules, and offsetAt relies on the order and index ranges checked there.
 */
#include "kit/foundation/internal/ZoneFile.h"

#include "kit/foundation/internal/CivilTime.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <system_error>

namespace kit::detail {

namespace {

// The largest zone files are a few kilobytes (a century of changes written out twice).
constexpr std::size_t kMaxZoneFileBytes = 256 * 1024;
// Offsets a zone file may give, as the format bounds them (just over a day either way).
constexpr int kMinOffset = -89999;
// The bounds are 24:59:59 west (-(24 * 3600 + 3599)) and 25:59:59 east (25 * 3600 + 3599).
constexpr int kMaxOffset = 93599;

// The bytes are read as unsigned because a plain char of 0x80 or more could be negative and would
// smear ones over the higher bits. FF FF B9 B0 gives 0xFFFFB9B0, which the callers cast to int32_t
// to get -18000.
std::uint32_t bigEndian32(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return (std::uint32_t(u[0]) << 24) | (std::uint32_t(u[1]) << 16) | (std::uint32_t(u[2]) << 8) |
           std::uint32_t(u[3]);
}

// The halves are joined unsigned and cast last, so times before 1970 come out negative.
std::int64_t bigEndian64(const char* p) {
    return static_cast<std::int64_t>((std::uint64_t(bigEndian32(p)) << 32) | bigEndian32(p + 4));
}

// The counts stand in the order the file gives them, which is the order readHeader fills them in.
struct Header {
    char version = 0;
    std::uint32_t utIndicators = 0, standardIndicators = 0, leaps = 0, changes = 0, types = 0, chars = 0;

    // The bytes of the data block that follows, with times of timeSize bytes.
    std::uint64_t blockSize(std::uint64_t timeSize) const {
        // The 64-bit timeSize and the ull factor widen the products, so even counts near 2^32
        // cannot wrap and make a huge block look small enough to fit.
        return changes * timeSize + changes + types * 6ull + chars + leaps * (timeSize + 4) +
               standardIndicators + utIndicators;
    }
};

// The magic, version and reserved bytes take 20, then come six counts of 4 bytes: 20 + 24 = 44.
constexpr std::size_t kHeaderSize = 44;

// Checks one header and its counts, but not that the block it announces is there; readBlock or
// parseZoneFile compares that with the bytes left.
std::optional<Header> readHeader(std::string_view bytes, std::size_t at) {
    // The first test must come before the subtraction, which is unsigned and would wrap for a
    // position past the end.
    if (at > bytes.size() || bytes.size() - at < kHeaderSize || bytes.substr(at, 4) != "TZif") {
        return std::nullopt;
    }
    const char* p = bytes.data() + at;
    Header h;
    h.version = p[4];
    // The first version is marked by a zero byte, the later ones by a digit character.
    if (h.version != 0 && h.version != '2' && h.version != '3' && h.version != '4') {
        return std::nullopt;
    }
    h.utIndicators = bigEndian32(p + 20);
    h.standardIndicators = bigEndian32(p + 24);
    h.leaps = bigEndian32(p + 28);
    h.changes = bigEndian32(p + 32);
    h.types = bigEndian32(p + 36);
    h.chars = bigEndian32(p + 40);
    // Type indices are one byte, so more than 256 types cannot be told apart. Leap seconds would
    // make the times something other than seconds since 1970: such files are refused.
    if (h.types == 0 || h.types > 256 || h.chars == 0 || h.leaps != 0 ||
        (h.utIndicators != 0 && h.utIndicators != h.types) ||
        (h.standardIndicators != 0 && h.standardIndicators != h.types)) {
        return std::nullopt;
    }
    return h;
}

// The changes and types of a data block at `at`, its times timeSize bytes each.
std::optional<ZoneRules> readBlock(std::string_view bytes, std::size_t at, const Header& h,
                                   std::size_t timeSize) {
    // This check precedes the reads and the reserve calls, so a false count neither runs past the
    // bytes nor asks for a large allocation. The caller guarantees that `at` is not past the end,
    // since a whole header was read just before it.
    if (h.blockSize(timeSize) > bytes.size() - at) {
        return std::nullopt;
    }
    const char* p = bytes.data() + at;
    ZoneRules rules;
    rules.changes.reserve(h.changes);
    for (std::uint32_t i = 0; i < h.changes; ++i, p += timeSize) {
        // The 32-bit form is cast to signed before widening; otherwise a time before 1970 would
        // become one after 2038.
        const std::int64_t time = timeSize == 8 ? bigEndian64(p) : static_cast<std::int32_t>(bigEndian32(p));
        // Times must rise strictly, because offsetAt finds its place by binary search.
        if (!rules.changes.empty() && time <= rules.changes.back()) {
            return std::nullopt;
        }
        rules.changes.push_back(time);
    }
    rules.changeTypes.reserve(h.changes);
    for (std::uint32_t i = 0; i < h.changes; ++i, ++p) {
        const auto index = static_cast<std::uint8_t>(*p);
        // offsetAt indexes types with these values unchecked, so an index out of range has to be
        // refused here.
        if (index >= h.types) {
            return std::nullopt;
        }
        rules.changeTypes.push_back(index);
    }
    // Each type takes 6 bytes: a 4-byte offset, a daylight flag and a position among the
    // abbreviation characters. The position is only checked for range; the abbreviations and the
    // indicators after them are not kept.
    for (std::uint32_t i = 0; i < h.types; ++i, p += 6) {
        const auto offset = static_cast<std::int32_t>(bigEndian32(p));
        const auto daylight = static_cast<unsigned char>(p[4]);
        const auto nameAt = static_cast<unsigned char>(p[5]);
        if (offset < kMinOffset || offset > kMaxOffset || daylight > 1 || nameAt >= h.chars) {
            return std::nullopt;
        }
        rules.types.push_back({offset, daylight == 1});
    }
    return rules;
}

// ---- The rule text: "std offset [dst [offset] [,start[/time],end[/time]]]"

class RuleText {
public:
    // The text is viewed, not copied, and must outlive the reader. A method that fails may leave
    // the position partway through, so the caller gives up instead of trying another reading.
    explicit RuleText(std::string_view text) : text_(text) {}

    bool atEnd() const { return at_ == text_.size(); }
    // Moves on only when the character matches, so it also serves to test for optional parts.
    bool take(char c) {
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }

    // A zone abbreviation: three or more letters, or "<...>" of letters, digits, '+' and '-'.
    bool name() {
        // The length counts what is between the brackets, not the brackets: "<+03>" has 3 and
        // passes.
        std::size_t length = 0;
        if (take('<')) {
            while (at_ < text_.size() && (isAlnum(text_[at_]) || text_[at_] == '+' || text_[at_] == '-')) {
                ++at_;
                ++length;
            }
            return length >= 3 && take('>');
        }
        while (at_ < text_.size() && isAlpha(text_[at_])) {
            ++at_;
            ++length;
        }
        return length >= 3;
    }

    // "[+-]hh[:mm[:ss]]" in seconds, hours at most maxHours.
    std::optional<int> time(int maxHours) {
        int sign = 1;
        if (take('-')) {
            sign = -1;
        } else {
            take('+');
        }
        // Three digits are allowed because a change's time may have up to 167 hours.
        auto hours = number(3);
        if (!hours || *hours > maxHours) {
            return std::nullopt;
        }
        int seconds = *hours * 3600;
        if (take(':')) {
            auto minutes = number(2);
            if (!minutes || *minutes > 59) {
                return std::nullopt;
            }
            seconds += *minutes * 60;
            if (take(':')) {
                auto secs = number(2);
                if (!secs || *secs > 59) {
                    return std::nullopt;
                }
                seconds += *secs;
            }
        }
        // The sign covers the minutes and seconds too and is kept apart from the hours: "-3:30"
        // gives -12600, and "-0:30" gives -1800 although its hours are zero.
        return sign * seconds;
    }

    // Only looks, without moving on: after the daylight name a ',' means that no offset was given.
    bool startsOffset() const {
        return at_ < text_.size() && (isDigit(text_[at_]) || text_[at_] == '+' || text_[at_] == '-');
    }

    // Reads one of three forms: "M3.2.0" is the second Sunday of March (weekdays count from Sunday
    // as 0), "J60" a day from 1 to 365 that leaves out February 29, and a bare number a day from 0
    // to 365 that counts it.
    std::optional<ZoneRule::Change> change() {
        ZoneRule::Change c;
        if (take('M')) {
            auto month = number(2);
            // A missing '.' leaves the part empty, and the test below then refuses the whole
            // change.
            auto week = take('.') ? number(1) : std::nullopt;
            auto day = take('.') ? number(1) : std::nullopt;
            if (!month || !week || !day || *month < 1 || *month > 12 || *week < 1 || *week > 5 || *day > 6) {
                return std::nullopt;
            }
            c.kind = ZoneRule::Change::Kind::Weekday;
            c.month = *month;
            c.week = *week;
            c.day = *day;
        } else if (take('J')) {
            auto day = number(3);
            if (!day || *day < 1 || *day > 365) {
                return std::nullopt;
            }
            c.kind = ZoneRule::Change::Kind::Julian;
            c.day = *day;
        } else {
            auto day = number(3);
            if (!day || *day > 365) {
                return std::nullopt;
            }
            c.kind = ZoneRule::Change::Kind::Day;
            c.day = *day;
        }
        if (take('/')) {
            // Times of a change may run from a week before the day to a week after it.
            auto seconds = time(167);
            if (!seconds) {
                return std::nullopt;
            }
            c.seconds = *seconds;
        }
        return c;
    }

private:
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }
    static bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool isAlnum(char c) { return isDigit(c) || isAlpha(c); }

    // Reads at most maxDigits digits and fails when another follows, so "1234" is refused with a
    // limit of 3 instead of being split. With limits this small the value cannot overflow.
    std::optional<int> number(int maxDigits) {
        int value = 0;
        int digits = 0;
        while (at_ < text_.size() && isDigit(text_[at_]) && digits < maxDigits) {
            value = value * 10 + (text_[at_] - '0');
            ++at_;
            ++digits;
        }
        if (digits == 0 || (at_ < text_.size() && isDigit(text_[at_]))) {
            return std::nullopt;
        }
        return value;
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

// The local time (seconds since 1970 as if the zone were GMT) of a change in a year.
std::int64_t changeTime(const ZoneRule::Change& c, std::int64_t year) {
    const std::int64_t newYear = daysFromCivil(year, 1, 1);
    std::int64_t day = newYear;
    switch (c.kind) {
    case ZoneRule::Change::Kind::Julian:
        // Day 60 is March 1 in every year. In a leap year February 29 comes before it, so days
        // from 60 on move by one: 59 + 1 = 60 days after New Year.
        day = newYear + c.day - 1 + (isLeapYear(year) && c.day >= 60 ? 1 : 0);
        break;
    case ZoneRule::Change::Kind::Day:
        day = newYear + c.day;
        break;
    case ZoneRule::Change::Kind::Weekday: {
        // For "M3.2.0" in 2024, March 1 is a Friday (5), so the first Sunday is (0 - 5 + 7) % 7 =
        // 2 days later, March 3, and the second is March 10. The extra + 7 in the weekday keeps
        // the remainder from being negative before 1970.
        const std::int64_t first = daysFromCivil(year, static_cast<unsigned>(c.month), 1);
        const auto length = static_cast<int>(daysInMonth(year, static_cast<unsigned>(c.month)));
        const auto weekdayOfFirst = static_cast<int>(((first + 4) % 7 + 7) % 7); // 1970-01-01: Thursday
        day = first + (c.day - weekdayOfFirst + 7) % 7 + (c.week - 1) * 7;
        // "M10.5.0" in 2024 starts from Sunday October 6, and four weeks more give November 3; one
        // step back gives October 27.
        while (day >= first + length) {
            day -= 7; // week 5: the last such weekday
        }
        break;
    }
    }
    // The seconds may be negative or exceed a day, which moves the change to a neighbouring day.
    return day * 86400 + c.seconds;
}

ZoneOffset ruleOffset(const ZoneRule& rule, std::int64_t t) {
    if (!rule.hasDaylight) {
        return {rule.standardOffset, false};
    }
    // The rule gives only days of a year, so the year is taken from the moment's standard local
    // time.
    const std::int64_t year = civilFromSeconds(t + rule.standardOffset).year;
    // Each change is written in the local time in force just before it: the start in standard
    // time, the end in daylight time. With offsets -18000 and -14400 and both changes at 02:00,
    // the start is 07:00 GMT and the end 06:00 GMT.
    const std::int64_t start = changeTime(rule.start, year) - rule.standardOffset;
    const std::int64_t end = changeTime(rule.end, year) - rule.daylightOffset;
    // Daylight time inside the year (north) or around its turn (south).
    const bool daylight = start < end ? (start <= t && t < end) : !(end <= t && t < start);
    return {daylight ? rule.daylightOffset : rule.standardOffset, daylight};
}

} // namespace

// "EST5EDT,M3.2.0/2,M11.1.0/2" gives a standard offset of -18000, a daylight offset of -14400 and
// the two changes. Text left over at the end makes the whole rule fail.
std::optional<ZoneRule> parseZoneRule(std::string_view text) {
    RuleText in(text);
    ZoneRule rule;
    if (!in.name()) {
        return std::nullopt;
    }
    // The text gives hours west of GMT; the rule keeps seconds east.
    auto standard = in.time(24);
    if (!standard) {
        return std::nullopt;
    }
    rule.standardOffset = -*standard;
    if (in.atEnd()) {
        return rule;
    }
    if (!in.name()) {
        return std::nullopt;
    }
    rule.hasDaylight = true;
    // Daylight time is one hour ahead unless the text says otherwise, as "LHST-10:30LHDT-11" does
    // with 37800 and 39600.
    rule.daylightOffset = rule.standardOffset + 3600;
    if (in.startsOffset()) {
        auto daylight = in.time(24);
        if (!daylight) {
            return std::nullopt;
        }
        rule.daylightOffset = -*daylight;
    }
    // Without its changes a daylight rule would be the system's guess: not taken.
    if (!in.take(',')) {
        return std::nullopt;
    }
    auto start = in.change();
    // The end is read only after a good start and a comma, so a present end also proves the start
    // is present.
    auto end = start && in.take(',') ? in.change() : std::nullopt;
    if (!end || !in.atEnd()) {
        return std::nullopt;
    }
    rule.start = *start;
    rule.end = *end;
    return rule;
}

std::optional<ZoneRules> parseZoneFile(std::string_view bytes) {
    const auto first = readHeader(bytes, 0);
    if (!first) {
        return std::nullopt;
    }
    if (first->version == 0) {
        // This version has neither 64-bit times nor a rule text, so the last change's type holds
        // from then on.
        return readBlock(bytes, kHeaderSize, *first, 4);
    }
    // Version 2 and later repeat the data with 64-bit times after the first block, then give
    // the rule for times after the last change between two line feeds.
    const std::uint64_t firstBlock = first->blockSize(4);
    // The first block is skipped, not decoded, but its size decides where the second header
    // begins. The subtraction cannot wrap because readHeader found a whole header.
    if (firstBlock > bytes.size() - kHeaderSize) {
        return std::nullopt;
    }
    const auto secondAt = kHeaderSize + static_cast<std::size_t>(firstBlock);
    const auto second = readHeader(bytes, secondAt);
    if (!second) {
        return std::nullopt;
    }
    auto rules = readBlock(bytes, secondAt + kHeaderSize, *second, 8);
    if (!rules) {
        return std::nullopt;
    }
    // readBlock has checked that the block fits, so this position is at most the size and substr
    // cannot throw.
    const std::size_t footerAt = secondAt + kHeaderSize + static_cast<std::size_t>(second->blockSize(8));
    const std::string_view footer = bytes.substr(footerAt);
    const auto close = footer.size() > 1 && footer[0] == '\n' ? footer.find('\n', 1) : std::string_view::npos;
    if (close == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view text = footer.substr(1, close - 1);
    // Two line feeds in a row mean there is no rule, which is allowed; a text that is there but
    // cannot be parsed refuses the whole file.
    if (!text.empty()) {
        rules->rule = parseZoneRule(text);
        if (!rules->rule) {
            return std::nullopt;
        }
    }
    return rules;
}

ZoneOffset ZoneRules::offsetAt(double seconds) const {
    // This must come first: clamp lets a NaN through, and casting one to an integer is undefined.
    if (!std::isfinite(seconds)) {
        return {standardOffset(), false};
    }
    // Far beyond any change (and any year anyone writes): whole seconds stay exact.
    constexpr double kFar = 1e15;
    // floor rather than a plain cast, which rounds towards zero: -0.5 belongs to second -1, not 0.
    const auto t = static_cast<std::int64_t>(std::floor(std::clamp(seconds, -kFar, kFar)));
    if (changes.empty()) {
        if (rule) {
            return ruleOffset(*rule, t);
        }
        return {types.front().offset, types.front().daylight};
    }
    // Before the first change the file's first type holds. This return also keeps the search below
    // from reaching index -1.
    if (t < changes.front()) {
        return {types.front().offset, types.front().daylight};
    }
    if (t >= changes.back() && rule) {
        return ruleOffset(*rule, t);
    }
    // upper_bound finds the first change after t, so the one before it is in force, from its exact
    // second on. With changes at 100 and 200, t = 100 gives index 0 and t = 250 gives index 1.
    const auto after = std::upper_bound(changes.begin(), changes.end(), t);
    const Type& type = types[changeTypes[static_cast<std::size_t>(after - changes.begin() - 1)]];
    return {type.offset, type.daylight};
}

// Takes the rule's offset, else that of the latest change to a type without daylight, else the
// first type's, even if that one is daylight.
int ZoneRules::standardOffset() const {
    if (rule) {
        return rule->standardOffset;
    }
    for (auto i = changeTypes.rbegin(); i != changeTypes.rend(); ++i) {
        if (!types[*i].daylight) {
            return types[*i].offset;
        }
    }
    return types.front().offset;
}

// Looks only at the spelling, not the disk. "Europe/Paris" passes; a leading, trailing or doubled
// '/' leaves an empty part and is refused.
bool isZoneName(std::string_view name) {
    if (name.empty() || name.size() > 255) {
        return false;
    }
    std::size_t partStart = 0;
    // The loop runs one step past the last character so that the end closes the final part as a
    // '/' would.
    for (std::size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || name[i] == '/') {
            const std::string_view part = name.substr(partStart, i - partStart);
            if (part.empty() || part == "." || part == "..") {
                return false;
            }
            partStart = i + 1;
            continue;
        }
        const char c = name[i];
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                             c == '_' || c == '+' || c == '-' || c == '.';
        if (!allowed) {
            return false;
        }
    }
    return true;
}

std::optional<ZoneRules> readZoneFile(const std::filesystem::path& folder, std::string_view name) {
    if (!isZoneName(name)) {
        return std::nullopt;
    }
    // The name holds no "..", but a link inside the folder could still lead out of it.
    std::error_code error;
    // The base is resolved as well, so that both paths are free of links when they are compared
    // below; a folder that does not exist ends here.
    const auto base = std::filesystem::canonical(folder, error);
    if (error) {
        return std::nullopt;
    }
    const auto file = std::filesystem::canonical(base / std::filesystem::path(name), error);
    if (error || !std::filesystem::is_regular_file(file, error)) {
        return std::nullopt;
    }
    // Inside the folder this gives a path such as "Europe/Paris"; for a file elsewhere it begins
    // with "..".
    const auto inside = file.lexically_relative(base);
    if (inside.empty() || *inside.begin() == "..") {
        return std::nullopt;
    }
    // The size is bounded before the buffer is allocated, and an empty file is refused here.
    const auto size = std::filesystem::file_size(file, error);
    if (error || size == 0 || size > kMaxZoneFileBytes) {
        return std::nullopt;
    }
    // One byte more than the file had: a file that grew meanwhile is not taken half read.
    std::ifstream in(file, std::ios::binary);
    std::string bytes(static_cast<std::size_t>(size) + 1, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A file that shrank gives fewer bytes, one that grew gives size + 1, and one that could not
    // be opened gives 0, so each of them fails this test.
    if (static_cast<std::uintmax_t>(in.gcount()) != size) {
        return std::nullopt;
    }
    // Drops the spare byte, which would otherwise be parsed as part of the file.
    bytes.resize(static_cast<std::size_t>(size));
    return parseZoneFile(bytes);
}

std::filesystem::path zoneFolder() {
    const char* configured = std::getenv("TZDIR");
    // An empty TZDIR counts as unset; otherwise zone names would be looked up from an empty path.
    return configured && *configured ? std::filesystem::path(configured)
                                     : std::filesystem::path("/usr/share/zoneinfo");
}

} // namespace kit::detail
