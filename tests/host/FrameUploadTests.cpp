// The window's frames reach the X server through its connection, never through a shared memory
// segment, and arrive pixel for pixel: a picture of the window's size painted with Cairo onto an X
// drawable, as GTK shows each frame, is read back from the server unchanged. A canvas lent to a
// frame is the picture of the frame GTK asks for, the window's drawing is not painted onto it, and
// the frame reaches the server as the canvas holds it.
#if defined(PELLAK_XVFB) && defined(PELLAK_X11_FRAME_UPLOAD)

#include "kit/host/FrameUpload.h"
#include "kit/testing/Fixture.h"
#include "support/VirtualDisplay.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo-xlib.h>
#include <cairo.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using kit::host::lendToNextFrame;
using kit::host::withdrawFrameLoan;

using QueryExtension = int (*)(Display*);

// The segments of shared memory this process has attached, as its maps name them.
int sharedSegmentsMapped() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    int n = 0;
    while (std::getline(maps, line)) {
        n += line.find("/SYSV") != std::string::npos ? 1 : 0;
    }
    return n;
}

// The colour of each pixel of the frames these tests send: every channel varying.
std::uint32_t colourAt(int column, int row) {
    return (static_cast<std::uint32_t>(column * 7 + row) & 0xff) << 16 |
           (static_cast<std::uint32_t>(row * 3) & 0xff) << 8 |
           (static_cast<std::uint32_t>(column ^ row) & 0xff);
}

// How many pixels of `target` (width x height, read back from the server) are not colourAt, and
// the first of them.
std::pair<int, std::string> wrongPixels(Display* x, Pixmap target, int width, int height) {
    XImage* shown = XGetImage(x, target, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (!shown) {
        return {width * height, "the server gave no picture back"};
    }
    int wrong = 0;
    std::string first;
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const auto got = static_cast<std::uint32_t>(XGetPixel(shown, column, row)) & 0xffffff;
            if (got != colourAt(column, row) && wrong++ == 0) {
                first = std::to_string(column) + "," + std::to_string(row) + ": " + std::to_string(got) +
                        " for " + std::to_string(colourAt(column, row));
            }
        }
    }
    XDestroyImage(shown);
    return {wrong, first};
}

class FrameUploadTest : public kit::testing::Test {
protected:
    static void SetUpTestSuite() {
        server_ = new pellak::testing::VirtualDisplay(PELLAK_XVFB, "1024x1536x24",
                                                      20 * kit::testing::kHangGuardStretch);
        // Held for the whole suite: the server resets when its last client goes, and a test
        // connecting meanwhile would find no server.
        if (!server_->display().empty()) {
            held_ = XOpenDisplay(server_->display().c_str());
        }
    }
    static void TearDownTestSuite() {
        if (held_) {
            XCloseDisplay(held_);
            held_ = nullptr;
        }
        delete server_;
        server_ = nullptr;
    }
    static inline pellak::testing::VirtualDisplay* server_ = nullptr;
    static inline Display* held_ = nullptr;
};

TEST_F(FrameUploadTest, AFrameOfTheWindowsSizeReachesTheServerUnchangedWithoutASharedSegment) {
    ASSERT_FALSE(server_->display().empty()) << "the virtual X server did not start";
    Display* x = XOpenDisplay(server_->display().c_str());
    ASSERT_NE(x, nullptr);
    // The server offers the extension; the question Cairo asks is answered by the program's own
    // definition (the executable's, or the kit's library in a build of shared libraries) rather
    // than the X extension library's, and it says no.
    int opcode = 0, event = 0, error = 0;
    EXPECT_TRUE(XQueryExtension(x, "MIT-SHM", &opcode, &event, &error));
    auto asked = reinterpret_cast<QueryExtension>(dlsym(RTLD_DEFAULT, "XShmQueryExtension"));
    ASSERT_NE(asked, nullptr);
    Dl_info found{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(asked), &found), 0);
    ASSERT_NE(found.dli_fname, nullptr);
    EXPECT_EQ(std::string(found.dli_fname).find("libXext"), std::string::npos) << found.dli_fname;
    EXPECT_EQ(asked(x), 0);

    // A frame of 750 x 1334 pixels with every channel varying, painted as GTK's renderer shows
    // one: the picture it drew onto the window's drawable, with the source operator.
    constexpr int width = 750, height = 1334;
    cairo_surface_t* frame = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    ASSERT_EQ(cairo_surface_status(frame), CAIRO_STATUS_SUCCESS);
    cairo_surface_flush(frame);
    unsigned char* data = cairo_image_surface_get_data(frame);
    const int stride = cairo_image_surface_get_stride(frame);
    for (int row = 0; row < height; ++row) {
        auto* pixels = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(row) * stride);
        for (int column = 0; column < width; ++column) {
            pixels[column] = colourAt(column, row);
        }
    }
    cairo_surface_mark_dirty(frame);

    const int screen = DefaultScreen(x);
    const Pixmap target = XCreatePixmap(x, RootWindow(x, screen), width, height, 24);
    cairo_surface_t* drawable = cairo_xlib_surface_create(x, target, DefaultVisual(x, screen), width, height);
    const int segmentsBefore = sharedSegmentsMapped();
    cairo_t* cr = cairo_create(drawable);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, frame, 0, 0);
    cairo_paint(cr);
    // No segment attached while Cairo's upload is under way (it would keep one until the
    // server has read it).
    EXPECT_EQ(sharedSegmentsMapped(), segmentsBefore);
    cairo_destroy(cr);
    cairo_surface_flush(drawable);
    XSync(x, False);

    const auto [wrong, first] = wrongPixels(x, target, width, height);
    EXPECT_EQ(wrong, 0) << "first at " << first;
    cairo_surface_destroy(drawable);
    cairo_surface_destroy(frame);
    XFreePixmap(x, target);
    XCloseDisplay(x);
}

