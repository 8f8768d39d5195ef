#pragma once
// UITapGestureRecognizerMy: a tap recognizer that carries either a user's identity (taps on
// avatars that open the user's page, action showOtherHome) or the data of a failed picture
// download (taps that retry it, action reloadUrl). Recognition, targets and actions are the tap
// recognizer's own.
//
// The picture view and the two pictures are weak: they read null once their owners let them go,
// so a retry never keeps a cell's view alive. The address is kept by the recognizer itself: a
// retry whose address had vanished could only fail.

#include "Entity/ModelBase.h"

#include "kit/graphics/Image.h"
#include "kit/ui/Forward.h"
#include "kit/ui/Gestures.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace pellak {

class UITapGestureRecognizerMy : public kit::TapGestureRecognizer {
public:
    using kit::TapGestureRecognizer::TapGestureRecognizer;

    // Retry use.
    std::weak_ptr<kit::ImageView> imageView;    // the picture view to reload
    std::optional<std::string> url;             // the picture's address
    std::weak_ptr<kit::Image> errorImage;       // shown when the retry fails
    std::weak_ptr<kit::Image> placeholderImage; // shown while the retry loads

    // Avatar use.
    std::optional<std::string> userId;
    // The user card: a CommentEntity, or (type 1) the comment record the card is built from.
    std::shared_ptr<ModelBase> commentEntity;
    std::int64_t type = 0; // the kind of record in commentEntity
};

} // namespace pellak
