#pragma once
// kit::Camera: the device's camera as the app sees it. A Linux machine has no camera the kit
// drives by itself: the desktop host (a webcam frame) or a test installs the source of pictures,
// and without one the device has no camera. takePicture asks the source for one frame.
// Main thread only.

#include "kit/graphics/Image.h"

#include <functional>

namespace kit {

class Camera {
public:
    // One frame, or null when the source could not take one.
    using Source = std::function<ImagePtr()>;

    static Camera& shared();
    // No source again (tests).
    static void reset();

    bool isAvailable() const { return static_cast<bool>(source_); }
    void setSource(Source source) { source_ = std::move(source); }
    // A picture from the source; null without a camera or when the source gave none.
    ImagePtr takePicture() const;

private:
    Source source_;
};

} // namespace kit
