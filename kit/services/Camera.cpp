#include "kit/services/Camera.h"

namespace kit {

Camera& Camera::shared() {
    static Camera camera;
    return camera;
}

void Camera::reset() {
    shared().source_ = nullptr;
}

ImagePtr Camera::takePicture() const {
    return source_ ? source_() : nullptr;
}

} // namespace kit
