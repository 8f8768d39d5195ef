// The standard looks of labels, images, buttons and the other controls.

#include "kit/foundation/Calendar.h"
#include "kit/foundation/Text.h"
#include "kit/graphics/Pixels.h"
#include "kit/graphics/TextMeasurer.h"
#include "kit/render/internal/RenderSupport.h"
#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/Button.h"
#include "kit/ui/DatePicker.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/PageControl.h"
#include "kit/ui/PickerView.h"
#include "kit/ui/ProgressHUD.h"
#include "kit/ui/ProgressView.h"
#include "kit/ui/Switch.h"
#include "kit/ui/TextEditing.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <numbers>
#include <string>

namespace kit::render::detail {

namespace {

// How much darker a highlighted image or background draws (the platform dims it).
const Color kHighlightShade = Color(0, 0, 0, 0.3);
// Takes the place of the label's own text colour when it is disabled, for plain and attributed
// text alike.
const Color kDisabledText = Color::colorWithWhite(0.56);

// ---- Label -------------------------------------------------------------------------------------

void drawLabel(Pass& pass, View& view, const Presentation& p) {
    auto& label = static_cast<Label&>(view);
    // Asked of the text it holds: a copy of it, on every frame, costs an allocation for a long one.
    if (const auto& text = label.text(); !text || text->empty()) {
        return;
    }
    // The label keeps its layout between frames.
    const TextLayout& layout = label.textLayout();
    if (layout.lines.empty()) {
        return;
    }
    // Only a pass that carries a record notes labels whose text was cut without that being
    // intended. The lines go in as laid out, joined by line breaks, and the label is then drawn as
    // usual. shared_from_this needs the label to be owned by a shared pointer.
    if (pass.record && !label.truncationIntended && layout.truncated) {
        std::string drawn;
        for (const TextLine& line : layout.lines) {
            drawn += (drawn.empty() ? "" : "\n") + line.text;
        }
        pass.record->cutLabels.emplace_back(std::static_pointer_cast<View>(label.shared_from_this()), drawn);
    }
    const Rect b = p.bounds;
    // The box takes the layout's height, not the label's, so text taller than the label sticks out
    // equally above and below: a 30-point layout in a 20-point label starts 5 points above it.
    const double h = layout.size.height;
    // Centred vertically, as the platform places a label's text.
    const Rect box(b.minX(), b.midY() - h / 2, b.width(), h);
    const Color color = label.isEnabled() ? label.currentTextColor() : kDisabledText;
    if (label.attributedText()) {
        // The shadow goes first so that the text lands on top of it. A fully clear shadow is
        // skipped.
        if (label.shadowColor() && label.shadowColor()->alpha() > 0) {
            drawAttributed(pass, *label.attributedText(), layout,
                           box.offsetBy(label.shadowOffset().width, label.shadowOffset().height),
                           label.font(), *label.shadowColor(), label.textAlignment(), true);
        }
        drawAttributed(pass, *label.attributedText(), layout, box, label.font(), color,
                       label.textAlignment());
        return;
    }
    // The style is kept from label to label: its font (a copy of which allocates its family's
    // name) is set only when the next label's differs, and most labels draw in the font they
    // hold, which needs no copy to find.
    thread_local TextStyle style;
    // A label that shrinks its text puts its reduced font into the shared style. That does no harm
    // to the next ordinary label, whose comparison finds the difference and sets its own font
    // again.
    if (label.adjustsFontSizeToFitWidth()) {
        style.font = label.displayFont();
    } else if (!(style.font == label.font())) {
        style.font = label.font();
    }
    // These still hold the previous label's values, so each one is set for every label before
    // anything is drawn.
    style.alignment = label.textAlignment();
    style.lineBreakMode = label.lineBreakMode();
    style.numberOfLines = label.numberOfLines();
    if (label.shadowColor() && label.shadowColor()->alpha() > 0) {
        // The same layout is drawn twice with one style, so the colour is the shadow's for the
        // first drawing and has to be set to the text's before the second.
        style.color = *label.shadowColor();
        pass.canvas.drawText(layout, box.offsetBy(label.shadowOffset().width, label.shadowOffset().height),
                             style);
    }
    style.color = color;
    pass.canvas.drawText(layout, box, style);
}

// The bounds joined with their copy at the shadow's offset, then a point wider on each side. The
// shadow's alpha is not looked at, so a clear shadow only makes the area larger than needed.
Rect labelExtent(const View& view, const Presentation& p) {
    const auto& label = static_cast<const Label&>(view);
    Rect e = p.bounds;
    if (label.shadowColor()) {
        e = e.unionWith(e.offsetBy(label.shadowOffset().width, label.shadowOffset().height));
    }
    return e.insetBy(-1, -1);
}

// Where a plain label's text can draw: its lines as drawLabel places them (centred vertically,
// aligned across the bounds), a point wider each way for glyphs reaching past their advance, and
// their shadow's copy. An attributed text reaches anywhere.
Rect labelContentReach(const View& view, const Presentation& p) {
    const auto& label = static_cast<const Label&>(view);
    if (label.attributedText()) {
        return Rect::null();
    }
    const TextLayout& layout = label.textLayout();
    // The widest line stands for all of them: narrower lines with the same alignment fall within
    // its span. In a label from 0 to 100 with a widest line of 60, centred text starts at 20 and
    // the reach runs from 19 to 81.
    double widest = 0;
    for (const TextLine& line : layout.lines) {
        widest = std::max(widest, line.width);
    }
    const Rect b = p.bounds;
    const double h = layout.size.height;
    double x = b.minX();
    if (label.textAlignment() == TextAlignment::Center) {
        x = b.minX() + (b.width() - widest) / 2;
    } else if (label.textAlignment() == TextAlignment::Right) {
        x = b.maxX() - widest;
    }
    Rect reach = Rect(x, b.midY() - h / 2, widest, h).insetBy(-1, -1);
    if (label.shadowColor()) {
        reach = reach.unionWith(reach.offsetBy(label.shadowOffset().width, label.shadowOffset().height));
    }
    // One infinite or undefined coordinate would spoil later rectangle arithmetic, so such a reach
    // is given as null, the same answer as for attributed text.
    return std::isfinite(reach.x()) && std::isfinite(reach.y()) && std::isfinite(reach.width()) &&
                   std::isfinite(reach.height())
               ? reach
               : Rect::null();
}

// ---- Image view --------------------------------------------------------------------------------

void drawImageView(Pass& pass, View& view, const Presentation& p) {
    auto& imageView = static_cast<ImageView&>(view);
    ImagePtr image = imageView.currentImage();
    if (!image) {
        return;
    }
    // The frame drawn is a still; the picture it is taken from says whether the next one differs.
    const ImagePtr& source = imageView.isHighlighted() && imageView.highlightedImage()
                                 ? imageView.highlightedImage()
                                 : imageView.image();
    // A picture with no duration never moves on, so it is not marked. The time handed over is that
    // of this pass, while the activity indicator names the start of its next step.
    if (source && source->isAnimated() && source->duration() > 0) {
        markMoving(pass, p.bounds, pass.time);
    }
    Rect r = contentRect(view.contentMode, image->size(), p.bounds);
    // Stays empty for a picture in another rendering mode, which is then drawn without the view's
    // tint.
    std::optional<Color> tint;
    if (image->renderingMode() == ImageRenderingMode::AlwaysTemplate) {
        tint = view.tintColor;
    }
    drawImage(pass, *image, r, tint);
    // A button's image draws darker while the button is held, unless it has a picture for that.
    auto parent = view.superview();
    // A view without a superview gives a null pointer here, and the cast keeps it null, so the
    // test below also serves a view on its own.
    auto* button = dynamic_cast<Button*>(parent.get());
    // Only the button's own image view is shaded, not another one placed inside it. The same
    // picture for the highlighted and normal states means that the button has none of its own for
    // being held.
    if (button && button->imageView().get() == &view && button->isHighlighted() &&
        button->adjustsImageWhenHighlighted &&
        button->imageForState(ControlStateHighlighted) == button->imageForState(ControlStateNormal)) {
        // The picture serves as the mask for the shade, so its transparent parts are not darkened.
        pass.canvas.fillMask(*image, r, kHighlightShade);
    }
}

// Some content modes place a picture beyond the view: one 40 points wide, centred in a view 20
// points wide, sticks out 10 on each side. The union keeps the bounds in the area even when the
// picture is smaller.
Rect imageViewExtent(const View& view, const Presentation& p) {
    const auto& imageView = static_cast<const ImageView&>(view);
    ImagePtr image = imageView.currentImage();
    if (!image) {
        return p.bounds;
    }
    return p.bounds.unionWith(contentRect(view.contentMode, image->size(), p.bounds));
}

// Where the image view's picture paints every pixel: an opaque picture drawn as it is (not as a
// template's mask, nor in nine parts), wherever its content mode puts it.
Rect imageViewOpaqueContent(const View& view, const Presentation& p) {
    const auto& imageView = static_cast<const ImageView&>(view);
    ImagePtr image = imageView.currentImage();
    // The null test has to stay first, since the others read the picture. In each of these cases
    // some pixel of the content rectangle may be left unpainted, or nothing is known to be
    // painted, so no opaque area is claimed.
    if (!image || image->isResizable() || image->renderingMode() == ImageRenderingMode::AlwaysTemplate ||
        image->pixelWidth() <= 0 || image->pixelHeight() <= 0 || !imagesupport::isOpaque(*image)) {
        return Rect::null();
    }
    return contentRect(view.contentMode, image->size(), p.bounds);
}

// ---- Button ------------------------------------------------------------------------------------

// The round "i" and "+" of the system's info and add buttons.
void drawSystemGlyph(Pass& pass, const Button& button, const Rect& bounds) {
    // Custom and System buttons have no glyph, and a picture set on the button takes the glyph's
    // place. The types left over share the circle: ContactAdd gets the plus, and the others get
    // the "i".
    const ButtonType type = button.buttonType();
    if (type == ButtonType::Custom || type == ButtonType::System || button.currentImage()) {
        return;
    }
    Color color = button.isEnabled() ? button.tintColor : Color::colorWithWhite(0.6);
    // Coming after the enabled test, this dark grey also replaces the disabled colour. The fading
    // for a held button is applied last, to whichever colour was chosen.
    if (type == ButtonType::InfoDark) {
        color = Color::colorWithWhite(0.2);
    }
    if (button.isHighlighted()) {
        color = color.withAlpha(color.alpha() * 0.3);
    }
    const double d = 22;
    // The circle is 22 points across and centred, whatever the button's size, so a smaller button
    // is overdrawn.
    Rect circle(bounds.midX() - d / 2, bounds.midY() - d / 2, d, d);
    cairo_t* cr = pass.cr;
    cairo_save(cr);
    cairo_set_source_rgba(cr, color.red(), color.green(), color.blue(), color.alpha());
    cairo_set_line_width(cr, 1.5);
    cairo_new_path(cr);
    // A line is stroked half to each side of its path, so the radius is 11 - 0.75 = 10.25 and the
    // outer edge of the 1.5-point line falls exactly on the 22-point circle.
    cairo_arc(cr, circle.midX(), circle.midY(), d / 2 - 0.75, 0, 2 * pi);
    cairo_stroke(cr);
    if (type == ButtonType::ContactAdd) {
        cairo_set_line_width(cr, 1.5);
        cairo_move_to(cr, circle.midX() - 5.5, circle.midY());
        cairo_line_to(cr, circle.midX() + 5.5, circle.midY());
        cairo_move_to(cr, circle.midX(), circle.midY() - 5.5);
        cairo_line_to(cr, circle.midX(), circle.midY() + 5.5);
        cairo_stroke(cr);
    } else {
        // The stroke above emptied the path, so no line joins the circle to the dot. Within the 22
        // points of height the dot is centred at 6.5 and the stem runs from 9.5 to 17.
        cairo_arc(cr, circle.midX(), circle.minY() + 6.5, 1.3, 0, 2 * pi);
        cairo_fill(cr);
        cairo_rectangle(cr, circle.midX() - 1, circle.minY() + 9.5, 2, 7.5);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

// Draws the background picture and the system glyph only. The button's image is a view of its own,
// which drawImageView draws and shades by the same rule as the background here: darker while held,
// unless the highlighted state has a different picture.
void drawButton(Pass& pass, View& view, const Presentation& p) {
    auto& button = static_cast<Button&>(view);
    if (ImagePtr background = button.currentBackgroundImage()) {
        Rect r = button.backgroundRectForBounds(p.bounds);
        drawImage(pass, *background, r);
        if (button.isHighlighted() && button.adjustsImageWhenHighlighted &&
            button.backgroundImageForState(ControlStateHighlighted) ==
                button.backgroundImageForState(ControlStateNormal)) {
            pass.canvas.fillMask(*background, r, kHighlightShade);
        }
    }
    drawSystemGlyph(pass, button, p.bounds);
}

// ---- Text field --------------------------------------------------------------------------------

Font fittingFont(const TextField& field, const std::string& text, double width) {
    // Goes down a point at a time from the field's font until the text fits or the minimum is
    // reached. A field without width returns the font unchanged, since no size could fit it.
    Font font = field.font();
    if (!field.adjustsFontSizeToFitWidth || width <= 0) {
        return font;
    }
    auto measurer = TextMeasurer::current();
    // The floor is 4 points when the field sets no larger minimum. A font already smaller than 4
    // is its own floor, so the loop does not run and the font never grows.
    double minimum = std::max(field.minimumFontSize, std::min(font.pointSize(), 4.0));
    double size = font.pointSize();
    while (size > minimum && measurer->width(text, font.withSize(size)) > width) {
        // The last step stops at the minimum instead of going below it: from 14 with a minimum of
        // 12.5 the sizes tried are 14, 13 and 12.5. At the minimum the text may still be too wide.
        size = std::max(minimum, size - 1);
    }
    return font.withSize(size);
}

// A grey disc with a white cross, at most 14 points across and smaller in a smaller rectangle. The
// arms reach 0.18 of the diameter from the centre in each direction, about 2.5 points at full
// size.
void drawClearButton(Pass& pass, const Rect& rect) {
    cairo_t* cr = pass.cr;
    double d = std::min({rect.width(), rect.height(), 14.0});
    Point c = rect.center();
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_arc(cr, c.x, c.y, d / 2, 0, 2 * pi);
    cairo_set_source_rgba(cr, 0.7, 0.7, 0.7, 1);
    cairo_fill(cr);
    double k = d * 0.18;
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_set_line_width(cr, 1.5);
    cairo_move_to(cr, c.x - k, c.y - k);
    cairo_line_to(cr, c.x + k, c.y + k);
    cairo_move_to(cr, c.x + k, c.y - k);
    cairo_line_to(cr, c.x - k, c.y + k);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void drawTextField(Pass& pass, View& view, const Presentation& p) {
    auto& field = static_cast<TextField&>(view);
    const Rect b = p.bounds;
    cairo_t* cr = pass.cr;
    switch (field.borderStyle()) {
    case TextBorderStyle::RoundedRect:
        fill(cr, b, 5, Color::whiteColor());
        strokeInside(cr, b, 5, 0.5, Color::colorWithWhite(0.8));
        break;
    case TextBorderStyle::Line:
        strokeInside(cr, b, 0, 1, Color::colorWithWhite(0.2));
        break;
    case TextBorderStyle::Bezel:
        strokeInside(cr, b, 0, 1, Color::colorWithWhite(0.55));
        hairline(pass, b.minX(), b.maxX(), b.minY() + 1, Color::colorWithWhite(0.35));
        break;
    case TextBorderStyle::None:
        break;
    }
    // A rounded field has its own white fill and ignores background pictures. For the other
    // borders a disabled field uses its disabled picture if there is one, and the ordinary
    // background otherwise.
    if (field.borderStyle() != TextBorderStyle::RoundedRect) {
        ImagePtr background =
            !field.isEnabled() && field.disabledBackground ? field.disabledBackground : field.background;
        if (background) {
            drawImage(pass, *background, field.borderRectForBounds(b));
        }
    }

    const bool editing = field.isEditing();
    const Rect textRect = editing ? field.editingRectForBounds(b) : field.textRectForBounds(b);
    LineStyle style;
    style.alignment = field.textAlignment();
    // These carry the placing of the text down to the selection and caret code. textWidth is set
    // only when the text is drawn unscrolled, scrolled and caretX only while editing; with a
    // placeholder all three stay zero, which puts the caret where empty text would start.
    double textWidth = 0;
    double scrolled = 0;
    double caretX = 0;
    std::string shown;
    if (field.showsPlaceholder()) {
        const std::string& placeholder = *field.placeholder();
        style.font = field.font();
        style.color = field.placeholderColor;
        drawLineCentered(pass, placeholder, field.placeholderRectForBounds(b), style);
    } else {
        shown = field.displayText();
        style.font = fittingFont(field, shown, textRect.width());
        style.color = field.isEnabled() ? field.textColor() : field.textColor().withAlpha(0.5);
        if (editing) {
            // Text longer than the field scrolls so the insertion point stays in sight.
            const std::string prefix = kit::text::substringTo16(field.text(), field.selectedRange().location);
            const double full = TextMeasurer::current()->width(shown, style.font);
            // A secure field shows bullets, so the part before the caret is measured as bullets
            // too. The letters' own widths would put the caret in the wrong place.
            caretX = TextMeasurer::current()->width(
                field.isSecureTextEntry() ? textediting::bullets(prefix) : prefix, style.font);
            scrolled = TextField::caretScrollOffset(caretX, full, textRect.width());
            if (scrolled > 0) {
                cairo_save(cr);
                cairo_rectangle(cr, textRect.x(), textRect.y(), textRect.width(), textRect.height());
                cairo_clip(cr);
                LineStyle left = style;
                // Scrolled text is placed by its left edge whatever the field's alignment, because
                // the offset counts from the start of the text. With an offset of 30, the first 30
                // points lie left of the clip and are hidden. The box is a point wider than the
                // measured text.
                left.alignment = TextAlignment::Left;
                drawLineCentered(
                    pass, shown,
                    Rect(textRect.minX() - scrolled, textRect.minY(), full + 1, textRect.height()), left);
                cairo_restore(cr);
            }
        }
        // Covers a field that is not being edited as well as edited text that fits. The width
        // returned is needed below to find where aligned text begins.
        if (scrolled <= 0) {
            textWidth = drawLineCentered(pass, shown, textRect, style);
        }
    }
    if (field.isClearButtonVisible()) {
        drawClearButton(pass, field.clearButtonRectForBounds(b));
    }
    // A selection (the whole text, after Ctrl+A) shows as the tint over its characters.
    const Range selected = field.selectedRange();
    // Gives the characters before a position as the field shows them, bullets for a secure field,
    // so that widths measured from it match the drawn text.
    auto shownBefore = [&](std::size_t location16) {
        std::string prefix = kit::text::substringTo16(field.text(), location16);
        return field.isSecureTextEntry() ? textediting::bullets(prefix) : prefix;
    };
    if (editing && selected.length > 0 && !shown.empty()) {
        auto measurer = TextMeasurer::current();
        double origin = textRect.minX() - scrolled;
        // Unscrolled text begins where its alignment puts it: 40 points of centred text in a
        // rectangle from 10 to 110 begin at 60 - 20 = 40. Scrolled text was drawn from the left,
        // so its origin above already holds.
        if (scrolled <= 0) {
            const double full = std::min(textWidth, textRect.width());
            if (style.alignment == TextAlignment::Center) {
                origin = textRect.midX() - full / 2;
            } else if (style.alignment == TextAlignment::Right) {
                origin = textRect.maxX() - full;
            }
        }
        const double from = origin + measurer->width(shownBefore(selected.location), style.font);
        const double to =
            origin + measurer->width(shownBefore(selected.location + selected.length), style.font);
        // Both ends are held to the text rectangle, since scrolled text runs past it. A selection
        // wholly out of sight leaves right no greater than left, and nothing is filled.
        const double left = std::max(from, textRect.minX()), right = std::min(to, textRect.maxX());
        const double h = style.font.lineHeight();
        if (right > left) {
            fill(cr, Rect(left, textRect.midY() - h / 2, right - left, h), 0, view.tintColor.withAlpha(0.3));
        }
    } else if (editing && scrolled > 0) {
        // caretX is measured from the start of the text, so the scroll offset is taken off to find
        // its place in the field.
        const double h = style.font.lineHeight();
        fill(cr, Rect(textRect.minX() - scrolled + caretX, textRect.midY() - h / 2, TextField::caretWidth, h),
             0, view.tintColor);
    } else if (editing) {
        // The insertion point at the selection's start.
        std::string before;
        if (!shown.empty()) {
            std::string prefix = kit::text::substringTo16(field.text(), field.selectedRange().location);
            before = field.isSecureTextEntry() ? textediting::bullets(prefix) : prefix;
        }
        auto measurer = TextMeasurer::current();
        // The alignment rule of the selection above, applied to the caret. For empty text the
        // width is zero, so the caret stands at the left edge, in the middle or at the right edge.
        double full = std::min(textWidth, textRect.width());
        double x = textRect.minX();
        if (style.alignment == TextAlignment::Center) {
            x = textRect.midX() - full / 2;
        } else if (style.alignment == TextAlignment::Right) {
            x = textRect.maxX() - full;
        }
        // Held to the drawn width, so the caret cannot stand beyond the end of text that was cut
        // to the field.
        x += std::min(full, before.empty() ? 0.0 : measurer->width(before, style.font));
        Font font = shown.empty() ? field.font() : style.font;
        double h = font.lineHeight();
        // The caret is 2 points wide and is moved back at the right edge: with the rectangle
        // ending at 110 it starts at 108 at the latest.
        fill(cr, Rect(std::min(x, textRect.maxX() - 2), textRect.midY() - h / 2, 2, h), 0, view.tintColor);
    }
}

// ---- Text view ---------------------------------------------------------------------------------

void drawTextView(Pass& pass, View& view, const Presentation& p) {
    auto& textView = static_cast<TextView&>(view);
    pass.canvas.save();
    // The text box is as tall as the whole layout and moves with the scrolling, so the clip keeps
    // it from drawing over neighbouring views. The save and restore around it end the clip with
    // this view.
    pass.canvas.clipToRect(p.bounds);
    if (!textView.text().empty()) {
        TextLayout layout = textView.textLayout();
        // The box starts at the top inset less the scroll offset: an inset of 8 and an offset of
        // 100 put its top 92 points above the bounds. The side padding is taken off twice, and a
        // view too narrow for it gets a width of zero, not a negative one.
        const EdgeInsets& inset = textView.textContainerInset;
        const double padding = TextView::lineFragmentPadding;
        // Scrolled: the text moves up by the offset, and what leaves the view is cut off.
        Rect box(
            p.bounds.minX() + inset.left + padding, p.bounds.minY() + inset.top - textView.contentOffset().y,
            std::max(0.0, p.bounds.width() - inset.left - inset.right - 2 * padding), layout.size.height);
        TextStyle style;
        style.font = textView.font();
        style.color = textView.textColor();
        style.alignment = textView.textAlignment();
        pass.canvas.drawText(layout, box, style);
    }
    // The caret is drawn for left-aligned text only. Its rectangle is shifted by the corner of the
    // bounds and falls under the same clip as the text.
    if (textView.isEditing() && textView.textAlignment() == TextAlignment::Left) {
        const Rect caret = textView.caretRect();
        fill(pass.cr, caret.offsetBy(p.bounds.minX(), p.bounds.minY()), 0, view.tintColor);
    }
    pass.canvas.restore();
}

// ---- Switch ------------------------------------------------------------------------------------

void drawSwitch(Pass& pass, View& view, const Presentation& p) {
    auto& control = static_cast<Switch&>(view);
    cairo_t* cr = pass.cr;
    const Size size = Switch::defaultSize;
    // The switch has a fixed size and is drawn from the top left corner of the bounds, whatever
    // their width and height.
    const Rect track(p.bounds.minX(), p.bounds.minY(), size.width, size.height);
    const double radius = size.height / 2;
    const bool on = control.isOn();
    cairo_save(cr);
    if (!control.isEnabled()) {
        // A disabled switch is drawn into a group and painted once at half strength. Fading each
        // part by itself would let the track show through the thumb. The group has to be popped
        // under the same condition below.
        cairo_push_group(cr);
    }
    if (on) {
        fill(cr, track, radius, control.onTintColor.value_or(Color(76.0 / 255, 217.0 / 255, 100.0 / 255)));
    } else {
        fill(cr, track, radius, Color::whiteColor());
        strokeInside(cr, track, radius, 1.5, Color::colorWithWhite(0.9));
    }
    // Leaves 2 points around the thumb: a track 30 points high has a thumb of 26. It rests against
    // the right end when on and the left end when off, with the same margin.
    const double knob = size.height - 4;
    const Rect thumb(on ? track.maxX() - 2 - knob : track.minX() + 2, track.minY() + 2, knob, knob);
    // A soft edge under the thumb.
    fill(cr, thumb.offsetBy(0, 1), knob / 2, Color(0, 0, 0, 0.12));
    fill(cr, thumb, knob / 2, control.thumbTintColor.value_or(Color::whiteColor()));
    strokeInside(cr, thumb, knob / 2, 0.5, Color(0, 0, 0, 0.08));
    if (!control.isEnabled()) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, 0.5);
    }
    cairo_restore(cr);
}

// ---- Page control ------------------------------------------------------------------------------

void drawPageControl(Pass& pass, View& view, const Presentation&) {
    auto& control = static_cast<PageControl&>(view);
    if (!control.showsIndicators()) {
        return;
    }
    const Color other = control.pageIndicatorTintColor.value_or(Color::colorWithWhite(1, 0.2));
    const Color current = control.currentPageIndicatorTintColor.value_or(Color::whiteColor());
    // The dots' places come from the control itself, not from the presentation's bounds. A current
    // page outside the range leaves all dots in the ordinary colour.
    for (int page = 0; page < control.numberOfPages(); ++page) {
        Rect dot = control.dotRect(page);
        fill(pass.cr, dot, dot.width() / 2, page == control.currentPage() ? current : other);
    }
}

// ---- Progress view -----------------------------------------------------------------------------

// The progress indicator component shows determinate progress as a pie, a ring or a rounded bar.
bool drawHUDProgress(Pass& pass, const ProgressView& progress, const Presentation& p) {
    // Returns true when the progress component's shape has been dealt with, so that
    // drawProgressView stops there. It returns false for a bar that is not the component's own
    // indicator, and for modes without a shape here; those get the standard bar.
    auto parent = progress.superview();
    auto* hud = dynamic_cast<ProgressHUD*>(parent.get());
    if (!hud || hud->indicator().get() != &progress) {
        return false;
    }
    cairo_t* cr = pass.cr;
    // Progress outside 0 to 1 would turn the pie and ring past a full circle or fill beyond the
    // bar.
    const double value = std::clamp(progress.progress(), 0.0, 1.0);
    const Color white = Color::whiteColor();
    const Rect b = p.bounds;
    switch (hud->mode()) {
    case ProgressHUDMode::Determinate: {
        // Round, as wide as the indicator (whatever height the bar was given).
        const double r = b.width() / 2;
        const Point c = b.center();
        cairo_save(cr);
        cairo_new_path(cr);
        cairo_arc(cr, c.x, c.y, r - 1, 0, 2 * pi);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.1);
        // Preserving the path lets the same circle be filled faintly and then outlined. The stroke
        // after it empties the path, so the wedge starts clean.
        cairo_fill_preserve(cr);
        cairo_set_source_rgba(cr, 1, 1, 1, 1);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        if (value > 0) {
            cairo_move_to(cr, c.x, c.y);
            // Angles start at twelve o'clock and grow clockwise, as y points down: a value of 0.25
            // ends at angle 0, three o'clock. The arc joins itself to the centre point set above,
            // which makes a wedge. Its radius is 4 less than the half width, leaving a gap inside
            // the outline.
            cairo_arc(cr, c.x, c.y, r - 4, -pi / 2, -pi / 2 + 2 * pi * value);
            cairo_close_path(cr);
            cairo_fill(cr);
        }
        cairo_restore(cr);
        return true;
    }
    case ProgressHUDMode::AnnularDeterminate: {
        const double r = b.width() / 2 - 2;
        const Point c = b.center();
        cairo_save(cr);
        cairo_set_line_width(cr, 2);
        cairo_new_path(cr);
        cairo_arc(cr, c.x, c.y, r, 0, 2 * pi);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.1);
        cairo_stroke(cr);
        if (value > 0) {
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            // With no point set beforehand the arc stays a bare curve over the faint ring, unlike
            // the pie's wedge. The round ends reach a point beyond it, half the line's width.
            cairo_arc(cr, c.x, c.y, r, -pi / 2, -pi / 2 + 2 * pi * value);
            cairo_set_source_rgba(cr, 1, 1, 1, 1);
            cairo_stroke(cr);
        }
        cairo_restore(cr);
        return true;
    }
    case ProgressHUDMode::DeterminateHorizontalBar: {
        // The bar is at most 10 points high and centred: an indicator 20 high is inset by 5 above
        // and below, and one of 10 or less keeps its height.
        const Rect bar = b.insetBy(1, std::max(0.0, (b.height() - 10) / 2));
        if (bar.isNull()) {
            // Nothing is left to draw, but the answer is still true so that the standard bar does
            // not appear instead.
            return true;
        }
        strokeInside(cr, bar, bar.height() / 2, 2, white);
        const Rect inner = bar.insetBy(3, 3);
        if (!inner.isNull() && value > 0) {
            // The filled part is never narrower than it is high, so its round ends keep their
            // shape: with an inner bar of 100 by 4, a value of 0.01 fills 4 points, not 1.
            fill(cr,
                 Rect(inner.x(), inner.y(), std::max(inner.height(), inner.width() * value), inner.height()),
                 inner.height() / 2, white);
        }
        return true;
    }
    default:
        return false;
    }
}

void drawProgressView(Pass& pass, View& view, const Presentation& p) {
    auto& progress = static_cast<ProgressView&>(view);
    if (drawHUDProgress(pass, progress, p)) {
        return;
    }
    // A track picture comes before any colour. Without one, a style other than the default gets a
    // track only if a track colour was set.
    if (progress.trackImage) {
        drawImage(pass, *progress.trackImage, p.bounds);
    } else if (progress.progressViewStyle == ProgressViewStyle::Default || progress.trackTintColor) {
        fill(pass.cr, p.bounds, 0, progress.trackTintColor.value_or(Color::colorWithWhite(0.72)));
    }
    Rect done = progress.progressRect();
    if (done.isEmpty()) {
        return;
    }
    if (progress.progressImage) {
        drawImage(pass, *progress.progressImage, done);
    } else {
        fill(pass.cr, done, 0, progress.progressTintColor.value_or(view.tintColor));
    }
}

// Adds a square as wide as the bar, centred on its middle: a bar 40 wide and 10 high gets 15
// points more above and below. Plain bars get this room as well, since the parent is not looked
// at.
Rect progressExtent(const View&, const Presentation& p) {
    // Room for the round indicator the progress component draws over a bar.
    const Rect& b = p.bounds;
    return b.unionWith(Rect(b.minX(), b.midY() - b.width() / 2, b.width(), b.width()));
}

// ---- Activity indicator ------------------------------------------------------------------------

void drawActivityIndicator(Pass& pass, View& view, const Presentation& p) {
    auto& indicator = static_cast<ActivityIndicatorView&>(view);
    const bool large = indicator.activityIndicatorViewStyle() == ActivityIndicatorViewStyle::WhiteLarge;
    // Large spinners are at most 37 points across and the others 20. Smaller bounds shrink the
    // spinner, and empty bounds draw nothing.
    const double size = std::min({p.bounds.width(), p.bounds.height(), large ? 37.0 : 20.0});
    if (size <= 0) {
        return;
    }
    const Point c = p.bounds.center();
    // Lengths follow from the size: at 20 points the spokes run from 5.2 to 9 from the centre and
    // are 2 wide, so their round ends reach exactly 10, the outer edge.
    const double outer = size / 2, inner = size * 0.26, width = size * (large ? 0.095 : 0.1);
    const Color color = indicator.color();
    // Twelve spokes fading behind the leading one, a turn a second while spinning.
    const int lead = indicator.isAnimating() ? static_cast<int>(std::floor(pass.time * 12)) % 12 : 0;
    if (indicator.isAnimating()) {
        // The leading spoke moves on twelve times a second: nothing changes in between.
        markMoving(pass, p.bounds, (std::floor(pass.time * 12) + 1) / 12);
    }
    cairo_t* cr = pass.cr;
    cairo_save(cr);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < 12; ++i) {
        // Counts how many steps ago this spoke led. The added 12 is needed because % keeps a minus
        // sign: with spoke 2 leading, spoke 5 gives -3 and so an age of 9. The leading spoke is at
        // full strength, and the oldest, of age 11, at 0.23.
        const int age = ((lead - i) % 12 + 12) % 12;
        const double alpha = 1 - 0.07 * age;
        // Spoke 0 points straight up and the rest follow clockwise, 30 degrees apart.
        const double angle = 2 * pi * i / 12 - pi / 2;
        cairo_set_source_rgba(cr, color.red(), color.green(), color.blue(), color.alpha() * alpha);
        cairo_new_path(cr);
        cairo_move_to(cr, c.x + std::cos(angle) * inner, c.y + std::sin(angle) * inner);
        cairo_line_to(cr, c.x + std::cos(angle) * (outer - width / 2),
                      c.y + std::sin(angle) * (outer - width / 2));
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

// ---- Pickers -----------------------------------------------------------------------------------

// One wheel: the selected row in the middle band, two rows each way fading out.
void drawWheel(Pass& pass, const Rect& column, double rowHeight, int selected, int rows,
               const std::function<std::string(int)>& title) {
    // A wheel without rows, height or a selected row is left blank.
    if (rows <= 0 || rowHeight <= 0 || selected < 0) {
        return;
    }
    const double mid = column.midY();
    for (int offset = -2; offset <= 2; ++offset) {
        const int row = selected + offset;
        // Beyond the first and last row the places stay empty: with row 0 selected, nothing is
        // drawn above the middle.
        if (row < 0 || row >= rows) {
            continue;
        }
        // The selected row is centred on the column: with the middle at 100 and rows of 32 it
        // covers 84 to 116, and the next row 116 to 148.
        Rect r(column.minX(), mid - rowHeight / 2 + offset * rowHeight, column.width(), rowHeight);
        LineStyle style;
        style.font = Font::systemFont(offset == 0 ? 21 : 20);
        // The selected row is black; the grey rows fade with distance, to 0.75 one row away and
        // 0.5 two rows away.
        style.color =
            offset == 0 ? Color::blackColor() : Color::colorWithWhite(0.6, 1 - 0.25 * std::abs(offset));
        style.alignment = TextAlignment::Center;
        // The titles keep 4 points free on each side, unless the column is so narrow that nothing
        // would be left.
        drawLineCentered(pass, title(row), r.insetBy(4, 0).isNull() ? r : r.insetBy(4, 0), style);
    }
}

// The lines lie half a row above and below the middle, which are the edges of the selected row as
// drawWheel places it. The row height given here has to match the wheels' for that.
void drawSelectionBand(Pass& pass, const Rect& b, double rowHeight) {
    const Color line = Color::colorWithWhite(0.8);
    hairline(pass, b.minX(), b.maxX(), b.midY() - rowHeight / 2, line);
    hairline(pass, b.minX(), b.maxX(), b.midY() + rowHeight / 2, line);
}

void drawPickerView(Pass& pass, View& view, const Presentation& p) {
    auto& picker = static_cast<PickerView&>(view);
    const int components = picker.numberOfComponents();
    double x = p.bounds.minX();
    double band = 0;
    // The columns stand side by side from the left at the widths the picker gives, without being
    // stretched to its bounds. The band is shared by all of them and takes the tallest row height.
    for (int c = 0; c < components; ++c) {
        const double w = picker.widthForComponent(c);
        const double h = picker.rowHeightForComponent(c);
        band = std::max(band, h);
        Rect column(x, p.bounds.minY(), w, p.bounds.height());
        drawWheel(pass, column, h, picker.selectedRowInComponent(c), picker.numberOfRowsInComponent(c),
                  [&](int row) { return picker.titleForRow(row, c); });
        x += w;
    }
    if (band > 0) {
        drawSelectionBand(pass, p.bounds, band);
    }
}

// Pads to two digits, so 5 reads "05"; a longer number is written in full.
std::string twoDigits(long long v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02lld", v);
    return buffer;
}

// Brings a number into lo to hi by going round: in 1 to 12, 0 becomes 12 and 13 becomes 1. The
// second % span is there because the first can be negative when v is below lo. hi must not be less
// than lo, or the span may be zero.
long long wrap(long long v, long long lo, long long hi) {
    const long long span = hi - lo + 1;
    return lo + ((v - lo) % span + span) % span;
}

void drawDatePicker(Pass& pass, View& view, const Presentation& p) {
    auto& picker = static_cast<DatePicker&>(view);
    const DateComponents c = picker.displayedComponents();
    // An empty locale counts as Chinese. In other locales suffix gives an empty text, so the year,
    // month and day are bare numbers.
    const bool chinese = picker.locale.empty() || picker.locale.rfind("zh", 0) == 0;
    const double rowHeight = 32;
    // One turning column: the value in its middle, the range it goes round and the text for a
    // number. Several of the texts refer to this function's locals, so the wheels must not outlive
    // the call.
    struct Wheel {
        long long value;
        long long lo, hi;
        std::function<std::string(long long)> text;
    };
    std::vector<Wheel> wheels;
    auto suffix = [&](const char* zh) { return chinese ? std::string(zh) : std::string(); };
    // A component that is absent takes a value within its wheel's range, so that its wheel can
    // still be drawn.
    const long long year = c.year.value_or(2000), month = c.month.value_or(1), day = c.day.value_or(1);
    const long long hour = c.hour.value_or(0), minute = c.minute.value_or(0);
    switch (picker.datePickerMode()) {
    case DatePickerMode::Date:
        wheels.push_back({year, 1, 9999, [&](long long v) { return std::to_string(v) + suffix("年"); }});
        wheels.push_back({month, 1, 12, [&](long long v) { return std::to_string(v) + suffix("月"); }});
        // The day wheel goes round the days of the shown month.
        wheels.push_back({day, 1, std::max(1, picker.calendar().rangeOfDaysInMonth(picker.date()).count),
                          [&](long long v) { return std::to_string(v) + suffix("日"); }});
        break;
    case DatePickerMode::DateAndTime:
        wheels.push_back({day, 1, 31, [&, month](long long v) {
                              return std::to_string(month) + suffix("月") + std::to_string(v) + suffix("日");
                          }});
        wheels.push_back({hour, 0, 23, [](long long v) { return std::to_string(v); }});
        wheels.push_back({minute, 0, 59, twoDigits});
        break;
    case DatePickerMode::Time:
        wheels.push_back({hour, 0, 23, [](long long v) { return std::to_string(v); }});
        wheels.push_back({minute, 0, 59, twoDigits});
        break;
    case DatePickerMode::CountDownTimer: {
        // Whole minutes, with odd seconds dropped: 5430 seconds make 90 minutes, shown as 1 hour
        // and 30 minutes.
        const long long total = static_cast<long long>(picker.countDownDuration() / 60);
        wheels.push_back({total / 60, 0, 23,
                          [&](long long v) { return std::to_string(v) + (chinese ? " 小时" : " hours"); }});
        wheels.push_back({total % 60, 0, 59,
                          [&](long long v) { return std::to_string(v) + (chinese ? " 分钟" : " min"); }});
        break;
    }
    }
    // The wheels share the width equally. The floor of 1 avoids dividing by zero if no wheel was
    // added.
    const double w = p.bounds.width() / static_cast<double>(std::max<std::size_t>(1, wheels.size()));
    for (std::size_t i = 0; i < wheels.size(); ++i) {
        const Wheel& wheel = wheels[i];
        // Each wheel is passed to drawWheel as five rows with row 2 selected, so no place is
        // blank: row 2 is the value itself and row 0 two before it. A minute wheel at 0 reads 58,
        // 59, 00, 01, 02.
        Rect column(p.bounds.minX() + w * static_cast<double>(i), p.bounds.minY(), w, p.bounds.height());
        // The wheels turn round: neighbours wrap within the wheel's range.
        drawWheel(pass, column, rowHeight, 2, 5,
                  [&](int row) { return wheel.text(wrap(wheel.value + row - 2, wheel.lo, wheel.hi)); });
    }
    drawSelectionBand(pass, p.bounds, rowHeight);
}

} // namespace

// Ties each control class to its drawing function and, where the drawing can pass the bounds, to
// the function giving its extent. The unnamed entries depend on the order of the members, with the
// drawing first and the extent third.
void addControlLooks(std::vector<LookEntry>& looks) {
    looks.push_back(lookOf<TextField>({drawTextField, nullptr, nullptr}));
    looks.push_back(lookOf<TextView>({drawTextView, nullptr, nullptr}));
    looks.push_back(lookOf<Switch>({drawSwitch, nullptr, nullptr}));
    looks.push_back(lookOf<PageControl>({drawPageControl, nullptr, nullptr}));
    looks.push_back(lookOf<ProgressView>({drawProgressView, nullptr, progressExtent}));
    looks.push_back(lookOf<ActivityIndicatorView>({drawActivityIndicator, nullptr, nullptr}));
    looks.push_back(lookOf<DatePicker>({drawDatePicker, nullptr, nullptr}));
    looks.push_back(lookOf<PickerView>({drawPickerView, nullptr, nullptr}));
    looks.push_back(lookOf<Button>({.content = drawButton, .keepsContextState = true}));
    looks.push_back(lookOf<Label>({.content = drawLabel,
                                   .extent = labelExtent,
                                   .contentReach = labelContentReach,
                                   .keepsContextState = true}));
    // The opaque area is given for image views alone. It has to follow drawImageView: a new way of
    // drawing a picture that leaves pixels uncovered must also be ruled out in
    // imageViewOpaqueContent.
    looks.push_back(lookOf<ImageView>({.content = drawImageView,
                                       .extent = imageViewExtent,
                                       .opaqueContent = imageViewOpaqueContent,
                                       .keepsContextState = true}));
}

} // namespace kit::render::detail
