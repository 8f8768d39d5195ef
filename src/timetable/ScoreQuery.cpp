#include "timetable/ScoreQuery.h"

#include "CoreLib/Color+Custom.h"
#include "CoreLib/ViewController+HUD.h"
#include "CoreLib/ViewController+NavBar.h"
#include "Entity/ScoreVO.h"
#include "kit/foundation/Timer.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/render/Renderer.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "util/Common.h"
#include "util/PellakUitlCommon.h"
#include "web/WebServices.h"
#include "widgets/MyMBProgressHUD.h"

namespace pellak {

void shareScoreCard(const std::shared_ptr<kit::ViewController>& screen) {
    if (!screen) {
        return;
    }
    ShareContent content;
    content.text = kScoreShareText;
    content.image = kit::render::snapshot(screen->view(), 1);
    content.finished = scoreShareFinished;
    WebServices::shared().showShareSheet(screen, content);
}

void scoreShareFinished(int responseCode) {
    if (responseCode == kScoreShareFinished) {
        MyMBProgressHUD::hidden();
    }
}

std::shared_ptr<ScoreVO> storedScore(const char* key) {
    const auto bytes = kit::UserDefaults::standard().dataForKey(key);
    return bytes ? Common::unarchiveObjectWithData(*bytes).objectAs<ScoreVO>() : nullptr;
}

// ---- ScoreQueryForm ----------------------------------------------------------------------------

ScoreQueryForm::~ScoreQueryForm() {
    stopTicking();
}

void ScoreQueryForm::viewDidDisappear(bool animated) {
    BSViewController::viewDidDisappear(animated);
    // The tick only serves the form on display; it starts again with a new form.
    if (isMovingFromParentViewController() || isBeingDismissed() || !navigationController()) {
        stopTicking();
    }
}

void ScoreQueryForm::startTicking() {
    stopTicking();
    timer = kit::Timer::scheduledTimer(
        1.0, true, kit::weakly(sharedAs<ScoreQueryForm>(), [](ScoreQueryForm& self) { self.startTime(); }));
}

void ScoreQueryForm::stopTicking() {
    if (timer) {
        timer->invalidate();
    }
}

std::function<void(const std::string& text)> ScoreQueryForm::queryFailed() {
    return kit::weaklyAfter([] { MyMBProgressHUD::hidden(); }, sharedAs<ScoreQueryForm>(),
                            [](const std::shared_ptr<ScoreQueryForm>& self, const std::string& text) {
                                HUD::showToast(self, text);
                                self->fetchCaptcha();
                            });
}

void ScoreQueryForm::showResult(const std::shared_ptr<ScoreVO>& score, const char* key,
                                const std::shared_ptr<kit::ViewController>& card) {
    kit::UserDefaults::standard().setObject(kit::Value(Common::archiveCarPriceData(kit::Value(score))), key);
    if (auto navigation = navigationController()) {
        navigation->pushViewController(card, true);
    }
}

// ---- ScoreCardController -----------------------------------------------------------------------

void ScoreCardController::viewDidLoad() {
    BSViewController::viewDidLoad();
    NavBar::setRightButtonWithTitle(
        sharedAs<kit::ViewController>(), std::string("重新查询"),
        kit::weakly(sharedAs<ScoreCardController>(), [](ScoreCardController& self) { self.rightConfig(); }));
    NavBar::setLeftButtonWithImage(
        sharedAs<kit::ViewController>(), kit::Image::named("common_navbar_back_nor"),
        kit::Image::named("common_navbar_back_hl"), std::nullopt,
        kit::weakly(sharedAs<ScoreCardController>(), [](ScoreCardController& self) { self.clickBack(); }));
    if (shareBtn) {
        shareBtn->addTarget(kit::ControlEventTouchUpInside,
                            kit::weakly(sharedAs<ScoreCardController>(),
                                        [](ScoreCardController& self, kit::Control&) { self.share(); }));
    }
}

void ScoreCardController::addShareButton(kit::View& root, const kit::Rect& frame) {
    shareBtn = kit::create<kit::Button>(kit::ButtonType::Custom, frame);
    shareBtn->setTitle(std::string("分享成绩"));
    shareBtn->setTitleColor(kit::Color::whiteColor());
    shareBtn->setBackgroundColor(Custom::colorWithHexString(kit::Value("32cbbb")));
    PellakUitlCommon::setFlat(shareBtn, 5);
    root.addSubview(shareBtn);
}

std::shared_ptr<kit::Label> ScoreCardController::addLine(kit::View& root, const kit::Rect& frame,
                                                         double size) {
    auto line = kit::create<kit::Label>(frame);
    line->setFont(kit::Font::systemFont(size));
    line->setTextAlignment(kit::TextAlignment::Center);
    root.addSubview(line);
    return line;
}

void ScoreCardController::rightConfig() {
    kit::UserDefaults::standard().removeObjectForKey(storedKey());
    if (auto navigation = navigationController()) {
        navigation->pushViewController(makeForm(), true);
    }
}

void ScoreCardController::clickBack() {
    auto navigation = navigationController();
    if (!navigation) {
        return;
    }
    const auto& stack = navigation->viewControllers();
    // A card that is itself the second screen goes back one.
    if (stack.size() > 2) {
        navigation->popToViewController(stack[1], true);
    } else {
        navigation->popViewController(true);
    }
}

void ScoreCardController::share() {
    shareScoreCard(sharedAs<kit::ViewController>());
}

} // namespace pellak
