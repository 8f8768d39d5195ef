/*
 * Blurs a picture with the header's fixed radius; null stays null.
 */
#include "CoreLib/Image+Gauss.h"

namespace pellak::Gauss {

kit::ImagePtr Gauss(const kit::ImagePtr& image) {
    return image ? image->blurred(kGaussRadius, true) : nullptr;
}

} // namespace pellak::Gauss
