#pragma once
// The library's named backgrounds (grouped cells, coloured buttons), each stretchable about its
// middle; pictures read from resource files without caching; pictures of one colour.

#include "kit/graphics/Color.h"
#include "kit/graphics/Image.h"

#include <string>

namespace pellak::Custom {

inline constexpr const char* kCellFullCornerNormal = "common_cell_fullCorner_nor";
inline constexpr const char* kCellFullCornerHighlight = "common_cell_fullCorner_hl";
inline constexpr const char* kCellTopCornerNormal = "common_cell_topCorner_nor";
inline constexpr const char* kCellTopCornerHighlight = "common_cell_topCorner_hl";
inline constexpr const char* kCellTop2CornerNormal = "common_cell_top2Corner_nor";
inline constexpr const char* kCellTop2CornerHighlight = "common_cell_top2Corner_hl";
inline constexpr const char* kCellMiddleCornerNormal = "common_cell_middleCorner_nor";
inline constexpr const char* kCellMiddleCornerHighlight = "common_cell_middleCorner_hl";
inline constexpr const char* kCellMiddle2CornerNormal = "common_cell_middle2Corner_nor";
inline constexpr const char* kCellMiddle2CornerHighlight = "common_cell_middle2Corner_hl";
inline constexpr const char* kCellBottomCornerNormal = "common_cell_bottomCorner_nor";
inline constexpr const char* kCellBottomCornerHighlight = "common_cell_bottomCorner_hl";
inline constexpr const char* kButtonRedNormal = "common_btn_red_nor";
inline constexpr const char* kButtonRedHighlight = "common_btn_red_hl";
inline constexpr const char* kButtonBlueNormal = "common_btn_blue_nor";
inline constexpr const char* kButtonBlueHighlight = "common_btn_blue_hl";
inline constexpr const char* kButtonWhiteNormal = "common_btn_white_nor";
inline constexpr const char* kButtonWhiteHighlight = "common_btn_white_hl";
inline constexpr const char* kButtonPriceNormal = "common_btn_price_nor";
inline constexpr const char* kButtonPriceHighlight = "common_btn_price_hl";
inline constexpr const char* kButtonGreenNormal = "common_btn_green_nor";

// Stretchable named backgrounds (nothing when the picture is missing).
kit::ImagePtr bgCornerImage();
kit::ImagePtr fullCellNormalImage();
kit::ImagePtr fullCellHighlightImage();
kit::ImagePtr topCellNormalImage();
kit::ImagePtr topCellHighlightImage();
kit::ImagePtr top2CellNormalImage();
kit::ImagePtr top2CellHighlightImage();
kit::ImagePtr middleCellNormalImage();
kit::ImagePtr middleCellHighlightImage();
kit::ImagePtr middle2CellNormalImage();
kit::ImagePtr middle2CellHighlightImage();
kit::ImagePtr bottomCellNormalImage();
kit::ImagePtr bottomCellHighlightImage();
kit::ImagePtr rButtonNormalImage();
kit::ImagePtr rButtonHighlightImage();
kit::ImagePtr bButtonNormalImage();
kit::ImagePtr bButtonHighlightImage();
kit::ImagePtr wButtonNormalImage();
kit::ImagePtr wButtonHighlightImage();
kit::ImagePtr priceButtonNormalImage();
kit::ImagePtr priceButtonHighlightImage();
kit::ImagePtr gButtonNormalImage();

// The picture in the app's resource file name.type (the images folder first, then the resources
// folder), read anew each time; the "@2x" file first on a scale-2 screen. Nothing when missing.
kit::ImagePtr customImgWithName(const std::string& name, const std::string& type);
// fileName split at ".": its first part is the name and its last part the type ("a.b.png" reads
// a.png); a name without "." is both ("bg" reads bg.bg).
kit::ImagePtr customImgWithName(const std::string& fileName);

// A 100 x 100 picture of the colour at the screen's scale, not opaque.
kit::ImagePtr imageWithColor(const kit::Color& color);

// The named picture's stretchable copy (as resizeImage(image)).
kit::ImagePtr resizeImage(const std::string& name);
// A stretchable copy with caps at half the width and half the height (whole points).
kit::ImagePtr resizeImage(const kit::ImagePtr& image);

} // namespace pellak::Custom
