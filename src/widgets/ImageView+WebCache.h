#pragma once
// Pictures by address for image views and buttons, through the kit's image loader (memory and
// disk cache). The placeholder shows at once, the picture when it has arrived (at once when it is
// cached). One load per view and kind: a new load into the same view cancels the one before, whose
// completion then never runs, so a reused cell never shows the picture of its earlier row.
// Main thread only.

#include "kit/services/ImageLoader.h"

#include <memory>
#include <string>

namespace kit {
class Button;
class ImageView;
class View;
} // namespace kit

namespace pellak::WebCache {

// The image view's picture; the completion (may be absent) runs after the picture is shown.
void setImageWithURL(const std::shared_ptr<kit::ImageView>& view, const std::string& url,
                     const kit::ImagePtr& placeholder, kit::ImageLoadOptions options = {},
                     kit::ImageLoader::Progress progress = nullptr,
                     kit::ImageLoader::Completion completion = nullptr);
// The button's image or background image for the state.
void setImageWithURL(const std::shared_ptr<kit::Button>& button, const std::string& url, unsigned state,
                     const kit::ImagePtr& placeholder, kit::ImageLoader::Completion completion = nullptr);
void setBackgroundImageWithURL(const std::shared_ptr<kit::Button>& button, const std::string& url,
                               unsigned state, const kit::ImagePtr& placeholder,
                               kit::ImageLoader::Completion completion = nullptr);
// While the screen is covered whole (the launch's advert), the pictures the disk cache holds are
// not read and decoded: their views keep the placeholder until the hold is released, which runs
// their loads at once, before the screen under the cover shows. Pictures to download start as
// ever. Releasing without a hold does nothing.
void holdDiskPictures();
void releaseDiskPictures();
// Stops the view's running load, if any (every kind).
void cancelImageLoad(const std::shared_ptr<kit::View>& view);

} // namespace pellak::WebCache
