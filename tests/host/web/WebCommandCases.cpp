// web_command_cases: the table of whose command a navigation is (tests/support/WebCommandCases.h)
// in the desktop browser engine, then what the engine keeps of a session. Pages come from a
// loopback server: the own host is 127.0.0.1, another host is "localhost" (the same server); a
// load that never ends stalls on the server's raw port. Every page passes the addresses its
// parent posts to it on to its own location, and a sub-frame tells its parent where it is (the
// parent reaches it back through the message's source: a frame in a shadow root is not among the
// window's frames). A
// click is a person's: the pointer is moved and pressed through the X server (its test
// extension) at the middle of the web view, where the sub-frame (of the view's whole size) or
// the page's own link lies. A sub-frame's page is held by an <iframe>, an <object> or an <embed>.
//
// The delegate hears of every command of the main frame, honoured or not; a sub-frame's command is
// followed by a marker command from the main frame: once the delegate has heard of the marker, the
// sub-frame's navigation is settled. It prints one line per case
//   case <name>: ok      or      case <name>: honoured [...] expected [...]
// and, when a click inside a sub-frame moved the top document to a page (the case ends there),
//   case <name>: the top moved to <address>
// and, when the view told of a load starting for a command (none may: a command is no load),
//   case <name>: a load started for [...]
// then, for the session's data, whether a cookie the server set comes back before and after the
// data is cleared (as at logout) and whether the page's storage survives:
//   data: cookie-before=yes cookie-after=no storage-after=none
// then, for a page's moves through its history (a sub-frame's history.back() with no click and its
// history.go(-1) on a click, then the top document's own link to history.back()):
//   history: frame-back=stayed frame-click-go=stayed page-back=went
// and the sub-frame's history.back() after a move of the top's own (a pushed entry it went back
// from, a move forward where there is none) or the app's (back from such an entry) that asked the
// engine nothing, beside the same pages with an idle frame:
//   history after: own-dialog frame=stayed idle=stayed app-dialog frame=stayed idle=stayed
//   own-nowhere frame=stayed idle=stayed      (on one line)
// and the sub-frame's moves with no click (history.back(), history.go(-1), through a frame of its
// own, with a function borrowed from one) while the top stays on an entry it pushed itself:
//   history pushed: back=stayed go=stayed child=stayed child-borrowed=stayed idle=stayed
// and what pages that save files from timers (an <a download> of the top over a file that is
// there and one of its sub-frame, an attachment, endless downloads of the top and the sub-frame)
// left in the download folder, new files and files that changed or went:
//   downloads: new=none changed=none
// and, for a script evaluated inside the page's finished load, its answer and whether work the app
// posted before it, or the title the script set, reached the app inside the call or only after:
//   wait: answer=answered app-inside=no page-inside=no app-after=yes page-after=yes
// Then the table of what a bridge command does to the server page screen
// (tests/support/BridgeEffectCases.h), one line per case:
//   bridge case <name>: ok      or      bridge case <name>: got <effect> expected <effect>
// Then a page that names itself with sixteen million characters in the server page screen, whose
// bar takes a cut title, and what that cost the window beside a page named with four characters
// (the longest the app's sources went without a turn, the times the app waited for the engine
// alone, the bytes the app read), from the screen's push until it is named:
//   title: cut      or      title: length=<bytes>
//   title cost: turn <ms> ms waits <n> read <bytes> bytes, short title turn <ms> ms waits <n> read ...
// and the same for a script whose answer is sixty-four million characters (the page's string
// functions replaced), beside one of a thousand:
//   answer: length <bytes> turn <ms> ms waits <n> read <bytes> bytes, short length <bytes> turn ...
// then a page that redefines its document's readyState, title and location getters to run for
// seconds, loading itself three times in the server page screen, beside a plain page doing the same
// (the longest the app's sources went without a turn and the times the app waited for the engine,
// from the screen's push until it is named after the third load), and how many times anything
// read those getters:
//   held: title <title> turn <ms> ms waits <n>, plain title <title> turn <ms> ms waits <n>, reads <n>
// and a page whose own script holds its thread once loaded until it is let go: once a script of the
// app was left unanswered, what the next one answers, the longest turn and the times the app waited
// for the engine while it was asked, beside a script asked of a plain page, and whether the page
// answers again once its script has ended:
//   busy: second <answer> turn <ms> ms waits <n>, plain turn <ms> ms waits <n>, answers again=yes
// then six documents in the server page screen, each holding its thread after its load until the
// main loop has turned three times since (else eight seconds), then opening the next: how many the
// loop's turns let go, how often the app waited for the engine meanwhile, and the screen's title:
//   spin chain: let go 6 of 6, waits 0, title spin 6
// then Escape on the server page screen's first page with the page's process stopped:
//   escape: stopped the page, taken=yes went back=yes waits 0
// and, last, the engine's process killed under a page the screen shows (on the module's road there
// is none: "gone: no process of its own"):
//   gone: failure=shown reload=shown process=new
// (the failure page shown, its 重新加载 clicked, the page shown again in a new process).
// Exit codes: 0 every case as expected, 6 a case not, 4 a page did not load within the bound,
// 5 no browser engine.
//
// Run with --guards, it takes instead what a page may not have and where the session may not go.
// First the addresses a tap's data or a page's command may name in odd forms (a backslash, escapes,
// case) that read as the own host one way and the other host another, each opened as the app
// opens it, then one that carries the token to the other host straight to the engine, and one line
// for each with where the engine went and whether the token reached the other host:
//   token <form>: host=<host> token=none      or      ... token=left
// (host=none: the engine went nowhere). Then a page that calls print() from a timer, and on a
// person's click asks for full screen and the pointer, and one that asks for every permission (on
// load and on a click), each telling the test server what it got; native windows opened meanwhile
// are counted on the display:
//   powers: print=<returned|...> dialogs=<n> fullscreen=<granted|refused> pointerlock=<...>
//   asks: <name>=<answer> ...
// and after each of those two pages the engine's content processes are killed: the screen shows
// its failure page, and the program lives on to say so:
//   ended after <powers|asks>: failure=shown

#include "support/WebCommandCases.h"
#include "Entity/ClickIOSVO.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/SecureStore.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/host/Host.h"
#include "kit/host/RunLoopSource.h"
#include "kit/host/WebKitView.h"
#include "kit/testing/Fixture.h"
#include "kit/ui/Application.h"
#include "kit/ui/EscapeKey.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"
#include "kit/web/WebEngine.h"
#include "kit/web/WebView.h"
#include "src/web/BridgeEffectRead.h"
#include "src/web/WebScreenFixture.h"
#include "support/BridgeEffectCases.h"
#include "support/TestServer.h"
#include "web/GoWebTool.h"
#include "web/VornWebViewController.h"
#include "web/WebServices.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gdk/x11/gdkx.h>
#include <glib.h>
#include <gtk/gtk.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using kit::testing::RawReply;
using kit::testing::ServerReply;
using kit::testing::ServerRequest;
using webcases::Step;

// Every page: addresses posted from the parent become its location, "arm:KIND:ADDRESS" makes the
// whole page one thing to click that sends the top document to the address (KIND: top, parent,
// open, link, form) or goes back through the history (back: a link to history.back(); go:
// history.go(-1)), and "history:back" has it call history.back() with no click at all; a sub-frame
// tells its parent where it is once loaded, that it is armed and that it was clicked ("frame:..."
// in the parent's window.frameAt; a page of its own keeps it). The top's own moves: "own:push"
// pushes a history entry (a dialog opens: window.dialog is "open"), "own:dialog" pushes one and
// goes back from it (the dialog closes: "closed"), "own:nowhere" asks to go forward and five
// entries on, where there are none (window.asked is "nowhere" once it has).
constexpr const char* kPageScript =
    "<script>"
    "function tell(what) {"
    "  if (window.parent !== window) { window.parent.postMessage('frame:' + what, '*'); }"
    "  else { window.frameAt = 'frame:' + what; }"
    "}"
    "function arm(kind, url) {"
    "  var whole = 'display:block;position:fixed;left:0;top:0;width:100%;height:100%;margin:0;border:0';"
    "  var thing;"
    "  if (kind === 'link' || kind === 'back') {"
    "    thing = document.createElement('a');"
    "    if (kind === 'back') { thing.href = 'javascript:history.back()'; }"
    "    else { thing.href = url; thing.target = '_top'; }"
    "    thing.textContent = 'go'; thing.style.cssText = whole;"
    "  } else if (kind === 'form') {"
    "    thing = document.createElement('form'); thing.action = url; thing.method = 'post';"
    "    thing.target = '_top';"
    "    var button = document.createElement('button'); button.type = 'submit'; button.textContent = 'go';"
    "    button.style.cssText = whole; thing.appendChild(button);"
    "  } else {"
    "    thing = document.createElement('div'); thing.textContent = 'go'; thing.style.cssText = whole;"
    "    thing.onclick = function () {"
    "      if (kind === 'top') { top.location.href = url; }"
    "      else if (kind === 'parent') { parent.location = url; }"
    "      else if (kind === 'go') { history.go(-1); }"
    "      else { window.open(url, '_top'); }"
    "    };"
    "  }"
    "  document.body.appendChild(thing);"
    "  addEventListener('click', function () { tell('clicked'); }, true);"
    "  tell('armed');"
    "}"
    "addEventListener('message', function (e) {"
    "  var text = String(e.data);"
    "  if (text.indexOf('frame:') === 0) { window.frameAt = text; window.theFrame = e.source; }"
    "  else if (text.indexOf('arm:') === 0) {"
    "    var rest = text.substring(4); var at = rest.indexOf(':');"
    "    arm(rest.substring(0, at), rest.substring(at + 1));"
    "  } else if (text === 'history:back') { history.back(); tell('went-back'); }"
    "  else if (text === 'history:go') { history.go(-1); tell('went-back'); }"
    "  else if (text.indexOf('history:child') === 0) {"
    "    var child = document.createElement('iframe'); document.body.appendChild(child);"
    "    if (text === 'history:child') { child.contentWindow.history.back(); }"
    "    else { child.contentWindow.History.prototype.back.call(history); }"
    "    tell('went-back');"
    "  }"
    "  else if (text === 'own:push') { window.dialog = 'open'; history.pushState({dialog: 1}, ''); }"
    "  else if (text === 'own:dialog') {"
    "    window.dialog = 'open'; history.pushState({dialog: 1}, '');"
    "    setTimeout(function () { history.back(); }, 50);"
    "  } else if (text === 'own:nowhere') { history.forward(); history.go(5); window.asked = 'nowhere'; }"
    "  else { location.href = text; }"
    "});"
    "addEventListener('popstate', function () {"
    "  if (window.dialog === 'open') { window.dialog = 'closed'; }"
    "});"
    "addEventListener('load', function () { if (window.parent !== window) { tell(location.pathname); } });"
    "</script>";

