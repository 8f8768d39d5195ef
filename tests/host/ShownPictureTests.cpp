// The picture the window hands GTK lives as long as the recordings GTK draws it into, however many
// frames come before GTK lets them go, and is never copied meanwhile: the recordings still read
// the canvas's pixels as they are now.
#include "kit/host/ShownPicture.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

using kit::host::shownPicture;

constexpr int kSide = 8;

void fill(cairo_surface_t* surface, double red, double green, double blue) {
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, red, green, blue);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
}

// A recording as GTK makes one for a drawing area, with the shown picture of `canvas` painted
// into it.
cairo_surface_t* recordingOf(cairo_surface_t* canvas) {
    cairo_rectangle_t bounds{0, 0, kSide, kSide};
    cairo_surface_t* recording = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &bounds);
    cairo_surface_t* picture = shownPicture(canvas, recording);
    cairo_t* cr = cairo_create(recording);
    cairo_set_source_surface(cr, picture, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    return recording;
}

// The pixel in the middle of what `recording` draws, as 0xAARRGGBB.
std::uint32_t replayed(cairo_surface_t* recording) {
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSide, kSide);
    cairo_t* cr = cairo_create(out);
    cairo_set_source_surface(cr, recording, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(out);
    std::uint32_t pixel = 0;
    std::memcpy(&pixel,
                cairo_image_surface_get_data(out) + (kSide / 2) * cairo_image_surface_get_stride(out) +
                    (kSide / 2) * 4,
                sizeof pixel);
    cairo_surface_destroy(out);
    return pixel;
}

TEST(ShownPictureTest, ARecordingHeldPastLaterFramesReadsTheCanvasAsItIsAndLetsItGoWithIt) {
    cairo_surface_t* canvas = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSide, kSide);
    fill(canvas, 1, 0, 0);
    cairo_surface_t* held = recordingOf(canvas);
    // Later frames, each drawn into the canvas and handed over in a recording GTK let go of
    // at once, while the first recording is still held.
    for (int frame = 0; frame < 4; ++frame) {
        fill(canvas, 0, frame % 2, 0);
        cairo_surface_t* recording = recordingOf(canvas);
        // Both recordings paint one picture: a picture of each frame's own would be copied whole
        // as it went with its recording.
        EXPECT_EQ(cairo_surface_get_reference_count(canvas), 2u) << "frame " << frame;
        cairo_surface_destroy(recording);
    }
    fill(canvas, 0, 0, 1);
    EXPECT_EQ(replayed(held), 0xff0000ffu) << "the held recording no longer reads the canvas";
    EXPECT_EQ(cairo_surface_get_reference_count(canvas), 2u);
    cairo_surface_destroy(held);
    EXPECT_EQ(cairo_surface_get_reference_count(canvas), 1u) << "the picture outlived its recording";
    // With every recording gone, the next frame's picture is one of its own again.
    cairo_surface_t* next = recordingOf(canvas);
    EXPECT_EQ(replayed(next), 0xff0000ffu);
    cairo_surface_destroy(next);
    EXPECT_EQ(cairo_surface_get_reference_count(canvas), 1u);
    cairo_surface_destroy(canvas);
}

TEST(ShownPictureTest, WhatCannotBeSharedIsTheCanvasItself) {
    cairo_surface_t* canvas = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSide, kSide);
    cairo_rectangle_t bounds{0, 0, kSide, kSide};
    cairo_surface_t* target = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &bounds);
    cairo_surface_t* notAnImage = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &bounds);
    struct Case {
        const char* name;
        cairo_surface_t* canvas;
        cairo_surface_t* target;
        bool shared;
    } cases[] = {
        {"a first picture for the target", canvas, target, true},
        {"a second one for the same target", canvas, target, false},
        {"no target", canvas, nullptr, false},
        {"a canvas without pixels of its own", notAnImage, target, false},
    };
    for (const Case& c : cases) {
        cairo_surface_t* picture = shownPicture(c.canvas, c.target);
        EXPECT_EQ(picture != c.canvas, c.shared) << c.name;
        if (c.shared) {
            EXPECT_EQ(cairo_image_surface_get_data(picture), cairo_image_surface_get_data(c.canvas))
                << c.name;
        }
    }
    cairo_surface_destroy(target);
    EXPECT_EQ(cairo_surface_get_reference_count(canvas), 1u);
    cairo_surface_destroy(notAnImage);
    cairo_surface_destroy(canvas);
}

} // namespace
