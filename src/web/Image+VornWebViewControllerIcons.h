#pragma once
// The browser buttons' icons and the two browser activities' icons, drawn in code: black shapes
// on a transparent canvas at the screen's scale (the buttons tint them, so only the shape
// counts). The icon operations accept the screen's theme attributes and draw the same icon
// whatever they hold; the attribute operations read them.

#include "kit/graphics/Color.h"
#include "kit/graphics/Image.h"

#include <optional>

namespace pellak::VornWebViewControllerIcons {

// The screen's button theme ("VornWebViewControllerButtonFillColor",
// "VornWebViewControllerButtonBevelOpacity").
struct ButtonThemeAttributes {
    std::optional<kit::Color> fillColor;
    std::optional<double> bevelOpacity;
};

kit::ImagePtr backButtonWithAttributes(const ButtonThemeAttributes& attributes);    // 12 x 21
kit::ImagePtr forwardButtonWithAttributes(const ButtonThemeAttributes& attributes); // 12 x 21
kit::ImagePtr refreshButtonWithAttributes(const ButtonThemeAttributes& attributes); // 19 x 22
kit::ImagePtr stopButtonWithAttributes(const ButtonThemeAttributes& attributes);    // 19 x 19
kit::ImagePtr actionButtonWithAttributes(const ButtonThemeAttributes& attributes);  // 19 x 27

// The fill colour given, else grey 0.35 on a tablet and white on a phone.
kit::Color fillColorFromAttributes(const ButtonThemeAttributes& attributes);
// The bevel opacity given (in single precision), else 0.9 on a tablet and 0.5 on a phone.
double bevelOpacityFromAttributes(const ButtonThemeAttributes& attributes);

// The bevel shadow for a fill colour: light colours (brightness above 0.85, saturation below
// 0.3) get a black shadow one point up and the drawing moves one point down; others a white
// shadow one point down.
struct Bevel {
    kit::Color shadowColor;
    double offsetY = 0;
    bool translateDown = false;
};
Bevel drawBevelFromFillColor(const kit::Color& fill, double opacity);

// The browser activities' icons, drawn once per process and kept.
kit::ImagePtr safariActivityImage();
kit::ImagePtr chromeActivityImage();

} // namespace pellak::VornWebViewControllerIcons
