// The app's side of the browser engine's process (kit/host/WebProcess.h).

#include "kit/host/WebProcess.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Error.h"
#include "kit/foundation/WeakBind.h"
#include "kit/host/RunLoopSource.h"
#include "kit/host/WebKitView.h"
#include "kit/host/WebProtocol.h"
#include "kit/ui/Window.h"
#include "kit/web/WebView.h"

#include <glib.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace kit::host {

namespace {

// The engine's code for an address it cannot show (its policy error "cannot show URI").
constexpr long kCannotShowCode = 101;

using web::Channel;
using web::Field;
using web::Message;
using web::Type;

using WaitClock = std::chrono::steady_clock;

int millisecondsUntil(WaitClock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - WaitClock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 1000));
}

// The processor time the process has had so far (clock ticks); -1 when it cannot be read.
long long processorTicks(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The command's name, in parentheses, may hold spaces: the fields are counted after it.
    const auto name = stat.rfind(')');
    if (name == std::string::npos) {
        return -1;
    }
    std::istringstream fields(stat.substr(name + 1));
    std::string field;
    long long user = -1;
    long long system = -1;
    // From the state (the third field) on: the user time is the 14th, the system time the 15th.
    for (int index = 3; index <= 15 && fields >> field; ++index) {
        if (index == 14 || index == 15) {
            char* end = nullptr;
            const long long value = std::strtoll(field.c_str(), &end, 10);
            (index == 14 ? user : system) = end && *end == '\0' ? value : -1;
        }
    }
    return user < 0 || system < 0 ? -1 : user + system;
}

WebViewNavigationType navigationOf(std::int64_t value) {
    switch (value) {
    case static_cast<std::int64_t>(WebViewNavigationType::LinkClicked):
        return WebViewNavigationType::LinkClicked;
    case static_cast<std::int64_t>(WebViewNavigationType::FormSubmitted):
        return WebViewNavigationType::FormSubmitted;
    case static_cast<std::int64_t>(WebViewNavigationType::BackForward):
        return WebViewNavigationType::BackForward;
    case static_cast<std::int64_t>(WebViewNavigationType::Reload):
        return WebViewNavigationType::Reload;
    case static_cast<std::int64_t>(WebViewNavigationType::FormResubmitted):
        return WebViewNavigationType::FormResubmitted;
    default:
        return WebViewNavigationType::Other;
    }
}

class Connection;
void placeAfterTurn();

// Whether messages of the type name a view first.
bool namesView(const Message& message) {
    return message.type != Type::Hello && message.type != Type::Cleared && message.type != Type::Committed &&
           message.type != Type::Seen && web::wellFormed(message);
}

// What the process last said of a page.
struct PageState {
    bool canGoBack = false;
    bool canGoForward = false;
    bool loading = false;
    std::string currentURL;
    std::string committedURL;
    std::string title;
    double progress = 1;
    std::string readyState;
    std::int64_t documents = 0;
};

class RemoteEngine : public WebEngine {
public:
    RemoteEngine(std::shared_ptr<Connection> connection, std::int64_t id, WebView& view, Client& client);
    ~RemoteEngine() override;

    // A load asked for is under way from now on, as the engine says once it heard of it (the
    // process sends its state after every command, and whenever loading starts or stops).
    // A load asked for after the process ended makes the page again in the process that follows.
    void loadURL(const std::string& url) override {
        if (ended_) {
            revive(false);
        }
        send(Type::LoadURL, {id_, url});
        began(url);
    }
    void loadHTMLString(const std::string& html, const std::string& baseURL) override {
        if (ended_) {
            revive(false);
        }
        send(Type::LoadHTML, {id_, html, baseURL});
        began(baseURL.empty() ? "about:blank" : baseURL);
    }
    void stopLoading() override { send(Type::Stop, {id_}); }
    void reload() override {
        if (ended_) {
            // What it showed, there.
            revive(true);
            return;
        }
        send(Type::Reload, {id_});
        began(state_.currentURL);
    }
    void goBack() override { goBackBy(1); }
    void goBackBy(int steps) override {
        if (steps < 1) {
            return;
        }
        send(Type::GoBack, {id_, std::int64_t{steps}});
        if (state_.canGoBack) {
            began(state_.currentURL);
        }
    }
    void goForward() override {
        send(Type::GoForward, {id_});
        if (state_.canGoForward) {
            began(state_.currentURL);
        }
    }
    bool canGoBack() const override { return state_.canGoBack; }
    bool canGoForward() const override { return state_.canGoForward; }
    bool isLoading() const override { return state_.loading; }
    // Shown, and what it loaded last is not yet drawn on the display.
    bool awaitsDrawing() const { return undrawn_ && !ended_ && !failed_ && placed_ && placed_->has_value(); }
    std::string currentURL() const override { return state_.currentURL; }
    std::string committedURL() const override { return state_.committedURL; }
    std::string title() const override { return state_.title; }
    double estimatedProgress() const override { return state_.progress; }
    void evaluateJavaScript(const std::string& script, Answer done) override;
    void readDocumentTitle(Answer done) override;
    std::string documentReadyState() const override { return state_.readyState; }
    // The page's window follows once the turn is done (see placeAfterTurn).
    void viewGeometryChanged() override { placeAfterTurn(); }
    // Its process ended and none follows it (one that never came is not started again).
    bool spent() override;

