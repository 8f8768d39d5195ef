#include "org/OrgMoreScanController.h"

#include "CoreLib/ViewController+HUD.h"
#include "kit/foundation/Format.h"
#include "kit/foundation/Json.h"
#include "kit/foundation/Timer.h"
#include "kit/graphics/Image.h"
#include "kit/graphics/QR.h"
#include "kit/services/Camera.h"
#include "kit/ui/AlertController.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "org/OrgCommon.h"
#include "widgets/MyMBProgressHUD.h"

namespace pellak {

std::optional<kit::Value> OrgMoreScanController::clubIdOfCode(const std::string& text) {
    if (text.size() > kLongestCode) {
        return std::nullopt;
    }
    const kit::Value code = kit::json::parse(text);
    if (!code.isDictionary()) {
        return std::nullopt;
    }
    const kit::Value id = code["id"];
    if (id.isText() && !id.text()->empty()) {
        return id;
    }
    if (id.isInteger()) {
        return id;
    }
    return std::nullopt;
}

void OrgMoreScanController::viewDidLoad() {
    BSViewController::viewDidLoad();
    hidesBottomBarWhenPushed = true;
    // Titled, so the bar says where the person is.
    setTitle(std::string("扫一扫"));
    view()->setBackgroundColor(kit::Color::whiteColor());
    const double width = orgScreenWidth();
    const double height = orgScreenHeight();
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
        box->contentMode = kit::ContentMode::ScaleAspectFit;
        view()->addSubview(box);
        scanLine = kit::create<kit::ImageView>(kit::Rect(70, top, side, 2));
        scanLine->setImage(kit::Image::named("扫描线.png"));
        scanLine->tag = 998;
        view()->addSubview(scanLine);
    }
    hintLabel = kit::create<kit::Label>(kit::Rect(width / 2 - 129.6, 370, 260, 20));
    hintLabel->setText(std::string("将二维码放入框内，即可自动扫描"));
    view()->addSubview(hintLabel);
    startScanning();
}

void OrgMoreScanController::viewWillAppear(bool animated) {
    BSViewController::viewWillAppear(animated);
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(false, false);
        navigation->navigationBar()->setBarTintColor(orgGradient(navigation->navigationBar()->bounds()));
    }
}

void OrgMoreScanController::viewWillDisappear(bool animated) {
    BSViewController::viewWillDisappear(animated);
    stopScanning();
}

void OrgMoreScanController::startScanning() {
    if (!hasCamera_) {
        return;
    }
    running_ = true;
    if (scanLine) {
        scanLine->setHidden(false);
    }
    std::weak_ptr<OrgMoreScanController> weak = sharedAs<OrgMoreScanController>();
    // Frames as they come, or pictures one at a time (a picture of a code chosen on the desktop).
    scan_ = kit::Camera::shared().scanCodes(kFrameInterval, [weak](const std::string& code) {
        if (auto me = weak.lock(); me && me->running_ && !me->busy_) {
            me->didReadCode(code);
        }
    });
}

void OrgMoreScanController::stopScanning() {
    running_ = false;
    if (scanLine) {
        scanLine->setHidden(true);
    }
    scan_.reset();
}

void OrgMoreScanController::resume(const std::optional<std::string>& toast) {
    busy_ = false;
    MyMBProgressHUD::hidden();
    if (toast) {
        HUD::showToast(sharedAs<kit::ViewController>(), *toast);
    }
    startScanning();
}

void OrgMoreScanController::didReadCode(const std::string& text) {
    if (busy_) {
        return;
    }
    busy_ = true;
    MyMBProgressHUD::show(std::string("请等待"));
    stopScanning();
    const auto clubId = clubIdOfCode(text);
    if (!clubId || !orgStored("userIdNumber") || !orgStored("userSchoolId")) {
        resume(std::string(kInvalid));
        return;
    }
    // The club is looked up first, so the student sees which club the code names.
    kit::Dictionary params;
    params.set("clubId", kit::Value(clubId->stringValue()));
    orgSetStored(params, "userId", "userIdNumber");
    orgSetStored(params, "level", "userLevel");
    auto me = sharedAs<OrgMoreScanController>();
    const kit::Value id = *clubId;
    orgGet(
        OrgRoutes::kClubContent, params,
        [me, id](const kit::Value& reply) {
            const kit::Value name = reply["data"]["name"];
            if (orgErrorOf(reply) != 0 || !name.isText() || name.text()->empty()) {
                me->resume(std::string(kInvalid));
                return;
            }
            MyMBProgressHUD::hidden();
            me->confirmApplication(id, *name.text());
        },
        [me](const kit::Error&) { me->resume(std::string(kOrgApplyFailed)); });
}

void OrgMoreScanController::confirmApplication(const kit::Value& clubId, const std::string& clubName) {
    auto alert = kit::AlertController::alertController(
        std::string("温馨提示"), kit::format("确定申请加入“%@”吗？", kit::Value(clubName)),
        kit::AlertControllerStyle::Alert);
    std::weak_ptr<OrgMoreScanController> weak = sharedAs<OrgMoreScanController>();
    alert->addAction(kit::AlertAction::actionWithTitle(std::string("取消"), kit::AlertActionStyle::Cancel,
                                                       [weak](kit::AlertAction&) {
                                                           if (auto me = weak.lock()) {
                                                               me->resume(std::nullopt);
                                                           }
                                                       }));
    alert->addAction(kit::AlertAction::actionWithTitle(std::string("确认"), kit::AlertActionStyle::Default,
                                                       [weak, clubId](kit::AlertAction&) {
                                                           if (auto me = weak.lock()) {
                                                               me->sendApplication(clubId);
                                                           }
                                                       }));
    presentViewController(alert, true);
}

void OrgMoreScanController::sendApplication(const kit::Value& clubId) {
    MyMBProgressHUD::show(std::string("请等待"));
    kit::Dictionary params;
    params.set("clubId", clubId);
    orgSetStored(params, "userId", "userIdNumber");
    orgSetStored(params, "schoolId", "userSchoolId");
    auto me = sharedAs<OrgMoreScanController>();
    orgGet(
        OrgRoutes::kClubApply, params,
        [me](const kit::Value& reply) {
            HUD::showToast(
                me, orgMessageOf(reply).value_or(orgErrorOf(reply) == 0 ? "申请成功" : kOrgApplyFailed));
            me->busy_ = false;
            MyMBProgressHUD::hidden();
            if (auto navigation = me->navigationController()) {
                navigation->popViewController(true);
            }
        },
        [me](const kit::Error&) { me->resume(std::string(kOrgApplyFailed)); });
}

} // namespace pellak
