// A comment list under scrolling: a table of 200 comment rows (head picture from the image cache,
// nickname, floor, time and the text with its grey reply prefix, measured per row) scrolled
// through one screen height, a frame every 24 points; each frame is laid out and drawn.
//  - BM_CommentRowsScroll: the rows as the app builds them (table, cells, labels), drawn by the
//    renderer into one canvas kept from frame to frame;
//  - BM_CommentRowsBarePangoCairo: the same rows and texts drawn straight with Pango and Cairo,
//    each row's texts laid out when it first comes into sight and kept (as a label keeps its
//    layout), the floor of what drawing them can cost.

#include "Entity/CircleUserVO.h"
#include "bench/Main.h"
#include "kit/foundation/RunLoop.h"
#include "kit/graphics/Canvas.h"
#include "kit/graphics/Image.h"
#include "kit/render/Renderer.h"
#include "kit/services/ImageLoader.h"
#include "kit/ui/Application.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"
#include "widgets/CircleMessageCell.h"

#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace kit;
using pellak::CircleMessageCell;
using pellak::CommentVO;

constexpr std::size_t kComments = 200;
// In points. Both benchmarks step by it, so on the same screen they draw the same number of frames
// in an iteration: a height of 480 would give 20.
constexpr double kFrameStep = 24;

// Everything but the dates follows from the index, so both benchmarks get the same rows. Row 7,
// for example, has head 7, sex "1", three extra phrases and no reply nickname.
std::vector<std::shared_ptr<CommentVO>> makeComments() {
    std::vector<std::shared_ptr<CommentVO>> comments;
    for (std::size_t i = 0; i < kComments; ++i) {
        auto record = CommentVO::create();
        CommentVO& c = *record;
        c.header = "mem://head/" + std::to_string(i % 16);
        c.nickname = "同学" + std::to_string(i);
        c.sex = std::to_string(i % 3);
        // The age runs from 1 to 59 minutes, so it is never zero and never a full hour: row 58 is
        // 59 minutes old and row 59 is 1 minute old again.
        c.setGmtWithDate(kit::Date::now().addingTimeInterval(-60.0 * static_cast<double>(i % 59 + 1)));
        std::string text = "这个活动很有意思，下次还想参加";
        // Up to three extra phrases make the texts differ in length, so that rows can wrap to
        // different heights.
        for (std::size_t k = 0; k < i % 4; ++k) {
            text += "，场地在东区体育馆，记得带学生证";
        }
        c.text = text;
        if (i % 3 == 0) {
            c.commentNickname = "某同学" + std::to_string(i / 3);
        }
        comments.push_back(record);
    }
    return comments;
}

// The keys must match the header strings of makeComments, which repeat after 16 pictures.
void fillPictureCache() {
    for (int i = 0; i < 16; ++i) {
        // The colour parts stay within 0 to 1 for these indexes: picture 15 is (0.75, 0.6, 0.15).
        // The bare side paints its heads by the same formula.
        const auto png = Image::imageWithColor(Color(0.05 * i, 0.6, 0.9 - 0.05 * i), {80, 80})->pngData();
        ImageLoader::shared().store("mem://head/" + std::to_string(i), png);
    }
}

// The controller is its own table's data source and delegate, and answers both from two vectors
// indexed by row.
class CommentList : public ViewController, public TableViewDataSource, public TableViewDelegate {
public:
    std::vector<std::shared_ptr<CommentVO>> comments = makeComments();
    // One height per comment, in the same order.
    std::vector<double> heights;
    std::shared_ptr<TableView> table;

    void loadView() override {
        // The heights must be there before the table can ask for them, since
        // heightForRowAtIndexPath indexes the vector without a check.
        for (const auto& c : comments) {
            heights.push_back(CircleMessageCell::caculateHeight(*c));
        }
        table = kit::create<TableView>(Screen::main().bounds());
        table->setDataSource(std::static_pointer_cast<TableViewDataSource>(sharedAs<CommentList>()));
        table->setDelegate(std::static_pointer_cast<TableViewDelegate>(sharedAs<CommentList>()));
        setView(table);
    }
    std::size_t numberOfRowsInSection(TableView&, std::size_t) override { return comments.size(); }
    std::optional<double> heightForRowAtIndexPath(TableView&, const IndexPath& path) override {
        return heights[path.row];
    }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& tableView,
                                                         const IndexPath& path) override {
        // The cast gives null both when no cell is waiting for reuse and when the one returned is
        // of another type; either way a new cell is made below.
        auto cell = std::dynamic_pointer_cast<CircleMessageCell>(
            tableView.dequeueReusableCellWithIdentifier(CircleMessageCell::kLayoutName));
        if (!cell) {
            cell = CircleMessageCell::getInstance();
        }
        cell->index = static_cast<std::int32_t>(path.row);
        // Floors count down from the top: row 0 of 200 is floor 200 and the last row is floor 1. A
        // reused cell is set here too, so it takes on its new row's comment.
        cell->setCellWithVO(*comments[path.row], static_cast<long>(comments.size() - path.row));
        return cell;
    }
};

