// The app's side of the browser engine's process, against a stand-in for the process on the other
// end of a socketpair: what the process says is outside input, the getters answer for each event,
// decisions go back, a script's answer comes through its completion while nothing waits, a wait
// (the pages' data cleared) keeps the events that arrive meanwhile for after, and a
// process that ends in the middle of a load fails that load without a hang. A flood of events is
// handed on a few at a time, and one that fills the queue during a wait fails the page that sent
// it, not the others.

#include "kit/foundation/Clock.h"
#include "kit/foundation/RunLoop.h"
#include "kit/host/RunLoopSource.h"
#include "kit/host/WebKitView.h"
#include "kit/host/WebProcess.h"
#include "kit/host/WebProtocol.h"
#include "kit/testing/Fixture.h"
#include "kit/ui/Application.h"
#include "kit/ui/Screen.h"
#include "kit/ui/View.h"
#include "kit/ui/Window.h"
#include "kit/web/WebView.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using kit::host::WebProcess;
using kit::host::web::Decoder;
using kit::host::web::encode;
using kit::host::web::Field;
using kit::host::web::Message;
using kit::host::web::Type;

// What the client heard, with the engine's state as each callback saw it.
struct Heard {
    std::string what;
    bool loading = false;
    std::string url;
    std::string title;
};

class RecordingClient : public kit::WebEngine::Client {
public:
    bool engineShouldStartLoad(const kit::WebRequest& request, kit::WebViewNavigationType) override {
        record("should-start " + request.url + (request.mainFrame ? " main" : " sub"));
        return allow;
    }
    void engineDidStartLoad() override { record("start"); }
    void engineDidFinishLoad() override { record("finish"); }
    void engineDidFailLoad(const kit::Error& error) override {
        record("fail " + error.domain() + " " + std::to_string(error.code()));
    }
    void engineDidChangeTitle() override { record("title"); }

    void record(const std::string& what) {
        heard.push_back(Heard{what, engine && engine->isLoading(), engine ? engine->currentURL() : "",
                              engine ? engine->title() : ""});
    }
    std::vector<std::string> whats() const {
        std::vector<std::string> out;
        for (const auto& h : heard) {
            out.push_back(h.what);
        }
        return out;
    }

    kit::WebEngine* engine = nullptr;
    bool allow = true;
    std::vector<Heard> heard;
};

Message stateOf(std::int64_t view, bool loading, const std::string& url, const std::string& title,
                std::int64_t commands = 0, std::int64_t documents = 1) {
    return Message{Type::State,
                   {view, std::int64_t{0}, std::int64_t{0}, std::int64_t{loading}, url, url, title,
                    loading ? 0.5 : 1.0, commands, std::string(loading ? "loading" : "complete"), documents}};
}