// The canvas of a 750 x 1334 window, every channel varying, and a recording that paints it as
// the window draws its frame for GTK.
struct LentCanvas {
    static constexpr int kWidth = 750, kHeight = 1334;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_surface_t* recording = nullptr;

    LentCanvas() {
        cairo_surface_flush(surface);
        for (int row = 0; row < kHeight; ++row) {
            for (int column = 0; column < kWidth; ++column) {
                pixel(column, row) = expected(column, row);
            }
        }
        cairo_surface_mark_dirty(surface);
        cairo_rectangle_t bounds{0, 0, kWidth, kHeight};
        recording = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &bounds);
        cairo_t* cr = cairo_create(recording);
        cairo_set_source_surface(cr, surface, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
    }
    ~LentCanvas() {
        cairo_surface_destroy(recording);
        cairo_surface_destroy(surface);
    }
    LentCanvas(const LentCanvas&) = delete;
    LentCanvas& operator=(const LentCanvas&) = delete;

    static std::uint32_t expected(int column, int row) { return 0xff000000u | colourAt(column, row); }
    std::uint32_t& pixel(int column, int row) const {
        return reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface) +
                                                static_cast<std::ptrdiff_t>(row) *
                                                    cairo_image_surface_get_stride(surface))[column];
    }
    unsigned char* data() const { return cairo_image_surface_get_data(surface); }
};

// `recording` painted onto `target` as GTK's renderer draws the window's node into its picture of
// the frame (a cleared picture where nothing else drew).
void paintAsGtk(cairo_surface_t* recording, cairo_surface_t* target) {
    cairo_t* cr = cairo_create(target);
    cairo_set_source_surface(cr, recording, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(target);
}

// A recording of the whole frame's size that paints it blue.
cairo_surface_t* blueRecording() {
    cairo_rectangle_t bounds{0, 0, LentCanvas::kWidth, LentCanvas::kHeight};
    cairo_surface_t* recording = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &bounds);
    cairo_t* cr = cairo_create(recording);
    cairo_set_source_rgb(cr, 0, 0, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    return recording;
}

TEST(FrameLoanTest, TheFramesPictureIsMadeOverTheCanvasOnItsThreadAloneAndTheDrawingLeavesItAsItIs) {
    LentCanvas canvas;
    const int w = LentCanvas::kWidth, h = LentCanvas::kHeight;
    // (A drawing other than the canvas's own, to tell it painted from left out.)
    cairo_surface_t* drawing = blueRecording();
    lendToNextFrame(canvas.surface, drawing);
    // Asked for from another thread, a picture of the size is the thread's own.
    unsigned char* otherThreads = nullptr;
    std::thread([&] {
        cairo_surface_t* made = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        otherThreads = cairo_image_surface_get_data(made);
        cairo_surface_destroy(made);
    }).join();
    EXPECT_NE(otherThreads, canvas.data());

    struct Case {
        const char* name;
        cairo_format_t format;
        int width, height;
        bool lent;
    } cases[] = {
        {"another size", CAIRO_FORMAT_ARGB32, w, h - 1, false},
        {"pixels of another size", CAIRO_FORMAT_RGB16_565, w, h, false},
        {"the frame's picture", CAIRO_FORMAT_ARGB32, w, h, true},
        {"one more", CAIRO_FORMAT_ARGB32, w, h, false},
    };
    std::vector<cairo_surface_t*> made;
    for (const Case& c : cases) {
        cairo_surface_t* picture = cairo_image_surface_create(c.format, c.width, c.height);
        ASSERT_EQ(cairo_surface_status(picture), CAIRO_STATUS_SUCCESS) << c.name;
        EXPECT_EQ(cairo_image_surface_get_data(picture) == canvas.data(), c.lent) << c.name;
        EXPECT_EQ(cairo_image_surface_get_format(picture), c.format) << c.name;
        made.push_back(picture);
    }
    cairo_surface_t* frame = made[2];
    cairo_surface_t* elsewhere = made[3];
    auto pixelOf = [](cairo_surface_t* surface, int column, int row) {
        return reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface))[row * w + column];
    };

    // The drawing painted onto the frame's picture leaves the canvas as it is; painted anywhere
    // else it paints, and so does anything else painted onto the picture.
    paintAsGtk(drawing, frame);
    EXPECT_EQ(canvas.pixel(300, 600), LentCanvas::expected(300, 600));
    paintAsGtk(drawing, elsewhere);
    EXPECT_EQ(pixelOf(elsewhere, 300, 600), 0xff0000ffu);
    paintAsGtk(canvas.recording, frame);
    EXPECT_EQ(canvas.pixel(300, 600), LentCanvas::expected(300, 600));
    cairo_t* cr = cairo_create(frame);
    cairo_rectangle(cr, 0, 0, 1, 1);
    cairo_clip(cr);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(frame);
    EXPECT_EQ(canvas.pixel(0, 0), 0xffff0000u);
    EXPECT_EQ(canvas.pixel(1, 0), LentCanvas::expected(1, 0));

    // The picture holds the canvas: its other holders gone, it still reads the canvas's pixels.
    cairo_surface_destroy(std::exchange(canvas.surface, nullptr));
    EXPECT_EQ(pixelOf(frame, 5, 100), LentCanvas::expected(5, 100));
    for (cairo_surface_t* picture : made) {
        cairo_surface_destroy(picture);
    }
    // Once the loan is over, the drawing paints wherever it goes.
    withdrawFrameLoan();
    cairo_surface_t* after = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    paintAsGtk(drawing, after);
    EXPECT_EQ(pixelOf(after, 300, 600), 0xff0000ffu);
    cairo_surface_destroy(after);
    cairo_surface_destroy(drawing);
}

