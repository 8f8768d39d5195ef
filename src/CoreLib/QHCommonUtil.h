#pragma once
// QHCommonUtil: a picture of a view, a random colour, linear interpolation, and pictures from the
// chosen theme folder.

#include "kit/graphics/Color.h"
#include "kit/graphics/Image.h"

#include <memory>
#include <string>

namespace kit {
class View;
}

namespace pellak {

class QHCommonUtil {
public:
    // The view and its subviews drawn over its bounds at scale 1, not opaque; nothing for no view
    // or a view without area.
    static kit::ImagePtr getImageFromView(const std::shared_ptr<kit::View>& view);
    // An opaque colour whose red, green and blue are each 0.01 to 0.99.
    static kit::Color getRandomColor();
    // min + t x (max - min).
    static float lerp(float t, float min, float max);
    // The picture Documents/<theme folder>/<name> when a theme folder is chosen and that file is a
    // picture, else the app's picture resource of that name. A folder or name that would leave
    // the theme's folder is not looked up there.
    static kit::ImagePtr imageNamed(const std::string& name);
    // Both do nothing: the theme packages are not unpacked here.
    static void unzipFileToDocument(const std::string& path);
    static void moveFileToDocument(const std::string& path, const std::string& type);
};

} // namespace pellak