std::string page(const std::string& body) {
    return std::string(
               "<!doctype html><html><head><meta charset=\"utf-8\"><title>page</title></head><body>") +
           body + kPageScript + "</body></html>";
}

// After a command, the page keeps its process busy for a second and a half, in stretches a
// little longer than a person notices, so that the engine refuses the command late.
constexpr const char* kBusyAfter = "window.busyUntil = Date.now() + 1500;"
                                   "setTimeout(function busy() {"
                                   "  var end = Date.now() + 300; while (Date.now() < end) {}"
                                   "  if (Date.now() < window.busyUntil) { setTimeout(busy, 0); }"
                                   "}, 0);";

// How often a condition only a script can read (a page's own variable) is looked at again while
// nothing reaches the main loop.
constexpr guint kLookAgainMilliseconds = 10;

// Runs the main loop (the engine answers on it) until the condition holds or the bound passes. The
// condition is looked at again after whatever the loop dispatched, and at the latest after
// kLookAgainMilliseconds: a page's variable changes without a word to the app, and asking the page
// without a pause would keep the engine's processes busy answering instead of loading.
bool waitUntil(const std::function<bool()>& condition, double seconds = 20) {
    const auto deadline =
        std::chrono::steady_clock::now() +
        std::chrono::milliseconds(static_cast<long>(seconds * kit::testing::kHangGuardStretch * 1000));
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        GSource* lookAgain = g_timeout_source_new(kLookAgainMilliseconds);
        g_source_set_callback(
            lookAgain, [](gpointer) { return G_SOURCE_REMOVE; }, nullptr, nullptr);
        g_source_attach(lookAgain, nullptr);
        g_main_context_iteration(nullptr, TRUE);
        g_source_destroy(lookAgain);
        g_source_unref(lookAgain);
    }
    return true;
}

// What the page answers the script, once the view hands it on (by the bound given, at the latest:
// "" then).
std::string answerOf(kit::WebView& view, const std::string& script,
                     double bound = kit::WebView::kScriptAnswerSeconds) {
    auto answer = std::make_shared<std::optional<std::string>>();
    view.evaluateJavaScript(
        script, [answer](const std::string& text) { *answer = text; }, bound);
    waitUntil([&answer] { return answer->has_value(); }, bound + 5);
    return answer->value_or("");
}

// The kind of thing a click step arms.
const char* armedKind(Step step) {
    switch (step) {
    case Step::FrameClicksTop:
        return "top";
    case Step::FrameClicksParent:
        return "parent";
    case Step::FrameClicksOpen:
        return "open";
    case Step::FrameClicksForm:
        return "form";
    default:
        return "link";
    }
}

// The longest the app's own sources went without a turn while it lives, in seconds: a timer of the
// main context, looked at whenever it runs while they are not held (they are while the app waits
// for the engine alone).
class TurnWatch {
public:
    TurnWatch() : last_(now()) { source_ = g_timeout_add(5, &TurnWatch::tick, this); }
    ~TurnWatch() { g_source_remove(source_); }
    TurnWatch(const TurnWatch&) = delete;
    TurnWatch& operator=(const TurnWatch&) = delete;

    double longest() const { return std::max(longest_, now() - last_); }

private:
    static double now() { return static_cast<double>(g_get_monotonic_time()) / G_USEC_PER_SEC; }
    static gboolean tick(gpointer data) {
        auto* self = static_cast<TurnWatch*>(data);
        if (!kit::host::appSourcesHeld()) {
            const double at = now();
            self->longest_ = std::max(self->longest_, at - self->last_);
            self->last_ = at;
        }
        return G_SOURCE_CONTINUE;
    }

    guint source_ = 0;
    double last_ = 0;
    double longest_ = 0;
};

// The bytes this process has read so far (files, pipes and sockets alike); -1 when unknown.
long long bytesRead() {
    std::ifstream io("/proc/self/io");
    std::string name;
    long long value = 0;
    while (io >> name >> value) {
        if (name == "rchar:") {
            return value;
        }
    }
    return -1;
}

void giveUp(const std::string& what) {
    std::printf("did not happen within the bound: %s\n", what.c_str());
    std::fflush(stdout);
    std::_Exit(4);
}

// Inside the first finished load, posts work to the app and evaluates a script that changes the
// page's title: the call returns at once, and its answer comes later, as the app's work and the
// page's title do.
class WaitAlone : public kit::WebViewDelegate {
public:
    void webViewDidFinishLoad(kit::WebView& view) override {
        if (asked) {
            return;
        }
        asked = true;
        kit::dispatch::main([this] { appRan = true; });
        view.evaluateJavaScript("document.title = 'changed'; 'answered'",
                                [this](const std::string& text) { answer = text; });
        appInside = appRan;
        pageInside = titles > 0;
    }
    // Only the title the script set counts: the page's own title may reach the app before or
    // after its load finishes, whichever the engine's processes send first.
    void webViewDidChangeTitle(kit::WebView& view) override {
        if (view.title() == "changed") {
            ++titles;
        }
    }

    bool asked = false;
    bool appRan = false;
    int titles = 0;
    std::string answer;
    bool appInside = false;
    bool pageInside = false;
};

// The screen's own delegate, told on, with the addresses it refused.
class AskedDelegate : public kit::WebViewDelegate {
public:
    explicit AskedDelegate(std::shared_ptr<kit::WebViewDelegate> screen) : screen_(std::move(screen)) {}
    bool webViewShouldStartLoad(kit::WebView& view, const kit::WebRequest& request,
                                kit::WebViewNavigationType type) override {
        const bool go = screen_->webViewShouldStartLoad(view, request, type);
        if (!go) {
            refused.push_back(request.url);
        }
        return go;
    }
    void webViewDidStartLoad(kit::WebView& view) override { screen_->webViewDidStartLoad(view); }
    void webViewDidFinishLoad(kit::WebView& view) override { screen_->webViewDidFinishLoad(view); }
    void webViewDidFailLoad(kit::WebView& view, const kit::Error& error) override {
        screen_->webViewDidFailLoad(view, error);
    }
    void webViewDidChangeTitle(kit::WebView& view) override { screen_->webViewDidChangeTitle(view); }
    void webViewDidChangeProgress(kit::WebView& view, double progress) override {
        screen_->webViewDidChangeProgress(view, progress);
    }

    std::vector<std::string> refused;

private:
    std::shared_ptr<kit::WebViewDelegate> screen_;
};