    void place();
    void take(const Message& message);
    // The page answered the request (Evaluated).
    void answered(std::int64_t request, const std::string& text);
    // The process is gone: the page fails, and is made again when the view is next shown.
    void processEnded();
    // The view's page is gone from the process: the client hears why, and what it asks later
    // does nothing.
    void failed(long code, const std::string& why);

private:
    void send(Type type, std::vector<Field> fields);
    // Sends the request (with the view and a new request number before its fields); done hears its
    // Evaluated answer when it comes, never inside the call. Nothing waits for it: a page whose own
    // script holds its thread answers once that script ends. With the page gone (its process ended,
    // or the view failed) done hears `gone` on the next turn, and so do the requests still
    // unanswered when it goes.
    void ask(Type type, std::vector<Field> fields, Answer done, std::string gone);
    // The requests still unanswered hear what they hear when the page is gone, on the next turn.
    void answerUnanswered();
    void began(const std::string& url);
    void open();
    void revive(bool loadLast);

    std::shared_ptr<Connection> connection_;
    std::int64_t id_;
    WebView& view_;
    Client& client_;
    PageState state_;
    // The requests sent and not yet answered: who hears the answer, and what when the page goes.
    std::map<std::int64_t, std::pair<Answer, std::string>> unanswered_;
    bool failed_ = false;
    bool undrawn_ = false;
    // How many commands (web::countsAsCommand) were sent.
    std::int64_t commands_ = 0;
    // What the process was last told of the page's place (nothing: hidden); unset before the first.
    std::optional<std::optional<PageSpot>> placed_;
    // The process ended under the page; whether the view has been off screen since, and the
    // address it showed.
    bool ended_ = false;
    bool offScreenSinceEnd_ = false;
    std::string lastAddress_;
};

// Every page of every process, placed together (a page whose process ended waits among them to
// be shown again).
std::vector<RemoteEngine*>& allEngines() {
    static auto* engines = new std::vector<RemoteEngine*>;
    return *engines;
}

// Places every page once the turn that changed a view's frame or showing is done. A turn may take
// a view through frames that are never drawn (a bar shown and its screen popped at once moves the
// screen down and back): a page's window moved there at once would show the page, for as long as
// the turn takes, where the app never draws it. A render places the pages too, with what it draws.
// (One placing is due at a time: held by the call, and let go however the call goes.)
void placeAfterTurn() {
    static std::weak_ptr<bool> due;
    if (!due.expired()) {
        return;
    }
    auto held = std::make_shared<bool>(true);
    due = held;
    dispatch::main([held] {
        due.reset();
        const auto engines = allEngines();
        for (RemoteEngine* engine : engines) {
            // (Placing may end or hand over another page.)
            if (std::find(allEngines().begin(), allEngines().end(), engine) != allEngines().end()) {
                engine->place();
            }
        }
    });
}

// The view and everything above it shown, inside a window on screen.
bool shownOnScreen(const WebView& view) {
    auto window = view.window();
    if (!window || window->isHidden()) {
        return false;
    }
    for (const View* v = &view; v; v = v->superview().get()) {
        if (v->isHidden() || v->alpha() < 0.01) {
            return false;
        }
    }
    return true;
}

class Connection : public WebProcess, public std::enable_shared_from_this<Connection> {
public:
    Connection(int fd, pid_t pid) : pid_(pid) {
        channel_ = std::make_unique<Channel>(
            fd, [this](const Message& message) { deliver(message); },
            [this](const std::string& why) { ended(why); });
        if (pid_ > 0) {
            // Reaped whenever it ends; the app never leaves a zombie behind.
            childWatch_ = g_child_watch_add(
                pid_, [](GPid, gint, gpointer) {}, nullptr);
        }
    }

