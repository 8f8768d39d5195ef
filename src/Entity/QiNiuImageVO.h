#pragma once
// QiNiuImageVO: one picture uploaded to the cloud store: its address and the byte length of the
// uploaded data.

#include "kit/foundation/Object.h"

#include <cstdint>
#include <optional>
#include <string>

namespace pellak {

struct QiNiuImageVO : kit::Object {
    std::optional<std::string> imageURL;
    std::int64_t sizes = 0;
};

} // namespace pellak
