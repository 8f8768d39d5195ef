#pragma once
// The inside of kit::TimeZone, shared by the kit's date classes. Not for use outside them.
//
// A zone's offsets come from the system's zone file, or are fixed; ICU's name for the zone is
// worked out only when a calendar or a formatter that works through ICU first needs it (its data
// and code stay out of a process that only asks for offsets). Zones the system's files do not hold
// (ICU's other names, "GMT+08:00") are ICU's from the start.

#include "kit/foundation/TimeZone.h"
#include "kit/foundation/internal/ZoneFile.h"

#include <mutex>
#include <string>

namespace kit {

struct TimeZone::Impl {
    enum class Kind { Fixed, File, Icu };
    Kind kind = Kind::Fixed;
    std::string identifier;
    int fixedOffset = 0;     // Fixed
    detail::ZoneRules rules; // File

    // The zone's identifier as ICU's calendars and formatters take it, worked out on first use
    // (safe from any thread): the identifier where ICU knows it, otherwise the zone's standard
    // offset as an identifier of ICU's own form ("GMT+05:45").
    const std::u16string& icuZone() const;

    // Set for an Icu zone when made; otherwise by icuZone().
    mutable std::u16string icu;
    mutable std::once_flag icuMade;
};

} // namespace kit
