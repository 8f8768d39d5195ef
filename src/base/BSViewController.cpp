/*
 * Gives screens their shared behaviour: appearance hooks, network and login checks, reload and
 * empty views, openers for other screens, a comment input bar and phone checks. Other screens are
 * made by name, given their values with attach() and then pushed or presented, so a name that
 * yields no screen ends the opening quietly. Calls into higher layers go through the shared hook
 * table, where an empty entry means a default or no action. User openers first compare the id with
 * the stored own id, then choose between one's own page and another user's. Callbacks that may
 * outlive a screen mostly hold it weakly.
 */
#include "base/BSViewController.h"

#include "CoreLib/MessageAlert.h"
#include "CoreLib/String+Formatter.h"
#include "CoreLib/ViewController+HUD.h"
#include "Entity/CircleUserVO.h"
#include "Entity/CommentEntity.h"
#include "Entity/UserInfoEntity.h"
#include "base/Gates.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ScreenRegistry.h"
#include "kit/ui/TextField.h"
#include "kit/ui/Window.h"
#include "net/PortAPI+Account.h"
#include "util/UITapGestureRecognizerMy.h"

namespace pellak {

namespace {

constexpr const char* kLoginScreen = "LoginCon";
constexpr const char* kEmptyText = "这位童鞋，你还没有跟其他童鞋联系过哟！快去发现怎么联系别人吧！";

std::shared_ptr<kit::ViewController> openByName(const std::string& name) {
    return kit::ScreenRegistry::shared().make(name);
}

// A null target is ignored, so callers can pass the result of openByName() unchecked. Without a
// navigation controller nothing is shown.
void pushFrom(kit::ViewController& screen, const std::shared_ptr<kit::ViewController>& target) {
    if (!target) {
        return;
    }
    target->hidesBottomBarWhenPushed = true;
    if (auto stack = screen.navigationController()) {
        stack->pushViewController(target, true);
    }
}

} // namespace

BaseHooks& baseHooks() {
    // Created on the first call and shared by all callers, so an entry set through the returned
    // reference takes effect for every screen.
    static BaseHooks hooks;
    return hooks;
}

void BSViewController::viewDidLoad() {
    kit::ViewController::viewDidLoad();
    isShowPoint = false;
    regitserAsObserver();
    // A screen outside a navigation controller has no bar to paint, so this step is skipped for
    // it.
    if (auto stack = navigationController()) {
        configureViewsOver(stack->navigationBar()->bounds());
    }
}

void BSViewController::viewWillAppear(bool animated) {
    kit::ViewController::viewWillAppear(animated);
    baseWillAppear(*this, keepsCoachMarks());
}

void BSViewController::viewWillDisappear(bool animated) {
    kit::ViewController::viewWillDisappear(animated);
    baseWillDisappear(*this);
}

void BSViewController::baseWillAppear(kit::ViewController& screen, bool keepsCoachMarks) {
    if (auto& hook = baseHooks().screenWillAppear) {
        hook(screen.sharedAs<kit::ViewController>());
    }
    // Leaving the home screen takes its coach marks away.
    if (!keepsCoachMarks) {
        // The delegate's window is preferred; the key window is the fallback when there is no
        // delegate or it has no window.
        auto delegate = kit::Application::shared().delegate();
        auto window = delegate ? delegate->window() : nullptr;
        if (!window) {
            window = kit::Application::shared().keyWindow();
        }
        // A tag search can return the view it starts from, so the window itself is excluded before
        // anything is removed.
        if (auto overlay = window ? window->viewWithTag(kCoachMarksTag) : nullptr;
            overlay && overlay != window) {
            overlay->removeFromSuperview();
        }
    }
}

void BSViewController::baseWillDisappear(kit::ViewController& screen) {
    if (auto& hook = baseHooks().screenWillDisappear) {
        hook(screen.sharedAs<kit::ViewController>());
    }
}

bool BSViewController::isConnectNet(bool showToast) {
    // Without a reachability hook the network counts as reachable, and no toast is shown.
    auto& reachable = baseHooks().isReachable;
    if (!reachable || reachable()) {
        return true;
    }
    if (showToast) {
        HUD::showToast(sharedAs<kit::ViewController>(), std::string(kNoNetwork));
    }
    return false;
}

void BSViewController::removeViewMy() {
    if (auto old = view()->viewWithTag(kReloadViewTag)) {
        old->removeFromSuperview();
    }
}

std::shared_ptr<kit::View> BSViewController::makeReloadView(const kit::Rect& frame, const std::string& title,
                                                            std::shared_ptr<kit::Button>* button) {
    // The old view goes first, so that the tag keeps pointing to a single reload or empty view.
    removeViewMy();
    auto container = kit::create<kit::View>(frame);
    container->tag = kReloadViewTag;
    view()->addSubview(container);
    // Horizontal centring uses the screen's width, not the frame's: on a 320 wide screen x is (320
    // - 71) / 2 = 124.5.
    const double screenWidth = kit::Screen::main().bounds().width();
    const double x = (screenWidth - 71) / 2;
    // 131.5 is the picture (101.5) plus the gap (5) and the button (25), which centres the pair as
    // one block. With a frame 431.5 high the picture starts at 150 and the button ends at 281.5,
    // leaving 150 below.
    auto picture = kit::create<kit::ImageView>(kit::Rect(x, (frame.height() - 131.5) / 2, 71, 101.5));
    picture->setImage(kit::Image::named("changeschool_people"));
    container->addSubview(picture);
    auto action = kit::Button::buttonWithType(kit::ButtonType::Custom);
    action->setFrame(kit::Rect(x, picture->frame().maxY() + 5, 71, 25));
    action->setTitle(title);
    action->setTitleColor(kit::Color::darkGrayColor());
    action->titleLabel()->setFont(kit::Font::boldSystemFont(14));
    action->layer.masksToBounds = true;
    action->layer.cornerRadius = 10;
    action->layer.borderWidth = 0.5;
    action->layer.borderColor = kit::Color(210 / 255.0, 210 / 255.0, 210 / 255.0, 1);
    container->addSubview(action);
    if (button) {
        *button = action;
    }
    return container;
}

// The button comes back without a target; the caller adds its own reload action. The container is
// already in the view tree.
std::shared_ptr<kit::Button> BSViewController::reLoadRUL(const kit::Rect& frame) {
    std::shared_ptr<kit::Button> button;
    makeReloadView(frame, "重新加载", &button);
    return button;
}

// Shares the reload layout, with the message as the button's title. No button is handed back, so
// no action is attached to it here.
void BSViewController::noThing(const kit::Rect& frame) {
    makeReloadView(frame, kEmptyText, nullptr);
}

bool BSViewController::isLogin2() {
    // A missing id and an empty one both count as signed out.
    return !Formatter::isNullOrEmpty(kit::UserDefaults::standard().objectForKey("userIdNumber"));
}

// When signed out the result is false whatever the user picks in the alert, so the caller should
// stop; the action it was guarding is not resumed after login.
bool BSViewController::isLogin() {
    if (isLogin2()) {
        return true;
    }
    // Weak, so that an alert left open does not keep the screen alive. If the screen has gone, the
    // button just dismisses the alert.
    std::weak_ptr<BSViewController> weak = sharedAs<BSViewController>();
    MessageAlert::alert()
        ->setMessage(kLoginPrompt)
        ->addButton("容我再看看", nullptr, MessageAlert::ButtonRole::Cancel)
        ->addButton("黑喂狗!",
                    [weak](MessageAlert& alert) {
                        auto screen = weak.lock();
                        auto login = openByName(kLoginScreen);
                        if (screen && login) {
                            // Values are attached before presenting, so the login screen has them
                            // by the time it appears.
                            login->attach("isExti", kit::Value(true));
                            auto& wrap = gates::gateHooks().wrapInNavigation;
                            // The hook may supply the app's own navigation stack; without it a
                            // plain one is used.
                            auto stack = wrap ? wrap(login) : kit::create<kit::NavigationController>(login);
                            screen->presentViewController(stack, true, [weak] {
                                if (auto asked = weak.lock()) {
                                    asked->isHiddenBorder = true;
                                }
                            });
                        }
                        alert.dismiss();
                    })
        ->showAlert(0);
    return false;
}

// Uses the user state just as read from the defaults. newPrivillegateCheck() differs in replacing
// the stored-account flag and in passing true to the gate.
bool BSViewController::privillegateCheck(int moduleCode) {
    return gates::tell(sharedAs<kit::ViewController>(),
                       gates::screenGate(gates::UserState::fromDefaults(), moduleCode, false),
                       gates::AuthenticationPage::Binding);
}

bool BSViewController::newPrivillegateCheck(int moduleCode) {
    auto user = gates::UserState::fromDefaults();
    // judgeEduSystem() is virtual, so a subclass can change what this gate takes as a stored
    // account.
    user.storedAccount = judgeEduSystem();
    return gates::tell(sharedAs<kit::ViewController>(), gates::screenGate(user, moduleCode, true),
                       gates::AuthenticationPage::Binding);
}

void BSViewController::showBingAlter() {
    gates::showBindingAlert(sharedAs<kit::ViewController>());
}

bool BSViewController::judgeEduSystem() const {
    return gates::hasStoredRecordsAccount();
}

void BSViewController::toConByMessage(std::int64_t type, const std::optional<std::string>& typeId) {
    // An absent id and an empty one are treated alike: the notice then leads to the general page
    // instead of a single item.
    const bool noId = Formatter::isNullOrEmpty(typeId ? kit::Value(*typeId) : kit::Value());
    auto self = sharedAs<kit::ViewController>();
    switch (type) {
    case 3: {
        // The address the server recommends; one not kept yet (it is kept when first asked for)
        // is asked for now, and opened when it comes.
        auto open = [] {
            // Read again at the time of the call, so the same closure serves both the kept address
            // and one stored during the request. If it is still missing or empty, nothing opens.
            auto address = kit::UserDefaults::standard().stringForKey("recommendAddress");
            if (address && !address->empty()) {
                kit::Application::shared().openURL(*address);
            }
        };
        auto kept = kit::UserDefaults::standard().stringForKey("recommendAddress");
        if (kept && !kept->empty()) {
            open();
            break;
        }
        // `open` captures nothing and can run after this screen has gone; the failure handler
        // needs the screen for its toast and is bound weakly.
        PortAPI::getRecommendAddressAndVersion(
            *this, kit::UserDefaults::standard().stringForKey("userSchoolId"), open,
            kit::weakly(self, [](const std::shared_ptr<kit::ViewController>& screen,
                                 const PortAPI::Failure& failure) {
                HUD::showToast(screen, failure.isNetworkFailure() ? std::string(kNoNetwork) : failure.text());
            }));
        break;
    }
    case 4:
        if (auto& open = baseHooks().openTypedPage) {
            // With id "12" the hook gets type 5 and "12"; without an id it gets type 4 and an
            // empty string.
            open(self, noId ? 4 : 5, noId ? std::string() : *typeId);
        }
        break;
    case 6:
    case 7: {
        // Type and id together select one of four screens: type 7 with id "8" opens
        // FindLostDetailCon with idNumber "8", while type 6 without an id opens MarketMainCon.
        const bool market = type == 6;
        auto target = openByName(noId ? (market ? "MarketMainCon" : "FindLostMainCon")
                                      : (market ? "MarketDetailCon" : "FindLostDetailCon"));
        if (target && !noId) {
            target->attach("idNumber", kit::Value(*typeId));
        }
        pushFrom(*this, target);
        break;
    }
    // Unknown types are ignored, so a notice of a kind not handled here does nothing.
    default:
        break;
    }
}

// ---- Openers of users and chats ----------------------------------------------------------------

void BSViewController::openOwnPage(const std::optional<std::string>& userId, bool showNav) {
    // Checked before the page is made: offline, the user gets the toast and nothing is presented.
    if (!isConnectNet()) {
        return;
    }
    auto page = openByName("WebViewCon");
    if (!page) {
        return;
    }
    page->attach("otherId", kit::Value(userId));
    page->hidesBottomBarWhenPushed = true;
    page->attach("webUrl", kit::Value(std::int64_t{2}));
    page->attach("isShowNav", kit::Value(showNav));
    auto& wrap = gates::gateHooks().wrapInNavigation;
    presentViewController(wrap ? wrap(page) : kit::create<kit::NavigationController>(page), true);
}

void BSViewController::pushOtherHome(const kit::Value& entity, std::int64_t type) {
    auto page = openByName("OtherHomeCon");
    if (!page) {
        return;
    }
    page->attach("commentEntity", entity);
    page->attach("type", kit::Value(type));
    pushFrom(*this, page);
}

namespace {

// Compares the ids as text. With no stored id the answer is false, so a signed-out user is treated
// as looking at someone else.
bool isOwnUser(const std::optional<std::string>& userId) {
    auto own = kit::UserDefaults::standard().stringForKey("userIdNumber");
    return own && kit::Value(userId).description() == *own;
}

std::shared_ptr<CommentEntity> userCard(const std::optional<std::string>& userId,
                                        const std::optional<std::string>& name,
                                        const std::optional<std::string>& picture) {
    auto card = std::make_shared<CommentEntity>();
    // The card holds the id as an integer while callers have it as text, so "42" becomes 42.
    card->userId = kit::Value(userId).integerValue();
    card->userName = name;
    card->userPic = picture;
    return card;
}

} // namespace

// One's own id leads to the own page. Otherwise a CommentVO with type 1 is copied into a
// CommentEntity, a different entity is passed on as it is, and with no entity the page gets an
// empty value.
void BSViewController::showOtherHome(const UITapGestureRecognizerMy& recognizer) {
    if (isOwnUser(recognizer.userId)) {
        openOwnPage(recognizer.userId, false);
        return;
    }
    kit::Value entity;
    auto comment = std::dynamic_pointer_cast<CommentVO>(recognizer.commentEntity);
    if (recognizer.type == 1 && comment) {
        auto card = std::make_shared<CommentEntity>();
        card->commentId = kit::Value(comment->idNumber).integerValue();
        card->userId = kit::Value(comment->userId).integerValue();
        card->userName = comment->nickname;
        card->showTime = comment->gmtCreate;
        card->content = comment->text;
        card->userPic = comment->header;
        entity = kit::Value(std::static_pointer_cast<kit::Object>(card));
    } else if (recognizer.commentEntity) {
        entity = kit::Value(std::static_pointer_cast<kit::Object>(recognizer.commentEntity));
    }
    pushOtherHome(entity, recognizer.type);
}

// Presents one's own page with isShowNav true, where the tap opener passes false. A null user is
// ignored.
void BSViewController::showOtherHomeByUserInfo(const std::shared_ptr<UserInfoEntity>& user) {
    if (!user) {
        return;
    }
    if (isOwnUser(user->userId)) {
        openOwnPage(user->userId, true);
        return;
    }
    pushOtherHome(
        kit::Value(std::static_pointer_cast<kit::Object>(userCard(user->userId, user->name, user->headImg))),
        1);
}

void BSViewController::showActivityUserInfo(const std::shared_ptr<UserInfoEntity>& user) {
    // One's own page opens from this screen, as from the twin opener above.
    showOtherHomeByUserInfo(user);
}

void BSViewController::showUserInfo(const std::shared_ptr<kit::View>& view,
                                    const std::optional<std::string>& userId,
                                    const std::optional<std::string>& userName,
                                    const std::optional<std::string>& userPic) {
    if (!view) {
        return;
    }
    // A view with interaction off receives no taps, so the recogniser would have no effect without
    // this.
    view->userInteractionEnabled = true;
    // The view may belong to this screen, so a strong capture could form a cycle. The downcast
    // holds because the recogniser passed in is the one created here.
    auto tap = kit::create<UITapGestureRecognizerMy>(kit::weakly(
        sharedAs<BSViewController>(), [](BSViewController& self, kit::GestureRecognizer& recognizer) {
            self.showOtherHome(static_cast<UITapGestureRecognizerMy&>(recognizer));
        }));
    // The user's data travels on the recogniser, where showOtherHome() reads it at the tap. A
    // further call for the same view adds another recogniser and does not replace this one.
    tap->userId = userId;
    tap->type = 1;
    tap->commentEntity = userCard(userId, userName, userPic);
    view->addGestureRecognizer(tap);
}

void BSViewController::toSendMessage(const std::string& otherId,
                                     const std::optional<std::string>& userImageUrl,
                                     const std::optional<std::string>& userName,
                                     const std::optional<std::string>&) {
    // Comes before the chat screen is made, so a message to oneself ends in a toast with nothing
    // prepared.
    if (isOwnUser(otherId)) {
        HUD::showToast(sharedAs<kit::ViewController>(), std::string(kNoSelfMessage));
        return;
    }
    auto chat = openByName("ZBChatViewController");
    if (!chat) {
        return;
    }
    chat->hidesBottomBarWhenPushed = true;
    chat->attach("otherId", kit::Value(otherId));
    chat->attach("userName", kit::Value(userName));
    chat->attach("imageURL", kit::Value(userImageUrl));
    chat->attach("type", kit::Value("chat"));
    chat->attach("isShowRigthButton", kit::Value(true));
    chat->attach("isDisMiss", kit::Value(true));
    // Stays empty without a prepareChat hook, and the completion below then leaves the counter and
    // the notifications alone.
    std::vector<std::string> unseen;
    if (auto& prepare = baseHooks().prepareChat) {
        unseen = prepare(otherId, chat);
    }
    // The chat stands on a stack of its own, whose root it becomes.
    auto& wrap = gates::gateHooks().wrapInNavigation;
    std::shared_ptr<kit::ViewController> stack =
        wrap ? wrap(chat) : kit::create<kit::NavigationController>(chat);
    // The presentation is queued on the main queue. The closure owns the stack, and with it the
    // chat, until it runs; if this screen has gone by then, nothing is presented.
    kit::dispatch::main(kit::weakly(sharedAs<BSViewController>(), [stack, unseen](BSViewController& self) {
        self.presentViewController(stack, true, [unseen] {
            if (unseen.empty()) {
                return;
            }
            if (auto& mark = baseHooks().markMessagesSeen) {
                mark(unseen);
            }
            auto& center = kit::NotificationCenter::defaultCenter();
            center.post("ReSendMessage");
            auto& defaults = kit::UserDefaults::standard();
            // Lowers the stored unseen count by the messages now on display: 5 stored and 3 ids
            // leave 2. It is written before UpdateTabBarView is posted, so observers of that
            // notification can read the new count.
            defaults.setInteger(defaults.integerForKey("noSeeMessageLocation") -
                                    static_cast<std::int64_t>(unseen.size()),
                                "noSeeMessageLocation");
            center.post("UpdateTabBarView");
        });
    }));
}

// ---- Input bar ---------------------------------------------------------------------------------

void BSViewController::showCustomTextViewWithDelegate(const std::shared_ptr<kit::ViewController>& host) {
    // The keyboard manager is turned off for as long as the custom bar exists;
    // removeCustomTextView() turns it back on, so the two calls belong together.
    auto manager = kit::KeyboardManager::sharedManager();
    manager->enable = false;
    manager->enableAutoToolbar = false;
    // An existing bar is kept as it is, and the host passed in this time is not used.
    if (keybord) {
        return;
    }
    keybord = CustomKeyboard::customKeyboard();
    keybord->textViewShowView(host, 44.0F,
                              std::static_pointer_cast<CustomKeyboardDelegate>(sharedAs<BSViewController>()));
}

// Hides the bar but keeps the object, so it can be shown again and the keyboard manager stays off.
void BSViewController::hiddenCustomTextView() {
    if (keybord) {
        keybord->hidden();
    }
}

void BSViewController::openWithCustomText(const std::string& name) {
    if (keybord) {
        keybord->showWithContent(name);
    }
}

void BSViewController::onlyShowustomTextView() {
    if (keybord) {
        keybord->show();
    }
}

void BSViewController::removeCustomTextView() {
    // Without a bar the manager's settings are left untouched, so a repeated call has no effect.
    if (!keybord) {
        return;
    }
    keybord->removeFromSubView();
    keybord = nullptr;
    auto manager = kit::KeyboardManager::sharedManager();
    manager->enable = true;
    manager->enableAutoToolbar = true;
}

void BSViewController::setDefaultPhone(const std::shared_ptr<kit::TextField>& field) {
    // Text already in the field is kept. Without a stored number the field stays empty.
    if (!field || !Formatter::isNullOrEmpty(kit::Value(field->text()))) {
        return;
    }
    if (auto tel = kit::UserDefaults::standard().stringForKey("tel")) {
        field->setText(*tel);
    }
}

bool BSViewController::isPhoneNumber(const std::optional<std::string>& text) {
    // The length is in bytes and each byte must be an ASCII digit, so full-width digits fail.
    // "12345678901" passes and "1234567890" fails; the leading digits are not checked.
    bool digits = text && text->size() == 11;
    if (digits) {
        for (char c : *text) {
            digits = digits && c >= '0' && c <= '9';
        }
    }
    // Missing text takes this path too, so it gives the same toast as a malformed number.
    if (!digits) {
        HUD::showToast(sharedAs<kit::ViewController>(), std::string(kBadPhone));
    }
    return digits;
}

} // namespace pellak
