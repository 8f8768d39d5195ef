#pragma once
// The camera screens that read one code and act on it (the organiser's sign-in scanner, the
// student's scan to apply): the camera picture behind a darkened mask with a square window, a
// line sweeping the window while the camera runs, and the hint under it. The first code seen
// stops the camera under the wait box "请等待"; the screen decides what the code means
// (codeRead), then either scans again (resume) or closes. Without a camera the screen shows the
// hint on white and nothing else.

#include "base/BSViewController.h"
#include "kit/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>

namespace kit {
class ImageView;
class Label;
class Timer;
} // namespace kit

namespace pellak {

class CodeScanController : public BSViewController {
public:
    // How often a running scanner looks at the camera picture, in seconds.
    static constexpr double kFrameInterval = 0.5;
    static constexpr const char* kInvalid = "无效二维码，请重试";
    static constexpr const char* kWaiting = "请等待";
    // A code worth reading is a small JSON object; anything longer is not one.
    static constexpr std::size_t kLongestCode = 4096;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    bool isRunning() const { return running_; }
    // The text of a code the camera read.
    void didReadCode(const std::string& text);

    // The JSON object a code's text holds; null for anything else.
    static kit::Value codeObject(const std::string& text);
    // A field of a code as it may be sent on: a non-empty text or a whole number, unchanged.
    static std::optional<kit::Value> codeField(const kit::Value& code, const char* key);

    std::shared_ptr<kit::Label> hintLabel;
    std::shared_ptr<kit::ImageView> scanLine;

protected:
    // What the screen does with the code read; the camera is stopped and the wait box shown.
    virtual void codeRead(const std::string& text) = 0;
    // Hides the wait box, says `toast` when given, and scans again.
    void resume(const std::optional<std::string>& toast);

private:
    void startScanning();
    void stopScanning();
    void lookAtFrame();

    bool hasCamera_ = false;
    bool running_ = false;
    // A code is being handled: no other is read until the screen resumes.
    bool busy_ = false;
    std::shared_ptr<kit::Timer> timer_;
};

} // namespace pellak
