#pragma once
// The organiser's QR-code sign-in scanner ("扫一扫"): the camera picture behind a dimmed frame and
// a moving scan line; the first code seen is read (a participant's sign-in code: a JSON object
// with "qrcodeId", "userId" and "activityId") and the server signs that participant in. Success
// tells the organiser's list to reload and closes the scanner; anything else says why and scans
// again. A code of another activity than the screen's, or one that is not such an object, is
// refused before anything is sent.

#include "base/BSViewController.h"

#include <memory>
#include <optional>
#include <string>

namespace kit {
class Label;
class Timer;
class ImageView;
} // namespace kit

namespace pellak {

class AdminActivityScanController : public BSViewController {
public:
    static constexpr const char* kRefreshNotify = "AdminActivityNeedRefreshData";
    static constexpr const char* kInvalid = "无效二维码，请重试";
    static constexpr const char* kFailed = "签到失败, 请重试";
    static constexpr const char* kDone = "签到成功";
    static constexpr const char* kAlready = "已经签到";
    // How often a running scanner looks at the camera's picture (or asks for the next), in seconds.
    static constexpr double kFrameInterval = 0.5;

    std::string activity_id;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    bool isRunning() const { return running_; }
    // The text of a code the camera read.
    void didReadCode(const std::string& text);

    std::shared_ptr<kit::Label> hintLabel;
    std::shared_ptr<kit::ImageView> scanLine;

private:
    void startScanning();
    void stopScanning();
    void finish(const std::optional<std::string>& toast);

    bool hasCamera_ = false;
    bool running_ = false;
    // The camera's look for a code while scanning.
    std::shared_ptr<void> scan_;
};

} // namespace pellak
