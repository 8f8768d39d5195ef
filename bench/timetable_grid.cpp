// The timetable under load:
//  - BM_TimetableWeekDraw: one week's grid of 40 course blocks (coloured back, title and room in
//    white) laid on the scroll view with its period column, drawn by the renderer into one canvas;
//  - BM_TimetableWeekBarePangoCairo: the same rectangles and texts drawn straight with Cairo and
//    Pango, the texts laid out once before the frames (as the app's labels keep theirs), the
//    floor of what drawing them can cost;
//  - BM_TimetableWeekQuery: the store's query of one owner's week over 5,000 stored slots of
//    several owners, read into slot records;
//  - BM_RawSqliteWeekQuery: the same rows read by one raw sqlite3 statement prepared once.

#include "Entity/CourceVO.h"
#include "bench/Main.h"
#include "kit/foundation/RunLoop.h"
#include "kit/graphics/Canvas.h"
#include "kit/render/Renderer.h"
#include "kit/store/Database.h"
#include "kit/ui/Application.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"
#include "store/CourceDataService.h"
#include "timetable/CulumGlobal.h"
#include "timetable/TimetableGridViews.h"

#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace kit;

constexpr int kBlocks = 40;
constexpr int kSlots = 5000;
// Left edge of the first day's column: the period column is 30 wide, and one point of gap follows.
constexpr double kStartX = 31;

struct Block {
    Rect frame;
    std::string title;
    std::string room;
    std::string colour;
};

// 40 blocks: every day, periods in pairs, titles long enough to wrap.
std::vector<Block> weekBlocks() {
    // The period column (30) and seven gaps of one point are taken off before the rest is shared
    // by seven days. On a screen 320 wide a day gets 283 / 7, about 40.4, and the seventh column
    // ends exactly at 320.
    const double width = (Screen::main().size().width - 30 - 7) / 7;
    std::vector<Block> blocks;
    for (int i = 0; i < kBlocks; ++i) {
        // Days advance first, then pairs of periods: block 9 falls on day 2, pair 1, and the last,
        // 39, on day 4, pair 5. No two blocks share a place.
        const int day = i % 7;
        const int pair = (i / 7) % 6;
        // A period is 63 points high. Pair 1 starts at 127 and is 124 high, so it ends at 251, two
        // points above the next pair at 253. The colour index runs from 0 to 27, so the palette
        // must hold at least 28 entries.
        blocks.push_back({Rect(day * (width + 1) + kStartX, pair * 2 * 63 + 1, width, 124),
                          "数据结构与算法分析" + std::to_string(i), "计算机楼A30" + std::to_string(i % 10),
                          pellak::CulumGlobal::palette()[i % 28]});
    }
    return blocks;
}

class GridScreen : public ViewController {
public:
    std::shared_ptr<pellak::CourseScrollView> grid;
    // Builds the whole grid before handing the root to setView: first the period labels, then the
    // blocks of weekBlocks(), whose frames are relative to the scroll view and not to the screen.
    void loadView() override {
        auto root = kit::create<View>(Screen::main().bounds());
        root->setBackgroundColor(Color::whiteColor());
        grid = kit::create<pellak::CourseScrollView>(
            Rect(0, 40, Screen::main().size().width, Screen::main().size().height - 40));
        // 945 is fifteen periods of 63 points: the last label starts at 14 * 63 + 1 = 883 and,
        // being 62 high, ends at 945.
        grid->setContentSize(Size(0, 945));
        for (int period = 0; period < 15; ++period) {
            auto label = kit::create<Label>(Rect(0, period * 63 + 1, 30, 62));
            label->tag = -1;
            label->setText(std::to_string(period + 1));
            grid->addSubview(label);
        }
        for (const auto& block : weekBlocks()) {
            auto view = kit::create<pellak::CourseView>();
            view->title = block.title;
            view->address = block.room;
            view->backRectcolorString = block.colour;
            view->setWithRect(block.frame);
            grid->addSubview(view);
        }
        root->addSubview(grid);
        setView(root);
    }
};

