// The views layer under a list screen's load: a table of 1,000 rows (a picture, a title and a
// detail line each) in a navigation controller, scrolled from top to bottom one frame at a time.
//  - BM_TableScrollLayout: a frame's layout (the table picks up and fills the rows coming into
//    sight, recycling the cells going out);
//  - BM_TableScrollFrame: the same plus drawing the whole screen at 640 x 1136 pixels into one
//    canvas kept from frame to frame, as the desktop host does;
//  - BM_TableScrollSnapshot: the same with a new picture each frame (render::snapshotScreen);
//  - BM_ScreenToFirstFrame: making the screen, through loading its views, to its first laid-out frame.

#include "bench/Main.h"
#include "kit/foundation/RunLoop.h"
#include "kit/graphics/Canvas.h"
#include "kit/graphics/Image.h"
#include "kit/render/Renderer.h"
#include "kit/ui/Application.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace kit;

constexpr std::size_t kRows = 1000;
constexpr double kRowHeight = 64;
// A frame's scroll at a brisk flick: about a row and a half.
constexpr double kStep = 96;

class Rows : public TableViewDataSource {
public:
    Rows() {
        for (int i = 0; i < 8; ++i) {
            pictures_.push_back(Image::imageWithColor(Color(0.1 * i, 0.5, 1 - 0.1 * i), {44, 44}, 2));
        }
    }

    std::size_t numberOfRowsInSection(TableView&, std::size_t) override { return kRows; }

    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& path) override {
        auto cell = table.dequeueReusableCellWithIdentifier("row");
        if (!cell) {
            cell = kit::create<TableViewCell>(TableViewCellStyle::Subtitle, "row");
            cell->detailTextLabel()->setTextColor(Color::grayColor());
        }
        std::string n = std::to_string(path.row);
        cell->imageView()->setImage(pictures_[path.row % pictures_.size()]);
        cell->textLabel()->setText("第 " + n + " 条 二手自行车九成新");
        cell->detailTextLabel()->setText("东区食堂门口 · 2026-12-01 08:30 · 评论 " + n);
        return cell;
    }

private:
    std::vector<ImagePtr> pictures_;
};

class ListScreen : public ViewController {
public:
    void loadView() override {
        table_ = kit::create<TableView>(Screen::main().bounds());
        table_->setRowHeight(kRowHeight);
        table_->setDataSource(rows_);
        table_->autoresizingMask = AutoresizingFlexibleWidth | AutoresizingFlexibleHeight;
        setView(table_);
    }
    void viewDidLoad() override { setTitle("列表"); }
    const std::shared_ptr<TableView>& table() const { return table_; }

private:
    std::shared_ptr<Rows> rows_ = std::make_shared<Rows>();
    std::shared_ptr<TableView> table_;
};

struct Screen1000 {
    std::shared_ptr<Window> window;
    std::shared_ptr<ListScreen> list;

    Screen1000() {
        list = kit::create<ListScreen>();
        auto navigation = kit::create<NavigationController>(list);
        window = kit::create<Window>();
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        RunLoop::main().runUntilIdle();
        window->layoutIfNeeded();
    }
    ~Screen1000() {
        window->setRootViewController(nullptr);
        window->setHidden(true);
        Application::reset();
        RunLoop::main().runUntilIdle();
    }

    // Scrolls one step down, back to the top after the last row.
    void scrollOneFrame() {
        const auto& table = list->table();
        Point offset = table->contentOffset();
        double next = offset.y + kStep;
        if (next > table->maximumContentOffset().y) {
            next = table->minimumContentOffset().y;
        }
        table->setContentOffset({offset.x, next});
        window->layoutIfNeeded();
    }
};

void BM_TableScrollLayout(benchmark::State& state) {
    Screen1000 screen;
    for (auto _ : state) {
        screen.scrollOneFrame();
        benchmark::DoNotOptimize(screen.list->table()->visibleCells().size());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TableScrollLayout);

void BM_TableScrollFrame(benchmark::State& state) {
    Screen1000 screen;
    Canvas canvas(kit::Screen::main().size(), 2);
    for (auto _ : state) {
        screen.scrollOneFrame();
        canvas.clearRect(kit::Screen::main().bounds());
        render::drawScreen(canvas);
        benchmark::DoNotOptimize(canvas.nativeContext());
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["pixels"] = canvas.pixelWidth() * canvas.pixelHeight();
}
BENCHMARK(BM_TableScrollFrame)->Unit(benchmark::kMillisecond);

void BM_TableScrollSnapshot(benchmark::State& state) {
    Screen1000 screen;
    for (auto _ : state) {
        screen.scrollOneFrame();
        ImagePtr frame = render::snapshotScreen(2);
        benchmark::DoNotOptimize(frame);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TableScrollSnapshot)->Unit(benchmark::kMillisecond);

void BM_ScreenToFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        auto screen = std::make_unique<Screen1000>();
        benchmark::DoNotOptimize(screen->list->table()->visibleCells().size());
        state.PauseTiming(); // taking the screen down is not part of it
        screen.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ScreenToFirstFrame)->Unit(benchmark::kMillisecond);

} // namespace

PELLAK_BENCHMARK_MAIN();
