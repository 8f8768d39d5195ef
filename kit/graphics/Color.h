#pragma once
// kit::Color: a colour as red, green, blue and alpha in 0..1 (not premultiplied), or a pattern
// that repeats an image. A colour made from a white level (colorWithWhite and the greys, black,
// white and clear) remembers that it is a grey, which shows in its description the way the
// platform prints colours: "UIDeviceWhiteColorSpace 0.5 1" for greys, "UIDeviceRGBColorSpace 1 0 0 1"
// otherwise, "UIPatternColor" for a pattern. Equality compares the components and the pattern
// image (by identity); the grey flag plays no part.

#include <memory>
#include <string>

namespace kit {

class Image;

class Color {
public:
    // Clear (all zero).
    Color() = default;
    // Components are clamped to 0..1.
    Color(double red, double green, double blue, double alpha = 1);

    static Color colorWithWhite(double white, double alpha = 1);
    static Color colorWithRed(double red, double green, double blue, double alpha = 1) {
        return {red, green, blue, alpha};
    }
    static Color colorWithPatternImage(std::shared_ptr<Image> image);

    static Color blackColor() { return colorWithWhite(0); }
    static Color darkGrayColor() { return colorWithWhite(1.0 / 3); }
    static Color lightGrayColor() { return colorWithWhite(2.0 / 3); }
    static Color whiteColor() { return colorWithWhite(1); }
    static Color grayColor() { return colorWithWhite(0.5); }
    static Color redColor() { return {1, 0, 0}; }
    static Color greenColor() { return {0, 1, 0}; }
    static Color blueColor() { return {0, 0, 1}; }
    static Color cyanColor() { return {0, 1, 1}; }
    static Color yellowColor() { return {1, 1, 0}; }
    static Color magentaColor() { return {1, 0, 1}; }
    static Color orangeColor() { return {1, 0.5, 0}; }
    static Color purpleColor() { return {0.5, 0, 0.5}; }
    static Color brownColor() { return {0.6, 0.4, 0.2}; }
    static Color clearColor() { return colorWithWhite(0, 0); }

    double red() const { return red_; }
    double green() const { return green_; }
    double blue() const { return blue_; }
    double alpha() const { return alpha_; }

    // The pattern image (for a pattern colour), else null. A pattern colour's components are
    // opaque black and its alpha is 1; withAlpha sets the opacity the pattern is drawn with.
    const std::shared_ptr<Image>& pattern() const { return pattern_; }
    bool isPattern() const { return pattern_ != nullptr; }

    Color withAlpha(double alpha) const;

    std::string description() const;

    bool operator==(const Color& other) const;

private:
    double red_ = 0, green_ = 0, blue_ = 0, alpha_ = 0;
    bool gray_ = false;
    std::shared_ptr<Image> pattern_;
};

} // namespace kit
