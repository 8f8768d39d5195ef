#pragma once
// kit::Button: a control with a title, an image and a background image for each state.
//
// Per-state values: a value set for the exact state wins, else the normal state's value is used
// (so highlighted and selected fall back to normal). States are ControlState bits; the state
// "selected and highlighted" is ControlStateSelected | ControlStateHighlighted.
//
// Layout, as the platform does it: the content rectangle is the bounds inset by
// contentEdgeInsets; the image sits left of the title and the pair is aligned as a group by the
// content alignments (centred by default). The image's rectangle is then worked out inside the
// content rectangle inset by imageEdgeInsets, the title's inside the content rectangle inset by
// titleEdgeInsets (so a left inset of 10 on a centred title moves it 5 to the right). The title
// is cut to the width left beside the image. titleLabel and imageView are laid out to those
// rectangles; the background image fills the bounds (stretched by its cap insets).
//
// System buttons draw their title in the tint colour (dimmed while highlighted, grey when
// disabled) unless a title colour is set; custom buttons default to a white title.

#include "kit/graphics/Image.h"
#include "kit/ui/AttributedString.h"
#include "kit/ui/Control.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"

#include <map>
#include <optional>
#include <string>

namespace kit {

enum class ButtonType { Custom, System, DetailDisclosure, InfoLight, InfoDark, ContactAdd };

class Button : public Control {
public:
    Button();
    explicit Button(const Rect& frame);
    explicit Button(ButtonType type, const Rect& frame = {});
    static std::shared_ptr<Button> buttonWithType(ButtonType type);

    ButtonType buttonType() const { return type_; }

    void setTitle(std::optional<std::string> title, unsigned state = ControlStateNormal);
    std::optional<std::string> titleForState(unsigned state) const;
    std::optional<AttributedString> attributedTitleForState(unsigned state) const;
    void setTitleColor(std::optional<Color> color, unsigned state = ControlStateNormal);
    std::optional<Color> titleColorForState(unsigned state) const;
    std::optional<Color> titleShadowColorForState(unsigned state) const;
    void setImage(ImagePtr image, unsigned state = ControlStateNormal);
    ImagePtr imageForState(unsigned state) const;
    // Background images are drawn over the whole bounds; give them cap insets
    // (Image::resizableImage) to stretch only their middles.
    void setBackgroundImage(ImagePtr image, unsigned state = ControlStateNormal);
    ImagePtr backgroundImageForState(unsigned state) const;

    // The values for the current state.
    std::optional<std::string> currentTitle() const;
    std::optional<AttributedString> currentAttributedTitle() const;
    Color currentTitleColor() const;
    std::optional<Color> currentTitleShadowColor() const;
    ImagePtr currentImage() const;
    ImagePtr currentBackgroundImage() const;

    const EdgeInsets& contentEdgeInsets() const { return contentEdgeInsets_; }
    void setContentEdgeInsets(const EdgeInsets& insets);
    void setTitleEdgeInsets(const EdgeInsets& insets);
    void setImageEdgeInsets(const EdgeInsets& insets);
    // The control's alignments, with a relayout.
    void setContentHorizontalAlignment(ContentHorizontalAlignment alignment);
    void setContentVerticalAlignment(ContentVerticalAlignment alignment);

    // tintColor (View) colours a system button's title; setTintColor refreshes it.
    void setTintColor(const Color& color);

    bool adjustsImageWhenHighlighted = true;
    bool adjustsImageWhenDisabled = true;
    bool showsTouchWhenHighlighted = false;
    bool reversesTitleShadowWhenHighlighted = false;

    // The label and image view the button draws its title and image with. The button sets their
    // text, colours and image for the current state (at once and at each layout) and places them
    // at titleRectForContentRect / imageRectForContentRect; either is hidden while it has nothing
    // to show. Set the title's font on titleLabel().
    const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ImageView>& imageView() const { return imageView_; }

    // Geometry (bounds coordinates).
    Rect backgroundRectForBounds(const Rect& bounds) const;
    Rect contentRectForBounds(const Rect& bounds) const;
    Rect titleRectForContentRect(const Rect& contentRect) const;
    Rect imageRectForContentRect(const Rect& contentRect) const;

    // Image plus title side by side, plus contentEdgeInsets (title and image insets are not
    // counted, as on the phone).
    Size sizeThatFits(Size size) const override;
    Size intrinsicContentSize() const override;
    void layoutSubviews() override;

protected:
    void stateDidChange() override;

private:
    Size titleSize(double maxWidth) const;
    Size imageSize() const;
    void applyState();
    void refreshContent();

    ButtonType type_ = ButtonType::Custom;
    std::map<unsigned, std::string> titles_;
    std::map<unsigned, AttributedString> attributedTitles_;
    std::map<unsigned, Color> titleColors_;
    std::map<unsigned, Color> titleShadowColors_;
    std::map<unsigned, ImagePtr> images_;
    std::map<unsigned, ImagePtr> backgroundImages_;
    EdgeInsets contentEdgeInsets_;
    EdgeInsets titleEdgeInsets_;
    EdgeInsets imageEdgeInsets_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<ImageView> imageView_;
};

using ButtonPtr = std::shared_ptr<Button>;

} // namespace kit
