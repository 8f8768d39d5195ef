#pragma once
// Pictures loaded from the network into image views: the placeholder shows at once, the picture
// when it has arrived and decoded (PNG or JPEG), on the main run loop. One load per image view: a
// new load into the same view cancels the one before, whose completion then never runs, so a
// reused cell never shows the picture of its earlier row. The pictures come through the kit's
// image loader: kept in memory and on disk (a kept one shows at once), and one download serves
// every view that asks for its address meanwhile.

#include "kit/foundation/Error.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Forward.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace pellak::ImageLoading {

// The picture, or the error (transport, status outside 200 to 299, bytes that are not a picture).
using Completion = std::function<void(const kit::ImagePtr& image, const std::optional<kit::Error>& error)>;

// The key of the running load attached to an image view.
inline constexpr const char* kLoadKey = "pellak.imageLoading.operation";

// Starts loading the address into the view: the placeholder now (an absent one empties the view),
// the picture on success, then the completion (may be absent). No view (null) is ignored.
void setImageWithURL(const std::shared_ptr<kit::ImageView>& view, const std::string& url,
                     const kit::ImagePtr& placeholder, Completion completion);
// Cancels the view's running load, if any; its completion does not run.
void cancel(const std::shared_ptr<kit::ImageView>& view);

} // namespace pellak::ImageLoading