void BM_TimetableWeekDraw(benchmark::State& state) {
    auto screen = kit::create<GridScreen>();
    auto window = kit::create<Window>();
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    // Work queued by showing the window is run and the layout settled before timing starts, so the
    // first frame does not pay for them.
    RunLoop::main().runUntilIdle();
    window->layoutIfNeeded();
    Canvas canvas(Screen::main().size(), 2);
    for (auto _ : state) {
        // The same canvas serves each pass, so the previous frame is cleared first.
        canvas.clearRect(Screen::main().bounds());
        render::drawScreen(canvas);
        benchmark::DoNotOptimize(canvas.nativeContext());
    }
    // The window is taken down and the run loop drained outside the timed loop, so that this
    // screen's leftover work does not run into the benchmarks after it.
    window->setRootViewController(nullptr);
    window->setHidden(true);
    Application::reset();
    RunLoop::main().runUntilIdle();
    state.SetItemsProcessed(state.iterations() * kBlocks);
}
BENCHMARK(BM_TimetableWeekDraw)->Unit(benchmark::kMillisecond);

void BM_TimetableWeekBarePangoCairo(benchmark::State& state) {
    const auto blocks = weekBlocks();
    const Size screen = Screen::main().size();
    // The surface has two pixels per point in both directions, and the scale below matches it, so
    // the coordinates that follow stay in points.
    cairo_surface_t* surface = cairo_image_surface_create(
        CAIRO_FORMAT_ARGB32, static_cast<int>(screen.width * 2), static_cast<int>(screen.height * 2));
    cairo_t* cr = cairo_create(surface);
    // Set before the layouts are made, because pango_cairo_create_layout takes over the
    // transformation the context has at that moment. Changing the scale later would call for
    // updating them.
    cairo_scale(cr, 2, 2);
    PangoFontDescription* font = pango_font_description_from_string("Noto Sans CJK SC 11px");
    // The texts are laid out once, before the frames, as the app's labels keep theirs: a frame
    // only draws them.
    std::vector<PangoLayout*> periods;
    for (int period = 0; period < 15; ++period) {
        PangoLayout* layout = pango_cairo_create_layout(cr);
        pango_layout_set_font_description(layout, font);
        const std::string number = std::to_string(period + 1);
        // Pango copies the text, so the string may go out of scope while the layout lives on; -1
        // means the text ends at its null byte.
        pango_layout_set_text(layout, number.c_str(), -1);
        periods.push_back(layout);
    }
    // What a frame needs of one block. The two layouts are references owned here and released
    // after the loop.
    struct BlockTexts {
        Rect inner;
        Color colour;
        PangoLayout* title;
        PangoLayout* room;
    };
    std::vector<BlockTexts> drawn;
    for (const auto& block : blocks) {
        // The block's frame shrunk by two points on each side and moved down by 40, where
        // GridScreen places its scroll view. The first block's top goes from 1 to 43, and its
        // height from 124 to 120.
        const Rect inner(block.frame.minX() + 2, 40 + block.frame.minY() + 2, block.frame.width() - 4,
                         block.frame.height() - 4);
        auto layoutOf = [&](const std::string& text) {
            PangoLayout* layout = pango_cairo_create_layout(cr);
            pango_layout_set_font_description(layout, font);
            // Pango measures widths in units of 1/PANGO_SCALE, hence the factor. Without a set
            // width the text would not wrap, and the centring would have no column to work in.
            pango_layout_set_width(layout, static_cast<int>((inner.width() - 5) * PANGO_SCALE));
            pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
            // Breaks between words where it can, and inside a word too long for the narrow column.
            pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
            pango_layout_set_text(layout, text.c_str(), -1);
            return layout;
        };
        drawn.push_back({inner, pellak::CulumGlobal::colorWithHexString(block.colour), layoutOf(block.title),
                         layoutOf(block.room)});
    }
    for (auto _ : state) {
        // Painting white covers the previous frame, as the surface is reused.
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        for (int period = 0; period < 15; ++period) {
            cairo_set_source_rgb(cr, 0.4, 0.4, 0.4);
            cairo_move_to(cr, 10, 40 + period * 63 + 25);
            pango_cairo_show_layout(cr, periods[period]);
        }
        for (const auto& block : drawn) {
            const Rect& inner = block.inner;
            // Drops the current point left by the last cairo_move_to; otherwise the first arc
            // would be joined to it by a stray line.
            cairo_new_path(cr);
            const double r = 5;
            // The corners run clockwise from the top right. Cairo joins each arc to the end of the
            // one before with a straight line, which makes the right, bottom and left edges;
            // closing the path adds the top one.
            cairo_arc(cr, inner.maxX() - r, inner.minY() + r, r, -G_PI / 2, 0);
            cairo_arc(cr, inner.maxX() - r, inner.maxY() - r, r, 0, G_PI / 2);
            cairo_arc(cr, inner.minX() + r, inner.maxY() - r, r, G_PI / 2, G_PI);
            cairo_arc(cr, inner.minX() + r, inner.minY() + r, r, G_PI, 3 * G_PI / 2);
            cairo_close_path(cr);
            cairo_set_source_rgba(cr, block.colour.red(), block.colour.green(), block.colour.blue(), 0.8);
            cairo_fill(cr);
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_move_to(cr, inner.minX() + 5, inner.minY() + 5);
            pango_cairo_show_layout(cr, block.title);
            // The room is placed from the bottom edge and the title from the top: in the first
            // block, whose inner part spans 43 to 163, the title starts at 48 and the room at 123.
            cairo_move_to(cr, inner.minX() + 5, inner.maxY() - 40);
            pango_cairo_show_layout(cr, block.room);
        }
        // Cairo may hold back drawing, so the surface must be flushed before its pixels are
        // reached directly.
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    }
    for (auto* layout : periods) {
        g_object_unref(layout);
    }
    for (auto& block : drawn) {
        g_object_unref(block.title);
        g_object_unref(block.room);
    }
    pango_font_description_free(font);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    state.SetItemsProcessed(state.iterations() * kBlocks);
}
BENCHMARK(BM_TimetableWeekBarePangoCairo)->Unit(benchmark::kMillisecond);

