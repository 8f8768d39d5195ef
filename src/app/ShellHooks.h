#pragma once
// What the shell asks of the subsystems built on top of it. Those subsystems (account, messages,
// timetable, web pages, routing) include the shell, never the other way round, so each one fills
// its entry here when it registers its screens at start-up. An entry left empty gives the plain
// road: nothing routed, no course found, no unread messages, no pull.

#include "kit/foundation/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kit {
class ViewController;
struct Notification;
} // namespace kit

namespace pellak {

struct ClickIOSVO;

struct ShellHooks {
    // The click router with a bare tap action (type 1) and the screen on display as father.
    std::function<void(const std::shared_ptr<ClickIOSVO>&, const std::shared_ptr<kit::ViewController>&)>
        routeTapAction;
    // Logout: session keys removed, "LoginOutNotify" posted.
    std::function<void()> extiLogin;
    // Whether the user has a course slot on that day ("1" Monday .. "7" Sunday) of that teaching
    // week.
    std::function<bool(const std::string& week, const std::string& userId, const std::string& day)>
        selectCourceTimeByWeek;
    // Unseen messages of the signed-in user: of head type 2, and of the kinds the message centre
    // lists (1, 3 to 8, 101), the count its rows add up to.
    std::function<std::int64_t()> countUnseenSchoolMessages;
    std::function<std::int64_t()> countUnseenMyMessages;
    // Pulls the user's waiting messages.
    std::function<void(const std::string& userId)> getUserMessage;
    // A custom push message (and relayed remote notification) reaching the app.
    std::function<void(const kit::Notification&)> networkDidReceiveMessage;
    // The page code of a local page screen, or nothing for any other screen; and hiding that
    // screen's own bar.
    std::function<std::optional<std::int64_t>(const kit::ViewController&)> localPageCode;
    std::function<void(kit::ViewController&)> hideLocalPageBar;
};

ShellHooks& shellHooks();
// Empties every entry (tests).
void resetShellHooks();

} // namespace pellak
