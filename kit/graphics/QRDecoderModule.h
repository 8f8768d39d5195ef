#pragma once
// The QR decoder's module and kit/graphics/QR.cpp: what each gives the other.
//
// The decoding library (zbar) and what it pulls in (the camera and desktop-bus libraries among
// them) are not linked by the app. They load with the module (kDecoderModuleFile, built from
// kit/graphics/qrdecoder/) the first time a picture is read, so a launch never waits for them.
// QR.cpp finds the module beside the running executable, never through an environment path, and
// opens it with dlopen. The interface is plain C: the module is handed grey pixels and hands back
// each code's type and bytes. Both sides are built together; the version guards against a stale
// module left beside a newer executable.

namespace kit::qr {

// The module's file name, beside the executable.
inline constexpr const char* kDecoderModuleFile = "pellak-qrdecoder.so";
// The function the module exports (extern "C"), of type DecoderModuleEntry.
inline constexpr const char* kDecoderModuleEntry = "pellak_qr_decoder_open";
// Changes whenever DecoderModule changes.
inline constexpr int kDecoderModuleVersion = 2;

// Called for each code found, in the library's order: its type's name and its bytes (not
// NUL-terminated; length of them).
using FoundCode = void (*)(void* context, const char* type, const char* bytes, unsigned length);

// A frame of a video camera as grey bytes, a row after another; the module's until the next frame.
struct CameraFrame {
    const unsigned char* grey;
    unsigned width;
    unsigned height;
};

struct DecoderModule {
    // Reads every QR code in a grey picture of width x height bytes, a row after another; other
    // kinds of codes are not read. False when the library could not read the picture.
    bool (*scan)(const unsigned char* grey, unsigned width, unsigned height, FoundCode found, void* context);
    // The video camera at the device path, opened and capturing; null when it cannot be.
    void* (*openCamera)(const char* device);
    // Waits for the camera's next frame; false once it gives no more.
    bool (*nextFrame)(void* camera, CameraFrame* frame);
    void (*closeCamera)(void* camera);
};

// The module's entry: null when the version is not its own.
using DecoderModuleEntry = const DecoderModule* (*)(int version);

} // namespace kit::qr
