#include "base/CodeScanController.h"

#include "CoreLib/Color+Custom.h"
#include "CoreLib/ViewController+HUD.h"
#include "kit/foundation/Json.h"
#include "kit/foundation/Timer.h"
#include "kit/graphics/Image.h"
#include "kit/graphics/QR.h"
#include "kit/services/Camera.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "widgets/GradualColorLayerTool.h"
#include "widgets/MyMBProgressHUD.h"

namespace pellak {

kit::Value CodeScanController::codeObject(const std::string& text) {
    if (text.size() > kLongestCode) {
        return kit::Value();
    }
    kit::Value code = kit::json::parse(text);
    return code.isDictionary() ? code : kit::Value();
}

std::optional<kit::Value> CodeScanController::codeField(const kit::Value& code, const char* key) {
    const kit::Value value = code[key];
    if ((value.isText() && !value.text()->empty()) || value.isInteger()) {
        return value;
    }
    return std::nullopt;
}

void CodeScanController::viewDidLoad() {
    BSViewController::viewDidLoad();
    view()->setBackgroundColor(kit::Color::whiteColor());
    const auto bounds = kit::Screen::main().bounds();
    const double width = bounds.width();
    const double height = bounds.height();
    hasCamera_ = kit::Camera::shared().isAvailable();
    if (hasCamera_) {
        // The window is a square under the top fifth; the masks darken all around it.
        const double side = width - 140;
        const double top = 0.2 * height;
        const kit::Rect shades[] = {{0, 0, 70, height},
                                    {width - 70, 0, 70, height},
                                    {70, 0, side, top},
                                    {70, top + side, side, 0.5 * height}};
        for (const auto& frame : shades) {
            auto shade = kit::create<kit::View>(frame);
            shade->setBackgroundColor(kit::Color::colorWithWhite(0, 0.5));
            view()->addSubview(shade);
        }
        auto box = kit::create<kit::ImageView>(kit::Rect(70, top, side, side));
        box->setImage(kit::Image::named("扫描框.png"));
        box->contentMode = kit::ContentMode::ScaleAspectFit;
        view()->addSubview(box);
        scanLine = kit::create<kit::ImageView>(kit::Rect(70, top, side, 2));
        scanLine->setImage(kit::Image::named("扫描线.png"));
        scanLine->tag = 998;
        view()->addSubview(scanLine);
    }
    hintLabel = kit::create<kit::Label>(kit::Rect(width / 2 - 129.6, 370, 400, 20));
    hintLabel->setText(std::string("将二维码放入框内，即可自动扫描"));
    view()->addSubview(hintLabel);
    startScanning();
}

void CodeScanController::viewWillAppear(bool animated) {
    BSViewController::viewWillAppear(animated);
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(false, false);
        auto bar = navigation->navigationBar();
        bar->setBarTintColor(
            GradualColorLayerTool::BgImageFromColors({Custom::colorWithHexString(kit::Value("#32cbbb")),
                                                      Custom::colorWithHexString(kit::Value("#42de8e"))},
                                                     bar->bounds()));
    }
}

void CodeScanController::viewWillDisappear(bool animated) {
    BSViewController::viewWillDisappear(animated);
    stopScanning();
}

void CodeScanController::startScanning() {
    if (!hasCamera_) {
        return;
    }
    running_ = true;
    if (scanLine) {
        scanLine->setHidden(false);
    }
    if (timer_) {
        timer_->invalidate();
    }
    std::weak_ptr<CodeScanController> weak = sharedAs<CodeScanController>();
    timer_ = kit::Timer::scheduledTimer(kFrameInterval, true, [weak] {
        if (auto me = weak.lock()) {
            me->lookAtFrame();
        }
    });
}

void CodeScanController::stopScanning() {
    running_ = false;
    // The line sweeps only while the camera runs.
    if (scanLine) {
        scanLine->setHidden(true);
    }
    if (timer_) {
        timer_->invalidate();
        timer_.reset();
    }
}

void CodeScanController::lookAtFrame() {
    if (!running_ || busy_) {
        return;
    }
    auto frame = kit::Camera::shared().takePicture();
    if (!frame) {
        return;
    }
    const auto codes = kit::qr::read(*frame);
    if (!codes.empty()) {
        // Only the first of several codes seen at once counts.
        didReadCode(codes.front());
    }
}

void CodeScanController::didReadCode(const std::string& text) {
    if (busy_ || (hasCamera_ && !running_)) {
        return;
    }
    busy_ = true;
    MyMBProgressHUD::show(std::string(kWaiting));
    stopScanning();
    codeRead(text);
}

void CodeScanController::resume(const std::optional<std::string>& toast) {
    busy_ = false;
    if (toast) {
        HUD::showToast(sharedAs<kit::ViewController>(), *toast);
    }
    MyMBProgressHUD::hidden();
    startScanning();
}

} // namespace pellak