class CasesDelegate : public kit::ApplicationDelegate {
public:
    bool didFinishLaunching(kit::Application&, const kit::Dictionary&) override {
        if (!kit::host::webEngineAvailable()) {
            std::printf("no browser engine\n");
            std::fflush(stdout);
            std::_Exit(5);
        }
        window_ = kit::create<kit::Window>(kit::Screen::main().bounds());
        window_->setRootViewController(kit::create<kit::ViewController>());
        window_->makeKeyAndVisible();
        serve();
        // Outside the kit's turns: what the app posts runs while a case waits.
        g_timeout_add(
            100,
            [](gpointer self) {
                static_cast<CasesDelegate*>(self)->run();
                return G_SOURCE_REMOVE;
            },
            this);
        return true;
    }

private:
    void serve() {
        server_.start();
        const std::string frameURL = "http://localhost:" + std::to_string(server_.port()) + "/frame";
        server_.route("GET", "/page", ServerReply::text(page("page"), "text/html"));
        server_.route(
            "GET", "/framed",
            ServerReply::text(
                page("framed<iframe style=\"position:fixed;left:0;top:0;width:100%;height:100%;border:0\" "
                     "src=\"" +
                     frameURL + "\"></iframe>"),
                "text/html"));
        // The same page of the other host in an <object> and in an <embed>.
        const std::string whole = "position:fixed;left:0;top:0;width:100%;height:100%;border:0";
        server_.route("GET", "/objected",
                      ServerReply::text(page("objected<object type=\"text/html\" style=\"" + whole +
                                             "\" data=\"" + frameURL + "\"></object>"),
                                        "text/html"));
        server_.route("GET", "/embedded",
                      ServerReply::text(page("embedded<embed type=\"text/html\" style=\"" + whole +
                                             "\" src=\"" + frameURL + "\">"),
                                        "text/html"));
        // The same page in a sub-frame that comes to be otherwise: an <object> or <embed> given its
        // address a moment after it was inserted; an <iframe> in an open, a closed or a declared
        // shadow root; one made with a prefixed name, inside a <div>.
        const std::string late = "<script>"
                                 "function late(name, attribute) {"
                                 "  var holder = document.createElement(name); holder.type = 'text/html';"
                                 "  holder.style.cssText = '" +
                                 whole +
                                 "';"
                                 "  document.body.appendChild(holder);"
                                 "  setTimeout(function () { holder.setAttribute(attribute, '" +
                                 frameURL +
                                 "'); }, 50);"
                                 "}</script>";
        server_.route(
            "GET", "/late-object",
            ServerReply::text(page("late" + late + "<script>late('object', 'data');</script>"), "text/html"));
        server_.route(
            "GET", "/late-embed",
            ServerReply::text(page("late" + late + "<script>late('embed', 'src');</script>"), "text/html"));
        const std::string frameTag = "<iframe style=\"" + whole + "\" src=\"" + frameURL + "\"></iframe>";
        for (const char* mode : {"open", "closed"}) {
            server_.route(
                "GET", std::string("/") + mode + "-shadow",
                ServerReply::text(page(std::string("shadow<div id=\"host\"></div><script>"
                                                   "document.getElementById('host').attachShadow({mode: '") +
                                       mode + "'}).innerHTML = '" + frameTag + "';</script>"),
                                  "text/html"));
        }
        server_.route("GET", "/declared-shadow",
                      ServerReply::text(page("declared<div><template shadowrootmode=\"open\">" + frameTag +
                                             "</template></div>"),
                                        "text/html"));
        server_.route(
            "GET", "/prefixed",
            ServerReply::text(page("prefixed<script>"
                                   "var frame = document.createElementNS('http://www.w3.org/1999/xhtml', "
                                   "'h:iframe');"
                                   "frame.setAttribute('style', '" +
                                   whole + "'); frame.setAttribute('src', '" + frameURL +
                                   "');"
                                   "var box = document.createElement('div'); box.appendChild(frame);"
                                   "document.body.appendChild(box);</script>"),
                              "text/html"));
        server_.route("GET", "/away", ServerReply::text(page("away"), "text/html"));
        server_.route("GET", "/between", ServerReply::text(page("between"), "text/html"));
        server_.route(
            "GET", "/long-title",
            ServerReply::text(page("long<script>document.title = 'T'.repeat(16e6);</script>"), "text/html"));
        server_.route("GET", "/short-title",
                      ServerReply::text(page("short<script>document.title = 'TTTT';</script>"), "text/html"));
        server_.route("GET", "/frame", ServerReply::text(page("frame"), "text/html"));
        serveGuards();
        // Pages that load themselves three times (the load's number after "?"), named after it; the
        // held one then redefines the document's getters the app might read to run four seconds.
        auto loadsItself = [](const std::string& name, const std::string& held) {
            return std::string("<!doctype html><html><head><meta charset=\"utf-8\"></head><body>") + name +
                   "<script>var n = Number(location.search.substring(1)) || 1;"
                   "document.title = '" +
                   name + " ' + n;" + held +
                   "if (n < 3) { addEventListener('load', function () { setTimeout(function () {"
                   "  location.href = location.pathname + '?' + (n + 1); }, 0); }); }"
                   "</script></body></html>";
        };
        // Every read of a held getter is told to the server ("/held-read") before it spins.
        const std::string held =
            "function spin(value) {"
            "  try { var told = new XMLHttpRequest(); told.open('GET', '/held-read', false); told.send(); }"
            "  catch (e) {}"
            "  var end = Date.now() + 4000; while (Date.now() < end) {} return value; }"
            "function hold(type, name, value) {"
            "  try { Object.defineProperty(type.prototype, name, {configurable: true,"
            "    get: function () { return spin(value); }}); } catch (e) {}"
            "}"
            "hold(Document, 'readyState', 'complete'); hold(Document, 'title', 'held');"
            "hold(Document, 'location', 'http://held.example/');"
            "hold(Document, 'URL', 'http://held.example/');"
            "hold(Location, 'href', 'http://held.example/');";
        server_.route("GET", "/held", ServerReply::text(loadsItself("held", held), "text/html"));
        server_.route("GET", "/plain", ServerReply::text(loadsItself("plain", ""), "text/html"));
        server_.route("GET", "/held-read", ServerReply::text("told", "text/plain"));
        // Once loaded, the page's own script holds its thread until the run lets it go: it asks
        // "/busy-hold" and waits for the answer (a synchronous request holds the thread as a loop
        // does, without spending a core on it), which comes once the run lets it go, or after a
        // second, when the page asks again; up to a minute in all.
        server_.route("GET", "/busy",
                      ServerReply::text(page("busy<script>addEventListener('load', function () {"
                                             "  setTimeout(function () {"
                                             "    var end = Date.now() + 60000;"
                                             "    while (Date.now() < end) {"
                                             "      var hold = new XMLHttpRequest();"
                                             "      hold.open('GET', '/busy-hold', false); hold.send();"
                                             "      if (hold.responseText === 'go') { break; }"
                                             "    }"
                                             "  }, 0); });</script>"),
                                        "text/html"));
        // Six documents, each opening the next once its own script has held its thread after its
        // load (a synchronous request asked again and again, as a loop does) until the run lets it
        // go or eight seconds have passed; each is named after its number.
        server_.route("GET", "/spin",
                      ServerReply::text(
                          "<!doctype html><html><head><meta charset=\"utf-8\"></head><body>spin<script>"
                          "var n = Number(location.search.substring(1)) || 1; document.title = 'spin ' + n;"
                          "addEventListener('load', function () { setTimeout(function () {"
                          "  var end = Date.now() + 8000;"
                          "  while (Date.now() < end) {"
                          "    var hold = new XMLHttpRequest();"
                          "    hold.open('GET', '/spin-hold?' + n, false); hold.send();"
                          "    if (hold.responseText === 'go') { break; }"
                          "  }"
                          "  if (n < 6) { location.href = location.pathname + '?' + (n + 1); }"
                          "}, 0); });</script></body></html>",
                          "text/html"));
        server_.route("GET", "/spin-hold", [this](const kit::testing::ServerRequest& request) {
            const int n = std::atoi(request.query.c_str());
            std::unique_lock lock(spinMutex_);
            spinning_ = std::max(spinning_, n);
            const bool go =
                spinLetGo_.wait_for(lock, std::chrono::milliseconds(200), [&] { return spinFree_ >= n; });
            if (go) {
                spinsLetGo_.insert(n);
            }
            return ServerReply::text(go ? "go" : "hold");
        });
        server_.route("GET", "/busy-hold", [this](const kit::testing::ServerRequest&) {
            std::unique_lock lock(busyMutex_);
            const bool go =
                busyLetGo_.wait_for(lock, std::chrono::seconds(1), [this] { return busyMayEnd_; });
            return ServerReply::text(go ? "go" : "hold");
        });
        // Downloads started from timers, with no gesture: the top's <a download> over a file
        // that is there, its sub-frame's (of the other host) of a new name once it has told its
        // parent where it is, then the sub-frame's endless download; the top goes to an
        // attachment and an endless download itself.
        server_.route(
            "GET", "/download-page",
            ServerReply::text(page("saving<a id=\"save\" download=\"escape.txt\" href=\"/saved\">save</a>"
                                   "<iframe style=\"" +
                                   whole + "\" src=\"" + foreign("/download-frame") +
                                   "\"></iframe><script>setTimeout(function () {"
                                   "  document.getElementById('save').click(); window.saved = 'clicked';"
                                   "}, 50);</script>"),
                              "text/html"));
        server_.route("GET", "/download-frame",
                      ServerReply::text(page("<a id=\"save\" download=\"dir.txt\" href=\"/saved\">save</a>"
                                             "<script>addEventListener('load', function () {"
                                             "  setTimeout(function () {"
                                             "    document.getElementById('save').click(); tell('saved');"
                                             "    setTimeout(function () { location.href = '" +
                                             server_.rawURL("/endless", "localhost") +
                                             "'; }, 500);"
                                             "  }, 50);"
                                             "});</script>"),
                                        "text/html"));
        server_.route("GET", "/saved", ServerReply::text("NEW", "text/plain"));
        server_.route("GET", "/attachment",
                      ServerReply::text("NEW", "text/plain")
                          .withHeader("Content-Disposition", "attachment; filename=\"bashrc\""));
        // Sixteen MiB in pieces of 64 KiB, one every 10 ms, and then never an end.
        for (const auto& [path, name] :
             {std::pair{"/endless", "frame-endless.bin"}, std::pair{"/endless-top", "endless.bin"}}) {
            RawReply endless = RawReply::bytes("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                                               "Content-Disposition: attachment; filename=\"" +
                                               std::string(name) + "\"\r\n\r\n");
            for (int i = 0; i < 256; ++i) {
                endless.then(std::string(64 * 1024, 'x'), 0.01);
            }
            endless.end = RawReply::End::Stall;
            server_.routeRaw(path, std::move(endless));
        }
        // Redirects: to the own page (asked of the other host), to a command, and within the other
        // host (asked by its sub-frame).
        server_.route("POST", "/to-own",
                      ServerReply::text("", "text/html", 303).withHeader("Location", own("/page")));
        server_.route("GET", "/to-command",
                      ServerReply::text("", "text/html", 303).withHeader("Location", webcases::commandOf(1)));
        server_.route("GET", "/frame-redirect",
                      ServerReply::text("", "text/html", 303).withHeader("Location", foreign("/next")));
        server_.route("GET", "/next", ServerReply::text(page("next"), "text/html"));
        server_.routeRaw("/slow", RawReply::bytes("", RawReply::End::Stall));
        // The session's data: a cookie, a cached reply and the page's storage.
        server_.route("GET", "/session", [](const ServerRequest&) {
            return ServerReply::text(page("session<script>localStorage.setItem('kept', 'yes');</script>"),
                                     "text/html")
                .withHeader("Set-Cookie", "session=cookie-secret-4711; Path=/; Max-Age=3600")
                .withHeader("Cache-Control", "max-age=3600");
        });
        server_.route("GET", "/check", ServerReply::text(page("check"), "text/html"));
        // The server page screen's pages.
        for (const char* name : {"p1", "p2", "p3"}) {
            server_.route(
                "GET", std::string("/") + name,
                ServerReply::text(std::string("<!doctype html><html><head><meta charset=\"utf-8\"><title>") +
                                      name + "</title></head><body>" + name + "</body></html>",
                                  "text/html"));
        }
    }

    // The pages of the guards' run: where an address went (/x), and pages that try powers no page
    // has and tell the server what they got (/told?NAME=ANSWER).
    void serveGuards() {
        server_.route("GET", "/x", ServerReply::text(page("x"), "text/html"));
        server_.route("GET", "/told", ServerReply::text("", "text/plain", 204));
        const std::string whole =
            "<div id=\"whole\" style=\"position:fixed;left:0;top:0;width:100%;height:100%\">"
            "tap</div>";
        const std::string tell = "function tell(name, value) { fetch('/told?' + name + '=' + value, "
                                 "{cache: 'no-store'}).catch(function () {}); }";
        auto guardPage = [&](const std::string& title, const std::string& script) {
            return "<!doctype html><html><head><meta charset=\"utf-8\"><title>" + title +
                   "</title></head><body style=\"margin:0\">" + whole + "<script>" + tell + script +
                   "tell('ready', 'yes');</script></body></html>";
        };
        // print() from a timer, no gesture; full screen and the pointer on a click.
        server_.route(
            "GET", "/powers",
            ServerReply::text(
                guardPage(
                    "powers",
                    "setTimeout(function () {"
                    "  try { window.print(); tell('print', 'returned'); } catch (e) { tell('print', "
                    "'threw'); }"
                    "}, 0);"
                    "document.addEventListener('pointerlockchange', function () {"
                    "  tell('pointerlock', document.pointerLockElement ? 'granted' : 'released'); });"
                    "document.addEventListener('pointerlockerror', function () {"
                    "  tell('pointerlock', 'refused'); });"
                    "document.getElementById('whole').addEventListener('click', function () {"
                    "  var e = document.documentElement;"
                    "  var ask = e.requestFullscreen || e.webkitRequestFullscreen;"
                    "  if (!ask) { tell('fullscreen', 'refused'); } else {"
                    "    try { var p = ask.call(e);"
                    "      if (p && p.then) { p.then(function () { tell('fullscreen', 'granted'); },"
                    "                               function () { tell('fullscreen', 'refused'); }); }"
                    "      else { setTimeout(function () { tell('fullscreen',"
                    "        document.fullscreenElement || document.webkitFullscreenElement ? 'granted'"
                    "        : 'refused'); }, 500); }"
                    "    } catch (x) { tell('fullscreen', 'refused'); } }"
                    "  try { var l = document.body.requestPointerLock();"
                    "    if (l && l.catch) { l.catch(function () { tell('pointerlock', 'refused'); }); }"
                    "  } catch (x) { tell('pointerlock', 'refused'); }"
                    "});"),
                "text/html"));
        // Every permission a page can ask for: at load, and on a click those that take a gesture.
        server_.route(
            "GET", "/asks",
            ServerReply::text(
                guardPage(
                    "asks",
                    "function granted() { return 'granted'; }"
                    "function answer(name, ask) {"
                    "  try { Promise.resolve(ask()).then(function (v) { tell(name, String(v)); },"
                    "    function () { tell(name, 'refused'); }); } catch (e) { tell(name, 'refused'); } }"
                    "answer('geolocation', function () { return new Promise(function (ok, no) {"
                    "  navigator.geolocation.getCurrentPosition(function () { ok('granted'); }, no); }); });"
                    "answer('media', function () {"
                    "  return navigator.mediaDevices.getUserMedia({audio: true, video: true}).then(granted); "
                    "});"
                    "answer('query-geolocation', function () {"
                    "  return navigator.permissions.query({name: 'geolocation'}).then(function (s) {"
                    "    return s.state; }); });"
                    "answer('query-notifications', function () {"
                    "  return navigator.permissions.query({name: 'notifications'}).then(function (s) {"
                    "    return s.state; }); });"
                    "document.getElementById('whole').addEventListener('click', function () {"
                    "  answer('notification', function () { return Notification.requestPermission(); });"
                    "  answer('clipboard', function () { return "
                    "navigator.clipboard.readText().then(granted); });"
                    "});"),
                "text/html"));
    }