    ~Connection() override {
        if (helloTimer_) {
            g_source_remove(helloTimer_);
        }
        channel_->close();
    }

    bool isRunning() const override { return channel_->isOpen(); }

    std::unique_ptr<WebEngine> makeEngine(WebView& view, WebEngine::Client& client) override {
        const std::int64_t id = newView();
        return std::make_unique<RemoteEngine>(shared_from_this(), id, view, client);
    }

    void setPageWindows(std::shared_ptr<PageWindows> windows) override { pages_ = std::move(windows); }
    void setSuccessor(std::function<std::shared_ptr<WebProcess>()> successor) override {
        successor_ = std::move(successor);
    }

    void placeAll() override {
        // (Placing may hand a page to another process.)
        const auto engines = allEngines();
        for (RemoteEngine* engine : engines) {
            if (std::find(allEngines().begin(), allEngines().end(), engine) != allEngines().end()) {
                engine->place();
            }
        }
    }

    bool anyLoading() const override {
        return std::any_of(allEngines().begin(), allEngines().end(), [](const RemoteEngine* engine) {
            return engine->isLoading() || engine->awaitsDrawing();
        });
    }

    bool anyUndrawn() const override {
        return std::any_of(allEngines().begin(), allEngines().end(),
                           [](const RemoteEngine* engine) { return engine->awaitsDrawing(); });
    }

    void clearWebsiteData() override {
        if (!isRunning()) {
            return;
        }
        const std::int64_t request = newRequest();
        const double deadline = waitDeadline();
        send(Type::ClearData, {request});
        if (!waitFor(Type::Cleared, request, -1, deadline)) {
            std::fprintf(stderr, "web view: the pages' data was not cleared within %.0f s\n",
                         kScriptWaitSeconds);
        }
    }

    void commitText(double rootX, double rootY, const std::string& text, double seconds,
                    std::function<void(const std::string&)> done) override {
        ask(Type::Commit, {rootX, rootY, seconds, text}, std::move(done));
    }

    void lookAtPage(double rootX, double rootY, web::Sight sight, const std::string& text, double seconds,
                    std::function<void(const std::string&)> done) override {
        ask(Type::Look, {rootX, rootY, seconds, static_cast<std::int64_t>(sight), text}, std::move(done));
    }

    // Waits for the process to say it runs while the app's loop goes on, with awaitHello's bounds;
    // refused hears why (once) when it is given up.
    void awaitHelloInBackground(double seconds, std::function<void(const std::string&)> refused) {
        greeting_ = true;
        refused_ = std::move(refused);
        helloBound_ = std::max(1, static_cast<int>(seconds * 1000));
        helloCeiling_ = WaitClock::now() + std::chrono::milliseconds(helloBound_) * kHelloRenewals;
        helloWorked_ = processorTicks(pid_);
        helloTimer_ = g_timeout_add(static_cast<guint>(helloBound_), onHelloDue, this);
    }

    // Waits until the process says it runs; false (and why) when it does not in time. The bound is
    // for a process that does not start: on a busy machine one that starts gets little of the
    // processor, so the bound is renewed as long as the process has had some since the last one,
    // up to kHelloRenewals bounds in all; its pages are then its own, not loaded into the app.
    bool awaitHello(double seconds, std::string& problem) {
        countEngineWait();
        const auto bound = std::chrono::milliseconds(static_cast<long>(seconds * 1000));
        const auto ceiling = WaitClock::now() + bound * kHelloRenewals;
        auto deadline = WaitClock::now() + bound;
        long long worked = processorTicks(pid_);
        while (true) {
            if (WaitClock::now() >= deadline) {
                const long long now = processorTicks(pid_);
                if (worked < 0 || now <= worked || WaitClock::now() >= ceiling) {
                    break;
                }
                worked = now;
                deadline = std::min(ceiling, WaitClock::now() + bound);
            }
            if (auto hello = channel_->take([](const Message& m) { return m.type == Type::Hello; })) {
                if (!speaksOurVersion(*hello)) {
                    problem = kOtherVersion;
                    return false;
                }
                return true;
            }
            if (!channel_->pump(millisecondsUntil(deadline))) {
                problem = "it ended before it ran";
                return false;
            }
        }
        problem = "it did not start in time";
        return false;
    }

