#pragma once
// kit::Label: a view that shows one or more lines of read-only text.
//
// Texts are measured and broken into lines by kit::TextMeasurer::current(), so what the label
// reports is what the renderer draws. The text is centred vertically in the bounds, as on the
// phone. numberOfLines 0 means no limit. With adjustsFontSizeToFitWidth on a one-line label, the
// font shrinks (down to minimumScaleFactor of its size) until the text fits the width.
//
// Attributed text: runs may carry their own font and colour; the label measures and breaks each
// run in its own font (layoutAttributed), every line as high as the largest font, and the
// renderer draws each run with its own attributes. Attributed text never shrinks to fit.
//
// A label whose text does not fit is drawn cut; the renderer's look check reports it unless the
// label says the cut is intended (truncationIntended).
//
// Labels take no touches by default (userInteractionEnabled is false).

#include "kit/graphics/Font.h"
#include "kit/graphics/TextMeasurer.h"
#include "kit/ui/AttributedString.h"
#include "kit/ui/View.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace kit {

class Label : public View {
public:
    Label();
    explicit Label(const Rect& frame);

    // The plain text; setting it drops any attributed text, and the reverse.
    const std::optional<std::string>& text() const { return text_; }
    void setText(std::optional<std::string> text);
    const std::optional<AttributedString>& attributedText() const { return attributedText_; }
    void setAttributedText(std::optional<AttributedString> text);

    const Font& font() const { return font_; }
    void setFont(const Font& font);
    const Color& textColor() const { return textColor_; }
    void setTextColor(const Color& color);
    void setHighlightedTextColor(std::optional<Color> color);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    // A disabled label draws its text greyed.
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment alignment);
    int numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(int lines);
    LineBreakMode lineBreakMode() const { return lineBreakMode_; }
    void setLineBreakMode(LineBreakMode mode);
    const std::optional<Color>& shadowColor() const { return shadowColor_; }
    void setShadowColor(std::optional<Color> color);
    Size shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(Size offset);
    bool adjustsFontSizeToFitWidth() const { return adjustsFontSize_; }
    void setAdjustsFontSizeToFitWidth(bool adjusts);
    void setMinimumScaleFactor(double factor);
    // Preferred wrap width for intrinsicContentSize of multi-line labels (0: none).
    double preferredMaxLayoutWidth = 0;
    // The text is meant to be cut where it does not fit (a long title ending in "…"): the look
    // check does not report it.
    bool truncationIntended = false;

    // The text as shown (the attributed text's string when set), empty when there is none.
    std::string displayText() const;
    // The colour the text is drawn in now (highlighted colour while highlighted).
    Color currentTextColor() const;
    // The font the text is drawn in now: the font, or its shrunk size when adjusting to the width.
    Font displayFont() const;
    // The font used for measuring: the largest of the attributed runs' fonts and the label's.
    Font measuringFont() const;

    // Where the text goes inside bounds when limited to numberOfLines (0: no limit): a rectangle
    // of the text's size (width capped to bounds), placed at the bounds' top left.
    Rect textRectForBounds(const Rect& bounds, int numberOfLines) const;
    // The lines as drawn now, laid out in the current bounds with displayFont(). The layout is
    // kept until the text, the font, the lines or the bounds' size change, so drawing a label again
    // measures nothing.
    const TextLayout& textLayout() const;
    // The text's frame inside the bounds as drawn: vertically centred, aligned as textAlignment says.
    Rect drawingRect() const;

    // The size the text needs: unlimited width when size.width is 0 or less, else wrapped at it;
    // lines limited by numberOfLines; sides rounded up to whole points. Empty text: zero.
    Size sizeThatFits(Size size) const override;
    Size intrinsicContentSize() const override;

private:
    void changed();
    TextLayout layOut(const TextLayoutOptions& options) const;

    std::optional<std::string> text_;
    std::optional<AttributedString> attributedText_;
    Font font_ = Font::systemFont(17);
    Color textColor_ = Color::blackColor();
    std::optional<Color> highlightedTextColor_;
    bool highlighted_ = false;
    bool enabled_ = true;
    TextAlignment alignment_ = TextAlignment::Left;
    int numberOfLines_ = 1;
    LineBreakMode lineBreakMode_ = LineBreakMode::TruncateTail;
    std::optional<Color> shadowColor_;
    Size shadowOffset_{0, -1};
    bool adjustsFontSize_ = false;
    double minimumScaleFactor_ = 0;
    // The last layout, with the size and the measurer's installation it was made under.
    struct KeptLayout {
        Size size;
        std::uint64_t installation = 0;
        TextLayout layout;
    };
    mutable std::optional<KeptLayout> kept_;
};

using LabelPtr = std::shared_ptr<Label>;

} // namespace kit