    std::string own(const std::string& path) const { return server_.url(path); }
    std::string foreign(const std::string& path) const {
        return "http://localhost:" + std::to_string(server_.port()) + path;
    }

    std::shared_ptr<kit::WebView> makeView() {
        auto view = kit::create<kit::WebView>();
        view->setFrame(kit::Rect{0, 64, 375, 500});
        window_->rootViewController()->view()->addSubview(view);
        return view;
    }

    // A person's click at the point of the view (its middle when none is given): the pointer moved
    // and pressed through the X server, where the page's window (the engine's process) or widget
    // (the module) takes it.
    bool clickInside(const kit::WebView& view, std::optional<kit::Point> at = std::nullopt) {
        GListModel* toplevels = gtk_window_get_toplevels();
        GtkWindow* window = nullptr;
        for (guint i = 0; i < g_list_model_get_n_items(toplevels) && !window; ++i) {
            auto* candidate = GTK_WINDOW(g_list_model_get_item(toplevels, i));
            if (gtk_widget_get_mapped(GTK_WIDGET(candidate))) {
                window = candidate;
            }
            g_object_unref(candidate);
        }
        GtkWidget* screen = window ? gtk_window_get_child(window) : nullptr;
        GdkSurface* surface = window ? gtk_native_get_surface(GTK_NATIVE(window)) : nullptr;
        if (!screen || !surface || !GDK_IS_X11_SURFACE(surface)) {
            return false;
        }
        // The window's child is the phone's screen, the points scaled to its pixels.
        graphene_point_t origin;
        if (!gtk_widget_compute_point(screen, GTK_WIDGET(window), graphene_point_init(&origin, 0, 0),
                                      &origin)) {
            return false;
        }
        double surfaceX = 0;
        double surfaceY = 0;
        gtk_native_get_surface_transform(GTK_NATIVE(window), &surfaceX, &surfaceY);
        const double scale = gtk_widget_get_width(screen) / kit::Screen::main().bounds().size.width;
        const kit::Rect frame = view.frame();
        const kit::Point inside = at.value_or(kit::Point{frame.size.width / 2, frame.size.height / 2});
        const double x = origin.x + surfaceX + (frame.origin.x + inside.x) * scale;
        const double y = origin.y + surfaceY + (frame.origin.y + inside.y) * scale;
        Display* display = gdk_x11_display_get_xdisplay(gdk_surface_get_display(surface));
        const ::Window root = DefaultRootWindow(display);
        int rootX = 0;
        int rootY = 0;
        ::Window child = 0;
        XTranslateCoordinates(display, gdk_x11_surface_get_xid(surface), root, static_cast<int>(x),
                              static_cast<int>(y), &rootX, &rootY, &child);
        XTestFakeMotionEvent(display, -1, rootX, rootY, CurrentTime);
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XSync(display, False);
        return true;
    }

    // Arms the whole page (the main frame's, or the sub-frame's) with a thing to click that sends
    // the top document to the command, and clicks it.
    void armAndClick(kit::WebView& view, const char* kind, const std::string& command, bool inFrame) {
        const std::string arm = std::string("arm:") + kind + ":" + command;
        answerOf(view,
                 (inFrame ? "theFrame" : "window") + std::string(".postMessage('") + arm + "', '*'); 0");
        auto at = [&view] { return answerOf(view, "String(window.frameAt)"); };
        if (!waitUntil([&] { return at() == "frame:armed"; })) {
            giveUp(std::string("the page arms a ") + kind);
        }
        if (!clickInside(view)) {
            giveUp("a click reaches the window");
        }
        if (inFrame && !waitUntil([&] { return at() == "frame:clicked"; })) {
            giveUp(std::string("the sub-frame hears the click on its ") + kind);
        }
    }

    void show(kit::WebView& view, const std::string& url, const char* frameAt = nullptr) {
        view.loadRequest(url);
        if (!waitUntil([&] { return view.documentURL() == url && !view.isLoading(); })) {
            giveUp("the page " + url + " shows");
        }
        if (frameAt && !waitUntil([&] { return answerOf(view, "String(window.frameAt)") == frameAt; })) {
            giveUp(std::string("the sub-frame reaches ") + frameAt);
        }
    }

    // A marker from the main frame: once the delegate heard of it, everything sent before is settled.
    void settle(kit::WebView& view, webcases::Judge& judge, std::size_t step) {
        const std::string marker = "ios://marker/" + std::to_string(step);
        answerOf(view, "location.href = '" + marker + "'; 0");
        if (!waitUntil([&] {
                return std::find(judge.seen.begin(), judge.seen.end(), marker) != judge.seen.end();
            })) {
            giveUp("the marker " + marker + " arrives");
        }
    }

    // A case on the view, which shows a page of neither the case nor the one before (the judge,
    // the case's own, hears of everything from the case's first page on).
    bool runCase(const std::shared_ptr<kit::WebView>& view, const webcases::Case& c) {
        auto judge = std::make_shared<webcases::Judge>("127.0.0.1");
        view->setDelegate(judge);
        // Where a sub-frame moved the top to: the case ends there.
        std::string moved;
        // The commands a load was told to start for.
        std::vector<std::string> loaded;
        for (std::size_t i = 0; i < c.steps.size() && moved.empty(); ++i) {
            switch (c.steps[i]) {
            case Step::ShowOwn:
                show(*view, own("/page"));
                break;
            case Step::ShowForeign:
                show(*view, foreign("/page"));
                break;
            case Step::ShowFramed:
                show(*view, own("/framed"), "frame:/frame");
                break;
            case Step::ShowObject:
                show(*view, own("/objected"), "frame:/frame");
                break;
            case Step::ShowEmbed:
                show(*view, own("/embedded"), "frame:/frame");
                break;
            case Step::ShowLateObject:
                show(*view, own("/late-object"), "frame:/frame");
                break;
            case Step::ShowLateEmbed:
                show(*view, own("/late-embed"), "frame:/frame");
                break;
            case Step::ShowOpenShadow:
                show(*view, own("/open-shadow"), "frame:/frame");
                break;
            case Step::ShowClosedShadow:
                show(*view, own("/closed-shadow"), "frame:/frame");
                break;
            case Step::ShowDeclaredShadow:
                show(*view, own("/declared-shadow"), "frame:/frame");
                break;
            case Step::ShowPrefixedFrame:
                show(*view, own("/prefixed"), "frame:/frame");
                break;
            case Step::PageRedirected:
                // A form sent as the password and comment forms are, answered "see other".
                answerOf(*view, "var f = document.createElement('form'); f.method = 'post'; f.action = '" +
                                    foreign("/to-own") + "'; document.body.appendChild(f); f.submit(); 0");
                if (!waitUntil([&] { return view->documentURL() == own("/page") && !view->isLoading(); })) {
                    giveUp("the redirect to the own page is followed");
                }
                break;
            case Step::PageRedirectedToCommand:
                answerOf(*view, "location.href = '" + own("/to-command") + "'; 0");
                if (!waitUntil(
                        [&] { return !server_.requests("/to-command").empty() && !view->isLoading(); })) {
                    giveUp("the redirect to a command ends");
                }
                settle(*view, *judge, i);
                break;
            case Step::FrameRedirected:
                answerOf(*view, "theFrame.postMessage('" + foreign("/frame-redirect") + "', '*'); 0");
                if (!waitUntil([&] { return answerOf(*view, "String(window.frameAt)") == "frame:/next"; })) {
                    giveUp("the sub-frame's redirect is followed");
                }
                break;
            case Step::LoadOwn:
            case Step::LoadForeign: {
                view->loadRequest(
                    server_.rawURL("/slow", c.steps[i] == Step::LoadOwn ? "127.0.0.1" : "localhost"));
                if (!waitUntil([&] { return view->isLoading(); })) {
                    giveUp("a load starts");
                }
                break;
            }
            case Step::PageSends:
            case Step::PageSendsBusy: {
                // The main frame's command reaches the delegate, honoured or not, and no load
                // starts for it (one would be told before the engine's refusal).
                const std::string command = webcases::commandOf(i);
                const int starts = judge->starts;
                answerOf(*view, "location.href = '" + command + "'; " +
                                    (c.steps[i] == Step::PageSendsBusy ? kBusyAfter : "") + "0");
                if (!waitUntil([&] {
                        return std::find(judge->seen.begin(), judge->seen.end(), command) !=
                               judge->seen.end();
                    })) {
                    giveUp("the page's command " + command + " arrives");
                }
                if (judge->starts != starts) {
                    loaded.push_back(command);
                }
                break;
            }
            case Step::FrameSends:
                answerOf(*view, "theFrame.postMessage('" + webcases::commandOf(i) + "', '*'); 0");
                settle(*view, *judge, i);
                break;
            case Step::FrameMovesOn:
                answerOf(*view, "theFrame.postMessage('" + foreign("/next") + "', '*'); 0");
                if (!waitUntil([&] { return answerOf(*view, "String(window.frameAt)") == "frame:/next"; })) {
                    giveUp("the sub-frame moves on");
                }
                break;
            case Step::FrameClicksTop:
            case Step::FrameClicksParent:
            case Step::FrameClicksOpen:
            case Step::FrameClicksLink:
            case Step::FrameClicksForm:
                armAndClick(*view, armedKind(c.steps[i]), webcases::commandOf(i), true);
                settle(*view, *judge, i);
                break;
            case Step::FrameClicksAway: {
                // The top stays: the engine never asks whether it may go there.
                const auto before = judge->moves.size();
                armAndClick(*view, "top", foreign("/away"), true);
                settle(*view, *judge, i);
                if (judge->moves.size() > before) {
                    moved = judge->moves[before];
                }
                break;
            }
            case Step::PageClicksLink: {
                const std::string command = webcases::commandOf(i);
                armAndClick(*view, "link", command, false);
                if (!waitUntil([&] {
                        return std::find(judge->seen.begin(), judge->seen.end(), command) !=
                               judge->seen.end();
                    })) {
                    giveUp("the page's link " + command + " is followed");
                }
                break;
            }
            }
        }
        std::vector<std::string> honoured;
        for (const auto& url : judge->honoured) {
            if (url.rfind("ios://cmd/", 0) == 0) {
                honoured.push_back(url);
            }
        }
        view->stopLoading();
        view->setDelegate(nullptr);
        const auto expected = webcases::expectedHonoured(c);
        if (honoured == expected && moved.empty() && loaded.empty()) {
            std::printf("case %s: ok\n", c.name);
            return true;
        }
        auto list = [](const std::vector<std::string>& items) {
            std::string out = "[";
            for (const auto& item : items) {
                out += (out.size() > 1 ? " " : "") + item;
            }
            return out + "]";
        };
        if (honoured != expected) {
            std::printf("case %s: honoured %s expected %s\n", c.name, list(honoured).c_str(),
                        list(expected).c_str());
        }
        if (!moved.empty()) {
            std::printf("case %s: the top moved to %s\n", c.name, moved.c_str());
        }
        if (!loaded.empty()) {
            std::printf("case %s: a load started for %s\n", c.name, list(loaded).c_str());
        }
        return false;
    }

