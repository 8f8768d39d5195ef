// Colour texts from servers and pages, through each of the app's readers. Any text is read
// without harm, and a colour read from text writes back as text that reads again.
#include "Check.h"
#include "CoreLib/Color+Custom.h"
#include "CoreLib/Color+XTExtention.h"
#include "CoreLib/ColorToHexStr.h"
#include "CoreLib/hexColor.h"

#include <string>

using namespace pellak;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kit::Value text{std::string(fuzz::text(data, size))};
    XTExtention::colorWithString(text);
    hexColor::hexStringToColor(text);
    Custom::colorWithHexString(text);
    if (auto color = XTExtention::colorWithString(text)) {
        std::string written = ColorToHexStr().changeUIColorToRGB(*color);
        FUZZ_CHECK(XTExtention::colorWithString(kit::Value(written)).has_value());
        ColorToHexStr().changeUIColorToRGB2(*color);
    }
    return 0;
}
