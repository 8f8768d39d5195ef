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

constexpr kit::qr::DecoderModule kModule{scan};

} // namespace

extern "C" __attribute__((visibility("default"))) const kit::qr::DecoderModule*
pellak_qr_decoder_open(int version) {
    return version == kit::qr::kDecoderModuleVersion ? &kModule : nullptr;
}