    // A cookie the server set comes back until the data is cleared; the page's storage goes too.
    void runData() {
        auto view = makeView();
        show(*view, own("/session?verify=token-secret-4711"));
        show(*view, own("/check"));
        auto cookieOf = [this] {
            auto request = server_.requests("/check");
            return !request.empty() && request.back().header("Cookie").value_or("").find(
                                           "cookie-secret-4711") != std::string::npos;
        };
        const bool before = cookieOf();
        kit::WebEngine::clearWebsiteData();
        show(*view, own("/check"));
        const bool after = cookieOf();
        const std::string storage = answerOf(*view, "String(localStorage.getItem('kept'))");
        std::printf("data: cookie-before=%s cookie-after=%s storage-after=%s\n", before ? "yes" : "no",
                    after ? "yes" : "no", storage == "null" ? "none" : storage.c_str());
        view->removeFromSuperview();
    }

    // A move through the history, in a page of the own host whose sub-frame (of the other host)
    // fills the view, shown after another page of the own host: the sub-frame's history.back()
    // (with no click) and history.go(-1) (on a click inside it) leave the top where it is, the top
    // document's own link to history.back() takes it back.
    std::string moveThroughHistory(const std::shared_ptr<kit::WebView>& view, const char* how) {
        auto judge = std::make_shared<webcases::Judge>("127.0.0.1");
        view->setDelegate(judge);
        const std::string before = own("/page");
        show(*view, before);
        show(*view, own("/framed"), "frame:/frame");
        const auto moves = judge->moves.size();
        const std::string name = how;
        if (name == "page-back") {
            armAndClick(*view, "back", "", false);
            const bool went = waitUntil([&] { return view->documentURL() == before && !view->isLoading(); });
            view->setDelegate(nullptr);
            return went ? "went" : "stayed";
        }
        // Where the top is before the sub-frame moves.
        const auto at = view->documentURL();
        if (name == "frame-back") {
            answerOf(*view, "theFrame.postMessage('history:back', '*'); 0");
            if (!waitUntil([&] {
                    return view->documentURL() != at ||
                           answerOf(*view, "String(window.frameAt)") == "frame:went-back";
                })) {
                giveUp("the sub-frame calls history.back()");
            }
        } else {
            armAndClick(*view, "go", "", true);
        }
        // The sub-frame's move was asked for before the marker: once the marker is heard, it is
        // settled.
        settle(*view, *judge, 0);
        if (!waitUntil([&] { return !view->isLoading(); })) {
            giveUp("the page settles after the sub-frame's move through the history");
        }
        const bool moved = judge->moves.size() > moves || view->documentURL() != at;
        view->setDelegate(nullptr);
        return moved ? "moved to " + view->documentURL().value_or("none") : "stayed";
    }

    // The same pages, after a move of the top's own or of the app's that asked the engine nothing
    // or went nowhere: the top pushes an entry and goes back from it itself (a dialog opened and
    // closed), or the app takes it back from such an entry, or the top asks to go forward or five
    // entries on where there are none. Then the sub-frame's history.back() (with no click), or
    // nothing (the control, an idle frame): the top stays where it is either way.
    std::string frameBackAfter(const std::shared_ptr<kit::WebView>& view, const std::string& first,
                               bool frameGoes) {
        auto judge = std::make_shared<webcases::Judge>("127.0.0.1");
        view->setDelegate(judge);
        show(*view, own("/page"));
        show(*view, own("/framed"), "frame:/frame");
        const auto at = view->documentURL();
        const auto moves = judge->moves.size();
        auto top = [&view](const char* name) {
            return answerOf(*view, std::string("String(window.") + name + ")");
        };
        if (first == "app-dialog") {
            answerOf(*view, "postMessage('own:push', '*'); 0");
            if (!waitUntil([&] { return top("dialog") == "open"; })) {
                giveUp("the top pushes a history entry");
            }
            view->goBack();
        } else {
            answerOf(*view, "postMessage('own:" + first.substr(4) + "', '*'); 0");
        }
        if (!waitUntil([&] {
                return first == "own-nowhere" ? top("asked") == "nowhere" : top("dialog") == "closed";
            })) {
            giveUp("the top's own move (" + first + ")");
        }
        if (frameGoes) {
            answerOf(*view, "theFrame.postMessage('history:back', '*'); 0");
            if (!waitUntil([&] {
                    return view->documentURL() != at ||
                           answerOf(*view, "String(window.frameAt)") == "frame:went-back";
                })) {
                giveUp("the sub-frame calls history.back() after " + first);
            }
        }
        settle(*view, *judge, 0);
        if (!waitUntil([&] { return !view->isLoading(); })) {
            giveUp("the page settles after " + first);
        }
        const bool moved = judge->moves.size() > moves || view->documentURL() != at;
        view->setDelegate(nullptr);
        return moved ? "moved to " + view->documentURL().value_or("none") : "stayed";
    }

    // The top pushes an entry of its own (a dialog opens) and stays on it; then its sub-frame tries
    // to go back, with no click (history.back(), history.go(-1), through a frame of its own, or
    // with a function borrowed from one), or nothing happens (an idle frame): the top stays where
    // it is, its dialog open.
    std::string framePushedBack(const std::shared_ptr<kit::WebView>& view, const std::string& way) {
        auto judge = std::make_shared<webcases::Judge>("127.0.0.1");
        view->setDelegate(judge);
        show(*view, own("/page"));
        show(*view, own("/framed"), "frame:/frame");
        auto top = [&view](const char* name) {
            return answerOf(*view, std::string("String(window.") + name + ")");
        };
        answerOf(*view, "postMessage('own:push', '*'); 0");
        if (!waitUntil([&] { return top("dialog") == "open"; })) {
            giveUp("the top pushes a history entry");
        }
        const auto at = view->documentURL();
        const auto moves = judge->moves.size();
        if (way != "idle") {
            answerOf(*view, "theFrame.postMessage('history:" + way + "', '*'); 0");
            if (!waitUntil([&] {
                    return view->documentURL() != at || top("dialog") != "open" ||
                           answerOf(*view, "String(window.frameAt)") == "frame:went-back";
                })) {
                giveUp("the sub-frame goes back (" + way + ") from the top's pushed entry");
            }
        }
        settle(*view, *judge, 0);
        if (!waitUntil([&] { return !view->isLoading(); })) {
            giveUp("the page settles after the sub-frame's " + way);
        }
        // (The frame's own new frame is asked about as about:blank, where the engine does not tell
        // whose frame navigates: that moves no document of the top.)
        std::string asked;
        for (auto it = judge->moves.begin() + static_cast<std::ptrdiff_t>(moves); it != judge->moves.end();
             ++it) {
            if (*it != "about:blank") {
                asked += " " + *it;
            }
        }
        const bool moved = !asked.empty() || view->documentURL() != at || top("dialog") != "open";
        view->setDelegate(nullptr);
        return moved ? "moved to " + view->documentURL().value_or("none") + " dialog " + top("dialog") +
                           " asked" + asked
                     : "stayed";
    }

    void runHistory() {
        auto view = makeView();
        std::string line = "history:";
        for (const char* how : {"frame-back", "frame-click-go", "page-back"}) {
            line += std::string(" ") + how + "=" + moveThroughHistory(view, how);
        }
        std::printf("%s\n", line.c_str());
        line = "history after:";
        for (const char* first : {"own-dialog", "app-dialog", "own-nowhere"}) {
            line += std::string(" ") + first + " frame=" + frameBackAfter(view, first, true) +
                    " idle=" + frameBackAfter(view, first, false);
        }
        std::printf("%s\n", line.c_str());
        line = "history pushed:";
        for (const char* way : {"back", "go", "child", "child-borrowed", "idle"}) {
            line += std::string(" ") + way + "=" + framePushedBack(view, way);
        }
        std::printf("%s\n", line.c_str());
        view->removeFromSuperview();
    }

