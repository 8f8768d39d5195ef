/*
 * Reads and writes the screen size and scale straight through to Device on each call, so the
 * shared Screen object holds no state of its own.
 */
#include "kit/ui/Screen.h"

#include "kit/foundation/Device.h"

namespace kit {

Screen& Screen::main() {
    static Screen screen;
    return screen;
}

Size Screen::size() const {
    auto s = Device::screenBounds();
    return {s.width, s.height};
}

double Screen::scale() const {
    return Device::screenScale();
}

void Screen::setSize(Size size) {
    Device::setScreenBounds({size.width, size.height});
}

void Screen::setScale(double scale) {
    Device::setScreenScale(scale);
}

} // namespace kit