    void send(Type type, std::vector<Field> fields) { channel_->send(Message{type, std::move(fields)}); }

    // Sends a request whose answer's text comes back later through `done`; with the process gone,
    // `done` hears so on the next turn.
    void ask(Type type, std::vector<Field> fields, std::function<void(const std::string&)> done) {
        if (!isRunning()) {
            dispatch::main([done = std::move(done)] { done("the browser engine's process ended"); });
            return;
        }
        const std::int64_t request = newRequest();
        asked_[request] = std::move(done);
        fields.insert(fields.begin(), Field{request});
        send(type, std::move(fields));
    }

    // Waits a bounded time for the answer to a request of the view (-1: none), keeping whatever
    // else arrives for later; false when it did not come. A queue that fills meanwhile drops the
    // view whose messages take the most of it (failView).
    // The bound is reckoned by the kit's clock: the app's real one, or a test's manual one, which
    // ends the wait only when moved, however long the machine takes to read what comes. It is
    // taken before the request goes out (waitDeadline), so time that passes while the request is
    // sent counts too.
    static double waitDeadline() { return Clock::current().monotonic() + kScriptWaitSeconds; }
    std::optional<Message> waitFor(Type type, std::int64_t request, std::int64_t view, double deadline) {
        countEngineWait();
        Clock& clock = Clock::current();
        auto matches = [&](const Message& m) {
            if (m.type != type || !web::wellFormed(m)) {
                return false;
            }
            return view < 0 ? m.integer(0) == request : m.integer(0) == view && m.integer(1) == request;
        };
        while (true) {
            if (auto answer = channel_->take(matches)) {
                return answer;
            }
            if (view >= 0 && failed_.count(view)) {
                return std::nullopt;
            }
            if (channel_->full()) {
                relieve(matches);
                continue;
            }
            const double left = deadline - clock.monotonic();
            if (left <= 0 || !channel_->pump(static_cast<int>(std::ceil(std::min(left, 0.1) * 1000)))) {
                return std::nullopt;
            }
        }
    }

    // The view's page goes: the process is told to drop it, its messages are dropped from now on
    // and its engine hears why on a later turn (never inside a wait).
    void failView(std::int64_t id, long code, const std::string& why) {
        if (!failed_.insert(id).second) {
            return;
        }
        auto ofFailed = [this](const Message& m) { return namesView(m) && failed_.count(m.integer(0)) > 0; };
        channel_->setFilter(ofFailed);
        channel_->drop(ofFailed);
        send(Type::DestroyView, {id});
        std::weak_ptr<Connection> weak = shared_from_this();
        g_idle_add_full(
            G_PRIORITY_DEFAULT,
            [](gpointer data) -> gboolean {
                auto* told = static_cast<Told*>(data);
                if (auto self = told->connection.lock()) {
                    const auto it = self->engines_.find(told->id);
                    if (it != self->engines_.end()) {
                        it->second->failed(told->code, told->why);
                    }
                }
                return G_SOURCE_REMOVE;
            },
            new Told{weak, id, code, why}, [](gpointer data) { delete static_cast<Told*>(data); });
    }

    // A number no other request of the connection has, for matching its answer.
    std::int64_t newRequest() { return nextRequest_++; }

    void add(std::int64_t id, RemoteEngine* engine) {
        engines_[id] = engine;
        ++idleGeneration_;
    }
    void remove(std::int64_t id) {
        engines_.erase(id);
        if (engines_.empty()) {
            retireWhenIdle();
        }
    }
    std::int64_t newView() { return nextView_++; }
    const std::shared_ptr<PageWindows>& pages() const { return pages_; }
    // The process after this one, when it runs (it inherits the pages' windows and its own successor).
    std::shared_ptr<Connection> successor() {
        auto next = successor_ ? std::dynamic_pointer_cast<Connection>(successor_()) : nullptr;
        if (!next || !next->isRunning() || next.get() == this) {
            return nullptr;
        }
        if (!next->pages_) {
            next->pages_ = pages_;
        }
        if (!next->successor_) {
            next->successor_ = successor_;
        }
        return next;
    }

private:
    // The last page went: unless another is made within kEngineIdleSeconds by the kit's clock,
    // the process is let go (its own processes, the engine's, end with it), and the next page
    // starts one anew, as the first page of a launch does.
    void retireWhenIdle() {
        if (!isRunning()) {
            return;
        }
        const std::uint64_t generation = ++idleGeneration_;
        dispatch::after(kEngineIdleSeconds, kit::weakly(shared_from_this(), [generation](Connection& me) {
                            if (me.idleGeneration_ == generation && me.engines_.empty()) {
                                me.retire();
                            }
                        }));
    }

