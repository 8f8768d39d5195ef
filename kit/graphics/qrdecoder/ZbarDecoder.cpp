// pellak-qrdecoder.so: QR codes read with zbar, loaded by kit/graphics/QR.cpp the first time a
// picture is read (kit/graphics/QRDecoderModule.h).

#include "kit/graphics/QRDecoderModule.h"

#include <zbar.h>

#include <memory>

namespace {

// zbar's C interface sits in namespace zbar when compiled as C++.
using namespace zbar;

struct ScannerDeleter {
    void operator()(zbar_image_scanner_t* scanner) const { zbar_image_scanner_destroy(scanner); }
};
struct ImageDeleter {
    void operator()(zbar_image_t* image) const { zbar_image_destroy(image); }
};

bool scan(const unsigned char* grey, unsigned width, unsigned height, kit::qr::FoundCode found,
          void* context) {
    if (!grey || !found || width == 0 || height == 0) {
        return false;
    }
    std::unique_ptr<zbar_image_scanner_t, ScannerDeleter> scanner(zbar_image_scanner_create());
    std::unique_ptr<zbar_image_t, ImageDeleter> image(zbar_image_create());
    if (!scanner || !image) {
        return false;
    }
    // QR codes only; every other reader of the library stays off (one of them leaks on every
    // scan).
    zbar_image_scanner_set_config(scanner.get(), ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
    zbar_image_scanner_set_config(scanner.get(), ZBAR_QRCODE, ZBAR_CFG_ENABLE, 1);
    zbar_image_set_format(image.get(), zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(image.get(), width, height);
    // The library only reads the pixels; no cleanup of them is asked for.
    zbar_image_set_data(image.get(), grey, static_cast<unsigned long>(width) * height, nullptr);
    const int codes = zbar_scan_image(scanner.get(), image.get());
    if (codes < 0) {
        return false;
    }
    for (const zbar_symbol_t* symbol = zbar_image_first_symbol(image.get()); symbol;
         symbol = zbar_symbol_next(symbol)) {
        found(context, zbar_get_symbol_name(zbar_symbol_get_type(symbol)), zbar_symbol_get_data(symbol),
              zbar_symbol_get_data_length(symbol));
    }
    return true;
}

// A camera read through the library's video input: frames converted to grey bytes.
struct Camera {
    zbar_video_t* video = nullptr;
    zbar_image_t* frame = nullptr;
};

void* openCamera(const char* device) {
    if (!device) {
        return nullptr;
    }
    zbar_video_t* video = zbar_video_create();
    if (!video) {
        return nullptr;
    }
    // The library says why a device does not open on the standard error: a machine without a
    // camera is no error.
    zbar_set_verbosity(-1);
    if (zbar_video_open(video, device) != 0 || zbar_negotiate_format(video, nullptr) != 0 ||
        zbar_video_enable(video, 1) != 0) {
        zbar_video_destroy(video);
        return nullptr;
    }
    return new Camera{video, nullptr};
}

bool nextFrame(void* handle, kit::qr::CameraFrame* out) {
    auto* camera = static_cast<Camera*>(handle);
    if (!camera || !out) {
        return false;
    }
    if (camera->frame) {
        zbar_image_destroy(camera->frame);
        camera->frame = nullptr;
    }
    zbar_image_t* image = zbar_video_next_image(camera->video);
    if (!image) {
        return false;
    }
    camera->frame = zbar_image_convert(image, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_destroy(image);
    if (!camera->frame) {
        return false;
    }
    out->grey = static_cast<const unsigned char*>(zbar_image_get_data(camera->frame));
    out->width = zbar_image_get_width(camera->frame);
    out->height = zbar_image_get_height(camera->frame);
    return out->grey && out->width > 0 && out->height > 0 &&
           zbar_image_get_data_length(camera->frame) >= static_cast<unsigned long>(out->width) * out->height;
}

void closeCamera(void* handle) {
    auto* camera = static_cast<Camera*>(handle);
    if (!camera) {
        return;
    }
    if (camera->frame) {
        zbar_image_destroy(camera->frame);
    }
    zbar_video_enable(camera->video, 0);
    zbar_video_destroy(camera->video);
    delete camera;
}

constexpr kit::qr::DecoderModule kModule{scan, openCamera, nextFrame, closeCamera};

} // namespace

extern "C" __attribute__((visibility("default"))) const kit::qr::DecoderModule*
pellak_qr_decoder_open(int version) {
    return version == kit::qr::kDecoderModuleVersion ? &kModule : nullptr;
}
