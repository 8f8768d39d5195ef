/*
 * Runs a scan as a cycle: startScanning opens the camera, a code found goes through didReadCode to
 * codeRead, and resume ends the handling and asks for the next scan. Three flags steer it:
 * running_ while a scan is open, busy_ while a code is handled, covered_ while the screen is off
 * view. generation_ grows at each start and stop, which lets a delayed restart notice that it is
 * out of date. Whoever handles a code must call resume, or busy_ blocks further scans.
 */
#include "base/CodeScanController.h"

#include "CoreLib/Color+Custom.h"
#include "CoreLib/ViewController+HUD.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Json.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/services/Camera.h"
#include "kit/ui/Animation.h"
#include "kit/ui/Gestures.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ToastCenter.h"
#include "widgets/GradualColorLayerTool.h"
#include "widgets/MyMBProgressHUD.h"

namespace pellak {

// Yields the code's JSON dictionary, or an empty Value for anything else: a text over kLongestCode
// bytes is not even parsed, and an array such as [1,2] is dropped.
kit::Value CodeScanController::codeObject(const std::string& text) {
    if (text.size() > kLongestCode) {
        return kit::Value();
    }
    kit::Value code = kit::json::parse(text);
    return code.isDictionary() ? code : kit::Value();
}

// Accepts a non-empty text or an integer and keeps its type, so 7 stays a number and "7" a text.
// The integer 0 counts as present; an empty text or a nested dictionary does not.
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
        // The camera's picture fills the view, under everything; it shows once a frame came.
        preview = kit::create<kit::ImageView>(view()->bounds());
        preview->contentMode = kit::ContentMode::ScaleAspectFill;
        preview->autoresizingMask = kit::AutoresizingFlexibleWidth | kit::AutoresizingFlexibleHeight;
        preview->setHidden(true);
        view()->addSubview(preview);
        // The window is a square under the top fifth; the masks darken all around it.
        const double side = width - 140;
        const double top = 0.2 * height;
        // On a screen of 375 by 667, side is 235 and top 133.4. The side shades cover x 0 to 70
        // and 305 to 375, the upper one ends at 133.4, and the lower one runs from 368.4 to 701.9,
        // past the screen's end.
        const kit::Rect shades[] = {{0, 0, 70, height},
                                    {width - 70, 0, 70, height},
                                    {70, 0, side, top},
                                    {70, top + side, side, 0.5 * height}};
        for (const auto& frame : shades) {
            auto shade = kit::create<kit::View>(frame);
            shade->setBackgroundColor(kit::Color::colorWithWhite(0, 0.5));
            view()->addSubview(shade);
        }
        scanFrame = kit::create<kit::ImageView>(kit::Rect(70, top, side, side));
        scanFrame->setImage(kit::Image::named("扫描框.png"));
        scanFrame->contentMode = kit::ContentMode::ScaleAspectFit;
        scanFrame->userInteractionEnabled = true;
        scanFrame->addGestureRecognizer(kit::create<kit::TapGestureRecognizer>(
            kit::weakly(sharedAs<CodeScanController>(),
                        [](CodeScanController& me, kit::GestureRecognizer&) { me.frameTapped(); })));
        view()->addSubview(scanFrame);
        scanLine = kit::create<kit::ImageView>(kit::Rect(70, top, side, 2));
        scanLine->setImage(kit::Image::named("扫描线.png"));
        scanLine->contentMode = kit::ContentMode::ScaleAspectFill;
        scanLine->tag = 998;
        scanLine->setHidden(true);
        view()->addSubview(scanLine);
    }
    hintLabel = kit::create<kit::Label>(kit::Rect(width / 2 - 129.6, 370, 400, 20));
    hintLabel->setText(std::string("将二维码放入框内，即可自动扫描"));
    view()->addSubview(hintLabel);
    // Where the camera does not choose pictures chooseLabel stays null, which is why its later
    // uses test it.
    if (hasCamera_ && kit::Camera::shared().choosesPictures()) {
        chooseLabel = kit::create<kit::Label>(kit::Rect(20, 396, width - 40, 40));
        chooseLabel->setNumberOfLines(0);
        chooseLabel->setTextAlignment(kit::TextAlignment::Center);
        chooseLabel->setFont(kit::Font::systemFont(14));
        chooseLabel->setTextColor(kit::Color::whiteColor());
        chooseLabel->setText(std::string(kChooseHint));
        view()->addSubview(chooseLabel);
    }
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
    // Shown again after another screen covered it: the camera runs again.
    if (covered_) {
        covered_ = false;
        // If a code is still being handled, busy_ makes this return at once, and resume starts the
        // camera later.
        startScanning();
    }
}

void CodeScanController::viewWillDisappear(bool animated) {
    BSViewController::viewWillDisappear(animated);
    // Keeps a tap or a delayed restart from opening the camera while the screen is away.
    covered_ = true;
    stopScanning();
}

// The way back after scanEnded was told that no picture was given, as nothing restarts by itself
// then.
void CodeScanController::frameTapped() {
    if (!running_ && !covered_) {
        startScanning();
    }
}

