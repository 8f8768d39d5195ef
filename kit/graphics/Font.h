#pragma once
// kit::Font: a family, a point size, a weight and an italic trait. Every font the app asks for,
// the system font, its bold and italic faces and fonts by name, is drawn with the one bundled CJK
// family (Noto Sans CJK SC); the name asked for is kept, a name that says Bold/Medium/Light picks
// that weight and one that says Italic/Oblique the italic trait (the family has no italic face:
// the text is slanted when drawn).
//
// Line metrics (lineHeight, ascender, descender) come from the installed text measurer
// (kit::TextMeasurer::current()), so views laid out under the fixed test measurer see its metrics.
//
// Also here: the text attributes shared by measuring and drawing (alignment, line break mode).

#include <string>

namespace kit {

enum class FontWeight { Light, Regular, Medium, Semibold, Bold };

enum class TextAlignment { Left, Center, Right, Justified, Natural };

// How lines are broken and the last visible line is cut (the platform's order).
// wordWrap and charWrap wrap only; clip wraps at words and cuts the last line at the edge; the
// truncate modes wrap at words and end the last visible line with "…" when text is left over.
enum class LineBreakMode { WordWrap, CharWrap, Clip, TruncateHead, TruncateTail, TruncateMiddle };

class Font {
public:
    static constexpr const char* bundledFamily = "Noto Sans CJK SC";
    static constexpr double defaultSize = 17;

    // The system font at 17 points.
    Font();

    static Font systemFont(double size);
    static Font systemFont(double size, FontWeight weight);
    static Font boldSystemFont(double size);
    static Font italicSystemFont(double size);
    // Any name maps to the bundled family; the name is kept for descriptions.
    static Font fontWithName(const std::string& name, double size);

    Font withSize(double size) const;

    const std::string& name() const { return name_; }
    const std::string& family() const { return family_; }
    double pointSize() const { return size_; }
    FontWeight weight() const { return weight_; }
    bool isItalic() const { return italic_; }

    double lineHeight() const;
    double ascender() const;
    double descender() const; // negative: below the baseline

    bool operator==(const Font&) const = default;

private:
    Font(std::string name, double size, FontWeight weight);

    std::string name_;
    std::string family_ = bundledFamily;
    double size_ = defaultSize;
    FontWeight weight_ = FontWeight::Regular;
    bool italic_ = false;
};

} // namespace kit