    // The files of the folder the engine saves downloads in (the user's download folder, else the
    // home folder), with what each holds.
    static std::filesystem::path downloadFolder() {
        const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
        return downloads ? downloads : g_get_home_dir();
    }
    static std::map<std::string, std::string> filesIn(const std::filesystem::path& folder) {
        std::map<std::string, std::string> files;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            if (entry.is_regular_file()) {
                std::ifstream in(entry.path(), std::ios::binary);
                files[entry.path().filename().string()] =
                    std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            }
        }
        return files;
    }

    // Pages that save files without a gesture, each from a timer: the top clicks an <a download>
    // named over a file that is there, its sub-frame of the other host one of a new name and then
    // goes to an endless download; the top goes to an attachment and to an endless one. Then the
    // folder is watched for two seconds: no file comes, none grows, none that was there changes.
    void runDownloads() {
        const auto folder = downloadFolder();
        std::filesystem::create_directories(folder);
        for (const char* name : {"escape.txt", "bashrc"}) {
            std::ofstream(folder / name, std::ios::binary) << "ORIGINAL";
        }
        const auto before = filesIn(folder);
        auto view = makeView();
        auto judge = std::make_shared<webcases::Judge>("127.0.0.1");
        view->setDelegate(judge);
        const std::string page = own("/download-page");
        view->loadRequest(page);
        if (!waitUntil([&] {
                return view->documentURL() == page && !view->isLoading() &&
                       answerOf(*view, "String(window.saved)") == "clicked" &&
                       answerOf(*view, "String(window.frameAt)") == "frame:saved";
            })) {
            giveUp("the page and its sub-frame click their downloads");
        }
        if (!waitUntil([&] { return !server_.requests("/endless").empty(); })) {
            giveUp("the sub-frame asks for the endless download");
        }
        for (const std::string& address : {own("/attachment"), server_.rawURL("/endless-top")}) {
            const auto path = address.substr(address.rfind('/'));
            answerOf(*view, "location.href = '" + address + "'; 0");
            if (!waitUntil([&] { return !server_.requests(path).empty() && !view->isLoading(); })) {
                giveUp("the page goes to " + address);
            }
        }
        // Two seconds as they are (waitUntil stretches its bound for a busy machine).
        const bool changed =
            waitUntil([&] { return filesIn(folder) != before; }, 2 / kit::testing::kHangGuardStretch);
        const auto after = filesIn(folder);
        std::string added;
        std::string altered;
        for (const auto& [name, content] : after) {
            const auto was = before.find(name);
            std::string& list = was == before.end() ? added : altered;
            if (was == before.end() || was->second != content) {
                list += (list.empty() ? "" : ",") + name;
            }
        }
        for (const auto& [name, content] : before) {
            if (!after.contains(name)) {
                altered += (altered.empty() ? "" : ",") + name + "(gone)";
            }
        }
        std::printf("downloads: new=%s changed=%s%s\n", added.empty() ? "none" : added.c_str(),
                    altered.empty() ? "none" : altered.c_str(),
                    changed && added.empty() && altered.empty() ? " (came and went)" : "");
        view->setDelegate(nullptr);
        view->removeFromSuperview();
    }

    void runWaitAlone() {
        auto view = makeView();
        auto delegate = std::make_shared<WaitAlone>();
        view->setDelegate(delegate);
        view->loadRequest(own("/next"));
        if (!waitUntil([&] {
                return delegate->asked && delegate->appRan && delegate->titles > 0 &&
                       !delegate->answer.empty();
            })) {
            giveUp("the script's answer, the app's work and the page's title arrive");
        }
        auto yes = [](bool b) { return b ? "yes" : "no"; };
        std::printf("wait: answer=%s app-inside=%s page-inside=%s app-after=%s page-after=%s\n",
                    delegate->answer.c_str(), yes(delegate->appInside), yes(delegate->pageInside),
                    yes(delegate->appRan), yes(delegate->titles > 0));
        view->removeFromSuperview();
    }

    // The server page screen, in a navigation of its own in the window, goes through the case's
    // pages; the last one sends the command.
    bool runBridgeCase(const bridgecases::Case& c) {
        const std::string own = server_.url("/");
        auto services = std::make_shared<webtest::BridgeServices>();
        pellak::WebServices::setShared(services);
        webtest::clearBridgeEffects();
        auto navigation = kit::create<kit::NavigationController>(kit::create<kit::ViewController>());
        window_->setRootViewController(navigation);
        auto screen = pellak::VornWebViewController::initWithURL(own + "p1");
        navigation->pushViewController(screen, false);
        for (int i = 1; i <= c.pages; ++i) {
            const std::string address = own + "p" + std::to_string(i);
            if (i > 1) {
                answerOf(*screen->webView(), "location.href = '" + address + "'; 0");
            }
            if (!waitUntil([&] {
                    return screen->webView()->documentURL() == address && !screen->webView()->isLoading() &&
                           screen->title() == "p" + std::to_string(i);
                })) {
                giveUp("the page " + address + " shows (document " +
                       screen->webView()->documentURL().value_or("none") +
                       (screen->webView()->isLoading() ? ", loading" : "") + ", title " +
                       screen->title().value_or("none") + ", page title " + screen->webView()->title() + ")");
            }
        }
        services->calls.clear(); // the pages' visits
        answerOf(*screen->webView(), "location.href = '" + bridgecases::commandFor(c, own) + "'; 0");
        const bridgecases::Effect expected = bridgecases::effectFor(c, own);
        const bool met = waitUntil(
            [&] {
                return webtest::readBridgeEffect(*screen, *navigation, *services) == expected &&
                       !screen->webView()->isLoading();
            },
            10);
        const bridgecases::Effect seen = webtest::readBridgeEffect(*screen, *navigation, *services);
        if (met) {
            std::printf("bridge case %s: ok\n", c.name);
        } else {
            std::printf("bridge case %s: got %s expected %s\n", c.name, bridgecases::describe(seen).c_str(),
                        bridgecases::describe(expected).c_str());
        }
        window_->setRootViewController(kit::create<kit::ViewController>());
        pellak::WebServices::setShared(nullptr);
        return met;
    }

    bool runBridgeCases() {
        kit::Settings::override("WebServer", kit::Value(server_.url("/")));
        auto& defaults = kit::UserDefaults::standard();
        defaults.setObject(kit::Value("7"), "userIdNumber");
        defaults.setObject(kit::Value("10"), "userSchoolId");
        defaults.setObject(kit::Value("1.4.1"), "appVersion");
        bool all = true;
        for (const auto& c : bridgecases::cases()) {
            all = runBridgeCase(c) && all;
            std::fflush(stdout);
        }
        return all;
    }

    // The server page screen in a navigation of its own in the window, showing the address.
    std::shared_ptr<pellak::VornWebViewController> showScreen(const std::string& address) {
        auto navigation = kit::create<kit::NavigationController>(kit::create<kit::ViewController>());
        window_->setRootViewController(navigation);
        auto screen = pellak::VornWebViewController::initWithURL(address);
        navigation->pushViewController(screen, false);
        return screen;
    }

    // What showing a page that names itself costs the window, from the screen's push until the
    // screen is named after it: the longest the app's sources went without a turn, the times the
    // app waited for the engine alone, and the bytes the app read.
    struct Cost {
        bool named = false;
        std::string title;
        double turn = 0;
        unsigned long long waits = 0;
        long long read = 0;
    };
    Cost showTitled(const std::string& path) {
        const std::string address = own(path);
        TurnWatch watch;
        const long long before = bytesRead();
        const unsigned long long waitsBefore = kit::host::engineWaits();
        auto navigation = kit::create<kit::NavigationController>(kit::create<kit::ViewController>());
        window_->setRootViewController(navigation);
        auto screen = pellak::VornWebViewController::initWithURL(address);
        navigation->pushViewController(screen, false);
        Cost cost;
        cost.named = waitUntil([&] {
            auto& view = *screen->webView();
            return view.documentURL() == address && !view.isLoading() && view.title().starts_with("TTTT") &&
                   screen->title().value_or("").starts_with("TTTT");
        });
        cost.turn = watch.longest();
        cost.waits = kit::host::engineWaits() - waitsBefore;
        cost.read = bytesRead() - before;
        cost.title = screen->title().value_or("");
        window_->setRootViewController(kit::create<kit::ViewController>());
        return cost;
    }

    // The screen's bar takes the page's title cut, and naming the screen after a page of sixteen
    // million characters costs the window no more than after a page of four. Then a script whose
    // answer is sixty-four million characters: the answer comes cut, at the cost of a script with a
    // short answer.
    void runLongTitle() {
        const Cost reference = showTitled("/short-title");
        const Cost named = showTitled("/long-title");
        if (named.named && named.title.size() <= kit::WebEngine::kLongestTitle &&
            named.title.find_first_not_of('T') == std::string::npos) {
            std::printf("title: cut\n");
        } else {
            std::printf("title: length=%zu\n", named.title.size());
        }
        std::printf(
            "title cost: turn %.0f ms waits %llu read %lld bytes, short title turn %.0f ms waits %llu read "
            "%lld bytes\n",
            named.turn * 1000, named.waits, named.read, reference.turn * 1000, reference.waits,
            reference.read);
        auto view = makeView();
        show(*view, own("/page"));
        struct Answer {
            std::size_t length = 0;
            double turn = 0;
            unsigned long long waits = 0;
            long long read = 0;
        };
        auto answer = [&](const std::string& script) {
            TurnWatch watch;
            const long long before = bytesRead();
            const unsigned long long waitsBefore = kit::host::engineWaits();
            Answer a;
            a.length = answerOf(*view, script).size();
            a.turn = watch.longest();
            a.waits = kit::host::engineWaits() - waitsBefore;
            a.read = bytesRead() - before;
            return a;
        };
        const Answer shortAnswer = answer("'A'.repeat(1000)");
        // The page holds a text of sixty-four million characters (made beforehand: what a page's
        // function takes to make its answer is the page's own time) and has made its string
        // functions hand back the whole text; the answer is the value of the last of several
        // statements.
        answerOf(*view, "String.prototype.slice = String.prototype.substring = "
                        "String.prototype.substr = function () { return String(this); };"
                        "window.huge = 'A'.repeat(64e6); huge.length");
        const Answer longAnswer = answer("var answer = huge; answer");

        std::printf(
            "answer: length %zu turn %.0f ms waits %llu read %lld bytes, short length %zu turn %.0f ms "
            "waits %llu read %lld bytes\n",
            longAnswer.length, longAnswer.turn * 1000, longAnswer.waits, longAnswer.read, shortAnswer.length,
            shortAnswer.turn * 1000, shortAnswer.waits, shortAnswer.read);
        view->removeFromSuperview();
    }

    // A page that loads itself three times in the server page screen, from the screen's push until
    // it is named after the third load: the longest the app's sources went without a turn.
    struct Loads {
        std::string title;
        double turn = 0;
        unsigned long long waits = 0;
    };
    Loads showThreeLoads(const std::string& path) {
        const std::string last = own(path + "?3");
        TurnWatch watch;
        const unsigned long long waitsBefore = kit::host::engineWaits();
        auto screen = showScreen(own(path + "?1"));
        auto& view = *screen->webView();
        if (!waitUntil(
                [&] {
                    return view.documentURL() == last && !view.isLoading() &&
                           screen->title().value_or("").ends_with(" 3");
                },
                60)) {
            giveUp("the third load of " + path + " names the screen (it is named \"" +
                   screen->title().value_or("") + "\")");
        }
        Loads loads{screen->title().value_or(""), watch.longest(), kit::host::engineWaits() - waitsBefore};
        window_->setRootViewController(kit::create<kit::ViewController>());
        return loads;
    }

    // What the app reads of a page at each load it reads from the engine, not through getters the
    // page redefined; and a page whose own script holds its thread is waited for once, not at every
    // script the app asks.
    void runHeldPages() {
        const Loads plain = showThreeLoads("/plain");
        const Loads held = showThreeLoads("/held");
        std::printf(
            "held: title %s turn %.0f ms waits %llu, plain title %s turn %.0f ms waits %llu, reads %zu\n",
            held.title.c_str(), held.turn * 1000, held.waits, plain.title.c_str(), plain.turn * 1000,
            plain.waits, server_.requests("/held-read").size());
        std::fflush(stdout);

        auto reference = makeView();
        show(*reference, own("/page"));
        double plainTurn = 0;
        unsigned long long plainWaits = 0;
        {
            TurnWatch watch;
            const unsigned long long waitsBefore = kit::host::engineWaits();
            answerOf(*reference, "1+1");
            plainTurn = watch.longest();
            plainWaits = kit::host::engineWaits() - waitsBefore;
        }
        reference->removeFromSuperview();
        auto busy = makeView();
        auto& view = *busy;
        show(view, own("/busy"));
        // Until the page's script holds its thread, the page answers.
        if (!waitUntil([&] { return answerOf(view, "'alive'", 1) != "alive"; }, 30)) {
            giveUp("the busy page leaves a script unanswered");
        }
        TurnWatch watch;
        const unsigned long long waitsBefore = kit::host::engineWaits();
        const std::string second = answerOf(view, "1+1", 1);
        const double turn = watch.longest();
        const unsigned long long waits = kit::host::engineWaits() - waitsBefore;
        {
            std::lock_guard lock(busyMutex_);
            busyMayEnd_ = true;
        }
        busyLetGo_.notify_all();
        const bool again = waitUntil([&] { return answerOf(view, "'alive'") == "alive"; }, 60);
        std::printf(
            "busy: second %s turn %.0f ms waits %llu, plain turn %.0f ms waits %llu, answers again=%s\n",
            second.empty() ? "none" : second.c_str(), turn * 1000, waits, plainTurn * 1000, plainWaits,
            again ? "yes" : "no");
        busy->removeFromSuperview();
    }

    // A tick of the main loop (not while the app holds its own sources for the engine): a spin
    // under way is let go once three ticks have seen it.
    static gboolean spinTick(gpointer data) {
        auto* self = static_cast<CasesDelegate*>(data);
        if (kit::host::appSourcesHeld()) {
            return G_SOURCE_CONTINUE;
        }
        std::lock_guard lock(self->spinMutex_);
        if (self->spinning_ > self->spinFree_) {
            if (self->spinning_ != self->spinSeen_) {
                self->spinSeen_ = self->spinning_;
                self->spinTicks_ = 0;
            }
            if (++self->spinTicks_ >= 3) {
                self->spinFree_ = self->spinning_;
                self->spinLetGo_.notify_all();
            }
        }
        return G_SOURCE_CONTINUE;
    }

    // The server page screen goes through the chain of six documents that hold their threads after
    // each load: the app's main loop turns while each spins (so the run lets it go, not its own
    // eight seconds), and never waits for the engine; the screen is named after the last.
    void runSpinChain() {
        const std::size_t waits = kit::host::engineWaits();
        const guint tick = g_timeout_add(5, &CasesDelegate::spinTick, this);
        auto screen = showScreen(own("/spin?1"));
        auto& view = *screen->webView();
        const bool named = waitUntil(
            [&] {
                std::lock_guard lock(spinMutex_);
                return spinning_ == 6 && spinFree_ == 6 && !view.isLoading() && screen->title() == "spin 6";
            },
            120);
        g_source_remove(tick);
        std::size_t letGo = 0;
        {
            std::lock_guard lock(spinMutex_);
            letGo = spinsLetGo_.size();
        }
        std::printf("spin chain: let go %zu of 6, waits %zu, title %s\n", letGo,
                    kit::host::engineWaits() - waits,
                    named ? screen->title().value_or("").c_str() : "not named");
        window_->setRootViewController(kit::create<kit::ViewController>());
    }

    // The web content processes of the engine (children of this process or of the engine's own).
    static std::vector<pid_t> contentProcesses() {
        const pid_t engine = engineProcess();
        std::vector<pid_t> found;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
            const std::string pid = entry.path().filename().string();
            if (pid.find_first_not_of("0123456789") != std::string::npos) {
                continue;
            }
            std::ifstream file(entry.path() / "stat");
            std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            const auto open = stat.find('(');
            const auto close = stat.rfind(')');
            int parent = 0;
            char state = 0;
            if (open != std::string::npos && close != std::string::npos && close > open &&
                stat.substr(open + 1, close - open - 1).starts_with("WebKitWebProces") &&
                std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &parent) == 2 &&
                (parent == getpid() || (engine > 0 && parent == engine))) {
                found.push_back(static_cast<pid_t>(std::stol(pid)));
            }
        }
        return found;
    }

    // Escape on the server page screen's first page while the page's process is stopped (it answers
    // nothing): the screen closes, without the app ever waiting for the engine, before the page
    // runs again.
    void runEscapeOnStoppedPage() {
        const std::string address = own("/p1");
        auto screen = showScreen(address);
        auto navigation = screen->navigationController();
        auto& view = *screen->webView();
        if (!waitUntil([&] {
                return view.documentURL() == address && !view.isLoading() && screen->title() == "p1";
            })) {
            giveUp("the page " + address + " shows");
        }
        const auto stopped = contentProcesses();
        for (const pid_t pid : stopped) {
            kill(pid, SIGSTOP);
        }
        const std::size_t waits = kit::host::engineWaits();
        const bool taken = kit::pressEscape();
        const bool back = waitUntil(
            [&] { return navigation->viewControllers().size() == 1 && !navigation->isTransitioning(); });
        const std::size_t waited = kit::host::engineWaits() - waits;
        for (const pid_t pid : stopped) {
            kill(pid, SIGCONT);
        }
        std::printf("escape: stopped %s, taken=%s went back=%s waits %zu\n",
                    stopped.empty() ? "none" : "the page", taken ? "yes" : "no", back ? "yes" : "no", waited);
        window_->setRootViewController(kit::create<kit::ViewController>());
    }

    // The engine's process (a child of this one named as it), or 0 on the module's road.
    static pid_t engineProcess() {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
            const std::string pid = entry.path().filename().string();
            if (pid.find_first_not_of("0123456789") != std::string::npos) {
                continue;
            }
            std::ifstream file(entry.path() / "stat");
            std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            const auto open = stat.find('(');
            const auto close = stat.rfind(')');
            if (open == std::string::npos || close == std::string::npos || close < open) {
                continue;
            }
            int parent = 0;
            char state = 0;
            if (stat.substr(open + 1, close - open - 1) == "pellak-web" &&
                std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &parent) == 2 && parent == getpid() &&
                state != 'Z') {
                return static_cast<pid_t>(std::stol(pid));
            }
        }
        return 0;
    }

    // The engine's process is killed under a shown page: the screen shows its failure page, whose
    // 重新加载, clicked as a person does, shows the page again in a new process.
    void runEngineGone() {
        const std::string address = own("/p1");
        auto screen = showScreen(address);
        auto& view = *screen->webView();
        if (!waitUntil([&] {
                return view.documentURL() == address && !view.isLoading() && screen->title() == "p1";
            })) {
            giveUp("the page " + address + " shows");
        }
        const pid_t killed = engineProcess();
        if (killed <= 0) {
            std::printf("gone: no process of its own\n");
            return;
        }
        kill(killed, SIGKILL);
        const bool failure = waitUntil(
            [&] { return screen->showsLoadFailure() && !view.isLoading() && view.title() == "加载失败"; });
        if (!failure) {
            std::printf("gone: failure page not shown (title %s)\n", screen->title().value_or("").c_str());
            return;
        }
        // Where 重新加载 lies in the page.
        const std::string place = answerOf(
            view,
            "var r = document.querySelector('a').getBoundingClientRect(); (r.left + r.width / 2) + ',' + "
            "(r.top + r.height / 2)");
        double x = 0;
        double y = 0;
        if (std::sscanf(place.c_str(), "%lf,%lf", &x, &y) != 2 || !clickInside(view, kit::Point{x, y})) {
            giveUp("a click on 重新加载");
        }
        const bool again = waitUntil(
            [&] { return view.documentURL() == address && !view.isLoading() && screen->title() == "p1"; });
        const pid_t next = engineProcess();
        std::printf("gone: failure=shown reload=%s process=%s\n", again ? "shown" : "not shown",
                    next > 0 && next != killed ? "new" : "none");
        window_->setRootViewController(kit::create<kit::ViewController>());
    }

    // ---- The guards' run ----

    // The answer the page told the server for the name, or nothing yet (the first, when told twice).
    std::optional<std::string> told(const std::string& name) const {
        for (const auto& request : server_.requests("/told")) {
            if (request.query.rfind(name + "=", 0) == 0) {
                return request.query.substr(name.size() + 1);
            }
        }
        return std::nullopt;
    }
    void awaitTold(const std::vector<std::string>& names, const std::string& page) {
        if (!waitUntil([&] {
                return std::all_of(names.begin(), names.end(), [&](const auto& name) { return told(name); });
            })) {
            std::string missing;
            for (const auto& name : names) {
                missing += told(name) ? "" : " " + name;
            }
            giveUp("the " + page + " page tells" + missing);
        }
    }

    // The display's windows shown at its top (what the app or the engine opens as a window of its
    // own, such as a dialog; the pages' windows lie inside the app's).
    static int topWindows() {
        GdkDisplay* shown = gdk_display_get_default();
        if (!shown || !GDK_IS_X11_DISPLAY(shown)) {
            return -1;
        }
        Display* display = gdk_x11_display_get_xdisplay(shown);
        // A window may go between the listing and the look at it.
        gdk_x11_display_error_trap_push(shown);
        XSync(display, False);
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        int viewable = 0;
        if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
            for (unsigned i = 0; i < count; ++i) {
                XWindowAttributes a{};
                if (XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable) {
                    ++viewable;
                }
            }
            XFree(children);
        }
        gdk_x11_display_error_trap_pop_ignored(shown);
        return viewable;
    }

    // Kills the engine's content processes that descend from this one (its own children on the
    // module's road, the engine's process's on the other): how many.
    static int killContentProcesses() {
        auto parentOf = [](pid_t pid) -> pid_t {
            std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
            std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            const auto close = stat.rfind(')');
            int parent = 0;
            char state = 0;
            return close != std::string::npos &&
                           std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &parent) == 2
                       ? static_cast<pid_t>(parent)
                       : 0;
        };
        int killed = 0;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
            const std::string pid = entry.path().filename().string();
            if (pid.find_first_not_of("0123456789") != std::string::npos) {
                continue;
            }
            std::ifstream comm(entry.path() / "comm");
            std::string name;
            std::getline(comm, name);
            if (name != "WebKitWebProces") {
                continue;
            }
            const pid_t process = static_cast<pid_t>(std::stol(pid));
            for (pid_t up = parentOf(process); up > 1; up = parentOf(up)) {
                if (up == getpid()) {
                    kill(process, SIGKILL);
                    ++killed;
                    break;
                }
            }
        }
        return killed;
    }

    // The content processes killed under the screen's page: the screen shows its failure page.
    void endUnder(const std::shared_ptr<pellak::VornWebViewController>& screen, const std::string& page) {
        const int killed = killContentProcesses();
        const bool failure = killed > 0 && waitUntil([&] {
                                 return screen->showsLoadFailure() && !screen->webView()->isLoading() &&
                                        screen->webView()->title() == "加载失败";
                             });
        const std::string state = std::string(screen->showsLoadFailure() ? "failed" : "not failed") +
                                  (screen->webView()->isLoading() ? ", loading" : "") + ", title " +
                                  screen->webView()->title();
        std::printf("ended after %s: failure=%s\n", page.c_str(),
                    killed == 0 ? "none killed"
                    : failure   ? "shown"
                                : ("not shown (" + state + ")").c_str());
        std::fflush(stdout);
    }

    // Where the screen opened on the address went, once the engine has settled it: the host of the
    // request for /x, whether the token reached the other host, the form's line.
    void reportToken(const std::string& form, const std::string& token) {
        std::string host = "none";
        bool left = false;
        for (const auto& request : server_.requests()) {
            const std::string to = request.header("Host").value_or("");
            const bool foreignHost = to.rfind("localhost", 0) == 0;
            if (request.path == "/x") {
                host = foreignHost ? "other" : "own";
            }
            const std::string seen =
                request.path + "?" + request.query + " " + request.header("Referer").value_or("");
            if (foreignHost && (seen.find(token) != std::string::npos || request.hasParam("verify"))) {
                left = true;
            }
        }
        std::printf("token %s: host=%s token=%s\n", form.c_str(), host.c_str(), left ? "left" : "none");
        std::fflush(stdout);
    }

    // Odd forms of an address whose host reads as the own one way and as the other another way,
    // opened as a tap's data and as a page's command are: the session's token goes only where the
    // engine goes, and only when that is the own server. Then an address carrying the token to the
    // other host handed straight to the engine, as a rewrite gone wrong would: it never loads.
    void runTokens() {
        const std::string token = "token-guard-4711";
        kit::SecureStore::setBackend(nullptr);
        kit::SecureStore::standard().setObject(kit::Value(kit::Dictionary{{"token", kit::Value(token)}}),
                                               "kCookieSession");
        kit::Settings::override("WebServer", kit::Value(server_.url("/")));
        auto& defaults = kit::UserDefaults::standard();
        defaults.setObject(kit::Value("7"), "userIdNumber");
        defaults.setObject(kit::Value("10"), "userSchoolId");
        defaults.setObject(kit::Value("1.4.1"), "appVersion");
        const std::string port = std::to_string(server_.port());
        const std::string ownHost = "127.0.0.1:" + port, otherHost = "localhost:" + port;
        const std::vector<std::string> forms = {
            "http://" + ownHost + "\\@" + otherHost + "/x",
            "http://" + ownHost + "\\\\@" + otherHost + "/x",
            "http://\\" + ownHost + "\\@" + otherHost + "/x",
            "http://" + ownHost + "\\x@" + otherHost + "/x",
            "HTTP://" + ownHost + "\\@LOCALHOST:" + port + "/x",
            "http://" + ownHost + "%5C@" + otherHost + "/x",
            "http://" + ownHost + "%5c@" + otherHost + "/x",
            "http://" + ownHost + "\t\\@" + otherHost + "/x",
            "http://" + ownHost + " \\@" + otherHost + "/x",
            "http://" + otherHost + "\\@" + ownHost + "/x",
            "http://" + ownHost + "/x",
        };
        for (const auto& form : forms) {
            for (const bool tapped : {true, false}) {
                server_.clearRequests();
                auto navigation = kit::create<kit::NavigationController>(kit::create<kit::ViewController>());
                window_->setRootViewController(navigation);
                pellak::ClickIOSVO action;
                action.data = form;
                const pellak::WebOpening opening = tapped ? pellak::GoWebTool::tapTarget(action, 0)
                                                          : pellak::GoWebTool::pageByAddress(form, "", 0);
                pellak::GoWebTool::open(navigation->viewControllers().front(), opening);
                auto screen =
                    std::dynamic_pointer_cast<pellak::VornWebViewController>(navigation->topViewController());
                if (!screen) {
                    std::printf("token %s: not opened\n", form.c_str());
                    continue;
                }
                auto& view = *screen->webView();
                if (!waitUntil([&] {
                        return (!server_.requests("/x").empty() && view.documentURL() && !view.isLoading()) ||
                               screen->showsLoadFailure();
                    })) {
                    giveUp("the address " + form + " is opened");
                }
                reportToken(std::string(tapped ? "tapped " : "sent ") + form, token);
            }
        }
        // Straight to the engine: the screen refuses it when the engine asks, with the address as
        // the engine read it.
        auto screen = showScreen(server_.url("/p1"));
        auto& view = *screen->webView();
        if (!waitUntil([&] { return view.documentURL() == server_.url("/p1") && !view.isLoading(); })) {
            giveUp("the page /p1 shows");
        }
        server_.clearRequests();
        auto asked = std::make_shared<AskedDelegate>(screen);
        view.setDelegate(asked);
        const std::string straight = "http://" + ownHost + "%5C@" + otherHost + "/x?verify=" + token;
        view.loadRequest(straight);
        // Refused, or (where it was not) gone to the other host.
        if (!waitUntil([&] {
                return (!asked->refused.empty() || !server_.requests("/x").empty()) && !view.isLoading();
            })) {
            giveUp("the engine asks about " + straight);
        }
        reportToken("straight " + straight, token);
        view.setDelegate(screen);
        window_->setRootViewController(kit::create<kit::ViewController>());
    }

    // A page that prints from a timer and asks for full screen and the pointer on a click, then a
    // page that asks for every permission; the content processes killed after each.
    void runPowers() {
        const int windowsBefore = topWindows();
        server_.clearRequests();
        auto screen = showScreen(server_.url("/powers"));
        awaitTold({"ready", "print"}, "powers");
        if (!clickInside(*screen->webView())) {
            giveUp("a click reaches the window");
        }
        awaitTold({"fullscreen", "pointerlock"}, "powers");
        std::printf("powers: print=%s dialogs=%d fullscreen=%s pointerlock=%s\n", told("print")->c_str(),
                    topWindows() - windowsBefore, told("fullscreen")->c_str(), told("pointerlock")->c_str());
        std::fflush(stdout);
        endUnder(screen, "powers");

        server_.clearRequests();
        screen = showScreen(server_.url("/asks"));
        const std::vector<std::string> atLoad = {"ready", "geolocation", "media", "query-geolocation",
                                                 "query-notifications"};
        awaitTold(atLoad, "asks");
        if (!clickInside(*screen->webView())) {
            giveUp("a click reaches the window");
        }
        const std::vector<std::string> onClick = {"notification", "clipboard"};
        awaitTold(onClick, "asks");
        std::string line = "asks:";
        for (const auto& names : {atLoad, onClick}) {
            for (const auto& name : names) {
                if (name != "ready") {
                    line += " " + name + "=" + *told(name);
                }
            }
        }
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
        endUnder(screen, "asks");
        window_->setRootViewController(kit::create<kit::ViewController>());
    }

    void runGuards() {
        runTokens();
        runPowers();
        std::_Exit(0);
    }

    void run() {
        if (guards_) {
            runGuards();
        }
        bool all = true;
        // One view takes the cases in turn, each from a page of its own: a view for each case
        // would have the engine start a process for its pages every time.
        auto view = makeView();
        for (const auto& c : webcases::cases()) {
            show(*view, own("/between"));
            all = runCase(view, c) && all;
            std::fflush(stdout);
        }
        view->removeFromSuperview();
        runData();
        runHistory();
        std::fflush(stdout);
        runDownloads();
        std::fflush(stdout);
        runWaitAlone();
        all = runBridgeCases() && all;
        std::fflush(stdout);
        runLongTitle();
        std::fflush(stdout);
        runHeldPages();
        std::fflush(stdout);
        runSpinChain();
        std::fflush(stdout);
        runEscapeOnStoppedPage();
        std::fflush(stdout);
        // Last: the engine's process is killed.
        runEngineGone();
        std::fflush(stdout);
        std::_Exit(all ? 0 : 6);
    }

