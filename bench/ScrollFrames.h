#pragma once
// What the scroll-frame benchmarks share: the offsets a list goes through, the timed loop that
// scrolls a screen's table and draws the whole screen, and the bundle's pictures for the bare
// sides.

#include "Instructions.h"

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
#include <pango/pangocairo.h>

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
    countInstructionsFromHere();
    for (auto _ : state) {
        table.setContentOffset({0, offsets[frame++ % offsets.size()]});
        window.layoutIfNeeded();
        kit::RunLoop::main().runUntilIdle();
        kit::render::paintUncovered(canvas, kit::Color::blackColor());
        kit::render::drawScreen(canvas);
        benchmark::DoNotOptimize(canvas.nativeContext());
    }
    dumpInstructions(state);
    state.SetItemsProcessed(state.iterations());
    keepLastFrame(canvas);
}

// A picture of the bundle at twice the pixels, for the bare sides.
inline cairo_surface_t* bundlePicture(const char* name) {
    const char* folder = std::getenv("PELLAK_RESOURCES");
    const std::string path = std::string(folder ? folder : "resources") + "/images/" + name + "@2x.png";
    return cairo_image_surface_create_from_png(path.c_str());
}

// A layout for the bare sides: the font, the width it ellipsizes at, the alignment.
inline PangoLayout* bareLayout(cairo_t* cr, const char* font, double width, PangoAlignment align) {
    PangoFontDescription* description = pango_font_description_from_string(font);
    PangoLayout* made = pango_cairo_create_layout(cr);
    pango_layout_set_font_description(made, description);
    pango_font_description_free(description);
    pango_layout_set_width(made, static_cast<int>(width * PANGO_SCALE));
    pango_layout_set_ellipsize(made, PANGO_ELLIPSIZE_END);
    pango_layout_set_alignment(made, align);
    return made;
}

// The navigation bar's gradient drawn once into a picture of width x height points at twice the
// pixels, as the bare sides draw it on every frame.
inline cairo_surface_t* bareBar(double width, double height) {
    auto* bar = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(width * 2),
                                           static_cast<int>(height * 2));
    cairo_t* b = cairo_create(bar);
    cairo_scale(b, 2, 2);
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, height, width, 0);
    cairo_pattern_add_color_stop_rgb(gradient, 0, 0x32 / 255.0, 0xcb / 255.0, 0xbb / 255.0);
    cairo_pattern_add_color_stop_rgb(gradient, 1, 0x42 / 255.0, 0xde / 255.0, 0x8e / 255.0);
    cairo_set_source(b, gradient);
    cairo_paint(b);
    cairo_pattern_destroy(gradient);
    cairo_destroy(b);
    cairo_surface_set_device_scale(bar, 2, 2);
    return bar;
}

} // namespace pellak::bench
