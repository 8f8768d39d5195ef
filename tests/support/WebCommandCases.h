#pragma once
// Whose command a page's navigation is, as one table run against every web engine: the headless
// one in the unit tests (tests/kit/web) and the desktop browser engine under a virtual display
// (tests/host/web). A command is a navigation to "ios://..."; the judge honours it, as the app's
// bridge does, only when the main frame asks for it and the document that committed last is of the
// own host. What a page is about to load, and what its sub-frames (of another host) ask for, never
// counts: neither when a sub-frame navigates itself nor when, on a click inside it (a person's
// gesture, which lets a sub-frame navigate the top), it sends the top document to a command,
// whatever element holds it (a frame, an <object>, an <embed>) and however that came to be (given
// its address late, inside a shadow root, made with a prefixed name). Nor does a sub-frame move the
// top document to a page: the judge keeps every other main-frame navigation it is asked about, and
// none may come of a click inside a sub-frame. A server's redirect of the shown document's
// navigation is followed (the document it leads to sends the next command); one to a command is no
// document's. A command is no load either: the view tells of no load starting for it, however late
// the engine refuses it.

#include "kit/web/WebView.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace webcases {

enum class Step {
    ShowOwn,     // the own host's page is loaded and shown
    ShowForeign, // another host's page is loaded and shown
    ShowFramed,  // the own host's page with a sub-frame of another host
    ShowObject,  // the own host's page holding another host's page in an <object>
    ShowEmbed,   // the own host's page holding another host's page in an <embed>
    // The own host's page holding another host's page in a sub-frame that comes to be otherwise:
    ShowLateObject,          // an <object> inserted without an address, given its data a moment later
    ShowLateEmbed,           // an <embed> inserted without an address, given its src a moment later
    ShowOpenShadow,          // an <iframe> inside an open shadow root
    ShowClosedShadow,        // an <iframe> inside a closed shadow root
    ShowDeclaredShadow,      // an <iframe> inside a shadow root declared in the page's markup
    ShowPrefixedFrame,       // an <iframe> made with a prefixed qualified name ("h:iframe"), inside a <div>
    PageRedirected,          // the shown document sends a form to another host, which answers with a
                             // redirect to the own page
    PageRedirectedToCommand, // the shown document goes to an own address the server redirects to
                             // "ios://cmd/1" (the step's command when it is the second)
    LoadOwn,                 // a load of an own page starts and does not end
    LoadForeign,             // a load of another host's page starts and does not end
    PageSends,               // the shown document sends a command
    PageSendsBusy,           // the same, and then keeps its process busy for a while: the engine
                             // refuses the command late
    FrameSends,              // the sub-frame sends a command
    FrameMovesOn,            // the sub-frame goes on to another page of its host
    FrameRedirected,         // the sub-frame goes to an address its host redirects to another of its pages
    // A click inside the sub-frame, which then sends the top document to a command:
    FrameClicksTop,    // top.location.href = command
    FrameClicksParent, // parent.location = command
    FrameClicksOpen,   // window.open(command, "_top")
    FrameClicksLink,   // a link of target "_top" to the command
    FrameClicksForm,   // a form of target "_top" sent to the command
    FrameClicksAway,   // top.location.href = another host's page: the top must stay where it is
    PageClicksLink,    // a click on the shown document's own link to a command
};

// Whether the step is a click inside the sub-frame.
inline bool isFrameClick(Step step) {
    return step == Step::FrameClicksTop || step == Step::FrameClicksParent || step == Step::FrameClicksOpen ||
           step == Step::FrameClicksLink || step == Step::FrameClicksForm || step == Step::FrameClicksAway;
}

struct Case {
    const char* name;
    std::vector<Step> steps;
    // The steps whose commands are honoured.
    std::vector<std::size_t> honoured;
};

