/*
 * Decides from the signed-in user's stored state whether a screen, module or timetable source may
 * open, and tells the user when it may not. UserState::fromDefaults takes one snapshot of the
 * account data, a gate turns that snapshot into a Verdict without touching the interface, and tell
 * shows the verdict and answers true just for a pass. Authentication and binding alerts can lead
 * on to a server page, which is presented from the refused screen if that still exists. The hooks
 * in gateHooks are read at the moment of use, so they may be filled at any time before an alert or
 * page needs them.
 */
#include "base/Gates.h"

#include "CoreLib/MessageAlert.h"
#include "CoreLib/ViewController+HUD.h"
#include "Entity/ModuleVO.h"
#include "kit/foundation/SecureStore.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ScreenRegistry.h"
#include "kit/ui/ToastCenter.h"
#include "util/Common.h"

namespace pellak::gates {

namespace {

constexpr const char* kServerPageScreen = "VornWebViewController";
constexpr long kBindingPageCode = 14;

Verdict pass() {
    return {};
}
Verdict toast(const char* text) {
    return {Outcome::Toast, text};
}
bool isRefusedCode(int code) {
    return code == 1 || code == 4 || code == 5 || code == 6;
}
// The records passwords live in the secure store (the login keeps no secret in the defaults); an
// older install may still hold one in the defaults.
kit::Value accountValue(std::string_view key) {
    // The defaults are asked first, so a password still held there wins over the one in the secure
    // store. Keys that do not end in "Password" are never looked up in the secure store.
    const kit::Value stored = kit::UserDefaults::standard().objectForKey(key);
    if (stored.isNil() && std::string_view(key).ends_with("Password")) {
        return kit::SecureStore::standard().objectForKey(key);
    }
    return stored;
}
// Anything but nil counts here, even an empty text; valid is the stricter test.
bool present(std::string_view key) {
    return !accountValue(key).isNil();
}
bool valid(std::string_view key) {
    return Common::judgeValidString(accountValue(key));
}

// Rule of the undergraduate who is not authenticated.
Verdict undergraduateNotAuthed(const UserState& user) {
    if (!user.supports(2)) {
        return toast(kUndergraduateLater);
    }
    return {Outcome::AuthenticationAlert, {}};
}

// The undergraduate of the module and timetable gates, from the step that asks the school.
Verdict undergraduateLast(const UserState& user) {
    // undergraduateWithAuthed has already answered authenticated users before it calls this, so
    // the school's support for type 2 decides between the toast and the authentication alert.
    if (!user.supports(2)) {
        return toast(kUndergraduateLater);
    }
    return user.authed ? pass() : Verdict{Outcome::AuthenticationAlert, {}};
}

// Teachers, graduates and doctoral students in the module and timetable gates.
Verdict otherTypes(const UserState& user) {
    // Teachers are never offered binding, whatever the school supports. An undergraduate would
    // fall into the default and pass, so callers must handle type 2 before coming here.
    switch (user.userType) {
    case 1:
        return user.authed ? pass() : toast(kTeacherLater);
    case 3:
        if (user.authed) {
            return pass();
        }
        return user.supports(3) ? Verdict{Outcome::BindingAlert, {}} : toast(kGraduateLater);
    case 4:
        if (user.authed) {
            return pass();
        }
        return user.supports(4) ? Verdict{Outcome::BindingAlert, {}} : toast(kDoctoralLater);
    default:
        return pass();
    }
}

// "2" asks for a usable records account on top of the identity. An authenticated user without one
// gets kBindFirst for "2" but passes for "1" or for no value at all.
Verdict undergraduateWithAuthed(const UserState& user, const std::optional<std::string>& authed) {
    if (authed && *authed == "2") {
        if (user.authed) {
            return user.validAccount ? pass() : toast(kBindFirst);
        }
        return undergraduateLast(user);
    }
    return user.authed ? pass() : undergraduateLast(user);
}

std::shared_ptr<kit::ViewController> wrapped(std::shared_ptr<kit::ViewController> root) {
    if (auto& wrap = gateHooks().wrapInNavigation) {
        return wrap(std::move(root));
    }
    return kit::create<kit::NavigationController>(std::move(root));
}

// The page is addressed either by url or by code; a code of 0 means there is none and leaves
// "webUrl" unset. The alert buttons pass weak.lock(), so screen is null once the refused screen
// has gone, and then nothing is presented.
void presentServerPage(const std::shared_ptr<kit::ViewController>& screen, const kit::Value& url, long code,
                       bool statusStrip) {
    auto page = kit::ScreenRegistry::shared().make(kServerPageScreen);
    if (!screen || !page) {
        return;
    }
    page->attach("urlString", url);
    if (code != 0) {
        page->attach("webUrl", kit::Value(static_cast<std::int64_t>(code)));
    }
    page->attach("isShowNav", kit::Value(false));
    page->attach("isStaus", kit::Value(statusStrip));
    page->hidesBottomBarWhenPushed = true;
    screen->presentViewController(wrapped(page), true);
}

} // namespace

// The result does not follow later changes to the defaults: take a new one for each decision, as
// PrivillgateTool does. Any "authed" value other than 1 counts as not authenticated.
UserState UserState::fromDefaults() {
    auto& defaults = kit::UserDefaults::standard();
    UserState user;
    user.userType = defaults.integerForKey("userType");
    user.authed = defaults.integerForKey("authed") == 1;
    user.system = defaults.arrayForKey("system");
    user.storedAccount = hasStoredRecordsAccount();
    user.validAccount = hasValidRecordsAccount();
    return user;
}

bool UserState::supports(std::int64_t type) const {
    if (!system) {
        return false;
    }
    // The list holds texts, so type 2 is looked for as "2"; an item that yields no text is passed
    // over.
    const std::string wanted = std::to_string(type);
    for (const auto& item : system->items()) {
        if (const auto* text = item.text(); text && *text == wanted) {
            return true;
        }
    }
    return false;
}

// The order of the tests decides which refusal the user sees. needsRecordsAccount matters for
// undergraduates alone, and moduleCode for teachers and doctoral students alone.
Verdict screenGate(const UserState& user, int moduleCode, bool needsRecordsAccount) {
    switch (user.userType) {
    case 2:
        if (!user.authed) {
            return undergraduateNotAuthed(user);
        }
        if (needsRecordsAccount && !user.storedAccount) {
            return toast(kBindFirst);
        }
        return pass();
    case 1:
        // Asked before authed, so an authenticated teacher is refused code 4 as well.
        if (isRefusedCode(moduleCode)) {
            return toast(kNoAccess);
        }
        return user.authed ? pass() : toast(kTeacherLater);
    case 3:
        if (user.authed) {
            return pass();
        }
        return user.supports(3) ? Verdict{Outcome::BindingAlert, {}} : toast(kGraduateLater);
    case 4:
        // Support is asked first because the refused codes apply just where the school binds
        // doctoral accounts. With code 4, an authenticated doctoral student passes at a school
        // that does not list type 4 and gets kNoAccess at one that does.
        if (!user.supports(4)) {
            return user.authed ? pass() : toast(kDoctoralLater);
        }
        if (isRefusedCode(moduleCode)) {
            return toast(kNoAccess);
        }
        return user.authed ? pass() : Verdict{Outcome::BindingAlert, {}};
    default:
        return pass();
    }
}

Verdict moduleGate(const UserState& user, const std::optional<std::string>& moduleAuthed) {
    if (user.userType == 2) {
        return undergraduateWithAuthed(user, moduleAuthed);
    }
    return otherTypes(user);
}

// Unlike moduleGate, an undergraduate passes unauthenticated when the source's value is absent or
// unknown; moduleGate would still ask for the identity.
Verdict courseGate(const UserState& user, const std::optional<std::string>& sourceAuthed) {
    if (user.userType == 2) {
        if (sourceAuthed && (*sourceAuthed == "2" || *sourceAuthed == "1")) {
            return undergraduateWithAuthed(user, sourceAuthed);
        }
        return pass();
    }
    return otherTypes(user);
}

std::string identityToast(const std::optional<std::string>& userType) {
    if (userType) {
        if (*userType == "1") {
            return kTeacherLater;
        }
        if (*userType == "2") {
            return kUndergraduateLater;
        }
        if (*userType == "3") {
            return kGraduateLater;
        }
        if (*userType == "4") {
            return kDoctoralLater;
        }
    }
    return kNoAccess;
}

// Number and password must belong to the same system: a new number with just an old password is no
// account.
bool hasStoredRecordsAccount() {
    return (present("userNewStudyNumber") && present("userNewStudyPassword")) ||
           (present("userOldStudyNumber") && present("userOldStudyPassword"));
}

// Each pair is judged whole, so a blank new password does not hide a usable old account.
bool hasValidRecordsAccount() {
    return (valid("userNewStudyNumber") && valid("userNewStudyPassword")) ||
           (valid("userOldStudyNumber") && valid("userOldStudyPassword"));
}

// One set of hooks for the whole process, handed out by reference so that callers can assign to
// it.
GateHooks& gateHooks() {
    static GateHooks hooks;
    return hooks;
}

// A message that is present is shown as it stands, even when empty; the type is consulted just
// when there is none.
void alertMessage(const std::optional<std::string>& message, const std::optional<std::string>& type) {
    kit::ToastCenter::defaultCenter().addToast(message ? *message : identityToast(type));
}

// page has an effect for the AuthenticationAlert outcome alone; a BindingAlert leads to the
// binding page in any case.
bool tell(const std::shared_ptr<kit::ViewController>& screen, const Verdict& verdict,
          AuthenticationPage page) {
    switch (verdict.outcome) {
    case Outcome::Pass:
        return true;
    case Outcome::Toast:
        HUD::showToast(screen, verdict.toast);
        break;
    case Outcome::AuthenticationAlert:
        showAuthenticationAlert(screen, page);
        break;
    case Outcome::BindingAlert:
        showBindingAlert(screen);
        break;
    }
    return false;
}

void showAuthenticationAlert(const std::shared_ptr<kit::ViewController>& screen, AuthenticationPage page) {
    // The address is taken as the alert is built, as the school configuration stands now.
    const std::string url = page == AuthenticationPage::School && gateHooks().authenticationPageURL
                                ? gateHooks().authenticationPageURL()
                                : "";
    // The button's handler holds the screen weakly, so an open alert does not keep a closed screen
    // alive.
    std::weak_ptr<kit::ViewController> weak = screen;
    MessageAlert::alert()
        ->newSetTitle("童鞋,")
        ->setMessageWithImage("需要通过教务账号认证您是本校学生后才能使用哦!")
        ->addButton("看看再说", nullptr, MessageAlert::ButtonRole::Cancel)
        ->addButton("去认证",
                    [weak, url, page](MessageAlert& alert) {
                        alert.dismiss();
                        // The binding page is reached by its code, with a nil address; the school
                        // page by the address captured when the alert was built, with code 0.
                        if (page == AuthenticationPage::Binding) {
                            presentServerPage(weak.lock(), kit::Value(), kBindingPageCode, false);
                            return;
                        }
                        // Without an address there is nothing to authenticate with.
                        if (!url.empty()) {
                            presentServerPage(weak.lock(), kit::Value(url), 0, true);
                        }
                    })
        ->showAlert(0);
}

void showBindingAlert(const std::shared_ptr<kit::ViewController>& screen) {
    std::weak_ptr<kit::ViewController> weak = screen;
    MessageAlert::alert()
        ->setTitle("温馨提示")
        ->setMessage("你没有绑定教务系统，无法操作。马上去绑定？")
        ->addButton("取消", nullptr, MessageAlert::ButtonRole::Cancel)
        ->addButton("确认",
                    [weak](MessageAlert& alert) {
                        alert.dismiss();
                        presentServerPage(weak.lock(), kit::Value(), kBindingPageCode, false);
                    })
        ->showAlert(0);
}

} // namespace pellak::gates

namespace pellak {

// A missing module is judged like one without "authed": an undergraduate then needs the identity
// but no records account.
bool PrivillgateTool::privillgate(const std::shared_ptr<ModuleVO>& module,
                                  const std::shared_ptr<kit::ViewController>& fatherCon) {
    const auto user = gates::UserState::fromDefaults();
    return gates::tell(fatherCon, gates::moduleGate(user, module ? module->authed : std::nullopt));
}

bool PrivillgateTool::judgeAuthenWithEduCourse(const std::optional<std::string>& sourceAuthed,
                                               const std::shared_ptr<kit::ViewController>& fatherCon) {
    return gates::tell(fatherCon, gates::courseGate(gates::UserState::fromDefaults(), sourceAuthed));
}

} // namespace pellak