    void retire() {
        if (!isRunning()) {
            return;
        }
        greeting_ = false;
        if (helloTimer_) {
            g_source_remove(helloTimer_);
            helloTimer_ = 0;
        }
        // Its end of the socket closed, the process ends as it does when the app quits.
        channel_->close();
        auto asked = std::move(asked_);
        asked_.clear();
        for (auto& [request, done] : asked) {
            done("the browser engine's process ended");
        }
    }

    struct Told {
        std::weak_ptr<Connection> connection;
        std::int64_t id;
        long code;
        std::string why;
    };

    // The queue is full while the app waits: the messages that take the most of it, a view's
    // (which fails) or those naming none, are dropped; never the one awaited.
    void relieve(const std::function<bool(const Message&)>& awaited) {
        std::map<std::int64_t, std::size_t> byView;
        std::size_t unnamed = 0;
        channel_->eachQueued([&](const Message& m, std::size_t cost) {
            if (awaited(m)) {
                return;
            }
            if (namesView(m)) {
                byView[m.integer(0)] += cost;
            } else {
                unnamed += cost;
            }
        });
        const auto heaviest = std::max_element(
            byView.begin(), byView.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
        if (heaviest == byView.end() || heaviest->second < unnamed) {
            channel_->drop([&](const Message& m) { return !awaited(m) && !namesView(m); });
            return;
        }
        std::fprintf(stderr,
                     "web view: the browser engine's process sent more for a page than the app takes\n");
        failView(heaviest->first, kWebPageFloodedCode, "the page sent more than the app takes");
    }

    static constexpr int kHelloRenewals = 6;
    static constexpr const char* kOtherVersion = "it speaks another version than the app";

    static bool speaksOurVersion(const Message& hello) {
        return web::wellFormed(hello) && hello.integer(0) == web::kProtocolVersion;
    }

    // The bound of the background wait passed: renewed while the process works at its start, up to
    // the ceiling, else it is given up.
    static gboolean onHelloDue(gpointer data) {
        auto* self = static_cast<Connection*>(data);
        self->helloTimer_ = 0;
        const long long now = processorTicks(self->pid_);
        if (self->helloWorked_ < 0 || now <= self->helloWorked_ || WaitClock::now() >= self->helloCeiling_) {
            self->giveUp("it did not start in time");
            return G_SOURCE_REMOVE;
        }
        self->helloWorked_ = now;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(self->helloCeiling_ - WaitClock::now())
                .count();
        self->helloTimer_ = g_timeout_add(
            static_cast<guint>(std::clamp<long long>(left, 1, self->helloBound_)), onHelloDue, self);
        return G_SOURCE_REMOVE;
    }

    // The process did not start: it is stopped, the app hears why, and its pages fail as when a
    // process ends.
    void giveUp(const std::string& why) {
        if (!greeting_) {
            return;
        }
        greeting_ = false;
        if (helloTimer_) {
            g_source_remove(helloTimer_);
            helloTimer_ = 0;
        }
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
        }
        auto self = shared_from_this();
        channel_->close();
        if (auto refused = std::move(refused_)) {
            refused(why);
        }
        endPages();
    }

    void deliver(const Message& message) {
        if (message.type == Type::Hello) {
            if (greeting_ && !speaksOurVersion(message)) {
                giveUp(kOtherVersion);
                return;
            }
            greeting_ = false;
            if (helloTimer_) {
                g_source_remove(helloTimer_);
                helloTimer_ = 0;
            }
            return;
        }
        // Malformed messages, answers nobody waits for any longer and messages of views that are
        // gone are dropped.
        if (web::wellFormed(message) && (message.type == Type::Committed || message.type == Type::Seen)) {
            const auto asked = asked_.find(message.integer(0));
            if (asked != asked_.end()) {
                auto done = std::move(asked->second);
                asked_.erase(asked);
                done(message.text(1));
            }
            return;
        }
        if (web::wellFormed(message) && message.type == Type::Evaluated) {
            const auto it = engines_.find(message.integer(0));
            if (it != engines_.end()) {
                it->second->answered(message.integer(1), message.text(2));
            }
            return;
        }
        if (!web::wellFormed(message) || message.type == Type::Hello || message.type == Type::Cleared) {
            return;
        }
        const auto it = engines_.find(message.integer(0));
        if (it != engines_.end()) {
            it->second->take(message);
            // What the app changed as it heard of it is drawn: a turn of its run loop follows.
            dispatch::main([] {});
        }
    }

