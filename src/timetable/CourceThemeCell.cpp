/*
 * Builds a tile of two stacked images that fill the cell, and registers a factory for it under the
 * cell's layout name.
 */
#include "timetable/CourceThemeCell.h"

#include "kit/ui/ImageView.h"
#include "kit/ui/Layouts.h"

namespace pellak {

void CourceThemeCell::didCreate() {
    kit::CollectionViewCell::didCreate();
    const auto size = bounds();
    themeImageView = kit::create<kit::ImageView>(kit::Rect(0, 0, size.width(), size.height()));
    themeImageView->autoresizingMask = kit::AutoresizingFlexibleWidth | kit::AutoresizingFlexibleHeight;
    contentView()->addSubview(themeImageView);
    // Added after the picture, so it lies on top; swapping the two would hide the cover.
    selecterGrayImageView = kit::create<kit::ImageView>(kit::Rect(0, 0, size.width(), size.height()));
    selecterGrayImageView->autoresizingMask =
        kit::AutoresizingFlexibleWidth | kit::AutoresizingFlexibleHeight;
    contentView()->addSubview(selecterGrayImageView);
}

void registerCourceThemeCell() {
    kit::Layouts::registerLayout(CourceThemeCell::kLayout, [](const std::shared_ptr<kit::Object>&) {
        // Each request gets a new cell; 90 by 160 is a starting size, which both images follow
        // through their resizing masks.
        return kit::Layouts::Objects{kit::create<CourceThemeCell>(kit::Rect(0, 0, 90, 160))};
    });
}

} // namespace pellak
