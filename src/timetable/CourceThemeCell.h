#pragma once
// Two small pieces of the timetable's backgrounds that no screen shows: one picture as a record
// (CourseImageVO) and a tile of the background chooser with the picture and its grey selection
// cover (CourceThemeCell), kept as a layout under its class name.

#include "kit/ui/CollectionView.h"

#include <memory>

namespace kit {
class Image;
class ImageView;
} // namespace kit

namespace pellak {

// One background picture.
struct CourseImageVO {
    std::shared_ptr<kit::Image> backImage;
};

class CourceThemeCell : public kit::CollectionViewCell {
public:
    static constexpr const char* kLayout = "CourceThemeCell";
    using kit::CollectionViewCell::CollectionViewCell;
    void didCreate() override;

    std::shared_ptr<kit::ImageView> themeImageView;
    std::shared_ptr<kit::ImageView> selecterGrayImageView;
};

// Registers the tile's layout under its class name.
void registerCourceThemeCell();

} // namespace pellak