void CodeScanController::startScanning() {
    if (!hasCamera_ || running_ || busy_) {
        return;
    }
    running_ = true;
    // Voids a restart still waiting in startScanningAfterMessages, since the scan it was to start
    // is now open.
    ++generation_;
    addAnimation();
    if (chooseLabel) {
        chooseLabel->setText(std::string(kChooseHint));
    }
    // Frames as they come, or pictures one at a time (on the desktop, a picture of a code chosen
    // from the files); only the first of several codes seen at once counts.
    kit::Camera::Look look;
    // A code can still arrive after the scan was stopped or while another is handled; the flags
    // drop it.
    look.found =
        kit::weakly(sharedAs<CodeScanController>(), [](CodeScanController& me, const std::string& code) {
            if (me.running_ && !me.busy_) {
                me.didReadCode(code);
            }
        });
    look.seen =
        kit::weakly(sharedAs<CodeScanController>(), [](CodeScanController& me, const kit::ImagePtr& frame) {
            if (me.preview) {
                me.preview->setImage(frame);
                me.preview->setHidden(false);
            }
        });
    look.ended = kit::weakly(
        sharedAs<CodeScanController>(),
        [](CodeScanController& me, const std::optional<std::string>& refusal) { me.scanEnded(refusal); });
    scan_ = kit::Camera::shared().scanCodes(kFrameInterval, std::move(look));
}

// Can be called with no scan open. Raising the generation also cancels a waiting restart, so one
// that is wanted must be asked for after this call.
void CodeScanController::stopScanning() {
    running_ = false;
    ++generation_;
    // The line sweeps only while the camera runs.
    removeAnimation();
    scan_.reset();
}

// No value means that no picture was given, an empty text an end without a message, and other text
// a message to show. The stop comes first because startScanning refuses while running_ is set.
void CodeScanController::scanEnded(const std::optional<std::string>& refusal) {
    stopScanning();
    if (!refusal) {
        // The person gave no picture: the camera waits for a tap on the window, and says so.
        if (chooseLabel) {
            chooseLabel->setText(std::string(kTapToChoose));
        }
        return;
    }
    if (!refusal->empty()) {
        HUD::showToast(sharedAs<kit::ViewController>(), *refusal);
    }
    startScanningAfterMessages();
}

void CodeScanController::startScanningAfterMessages() {
    // A camera that asks for a picture (a chooser over the window) would hide the message. Asked
    // a moment after the message has gone, not in the same instant, which its end may follow.
    const double shown = kit::ToastCenter::defaultCenter().secondsUntilShown();
    const double wait = shown > 0 ? shown + kAfterMessages : 0;
    // If 5 is noted here and a tap starts a scan meanwhile, generation_ is 6 when the delay ends
    // and the restart is skipped.
    const unsigned long generation = generation_;
    kit::dispatch::after(wait,
                         kit::weakly(sharedAs<CodeScanController>(), [generation](CodeScanController& me) {
                             if (me.generation_ == generation && !me.covered_) {
                                 me.startScanning();
                             }
                         }));
}

void CodeScanController::addAnimation() {
    if (!scanLine) {
        return;
    }
    const auto bounds = kit::Screen::main().bounds();
    scanLine->setHidden(false);
    kit::Animation sweep;
    sweep.keyPath = "transform.translation.y";
    // The values are offsets from the line's own place. On 375 by 667 the end is 133.4 + 117.5 -
    // 20 = 230.9, so the line goes from 133.4 to 364.3, just above the window's lower edge at
    // 368.4.
    sweep.from = 0.0;
    // Worked out in double precision and handed on as a float.
    sweep.to =
        static_cast<double>(static_cast<float>(0.2 * bounds.height() + (bounds.width() - 140) * 0.5 - 20));
    sweep.beginTime = kit::Clock::current().monotonic();
    sweep.duration = kSweepDuration;
    sweep.curve = kit::AnimationCurve::EaseInOut;
    sweep.repeatCount = 10240;
    // The sweep is ended by removeAnimation under the same key, not by running out.
    sweep.removedOnCompletion = false;
    scanLine->layer.addAnimation(sweep, kLineAnimation);
}

void CodeScanController::removeAnimation() {
    if (!scanLine) {
        return;
    }
    scanLine->layer.removeAnimation(kLineAnimation);
    scanLine->setHidden(true);
}

void CodeScanController::didReadCode(const std::string& text) {
    // Without a camera there is no scan to be running, so a code handed in directly is accepted.
    if (busy_ || (hasCamera_ && !running_)) {
        return;
    }
    busy_ = true;
    MyMBProgressHUD::show(std::string(kWaiting));
    // Comes before codeRead, which may call resume at once; a later stop would cancel the restart
    // that resume asks for.
    stopScanning();
    codeRead(text);
}

void CodeScanController::resume(const std::optional<std::string>& toast) {
    // Cleared before the restart is asked for, as startScanning refuses while it is set. The toast
    // is also shown first, so that the wait can take it into account.
    busy_ = false;
    if (toast) {
        HUD::showToast(sharedAs<kit::ViewController>(), *toast);
    }
    MyMBProgressHUD::hidden();
    startScanningAfterMessages();
}

} // namespace pellak
