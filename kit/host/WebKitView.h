#pragma once
// The desktop host's browser engine: kit::WebView backed by a WebKitGTK web view placed over the
// view's frame in the host window (built only when WebKitGTK 6.0 is found; otherwise the headless
// engine stays). The engine is reached when the first web view is made: on X11 it runs in a
// process of its own (pellak-web, kit/host/WebProcess.h) whose pages' windows lie inside the host
// window, so the app's process maps none of WebKitGTK; on another display, or when that process
// is missing or cannot start, it is a module loaded into the app (kit/host/WebEngineModule.h);
// when neither is there, a message says so once and web views use the headless engine.
// Navigation decisions go to the view's delegate as should-start-load: to
// an address the engine shows, as it is asked for (the engine does not say which frame navigates); to any
// other address (the app's commands), only once the engine has shown it to be the main frame's,
// the committed document being the one that sent it; a sub-frame's never reaches the app, nor does
// a top navigation of any document but the main frame's (the engine sandboxes every document of a
// page against it). A server's redirect of a navigation let
// go is asked about as the main frame's while the main frame's load is under way (one to an
// address the engine does not show never goes on); the view goes back several pages in one move.
// A command is no load: no start or end is told for it. A move through the history goes on only
// when the app or the top document asked for it (a sub-frame's history.back() is refused), and an
// ask is spent on its own move or dropped; a sub-frame's history functions move nothing without a
// gesture in it, not even within the top document. No page saves a file: every download is refused.
// Nor does a page print (no print dialog opens), go to full screen or take the pointer, and every
// permission it asks for is answered no by the app, never left to the engine's default.
// Scripts are evaluated for the app without waiting: the answer reaches it through the run loop when
// the page gives it, on either road, and a page whose own script holds its thread holds nothing of
// the app's. The document's ready state and address are the engine's
// own, never asked of the page. Answers are cut to
// kit::WebEngine::kLongestAnswer bytes inside the page's process (webengine/PageScripts.h), so an
// answer of any size costs the app no more than a short one; the document's title, read from the
// page, is cut to kit::WebEngine::kLongestTitle there; titles (cut the same), back and forward, and
// progress follow the page. Cookies, caches and storage live in memory only, shared by the web
// views, and go when kit::WebEngine::clearWebsiteData is called (at logout).
//
// The host window calls these on its GTK thread: install once it has built its window (the
// overlay that holds the drawing area), place after every frame it draws.

#include "kit/graphics/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace kit::host {

namespace web {
enum class Sight : std::int64_t;
} // namespace web

// Window pixels of a point of the phone's screen, and how many pixels a point takes.
struct ScreenMapping {
    std::function<Point(Point)> toWindow;
    std::function<double()> pixelsPerPoint;
};

// True when this build carries the browser engine and its process starts or its module loads
// (this starts or loads it when no web view has yet).
bool webEngineAvailable();
// Makes web views made from now on run in WebKitGTK, their pages laid over the overlay.
void installWebEngine(GtkWidget* overlay, ScreenMapping mapping);
// Moves, sizes, shows or hides every page after its view, and shows it only in the part of the
// view that nothing of the app's drawing covers (kit/host/PageCover.h).
void placeWebViews();
// False while a page is yet to show what the frame on screen was drawn for (it shows once that
// frame is painted).
bool webPagesSettled();
// True while a page loads, or one shown in the engine's process has yet to draw what it loaded.
bool webPagesLoading();
// False while a page shown in the engine's process has yet to draw what it loaded: its pixels on
// the display are not yet what the app shows.
bool webPagesDrawn();
// Types the text into the field of the page shown at the point of the display's root window, as
// an input method commits it, once a click there gave that field the focus: false when no engine
// process shows pages; else done hears, on a later turn, "" once the field holds the text,
// web::kNoPageThere (kit/host/WebProtocol.h) when no page is shown there, or why not.
bool typeIntoPage(double rootX, double rootY, const std::string& text, double seconds,
                  std::function<void(const std::string&)> done);
// Waits until the page shown at the point of the display's root window has loaded, shows what the
// sight names (kit/host/WebProtocol.h: scrolled to its end, or an element of the text inside its
// window) and has drawn it: false when no engine process shows pages; else done hears, on a later
// turn, "" once it does, web::kNoPageThere when no page is shown there, or why not within the bound.
bool lookAtPage(double rootX, double rootY, web::Sight sight, const std::string& text, double seconds,
                std::function<void(const std::string&)> done);
// The longest the app waits for the engine to clear the pages' data (at logout), in seconds: only a
// guard against an engine that no longer answers, so it leaves a machine whose every core is busy
// time to answer.
inline constexpr double kScriptWaitSeconds = 10.0;
// How long the engine's processes are kept once the last page went, in seconds (by the kit's clock
// on the road of the engine's own process, by GLib's main loop in the module): a person going back
// and forth between a list and its pages keeps them; once the pages are left they go, and the next
// page starts them anew, as the first page of a launch does.
inline constexpr double kEngineIdleSeconds = 30.0;

} // namespace kit::host
