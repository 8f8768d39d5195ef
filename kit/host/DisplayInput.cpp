/*
 * Drives and reads the real X display on behalf of a GTK widget: pointer and key events go through
 * the XTest extension, and pictures are read back from the window. Each public function first asks
 * xPlaceOf for the widget's X window, offset and scale, and returns false when there is no such
 * place. Builds without X11 support have only stubs that return false, and sendPointer and sendKey
 * also need PELLAK_XTEST.
 */
#include "kit/host/DisplayInput.h"

#include <cairo.h>
#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <gdk/x11/gdkx.h>
#if PELLAK_XTEST
#include <X11/extensions/XTest.h>
#endif
#endif

#include <cmath>
#include <cstdint>
#include <optional>

namespace kit::host {

namespace {

#ifdef GDK_WINDOWING_X11
// The display and window belong to GDK; nothing here closes or frees them.
struct XPlace {
    Display* display = nullptr;
    ::Window window = 0;
    // The widget's pixel (0, 0) in the X window's pixels, and how many of those a widget pixel takes.
    double x = 0;
    double y = 0;
    int scale = 1;
};

// Gives nothing for a null widget, one without a surface yet, or a surface that is not X11's, as
// under Wayland.
std::optional<XPlace> xPlaceOf(GtkWidget* widget) {
    GtkNative* native = widget ? gtk_widget_get_native(widget) : nullptr;
    GdkSurface* surface = native ? gtk_native_get_surface(native) : nullptr;
    if (!surface || !GDK_IS_X11_SURFACE(surface)) {
        return std::nullopt;
    }
    XPlace place;
    place.display = gdk_x11_display_get_xdisplay(gdk_surface_get_display(surface));
    place.window = gdk_x11_surface_get_xid(surface);
    double x = 0;
    double y = 0;
    // Two offsets add up: the widget inside its native widget, then that widget inside its
    // surface, which may be larger, for instance to hold a shadow. With 20 and 14 at scale 2 the
    // place is (20 + 14) * 2 = 68 pixels.
    gtk_widget_translate_coordinates(widget, GTK_WIDGET(native), 0, 0, &x, &y);
    double surfaceX = 0;
    double surfaceY = 0;
    gtk_native_get_surface_transform(native, &surfaceX, &surfaceY);
    place.scale = std::max(1, gdk_surface_get_scale_factor(surface));
    place.x = (x + surfaceX) * place.scale;
    place.y = (y + surfaceY) * place.scale;
    return place;
}
#endif

} // namespace

bool sendPointer(GtkWidget* widget, double x, double y, bool click) {
#if defined(GDK_WINDOWING_X11) && PELLAK_XTEST
    const auto place = xPlaceOf(widget);
    if (!place) {
        return false;
    }
    int rootX = 0;
    int rootY = 0;
    ::Window child = 0;
    // Fractions are rounded only after scaling: place->x 68, x 10.3 and scale 2 give 88.6, hence
    // pixel 89.
    XTranslateCoordinates(place->display, place->window, DefaultRootWindow(place->display),
                          static_cast<int>(std::lround(place->x + x * place->scale)),
                          static_cast<int>(std::lround(place->y + y * place->scale)), &rootX, &rootY, &child);
    // The pointer moves first because a button event carries no position; -1 is the screen the
    // pointer is on.
    XTestFakeMotionEvent(place->display, -1, rootX, rootY, CurrentTime);
    if (click) {
        XTestFakeButtonEvent(place->display, 1, True, CurrentTime);
        XTestFakeButtonEvent(place->display, 1, False, CurrentTime);
    }
    // Waits until the server has handled the requests; False keeps the events queued for GTK.
    XSync(place->display, False);
    return true;
#else
    (void)widget;
    (void)x;
    (void)y;
    (void)click;
    return false;
#endif
}

// Leaves rootX and rootY untouched on failure. It sends no input, so it works without XTest.
bool rootPixel(GtkWidget* widget, double x, double y, double& rootX, double& rootY) {
#ifdef GDK_WINDOWING_X11
    const auto place = xPlaceOf(widget);
    if (!place) {
        return false;
    }
    int atX = 0;
    int atY = 0;
    ::Window child = 0;
    if (!XTranslateCoordinates(place->display, place->window, DefaultRootWindow(place->display),
                               static_cast<int>(std::lround(place->x + x * place->scale)),
                               static_cast<int>(std::lround(place->y + y * place->scale)), &atX, &atY,
                               &child)) {
        return false;
    }
    rootX = atX;
    rootY = atY;
    return true;
#else
    (void)widget;
    (void)x;
    (void)y;
    (void)rootX;
    (void)rootY;
    return false;
#endif
}

// The key goes to whatever holds the keyboard focus; the widget only tells which display to use.
bool sendKey(GtkWidget* widget, Key key) {
#if defined(GDK_WINDOWING_X11) && PELLAK_XTEST
    const auto place = xPlaceOf(widget);
    if (!place) {
        return false;
    }
    KeySym symbol = XK_Escape;
    switch (key) {
    case Key::Return:
        symbol = XK_Return;
        break;
    case Key::Backspace:
        symbol = XK_BackSpace;
        break;
    case Key::Escape:
        symbol = XK_Escape;
        break;
    case Key::End:
        symbol = XK_End;
        break;
    case Key::SelectAll:
        symbol = XK_a;
        break;
    case Key::Copy:
        symbol = XK_c;
        break;
    case Key::Cut:
        symbol = XK_x;
        break;
    case Key::Paste:
        symbol = XK_v;
        break;
    }
    const bool chord = key == Key::SelectAll || key == Key::Copy || key == Key::Cut || key == Key::Paste;
    const KeyCode code = XKeysymToKeycode(place->display, symbol);
    const KeyCode control = XKeysymToKeycode(place->display, XK_Control_L);
    // A keycode of 0 means the keyboard has no such key. Checking before the first press leaves no
    // key held down.
    if (!code || (chord && !control)) {
        return false;
    }
    if (chord) {
        XTestFakeKeyEvent(place->display, control, True, CurrentTime);
    }
    XTestFakeKeyEvent(place->display, code, True, CurrentTime);
    XTestFakeKeyEvent(place->display, code, False, CurrentTime);
    // Control is let go last, so that the letter's press and release both fall within it.
    if (chord) {
        XTestFakeKeyEvent(place->display, control, False, CurrentTime);
    }
    XSync(place->display, False);
    return true;
#else
    (void)widget;
    (void)key;
    return false;
#endif
}

bool saveDisplayed(GtkWidget* widget, const std::string& path) {
#ifdef GDK_WINDOWING_X11
    const auto place = xPlaceOf(widget);
    if (!place) {
        return false;
    }
    const int width = gtk_widget_get_width(widget) * place->scale;
    const int height = gtk_widget_get_height(widget) * place->scale;
    if (width <= 0 || height <= 0) {
        return false;
    }
    GdkDisplay* gdk = gtk_widget_get_display(widget);
    // XGetImage fails with an X error when, for instance, the window is not viewable or the area
    // reaches past it; untrapped, that error would end the program.
    gdk_x11_display_error_trap_push(gdk);
    XImage* image =
        XGetImage(place->display, place->window, static_cast<int>(place->x), static_cast<int>(place->y),
                  static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
    const int failed = gdk_x11_display_error_trap_pop(gdk);
    if (!image) {
        return false;
    }
    bool saved = false;
    if (!failed) {
        cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
        if (cairo_surface_status(picture) == CAIRO_STATUS_SUCCESS) {
            unsigned char* data = cairo_image_surface_get_data(picture);
            const int stride = cairo_image_surface_get_stride(picture);
            const unsigned long red = image->red_mask, green = image->green_mask, blue = image->blue_mask;
            auto channel = [](unsigned long pixel, unsigned long mask) -> std::uint32_t {
                // An empty mask has no lowest bit for the loop below to find.
                if (!mask) {
                    return 0;
                }
                int shift = 0;
                while (!((mask >> shift) & 1)) {
                    ++shift;
                }
                // Stretches the channel to 0..255: mask 0xf800 gives shift 11 and top 31, so a
                // value of 16 becomes 16 * 255 / 31 = 131.
                const unsigned long top = mask >> shift;
                return static_cast<std::uint32_t>(((pixel & mask) >> shift) * 255 / top);
            };
            // The display's usual layout (32 bits a pixel, 8 to a channel, in this machine's byte
            // order) is the picture's own: its rows are taken as they are.
            const bool plain = image->bits_per_pixel == 32 && red == 0xff0000 && green == 0xff00 &&
                               blue == 0xff &&
                               image->byte_order == (G_BYTE_ORDER == G_LITTLE_ENDIAN ? LSBFirst : MSBFirst);
            for (int y = 0; y < height; ++y) {
                auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
                if (plain) {
                    const auto* from =
                        reinterpret_cast<const std::uint32_t*>(image->data + y * image->bytes_per_line);
                    for (int x = 0; x < width; ++x) {
                        // The top byte is unused in CAIRO_FORMAT_RGB24 and may hold anything in
                        // the X image.
                        row[x] = from[x] & 0xffffffu;
                    }
                    continue;
                }
                for (int x = 0; x < width; ++x) {
                    const unsigned long pixel = XGetPixel(image, x, y);
                    row[x] = channel(pixel, red) << 16 | channel(pixel, green) << 8 | channel(pixel, blue);
                }
            }
            // The pixels were written directly into Cairo's memory, so it must be told before it
            // reads them.
            cairo_surface_mark_dirty(picture);
            saved = cairo_surface_write_to_png(picture, path.c_str()) == CAIRO_STATUS_SUCCESS;
        }
        cairo_surface_destroy(picture);
    }
    XDestroyImage(image);
    return saved;
#else
    (void)widget;
    (void)path;
    return false;
#endif
}

} // namespace kit::host