// 5,000 slots of ten owners, each slot in a run of weeks.
struct SlotStore {
    std::filesystem::path path;
    sql::Database db;
    sqlite3* raw = nullptr;

    SlotStore() {
        path =
            std::filesystem::temp_directory_path() / ("pellak-bench-timetable-" + std::to_string(::getpid()));
        std::filesystem::remove(path);
        db.open(path);
        pellak::CourceDataService::deleteAllCourceTime(db);
        for (int owner = 0; owner < 10; ++owner) {
            std::vector<pellak::CourceDataService::SlotOfCourse> slots;
            // Each owner gets 500 slots.
            for (int i = 0; i < kSlots / 10; ++i) {
                auto slot = pellak::CourseTime::create();
                // Ids stay unique across owners, whose ranges start 100,000 apart: the third owner
                // has 200001 to 200500.
                slot->ctid = std::to_string(owner * 100000 + i + 1);
                slot->usercourseid = std::to_string(i % 40);
                slot->classrome = "一教201";
                std::string weeks;
                // The first week is 1, 2 or 3 and the step 1 or 2. Slot 0 runs through weeks 1 to
                // 16, slot 1 through the even weeks from 2 to 16. Week 7 is missing only where i %
                // 6 is 1, so 416 of an owner's 500 slots have it.
                for (int w = 1 + i % 3; w <= 16; w += 1 + i % 2) {
                    weeks += (weeks.empty() ? "" : ",") + std::to_string(w);
                }
                slot->weeks = weeks;
                slot->day = std::to_string(1 + i % 7);
                // Each slot covers two periods, from 1 to 2 up to 12 to 13.
                slot->begin = std::to_string(1 + i % 12);
                slot->end = std::to_string(2 + i % 12);
                slots.push_back({slot, "高等数学", "李明", "7", "", {}});
            }
            // Owners are stored as "1" to "10", so the owner "3" of both queries is the one built
            // with owner = 2.
            pellak::CourceDataService::replaceCourceTimes(std::to_string(owner + 1), slots, db);
        }
        // Opened after the slots are written through db, so the raw query reads the finished
        // table.
        sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    }
    ~SlotStore() {
        sqlite3_close_v2(raw);
        db.close();
        std::filesystem::remove(path);
    }
};

