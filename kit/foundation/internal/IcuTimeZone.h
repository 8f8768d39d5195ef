#pragma once
// The inside of kit::TimeZone, shared by the kit's date classes. Not for use outside them.
//
// A zone's offsets come from the system's zone file, or are fixed; ICU's own zone of the same
// identifier is made only when a calendar or a formatter that works through ICU first needs it
// (its data and code stay out of a process that only asks for offsets). Zones the system's files
// do not hold (ICU's other names, "GMT+08:00") are ICU's from the start.

#include "kit/foundation/TimeZone.h"
#include "kit/foundation/internal/ZoneFile.h"

#include <unicode/timezone.h>

#include <memory>
#include <mutex>
#include <string>

namespace kit {

struct TimeZone::Impl {
    enum class Kind { Fixed, File, Icu };
    Kind kind = Kind::Fixed;
    std::string identifier;
    int fixedOffset = 0;     // Fixed
    detail::ZoneRules rules; // File

    // ICU's zone for this one, made on first use (safe from any thread).
    const icu::TimeZone& icuZone() const;

    // Set for an Icu zone when made; otherwise by icuZone().
    mutable std::unique_ptr<icu::TimeZone> icu;
    mutable std::once_flag icuMade;
};

} // namespace kit