struct CommentScreen {
    std::shared_ptr<Window> window;
    std::shared_ptr<CommentList> list;
    // The pictures are stored before any row can ask for them, and the pending work and first
    // layout are done here, outside the timed loop.
    CommentScreen() {
        fillPictureCache();
        list = kit::create<CommentList>();
        window = kit::create<Window>();
        window->setRootViewController(list);
        window->makeKeyAndVisible();
        RunLoop::main().runUntilIdle();
        window->layoutIfNeeded();
    }
    // The last run of the loop comes while the window and list members still exist, as they are
    // released only after this body ends.
    ~CommentScreen() {
        window->setRootViewController(nullptr);
        window->setHidden(true);
        Application::reset();
        RunLoop::main().runUntilIdle();
    }
};

void BM_CommentRowsScroll(benchmark::State& state) {
    CommentScreen screen;
    // Two pixels to a point, the same density as the bare side's surface.
    Canvas canvas(Screen::main().size(), 2);
    const double height = Screen::main().size().height;
    auto& table = screen.list->table;
    for (auto _ : state) {
        for (double moved = 0; moved < height; moved += kFrameStep) {
            Point offset = table->contentOffset();
            double next = offset.y + kFrameStep;
            // The offset carries over between iterations and returns to the top before it would
            // pass the end: with a maximum of 1000, a step from 984 to 1008 goes to the minimum
            // instead.
            if (next > table->maximumContentOffset().y) {
                next = table->minimumContentOffset().y;
            }
            table->setContentOffset({offset.x, next});
            screen.window->layoutIfNeeded();
            // The canvas is kept, so the last frame's pixels would otherwise show through wherever
            // this one draws nothing.
            canvas.clearRect(Screen::main().bounds());
            render::drawScreen(canvas);
        }
        benchmark::DoNotOptimize(canvas.nativeContext());
    }
    // An item is one iteration, a whole screen height of scrolling, not a frame or a row.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CommentRowsScroll)->Unit(benchmark::kMillisecond);

// The same rows with Pango and Cairo alone: the head picture, three short texts and the wrapped
// comment text with its grey prefix, for every row in sight, a frame at a time; the texts' layouts
// are kept from the frame a row first shows.
void BM_CommentRowsBarePangoCairo(benchmark::State& state) {
    const auto comments = makeComments();
    const Size screen = Screen::main().size();
    // Both the measuring layout and the drawn ones wrap at this width, so the measured heights fit
    // the text drawn.
    const double textWidth = screen.width - CircleMessageCell::kTextInset;
    cairo_surface_t* surface = cairo_image_surface_create(
        CAIRO_FORMAT_ARGB32, static_cast<int>(screen.width * 2), static_cast<int>(screen.height * 2));
    cairo_t* cr = cairo_create(surface);
    // From here on coordinates are in points, while the surface holds two pixels for each.
    cairo_scale(cr, 2, 2);
    PangoFontDescription* small = pango_font_description_from_string("Noto Sans CJK SC 12px");
    std::vector<cairo_surface_t*> heads;
    for (int i = 0; i < 16; ++i) {
        auto* head = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 80, 80);
        cairo_t* h = cairo_create(head);
        cairo_set_source_rgb(h, 0.05 * i, 0.6, 0.9 - 0.05 * i);
        cairo_paint(h);
        cairo_destroy(h);
        heads.push_back(head);
    }
    // Row heights measured once, as the app does before filling.
    std::vector<double> tops;
    // Kept beside the comments by index; the layouts and the length of the grey prefix are both
    // taken from these strings later.
    std::vector<std::string> texts;
    double y = 0;
    // One layout measures every row in turn. It has no grey attribute, which changes only colour
    // and not size.
    PangoLayout* measure = pango_cairo_create_layout(cr);
    pango_layout_set_font_description(measure, small);
    pango_layout_set_width(measure, static_cast<int>(textWidth * PANGO_SCALE));
    for (const auto& c : comments) {
        texts.push_back(CircleMessageCell::displayedText(*c));
        pango_layout_set_text(measure, texts.back().c_str(), -1);
        int w = 0, h = 0;
        pango_layout_get_pixel_size(measure, &w, &h);
        // A row's top is the sum of the heights before it: if the first row's text is 18 high and
        // kRowExtra were 60, the second would start at 78.
        tops.push_back(y);
        y += h + CircleMessageCell::kRowExtra;
    }
    g_object_unref(measure);
    const double contentHeight = y;

    // Four slots a row: nickname, floor, date and body. Null means the row has not yet been in
    // sight.
    std::vector<std::array<PangoLayout*, 4>> layouts(comments.size(), {nullptr, nullptr, nullptr, nullptr});
    double offset = 0;
    for (auto _ : state) {
        for (double moved = 0; moved < screen.height; moved += kFrameStep) {
            offset += kFrameStep;
            // If the content is shorter than the screen the limit is negative, and the offset
            // stays at 0.
            if (offset > contentHeight - screen.height) {
                offset = 0;
            }
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_paint(cr);
            for (std::size_t i = 0; i < comments.size(); ++i) {
                const double top = tops[i] - offset;
                // The last row has no next top, so the content's end closes it.
                const double bottom = (i + 1 < tops.size() ? tops[i + 1] : contentHeight) - offset;
                if (bottom < 0 || top > screen.height) {
                    continue;
                }
                // A Cairo clip can only be narrowed, so without the restore this circle would cut
                // off everything drawn afterwards; the shift and scale would pile up too.
                cairo_save(cr);
                // The circle spans x from 12 to 52, just the 40 points that the 80-pixel picture
                // covers when drawn at half size from x 12.
                cairo_arc(cr, 32, top + 30, 20, 0, 2 * G_PI);
                cairo_clip(cr);
                cairo_translate(cr, 12, top + 10);
                cairo_scale(cr, 0.5, 0.5);
                cairo_set_source_surface(cr, heads[i % 16], 0, 0);
                cairo_paint(cr);
                cairo_restore(cr);
                auto& laid = layouts[i];
                // The four slots are filled together, so the first one speaks for all.
                if (!laid[0]) {
                    // A row's texts are laid out the first time it comes into sight and kept, as
                    // a label keeps its layout while its text stays.
                    const std::string floor = std::to_string(comments.size() - i) + "楼";
                    const std::string date = comments[i]->date().value_or("");
                    const std::string* lines[] = {&*comments[i]->nickname, &floor, &date};
                    for (int k = 0; k < 3; ++k) {
                        laid[k] = pango_cairo_create_layout(cr);
                        pango_layout_set_font_description(laid[k], small);
                        pango_layout_set_text(laid[k], lines[k]->c_str(), -1);
                    }
                    PangoLayout* body = laid[3] = pango_cairo_create_layout(cr);
                    pango_layout_set_font_description(body, small);
                    pango_layout_set_width(body, static_cast<int>(textWidth * PANGO_SCALE));
                    pango_layout_set_text(body, texts[i].c_str(), -1);
                    PangoAttrList* attrs = pango_attr_list_new();
                    // This relies on the displayed text ending with the comment's own text. Pango
                    // counts attribute ranges in UTF-8 bytes, as size() does: a prefix of four
                    // Chinese characters gives 12, and equal sizes give an empty range.
                    const std::size_t prefix = texts[i].size() - comments[i]->text->size();
                    // Pango's colour parts are 16 bits wide: 43690 is 170 * 257, the grey 170 of
                    // 255.
                    PangoAttribute* grey = pango_attr_foreground_new(43690, 43690, 43690);
                    grey->start_index = 0;
                    grey->end_index = static_cast<guint>(prefix);
                    // The list takes ownership of the attribute, so it is not freed separately.
                    pango_attr_list_insert(attrs, grey);
                    pango_layout_set_attributes(body, attrs);
                    // The layout holds its own reference to the list; this drops ours.
                    pango_attr_list_unref(attrs);
                }
                const double xs[] = {60, screen.width - 95, 60};
                const double ys[] = {10, 10, 28};
                for (int k = 0; k < 3; ++k) {
                    cairo_move_to(cr, xs[k], top + ys[k]);
                    cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
                    pango_cairo_show_layout(cr, laid[k]);
                }
                cairo_move_to(cr, 60, top + 50);
                // This colours only the text without a foreground attribute, so the prefix keeps
                // its grey.
                cairo_set_source_rgb(cr, 0x41 / 255.0, 0x48 / 255.0, 0x62 / 255.0);
                pango_cairo_show_layout(cr, laid[3]);
            }
        }
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    }
    state.SetItemsProcessed(state.iterations());
    for (auto& laid : layouts) {
        for (auto* layout : laid) {
            // Rows that never came into sight still hold null, which g_object_unref does not
            // accept.
            if (layout) {
                g_object_unref(layout);
            }
        }
    }
    for (auto* head : heads) {
        cairo_surface_destroy(head);
    }
    pango_font_description_free(small);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_CommentRowsBarePangoCairo)->Unit(benchmark::kMillisecond);

} // namespace

PELLAK_BENCHMARK_MAIN();
