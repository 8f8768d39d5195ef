#pragma once
// What the scroll-frame benchmarks share: the offsets a list goes through, the timed loop that
// scrolls a screen's table and draws the whole screen, and the bundle's pictures for the bare
// sides.

#include "kit/foundation/RunLoop.h"
#include "kit/graphics/Canvas.h"
#include "kit/graphics/Color.h"
#include "kit/graphics/Image.h"
#include "kit/render/Renderer.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TableView.h"
#include "kit/ui/Window.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace pellak::bench {

// The offsets the frames go through: down to the end of the list by `step` points and back up,
// so rows leave sight and come into it.
inline std::vector<double> frameOffsets(double reach, double step = 24) {
    std::vector<double> offsets;
    for (double y = 0; y < reach; y += step) {
        offsets.push_back(y);
    }
    for (std::size_t i = offsets.size() - 1; i-- > 1;) {
        offsets.push_back(offsets[i]);
    }
    return offsets;
}

// Writes the canvas as a PNG where PELLAK_BENCH_FRAME_PNG names a file: the last frame as a
// picture, to hold beside the bare side's.
inline void keepLastFrame(kit::Canvas& canvas) {
    if (const char* out = std::getenv("PELLAK_BENCH_FRAME_PNG")) {
        const auto png = canvas.makeImage()->pngData();
        std::ofstream(out, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }
}

// The timed frames of a screen in `window`: each moves `table` to the next offset, runs the run
// loop as the window does between frames and draws the whole screen. Anything the load set
// moving ends first.
inline void scrollFrames(benchmark::State& state, kit::Window& window, kit::TableView& table) {
    kit::RunLoop::main().runUntil([] { return false; }, 0.5);
    const auto offsets = frameOffsets(table.maximumContentOffset().y);
    kit::Canvas canvas(kit::Screen::main().size(), 2);
    std::size_t frame = 0;
    for (auto _ : state) {
        table.setContentOffset({0, offsets[frame++ % offsets.size()]});
        window.layoutIfNeeded();
        kit::RunLoop::main().runUntilIdle();
        kit::render::paintUncovered(canvas, kit::Color::blackColor());
        kit::render::drawScreen(canvas);
        benchmark::DoNotOptimize(canvas.nativeContext());
    }
    state.SetItemsProcessed(state.iterations());
    keepLastFrame(canvas);
}

// A picture of the bundle at twice the pixels, for the bare sides.
inline cairo_surface_t* bundlePicture(const char* name) {
    const char* folder = std::getenv("PELLAK_RESOURCES");
    const std::string path = std::string(folder ? folder : "resources") + "/images/" + name + "@2x.png";
    return cairo_image_surface_create_from_png(path.c_str());
}

} // namespace pellak::bench
