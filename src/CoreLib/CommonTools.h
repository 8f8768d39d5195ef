#pragma once
// The device's model name as the layouts for 4-inch phones compare it ("iPhone 5", "iPhone 5S",
// "iPhone 5C"), from the hardware machine identifier.

#include <string>

namespace pellak {

class CommonTools {
public:
    // The model name of the device's machine identifier; the identifier itself when the table
    // does not know it.
    static std::string getDevicePlatform();
};

} // namespace pellak