// Built at the first call and shared by both query benchmarks, which call it before their loops,
// so the filling stays out of the times.
SlotStore& slotStore() {
    static SlotStore* s = new SlotStore();
    return *s;
}

void BM_TimetableWeekQuery(benchmark::State& state) {
    auto& db = slotStore().db;
    std::size_t found = 0;
    for (auto _ : state) {
        // Week 7 of owner 3, the same choice that the raw query binds below.
        const auto slots = pellak::CourceDataService::selectCourceTimeByWeek("7", "3", db);
        found = slots.size();
        benchmark::DoNotOptimize(found);
    }
    // The rows found in the last pass stand for each pass, as nothing changes the table in
    // between.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * found));
}
BENCHMARK(BM_TimetableWeekQuery)->Unit(benchmark::kMicrosecond);

std::string column(sqlite3_stmt* stmt, int i) {
    // Text first, then its byte count, and a copy because SQLite's buffer does not outlast the
    // next step; NULL reads as an empty string.
    const auto* p = sqlite3_column_text(stmt, i);
    return p ? std::string(reinterpret_cast<const char*>(p),
                           static_cast<std::size_t>(sqlite3_column_bytes(stmt, i)))
             : std::string();
}

void BM_RawSqliteWeekQuery(benchmark::State& state) {
    sqlite3* raw = slotStore().raw;
    sqlite3_stmt* stmt = nullptr;
    // The word end is an SQL keyword, so the column name is quoted. The week is sought as text
    // within the list, and its commas keep it whole: ",7," does not match 17.
    sqlite3_prepare_v2(
        raw,
        "SELECT ctid, usercourseid, classrome, weeks, day, begin, \"end\", coursename, teacherName,"
        " teacherid, userid, remarks FROM CourseTimeEntity WHERE userid = ? AND instr(weeks, ?) > 0"
        " ORDER BY rowid",
        -1, &stmt, nullptr);
    std::size_t found = 0;
    for (auto _ : state) {
        // Needed before binding again, since the previous pass has stepped the statement; on the
        // first pass it changes nothing.
        sqlite3_reset(stmt);
        // SQLITE_STATIC tells SQLite not to copy the text, which holds here because string
        // literals outlive the statement. Parameters count from 1, while the result columns below
        // count from 0.
        sqlite3_bind_text(stmt, 1, "3", -1, SQLITE_STATIC);
        sqlite3_bind_text(stmt, 2, ",7,", -1, SQLITE_STATIC);
        std::vector<std::vector<std::string>> rows;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            std::vector<std::string> row;
            // Must match the twelve columns named in the SELECT.
            for (int i = 0; i < 12; ++i) {
                row.push_back(column(stmt, i));
            }
            rows.push_back(std::move(row));
        }
        found = rows.size();
        benchmark::DoNotOptimize(rows);
    }
    sqlite3_finalize(stmt);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * found));
}
BENCHMARK(BM_RawSqliteWeekQuery)->Unit(benchmark::kMicrosecond);

} // namespace

PELLAK_BENCHMARK_MAIN();