    void ended(const std::string& why) {
        if (greeting_) {
            giveUp("it ended before it ran");
            return;
        }
        std::fprintf(stderr, "web view: the browser engine's process ended (%s)\n", why.c_str());
        endPages();
    }

    void endPages() {
        // Clients may drop engines while they hear of it: each is looked up again.
        std::vector<std::int64_t> ids;
        for (const auto& entry : engines_) {
            ids.push_back(entry.first);
        }
        auto self = shared_from_this();
        auto asked = std::move(asked_);
        asked_.clear();
        for (auto& [request, done] : asked) {
            done("the browser engine's process ended");
        }
        for (const auto id : ids) {
            const auto it = engines_.find(id);
            if (it != engines_.end()) {
                it->second->processEnded();
            }
        }
        dispatch::main([] {});
    }

    std::unique_ptr<Channel> channel_;
    pid_t pid_;
    unsigned childWatch_ = 0;
    std::map<std::int64_t, RemoteEngine*> engines_;
    // Views whose pages went (failView).
    std::set<std::int64_t> failed_;
    std::int64_t nextView_ = 1;
    std::int64_t nextRequest_ = 1;
    std::shared_ptr<PageWindows> pages_;
    std::function<std::shared_ptr<WebProcess>()> successor_;
    // The background wait for the process to say it runs: whether it is under way, who hears that
    // the process was given up, the timer of its bound, the bound, its ceiling and the processor
    // time the process had had when the bound began.
    bool greeting_ = false;
    std::function<void(const std::string&)> refused_;
    guint helloTimer_ = 0;
    int helloBound_ = 0;
    WaitClock::time_point helloCeiling_;
    long long helloWorked_ = 0;
    // Texts on their way into pages' fields, by request.
    // The typed texts and the looks at pages awaiting their answers.
    std::map<std::int64_t, std::function<void(const std::string&)>> asked_;
    // Counts the pages made and the times the last one went: a wait to let the process go is
    // over when it has changed since.
    std::uint64_t idleGeneration_ = 0;
};

RemoteEngine::RemoteEngine(std::shared_ptr<Connection> connection, std::int64_t id, WebView& view,
                           Client& client)
    : connection_(std::move(connection)), id_(id), view_(view), client_(client) {
    allEngines().push_back(this);
    open();
}

RemoteEngine::~RemoteEngine() {
    std::erase(allEngines(), this);
    connection_->remove(id_);
    if (!ended_) {
        send(Type::DestroyView, {id_});
        if (const auto& pages = connection_->pages()) {
            pages->close(view_);
        }
    }
}

void RemoteEngine::open() {
    connection_->add(id_, this);
    const auto& pages = connection_->pages();
    const unsigned long window = pages ? pages->open(view_) : 0;
    send(Type::CreateView, {id_, static_cast<std::int64_t>(window)});
}

// The page made again in the process that followed, loading what it showed when asked to.
void RemoteEngine::revive(bool loadLast) {
    auto next = connection_->successor();
    if (!next) {
        return;
    }
    connection_->remove(id_);
    connection_ = std::move(next);
    id_ = connection_->newView();
    ended_ = false;
    offScreenSinceEnd_ = false;
    state_ = PageState{};
    answerUnanswered();
    commands_ = 0;
    undrawn_ = false;
    placed_.reset();
    open();
    if (loadLast && !lastAddress_.empty()) {
        loadURL(lastAddress_);
    }
}

bool RemoteEngine::spent() {
    return ended_ && !connection_->successor();
}

void RemoteEngine::began(const std::string& url) {
    if (connection_->isRunning() && !failed_) {
        state_.loading = true;
        state_.currentURL = url;
        state_.progress = 0;
    }
}

void RemoteEngine::send(Type type, std::vector<Field> fields) {
    if (failed_) {
        return;
    }
    if (web::countsAsCommand(type)) {
        ++commands_;
    }
    connection_->send(type, std::move(fields));
}

void RemoteEngine::evaluateJavaScript(const std::string& script, Answer done) {
    ask(Type::Evaluate, {script}, std::move(done), std::string());
}

// The engine's own title stands in for the page's when the page is gone.
void RemoteEngine::readDocumentTitle(Answer done) {
    ask(Type::ReadTitle, {}, std::move(done), state_.title);
}

