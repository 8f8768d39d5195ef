/*
 * Turns a tap on a module or a click description into a page, a native screen or an opened
 * address. CanBeConfigureTool checks a module's conditions, then sorts its click by type; "in"
 * clicks go on to ClickEvents, which looks the event code up in the caller's dictionary and sorts
 * the target found there by its ending. Native targets are matched against kRows, which says how
 * each one opens and what it is given. Pages are opened through hooks that other layers fill, and
 * a tap whose hook is empty does nothing.
 */
#include "app/CanBeConfigureTool.h"

#include "CoreLib/DebugLog.h"
#include "CoreLib/RegularExpressionTool.h"
#include "CoreLib/String+OAURLEncodingAdditions.h"
#include "Entity/ModuleVO.h"
#include "app/AppScreens.h"
#include "app/BSNavigationController.h"
#include "base/BSViewController.h"
#include "base/Gates.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/Application.h"
#include "kit/ui/NavigationController.h"
#include "util/Common.h"

#include <array>

namespace pellak {

namespace {

using A = ClickAction;
using P = ClickPass;

// clang-format off
const std::array kRows = {
    ClickEventRow{"100", "notice.html", A::LocalPage},
    ClickEventRow{"101", "CulumScheduleViewController", A::Push, "CulumScheduleViewController"},
    ClickEventRow{"102", "ScoreMainViewController", A::Push, "ScoreMainViewController"},
    ClickEventRow{"102001", "QuerryCET4", A::PushWithBar, "EnglishViewController", P::None, 0, "kQuerryCET4",
                  "EnglishDetailViewController", "1"},
    ClickEventRow{"102002", "QuerryComputer", A::PushWithBar, "ComputerViewController", P::None, 0,
                  "kQuerryComputer", "ComputerDetailCon", "2"},
    ClickEventRow{"1029999", "score.html", A::LocalPage},
    ClickEventRow{"103", "address.html", A::LocalPage},
    ClickEventRow{"104", "classRoom.html", A::LocalPage},
    ClickEventRow{"105", "schoolInfo", A::Nothing},
    ClickEventRow{"106", "welcome", A::Nothing},
    ClickEventRow{"107", "UserTimeCon", A::Push, "UserTimeCon"},
    ClickEventRow{"109", "schoolOrganization", A::Push, "SchoolOrgController", P::UserLevel},
    ClickEventRow{"201", "active", A::Nothing},
    ClickEventRow{"201001", "activeInfo", A::WebPage, "", P::None, 5},
    ClickEventRow{"202", "MarketMainCon", A::Push, "MarketMainCon"},
    ClickEventRow{"202001", "MarketDetailCon", A::Push, "MarketDetailCon", P::DataIdAsIdNumber},
    ClickEventRow{"202002", "MarketMyCon", A::Push, "MarketMyCon", P::TypeZero},
    ClickEventRow{"203", "FindLostMainCon", A::Push, "FindLostMainCon"},
    ClickEventRow{"203001", "FindLostDetailCon", A::Push, "FindLostDetailCon", P::DataIdAsIdNumber},
    ClickEventRow{"203002", "FindLostMyCon", A::Push, "FindLostMyCon", P::TypeZero},
    ClickEventRow{"205001", "CollectController", A::Push, "CollectController", P::NoTabBar},
    ClickEventRow{"205002", "CircleDetailViewController", A::Push, "CircleDetailViewController",
                  P::DataIdAsIdNumber},
    ClickEventRow{"301", "userIndex.html", A::LocalPage},
    ClickEventRow{"302", "OtherHomeCon", A::Nothing},
    ClickEventRow{"303", "", A::Nothing},
    ClickEventRow{"304", "", A::Nothing},
    ClickEventRow{"305", "", A::Nothing},
    ClickEventRow{"403001", "", A::Nothing},
    ClickEventRow{"306", "BindEdu.html", A::LocalPage},
    ClickEventRow{"401", "noticeSetting", A::Present, "SetNewsCon"},
    ClickEventRow{"402", "BlackNameCon", A::Present, "BlackNameCon", P::HideBottomBar},
    ClickEventRow{"403", "about.html", A::LocalPage},
    ClickEventRow{"rank", "rank", A::WebPage, "", P::None, 8},
    ClickEventRow{"aboutUs", "aboutUs", A::WebPage, "", P::None, 9},
    ClickEventRow{"renZheng", "renZheng", A::WebPage, "", P::None, 10},
    ClickEventRow{"modifyRenZheng", "modifyRenZheng", A::WebPage, "", P::None, 11},
    ClickEventRow{"yonghuxieyi", "yonghuxieyi", A::WebPage, "", P::None, 12},
    ClickEventRow{"singlePresonage", "singlePresonage", A::WebPage, "", P::None, 13},
    ClickEventRow{"teacherPresonage", "teacherPresonage", A::WebPage, "", P::None, 14},
    ClickEventRow{"teacherAuthenPresonage", "teacherAuthenPresonage", A::WebPage, "", P::None, 15},
};
// clang-format on

std::string text(const std::optional<std::string>& value) {
    return value.value_or("");
}

} // namespace

std::span<const ClickEventRow> clickEventRows() {
    return kRows;
}

// One shared set for the whole app, made on first use. Its entries may be empty, so each call here
// tests the entry first.
ClickRouterHooks& clickRouterHooks() {
    static ClickRouterHooks hooks;
    return hooks;
}

// Gives only code and target, for example "101" to "CulumScheduleViewController". The rest of the
// row is found again later by target, in getViewControllerByStr, so a target changed in kRows
// changes both steps together.
kit::Dictionary GetClickEventsDicTool::getClickEvents() {
    kit::Dictionary table;
    for (const auto& row : kRows) {
        table.set(row.code, kit::Value(row.target));
    }
    return table;
}

// ---- "in" taps ---------------------------------------------------------------------------------

void ClickEvents::ClickEvents_(const std::shared_ptr<ClickIOSVO>& vo, const kit::Dictionary& dictionary,
                               const std::shared_ptr<kit::ViewController>& fatherCon) {
    // Works on a local ClickEvents that lasts for this one call. Father and click are set before
    // the lookup because the go methods read them from the object.
    ClickEvents events;
    events.father = fatherCon;
    events.vo = vo;
    if (!vo || !vo->data) {
        return;
    }
    const kit::Value* found = dictionary.find(*vo->data);
    const kit::Value target = found ? *found : kit::Value();
    // The second test also turns away a valid value that is not text; without it the dereference
    // below would have nothing to read.
    if (!Common::judgeValidString(target) || !target.text()) {
        XTLog::debugLog("click router: no target for event code " + *vo->data);
        return;
    }
    const std::string& name = *target.text();
    // The endings are searched anywhere in the name, and ".html" is tried first. Code "103" with
    // "address.html" opens a local page, while "107" with "UserTimeCon" has neither ending and is
    // treated as a native target.
    if (name.find(".html") != std::string::npos) {
        events.goLocaleHtmlWeb(name);
    } else if (name.find(".url") != std::string::npos) {
        events.goUrlWeb(name);
    } else {
        events.goProtozoan(name);
    }
}

void ClickEvents::goLocaleHtmlWeb(const std::string& target) {
    if (auto& open = clickRouterHooks().openLocalPage) {
        open(father, target);
    }
}

void ClickEvents::goUrlWeb(const std::string&) {
    if (auto& open = clickRouterHooks().openTapTarget) {
        open(father, vo, 0);
    }
}

// Searches by target, not by code, and takes the first match. The rows with an empty target share
// the action Nothing, so it does not matter which of them is found. LocalPage rows do not come
// here from ClickEvents_, since their targets contain ".html".
void ClickEvents::getViewControllerByStr(const std::string& target) {
    const ClickEventRow* found = nullptr;
    for (const auto& row : kRows) {
        if (target == row.target) {
            found = &row;
            break;
        }
    }
    if (!found || found->action == A::Nothing || !father) {
        return;
    }
    const auto& row = *found;
    auto& defaults = kit::UserDefaults::standard();
    if (row.action == A::WebPage) {
        if (auto& open = baseHooks().openTypedPage) {
            // Only page type 5 (activeInfo) is given the click's data id; the others get an empty
            // string. "rank", for instance, opens type 8 with "".
            open(father, row.webType, row.webType == 5 && vo ? text(vo->dataId) : std::string());
        }
        return;
    }
    std::string name = row.opens;
    // A query with a stored value under its key skips the entry screen: with "kQuerryCET4" set,
    // EnglishDetailViewController opens instead of EnglishViewController.
    if (row.action == A::PushWithBar && !defaults.objectForKey(row.storedKey).isNil()) {
        name = row.storedOpens;
    }
    auto screen = makeScreen(name);
    // The values are attached before the screen is pushed or presented, so they are already there
    // when it loads its view.
    switch (row.pass) {
    case P::DataIdAsIdNumber:
        screen->attach("idNumber", kit::Value(vo ? text(vo->dataId) : std::string()));
        break;
    case P::TypeZero:
        screen->attach("type", kit::Value(std::int64_t{0}));
        break;
    case P::UserLevel:
        screen->attach("schoolOrgUserType", kit::Value(defaults.integerForKey("userLevel")));
        break;
    case P::NoTabBar:
        screen->attach("isShowTabBar", kit::Value(false));
        break;
    case P::HideBottomBar:
        // Lasts only for a row that is presented, as 402 is; for a pushed row the assignment
        // further down overwrites it.
        screen->hidesBottomBarWhenPushed = true;
        break;
    case P::None:
        break;
    }
    if (row.action == A::Present) {
        // The screen becomes the root of a new stack, which gives it a navigation bar. The push
        // code adds a back button only above a root, so a presented screen must bring its own way
        // to close.
        father->presentViewController(kit::create<BSNavigationController>(screen), true);
        return;
    }
    // Push hides the tab bar and PushWithBar keeps it. This is set before the push because it
    // belongs to the screen being pushed.
    screen->hidesBottomBarWhenPushed = row.action == A::Push;
    if (auto stack = father->navigationController()) {
        stack->pushViewController(screen, true);
    }
    if (row.action == A::PushWithBar) {
        // Records which query was opened last, "1" for QuerryCET4 and "2" for QuerryComputer.
        defaults.setObject(kit::Value(row.queryType), "queryType");
    }
}

// ---- The router --------------------------------------------------------------------------------

void CanBeConfigureTool::addTapToView(const std::shared_ptr<kit::View>& view,
                                      const kit::Dictionary& dictionary,
                                      const std::shared_ptr<ModuleVO>& module,
                                      const std::shared_ptr<ClickIOSVO>& click, std::int32_t type,
                                      const std::shared_ptr<kit::ViewController>& fatherCon) {
    // Handles the tap at once and attaches nothing to the view. The tool lives only for this call,
    // so all its fields must be set before tapclick reads them.
    CanBeConfigureTool tool;
    tool.targetView = view;
    tool.dicViewCon = dictionary;
    tool.modVO = module;
    tool.clickVO = click;
    tool.clickType = type;
    tool.fatherCon = fatherCon;
    tool.tapclick(type);
}

// Type 1 goes straight to the click and passes none of the module's checks; type 0 runs them
// first. Other values do nothing.
void CanBeConfigureTool::tapclick(std::int32_t type) {
    if (type == 1) {
        clickIosVO(clickVO);
    } else if (type == 0) {
        clickModule(modVO);
    }
}

// The checks run in the order phone, user type, authentication, and the first that refuses ends
// the tap. A condition the module leaves empty is skipped.
void CanBeConfigureTool::clickModule(const std::shared_ptr<ModuleVO>& module) {
    if (!module) {
        return;
    }
    auto& defaults = kit::UserDefaults::standard();
    // The phone pattern must match the whole stored number; a pattern that does not compile or
    // runs out of time refuses.
    if (module->regular && !module->regular->empty()) {
        const auto tel = defaults.stringForKey("tel");
        // A missing phone number refuses just like one that does not match. The module's own
        // message is shown if it has one; otherwise the alert gets none.
        if (!tel || !RegularExpressionTool::regularByPredicate(*tel, *module->regular)) {
            gates::alertMessage(module->message && !module->message->empty() ? module->message
                                                                             : std::optional<std::string>(),
                                std::nullopt);
            return;
        }
    }
    if (module->identity && !module->identity->empty()) {
        const auto type = defaults.objectForKey("userType");
        const std::string typeText = type.isNil() ? std::string() : type.stringValue();
        // The identity is searched for the type as a piece of text, so "1,3" admits types "1" and
        // "3" and refuses "2". The empty type needs its own test because an empty string is found
        // in every string and would be let in.
        if (typeText.empty() || module->identity->find(typeText) == std::string::npos) {
            gates::alertMessage(std::nullopt, typeText);
            return;
        }
    }
    if (module->authed && kit::Value(*module->authed).boolValue()) {
        // Asked only when the module's authed value reads as true, and last, so a user already
        // refused for phone or type does not reach it.
        if (!PrivillgateTool::privillgate(module, fatherCon)) {
            return;
        }
    }
    if (module->clickIos) {
        clickIosVO(module->clickIos);
    }
}

// The module path and the direct click path meet here. A type other than the four below does
// nothing.
void CanBeConfigureTool::clickIosVO(const std::shared_ptr<ClickIOSVO>& click) {
    if (!click || !click->type) {
        return;
    }
    const std::string& type = *click->type;
    auto& openTarget = clickRouterHooks().openTapTarget;
    if (type == "in") {
        ClickEvents::ClickEvents_(click, dicViewCon, fatherCon);
    } else if (type == "out") {
        const bool remote = click->data && click->data->rfind("http://", 0) == 0;
        if (openTarget) {
            openTarget(fatherCon, click, remote ? 0 : 2);
        }
    } else if (type == "outtitle") {
        if (openTarget) {
            openTarget(fatherCon, click, 7);
        }
    } else if (type == "browser") {
        if (click->data) {
            // The text is encoded first, since an address may hold characters, such as Chinese
            // ones, that a URL cannot carry as they are.
            kit::Application::shared().openURL(OAURLEncodingAdditions::encodeUTF8(*click->data));
        }
    }
}

} // namespace pellak