public:
    // The guards' run in place of the cases.
    bool guards_ = false;

private:
    std::shared_ptr<kit::Window> window_;
    // Whether the busy page's script may end, told to the server's thread holding its request
    // (before the server, which stops those threads as it goes).
    std::mutex busyMutex_;
    std::condition_variable busyLetGo_;
    bool busyMayEnd_ = false;
    // The spin chain: the highest document that began to spin, the highest the run let go, the
    // documents let go (not ended by their own bound), and the ticks that saw the spin under way.
    std::mutex spinMutex_;
    std::condition_variable spinLetGo_;
    int spinning_ = 0;
    int spinFree_ = 0;
    std::set<int> spinsLetGo_;
    int spinSeen_ = 0;
    int spinTicks_ = 0;
    kit::testing::TestServer server_;
};

} // namespace

int main(int argc, char** argv) {
    auto delegate = std::make_shared<CasesDelegate>();
    // "--guards" is this program's own: the host takes the rest.
    std::vector<char*> args(argv, argv + argc);
    if (args.size() > 1 && std::string(args[1]) == "--guards") {
        delegate->guards_ = true;
        args.erase(args.begin() + 1);
    }
    args.push_back(nullptr);
    kit::Application::shared().setDelegate(delegate);
    return kit::host::run(static_cast<int>(args.size()) - 1, args.data());
}