void RemoteEngine::ask(Type type, std::vector<Field> fields, Answer done, std::string gone) {
    if (!connection_->isRunning() || failed_ || ended_) {
        dispatch::main([done = std::move(done), gone = std::move(gone)] { done(gone); });
        return;
    }
    const std::int64_t request = connection_->newRequest();
    unanswered_.emplace(request, std::make_pair(std::move(done), std::move(gone)));
    fields.insert(fields.begin(), {Field{id_}, Field{request}});
    send(type, std::move(fields));
}

void RemoteEngine::answered(std::int64_t request, const std::string& text) {
    const auto it = unanswered_.find(request);
    if (it == unanswered_.end()) {
        return;
    }
    auto done = std::move(it->second.first);
    unanswered_.erase(it);
    done(text);
}

void RemoteEngine::answerUnanswered() {
    auto unanswered = std::move(unanswered_);
    unanswered_.clear();
    for (auto& [request, ask] : unanswered) {
        dispatch::main([ask = std::move(ask)] { ask.first(ask.second); });
    }
}

void RemoteEngine::place() {
    if (ended_) {
        if (!shownOnScreen(view_)) {
            offScreenSinceEnd_ = true;
            return;
        }
        if (!offScreenSinceEnd_) {
            return;
        }
        revive(true);
        if (ended_) {
            return;
        }
    }
    const auto& pages = connection_->pages();
    const auto where = pages ? pages->place(view_) : std::nullopt;
    const auto samePlace = [](const PageSpot& a, const PageSpot& b) {
        return a.place.x == b.place.x && a.place.y == b.place.y && a.place.width == b.place.width &&
               a.place.height == b.place.height && a.zoom == b.zoom;
    };
    const bool same =
        placed_ && placed_->has_value() == where.has_value() && (!where || samePlace(**placed_, *where));
    if (same) {
        return;
    }
    placed_ = where;
    if (!where) {
        send(Type::Place,
             {id_, std::int64_t{0}, std::int64_t{0}, std::int64_t{0}, std::int64_t{1}, std::int64_t{1}, 1.0});
        return;
    }
    send(Type::Place, {id_, std::int64_t{1}, std::int64_t{where->place.x}, std::int64_t{where->place.y},
                       std::int64_t{where->place.width}, std::int64_t{where->place.height}, where->zoom});
}

void RemoteEngine::take(const Message& message) {
    switch (message.type) {
    case Type::State:
        state_.canGoBack = message.integer(1) != 0;
        state_.canGoForward = message.integer(2) != 0;
        state_.committedURL = message.text(5);
        state_.title = message.text(6);
        state_.readyState = message.text(9);
        state_.documents = message.integer(10);
        // A state sent before the app's latest command took effect does not undo what the command
        // began.
        if (message.integer(8) >= commands_) {
            state_.loading = message.integer(3) != 0;
            state_.currentURL = message.text(4);
            const double progress = message.number(7);
            state_.progress = progress >= 0 && progress <= 1 ? progress : (progress > 1 ? 1 : 0);
        }
        break;
    case Type::ShouldStart: {
        const std::int64_t decision = message.integer(1);
        WebRequest request{message.text(2), message.text(3), message.integer(4) != 0};
        // The connection, not this engine, answers: the delegate may drop the view meanwhile.
        auto connection = connection_;
        const std::int64_t id = id_;
        const bool allowed = client_.engineShouldStartLoad(request, navigationOf(message.integer(5)));
        if (decision > 0) {
            connection->send(Type::Decide, {id, decision, std::int64_t{allowed}});
        } else if (decision == 0 && allowed) {
            // An address the engine cannot show, let go: nothing loads, and the load fails as
            // any address that cannot be loaded does.
            client_.engineDidFailLoad(
                Error::withDescription("WebKitErrorDomain", kCannotShowCode, "The URL can't be shown"));
        }
        break;
    }
    case Type::DidStart:
        client_.engineDidStartLoad();
        break;
    case Type::DidFinish:
        // The process says when the page has drawn what it loaded (Drawn).
        undrawn_ = true;
        client_.engineDidFinishLoad();
        break;
    case Type::Drawn:
        undrawn_ = false;
        // What it drew under the app's covers is read now, before the app hears the page settled.
        if (const auto& pages = connection_->pages()) {
            pages->drawn(view_);
        }
        break;
    case Type::DidFail:
        undrawn_ = false;
        client_.engineDidFailLoad(Error::withDescription(
            "WebKitErrorDomain", static_cast<long>(message.integer(1)), message.text(2)));
        break;
    case Type::TitleChanged:
        client_.engineDidChangeTitle();
        break;
    case Type::Progress:
        client_.engineDidChangeProgress(state_.progress);
        break;
    case Type::PageEnded:
        // What ran the page ended inside the process: the page shows nothing any longer, and fails
        // as when the process ends; it stays in the process, whose next load runs it anew.
        std::fprintf(stderr, "web view: a page's engine ended (%s)\n", message.text(1).c_str());
        undrawn_ = false;
        state_.loading = false;
        state_.progress = 1;
        client_.engineDidFailLoad(
            Error::withDescription(kWebProcessErrorDomain, kWebProcessEndedCode, message.text(1)));
        break;
    case Type::ViewFailed:
        std::fprintf(stderr, "web view: the browser engine's process cannot show a page\n");
        connection_->failView(id_, kWebPageNotShownCode, "the page cannot be shown in the window");
        break;
    default:
        break;
    }
}

