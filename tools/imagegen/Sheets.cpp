/*
 * Draws a parsed table's pictures onto contact sheets, one PNG per kind. writeSheets works in two
 * passes: the first paints each row's frames, picks a zoom and measures the row's box as a Cell;
 * the second places a kind's boxes in lines, makes a canvas of the resulting height and has
 * drawCell fill each box. Measuring and drawing share backdrops, stretchedSize and some fixed
 * spacings, so a change on one side must be matched on the other or boxes overlap. Cells point
 * into the table's rows, so the table must stay unchanged until the sheets are written.
 */
#include "Sheets.h"

#include "Painter.h"

#include "kit/graphics/Canvas.h"
#include "kit/graphics/TextMeasurer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>

namespace imagegen {

namespace {

constexpr double sheetWidth = 1500;
constexpr double margin = 16;
constexpr double gap = 18;
constexpr double maxPicture = 360; // the longest side shown, in sheet pixels
constexpr double labelHeight = 30;
// Compared with a row's size in points, unlike the sheet-pixel values above.
constexpr double smallPicture = 80; // points

// One row's place on a sheet. The measuring pass fills everything but origin, which is set when
// the layout pass reaches the cell.
struct Cell {
    const Row* row = nullptr;
    std::vector<kit::ImagePtr> frames;
    kit::ImagePtr stretched; // the picture drawn larger through its caps, or null
    double zoom = 1;         // sheet pixels a point
    // Covers all frames on all backdrops, the stretched copy and the label strip below them.
    kit::Size size;          // the cell's box in sheet pixels
    kit::Point origin;
};

// The picture made resizable the way its callers do.
kit::ImagePtr withCaps(const Row& row, const kit::ImagePtr& image) {
    // Half sizes are cut to whole points, so a picture 25 wide gets a left cap of 12. Null means
    // the row has no caps, and the callers then leave out the stretched copy.
    switch (row.caps.mode) {
    case Caps::Mode::half:
        return image->stretchableImage(static_cast<int>(image->size().width / 2),
                                       static_cast<int>(image->size().height / 2));
    case Caps::Mode::insets:
        return image->resizableImage({row.caps.top, row.caps.left, row.caps.bottom, row.caps.right},
                                     kit::ImageResizingMode::Stretch);
    case Caps::Mode::none:
        break;
    }
    return nullptr;
}

// How large the stretched copy is drawn, in points: wider and taller than the picture.
kit::Size stretchedSize(const Row& row) {
    // Takes the largest of three candidates on each axis, then limits the result to 320x200. A
    // 24x24 picture gives max(60, 84, 120) = 120 by max(43.2, 44, 44) = 44.
    double w = std::max({row.width * 2.5, row.width + 60, 120.0});
    double h = std::max({row.height * 1.8, row.height + 20, 44.0});
    return {std::min(w, 320.0), std::min(h, 200.0)};
}

// Light and dark backgrounds, so that white art and light grey art both show.
enum class Backdrop { light, dark };

// Fills the whole rect with the base shade, then paints every second square over it.
void checkerboard(kit::Canvas& canvas, const kit::Rect& rect, Backdrop backdrop) {
    bool light = backdrop == Backdrop::light;
    canvas.save();
    // Squares are drawn whole, so the last ones can pass the edge: in a rect 20 wide they start at
    // 0, 8 and 16 and reach 24. The clip cuts that off, and the restore lifts it again for later
    // drawing.
    canvas.clipToRect(rect);
    canvas.setFillColor(kit::Color::colorWithWhite(light ? 1 : 0.22));
    canvas.fillRect(rect);
    canvas.setFillColor(kit::Color::colorWithWhite(light ? 0.9 : 0.3));
    constexpr double square = 8;
    for (double y = rect.minY(); y < rect.maxY(); y += square) {
        for (double x = rect.minX(); x < rect.maxX(); x += square) {
            int ix = static_cast<int>((x - rect.minX()) / square),
                iy = static_cast<int>((y - rect.minY()) / square);
            if ((ix + iy) % 2 == 0) {
                canvas.fillRect({x, y, square, square});
            }
        }
    }
    canvas.restore();
}

// Small pictures are shown on both backgrounds, large ones on the light one.
std::vector<Backdrop> backdrops(const Cell& cell) {
    // The longer side decides, and the limit itself counts as small: 80x20 gets both backgrounds,
    // 81x20 only the light one.
    if (std::max(cell.row->width, cell.row->height) <= smallPicture) {
        return {Backdrop::light, Backdrop::dark};
    }
    return {Backdrop::light};
}

// Draws from the left: all frames on the light background, all again on the dark one if there is
// one, then the stretched copy, then two lines of text at the bottom of the box.
void drawCell(kit::Canvas& canvas, const Cell& cell) {
    const Row& row = *cell.row;
    double x = cell.origin.x;
    double pictureW = row.width * cell.zoom, pictureH = row.height * cell.zoom;
    for (Backdrop backdrop : backdrops(cell)) {
        for (const auto& frame : cell.frames) {
            kit::Rect r{x, cell.origin.y, pictureW, pictureH};
            checkerboard(canvas, r, backdrop);
            canvas.drawImage(*frame, r);
            // The 6 is the space between pictures that writeSheets counts in the cell's width.
            x += pictureW + 6;
        }
    }
    if (cell.stretched) {
        kit::Size s = stretchedSize(row);
        // x already stands 6 past the last picture, so the copy starts 12 after it, matching the
        // 12 added when measuring.
        kit::Rect r{x + 6, cell.origin.y, s.width * cell.zoom, s.height * cell.zoom};
        checkerboard(canvas, r, Backdrop::dark);
        // Caps keep their size in points: draw in points, magnified like the picture.
        canvas.save();
        canvas.translate(r.minX(), r.minY());
        canvas.scaleBy(cell.zoom, cell.zoom);
        canvas.drawImage(*cell.stretched, kit::Rect{0, 0, s.width, s.height});
        canvas.restore();
    }
    // Two pixels below the tallest picture. The name line and the detail line, which starts 14
    // lower and is 13 high, end 29 into the 30 pixel strip.
    double labelTop = cell.origin.y + cell.size.height - labelHeight + 2;
    kit::TextStyle name;
    name.font = kit::Font::systemFont(12, kit::FontWeight::Medium);
    name.color = kit::Color::colorWithWhite(0.15);
    name.lineBreakMode = kit::LineBreakMode::TruncateTail;
    name.numberOfLines = 1;
    canvas.drawText(row.name, kit::Rect{cell.origin.x, labelTop, cell.size.width, 15}, name);
    char size[64];
    // snprintf cuts the text to the buffer, so a very long alias loses its end. %g prints 24
    // rather than 24.000000.
    std::snprintf(size, sizeof size, "%gx%g pt%s%s", row.width, row.height, row.alias.empty() ? "" : "  = ",
                  row.alias.c_str());
    kit::TextStyle detail = name;
    detail.font = kit::Font::systemFont(10);
    detail.color = kit::Color::colorWithWhite(0.45);
    canvas.drawText(size, kit::Rect{cell.origin.x, labelTop + 14, cell.size.width, 13}, detail);
}

// The folder must exist already. A file that cannot be opened leaves the stream failed, so the
// check after the write catches that case too.
void writeFile(const std::filesystem::path& path, const kit::Data& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

} // namespace

std::vector<std::filesystem::path> writeSheets(const Table& table, const std::filesystem::path& folder) {
    std::map<std::string, std::vector<Cell>> kinds;
    // The map sorts its keys; this list keeps the kinds in the order the table first mentions
    // them.
    std::vector<std::string> order;
    for (const Row& row : table.rows) {
        Cell cell;
        cell.row = &row;
        FileName file = fileNameFor(row.name);
        // An alias does not inherit the frame count, so it is read from the row that is drawn. A
        // still picture has 0 there and counts as one frame.
        int frames = std::max(1, table.source(row).frames);
        for (int f = 0; f < frames; ++f) {
            cell.frames.push_back(paint(table, row, file.scale, f));
        }
        cell.stretched = withCaps(row, cell.frames.front());
        double longest = std::max(row.width, row.height);
        // Small pictures are magnified so their detail shows; the label gives the real size.
        cell.zoom = std::min(std::max(file.scale, 72 / longest), maxPicture / longest);
        // Each picture brings 6 of space and the last one's is taken off. 24x24 at zoom 3 on two
        // backgrounds takes (72 + 6) * 2 - 6 = 150.
        double w = (row.width * cell.zoom + 6) * frames * static_cast<double>(backdrops(cell).size()) - 6;
        double h = row.height * cell.zoom;
        if (cell.stretched) {
            kit::Size s = stretchedSize(row);
            w += 12 + s.width * cell.zoom;
            h = std::max(h, s.height * cell.zoom);
        }
        // The minimum width leaves a tiny picture some room for its name.
        cell.size = {std::max(w, 110.0), h + labelHeight};
        if (!kinds.count(row.kind)) {
            order.push_back(row.kind);
        }
        kinds[row.kind].push_back(std::move(cell));
    }

    std::filesystem::create_directories(folder);
    std::vector<std::filesystem::path> written;
    for (const std::string& kind : order) {
        auto& cells = kinds[kind];
        // The 34 leaves room for the sheet's title above the first line of cells.
        double x = margin, y = margin + 34, rowHeight = 0;
        for (Cell& cell : cells) {
            // The first test keeps a cell wider than the sheet at the left margin, where wrapping
            // again would only add an empty line.
            if (x > margin && x + cell.size.width > sheetWidth - margin) {
                x = margin;
                y += rowHeight + gap;
                rowHeight = 0;
            }
            cell.origin = {x, y};
            x += cell.size.width + gap;
            rowHeight = std::max(rowHeight, cell.size.height);
        }
        double height = y + rowHeight + margin;
        // Made only now because the height depends on the finished layout. Scale 1 makes one
        // canvas unit one sheet pixel.
        kit::Canvas canvas({sheetWidth, height}, 1, true);
        canvas.setFillColor(kit::Color::whiteColor());
        canvas.fillRect({0, 0, sheetWidth, height});
        canvas.drawText(kind + " (" + std::to_string(cells.size()) + ")", kit::Point{margin, margin},
                        kit::Font::boldSystemFont(20), kit::Color::blackColor());
        for (const Cell& cell : cells) {
            drawCell(canvas, cell);
        }
        std::string fileKind = kind;
        // A kind "tab bar" goes to sheet-tab-bar.png.
        std::replace(fileKind.begin(), fileKind.end(), ' ', '-');
        auto path = folder / ("sheet-" + fileKind + ".png");
        writeFile(path, canvas.makeImage()->pngData());
        written.push_back(path);
    }
    return written;
}

} // namespace imagegen
