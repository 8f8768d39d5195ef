#include "kit/host/ShownPicture.h"

#include <cairo.h>

namespace kit::host {

namespace {

// On a picture: the canvas whose pixels it shares (held). On a target: the picture painted into
// it (held). On a canvas: its picture while one lives (not held: the picture holds the canvas).
const cairo_user_data_key_t kCanvasKey{};
const cairo_user_data_key_t kPictureKey{};
const cairo_user_data_key_t kSharedKey{};

void release(void* surface) {
    cairo_surface_destroy(static_cast<cairo_surface_t*>(surface));
}

// The picture goes: the canvas no longer names it, and is let go.
void releaseCanvas(void* surface) {
    auto* canvas = static_cast<cairo_surface_t*>(surface);
    cairo_surface_set_user_data(canvas, &kSharedKey, nullptr, nullptr);
    cairo_surface_destroy(canvas);
}

// A new surface over the canvas's pixels, holding the canvas; null when none can be made.
cairo_surface_t* newPicture(cairo_surface_t* canvas) {
    unsigned char* data = cairo_image_surface_get_data(canvas);
    if (!data) {
        return nullptr;
    }
    cairo_surface_t* picture = cairo_image_surface_create_for_data(
        data, cairo_image_surface_get_format(canvas), cairo_image_surface_get_width(canvas),
        cairo_image_surface_get_height(canvas), cairo_image_surface_get_stride(canvas));
    if (cairo_surface_status(picture) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(picture);
        return nullptr;
    }
    // (The canvas names the picture first, so that the picture's going always finds it there.)
    const bool named =
        cairo_surface_set_user_data(canvas, &kSharedKey, picture, nullptr) == CAIRO_STATUS_SUCCESS;
    if (cairo_surface_set_user_data(picture, &kCanvasKey, cairo_surface_reference(canvas),
                                    named ? releaseCanvas : release) != CAIRO_STATUS_SUCCESS) {
        // (Only for want of memory; the reference was not taken over.)
        if (named) {
            cairo_surface_set_user_data(canvas, &kSharedKey, nullptr, nullptr);
        }
        cairo_surface_destroy(canvas);
        cairo_surface_destroy(picture);
        return nullptr;
    }
    double scaleX = 1, scaleY = 1;
    cairo_surface_get_device_scale(canvas, &scaleX, &scaleY);
    cairo_surface_set_device_scale(picture, scaleX, scaleY);
    return picture;
}

} // namespace

cairo_surface_t* shownPicture(cairo_surface_t* canvas, cairo_surface_t* target) {
    if (!canvas || cairo_surface_get_type(canvas) != CAIRO_SURFACE_TYPE_IMAGE || !target ||
        cairo_surface_get_user_data(target, &kPictureKey)) {
        return canvas;
    }
    auto* picture = static_cast<cairo_surface_t*>(cairo_surface_get_user_data(canvas, &kSharedKey));
    if (picture) {
        cairo_surface_reference(picture);
    } else if (!(picture = newPicture(canvas))) {
        return canvas;
    }
    if (cairo_surface_set_user_data(target, &kPictureKey, picture, release) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(picture);
        return canvas;
    }
    return picture;
}

} // namespace kit::host
