/*
 * Supplies the app's stock images in three ways. The cell and button functions each ask for one
 * named picture in stretchable form, customImgWithName() looks for a file in the bundle, and the
 * remaining functions make a plain coloured image or a stretchable copy of an existing one.
 * Nothing is cached here, and the file search and resizeImage() answer null when there is no image
 * to give, so callers must check.
 */
#include "CoreLib/Image+Custom.h"

#include "CoreLib/Image+XTExtention.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/Text.h"
#include "kit/ui/Screen.h"

#include <optional>
#include <vector>

namespace pellak::Custom {

// Shares its picture with fullCellNormalImage(), so changing that asset changes both.
kit::ImagePtr bgCornerImage() {
    return XTExtention::stretchableImageNamed(kCellFullCornerNormal);
}
kit::ImagePtr fullCellNormalImage() {
    return XTExtention::stretchableImageNamed(kCellFullCornerNormal);
}
kit::ImagePtr fullCellHighlightImage() {
    return XTExtention::stretchableImageNamed(kCellFullCornerHighlight);
}
kit::ImagePtr topCellNormalImage() {
    return XTExtention::stretchableImageNamed(kCellTopCornerNormal);
}
kit::ImagePtr topCellHighlightImage() {
    return XTExtention::stretchableImageNamed(kCellTopCornerHighlight);
}
kit::ImagePtr top2CellNormalImage() {
    return XTExtention::stretchableImageNamed(kCellTop2CornerNormal);
}
kit::ImagePtr top2CellHighlightImage() {
    return XTExtention::stretchableImageNamed(kCellTop2CornerHighlight);
}
kit::ImagePtr middleCellNormalImage() {
    return XTExtention::stretchableImageNamed(kCellMiddleCornerNormal);
}
kit::ImagePtr middleCellHighlightImage() {
    return XTExtention::stretchableImageNamed(kCellMiddleCornerHighlight);
}
kit::ImagePtr middle2CellNormalImage() {
    return XTExtention::stretchableImageNamed(kCellMiddle2CornerNormal);
}
kit::ImagePtr middle2CellHighlightImage() {
    return XTExtention::stretchableImageNamed(kCellMiddle2CornerHighlight);
}
kit::ImagePtr bottomCellNormalImage() {
    return XTExtention::stretchableImageNamed(kCellBottomCornerNormal);
}
kit::ImagePtr bottomCellHighlightImage() {
    return XTExtention::stretchableImageNamed(kCellBottomCornerHighlight);
}
// In the button functions the leading r, b, w or g selects the red, blue, white or green picture.
kit::ImagePtr rButtonNormalImage() {
    return XTExtention::stretchableImageNamed(kButtonRedNormal);
}
kit::ImagePtr rButtonHighlightImage() {
    return XTExtention::stretchableImageNamed(kButtonRedHighlight);
}
kit::ImagePtr bButtonNormalImage() {
    return XTExtention::stretchableImageNamed(kButtonBlueNormal);
}
kit::ImagePtr bButtonHighlightImage() {
    return XTExtention::stretchableImageNamed(kButtonBlueHighlight);
}
kit::ImagePtr wButtonNormalImage() {
    return XTExtention::stretchableImageNamed(kButtonWhiteNormal);
}
kit::ImagePtr wButtonHighlightImage() {
    return XTExtention::stretchableImageNamed(kButtonWhiteHighlight);
}
kit::ImagePtr priceButtonNormalImage() {
    return XTExtention::stretchableImageNamed(kButtonPriceNormal);
}
kit::ImagePtr priceButtonHighlightImage() {
    return XTExtention::stretchableImageNamed(kButtonPriceHighlight);
}
kit::ImagePtr gButtonNormalImage() {
    return XTExtention::stretchableImageNamed(kButtonGreenNormal);
}

kit::ImagePtr customImgWithName(const std::string& name, const std::string& type) {
    const kit::Bundle& bundle = kit::Bundle::main();
    std::vector<std::string> names;
    // Screens of scale 3 also take the "@2x" file, as no "@3x" name is tried. Below 2 only the
    // plain name is used.
    if (kit::Screen::main().scale() >= 2) {
        names.push_back(name + "@2x");
    }
    names.push_back(name);
    // The folder is the outer loop, so a plain file in "images" wins over an "@2x" file outside
    // it. For "bg" at scale 2 the order is "bg@2x" then "bg" in "images", then the same two names
    // without that folder.
    for (const char* folder : {"images", ""}) {
        for (const std::string& candidate : names) {
            // The bundle refuses names that would leave the resources folder.
            if (auto path = bundle.pathForResource(candidate, type, folder)) {
                // A file that is found but yields no image does not end the search; the next
                // candidate is tried.
                if (auto image = kit::Image::fromFile(*path)) {
                    return image;
                }
            }
        }
    }
    return nullptr;
}

kit::ImagePtr customImgWithName(const std::string& fileName) {
    // "bg.png" splits into the name "bg" and the type "png", which the other overload searches
    // for.
    const std::vector<std::string> parts = kit::text::componentsSeparatedBy(fileName, ".");
    return customImgWithName(parts.front(), parts.back());
}

kit::ImagePtr imageWithColor(const kit::Color& color) {
    // The size is fixed at 100 by 100 whatever the use, and the screen's scale is passed along so
    // the image matches the display.
    return kit::Image::imageWithColor(color, {100, 100}, kit::Screen::main().scale());
}

kit::ImagePtr resizeImage(const std::string& name) {
    // A name that yields no image goes on as null and is answered by the check in the other
    // overload.
    return resizeImage(kit::Image::named(name));
}

kit::ImagePtr resizeImage(const kit::ImagePtr& image) {
    if (!image) {
        return nullptr;
    }
    const kit::Size size = image->size();
    // The caps are half of each side, cut to whole numbers, so the stretch happens in the middle
    // and the corners keep their shape. A width of 25 gives a left cap of 12, a stretching column
    // of 1 and 12 left over on the right.
    return image->stretchableImage(static_cast<int>(size.width / 2), static_cast<int>(size.height / 2));
}

} // namespace pellak::Custom
