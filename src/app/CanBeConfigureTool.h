#pragma once
// The click router. Every configured tap ends here: a home tile or the home picture, the splash
// advert, a link into the app, a page command, the user-centre, settings and score-menu entries.
// A module passes its access rules first (phone pattern, user types, the module gate); then its
// tap action opens a native screen named by an event code, a web page, or the system browser.
// One router object per tap, holding nothing afterwards.
//
// The table of event codes is kClickEventRows: each row names its target and what it opens.

#include "kit/foundation/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace kit {
class View;
class ViewController;
} // namespace kit

namespace pellak {

struct ClickIOSVO;
struct ModuleVO;

// What a row of the event table does with its target.
enum class ClickAction {
    Nothing,
    LocalPage,   // the local page of the target's file name
    Push,        // the screen `opens`, pushed with the bottom bar hidden
    PushWithBar, // the screen `opens` (or `storedOpens` when `storedKey` holds a result), bar kept
    Present,     // the screen `opens` as root of a new navigation controller, presented
    WebPage,     // the server page of type `webType`
};

// What a pushed screen is handed, as attachments made before its view loads.
enum class ClickPass {
    None,
    DataIdAsIdNumber, // "idNumber" <- the tap's dataId
    TypeZero,         // "type" <- 0
    UserLevel,        // "schoolOrgUserType" <- the integer value of "userLevel"
    NoTabBar,         // "isShowTabBar" <- false
    HideBottomBar,    // presented with the bottom bar hidden
};

struct ClickEventRow {
    const char* code;
    const char* target;
    ClickAction action;
    const char* opens = "";
    ClickPass pass = ClickPass::None;
    long webType = 0;
    const char* storedKey = ""; // PushWithBar: the stored result that picks storedOpens
    const char* storedOpens = "";
    const char* queryType = ""; // PushWithBar: written to "queryType" afterwards
};

std::span<const ClickEventRow> clickEventRows();

// What the router opens that lives in layers above it: web pages of the server and of the local
// page package. An empty entry opens nothing.
struct ClickRouterHooks {
    // A tap action's page: kind 0 server page, 2 local page, 7 server page with a title.
    std::function<void(const std::shared_ptr<kit::ViewController>&, const std::shared_ptr<ClickIOSVO>&,
                       long kind)>
        openTapTarget;
    // The local page of a file name ("notice.html").
    std::function<void(const std::shared_ptr<kit::ViewController>&, const std::string& fileName)>
        openLocalPage;
};
ClickRouterHooks& clickRouterHooks();

class GetClickEventsDicTool {
public:
    // Event code -> target, made afresh.
    static kit::Dictionary getClickEvents();
};

class ClickEvents {
public:
    std::shared_ptr<kit::ViewController> father;
    std::shared_ptr<ClickIOSVO> vo;

    // Routes an "in" tap.
    static void ClickEvents_(const std::shared_ptr<ClickIOSVO>& vo, const kit::Dictionary& dictionary,
                             const std::shared_ptr<kit::ViewController>& fatherCon);
    void goLocaleHtmlWeb(const std::string& target);
    void goUrlWeb(const std::string& target);
    void goProtozoan(const std::string& target) { getViewControllerByStr(target); }
    void getViewControllerByStr(const std::string& target);
};

class CanBeConfigureToolDelegate {
public:
    virtual ~CanBeConfigureToolDelegate() = default;
    virtual bool privillegateCheckForCanBeConfigureTool() = 0;
};

class CanBeConfigureTool {
public:
    std::weak_ptr<CanBeConfigureToolDelegate> delegate;
    std::shared_ptr<ModuleVO> modVO;
    std::shared_ptr<ClickIOSVO> clickVO;
    std::int32_t clickType = 0;
    std::shared_ptr<kit::ViewController> fatherCon;
    kit::Dictionary dicViewCon;
    std::shared_ptr<kit::View> targetView;

    // Makes a router for one tap and acts at once (type 0 the module, 1 the tap action).
    static void addTapToView(const std::shared_ptr<kit::View>& view, const kit::Dictionary& dictionary,
                             const std::shared_ptr<ModuleVO>& module,
                             const std::shared_ptr<ClickIOSVO>& click, std::int32_t type,
                             const std::shared_ptr<kit::ViewController>& fatherCon);
    void tapclick(std::int32_t type);
    void clickModule(const std::shared_ptr<ModuleVO>& module);
    void clickIosVO(const std::shared_ptr<ClickIOSVO>& click);
};

} // namespace pellak
