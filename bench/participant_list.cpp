// A sign-up review list of 1,000 participants:
//  - BM_ParticipantReplyToRows: the reply as text, parsed, taken by the paged-list engine and laid
//    out as the rows in sight (the table, its cells and labels, as the screen builds them);
//  - BM_ParticipantScrollFrame: one frame of scrolling that list (24 points), laid out and drawn;
//  - BM_ParticipantBareReplyToRows and BM_ParticipantBareScrollFrame: the same two steps with
//    nlohmann, Pango and Cairo alone (the floor of each); the bare frames keep each row's texts
//    laid out from the frame it first shows, as the app's labels keep theirs.
// Compare each step with its floor, and the sum of the two with the sum of theirs (the ratios are
// what to watch).

#include "activitymanage/ParticipantCells.h"
#include "bench/Main.h"
#include "kit/foundation/Json.h"
#include "kit/foundation/RunLoop.h"
#include "kit/graphics/Canvas.h"
#include "kit/render/Renderer.h"
#include "kit/ui/Application.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"
#include "widgets/PagedList.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <pango/pangocairo.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace kit;
using pellak::ActivityManagersBaseViewCell;
using pellak::PagedList;

constexpr int kParticipants = 1000;
constexpr double kFrameStep = 24;
constexpr double kRowHeight = ActivityManagersBaseViewCell::kHeight;

std::string replyText() {
    nlohmann::json rows = nlohmann::json::array();
    for (int i = 0; i < kParticipants; ++i) {
        rows.push_back({{"id", std::to_string(i)},
                        {"activityId", "101"},
                        {"userId", std::to_string(1000 + i)},
                        {"name", "参与者" + std::to_string(i)},
                        {"nickname", "同学" + std::to_string(i)},
                        {"year", "2024"},
                        {"gmtCreate", "2026-12-01 10:00:00"},
                        {"header", nullptr},
                        {"professionalName", "软件工程"},
                        {"selected", i % 7 == 0 ? "2" : "0"}});
    }
    return nlohmann::json({{"error", 0}, {"message", ""}, {"data", {{"data", rows}, {"num", 1}}}}).dump();
}

class ReviewList : public ViewController, public TableViewDataSource, public TableViewDelegate {
public:
    std::shared_ptr<PagedList> list;
    std::shared_ptr<TableView> table;

    void loadView() override {
        table = kit::create<TableView>(Screen::main().bounds());
        table->setDataSource(std::static_pointer_cast<TableViewDataSource>(sharedAs<ReviewList>()));
        table->setDelegate(std::static_pointer_cast<TableViewDelegate>(sharedAs<ReviewList>()));
        setView(table);
    }
    std::size_t numberOfRowsInSection(TableView&, std::size_t) override {
        return list ? list->rows().size() : 0;
    }
    std::optional<double> heightForRowAtIndexPath(TableView&, const IndexPath&) override {
        return kRowHeight;
    }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& tableView,
                                                         const IndexPath& path) override {
        auto cell = std::dynamic_pointer_cast<ActivityManagersBaseViewCell>(
            tableView.dequeueReusableCellWithIdentifier("c"));
        if (!cell) {
            cell = kit::create<ActivityManagersBaseViewCell>("c");
        }
        cell->managerType = 0;
        cell->dic = list->rows()[path.row];
        cell->configButtons();
        return cell;
    }
};

struct ReviewScreen {
    std::shared_ptr<Window> window;
    std::shared_ptr<ReviewList> screen;
    const std::string text = replyText();

    ReviewScreen() {
        screen = kit::create<ReviewList>();
        window = kit::create<Window>();
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        RunLoop::main().runUntilIdle();
    }
    ~ReviewScreen() {
        window->setRootViewController(nullptr);
        window->setHidden(true);
        Application::reset();
        RunLoop::main().runUntilIdle();
    }
    // The reply as the engine gets it, through a sender that answers at once.
    void load() {
        pellak::PagedListSpec spec;
        spec.route = "r=activity/ActManage/Bm3rSh";
        spec.rowsPath = {"data", "data"};
        spec.endRule = pellak::PagedEnd::PageCount;
        spec.boundPath = {"data", "num"};
        screen->list = kit::create<PagedList>(spec);
        const std::string& body = text;
        screen->list->send = [&body](const std::string&, const kit::Value&, pellak::PagedListSuccess success,
                                     pellak::PagedListFailure) { success(kit::json::parse(body)); };
        auto table = screen->table;
        screen->list->view.reload = [table] { table->reloadData(); };
        screen->list->loadFirst(false);
        window->layoutIfNeeded();
    }
};