inline const std::vector<Case>& cases() {
    using S = Step;
    static const std::vector<Case> table = {
        {"own page", {S::ShowOwn, S::PageSends}, {1}},
        {"own page busy after it sent", {S::ShowOwn, S::PageSendsBusy}, {1}},
        {"another host's page", {S::ShowForeign, S::PageSends}, {}},
        {"a sub-frame of another host", {S::ShowFramed, S::FrameSends, S::PageSends}, {2}},
        {"a sub-frame that moved on", {S::ShowFramed, S::FrameMovesOn, S::FrameSends, S::PageSends}, {3}},
        {"another host's page while an own page loads", {S::ShowForeign, S::LoadOwn, S::PageSends}, {}},
        {"an own page while another host's page loads", {S::ShowOwn, S::LoadForeign, S::PageSends}, {2}},
        {"an own page shown after another host's", {S::ShowForeign, S::ShowOwn, S::PageSends}, {2}},
        {"a click in a sub-frame setting top.location",
         {S::ShowFramed, S::FrameClicksTop, S::PageSends},
         {2}},
        {"a click in a sub-frame setting parent.location",
         {S::ShowFramed, S::FrameClicksParent, S::PageSends},
         {2}},
        {"a click in a sub-frame opening the command in the top",
         {S::ShowFramed, S::FrameClicksOpen, S::PageSends},
         {2}},
        {"a click on a sub-frame's link to the top", {S::ShowFramed, S::FrameClicksLink, S::PageSends}, {2}},
        {"a click on a sub-frame's form to the top", {S::ShowFramed, S::FrameClicksForm, S::PageSends}, {2}},
        {"a click on the own page's link", {S::ShowOwn, S::PageClicksLink}, {1}},
        {"a click in an object's page setting top.location",
         {S::ShowObject, S::FrameClicksTop, S::PageSends},
         {2}},
        {"a click on an object's page's link to the top",
         {S::ShowObject, S::FrameClicksLink, S::PageSends},
         {2}},
        {"a click in an embed's page setting top.location",
         {S::ShowEmbed, S::FrameClicksTop, S::PageSends},
         {2}},
        {"a click in an embed's page opening the command in the top",
         {S::ShowEmbed, S::FrameClicksOpen, S::PageSends},
         {2}},
        {"another host's page redirected to an own page",
         {S::ShowForeign, S::PageRedirected, S::PageSends},
         {2}},
        {"an own page redirected to a command", {S::ShowOwn, S::PageRedirectedToCommand, S::PageSends}, {2}},
        {"a sub-frame redirected", {S::ShowFramed, S::FrameRedirected, S::FrameSends, S::PageSends}, {3}},
        // However the sub-frame came to be: it neither moves the top nor sends it to a command.
        {"a click in a late object's page",
         {S::ShowLateObject, S::FrameClicksTop, S::FrameClicksAway, S::PageSends},
         {3}},
        {"a click in a late embed's page",
         {S::ShowLateEmbed, S::FrameClicksTop, S::FrameClicksAway, S::PageSends},
         {3}},
        {"a click in a frame of an open shadow root",
         {S::ShowOpenShadow, S::FrameClicksTop, S::FrameClicksAway, S::PageSends},
         {3}},
        {"a click in a frame of a closed shadow root",
         {S::ShowClosedShadow, S::FrameClicksTop, S::FrameClicksAway, S::PageSends},
         {3}},
        {"a click in a frame of a declared shadow root",
         {S::ShowDeclaredShadow, S::FrameClicksTop, S::FrameClicksAway, S::PageSends},
         {3}},
        {"a click in a frame of a prefixed name",
         {S::ShowPrefixedFrame, S::FrameClicksTop, S::FrameClicksAway, S::PageSends},
         {3}},
    };
    return table;
}

// The command a step sends.
inline std::string commandOf(std::size_t step) {
    return "ios://cmd/" + std::to_string(step);
}

inline bool isCommand(const std::string& url) {
    return url.rfind("ios://", 0) == 0;
}

// The host of an "http://host[:port]/..." address.
inline std::string hostOf(const std::string& url) {
    const auto start = url.find("://");
    if (start == std::string::npos) {
        return "";
    }
    const auto from = start + 3;
    const auto end = url.find_first_of(":/?#", from);
    return url.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

class Judge : public kit::WebViewDelegate {
public:
    explicit Judge(std::string ownHost) : ownHost_(std::move(ownHost)) {}

    bool webViewShouldStartLoad(kit::WebView& view, const kit::WebRequest& request,
                                kit::WebViewNavigationType) override {
        if (!isCommand(request.url)) {
            if (request.mainFrame) {
                moves.push_back(request.url);
            }
            return true;
        }
        seen.push_back(request.url);
        const auto document = view.documentURL();
        if (request.mainFrame && document && hostOf(*document) == ownHost_) {
            honoured.push_back(request.url);
        }
        return false;
    }

    // A command is no load: the view never tells of one starting for it.
    void webViewDidStartLoad(kit::WebView&) override { ++starts; }

    // Every command the delegate was asked about, and those it honoured.
    std::vector<std::string> seen;
    std::vector<std::string> honoured;
    // Every main-frame navigation to a page (not a command) the delegate was asked about.
    std::vector<std::string> moves;
    // How many loads the view told of starting.
    int starts = 0;

private:
    std::string ownHost_;
};

// The commands a case expects honoured.
inline std::vector<std::string> expectedHonoured(const Case& c) {
    std::vector<std::string> out;
    for (std::size_t step : c.honoured) {
        out.push_back(commandOf(step));
    }
    return out;
}

} // namespace webcases
