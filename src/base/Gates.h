#pragma once
// Who may open what. The server tells at login what kind of user this is ("userType": 1 teacher,
// 2 undergraduate, 3 graduate, 4 doctoral), whether the identity was authenticated through the
// school's records system ("authed"), for which user types the school supports binding a records
// account ("system") and the accounts themselves; the gates read those user defaults and answer a
// verdict: go on, or the one toast or alert that tells the user why not. Deciding is kept apart
// from telling so that a screen, the click router and the timetable share one set of rules.

#include "kit/foundation/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kit {
class ViewController;
}

namespace pellak {

struct ModuleVO;

namespace gates {

// Refusal texts.
inline constexpr const char* kNoAccess = "对不起,您不能访问该模块。";
inline constexpr const char* kTeacherLater = "对不起，老师暂不能使用该功能，敬请期待。";
inline constexpr const char* kUndergraduateLater = "对不起，大学生暂不能使用该功能，敬请期待。";
inline constexpr const char* kGraduateLater = "对不起，研究生暂不能使用该功能，敬请期待。";
inline constexpr const char* kDoctoralLater = "对不起，博士生暂不能使用该功能，敬请期待。";
inline constexpr const char* kBindFirst = "童靴,需要需要绑定教务系统后才能使用哦!";

enum class Outcome { Pass, Toast, AuthenticationAlert, BindingAlert };

struct Verdict {
    Outcome outcome = Outcome::Pass;
    std::string toast; // the text of a Toast verdict
    bool passes() const { return outcome == Outcome::Pass; }
    bool operator==(const Verdict&) const = default;
};

// What the gates read of the signed-in user.
struct UserState {
    std::int64_t userType = 0;
    bool authed = false;
    // The user types (decimal texts) for which the school supports binding; nothing when absent.
    std::optional<kit::Array> system;
    // A records account and password stored: of any content (screen gates) ...
    bool storedAccount = false;
    // ... and with visible text (module and timetable gates).
    bool validAccount = false;

    // From the standard user defaults.
    static UserState fromDefaults();
    // "system" holds the decimal text of the type.
    bool supports(std::int64_t type) const;
};

// Screen gates of every screen (privillegateCheck: and newPrivillegateCheck:). Codes 1, 4, 5 and 6
// are refused outright for teachers and for doctoral students of a school that binds them.
Verdict screenGate(const UserState& user, int moduleCode, bool needsRecordsAccount);
// The gate of a configured module whose "authed" is set ("2": a records account is needed too).
Verdict moduleGate(const UserState& user, const std::optional<std::string>& moduleAuthed);
// The gate of a timetable source, by the source's own "authed" ("2" as a module's, "1" the
// identity only, anything else passes at once).
Verdict courseGate(const UserState& user, const std::optional<std::string>& sourceAuthed);

// The toast naming why a user type may not go on ("1" teacher .. "4" doctoral, else the general
// refusal).
std::string identityToast(const std::optional<std::string>& userType);

// A records account and its password stored (new system first, then old): of any content, and
// with visible text.
bool hasStoredRecordsAccount();
bool hasValidRecordsAccount();

// ---- Telling -----------------------------------------------------------------------------------

// Hooks the layers above fill: the authentication page's address for the user's type (from the
// school configuration), and how a screen is wrapped before it is presented (the app's
// navigation controller). Empty: no address, and a plain navigation controller.
struct GateHooks {
    std::function<std::string()> authenticationPageURL;
    std::function<std::shared_ptr<kit::ViewController>(std::shared_ptr<kit::ViewController>)>
        wrapInNavigation;
};
GateHooks& gateHooks();

// A toast with the message, else the identity toast of the type.
void alertMessage(const std::optional<std::string>& message, const std::optional<std::string>& type);
// Where "去认证" of the authentication alert leads: the school's authentication page (the module
// and timetable gates) or the page that binds the records account (a screen's own gates).
enum class AuthenticationPage { School, Binding };
// Tells a refusal from the screen (toast or alert) and answers whether to go on.
bool tell(const std::shared_ptr<kit::ViewController>& screen, const Verdict& verdict,
          AuthenticationPage page = AuthenticationPage::School);
// The two alerts; their second button opens the page from the screen.
void showAuthenticationAlert(const std::shared_ptr<kit::ViewController>& screen,
                             AuthenticationPage page = AuthenticationPage::School);
void showBindingAlert(const std::shared_ptr<kit::ViewController>& screen);

} // namespace gates

// The module and timetable gates as the router and the timetable call them.
class PrivillgateTool {
public:
    static bool privillgate(const std::shared_ptr<ModuleVO>& module,
                            const std::shared_ptr<kit::ViewController>& fatherCon);
    static bool judgeAuthenWithEduCourse(const std::optional<std::string>& sourceAuthed,
                                         const std::shared_ptr<kit::ViewController>& fatherCon);
    bool judgeIsHaveEduSystemAcoount() const { return gates::hasValidRecordsAccount(); }
};

} // namespace pellak
