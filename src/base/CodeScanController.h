#pragma once
// The camera screens that read one code and act on it (the organiser's sign-in scanner, the
// student's scan to apply): the camera's picture behind a darkened mask with a square window, a
// line sweeping the window (down in 2 seconds, over and over) while the camera runs, and the hint
// under it. The first code seen stops the camera under the wait box "请等待"; the screen decides
// what the code means (codeRead), then either scans again (resume: once its message has been
// shown) or closes. A camera that gives pictures one at a time (a picture file chosen on the
// desktop) stops when the person gives none: a tap on the window asks again; one that is no
// picture, or a picture without a code, says why, and the next is asked once that has been read.
// Where the pictures are files the person chooses (no camera on the desktop), a line under the hint
// says how to give one, and after a cancel that a tap on the window asks again. Covered by another
// screen the camera stops, and runs again when the screen shows again. Without a camera the screen
// shows the hint on white and nothing else.

#include "base/BSViewController.h"
#include "kit/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>

namespace kit {
class ImageView;
class Label;
} // namespace kit

namespace pellak {

class CodeScanController : public BSViewController {
public:
    // How often a running scanner looks at the camera's picture (or asks for the next), in seconds.
    static constexpr double kFrameInterval = 0.5;
    static constexpr const char* kInvalid = "无效二维码，请重试";
    static constexpr const char* kWaiting = "请等待";
    // The line under the hint where pictures are chosen from files: while the chooser is asked,
    // and once the person cancelled it.
    static constexpr const char* kChooseHint = "未找到摄像头：请在弹出的窗口中选择二维码图片";
    static constexpr const char* kTapToChoose = "已取消选择，点击扫描框可重新选择图片";
    // A code worth reading is a small JSON object; anything longer is not one.
    static constexpr std::size_t kLongestCode = 4096;
    // The scan line's sweep, in seconds, and its key among the line's animations.
    static constexpr double kSweepDuration = 2.0;
    static constexpr const char* kLineAnimation = "LineAnimation";
    // How long after the last message has gone the camera is asked again, in seconds.
    static constexpr double kAfterMessages = 0.05;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    // A tap on the window while the camera waits for the person asks it again.
    void frameTapped();

    bool isRunning() const { return running_; }
    // The text of a code the camera read.
    void didReadCode(const std::string& text);

    // The JSON object a code's text holds; null for anything else.
    static kit::Value codeObject(const std::string& text);
    // A field of a code as it may be sent on: a non-empty text or a whole number, unchanged.
    static std::optional<kit::Value> codeField(const kit::Value& code, const char* key);

    std::shared_ptr<kit::Label> hintLabel;
    // How to give a picture (null where a camera takes them).
    std::shared_ptr<kit::Label> chooseLabel;
    std::shared_ptr<kit::ImageView> scanLine;
    // The window the code is held in, and the camera's picture behind everything.
    std::shared_ptr<kit::ImageView> scanFrame;
    std::shared_ptr<kit::ImageView> preview;

protected:
    // What the screen does with the code read; the camera is stopped and the wait box shown.
    virtual void codeRead(const std::string& text) = 0;
    // Hides the wait box, says `toast` when given, and scans again.
    void resume(const std::optional<std::string>& toast);

private:
    void startScanning();
    void stopScanning();
    // Starts scanning once the messages posted so far have been shown, unless the screen is
    // covered or busy by then.
    void startScanningAfterMessages();
    void scanEnded(const std::optional<std::string>& refusal);
    void addAnimation();
    void removeAnimation();

    bool hasCamera_ = false;
    // Between disappearing and appearing again.
    bool covered_ = false;
    // Bumped whenever scanning starts or stops: a start put off for a message is dropped then.
    unsigned long generation_ = 0;
    bool running_ = false;
    // A code is being handled: no other is read until the screen resumes.
    bool busy_ = false;
    // The camera's look for a code while scanning.
    std::shared_ptr<void> scan_;
};

} // namespace pellak
