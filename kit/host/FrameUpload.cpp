// How the window's frames reach the X server.
//
// GTK's software renderer draws each frame into a picture of the area it repaints, and Cairo then
// copies that picture to the window. Offered the shared memory extension, Cairo makes a segment of
// the picture's size for every upload, copies the frame into it and has the server read it from
// there: for a frame of the whole window that is 4 MB of fresh memory, page faults included,
// resident in this process beside the frame itself while the server works, and it lay at the
// highest resident set of every walk through the screens. Without the extension the frame is
// written to the server's connection straight from the picture GTK drew: the same pixels arrive,
// no second copy is made, and a walk through the screens took less processor time than through
// the segments. Cairo is the only library in the app's process that asks for the extension (GTK 4
// and the app's own drawing never do; the browser engine runs in a process of its own), and it
// asks through this definition, which the executable exports so that it is found before the X
// extension library's.
//
// GTK's picture of each frame is itself a second copy of the window's canvas, made fresh for every
// frame of the whole window (4 MB, faulted in) and let go after it, with the canvas copied into it.
// Lent the canvas for a frame that is the canvas shown whole, pixel for pixel, Cairo makes that
// picture over the canvas's own pixels, and the window's drawing, which would copy the canvas onto
// itself, is skipped (Cairo would first replay the drawing into yet another picture of the frame's
// size, as it does with a recording painted onto a picture not known to be clear). Cairo is asked
// through these definitions, which the executable exports: every other image surface and paint of
// the process is Cairo's own, found after them.
#include "kit/host/FrameUpload.h"

#ifdef PELLAK_X11_FRAME_UPLOAD

#include <cairo.h>
#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <utility>

struct _XDisplay;

extern "C" int XShmQueryExtension(_XDisplay*) {
    return 0;
}

namespace {

// The loan on this thread: the canvas lent (held), the window's recording (held), and the picture
// made over the canvas once the frame asked for it (held), until the loan is over.
struct FrameLoan {
    cairo_surface_t* canvas = nullptr;
    cairo_surface_t* recording = nullptr;
    cairo_surface_t* picture = nullptr;
};
thread_local FrameLoan loan;

// Pictures made over a lent canvas, on any thread.
std::atomic<unsigned long> lentPictures{0};

// On a picture made over a canvas: the canvas (held).
const cairo_user_data_key_t kLenderKey{};

void releaseCanvas(void* canvas) {
    cairo_surface_destroy(static_cast<cairo_surface_t*>(canvas));
}

// Cairo's own definition of `name`, the next after the program's.
template <typename Function> Function cairosOwn(const char* name) {
    auto found = reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
    if (!found) {
        std::fprintf(stderr, "Cairo's %s is not found after the program's\n", name);
        std::abort();
    }
    return found;
}

using CreateImage = cairo_surface_t* (*)(cairo_format_t, int, int);
using Paint = void (*)(cairo_t*);

bool fourBytePixels(cairo_format_t format) {
    return format == CAIRO_FORMAT_ARGB32 || format == CAIRO_FORMAT_RGB24;
}

// A picture over `canvas`'s pixels in `format`, holding the canvas; null when the canvas does not
// fit the request or the picture cannot be made.
cairo_surface_t* pictureOver(cairo_surface_t* canvas, cairo_format_t format, int width, int height) {
    unsigned char* data = cairo_image_surface_get_data(canvas);
    const int stride = cairo_image_surface_get_stride(canvas);
    if (!data || !fourBytePixels(format) || !fourBytePixels(cairo_image_surface_get_format(canvas)) ||
        width != cairo_image_surface_get_width(canvas) || height != cairo_image_surface_get_height(canvas) ||
        stride != cairo_format_stride_for_width(format, width)) {
        return nullptr;
    }
    cairo_surface_t* picture = cairo_image_surface_create_for_data(data, format, width, height, stride);
    if (cairo_surface_status(picture) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(picture);
        return nullptr;
    }
    if (cairo_surface_set_user_data(picture, &kLenderKey, cairo_surface_reference(canvas), releaseCanvas) !=
        CAIRO_STATUS_SUCCESS) {
        // (The reference was not taken over.)
        cairo_surface_destroy(canvas);
        cairo_surface_destroy(picture);
        return nullptr;
    }
    return picture;
}

// Whether `cr` paints the lent recording onto the picture made over the canvas.
bool paintsRecordingOntoItsPicture(cairo_t* cr) {
    cairo_surface_t* source = nullptr;
    return cairo_get_group_target(cr) == loan.picture &&
           cairo_pattern_get_surface(cairo_get_source(cr), &source) == CAIRO_STATUS_SUCCESS &&
           source == loan.recording;
}

} // namespace

extern "C" cairo_surface_t* cairo_image_surface_create(cairo_format_t format, int width, int height) {
    static const auto own = cairosOwn<CreateImage>("cairo_image_surface_create");
    if (loan.canvas && !loan.picture) {
        if (cairo_surface_t* picture = pictureOver(loan.canvas, format, width, height)) {
            loan.picture = cairo_surface_reference(picture);
            lentPictures.fetch_add(1, std::memory_order_relaxed);
            return picture;
        }
    }
    return own(format, width, height);
}

extern "C" void cairo_paint(cairo_t* cr) {
    static const auto own = cairosOwn<Paint>("cairo_paint");
    if (loan.picture && cr && paintsRecordingOntoItsPicture(cr)) {
        return;
    }
    own(cr);
}

namespace kit::host {

void lendToNextFrame(cairo_surface_t* canvas, cairo_surface_t* recording) {
    withdrawFrameLoan();
    if (canvas && recording && cairo_surface_get_type(canvas) == CAIRO_SURFACE_TYPE_IMAGE &&
        cairo_image_surface_get_data(canvas)) {
        loan.canvas = cairo_surface_reference(canvas);
        loan.recording = cairo_surface_reference(recording);
    }
}

void withdrawFrameLoan() {
    // (Reset first: letting a surface go may run code that asks for pictures.)
    const FrameLoan ended = std::exchange(loan, FrameLoan{});
    for (cairo_surface_t* surface : {ended.picture, ended.recording, ended.canvas}) {
        if (surface) {
            cairo_surface_destroy(surface);
        }
    }
}

unsigned long framesLent() {
    return lentPictures.load(std::memory_order_relaxed);
}

} // namespace kit::host

#else

namespace kit::host {

void lendToNextFrame(cairo_surface_t*, cairo_surface_t*) {}
void withdrawFrameLoan() {}
unsigned long framesLent() {
    return 0;
}

} // namespace kit::host

#endif
