#pragma once
// A time zone's offsets read from the system's compiled zone files (/usr/share/zoneinfo, the
// binary format of version 2 or later, or 1), for kit::TimeZone. Not for use outside it.
//
// A zone file is outside input: every count is checked against the file's length, the file's
// size is bounded, and a name reaches only files inside the zone folder.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit::detail {

// The rule a zone follows after its last listed change: a standard offset and, when it has
// daylight-saving time, the offset then and the two changes of each year.
struct ZoneRule {
    // When in the year a change happens, as the zone's rule text gives it.
    struct Change {
        enum class Kind : std::uint8_t {
            Julian,  // day 1..365, February 29 never counted
            Day,     // day 0..365, February 29 counted in leap years
            Weekday, // the week'th (5: last) weekday (0: Sunday) of month
        };
        Kind kind = Kind::Weekday;
        int day = 0;
        int month = 0;
        int week = 0;
        int seconds = 7200; // local time of the change (may be negative or past a day)
        bool operator==(const Change&) const = default;
    };
    int standardOffset = 0; // seconds east of GMT
    bool hasDaylight = false;
    int daylightOffset = 0;
    Change start; // daylight time begins (in standard time)
    Change end;   // daylight time ends (in daylight time)

    bool operator==(const ZoneRule&) const = default;
};

struct ZoneOffset {
    int seconds = 0; // east of GMT
    bool daylight = false;
};

struct ZoneRules {
    struct Type {
        int offset = 0;
        bool daylight = false;
        bool operator==(const Type&) const = default;
    };
    std::vector<std::int64_t> changes;     // seconds since 1970, ascending
    std::vector<std::uint8_t> changeTypes; // the type each change begins
    std::vector<Type> types;               // at least one; the first holds before any change
    std::optional<ZoneRule> rule;          // after the last change, when the file gives one

    ZoneOffset offsetAt(double seconds) const;
    // The zone's standard offset now: its rule's, else its last standard type's.
    int standardOffset() const;

    bool operator==(const ZoneRules&) const = default;
};

// The rules of a zone file's bytes; nothing when they are not a well-formed zone file (wrong
// magic, counts beyond the bytes, types out of range, changes out of order, leap seconds, a
// rule text that does not read).
std::optional<ZoneRules> parseZoneFile(std::string_view bytes);

// The rule of a zone's rule text ("CST-8", "EST5EDT,M3.2.0,M11.1.0", "<+1030>-10:30<+11>-11,M10.1.0,M4.1.0");
// nothing when it does not read.
std::optional<ZoneRule> parseZoneRule(std::string_view text);

// Whether a zone name may name a file inside the zone folder: letters, digits and "_+-." in
// parts separated by single slashes, no part "." or "..", no leading slash, at most 255 bytes.
bool isZoneName(std::string_view name);

// The rules of the named zone's file in folder; nothing when the name is not a zone name, the
// file is missing, lies outside the folder, is larger than any zone file or does not parse.
std::optional<ZoneRules> readZoneFile(const std::filesystem::path& folder, std::string_view name);

// The system's zone folder: TZDIR when set, else /usr/share/zoneinfo.
std::filesystem::path zoneFolder();

} // namespace kit::detail
