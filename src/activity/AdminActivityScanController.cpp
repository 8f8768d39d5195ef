#include "activity/AdminActivityScanController.h"

#include "CoreLib/ViewController+HUD.h"
#include "activity/ActivityLists.h"
#include "kit/foundation/Json.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Timer.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/graphics/Image.h"
#include "kit/graphics/QR.h"
#include "kit/services/Camera.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "net/Object+HttpWithSession.h"
#include "net/WebTools.h"
#include "widgets/MyMBProgressHUD.h"

namespace pellak {

namespace {

// A sign-in code is a small JSON object; anything longer is not one.
constexpr std::size_t kScanLongestCode = 4096;

// The code's scanField as it may be sent: text, or a whole number; nothing for anything else.
std::optional<kit::Value> scanCodeField(const kit::Value& code, const char* key) {
    const kit::Value value = code[key];
    if (value.isText() && !value.text()->empty()) {
        return value;
    }
    if (value.isInteger()) {
        return value;
    }
    return std::nullopt;
}

} // namespace

void AdminActivityScanController::viewDidLoad() {
    BSViewController::viewDidLoad();
    view()->setBackgroundColor(kit::Color::whiteColor());
    const auto bounds = kit::Screen::main().bounds();
    const double width = bounds.width();
    const double height = bounds.height();
    hasCamera_ = kit::Camera::shared().isAvailable();
    if (hasCamera_) {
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
        view()->addSubview(box);
        scanLine = kit::create<kit::ImageView>(kit::Rect(70, top, side, 2));
        scanLine->setImage(kit::Image::named("扫描线.png"));
        scanLine->tag = 998;
        view()->addSubview(scanLine);
    }
    hintLabel = kit::create<kit::Label>(kit::Rect(width / 2 - 129.6, 370, 260, 20));
    hintLabel->setText(std::string("将二维码放入框内，即可自动扫描"));
    view()->addSubview(hintLabel);
    if (hasCamera_) {
        startScanning();
    }
}

void AdminActivityScanController::viewWillAppear(bool animated) {
    BSViewController::viewWillAppear(animated);
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(false, false);
    }
}

void AdminActivityScanController::viewWillDisappear(bool animated) {
    BSViewController::viewWillDisappear(animated);
    stopScanning();
}

void AdminActivityScanController::startScanning() {
    if (!hasCamera_) {
        return;
    }
    running_ = true;
    if (scanLine) {
        scanLine->setHidden(false);
    }
    std::weak_ptr<AdminActivityScanController> weak = sharedAs<AdminActivityScanController>();
    // Frames as they come, or pictures one at a time (a picture of a code chosen on the desktop).
    scan_ = kit::Camera::shared().scanCodes(kFrameInterval, [weak](const std::string& code) {
        if (auto me = weak.lock(); me && me->running_) {
            me->didReadCode(code);
        }
    });
}

void AdminActivityScanController::stopScanning() {
    running_ = false;
    if (scanLine) {
        scanLine->setHidden(true);
    }
    scan_.reset();
}

void AdminActivityScanController::finish(const std::optional<std::string>& toast) {
    if (toast) {
        HUD::showToast(sharedAs<kit::ViewController>(), *toast);
    }
    MyMBProgressHUD::hidden();
    startScanning();
}

void AdminActivityScanController::didReadCode(const std::string& text) {
    if (!running_ && hasCamera_) {
        return;
    }
    MyMBProgressHUD::show(std::string("请等待"));
    stopScanning();
    const kit::Value code = text.size() <= kScanLongestCode ? kit::json::parse(text) : kit::Value();
    const auto qrcodeId = scanCodeField(code, "qrcodeId");
    const auto userId = scanCodeField(code, "userId");
    const auto activityId = scanCodeField(code, "activityId");
    const auto school = kit::UserDefaults::standard().stringForKey("userSchoolId");
    const auto self = kit::UserDefaults::standard().stringForKey("userIdNumber");
    // A code of another activity is refused here: the organiser scans for this one.
    if (!code.isDictionary() || !qrcodeId || !userId || !activityId || !school || !self ||
        activityId->stringValue() != activity_id) {
        finish(std::string(kInvalid));
        return;
    }
    kit::Dictionary params;
    params.set("schoolId", kit::Value(*school));
    params.set("qrcodeId", *qrcodeId);
    params.set("userId", *userId);
    params.set("activityId", *activityId);
    params.set("selected", kit::Value(4));
    params.set("push", kit::Value(4));
    // The organiser acting is the signed-in user.
    params.set("selfId", kit::Value(*self));
    auto me = sharedAs<AdminActivityScanController>();
    WebTools::webTools_GetRequest(
        HttpWithSession::routeServer() + ActivityRoutes::kSignIn, kit::Value(params.mutableCopy()),
        [me](const kit::Value& reply) {
            const bool refused =
                !reply.isDictionary() || !reply["error"] || reply["error"].integerValue() != 0;
            const std::int64_t status = reply["data"]["status"].integerValue();
            if (!refused && status == 1) {
                MyMBProgressHUD::hidden();
                HUD::showToast(me, std::string(kDone));
                kit::NotificationCenter::defaultCenter().post(kRefreshNotify);
                if (auto navigation = me->navigationController()) {
                    navigation->popViewController(true);
                }
                return;
            }
            if (!refused && status == 2) {
                me->finish(std::string(kAlready));
                return;
            }
            // Every other answer says why when the server did.
            const kit::Value message =
                reply["data"]["msg"].isText() ? reply["data"]["msg"] : reply["message"];
            me->finish(message.isText() && !message.text()->empty()
                           ? std::string(kFailed) + "：" + *message.text()
                           : std::string(kFailed));
        },
        [me](const kit::Error&) { me->finish(std::string(kFailed)); });
}

} // namespace pellak
