#pragma once
// QR codes: made with libqrencode, read by zbar (bar codes and other symbols are not read).

#include "kit/graphics/Image.h"

#include <memory>
#include <string>
#include <vector>

namespace kit::qr {

enum class ErrorCorrection { Low, Medium, Quartile, High };

// The text's bytes as a QR code, black modules on white, opaque, scale 1. Each module is
// moduleSize x moduleSize pixels and a quiet zone of margin modules surrounds the code.
// Null for an empty text, a text too long for a QR code or a module size below 1.
ImagePtr generate(const std::string& text, int moduleSize = 1,
                  ErrorCorrection level = ErrorCorrection::Medium, int margin = 1);
// The same code drawn into exactly sidePixels x sidePixels (modules mapped by nearest pixel, so
// edges stay sharp); null when the side is smaller than the code's modules.
ImagePtr generateWithSide(const std::string& text, int sidePixels,
                          ErrorCorrection level = ErrorCorrection::Medium, int margin = 1);

struct Symbol {
    std::string type; // "QR-Code"
    std::string text;
};

// Every QR code found in the picture (transparent parts read as white), in zbar's order.
std::vector<Symbol> scan(const Image& image);
// The texts of scan().
std::vector<std::string> read(const Image& image);

// A video camera of the machine (a webcam), read through the decoder's library.
class VideoCamera {
public:
    // Whether the machine shows a camera device at all (/dev/video0 to /dev/video9).
    static bool present();
    // The first of those that opens and captures; null when none does or the decoder is missing.
    // Opening takes a moment: not on a thread that draws.
    static std::unique_ptr<VideoCamera> open();
    ~VideoCamera();
    VideoCamera(const VideoCamera&) = delete;
    VideoCamera& operator=(const VideoCamera&) = delete;

    // The next frame (grey, opaque), waiting for it; null once the camera gives no more.
    ImagePtr nextFrame();

private:
    explicit VideoCamera(void* handle) : handle_(handle) {}
    void* handle_;
};

} // namespace kit::qr