class WebProcessTest : public ::testing::Test {
public:
    void SetUp() override {
        // A wait for the process ends by the kit's clock: here only when a test moves it.
        kit::Clock::install(clock_);
        // The kit's own turns (where what the engine hands on for a script may come) run on GLib's.
        loop_ = std::make_unique<kit::host::RunLoopSource>([] {});
        int ends[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
        process_ = WebProcess::connect(ends[0], -1);
        far_ = ends[1];
        view_ = kit::create<kit::WebView>();
        engine_ = process_->makeEngine(*view_, client_);
        client_.engine = engine_.get();
    }

    void TearDown() override {
        engine_.reset();
        process_.reset();
        if (far_ >= 0) {
            close(far_);
        }
        loop_.reset();
        kit::Clock::install(nullptr);
    }

    // The stand-in process's side.
    void say(const Message& message) {
        const std::string bytes = encode(message);
        ASSERT_EQ(write(far_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    void sayBytes(const std::string& bytes) {
        ASSERT_EQ(write(far_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // The next message the app sent, waiting a bounded time for it.
    std::optional<Message> heardFromApp() {
        Message message;
        while (true) {
            if (decoder_.next(message) == Decoder::Step::Message) {
                return message;
            }
            pollfd poller{far_, POLLIN, 0};
            if (poll(&poller, 1, static_cast<int>(5000 * kit::testing::kHangGuardStretch)) <= 0) {
                return std::nullopt;
            }
            char buffer[4096];
            const ssize_t n = read(far_, buffer, sizeof buffer);
            if (n <= 0) {
                return std::nullopt;
            }
            decoder_.feed(std::string(buffer, static_cast<std::size_t>(n)));
        }
    }
    std::optional<Message> heardFromApp(Type type) {
        while (auto message = heardFromApp()) {
            if (message->type == type) {
                return message;
            }
        }
        return std::nullopt;
    }

    // Runs the main loop until the condition holds; false when a bound (against a hang) passed.
    bool runUntil(const std::function<bool()>& condition) {
        bool late = false;
        const guint guard = g_timeout_add(
            static_cast<guint>(10000 * kit::testing::kHangGuardStretch),
            [](gpointer data) {
                *static_cast<bool*>(data) = true;
                return G_SOURCE_REMOVE;
            },
            &late);
        while (!condition() && !late) {
            g_main_context_iteration(nullptr, TRUE);
        }
        if (!late) {
            g_source_remove(guard);
        }
        return condition();
    }

    std::shared_ptr<WebProcess> process_;
    std::shared_ptr<kit::ManualClock> clock_ = std::make_shared<kit::ManualClock>();
    int far_ = -1;
    Decoder decoder_;
    std::shared_ptr<kit::WebView> view_;
    RecordingClient client_;
    std::unique_ptr<kit::WebEngine> engine_;
    std::unique_ptr<kit::host::RunLoopSource> loop_;
    // What the engine hands on for the script, once the loop has run; nothing when nothing came.
    std::optional<std::string> answerOf(kit::WebEngine& engine, const std::string& script) {
        std::optional<std::string> answer;
        engine.evaluateJavaScript(script, [&answer](const std::string& text) { answer = text; });
        runUntil([&answer] { return answer.has_value(); });
        return answer;
    }
};

TEST_F(WebProcessTest, EachEventSeesTheStateTheProcessSentBeforeIt) {
    auto created = heardFromApp(Type::CreateView);
    ASSERT_TRUE(created);
    const std::int64_t view = created->integer(0);
    say(stateOf(view, true, "http://a/1", ""));
    say(Message{Type::DidStart, {view}});
    say(stateOf(view, true, "http://a/1", "通知"));
    say(Message{Type::TitleChanged, {view}});
    say(stateOf(view, false, "http://a/1", "通知"));
    say(Message{Type::DidFinish, {view}});
    ASSERT_TRUE(runUntil([&] { return client_.heard.size() == 3; }));
    EXPECT_EQ(client_.whats(), (std::vector<std::string>{"start", "title", "finish"}));
    EXPECT_TRUE(client_.heard[0].loading);
    EXPECT_EQ(client_.heard[0].url, "http://a/1");
    EXPECT_EQ(client_.heard[0].title, "");
    EXPECT_EQ(client_.heard[1].title, "通知");
    EXPECT_FALSE(client_.heard[2].loading);
}

// The engine waits for the delegate's answer; a command the page sent is told only.
TEST_F(WebProcessTest, TheDelegatesDecisionGoesBackToTheProcess) {
    const std::int64_t view = heardFromApp(Type::CreateView)->integer(0);
    client_.allow = false;
    say(Message{Type::ShouldStart,
                {view, std::int64_t{7}, std::string("http://b/"), std::string("http://b/"), std::int64_t{1},
                 std::int64_t{0}}});
    say(Message{Type::ShouldStart,
                {view, std::int64_t{0}, std::string("ios://cmd/1"), std::string("ios://cmd/1"),
                 std::int64_t{1}, std::int64_t{0}}});
    ASSERT_TRUE(runUntil([&] { return client_.heard.size() == 2; }));
    EXPECT_EQ(client_.whats(),
              (std::vector<std::string>{"should-start http://b/ main", "should-start ios://cmd/1 main"}));
    auto decided = heardFromApp(Type::Decide);
    ASSERT_TRUE(decided);
    EXPECT_EQ(decided->fields, (std::vector<Field>{view, std::int64_t{7}, std::int64_t{0}}));
    // Nothing answers the told-only command: the next message is the next command.
    engine_->reload();
    auto next = heardFromApp();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->type, Type::Reload);
}

// An address the engine cannot show that the delegate lets go loads nothing: its load fails, as
// the headless engine's does.
TEST_F(WebProcessTest, AToldOnlyAddressTheDelegateLetsGoFailsToLoad) {
    const std::int64_t view = heardFromApp(Type::CreateView)->integer(0);
    client_.allow = true;
    say(Message{Type::ShouldStart,
                {view, std::int64_t{0}, std::string("iossend://x-a-b"), std::string("iossend://x-a-b"),
                 std::int64_t{1}, std::int64_t{0}}});
    ASSERT_TRUE(runUntil([&] { return client_.heard.size() == 2; }));
    EXPECT_EQ(client_.whats(),
              (std::vector<std::string>{"should-start iossend://x-a-b main", "fail WebKitErrorDomain 101"}));
}

// A script's answer comes through its completion when the process sends it, in order with what
// the process sent before it, and never inside the call: nothing waits for it.
TEST_F(WebProcessTest, AScriptsAnswerComesInOrderWithWhatThePageToldBeforeIt) {
    const std::int64_t view = heardFromApp(Type::CreateView)->integer(0);
    std::optional<std::string> answer;
    engine_->evaluateJavaScript("6 * 7", [&](const std::string& text) {
        answer = text;
        client_.record("answer");
    });
    EXPECT_FALSE(answer) << "not inside the call";
    auto asked = heardFromApp(Type::Evaluate);
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->text(2), "6 * 7");
    say(stateOf(view, false, "http://a/2", "after"));
    say(Message{Type::DidFinish, {view}});
    say(Message{Type::Evaluated, {view, asked->integer(1), std::string("42\0!", 4)}});
    ASSERT_TRUE(runUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(answer, std::string("42\0!", 4));
    EXPECT_EQ(client_.whats(), (std::vector<std::string>{"finish", "answer"}));
    EXPECT_EQ(client_.heard[0].title, "after");
}

// A page whose own script holds its thread answers nothing for a while: the app goes on hearing
// the page meanwhile, each answer reaches its own script whenever it comes (an answer to no script
// of the view is dropped), and what is still unanswered when the page's process ends hears its
// end at once: "" for a script, the process's own title for the document's. Nothing waited, whatever
// the kit's clock did.
TEST_F(WebProcessTest, ScriptsOfAPageThatDoesNotAnswerHoldNothingAndHearTheirEndWithThePage) {
    const std::int64_t view = heardFromApp(Type::CreateView)->integer(0);
    say(stateOf(view, false, "http://a/busy", "busy"));
    say(Message{Type::DidFinish, {view}});
    ASSERT_TRUE(runUntil([&] { return client_.heard.size() == 1; }));
    std::vector<std::string> answers;
    auto hear = [&answers](const char* name) {
        return
            [&answers, name](const std::string& text) { answers.push_back(std::string(name) + "=" + text); };
    };
    engine_->evaluateJavaScript("first", hear("first"));
    engine_->readDocumentTitle(hear("title"));
    engine_->evaluateJavaScript("third", hear("third"));
    std::vector<std::int64_t> requests;
    for (int i = 0; i < 3; ++i) {
        auto asked = heardFromApp();
        ASSERT_TRUE(asked);
        ASSERT_TRUE(asked->type == Type::Evaluate || asked->type == Type::ReadTitle);
        requests.push_back(asked->integer(1));
    }
    clock_->advance(kit::host::kScriptWaitSeconds * 10);
    // The page goes on telling: the app hears it while the scripts are out.
    say(Message{Type::TitleChanged, {view}});
    ASSERT_TRUE(runUntil([&] { return client_.heard.size() == 2; }));
    EXPECT_TRUE(answers.empty());
    // The third answers; an answer of a request never made and one for another view are dropped.
    say(Message{Type::Evaluated, {view, requests[2], std::string("3")}});
    say(Message{Type::Evaluated, {view, std::int64_t{9999}, std::string("stray")}});
    say(Message{Type::Evaluated, {view + 1, requests[0], std::string("other view")}});
    ASSERT_TRUE(runUntil([&] { return answers.size() == 1; }));
    EXPECT_EQ(answers, (std::vector<std::string>{"third=3"}));
    // The process ends: the other two hear so.
    close(far_);
    far_ = -1;
    ASSERT_TRUE(runUntil([&] { return answers.size() == 3; }));
    std::sort(answers.begin(), answers.end());
    EXPECT_EQ(answers, (std::vector<std::string>{"first=", "third=3", "title=busy"}));
    // What is asked later hears the same on the next turn, never inside the call.
    std::optional<std::string> later;
    engine_->evaluateJavaScript("1", [&later](const std::string& text) { later = text; });
    EXPECT_FALSE(later);
    ASSERT_TRUE(runUntil([&] { return later.has_value(); }));
    EXPECT_EQ(later, "");
}

// A load asked for is under way at once; states the process sent before it carried the command
// out do not undo that.
TEST_F(WebProcessTest, AStateFromBeforeALoadDoesNotEndIt) {
    const std::int64_t view = heardFromApp(Type::CreateView)->integer(0);
    engine_->loadURL("http://a/next");
    EXPECT_TRUE(engine_->isLoading());
    EXPECT_EQ(engine_->currentURL(), "http://a/next");
    say(stateOf(view, false, "http://a/before", "", 0));
    say(Message{Type::TitleChanged, {view}});
    ASSERT_TRUE(runUntil([&] { return client_.heard.size() == 1; }));
    EXPECT_TRUE(client_.heard[0].loading);
    EXPECT_EQ(client_.heard[0].url, "http://a/next");
    say(stateOf(view, false, "http://a/next", "", 1));
    say(Message{Type::DidFinish, {view}});
    ASSERT_TRUE(runUntil([&] { return client_.heard.size() == 2; }));
    EXPECT_FALSE(engine_->isLoading());
}

// Malformed messages, unknown types and views that do not exist are dropped; the connection
// goes on.
TEST_F(WebProcessTest, WhatTheProcessSaysWrongIsDropped) {
    const std::int64_t view = heardFromApp(Type::CreateView)->integer(0);
    say(Message{Type::DidStart, {view + 100}});
    say(Message{Type::DidStart, {std::string("1")}});
    say(Message{static_cast<Type>(999), {view}});
    say(Message{Type::State, {view}});
    say(Message{Type::Evaluated, {view, std::int64_t{12345}, std::string("late")}});
    say(Message{
        Type::ShouldStart,
        {view, std::int64_t{-5}, std::string("\0x", 2), std::string(), std::int64_t{1}, std::int64_t{1000}}});
    say(Message{Type::Progress, {view, std::numeric_limits<double>::quiet_NaN()}});
    say(Message{Type::DidFinish, {view}});
    ASSERT_TRUE(runUntil([&] { return client_.heard.size() == 2; }));
    EXPECT_EQ(client_.whats(),
              (std::vector<std::string>{"should-start " + std::string("\0x", 2) + " main", "finish"}));
    EXPECT_TRUE(process_->isRunning());
    // A decision number the app never gets back from a negative one: nothing is answered.
    engine_->stopLoading();
    auto next = heardFromApp();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->type, Type::Stop);
}

TEST_F(WebProcessTest, AProcessThatEndsMidLoadFailsTheLoadAndLaterCallsDoNothing) {
    struct Case {
        const char* name;
        std::function<void(WebProcessTest&)> end;
    };
    const std::vector<Case> cases = {
        {"closes its end",
         [](WebProcessTest& t) {
             close(t.far_);
             t.far_ = -1;
         }},
        {"sends a frame over the bound",
         [](WebProcessTest& t) { t.sayBytes(std::string("\x01\0\0\0\xff\xff\xff\xff", 8)); }},
        {"cuts a message off and closes",
         [](WebProcessTest& t) {
             t.sayBytes(encode(Message{Type::DidFinish, {std::int64_t{1}}}).substr(0, 10));
             close(t.far_);
             t.far_ = -1;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        client_.heard.clear();
        decoder_ = Decoder();
        SetUp();
        const std::int64_t view = heardFromApp(Type::CreateView)->integer(0);
        say(stateOf(view, true, "http://a/slow", ""));
        say(Message{Type::DidStart, {view}});
        ASSERT_TRUE(runUntil([&] { return client_.heard.size() == 1; }));
        c.end(*this);
        ASSERT_TRUE(runUntil([&] { return client_.heard.size() == 2; }));
        EXPECT_EQ(client_.heard[1].what, std::string("fail ") + kit::host::kWebProcessErrorDomain + " 1");
        EXPECT_FALSE(engine_->isLoading());
        EXPECT_FALSE(process_->isRunning());
        // Later calls are harmless, and a script hears at once that no answer can come.
        engine_->loadURL("http://a/again");
        engine_->reload();
        EXPECT_EQ(answerOf(*engine_, "1"), "");
        process_->clearWebsiteData();
        process_->placeAll();
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        EXPECT_EQ(client_.heard.size(), 2u);
    }
}

// Where the pages lie, as the host's X11 side would say: each page in a window of its own, the
// same size whenever its view is on screen.
class RecordingPageWindows : public kit::host::PageWindows {
public:
    unsigned long open(kit::WebView&) override {
        ++opened;
        return 4000 + opened;
    }
    std::optional<kit::host::PageSpot> place(kit::WebView& view) override {
        if (!view.window() || view.isHidden()) {
            return std::nullopt;
        }
        placedAt.push_back(view.frame());
        return kit::host::PageSpot{{0, 0, 300, 400}, 2};
    }
    void close(kit::WebView&) override { ++closed; }

    int opened = 0;
    int closed = 0;
    // The view's frame at each placing on screen.
    std::vector<kit::Rect> placedAt;
};

// A page's window follows its view once the turn that moved the view is done, to where the turn
// left it: never to a frame the turn only passed through, which the app never draws (a screen
// moved down by the bar shown for the screen below and back by its pop, at once).
TEST_F(WebProcessTest, APagesWindowFollowsItsViewToWhereTheTurnLeftIt) {
    auto pages = std::make_shared<RecordingPageWindows>();
    process_->setPageWindows(pages);
    auto window = kit::create<kit::Window>(kit::Screen::main().bounds());
    window->addSubview(view_);
    window->makeKeyAndVisible();
    view_->setFrame({0, 0, 320, 568});
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    pages->placedAt.clear();
    // (The view tells its engine, as a web view does.)
    for (const kit::Rect& frame : {kit::Rect(0, 64, 320, 504), kit::Rect(0, 0, 320, 568)}) {
        view_->setFrame(frame);
        engine_->viewGeometryChanged();
    }
    EXPECT_TRUE(pages->placedAt.empty());
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    EXPECT_EQ(pages->placedAt, std::vector<kit::Rect>{kit::Rect(0, 0, 320, 568)});
}

// A page whose process ends after it showed fails where the person sees it, its window goes, and
// it loads what it showed in the process that follows, once its view is shown again (not before:
// a page that keeps failing in front of the person would never let go), or at once when the app
// asks it to load something.
TEST_F(WebProcessTest, APageWhoseProcessEndsFailsAndLoadsAgainInTheNextProcessWhenNextShown) {
    auto pages = std::make_shared<RecordingPageWindows>();
    process_->setPageWindows(pages);
    engine_.reset();
    heardFromApp(Type::DestroyView);
    engine_ = process_->makeEngine(*view_, client_);
    client_.engine = engine_.get();
    pages->closed = 0;
    auto created = heardFromApp(Type::CreateView);
    ASSERT_TRUE(created);
    EXPECT_EQ(created->integer(1), 4001);
    const std::int64_t view = created->integer(0);
    auto window = kit::create<kit::Window>(kit::Screen::main().bounds());
    window->addSubview(view_);
    window->makeKeyAndVisible();
    say(stateOf(view, false, "http://a/shown", "通知"));
    say(Message{Type::DidFinish, {view}});
    ASSERT_TRUE(runUntil([&] { return client_.heard.size() == 1; }));
    process_->placeAll();
    auto placed = heardFromApp(Type::Place);
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->integer(1), 1);
    EXPECT_EQ(placed->number(6), 2);

    // The successor's end, as a test's stand-in for the process started next.
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    auto next = WebProcess::connect(ends[0], -1);
    int asked = 0;
    process_->setSuccessor([&] {
        ++asked;
        return next;
    });
    close(far_);
    far_ = ends[1];
    decoder_ = Decoder();
    ASSERT_TRUE(runUntil([&] { return client_.heard.size() == 2; }));
    EXPECT_EQ(client_.heard[1].what, std::string("fail ") + kit::host::kWebProcessErrorDomain + " " +
                                         std::to_string(kit::host::kWebProcessEndedCode));
    EXPECT_EQ(pages->closed, 1);

    // Still on screen: it waits. Off screen, then shown: made again, loading what it showed.
    process_->placeAll();
    view_->setHidden(true);
    process_->placeAll();
    EXPECT_EQ(asked, 0);
    view_->setHidden(false);
    process_->placeAll();
    EXPECT_EQ(asked, 1);
    auto again = heardFromApp(Type::CreateView);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->integer(1), 4002);
    auto load = heardFromApp(Type::LoadURL);
    ASSERT_TRUE(load);
    EXPECT_EQ(load->integer(0), again->integer(0));
    EXPECT_EQ(load->text(1), "http://a/shown");
    EXPECT_TRUE(engine_->isLoading());
    // The new process's events reach the page.
    say(stateOf(again->integer(0), false, "http://a/shown", "通知"));
    say(Message{Type::DidFinish, {again->integer(0)}});
    ASSERT_TRUE(runUntil([&] { return client_.heard.size() == 3; }));
    EXPECT_EQ(client_.heard[2].what, "finish");

    // That process ends too, with the view on screen: a load the app asks for (the screen's
    // failure page) makes the page again at once in the process after it, and loads there.
    int ends2[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends2), 0);
    auto third = WebProcess::connect(ends2[0], -1);
    next->setSuccessor([&] {
        ++asked;
        return third;
    });
    close(far_);
    far_ = ends2[1];
    decoder_ = Decoder();
    ASSERT_TRUE(runUntil([&] { return client_.heard.size() == 4; }));
    EXPECT_EQ(client_.heard[3].what, std::string("fail ") + kit::host::kWebProcessErrorDomain + " " +
                                         std::to_string(kit::host::kWebProcessEndedCode));
    EXPECT_EQ(asked, 1);
    engine_->loadHTMLString("<p>failed</p>", "http://a/shown");
    EXPECT_EQ(asked, 2);
    auto made = heardFromApp(Type::CreateView);
    ASSERT_TRUE(made);
    auto shown = heardFromApp(Type::LoadHTML);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->integer(0), made->integer(0));
    EXPECT_EQ(shown->text(2), "http://a/shown");
    EXPECT_TRUE(engine_->isLoading());
    engine_.reset();
    EXPECT_EQ(pages->closed, 3);
    window.reset();
    kit::Application::reset();
}

// A flood of small events is handed on a bounded number a turn, the rest in later turns below the
// window's drawing: drawing gets its turn long before the flood is through.
TEST_F(WebProcessTest, AFloodOfEventsLeavesTheLoopTurnsToDraw) {
    const std::int64_t view = heardFromApp(Type::CreateView)->integer(0);
    constexpr int kEvents = 40000;
    std::string flood;
    for (int i = 0; i < kEvents; ++i) {
        flood += encode(Message{Type::TitleChanged, {view}});
    }
    std::thread far([&] { sayBytes(flood); });
    ASSERT_TRUE(runUntil([&] { return !client_.heard.empty(); }));
    struct Drawn {
        std::size_t heardBefore = 0;
        bool done = false;
        RecordingClient* client = nullptr;
    } drawn{0, false, &client_};
    // GTK's drawing runs at this priority.
    g_idle_add_full(
        G_PRIORITY_HIGH_IDLE + 20,
        [](gpointer data) -> gboolean {
            auto* d = static_cast<Drawn*>(data);
            d->heardBefore = d->client->heard.size();
            d->done = true;
            return G_SOURCE_REMOVE;
        },
        &drawn, nullptr);
    std::size_t largestTurn = 0;
    bool late = false;
    const guint guard = g_timeout_add(
        static_cast<guint>(60000 * kit::testing::kHangGuardStretch),
        [](gpointer data) {
            *static_cast<bool*>(data) = true;
            return G_SOURCE_REMOVE;
        },
        &late);
    while (client_.heard.size() < static_cast<std::size_t>(kEvents) && !late) {
        const std::size_t before = client_.heard.size();
        g_main_context_iteration(nullptr, TRUE);
        largestTurn = std::max(largestTurn, client_.heard.size() - before);
    }
    if (!late) {
        g_source_remove(guard);
    }
    far.join();
    EXPECT_EQ(client_.heard.size(), static_cast<std::size_t>(kEvents));
    ASSERT_TRUE(drawn.done);
    EXPECT_LT(drawn.heardBefore, static_cast<std::size_t>(kEvents / 2));
    EXPECT_LE(largestTurn, kit::host::web::kDeliveredPerTurn);
}

// While the app waits for the pages' data to be cleared (at logout) the process floods it with one
// page's events, more than the queue takes: that page fails (its client told why, after the wait),
// the awaited answer still comes, and the process goes on.
TEST_F(WebProcessTest, AFloodDuringAWaitFailsThePageThatSentItAlone) {
    const std::int64_t flooding = heardFromApp(Type::CreateView)->integer(0);
    RecordingClient otherClient;
    auto otherView = kit::create<kit::WebView>();
    auto other = process_->makeEngine(*otherView, otherClient);
    otherClient.engine = other.get();
    const std::int64_t awaited = heardFromApp(Type::CreateView)->integer(0);
    std::atomic<bool> destroyed{false};
    std::thread far([&] {
        auto asked = heardFromApp(Type::ClearData);
        if (!asked) {
            return;
        }
        // 1 MiB failures, a hundred and twenty of them: more than the queue holds.
        const std::string big =
            encode(Message{Type::DidFail, {flooding, std::int64_t{1}, std::string(1 << 20, 'x')}});
        for (int i = 0; i < 120; ++i) {
            sayBytes(big);
        }
        say(Message{Type::Cleared, {asked->integer(0)}});
        destroyed = heardFromApp(Type::DestroyView).has_value();
    });
    process_->clearWebsiteData();
    // The wait ended with the answer, not by the bound: the kit's clock never moved.
    ASSERT_TRUE(runUntil([&] { return !client_.heard.empty(); }));
    far.join();
    EXPECT_TRUE(destroyed) << "the process is told to drop the page";
    EXPECT_EQ(client_.whats(),
              (std::vector<std::string>{std::string("fail ") + kit::host::kWebProcessErrorDomain + " " +
                                        std::to_string(kit::host::kWebPageFloodedCode)}));
    EXPECT_TRUE(otherClient.heard.empty());
    EXPECT_TRUE(process_->isRunning());
    // The failed page takes nothing more; the other still loads.
    engine_->loadURL("http://a/again");
    EXPECT_FALSE(engine_->isLoading());
    EXPECT_EQ(answerOf(*engine_, "1"), "");
    other->loadURL("http://a/other");
    auto next = heardFromApp(Type::LoadURL);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->integer(0), awaited);
}

// The process says it cannot show a page (the app's window is gone from under it): that view
// fails alone and takes nothing more.
TEST_F(WebProcessTest, APageTheProcessCannotShowFailsAlone) {
    const std::int64_t view = heardFromApp(Type::CreateView)->integer(0);
    engine_->loadURL("http://a/1");
    say(Message{Type::ViewFailed, {view, std::string("the app's window is gone")}});
    ASSERT_TRUE(runUntil([&] { return !client_.heard.empty(); }));
    EXPECT_EQ(client_.whats(),
              (std::vector<std::string>{std::string("fail ") + kit::host::kWebProcessErrorDomain + " " +
                                        std::to_string(kit::host::kWebPageNotShownCode)}));
    EXPECT_FALSE(engine_->isLoading());
    EXPECT_TRUE(process_->isRunning());
    engine_->reload();
    EXPECT_EQ(answerOf(*engine_, "1"), "");
    RecordingClient otherClient;
    auto otherView = kit::create<kit::WebView>();
    auto other = process_->makeEngine(*otherView, otherClient);
    // The app drops the page in the process too; nothing of the failed view's follows.
    std::vector<Type> sent;
    for (auto next = heardFromApp(); next; next = heardFromApp()) {
        sent.push_back(next->type);
        if (next->type == Type::CreateView) {
            break;
        }
    }
    EXPECT_EQ(sent, (std::vector<Type>{Type::LoadURL, Type::DestroyView, Type::CreateView}));
}

// What ran a page ended inside the process (the engine ended it for its memory): the page fails as
// when the process ends, and stays there: its next load goes to the same page of the same process.
TEST_F(WebProcessTest, APageWhoseEngineEndedInsideTheProcessFailsAndLoadsThereAgain) {
    const std::int64_t view = heardFromApp(Type::CreateView)->integer(0);
    engine_->loadURL("http://a/greedy");
    say(stateOf(view, true, "http://a/greedy", "", 1));
    say(Message{Type::DidStart, {view}});
    say(stateOf(view, false, "http://a/greedy", "", 1));
    say(Message{Type::PageEnded, {view, std::string("the page used too much memory")}});
    ASSERT_TRUE(runUntil([&] { return client_.heard.size() == 2; }));
    EXPECT_EQ(client_.whats(),
              (std::vector<std::string>{"start", std::string("fail ") + kit::host::kWebProcessErrorDomain +
                                                     " " + std::to_string(kit::host::kWebProcessEndedCode)}));
    EXPECT_FALSE(engine_->isLoading());
    EXPECT_TRUE(process_->isRunning());
    engine_->loadURL("http://a/again");
    std::vector<Type> sent;
    for (auto next = heardFromApp(); next; next = heardFromApp()) {
        sent.push_back(next->type);
        if (next->type == Type::LoadURL && next->text(1) == "http://a/again") {
            EXPECT_EQ(next->integer(0), view);
            break;
        }
    }
    EXPECT_EQ(sent, (std::vector<Type>{Type::LoadURL, Type::LoadURL}));
}

// Once its last page went the process is let go, after a while by the kit's clock: the app's end of
// the socket closes, as when the app ends. A page made meanwhile keeps it.
TEST_F(WebProcessTest, TheProcessGoesAWhileAfterItsLastPageAndAPageMadeMeanwhileKeepsIt) {
    ASSERT_TRUE(heardFromApp(Type::CreateView));
    client_.engine = nullptr;
    engine_.reset();
    ASSERT_TRUE(heardFromApp(Type::DestroyView));
    kit::RunLoop::main().advance(kit::host::kEngineIdleSeconds / 2);
    auto view = kit::create<kit::WebView>();
    RecordingClient client;
    auto kept = process_->makeEngine(*view, client);
    kit::RunLoop::main().advance(kit::host::kEngineIdleSeconds);
    EXPECT_TRUE(process_->isRunning());
    kept.reset();
    kit::RunLoop::main().advance(kit::host::kEngineIdleSeconds - 1);
    EXPECT_TRUE(process_->isRunning());
    kit::RunLoop::main().advance(1);
    EXPECT_FALSE(process_->isRunning());
    // The process reads what the app sent, then the socket's end.
    while (heardFromApp()) {
    }
    char byte = 0;
    EXPECT_EQ(read(far_, &byte, 1), 0);
}

} // namespace

// A process that takes longer than the bound to say it runs is kept as long as it works at its
// start (a busy machine gives it little of the processor), so its pages stay in it; one that does
// nothing meanwhile is given up once a bound passes without its having worked.
TEST(WebProcessStart, ASlowStartThatWorksIsWaitedForAndAnIdleOneIsNot) {
    const std::string folder = ::testing::TempDir() + "web-process-start";
    std::filesystem::create_directories(folder);
    const std::string hello = folder + "/hello";
    std::ofstream(hello, std::ios::binary)
        << encode(Message{Type::Hello, {std::int64_t{kit::host::web::kProtocolVersion}}});
    struct Case {
        const char* name;
        const char* meanwhile;
        bool starts;
    };
    // The working wait is above the bound and far below the ceiling of the renewals. The idle one
    // is longer than two bounds: its own start may earn it one renewal, and it must still be given
    // up at the end of the next bound, well before it would say it runs.
    for (const Case& c :
         {Case{"working", "while [ $SECONDS -lt 2 ]; do :; done", true}, Case{"idle", "sleep 4", false}}) {
        SCOPED_TRACE(c.name);
        const std::string program = folder + "/" + c.name;
        std::ofstream(program) << "#!/bin/bash\n"
                               << c.meanwhile << "\ncat " << hello << " >&3\nexec cat <&3 >/dev/null\n";
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
        WebProcess::Start start;
        start.program = program;
        start.parentWindow = 1;
        start.rulesFolder = folder;
        start.helloSeconds = 1;
        std::string problem;
        auto process = WebProcess::start(start, problem);
        EXPECT_EQ(process != nullptr, c.starts) << problem;
        if (!c.starts) {
            EXPECT_EQ(problem, "it did not start in time");
        }
    }
}

// Started without a wait, the process is used at once: a page made and loaded before it says it runs
// reaches it once it reads. One that ends first, speaks another version or does nothing for a bound
// is given up on a later turn: the app hears why, and the page made in it fails as when a process
// ends.
TEST(WebProcessStart, OneStartedInTheBackgroundTakesPagesAtOnceOrFailsThemLater) {
    const std::string folder = ::testing::TempDir() + "web-process-background";
    std::filesystem::create_directories(folder);
    auto helloOf = [&](const std::string& name, std::int64_t version) {
        const std::string path = folder + "/" + name + ".hello";
        std::ofstream(path, std::ios::binary) << encode(Message{Type::Hello, {version}});
        return path;
    };
    const std::int64_t ours = kit::host::web::kProtocolVersion;
    struct Case {
        const char* name;
        std::string body;
        const char* refusal;
    };
    const std::string got = folder + "/got";
    std::filesystem::remove(got);
    const Case cases[] = {
        {"working",
         "while [ $SECONDS -lt 1 ]; do :; done\ncat " + helloOf("working", ours) + " >&3\nexec cat <&3 >" +
             got + "\n",
         ""},
        // (Once what the app sent first has come.)
        {"ended",
         "while IFS= read -r -d '' -n 1 c <&3; do s+=$c; [[ $s == *pages.example* ]] && exit 1; done\n",
         "it ended before it ran"},
        {"other version", "cat " + helloOf("other", ours + 1) + " >&3\nexec cat <&3 >/dev/null\n",
         "it speaks another version than the app"},
        {"idle", "exec sleep 30 <&-\n", "it did not start in time"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string program = folder + "/program";
        std::filesystem::remove(program);
        std::ofstream(program) << "#!/bin/bash\n" << c.body;
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
        WebProcess::Start start;
        start.program = program;
        start.parentWindow = 1;
        start.rulesFolder = folder;
        start.helloSeconds = 1;
        std::optional<std::string> refused;
        start.refused = [&](const std::string& why) { refused = why; };
        std::string problem;
        auto process = WebProcess::start(start, problem);
        ASSERT_TRUE(process) << problem;
        EXPECT_TRUE(process->isRunning());
        RecordingClient client;
        auto view = kit::create<kit::WebView>();
        auto engine = process->makeEngine(*view, client);
        client.engine = engine.get();
        engine->loadURL("https://pages.example/a.html");
        EXPECT_TRUE(engine->isLoading());
        // Waits (a bound against a hang) for what the case ends in.
        const auto deadline = std::chrono::steady_clock::now() +
                              std::chrono::seconds(static_cast<int>(20 * kit::testing::kHangGuardStretch));
        auto settled = [&] {
            if (*c.refusal) {
                return refused.has_value() && !client.heard.empty();
            }
            std::ifstream in(got, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            return bytes.find("https://pages.example/a.html") != std::string::npos;
        };
        // (The file the process writes is looked at again at least every tenth of a second.)
        const guint look = g_timeout_add(
            100, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
        while (!settled() && std::chrono::steady_clock::now() < deadline) {
            g_main_context_iteration(nullptr, TRUE);
        }
        g_source_remove(look);
        if (*c.refusal) {
            EXPECT_EQ(refused, std::optional<std::string>(c.refusal));
            EXPECT_FALSE(process->isRunning());
            EXPECT_FALSE(engine->isLoading());
            EXPECT_EQ(client.whats(),
                      std::vector<std::string>{"fail " + std::string(kit::host::kWebProcessErrorDomain) +
                                               " " + std::to_string(kit::host::kWebProcessEndedCode)});
        } else {
            EXPECT_TRUE(settled()) << "the page's messages did not reach the process";
            EXPECT_FALSE(refused) << *refused;
            EXPECT_TRUE(process->isRunning());
        }
        engine.reset();
        process.reset();
    }
}
