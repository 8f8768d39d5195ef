/*
 * Looks pictures up by name and gives them out plain, in their tall-screen variant or stretchable.
 * Stretching at half caps and scaling are left to the Custom and JHExtension helpers.
 */
#include "CoreLib/Image+XTExtention.h"

#include "CoreLib/Image+Custom.h"
#include "CoreLib/Image+JHExtension.h"
#include "CoreLib/XTSystem.h"

namespace pellak::XTExtention {

namespace {

// The name without the extension of its last path component ("img/bg.png" -> "img/bg").
std::string withoutExtension(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    const std::size_t dot = name.rfind('.');
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    // Only a dot after the first character of the last component starts an extension: "img.v2/bg"
    // (dot 3, start 7) and ".bg" (dot 0, start 0) come back whole, while "a.b.png" gives "a.b".
    if (dot == std::string::npos || dot <= start) {
        return name;
    }
    return name.substr(0, dot);
}

} // namespace

kit::ImagePtr suitableImageNamed(const std::string& name) {
    if (XTSystem::isPhoneRetina4()) {
        // Without a tall variant the lookup falls through to the full name, extension included.
        if (auto tall = kit::Image::named(withoutExtension(name) + "-568h")) {
            return tall;
        }
    }
    return kit::Image::named(name);
}

kit::ImagePtr stretchableImageNamed(const std::string& name) {
    return Custom::resizeImage(kit::Image::named(name));
}

kit::ImagePtr resizableImageNamed(const std::string& name, const kit::EdgeInsets& capInsets) {
    auto image = kit::Image::named(name);
    return image ? image->resizableImage(capInsets, kit::ImageResizingMode::Stretch) : nullptr;
}

kit::ImagePtr scaledToSize(const kit::ImagePtr& image, kit::Size size) {
    return JHExtension::scaleToSize(image, size);
}

} // namespace pellak::XTExtention
