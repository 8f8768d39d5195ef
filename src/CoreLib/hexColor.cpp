#include "CoreLib/hexColor.h"

#include "CoreLib/Color+Custom.h"

namespace pellak {

kit::Color hexColor::hexStringToColor(const kit::Value& text) {
    return Custom::detail::readHexString(text).value_or(kit::Color::blackColor());
}

} // namespace pellak
