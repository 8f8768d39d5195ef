#pragma once
// ClickIOSTransformer: a tap action to bytes and back, as the text "id,type,data,dataId,
// description" in UTF-8 (an absent field written "(null)"). Only those five fields travel; a
// field holding a "," does not come back whole.

#include "Entity/ClickIOSVO.h"

#include "kit/foundation/Value.h"

#include <memory>

namespace pellak {

class ClickIOSTransformer {
public:
    static bool allowsReverseTransformation() { return true; }

    // Empty bytes for no action.
    kit::Data transformedValue(const std::shared_ptr<ClickIOSVO>& action) const;
    // Nothing for bytes that are not UTF-8 or hold fewer than five pieces.
    std::shared_ptr<ClickIOSVO> reverseTransformedValue(const kit::Data& bytes) const;
};

} // namespace pellak
