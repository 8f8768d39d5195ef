#include "kit/host/ShownPicture.h"

#include <cairo.h>

namespace kit::host {

namespace {

const cairo_user_data_key_t kCanvasKey{};
const cairo_user_data_key_t kPictureKey{};

void release(void* surface) {
    cairo_surface_destroy(static_cast<cairo_surface_t*>(surface));
}

} // namespace

cairo_surface_t* shownPicture(cairo_surface_t* canvas, cairo_surface_t* target) {
    if (!canvas || cairo_surface_get_type(canvas) != CAIRO_SURFACE_TYPE_IMAGE || !target ||
        cairo_surface_get_user_data(target, &kPictureKey)) {
        return canvas;
    }
    unsigned char* data = cairo_image_surface_get_data(canvas);
    if (!data) {
        return canvas;
    }
    cairo_surface_t* picture = cairo_image_surface_create_for_data(
        data, cairo_image_surface_get_format(canvas), cairo_image_surface_get_width(canvas),
        cairo_image_surface_get_height(canvas), cairo_image_surface_get_stride(canvas));
    if (cairo_surface_status(picture) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(picture);
        return canvas;
    }
    if (cairo_surface_set_user_data(picture, &kCanvasKey, cairo_surface_reference(canvas), release) !=
        CAIRO_STATUS_SUCCESS) {
        // (Only for want of memory; the reference was not taken over.)
        cairo_surface_destroy(canvas);
        cairo_surface_destroy(picture);
        return canvas;
    }
    double scaleX = 1, scaleY = 1;
    cairo_surface_get_device_scale(canvas, &scaleX, &scaleY);
    cairo_surface_set_device_scale(picture, scaleX, scaleY);
    if (cairo_surface_set_user_data(target, &kPictureKey, picture, release) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(picture);
        return canvas;
    }
    return picture;
}

} // namespace kit::host
