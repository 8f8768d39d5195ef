/*
 * Draws text as QR pictures, and reads codes back out of pictures and camera frames. Both
 * generators share one encoding step and paint dark modules over a white buffer: one gives each
 * module a whole number of pixels, the other maps every pixel back to a module. Reading goes
 * through a table of functions that decoder() loads on first use and keeps for the process;
 * scanning and the camera both ask it for that table and give an empty or null answer without it.
 */
#include "kit/graphics/QR.h"

#include "kit/foundation/Bundle.h"

#include "kit/graphics/QRDecoderModule.h"
#include "kit/graphics/internal/ImageSupport.h"

#include <dlfcn.h>
#include <qrencode.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

namespace kit::qr {

namespace {

// Medium leaves the switch instead of returning, so a value outside the enumeration also ends at
// level M.
QRecLevel level(ErrorCorrection ec) {
    switch (ec) {
    case ErrorCorrection::Low:
        return QR_ECLEVEL_L;
    case ErrorCorrection::Quartile:
        return QR_ECLEVEL_Q;
    case ErrorCorrection::High:
        return QR_ECLEVEL_H;
    case ErrorCorrection::Medium:
        break;
    }
    return QR_ECLEVEL_M;
}

struct QRcodeDeleter {
    void operator()(QRcode* code) const { QRcode_free(code); }
};
using Code = std::unique_ptr<QRcode, QRcodeDeleter>;

// Null also when the library refuses the text: the size check keeps the cast to int in range, but
// a text that passes it may still be too long for the level, so both generators test the result.
// Version 0 lets the library pick the smallest code that holds the data.
Code encode(const std::string& text, ErrorCorrection ec) {
    if (text.empty() || text.size() > 7089) {
        return nullptr;
    }
    // Bytes as they are (8-bit mode), so any UTF-8 text reads back unchanged.
    return Code(QRcode_encodeData(static_cast<int>(text.size()),
                                  reinterpret_cast<const unsigned char*>(text.data()), 0, level(ec)));
}

// The library stores one byte per module, row by row; only the lowest bit is the colour, the
// others describe the module's role. Nothing is checked here, so x and y must lie within the code.
bool dark(const QRcode& code, int x, int y) {
    return (code.data[y * code.width + x] & 1) != 0;
}

constexpr std::uint32_t black = 0xFF000000u;
constexpr std::uint32_t white = 0xFFFFFFFFu;

} // namespace

ImagePtr generate(const std::string& text, int moduleSize, ErrorCorrection ec, int margin) {
    if (moduleSize < 1 || margin < 0 || margin > 100) {
        return nullptr;
    }
    Code code = encode(text, ec);
    if (!code) {
        return nullptr;
    }
    // Worked out in long long and checked before narrowing to int, so a huge moduleSize cannot
    // wrap around. A code 21 modules wide with margin 1 and moduleSize 10 gives 23 modules and a
    // side of 230 pixels.
    long long modules = code->width + 2LL * margin;
    long long side = modules * moduleSize;
    if (!imagesupport::validDimensions(side, side)) {
        return nullptr;
    }
    int n = static_cast<int>(side);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), white);
    for (int my = 0; my < code->width; ++my) {
        for (int mx = 0; mx < code->width; ++mx) {
            if (!dark(*code, mx, my)) {
                continue;
            }
            // Fills the module's square; with margin 1 and moduleSize 10, module (0, 0) covers
            // rows and columns 10 to 19. The quiet zone is simply what stays white.
            for (int dy = 0; dy < moduleSize; ++dy) {
                std::size_t row =
                    static_cast<std::size_t>((my + margin) * moduleSize + dy) * static_cast<std::size_t>(n);
                for (int dx = 0; dx < moduleSize; ++dx) {
                    pixels[row + static_cast<std::size_t>((mx + margin) * moduleSize + dx)] = black;
                }
            }
        }
    }
    return Image::fromPixels(n, n, std::move(pixels));
}

ImagePtr generateWithSide(const std::string& text, int sidePixels, ErrorCorrection ec, int margin) {
    if (margin < 0 || margin > 100 || !imagesupport::validDimensions(sidePixels, sidePixels)) {
        return nullptr;
    }
    Code code = encode(text, ec);
    if (!code) {
        return nullptr;
    }
    int modules = code->width + 2 * margin;
    // With less than a pixel per module the mapping below would skip whole rows and columns of the
    // code.
    if (sidePixels < modules) {
        return nullptr;
    }
    int n = sidePixels;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), white);
    for (int y = 0; y < n; ++y) {
        // Rounds down to a module counted from the quiet zone's edge, then shifts by the margin.
        // For 23 modules on 100 pixels with margin 1, pixel 4 gives -1 (quiet zone) and pixel 5
        // gives module 0; modules come out 4 or 5 pixels wide.
        int my = static_cast<int>(static_cast<long long>(y) * modules / n) - margin;
        for (int x = 0; x < n; ++x) {
            int mx = static_cast<int>(static_cast<long long>(x) * modules / n) - margin;
            // The range tests must come before dark(), because quiet zone pixels give indexes
            // outside the code.
            if (mx >= 0 && my >= 0 && mx < code->width && my < code->width && dark(*code, mx, my)) {
                pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(n) +
                       static_cast<std::size_t>(x)] = black;
            }
        }
    }
    return Image::fromPixels(n, n, std::move(pixels));
}

