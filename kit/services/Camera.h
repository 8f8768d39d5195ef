#pragma once
// kit::Camera: the device's camera as the app sees it. A Linux machine has no camera the kit
// drives by itself: who takes the pictures is installed from outside, and without one the device
// has no camera.
//  - A source gives a frame at once, whenever asked (a test's fake).
//  - A taker gives a picture when asked, later: the pictures a desktop user holds up to the app, a
//    picture file chosen through the photo picker (the window's file chooser; pictureFiles), or
//    the machine's webcam where one opens (webcamOrPictureFiles). It answers no picture when the
//    person cancels, or gives a file that is none (then with why).
// capture asks either for one picture; scanCodes looks for a QR code in what the camera gives
// until one is read.
// Main thread only.

#include "kit/graphics/Image.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kit {

class Camera {
public:
    // One frame, or null when the source could not take one.
    using Source = std::function<ImagePtr()>;
    using Answer = std::function<void(const ImagePtr& picture)>;
    // What a taker answers for one ask: the picture; or none, because the person cancelled (no
    // refusal) or gave something that is no picture the app takes (refusal: why, in the words
    // shown to them; empty when the chooser has told them already).
    struct Shot {
        ImagePtr picture;
        std::optional<std::string> refusal;
        // A frame of a camera running now, rather than a picture chosen: the camera's view.
        bool live = false;
    };
    using Reply = std::function<void(const Shot& shot)>;
    // Asked for one picture; replies once, now or later.
    using Taker = std::function<void(Reply reply)>;
    using Refused = std::function<void(const std::string& why)>;

    // Why a picture the person chose gave no code (a running camera's frames say nothing).
    static constexpr const char* kNoCodeMessage = "图片中没有找到二维码，请换一张图片";

    static Camera& shared();
    // No camera again (tests).
    static void reset();

    bool isAvailable() const { return static_cast<bool>(source_) || static_cast<bool>(taker_); }
    // Whether frames come at once (a source), so that a screen may look at them as they come.
    bool givesFrames() const { return static_cast<bool>(source_); }
    // Whether the pictures are files the person chooses (no camera takes them), so that a screen
    // may say how to give one.
    bool choosesPictures() const { return choosesPictures_ && static_cast<bool>(taker_); }
    void setSource(Source source) {
        source_ = std::move(source);
        taker_ = nullptr;
        choosesPictures_ = false;
    }
    // `choosesPictures`: the taker's pictures are files the person chooses (pictureFiles).
    void setTaker(Taker taker, bool choosesPictures = false) {
        taker_ = std::move(taker);
        source_ = nullptr;
        choosesPictures_ = choosesPictures;
    }
    // A frame from the source; null without one (a taker's pictures come through capture).
    ImagePtr takePicture() const;
    // One picture from whichever is installed, to the answer on a later turn of the main run loop;
    // null without a camera or when none came. A picture the person gave that is none tells
    // `refused` why (when it has words the person has not seen yet) before the answer.
    void capture(Answer answer, Refused refused = nullptr);

    // One shot from the taker (a source's frame: live; nothing without a camera), replied once on
    // a later turn of the main run loop.
    void takeShot(Reply reply);

    // What a look for codes tells its screen.
    struct Look {
        // The first code read.
        std::function<void(const std::string& code)> found;
        // Each frame of a running camera looked at: the camera's view.
        std::function<void(const ImagePtr& frame)> seen;
        // A taker gave no picture and the look is over: the person cancelled (no refusal), or
        // gave something that is no picture (the refusal, as in Shot), or chose a picture without
        // a code (kNoCodeMessage).
        std::function<void(const std::optional<std::string>& refusal)> ended;
    };
    // Looks for a QR code in what the camera gives and hands the first code read to found: a
    // source's frame every `interval` seconds; a taker's live frames one after another (the next
    // asked `interval` seconds after one without a code) until one has a code or none comes. A
    // chosen picture without a code ends the look with kNoCodeMessage. A taker's picture is
    // searched off the main loop. It stops when the handle goes.
    std::shared_ptr<void> scanCodes(double interval, Look look);
    std::shared_ptr<void> scanCodes(double interval, std::function<void(const std::string& code)> found);

    // Pictures of files chosen through the photo picker, one at a time, read off the main loop
    // after their size and header are checked (PhotoLibrary::readPictures).
    static Taker pictureFiles();
    // The machine's webcam while one opens: its frames read on a thread of their own while
    // pictures are asked for, the device closed a few seconds after the last; pictureFiles
    // otherwise.
    static Taker webcamOrPictureFiles();

private:
    Source source_;
    Taker taker_;
    bool choosesPictures_ = false;
};

} // namespace kit
