// The standard looks of the lists: cells' accessories, editing controls and separators, and the
// scroll indicators of a scroll view in motion.

#include "kit/render/internal/RenderSupport.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TableViewCell.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kit::render::detail {

namespace {

// Leaves the colour set as the context's source. The drawing functions here call it between
// cairo_save and cairo_restore, so it does not leak into what is drawn next.
void setColor(cairo_t* cr, const Color& c) {
    cairo_set_source_rgba(cr, c.red(), c.green(), c.blue(), c.alpha());
}

// Strokes one open path of two lines, pointing right. The line is 2 wide, so the 1-point inset at
// top and bottom lets the round caps just reach the edges of r without crossing them.
void drawDisclosureIndicator(cairo_t* cr, const Rect& r) {
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, r.minX() + 1.5, r.minY() + 1);
    cairo_line_to(cr, r.maxX() - 1.5, r.midY());
    cairo_line_to(cr, r.minX() + 1.5, r.maxY() - 1);
    cairo_set_line_width(cr, 2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    setColor(cr, Color::colorWithWhite(0.78));
    cairo_stroke(cr);
    cairo_restore(cr);
}

// The short arm falls from the left edge to an elbow at 38% of the width, and the long one rises
// to the top right corner. The 1-point insets are half the line width, which keeps the round caps
// inside r.
void drawCheckmark(cairo_t* cr, const Rect& r, const Color& tint) {
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, r.minX() + 1, r.midY());
    cairo_line_to(cr, r.minX() + r.width() * 0.38, r.maxY() - 1);
    cairo_line_to(cr, r.maxX() - 1, r.minY() + 1);
    cairo_set_line_width(cr, 2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    setColor(cr, tint);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// The round "i" of the detail button, centred in r.
void drawDetailButton(cairo_t* cr, const Rect& r, const Color& tint) {
    // At most 22 across, less in a narrower or lower rect. The circle sits against the right edge
    // of r: in a rect 30 wide and 44 high its centre is 11 left of maxX, at mid height.
    double d = std::min({r.width(), r.height(), 22.0});
    Point c(r.maxX() - d / 2, r.midY());
    cairo_save(cr);
    setColor(cr, tint);
    cairo_new_path(cr);
    cairo_set_line_width(cr, 1.2);
    // The radius gives up half the line width (0.6 of 1.2), so the ring's outer edge is exactly d
    // across. cairo_stroke also clears the path, without which a line would join the ring to the
    // dot.
    cairo_arc(cr, c.x, c.y, d / 2 - 0.6, 0, 2 * pi);
    cairo_stroke(cr);
    // The dot, then the stem, both scaled by d. At d = 22 the dot is 4.84 above the centre, and
    // the stem runs from 1.76 above it to 5.72 below.
    cairo_arc(cr, c.x, c.y - d * 0.22, d * 0.06, 0, 2 * pi);
    cairo_fill(cr);
    cairo_rectangle(cr, c.x - d * 0.045, c.y - d * 0.08, d * 0.09, d * 0.34);
    cairo_fill(cr);
    cairo_restore(cr);
}

// Takes only the centre from r: the disc is 22 across whatever the size of r. A style other than
// Delete gets the green disc; the upright stroke that turns the minus into a plus is for Insert
// alone.
void drawEditingControl(cairo_t* cr, const Rect& r, TableViewCellEditingStyle style) {
    const double d = 22;
    Point c(r.midX(), r.midY());
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_arc(cr, c.x, c.y, d / 2, 0, 2 * pi);
    setColor(cr, style == TableViewCellEditingStyle::Delete ? Color(1, 59.0 / 255, 48.0 / 255)
                                                            : Color(76.0 / 255, 217.0 / 255, 100.0 / 255));
    cairo_fill(cr);
    setColor(cr, Color::whiteColor());
    cairo_rectangle(cr, c.x - 6, c.y - 1, 12, 2);
    cairo_fill(cr);
    if (style == TableViewCellEditingStyle::Insert) {
        cairo_rectangle(cr, c.x - 1, c.y - 6, 2, 12);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

// Runs after the cell's subviews are drawn, so these parts lie over them. An empty frame from the
// cell means that part is not drawn. The cast relies on addListLooks registering this function for
// TableViewCell.
void drawCellOverlay(Pass& pass, View& view, const Presentation&) {
    auto& cell = static_cast<TableViewCell&>(view);
    cairo_t* cr = pass.cr;
    Rect accessory = cell.accessoryFrame();
    // A cell with an accessory view of its own gets no standard mark, whatever its accessoryType.
    if (!cell.accessoryView() && !accessory.isEmpty()) {
        switch (cell.accessoryType()) {
        case TableViewCellAccessoryType::DisclosureIndicator:
            drawDisclosureIndicator(cr, accessory);
            break;
        case TableViewCellAccessoryType::Checkmark:
            drawCheckmark(cr, accessory, view.tintColor);
            break;
        case TableViewCellAccessoryType::DetailButton:
            drawDetailButton(cr, accessory, view.tintColor);
            break;
        case TableViewCellAccessoryType::DetailDisclosureButton: {
            // Splits the frame in two: the button takes the 22 points at the left, and an 8 by 13
            // chevron, centred in height, ends at the right edge.
            drawDetailButton(cr, Rect(accessory.x(), accessory.y(), 22, accessory.height()), view.tintColor);
            Rect chevron(accessory.maxX() - 8, accessory.midY() - 6.5, 8, 13);
            drawDisclosureIndicator(cr, chevron);
            break;
        }
        case TableViewCellAccessoryType::None:
            break;
        }
    }
    Rect control = cell.editingControlFrame();
    if (!control.isEmpty()) {
        drawEditingControl(cr, control, cell.editingStyle());
    }
    Rect separator = cell.separatorFrame();
    if (!separator.isEmpty()) {
        fill(cr, separator, 0, cell.separatorColor());
    }
}

// Scroll indicators show while the content moves under a finger or decelerates.
void drawScrollIndicators(Pass& pass, View& view, const Presentation& p) {
    auto& scroll = static_cast<ScrollView&>(view);
    if (!scroll.isDragging() && !scroll.isDecelerating()) {
        return;
    }
    // The bounds' origin is the scroll position, animations included. The bars add it to their own
    // place, so they stand still in the viewport while the content moves.
    const Rect b = p.bounds;
    const Size content = scroll.contentSize();
    const Color color = Color::colorWithWhite(0, 0.35);
    const double thickness = 2.5, inset = 2.5;
    if (scroll.showsVerticalScrollIndicator && content.height > b.height() && b.height() > 0) {
        double track = b.height() - 2 * inset;
        // The bar is to the track as the viewport is to the content, but at least 7 long. With a
        // viewport of 480 over content of 960, the track is 475 and the bar 237.5; scrolled to
        // 240, progress is 0.5 and the bar starts 121.25 below the top.
        double length = std::max(7.0, track * b.height() / content.height);
        double range = content.height - b.height();
        // The clamp holds the bar at the end of its track while the content is pulled past its
        // edge.
        double progress = range > 0 ? std::clamp(b.y() / range, 0.0, 1.0) : 0;
        Rect bar(b.maxX() - inset - thickness, b.y() + inset + (track - length) * progress, thickness,
                 length);
        fill(pass.cr, bar, thickness / 2, color);
    }
    if (scroll.showsHorizontalScrollIndicator && content.width > b.width() && b.width() > 0) {
        double track = b.width() - 2 * inset;
        double length = std::max(7.0, track * b.width() / content.width);
        double range = content.width - b.width();
        double progress = range > 0 ? std::clamp(b.x() / range, 0.0, 1.0) : 0;
        Rect bar(b.x() + inset + (track - length) * progress, b.maxY() - inset - thickness, length,
                 thickness);
        fill(pass.cr, bar, thickness / 2, color);
    }
}

// Rows inserted or reloaded a moment ago fade in (unless the update asked for no animation).
constexpr double kRowFadeDuration = 0.25;

// Gives the opacity drawBody draws a subview with: the lowest that any recent, animated update
// record naming the row asks for, or 1 when none does.
double tableRowAlpha(Pass& pass, View& parent, View& subview) {
    auto& table = static_cast<TableView&>(parent);
    const auto& records = table.updateRecords();
    // Records are read as ordered by time, newest last: once the last one is too old, all are, and
    // the table no longer counts as moving.
    if (records.empty() || pass.time - records.back().time >= kRowFadeDuration) {
        return 1;
    }
    // Comes before the row is looked up, so the whole canvas counts as moving until the newest
    // record has aged out, even if no row matches.
    markMovingEverywhere(pass);
    auto* cell = dynamic_cast<TableViewCell*>(&subview);
    if (!cell) {
        return 1;
    }
    // The cell must be owned by a shared_ptr for shared_from_this to work. Subviews that are not
    // cells, and cells without an index path, are drawn at full opacity.
    auto path = table.indexPathForCell(std::static_pointer_cast<TableViewCell>(cell->shared_from_this()));
    if (!path) {
        return 1;
    }
    using Kind = TableViewUpdateRecord::Kind;
    double alpha = 1;
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        const double age = pass.time - it->time;
        // Going from newest to oldest, the remaining records are older still.
        if (age >= kRowFadeDuration) {
            break;
        }
        if (it->animation == TableViewRowAnimation::None) {
            continue;
        }
        bool hit = false;
        if (it->kind == Kind::InsertRows || it->kind == Kind::ReloadRows) {
            hit = std::find(it->indexPaths.begin(), it->indexPaths.end(), *path) != it->indexPaths.end();
        } else if (it->kind == Kind::InsertSections || it->kind == Kind::ReloadSections) {
            hit = std::find(it->sections.begin(), it->sections.end(), path->section) != it->sections.end();
        }
        if (hit) {
            // An age of 0.1 gives 0.4. The clamp keeps a record stamped later than this pass at 0
            // instead of below it.
            alpha = std::min(alpha, std::clamp(age / kRowFadeDuration, 0.0, 1.0));
        }
    }
    return alpha;
}

// The section index along the table's right edge, over the rows, then the scroll indicators.
void drawTableOverlay(Pass& pass, View& view, const Presentation& p) {
    auto& table = static_cast<TableView&>(view);
    const std::vector<std::string> titles = table.sectionIndexTitles();
    if (!titles.empty()) {
        const double width = 15, rowHeight = 14;
        const EdgeInsets& inset = table.contentInset();
        // Starts from the presented bounds, so the index stays in place while the rows scroll, and
        // keeps within the content insets. Insets taller than the table give a height of 0, not a
        // negative one.
        Rect strip(p.bounds.maxX() - width, p.bounds.minY() + inset.top, width,
                   std::max(0.0, p.bounds.height() - inset.top - inset.bottom));
        const double total = rowHeight * static_cast<double>(titles.size());
        double y = strip.midY() - std::min(total, strip.height()) / 2;
        // Titles stand 14 apart, centred as a block, and close up only when they do not fit. In a
        // strip of 300, 26 titles need 364, so they start at its top, about 11.5 apart; in one of
        // 480 they start 58 down.
        const double step =
            total > strip.height() ? strip.height() / static_cast<double>(titles.size()) : rowHeight;
        LineStyle style;
        style.font = Font::boldSystemFont(11);
        style.color = view.tintColor;
        style.alignment = TextAlignment::Center;
        for (const std::string& title : titles) {
            drawLineCentered(pass, title, Rect(strip.x(), y, width, step), style);
            y += step;
        }
    }
    drawScrollIndicators(pass, view, p);
}

} // namespace

// The order of the entries does not matter where one type derives from another: pickLook prefers
// the more derived match. A view gets one look only, which is why drawTableOverlay must call
// drawScrollIndicators itself.
void addListLooks(std::vector<LookEntry>& looks) {
    // keepsContextState tells drawTree to put back the matrix alone. It holds while each drawing
    // in the overlay restores what it changes, apart from the source colour.
    looks.push_back(lookOf<TableViewCell>({.overlay = drawCellOverlay, .keepsContextState = true}));
    // These fields go by position. Having a subviewAlpha also stops coveredBySubviews from
    // skipping what lies under opaque rows, which a fading row would let through.
    looks.push_back(lookOf<TableView>({nullptr, drawTableOverlay, nullptr, tableRowAlpha}));
    looks.push_back(lookOf<ScrollView>({.overlay = drawScrollIndicators, .keepsContextState = true}));
}

} // namespace kit::render::detail
