/*
 * Lets the user write one comment and sends it, one request at a time. subumit checks the text,
 * builds a CommentVO from the signed-in user's defaults and sends it; on success the comment goes
 * to the host screen and the composer closes, on failure it stays open. The caller sets idNumber,
 * type and findLostDel before the user can send. The shared keyboard manager is off while the
 * screen is up.
 */
#include "board/ReleaseCon.h"

#include "CoreLib/String+Formatter.h"
#include "CoreLib/ViewController+HUD.h"
#include "CoreLib/ViewController+NavBar.h"
#include "Entity/CircleUserVO.h"
#include "board/MarketDetailCon.h"
#include "kit/foundation/Date.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Application.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Window.h"
#include "net/PortAPI+ItemComments.h"

namespace pellak {

void ReleaseCon::viewDidLoad() {
    BSViewController::viewDidLoad();
    setTitle(std::string(kTitle));
    view()->setBackgroundColor(kit::Color::whiteColor());
    NavBar::setRightButtonWithTitle(
        sharedAs<kit::ViewController>(), std::string("发布"),
        kit::weakly(sharedAs<ReleaseCon>(), [](ReleaseCon& me) { me.subumit(); }));
    NavBar::setLeftButtonWithImage(
        sharedAs<kit::ViewController>(), kit::Image::named(kBackImage), nullptr, std::nullopt,
        kit::weakly(sharedAs<ReleaseCon>(), [](ReleaseCon& me) { me.disMissCon(); }));
    const auto bounds = view()->bounds();
    releaseTextView = kit::create<kit::TextView>(kit::Rect(10, 10, bounds.width() - 20, 180));
    releaseTextView->setFont(kit::Font::systemFont(15));
    releaseTextView->setClipsToBounds(true);
    releaseTextView->layer.cornerRadius = 1;
    releaseTextView->layer.borderWidth = 1;
    releaseTextView->layer.borderColor = kit::Color(210.0 / 255, 210.0 / 255, 210.0 / 255, 1);
    releaseTextView->delegate = std::static_pointer_cast<kit::TextViewDelegate>(sharedAs<ReleaseCon>());
    view()->addSubview(releaseTextView);
    releaseTextView->becomeFirstResponder();
    // The manager is shared by the whole app, so viewDidDisappear has to switch it on again.
    kit::KeyboardManager::sharedManager()->enable = false;
}

void ReleaseCon::viewDidDisappear(bool animated) {
    BSViewController::viewDidDisappear(animated);
    kit::KeyboardManager::sharedManager()->enable = true;
}

bool ReleaseCon::shouldChangeTextInRange(kit::TextView&, kit::Range, const std::string& replacement) {
    // The return key closes the keyboard instead of adding a line. Only a replacement that is
    // exactly one line break is caught; pasted text with breaks inside it goes in.
    if (replacement == "\n") {
        if (auto window = kit::Application::shared().keyWindow()) {
            window->endEditing(true);
        }
        return false;
    }
    return true;
}

void ReleaseCon::subumit() {
    // The text view exists only after viewDidLoad; before that the text counts as empty and is
    // refused.
    const std::string text = releaseTextView ? releaseTextView->text() : std::string();
    if (Formatter::isNullOrEmpty(kit::Value(text))) {
        HUD::showToast(sharedAs<kit::ViewController>(), std::string(kEmptyComment));
        return;
    }
    // A second tap while a request runs would post the comment twice. Both answers below clear the
    // flag.
    if (sending_) {
        return;
    }
    sending_ = true;
    HUD::showLoadingWithMessage(sharedAs<kit::ViewController>(), std::string("..."));
    auto comment = CommentVO::create();
    auto& defaults = kit::UserDefaults::standard();
    comment->userId = defaults.stringForKey("userIdNumber");
    comment->schoolId = defaults.stringForKey("userSchoolId");
    comment->nickname = defaults.stringForKey("nickName");
    comment->header = defaults.stringForKey("headImg");
    comment->text = text;
    comment->setGmtWithDate(kit::Date::now());
    comment->circleId = idNumber;
    // The success handler captures the same comment object that is sent, so it can add the id and
    // pass the object on without rebuilding it.
    PortAPI::addComments(
        *this, type, comment,
        kit::weakly(sharedAs<ReleaseCon>(),
                    [comment](const std::shared_ptr<ReleaseCon>& self, const kit::Value& id) {
                        self->sending_ = false;
                        HUD::hideLoading(self);
                        // Without an id in the answer the comment is still shown by the host, just
                        // with no idNumber set here.
                        if (!id.isNil()) {
                            comment->idNumber = id.stringValue();
                        }
                        // The host is held weakly: if it has gone, the update is skipped and the
                        // composer closes all the same.
                        if (auto host = self->findLostDel.lock()) {
                            host->updateTable(kit::Value(comment));
                        }
                        self->disMissCon();
                    }),
        kit::weakly(sharedAs<ReleaseCon>(),
                    [](const std::shared_ptr<ReleaseCon>& self, const PortAPI::Failure& failure) {
                        // The text stays for another try.
                        self->sending_ = false;
                        HUD::hideLoading(self);
                        HUD::showToast(self, failure.text());
                    }));
}

void ReleaseCon::disMissCon() {
    if (auto window = kit::Application::shared().keyWindow()) {
        window->endEditing(true);
    }
    // When the composer sits in a navigation controller, that controller is the one to dismiss;
    // otherwise the screen dismisses itself.
    auto closing = navigationController()
                       ? std::static_pointer_cast<kit::ViewController>(navigationController())
                       : sharedAs<kit::ViewController>();
    closing->dismissViewController(true);
}

} // namespace pellak