namespace {

// Opens the module the first time a picture is read; null (said once, on the standard error)
// when it is not there or does not load, and no code is read then.
const DecoderModule* decoder() {
    // A static's initialiser runs once even when threads race for it, and a failure is kept too:
    // there is no second try. On success the handle stays open, since the table lives in the
    // module.
    static const DecoderModule* const module = [] {
        const auto path = Bundle::besideExecutable(kDecoderModuleFile);
        std::string problem;
        const DecoderModule* opened = nullptr;
        if (path.empty()) {
            problem = "the executable's folder is unknown";
        } else if (void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            auto entry = reinterpret_cast<DecoderModuleEntry>(dlsym(handle, kDecoderModuleEntry));
            opened = entry ? entry(kDecoderModuleVersion) : nullptr;
            if (!opened) {
                problem = entry ? "it is of another version than the app" : "it has no entry point";
                dlclose(handle);
            }
        } else {
            const char* why = dlerror();
            problem = why ? why : "it could not be loaded";
        }
        if (!opened) {
            std::fprintf(stderr, "QR codes: the decoder %s is not available (%s); no code is read\n",
                         path.empty() ? kDecoderModuleFile : path.c_str(), problem.c_str());
        }
        return opened;
    }();
    return module;
}

// The context is the vector scan() passes along. Type and bytes are copied, so a symbol does not
// depend on the module's memory afterwards.
void addSymbol(void* context, const char* type, const char* bytes, unsigned length) {
    Symbol symbol;
    symbol.type = type ? type : "";
    if (bytes) {
        symbol.text.assign(bytes, length);
    }
    static_cast<std::vector<Symbol>*>(context)->push_back(std::move(symbol));
}

} // namespace

std::vector<Symbol> scan(const Image& image) {
    std::vector<Symbol> out;
    try {
        const int w = image.pixelWidth(), h = image.pixelHeight();
        // Tested before decoder(), so an empty picture does not load the module.
        if (w <= 0 || h <= 0) {
            return out;
        }
        const DecoderModule* module = decoder();
        if (!module) {
            return out;
        }
        const auto& px = image.pixels();
        // Grey levels over a white page: premultiplied colour plus the uncovered white.
        std::vector<unsigned char> grey(px.size());
        for (std::size_t i = 0; i < px.size(); ++i) {
            std::uint32_t p = px[i];
            unsigned a = p >> 24;
            // Half-transparent black, 0x80000000, has alpha 128 and gives 0 + 255 - 128 = 127 in
            // each channel; a fully transparent pixel gives 255. The weights add up to 1000, and
            // the 500 rounds to the nearest level.
            unsigned r = ((p >> 16) & 0xFF) + 255 - a, g = ((p >> 8) & 0xFF) + 255 - a,
                     b = (p & 0xFF) + 255 - a;
            grey[i] = static_cast<unsigned char>(std::min(255u, (r * 299 + g * 587 + b * 114 + 500) / 1000));
        }
        // Symbols may have been added before the failure; a partial result is dropped.
        if (!module->scan(grey.data(), static_cast<unsigned>(w), static_cast<unsigned>(h), addSymbol, &out)) {
            out.clear();
        }
    } catch (...) {
        out.clear();
    }
    return out;
}

// One text for each symbol, in the same order; repeated codes are not merged.
std::vector<std::string> read(const Image& image) {
    std::vector<std::string> texts;
    for (Symbol& s : scan(image)) {
        texts.push_back(std::move(s.text));
    }
    return texts;
}

namespace {

constexpr int kVideoDevices = 10;

std::string videoDevice(int index) {
    return "/dev/video" + std::to_string(index);
}

} // namespace

// The error_code form of exists() does not throw: a path that cannot be examined counts as absent.
bool VideoCamera::present() {
    for (int i = 0; i < kVideoDevices; ++i) {
        std::error_code error;
        if (std::filesystem::exists(videoDevice(i), error)) {
            return true;
        }
    }
    return false;
}

// Looks for a device first, so a machine without one does not load the module. Gaps in the
// numbering and devices that do not open are passed over.
std::unique_ptr<VideoCamera> VideoCamera::open() {
    if (!present()) {
        return nullptr;
    }
    const DecoderModule* module = decoder();
    if (!module || !module->openCamera) {
        return nullptr;
    }
    for (int i = 0; i < kVideoDevices; ++i) {
        std::error_code error;
        const std::string device = videoDevice(i);
        if (!std::filesystem::exists(device, error)) {
            continue;
        }
        if (void* handle = module->openCamera(device.c_str())) {
            // The constructor is private, so make_unique cannot be used. The object now owns the
            // handle and closes it in its destructor.
            return std::unique_ptr<VideoCamera>(new VideoCamera(handle));
        }
    }
    return nullptr;
}

VideoCamera::~VideoCamera() {
    if (const DecoderModule* module = decoder(); module && handle_) {
        module->closeCamera(handle_);
    }
}

ImagePtr VideoCamera::nextFrame() {
    const DecoderModule* module = decoder();
    CameraFrame frame{};
    if (!module || !handle_ || !module->nextFrame(handle_, &frame)) {
        return nullptr;
    }
    // Compared as unsigned, before the buffer is sized and the casts to int.
    if (frame.width > static_cast<unsigned>(Image::maxDimension) ||
        frame.height > static_cast<unsigned>(Image::maxDimension)) {
        return nullptr;
    }
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(frame.width) * frame.height);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // The grey bytes are the module's until the next frame, so they are copied out here; level
        // 0x40 becomes 0xFF404040.
        const std::uint32_t g = frame.grey[i];
        pixels[i] = 0xff000000u | g << 16 | g << 8 | g;
    }
    return Image::fromPixels(static_cast<int>(frame.width), static_cast<int>(frame.height),
                             std::move(pixels));
}

} // namespace kit::qr