void BM_ParticipantReplyToRows(benchmark::State& state) {
    ReviewScreen review;
    for (auto _ : state) {
        review.screen->table->setContentOffset({0, 0});
        review.load();
        benchmark::DoNotOptimize(review.screen->table->visibleCells().size());
    }
    state.SetItemsProcessed(state.iterations() * kParticipants);
}
BENCHMARK(BM_ParticipantReplyToRows)->Unit(benchmark::kMillisecond);

void BM_ParticipantScrollFrame(benchmark::State& state) {
    ReviewScreen review;
    review.load();
    Canvas canvas(Screen::main().size(), 2);
    auto& table = review.screen->table;
    for (auto _ : state) {
        Point offset = table->contentOffset();
        double next = offset.y + kFrameStep;
        if (next > table->maximumContentOffset().y) {
            next = 0;
        }
        table->setContentOffset({offset.x, next});
        review.window->layoutIfNeeded();
        canvas.clearRect(Screen::main().bounds());
        render::drawScreen(canvas);
        benchmark::DoNotOptimize(canvas.nativeContext());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParticipantScrollFrame)->Unit(benchmark::kMillisecond);

// The reference: the same two steps with nothing between the libraries and the pixels.
// Text to rows: nlohmann parses the text, the rows are taken into plain records (the list keeps
// them), and the texts of the rows in sight are laid out by Pango, one layout per label. A frame:
// the rows in sight drawn with Cairo and Pango as the screen shows them (card, head picture in its
// circle, the five texts and the badge, the two buttons with their icons and titles, the divider).
struct BareRow {
    std::string nickname, name, major, applied;
    bool refused = false;
};

struct BareLabel {
    const char* font;
    double x, y;
};
// nickname, name, badge, major, time, left title, right title.
constexpr BareLabel kBareLabels[] = {{"Noto Sans CJK SC 15px", 80, 12},  {"Noto Sans CJK SC 13px", 80, 34},
                                     {"Noto Sans CJK SC 10px", 206, 35}, {"Noto Sans CJK SC 12px", 80, 52},
                                     {"Noto Sans CJK SC 12px", 80, 68},  {"Noto Sans CJK SC 12px", 80, 115},
                                     {"Noto Sans CJK SC 12px", 240, 115}};
constexpr int kBareLabelCount = 7;

struct BareList {
    Size screen = Screen::main().size();
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    PangoFontDescription* fonts[kBareLabelCount] = {};
    cairo_surface_t* head = nullptr;
    cairo_surface_t* icons[2] = {};
    std::vector<BareRow> rows;
    // Each row's texts, laid out the first time the row shows and kept (as a label keeps its
    // layout while its text stays); a load lays the rows out afresh.
    std::vector<std::array<PangoLayout*, kBareLabelCount>> kept;
    double offset = 0;

    BareList() {
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(screen.width * 2),
                                             static_cast<int>(screen.height * 2));
        cr = cairo_create(surface);
        cairo_scale(cr, 2, 2);
        for (int k = 0; k < kBareLabelCount; ++k) {
            fonts[k] = pango_font_description_from_string(kBareLabels[k].font);
        }
        const char* folder = std::getenv("PELLAK_RESOURCES");
        const std::string images = std::string(folder ? folder : "resources") + "/images/";
        head = cairo_image_surface_create_from_png((images + "user_head_defalut@2x.png").c_str());
        icons[0] = cairo_image_surface_create_from_png((images + "jujue_2x_@2x.png").c_str());
        icons[1] = cairo_image_surface_create_from_png((images + "tongguo_2x_@2x.png").c_str());
    }
    ~BareList() {
        forget();
        for (auto* font : fonts) {
            pango_font_description_free(font);
        }
        for (auto* picture : {head, icons[0], icons[1]}) {
            cairo_surface_destroy(picture);
        }
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }

    std::size_t firstInSight() const { return static_cast<std::size_t>(offset / kRowHeight); }
    bool inSight(std::size_t i) const {
        return kRowHeight * static_cast<double>(i) - offset <= screen.height;
    }

    std::string textOf(const BareRow& row, int k) const {
        switch (k) {
        case 0:
            return row.nickname;
        case 1:
            return row.name;
        case 2:
            return "已认证";
        case 3:
            return row.major;
        case 4:
            return row.applied;
        case 5:
            return row.refused ? "已拒绝" : "拒绝";
        default:
            return row.refused ? "" : "通过";
        }
    }

    void forget() {
        for (auto& row : kept) {
            for (auto* layout : row) {
                if (layout) {
                    g_object_unref(layout);
                }
            }
        }
        kept.clear();
    }

    // The kept layout of a row's text (null for an empty text).
    PangoLayout* layoutOf(std::size_t i, int k) {
        if (kept.size() < rows.size()) {
            kept.resize(rows.size(), {});
        }
        auto& layout = kept[i][static_cast<std::size_t>(k)];
        if (!layout) {
            const std::string text = textOf(rows[i], k);
            if (text.empty()) {
                return nullptr;
            }
            layout = pango_cairo_create_layout(cr);
            pango_layout_set_font_description(layout, fonts[k]);
            pango_layout_set_text(layout, text.c_str(), -1);
        }
        return layout;
    }

    // Text to rows: parsed, kept as records, the rows in sight laid out.
    std::size_t load(const std::string& text) {
        const auto reply = nlohmann::json::parse(text);
        forget();
        rows.clear();
        for (const auto& item : reply["data"]["data"]) {
            rows.push_back({item.value("nickname", ""), item.value("name", ""),
                            item.value("professionalName", ""), "申请时间:" + item.value("gmtCreate", ""),
                            item.value("selected", "") == "2"});
        }
        offset = 0;
        std::size_t laidOut = 0;
        for (std::size_t i = firstInSight(); i < rows.size() && inSight(i); ++i) {
            for (int k = 0; k < kBareLabelCount; ++k) {
                PangoLayout* layout = pango_cairo_create_layout(cr);
                pango_layout_set_font_description(layout, fonts[k]);
                pango_layout_set_text(layout, textOf(rows[i], k).c_str(), -1);
                PangoRectangle ink;
                PangoRectangle logical;
                pango_layout_get_pixel_extents(layout, &ink, &logical);
                laidOut += static_cast<std::size_t>(logical.width > 0);
                g_object_unref(layout);
            }
        }
        return laidOut;
    }

    void picture(cairo_surface_t* image, double x, double y, double side) {
        const double width = cairo_image_surface_get_width(image);
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_scale(cr, side / width, side / width);
        cairo_set_source_surface(cr, image, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
    }

    // One frame 24 points further down.
    void frame() {
        offset += kFrameStep;
        if (offset > kRowHeight * static_cast<double>(rows.size()) - screen.height) {
            offset = 0;
        }
        cairo_set_source_rgb(cr, 0.906, 0.906, 0.906);
        cairo_paint(cr);
        for (std::size_t i = firstInSight(); i < rows.size() && inSight(i); ++i) {
            const double top = kRowHeight * static_cast<double>(i) - offset;
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_rectangle(cr, 0, top + 6, screen.width, kRowHeight - 6);
            cairo_fill(cr);
            cairo_save(cr);
            cairo_arc(cr, 40, top + 41, 25, 0, 2 * G_PI);
            cairo_clip(cr);
            picture(head, 15, top + 16, 50);
            cairo_restore(cr);
            cairo_set_source_rgb(cr, 0.19, 0.8, 0.73);
            cairo_rectangle(cr, 206, top + 35, 38, 14);
            cairo_fill(cr);
            cairo_set_source_rgb(cr, 0.95, 0.95, 0.95);
            cairo_rectangle(cr, 0, top + 100, screen.width, 1);
            cairo_rectangle(cr, screen.width / 2, top + 110, 1, 22);
            cairo_fill(cr);
            picture(icons[0], screen.width / 4 - 52, top + 110, 21.5);
            picture(icons[1], screen.width * 3 / 4 - 52, top + 110, 21.5);
            for (int k = 0; k < kBareLabelCount; ++k) {
                PangoLayout* layout = layoutOf(i, k);
                if (!layout) {
                    continue;
                }
                cairo_set_source_rgb(cr, k == 2 ? 1 : 0.4, k == 2 ? 1 : 0.4, k == 2 ? 1 : 0.4);
                cairo_move_to(cr, kBareLabels[k].x, top + kBareLabels[k].y);
                pango_cairo_show_layout(cr, layout);
            }
        }
    }
};

void BM_ParticipantBareReplyToRows(benchmark::State& state) {
    BareList bare;
    const std::string text = replyText();
    for (auto _ : state) {
        benchmark::DoNotOptimize(bare.load(text));
    }
    state.SetItemsProcessed(state.iterations() * kParticipants);
}
BENCHMARK(BM_ParticipantBareReplyToRows)->Unit(benchmark::kMillisecond);

void BM_ParticipantBareScrollFrame(benchmark::State& state) {
    BareList bare;
    bare.load(replyText());
    for (auto _ : state) {
        bare.frame();
        benchmark::DoNotOptimize(cairo_image_surface_get_data(bare.surface));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParticipantBareScrollFrame)->Unit(benchmark::kMillisecond);

} // namespace

PELLAK_BENCHMARK_MAIN();