TEST(FrameLoanTest, WithdrawnOrLentNothingWithPixelsNoPictureIsMadeOverTheCanvasAndTheRecordingPaints) {
    LentCanvas canvas;
    const int w = LentCanvas::kWidth, h = LentCanvas::kHeight;
    using Lend = void (*)(const LentCanvas& canvas);
    const std::pair<const char*, Lend> lends[] = {
        {"withdrawn",
         [](const LentCanvas& c) {
             lendToNextFrame(c.surface, c.recording);
             withdrawFrameLoan();
         }},
        {"a canvas without pixels", [](const LentCanvas& c) { lendToNextFrame(c.recording, c.recording); }},
        {"no recording", [](const LentCanvas& c) { lendToNextFrame(c.surface, nullptr); }},
    };
    for (const auto& [name, lend] : lends) {
        lend(canvas);
        cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        EXPECT_NE(cairo_image_surface_get_data(picture), canvas.data()) << name;
        paintAsGtk(canvas.recording, picture);
        EXPECT_EQ(reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(picture))[7 * w + 9],
                  LentCanvas::expected(9, 7))
            << name;
        cairo_surface_destroy(picture);
    }
}

TEST_F(FrameUploadTest, AFrameOverTheLentCanvasReachesTheServerAsTheCanvasHoldsIt) {
    ASSERT_FALSE(server_->display().empty()) << "the virtual X server did not start";
    Display* x = XOpenDisplay(server_->display().c_str());
    ASSERT_NE(x, nullptr);
    LentCanvas canvas;
    const int w = LentCanvas::kWidth, h = LentCanvas::kHeight;
    // As GTK's software renderer shows the window's drawing of the canvas: its picture of the
    // frame, the drawing painted into it, and the picture copied to the window's drawable.
    lendToNextFrame(canvas.surface, canvas.recording);
    cairo_surface_t* frame = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    ASSERT_EQ(cairo_image_surface_get_data(frame), canvas.data());
    paintAsGtk(canvas.recording, frame);
    const int screen = DefaultScreen(x);
    const Pixmap target = XCreatePixmap(x, RootWindow(x, screen), w, h, 24);
    cairo_surface_t* drawable = cairo_xlib_surface_create(x, target, DefaultVisual(x, screen), w, h);
    cairo_t* cr = cairo_create(drawable);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, frame, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(drawable);
    cairo_surface_destroy(frame);
    withdrawFrameLoan();
    XSync(x, False);

    const auto [wrong, first] = wrongPixels(x, target, w, h);
    EXPECT_EQ(wrong, 0) << "first at " << first;
    cairo_surface_destroy(drawable);
    XFreePixmap(x, target);
    XCloseDisplay(x);
}

} // namespace

#endif
