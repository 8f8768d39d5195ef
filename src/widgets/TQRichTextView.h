#pragma once
// TQRichTextView: a short text drawn with emoticon codes ("[微笑]") as small pictures, web links
// in blue and touchable, and the author's name and the answered user's name coloured. The text is
// cut into runs, laid out line by line, and each run decorates its characters and may draw
// itself; where touchable runs were drawn is remembered and touches there go to the delegate.
//
// Every line holds at least one character, even one wider than the view, so laying out always
// ends; the name ranges are clipped to the text.

#include "kit/foundation/Range.h"
#include "kit/graphics/Color.h"
#include "kit/graphics/Font.h"
#include "kit/ui/View.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kit {
class AttributedString;
}

namespace pellak {

class TQRichTextBaseRun;
using RichTextRunPtr = std::shared_ptr<TQRichTextBaseRun>;

// The attributed form of the analysed text: one colour per UTF-16 unit, the run covering each
// unit, and the width of units that runs replace by pictures.
struct RichTextAttributes {
    std::u16string text;
    std::vector<kit::Color> colors;
    std::vector<RichTextRunPtr> runs;
    std::vector<std::optional<double>> delegateWidths;
};

class TQRichTextBaseRun : public kit::Object {
public:
    static constexpr const char* kAttributeName = "TQRichTextAttribute";

    std::int32_t type = 0;
    std::string originalText;
    kit::Font originalFont = kit::Font::systemFont(12);
    kit::Range range;
    kit::Range nameRange;
    kit::Range reNameRange;
    bool isResponseTouch = false;

    virtual void replaceTextWithAttributedString(RichTextAttributes& text);
    virtual void replaceTextNameAttributedString(RichTextAttributes& text);
    // Whether the run drew itself into the rectangle.
    virtual bool drawRunWithRect(kit::Canvas& canvas, const kit::Rect& rect) const;
};

class TQRichTextImageRun : public TQRichTextBaseRun {
public:
    void replaceTextWithAttributedString(RichTextAttributes& text) override;
    // The picture's side, from the run's font: its full line height x 1.1.
    double pictureWidth() const;
};

class TQRichTextEmojiRun : public TQRichTextImageRun {
public:
    TQRichTextEmojiRun() { type = 1; }
    static const std::vector<std::string>& emojiStringArray();
    // Recognised codes become one space each, with a run at that space; the rest stays.
    static std::string analyzeText(const std::string& text, std::vector<RichTextRunPtr>& runs);
    bool drawRunWithRect(kit::Canvas& canvas, const kit::Rect& rect) const override;
};

class TQRichTextURLRun : public TQRichTextBaseRun {
public:
    static constexpr const char* kLinkPattern =
        "((http[s]{0,1}|ftp)://[a-zA-Z0-9\\.\\-]+\\.([a-zA-Z]{2,4})(:\\d+)?(/[a-zA-Z0-9\\.\\-~!@#$%^&*+?:_/"
        "=<>]*)?)|"
        "(www.[a-zA-Z0-9\\.\\-]+\\.([a-zA-Z]{2,4})(:\\d+)?(/[a-zA-Z0-9\\.\\-~!@#$%^&*+?:_/=<>]*)?)";
    TQRichTextURLRun() {
        type = 0;
        isResponseTouch = true;
    }
    static std::string analyzeText(const std::string& text, std::vector<RichTextRunPtr>& runs);
    void replaceTextWithAttributedString(RichTextAttributes& text) override;
};

class TQRichTextNameRun : public TQRichTextBaseRun {
public:
    std::optional<std::string> nameString;
    static std::string analyzeText(const std::string& text, const std::optional<std::string>& name,
                                   const std::optional<std::string>& reName,
                                   std::vector<RichTextRunPtr>& runs);
};

class TQRichTextView;

class TQRichTextViewDelegate {
public:
    virtual ~TQRichTextViewDelegate() = default;
    virtual void richTextViewTouchBeginRun(TQRichTextView&, const RichTextRunPtr&) {}
    virtual void richTextViewTouchEndRun(TQRichTextView&, const RichTextRunPtr&) {}
};

class TQRichTextView : public kit::View {
public:
    static kit::Color nameColor() { return kit::Color(0.193566, 0.582562, 0.820153, 1); }

    TQRichTextView();
    explicit TQRichTextView(const kit::Rect& frame);

    const std::string& text() const { return text_; }
    void setText(const std::string& text);
    const kit::Font& font() const { return font_; }
    void setFont(const kit::Font& font);
    const kit::Color& textColor() const { return textColor_; }
    void setTextColor(const kit::Color& color);
    float lineSpacing() const { return lineSpacing_; }
    void setLineSpacing(float spacing);

    const std::vector<RichTextRunPtr>& richTextRunsArray() const { return runs_; }
    // Where each touchable run was drawn, in drawing order.
    const std::vector<std::pair<kit::Rect, RichTextRunPtr>>& richTextRunRectDic() const { return rects_; }
    const std::optional<std::string>& textAnalyzed() const { return analyzed_; }

    std::optional<std::string> nameString;
    std::optional<std::string> reNameString;
    std::optional<std::string> dynId;
    std::int64_t clickRow = 0;
    std::int64_t clickHuiFu = 0;
    std::int64_t lastHeight = 0;
    std::weak_ptr<TQRichTextViewDelegate> delegage;

    std::string analyzeText(const std::string& text);

    // One laid-out line: the UTF-16 range it shows and its baseline from the view's top.
    struct Line {
        kit::Range range;
        double baseline = 0;
    };
    // Analyses the text and lays it out at the view's width (what drawing does), recording the runs
    // and the touch rectangles.
    std::vector<Line> layoutText() const;

    void draw(kit::Canvas& canvas) const override;
    bool drawsContent() const override { return true; }
    void touchesBegan(const std::vector<kit::Touch>& touches) override;
    void touchesEnded(const std::vector<kit::Touch>& touches) override;

    // The text analysed anew with its runs' decoration applied (what drawing shows).
    RichTextAttributes attributes() const;

private:
    void report(const std::vector<kit::Touch>& touches, bool began);
    std::vector<Line> layoutText(RichTextAttributes& out) const;
    std::string analyze(const std::string& text) const;

    std::string text_;
    kit::Font font_ = kit::Font::systemFont(12);
    kit::Color textColor_ = kit::Color::blackColor();
    float lineSpacing_ = 1.5f;
    // Rebuilt on every drawing; between drawings they describe the last one.
    mutable std::vector<RichTextRunPtr> runs_;
    mutable std::vector<std::pair<kit::Rect, RichTextRunPtr>> rects_;
    mutable std::optional<std::string> analyzed_;
};

} // namespace pellak