void RemoteEngine::failed(long code, const std::string& why) {
    if (failed_) {
        return;
    }
    failed_ = true;
    state_.loading = false;
    state_.progress = 1;
    answerUnanswered();
    // Its window goes too: left empty, it would cover the app where the page was.
    if (const auto& pages = connection_->pages()) {
        pages->close(view_);
    }
    client_.engineDidFailLoad(Error::withDescription(kWebProcessErrorDomain, code, why));
}

void RemoteEngine::processEnded() {
    if (ended_ || failed_) {
        return;
    }
    ended_ = true;
    offScreenSinceEnd_ = false;
    placed_.reset();
    answerUnanswered();
    lastAddress_ = !state_.committedURL.empty() ? state_.committedURL : state_.currentURL;
    if (const auto& pages = connection_->pages()) {
        pages->close(view_);
    }
    const bool shown = state_.loading || !lastAddress_.empty();
    state_.loading = false;
    state_.progress = 1;
    // A page that shows nothing any longer fails where the person sees it.
    if (shown) {
        client_.engineDidFailLoad(Error::withDescription(kWebProcessErrorDomain, kWebProcessEndedCode,
                                                         "the browser engine stopped"));
    }
}

} // namespace

std::shared_ptr<WebProcess> WebProcess::connect(int fd, pid_t pid) {
    return std::make_shared<Connection>(fd, pid);
}

std::shared_ptr<WebProcess> WebProcess::start(const Start& start, std::string& problem) {
    if (start.program.empty() || access(start.program.c_str(), X_OK) != 0) {
        problem = start.program.empty() ? "the executable's folder is unknown" : std::strerror(errno);
        return nullptr;
    }
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        problem = std::strerror(errno);
        return nullptr;
    }
    // The process's end keeps its number across exec (the spawn's dup2 onto itself clears
    // close-on-exec); the app's end does not reach it.
    constexpr int kChildEnd = 3;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (ends[1] == kChildEnd) {
        posix_spawn_file_actions_adddup2(&actions, ends[1], 100);
        posix_spawn_file_actions_adddup2(&actions, 100, kChildEnd);
        posix_spawn_file_actions_addclose(&actions, 100);
    } else {
        posix_spawn_file_actions_adddup2(&actions, ends[1], kChildEnd);
    }
    std::vector<std::string> args = {start.program,
                                     "--socket",
                                     std::to_string(kChildEnd),
                                     "--parent",
                                     std::to_string(start.parentWindow),
                                     "--rules",
                                     start.rulesFolder};
    if (start.pageFolder) {
        args.push_back("--pages");
        args.push_back(*start.pageFolder);
    }
    std::vector<char*> argv;
    for (auto& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> environment = start.environment;
    std::vector<char*> envp;
    for (auto& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, start.program.c_str(), &actions, nullptr, argv.data(),
                                    environment.empty() ? environ : envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    if (spawned != 0) {
        close(ends[0]);
        problem = std::strerror(spawned);
        return nullptr;
    }
    auto connection = std::make_shared<Connection>(ends[0], pid);
    if (start.refused) {
        connection->awaitHelloInBackground(start.helloSeconds, start.refused);
        return connection;
    }
    if (!connection->awaitHello(start.helloSeconds, problem)) {
        kill(pid, SIGTERM);
        return nullptr;
    }
    return connection;
}

} // namespace kit::host
