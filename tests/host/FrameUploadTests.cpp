// The window's frames reach the X server through its connection, never through a shared memory
// segment, and arrive pixel for pixel: a picture of the window's size painted with Cairo onto an X
// drawable, as GTK shows each frame, is read back from the server unchanged.
#if defined(PELLAK_XVFB) && defined(PELLAK_X11_FRAME_UPLOAD)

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

namespace {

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

class FrameUploadTest : public kit::testing::Test {
protected:
    static void SetUpTestSuite() {
        server_ = new pellak::testing::VirtualDisplay(PELLAK_XVFB, "1024x1536x24",
                                                      20 * kit::testing::kHangGuardStretch);
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    static inline pellak::testing::VirtualDisplay* server_ = nullptr;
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
    auto expected = [](int column, int row) -> std::uint32_t {
        return (static_cast<std::uint32_t>(column * 7 + row) & 0xff) << 16 |
               (static_cast<std::uint32_t>(row * 3) & 0xff) << 8 |
               (static_cast<std::uint32_t>(column ^ row) & 0xff);
    };
    for (int row = 0; row < height; ++row) {
        auto* pixels = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(row) * stride);
        for (int column = 0; column < width; ++column) {
            pixels[column] = expected(column, row);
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

    XImage* shown = XGetImage(x, target, 0, 0, width, height, AllPlanes, ZPixmap);
    ASSERT_NE(shown, nullptr);
    int wrong = 0;
    std::string first;
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const auto got = static_cast<std::uint32_t>(XGetPixel(shown, column, row)) & 0xffffff;
            if (got != expected(column, row) && wrong++ == 0) {
                first = std::to_string(column) + "," + std::to_string(row) + ": " + std::to_string(got) +
                        " for " + std::to_string(expected(column, row));
            }
        }
    }
    EXPECT_EQ(wrong, 0) << "first at " << first;
    XDestroyImage(shown);
    cairo_surface_destroy(drawable);
    cairo_surface_destroy(frame);
    XFreePixmap(x, target);
    XCloseDisplay(x);
}

} // namespace

#endif
