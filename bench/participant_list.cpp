// A sign-up review list of 1,000 participants:
//  - BM_ParticipantReplyToRows: the reply as text, parsed, taken by the paged-list engine and laid
//    out as the rows in sight (the table, its cells and labels, as the screen builds them);
//  - BM_ParticipantScrollFrame: one frame of scrolling that list (24 points), laid out and drawn;
//  - BM_ParticipantBareJsonPangoCairo: the same text parsed by nlohmann alone and the rows in sight
//    drawn straight with Pango and Cairo, the floor of both steps together.
// Compare the sum of the first two with the third (the ratio is what to watch).

#include "activitymanage/ParticipantCells.h"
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

#include <memory>
#include <string>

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

// nlohmann parses the text; the rows in sight of one frame are drawn with Pango and Cairo: the
// head circle, nickname, name, major, time and the two button titles.
void BM_ParticipantBareJsonPangoCairo(benchmark::State& state) {
    const std::string text = replyText();
    const Size screen = Screen::main().size();
    cairo_surface_t* surface = cairo_image_surface_create(
        CAIRO_FORMAT_ARGB32, static_cast<int>(screen.width * 2), static_cast<int>(screen.height * 2));
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, 2, 2);
    PangoFontDescription* font = pango_font_description_from_string("Noto Sans CJK SC 13px");
    PangoLayout* layout = pango_cairo_create_layout(cr);
    pango_layout_set_font_description(layout, font);
    double offset = 0;
    for (auto _ : state) {
        const auto reply = nlohmann::json::parse(text);
        const auto& rows = reply["data"]["data"];
        offset += kFrameStep;
        if (offset > kRowHeight * static_cast<double>(rows.size()) - screen.height) {
            offset = 0;
        }
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        const auto first = static_cast<std::size_t>(offset / kRowHeight);
        for (std::size_t i = first; i < rows.size(); ++i) {
            const double top = kRowHeight * static_cast<double>(i) - offset;
            if (top > screen.height) {
                break;
            }
            const auto& row = rows[i];
            cairo_set_source_rgb(cr, 0.8, 0.8, 0.8);
            cairo_arc(cr, 40, top + 47, 25, 0, 2 * G_PI);
            cairo_fill(cr);
            cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
            const std::string texts[] = {row.value("nickname", ""),
                                         row.value("name", ""),
                                         row.value("professionalName", ""),
                                         "申请时间:" + row.value("gmtCreate", ""),
                                         "拒绝",
                                         "通过"};
            const double ys[] = {12, 34, 52, 68, 105, 105};
            const double xs[] = {80, 80, 80, 80, screen.width / 4, screen.width * 3 / 4};
            for (int k = 0; k < 6; ++k) {
                pango_layout_set_text(layout, texts[k].c_str(), -1);
                cairo_move_to(cr, xs[k], top + ys[k]);
                pango_cairo_show_layout(cr, layout);
            }
        }
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    }
    g_object_unref(layout);
    pango_font_description_free(font);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParticipantBareJsonPangoCairo)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
