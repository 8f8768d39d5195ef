#pragma once
// The ICU side of kit::TimeZone, shared by the kit's date classes. Not for use outside them.

#include "kit/foundation/TimeZone.h"

#include <unicode/timezone.h>

#include <memory>
#include <string>

namespace kit {

struct TimeZone::Impl {
    std::unique_ptr<icu::TimeZone> zone;
    std::string identifier;
};

} // namespace kit
