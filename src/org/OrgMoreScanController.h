#pragma once
// Scanning a club's code to apply: the camera behind a darkened mask with a square window and a
// sweeping line. A code is a JSON object whose "id" (text or a whole number) names the club; the
// club is looked up and shown, and the application goes out only once the student confirms.

#include "base/BSViewController.h"

#include <memory>
#include <optional>
#include <string>

namespace kit {
class ImageView;
class Label;
class Timer;
} // namespace kit

namespace pellak {

class OrgMoreScanController : public BSViewController {
public:
    static constexpr double kFrameInterval = 0.5;
    static constexpr const char* kInvalid = "无效二维码，请重试";
    // Codes longer than this are not a club's code.
    static constexpr std::size_t kLongestCode = 4096;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    std::shared_ptr<kit::Label> hintLabel;
    std::shared_ptr<kit::ImageView> scanLine;
    bool isRunning() const { return running_; }

    // The text of a recognised code.
    void didReadCode(const std::string& text);
    // The club id of a code: its "id" as text, when it is a non-empty text or a whole number.
    static std::optional<kit::Value> clubIdOfCode(const std::string& text);

private:
    void startScanning();
    void stopScanning();
    void resume(const std::optional<std::string>& toast);
    void confirmApplication(const kit::Value& clubId, const std::string& clubName);
    void sendApplication(const kit::Value& clubId);

    bool hasCamera_ = false;
    bool running_ = false;
    bool busy_ = false;
    // The camera's look for a code while scanning.
    std::shared_ptr<void> scan_;
};

} // namespace pellak
