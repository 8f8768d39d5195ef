#pragma once
// hexColor: the older twin of Custom::colorWithHexString kept by the exam-result screens. It reads
// the same six-digit forms but answers opaque black, not clear, for text it cannot read.

#include "kit/foundation/Value.h"
#include "kit/graphics/Color.h"

namespace pellak {

class hexColor {
public:
    static kit::Color hexStringToColor(const kit::Value& text);
};

} // namespace pellak
