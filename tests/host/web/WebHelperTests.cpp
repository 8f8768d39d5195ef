// pellak-web as a reader of the app's messages, under a virtual X server, its pages' windows put
// inside a plain X window this test makes: what is malformed or names no view is dropped (a
// script for a missing view is answered empty, so the app never waits on it), a page loads once
// its navigation is allowed, the process ends by itself when the stream breaks or the app's
// end closes, and a window it is given that is gone or is no window fails the pages, not it.

#include "kit/host/WebProtocol.h"
#include "kit/testing/Fixture.h"
#include "kit/web/WebEngine.h"
#include "support/Helpers.h"
#include "support/VirtualDisplay.h"

#include <X11/Xlib.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

using kit::host::web::Decoder;
using kit::host::web::encode;
using kit::host::web::Field;
using kit::host::web::kNoPageThere;
using kit::host::web::Message;
using kit::host::web::Type;

std::unique_ptr<pellak::testing::VirtualDisplay>& server() {
    static std::unique_ptr<pellak::testing::VirtualDisplay> display;
    return display;
}

pellak::testing::VirtualDisplay& display() {
    return *server();
}

class WebHelperTest : public ::testing::Test {
public:
    // One connection to the server for the whole suite, so that it never sees its last client go
    // (it would start over, refusing connections meanwhile).
    static void SetUpTestSuite() {
        server() = std::make_unique<pellak::testing::VirtualDisplay>(PELLAK_XVFB, "800x600x24",
                                                                     30 * kit::testing::kHangGuardStretch);
        if (!server()->display().empty()) {
            x() = XOpenDisplay(server()->display().c_str());
        }
        if (x()) {
            parent() = XCreateSimpleWindow(x(), DefaultRootWindow(x()), 0, 0, 400, 600, 0, 0, 0);
            XMapWindow(x(), parent());
            XSync(x(), False);
        }
    }
    static void TearDownTestSuite() {
        if (x()) {
            XCloseDisplay(x());
            x() = nullptr;
        }
        server().reset();
    }
    static Display*& x() {
        static Display* connection = nullptr;
        return connection;
    }
    static ::Window& parent() {
        static ::Window window = 0;
        return window;
    }

    void SetUp() override {
        ended_ = false;
        decoder_ = Decoder();
        ASSERT_FALSE(display().display().empty()) << "the virtual X server did not start";
        ASSERT_NE(x(), nullptr);
        int ends[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], 3);
        const std::string rules = ::testing::TempDir() + "web-helper-rules";
        if (!errors_.empty()) {
            posix_spawn_file_actions_addopen(&actions, 2, errors_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                             0600);
        }
        std::vector<std::string> args = {
            helper_,   "--socket", "3", "--parent", std::to_string(parentGiven_ ? parentGiven_ : parent()),
            "--rules", rules};
        std::vector<std::string> env = {"DISPLAY=" + display().display(),
                                        "WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1",
                                        "WEBKIT_DISABLE_COMPOSITING_MODE=1",
                                        "LIBGL_ALWAYS_SOFTWARE=1",
                                        "GSK_RENDERER=cairo",
                                        "NO_AT_BRIDGE=1",
                                        "GTK_A11Y=none"};
        for (char** entry = environ; *entry; ++entry) {
            const std::string text = *entry;
            if (text.rfind("HOME=", 0) == 0 || text.rfind("PATH=", 0) == 0 ||
                text.rfind("ASAN_OPTIONS=", 0) == 0 || text.rfind("UBSAN_OPTIONS=", 0) == 0 ||
                text.rfind("XDG_RUNTIME_DIR=", 0) == 0) {
                env.push_back(text);
            }
        }
        auto pointers = [](std::vector<std::string>& texts) {
            std::vector<char*> out;
            for (auto& text : texts) {
                out.push_back(text.data());
            }
            out.push_back(nullptr);
            return out;
        };
        auto argv = pointers(args);
        auto envp = pointers(env);
        ASSERT_EQ(posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        close(ends[1]);
        socket_ = ends[0];
        auto hello = next(Type::Hello);
        ASSERT_TRUE(hello) << "the process did not say it runs";
        EXPECT_EQ(hello->fields, (std::vector<Field>{kit::host::web::kProtocolVersion}));
    }

    void TearDown() override {
        if (socket_ >= 0) {
            close(socket_);
        }
        if (pid_ > 0 && !ended_) {
            ended();
        }
    }

    void say(const Message& message) { sayBytes(encode(message)); }
    void sayBytes(const std::string& bytes) {
        ASSERT_EQ(send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(bytes.size()));
    }

    // The next message of the type from the process (others are passed over), within a bound.
    std::optional<Message> next(Type type) {
        Message message;
        while (true) {
            while (decoder_.next(message) == Decoder::Step::Message) {
                if (message.type == type) {
                    return message;
                }
                if (message.type == Type::ShouldStart && message.integer(1) > 0) {
                    say(Message{Type::Decide, {message.integer(0), message.integer(1), std::int64_t{1}}});
                }
            }
            if (!readSome()) {
                return std::nullopt;
            }
        }
    }

    bool readSome() {
        pollfd poller{socket_, POLLIN, 0};
        if (poll(&poller, 1, static_cast<int>(30000 * kit::testing::kHangGuardStretch)) <= 0) {
            return false;
        }
        char buffer[4096];
        const ssize_t n = read(socket_, buffer, sizeof buffer);
        if (n <= 0) {
            return false;
        }
        decoder_.feed(std::string(buffer, static_cast<std::size_t>(n)));
        return true;
    }

    // Waits (a bounded time) for the process to end by itself; its exit status, or -1.
    int ended() {
        auto waited = std::async(std::launch::async, [pid = pid_] {
            int status = 0;
            return waitpid(pid, &status, 0) == pid ? status : -1;
        });
        if (waited.wait_for(std::chrono::seconds(static_cast<long>(20 * kit::testing::kHangGuardStretch))) !=
            std::future_status::ready) {
            kill(pid_, SIGKILL);
            waited.wait();
            ended_ = true;
            return -1;
        }
        ended_ = true;
        return waited.get();
    }

    pid_t pid_ = 0;
    bool ended_ = false;
    int socket_ = -1;
    Decoder decoder_;
    // The window id the process is given, when not the test's window.
    unsigned long long parentGiven_ = 0;
    // The program started, and the file its standard error goes to (none: the test's).
    std::string helper_ = PELLAK_WEB_HELPER;
    std::string errors_;
};

// The process alone in a folder, without the page scripts' module beside it.
class WebHelperAloneTest : public WebHelperTest {
protected:
    void SetUp() override {
        folder_ = std::filesystem::path(::testing::TempDir()) / "web-helper-alone";
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        helper_ = kit::testing::linkOrCopy(PELLAK_WEB_HELPER, folder_).string();
        errors_ = (folder_ / "errors.txt").string();
        WebHelperTest::SetUp();
    }
    std::string errors() const {
        std::ifstream in(errors_);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::filesystem::path folder_;
};

TEST_F(WebHelperTest, WhatIsMalformedOrNamesNoViewIsDroppedAndAPageStillLoads) {
    say(Message{static_cast<Type>(999), {std::int64_t{1}}});
    say(Message{Type::DidStart, {std::int64_t{1}}}); // the process's own message, sent to it
    say(Message{Type::LoadURL, {std::string("1"), std::int64_t{2}}});
    say(Message{Type::CreateView, {}});
    say(Message{Type::CreateView, {std::int64_t{7}}});
    say(Message{Type::CreateView, {std::int64_t{8}, std::int64_t{-1}}});
    // A window that does not exist (the app's may go at any moment) is no reason to end.
    say(Message{Type::CreateView, {std::int64_t{9}, std::int64_t{0x7ffffff0}}});
    say(Message{Type::Place,
                {std::int64_t{42}, std::int64_t{1}, std::int64_t{0}, std::int64_t{0}, std::int64_t{100},
                 std::int64_t{100}, 1.0}});
    say(Message{Type::Decide, {std::int64_t{42}, std::int64_t{1}, std::int64_t{1}}});
    say(Message{Type::LoadURL, {std::int64_t{42}, std::string("http://127.0.0.1:1/")}});
    say(Message{Type::Evaluate, {std::int64_t{42}, std::int64_t{5}, std::string("1 + 1")}});
    auto missing = next(Type::Evaluated);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->fields, (std::vector<Field>{std::int64_t{42}, std::int64_t{5}, std::string()}));

    // Text for a page's field where no page is shown (or at no number at all) is answered at once,
    // and text that is no UTF-8 (a NUL byte inside included) is refused, whatever the bound.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<std::pair<Message, std::string>> typed = {
        {Message{Type::Commit, {std::int64_t{11}, 5.0, 5.0, 1.0, std::string("13800000001")}}, kNoPageThere},
        {Message{Type::Commit, {std::int64_t{12}, nan, -1e300, 1e300, std::string("abc")}}, kNoPageThere},
        {Message{Type::Commit, {std::int64_t{13}, 5.0, 5.0, nan, std::string("\xff\xfe")}},
         "the text is not UTF-8"},
        {Message{Type::Commit, {std::int64_t{14}, 5.0, 5.0, 1.0, std::string("a\0b", 3)}},
         "the text is not UTF-8"},
    };
    for (const auto& [message, why] : typed) {
        say(message);
        auto answer = next(Type::Committed);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->fields, (std::vector<Field>{message.fields[0], why}));
    }
    // So is a look at a page where none is shown, for nothing it knows, or for no text or text that
    // is no UTF-8.
    const auto look = [](std::int64_t request, double x, std::int64_t sight, std::string text) {
        return Message{Type::Look, {request, x, 5.0, 1.0, sight, std::move(text)}};
    };
    const std::vector<std::pair<Message, std::string>> looks = {
        {look(21, 5, 0, ""), kNoPageThere},
        {look(22, nan, 1, "评论（3）"), kNoPageThere},
        {look(23, 5, 7, "x"), "nothing of the kind can be looked for"},
        {look(24, 5, -1, ""), "nothing of the kind can be looked for"},
        {look(25, 5, 1, ""), "there is no text to look for"},
        {look(26, 5, 1, std::string("a\0b", 3)), "the text is not UTF-8"},
        {look(27, 5, 0, "\xff"), "the text is not UTF-8"},
    };
    for (const auto& [message, why] : looks) {
        say(message);
        auto answer = next(Type::Seen);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->fields, (std::vector<Field>{message.fields[0], why}));
    }

    say(Message{Type::CreateView, {std::int64_t{1}, std::int64_t{0}}});
    // Places far outside any window, of absurd sizes and zooms are bounded, not refused.
    say(Message{Type::Place,
                {std::int64_t{1}, std::int64_t{1}, -(std::int64_t{1} << 40), std::int64_t{1} << 40,
                 std::int64_t{1} << 40, std::int64_t{-5}, std::numeric_limits<double>::quiet_NaN()}});
    say(Message{Type::Place,
                {std::int64_t{1}, std::int64_t{1}, std::int64_t{0}, std::int64_t{0}, std::int64_t{10},
                 std::int64_t{10}, 1e300}});
    say(Message{Type::Place,
                {std::int64_t{1}, std::int64_t{1}, std::int64_t{10}, std::int64_t{20}, std::int64_t{200},
                 std::int64_t{300}, 2.0}});
    // A NUL byte inside the page's text ends what the engine is given.
    say(Message{
        Type::LoadHTML,
        {std::int64_t{1}, std::string("<title>shown</title>\0<title>cut</title>", 40), std::string()}});
    ASSERT_TRUE(next(Type::DidFinish));
    say(Message{Type::Evaluate, {std::int64_t{1}, std::int64_t{6}, std::string("document.title")}});
    auto title = next(Type::Evaluated);
    ASSERT_TRUE(title);
    EXPECT_EQ(title->fields, (std::vector<Field>{std::int64_t{1}, std::int64_t{6}, std::string("shown")}));
}

// A page's title and a script's answer leave the page cut, however long the page makes them (cut
// at a character's start); an answer that throws, or cannot be made a string, is empty and the
// page answers on; a title asked of a view that does not exist is answered empty.
TEST_F(WebHelperTest, TitlesAndAnswersLeaveThePageCut) {
    say(Message{Type::ReadTitle, {std::int64_t{42}, std::int64_t{1}}});
    auto missing = next(Type::Evaluated);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->fields, (std::vector<Field>{std::int64_t{42}, std::int64_t{1}, std::string()}));

    say(Message{Type::CreateView, {std::int64_t{1}, std::int64_t{0}}});
    say(Message{Type::LoadHTML,
                {std::int64_t{1},
                 std::string("<title>short</title><script>document.title = 'T'.repeat(16e6);</script>"),
                 std::string()}});
    ASSERT_TRUE(next(Type::DidFinish));
    std::string chinese;
    while (chinese.size() + 3 <= kit::WebEngine::kLongestAnswer) {
        chinese += "汉";
    }
    struct Case {
        const char* name;
        Message ask;
        std::string answer;
    };
    const Case cases[] = {
        {"the title", Message{Type::ReadTitle, {std::int64_t{1}, std::int64_t{2}}},
         std::string(kit::WebEngine::kLongestTitle, 'T')},
        {"a short answer", Message{Type::Evaluate, {std::int64_t{1}, std::int64_t{3}, std::string("'ok'")}},
         "ok"},
        {"a long answer",
         Message{Type::Evaluate, {std::int64_t{1}, std::int64_t{4}, std::string("'A'.repeat(16e6)")}},
         std::string(kit::WebEngine::kLongestAnswer, 'A')},
        {"a long answer of three-byte characters",
         Message{Type::Evaluate, {std::int64_t{1}, std::int64_t{5}, std::string("'汉'.repeat(1e6)")}},
         chinese},
        {"the last of several statements, the page's string functions replaced",
         Message{Type::Evaluate,
                 {std::int64_t{1}, std::int64_t{7},
                  std::string("String.prototype.slice = String.prototype.substring = function () { return "
                              "String(this); }; var huge = 'B'.repeat(16e6); huge")}},
         std::string(kit::WebEngine::kLongestAnswer, 'B')},
        {"a script that throws",
         Message{Type::Evaluate, {std::int64_t{1}, std::int64_t{8}, std::string("'x'.repeat(9); throw 1")}},
         ""},
        {"a script with NUL bytes and no answer",
         Message{Type::Evaluate, {std::int64_t{1}, std::int64_t{9}, std::string("void '\0\0'", 9)}}, ""},
        {"an answer with a NUL byte, which ends the text",
         Message{Type::Evaluate, {std::int64_t{1}, std::int64_t{10}, std::string("'a\\0b'")}}, "a"},
        {"an answer nested a million deep, too deep to make a string of",
         Message{Type::Evaluate,
                 {std::int64_t{1}, std::int64_t{11},
                  std::string("var a = [1]; for (var i = 0; i < 1e6; i++) a = [a, 1]; a")}},
         ""},
        {"an answer that is a symbol",
         Message{Type::Evaluate, {std::int64_t{1}, std::int64_t{12}, std::string("Symbol('s')")}},
         "Symbol(s)"},
        {"an answer whose string throws",
         Message{Type::Evaluate,
                 {std::int64_t{1}, std::int64_t{13}, std::string("({ toString() { throw 1; } })")}},
         ""},
        {"a long answer that is no text",
         Message{Type::Evaluate, {std::int64_t{1}, std::int64_t{6}, std::string("new Array(1e6).fill(7)")}},
         [] {
             std::string sevens;
             while (sevens.size() + 2 <= kit::WebEngine::kLongestAnswer) {
                 sevens += "7,";
             }
             return sevens;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        say(c.ask);
        auto answer = next(Type::Evaluated);
        ASSERT_TRUE(answer);
        ASSERT_EQ(answer->fields.size(), 3u);
        EXPECT_EQ(answer->fields[1], c.ask.fields[1]);
        EXPECT_EQ(answer->text(2), c.answer);
    }
}

// Without the page scripts' module the engine's own call still answers, cut once it has left the
// page, and the process says why on its standard error.
TEST_F(WebHelperAloneTest, WithoutThePageScriptsModuleAnswersStillComeCut) {
    say(Message{Type::CreateView, {std::int64_t{1}, std::int64_t{0}}});
    say(Message{Type::LoadHTML, {std::int64_t{1}, std::string("<title>t</title>"), std::string()}});
    ASSERT_TRUE(next(Type::DidFinish));
    struct Case {
        const char* script;
        std::string answer;
    };
    const Case cases[] = {{"'ok'", "ok"},
                          {"'A'.repeat(1e6)", std::string(kit::WebEngine::kLongestAnswer, 'A')}};
    std::int64_t ask = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        say(Message{Type::Evaluate, {std::int64_t{1}, ++ask, std::string(c.script)}});
        auto answer = next(Type::Evaluated);
        ASSERT_TRUE(answer);
        ASSERT_EQ(answer->fields.size(), 3u);
        EXPECT_EQ(answer->text(2), c.answer);
    }
    close(socket_);
    socket_ = -1;
    EXPECT_EQ(ended(), 0);
    EXPECT_NE(errors().find("the page scripts' module is not loaded"), std::string::npos) << errors();
}

TEST_F(WebHelperTest, ItEndsByItselfWhenTheStreamBreaksOrTheAppsEndCloses) {
    struct Case {
        const char* name;
        std::string bytes; // empty: the app's end closes
    };
    for (const Case& c :
         {Case{"a frame over the bound", std::string("\x01\0\0\0\xff\xff\xff\x7f", 8)},
          Case{"a field of an unknown kind",
               encode(Message{Type::Stop, {std::int64_t{1}}}).substr(0, 8) + std::string(9, '\x07')},
          Case{"the app's end closes", ""}}) {
        SCOPED_TRACE(c.name);
        if (c.name != std::string("a frame over the bound")) {
            TearDown();
            SetUp();
        }
        say(Message{Type::CreateView, {std::int64_t{1}, std::int64_t{0}}});
        say(Message{Type::Place,
                    {std::int64_t{1}, std::int64_t{1}, std::int64_t{0}, std::int64_t{0}, std::int64_t{100},
                     std::int64_t{100}, 1.0}});
        if (c.bytes.empty()) {
            close(socket_);
            socket_ = -1;
        } else {
            sayBytes(c.bytes);
        }
        const int status = ended();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
}

// The app's window id names a window that is gone (an X error for every page put in it), or is
// no X window's id at all: each page fails, told to the app, and the process goes on answering.
TEST_F(WebHelperTest, AWindowThatIsGoneOrNoWindowFailsThePagesNotTheProcess) {
    const ::Window gone = XCreateSimpleWindow(x(), DefaultRootWindow(x()), 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow(x(), gone);
    XSync(x(), False);
    struct Case {
        const char* name;
        unsigned long long parent;
    };
    for (const Case& c : {Case{"a window that is gone", gone}, Case{"no window's id", 1ULL << 40}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        parentGiven_ = c.parent;
        SetUp();
        for (const std::int64_t view : {std::int64_t{1}, std::int64_t{2}}) {
            say(Message{Type::CreateView, {view, std::int64_t{0}}});
            say(Message{Type::Place,
                        {view, std::int64_t{1}, std::int64_t{0}, std::int64_t{0}, std::int64_t{100},
                         std::int64_t{100}, 1.0}});
            say(Message{Type::LoadHTML, {view, std::string("<title>t</title>"), std::string()}});
            auto failed = next(Type::ViewFailed);
            ASSERT_TRUE(failed) << "the process ended instead";
            EXPECT_EQ(failed->integer(0), view);
        }
        say(Message{Type::ClearData, {std::int64_t{9}}});
        auto cleared = next(Type::Cleared);
        ASSERT_TRUE(cleared) << "the process ended";
        EXPECT_EQ(cleared->integer(0), 9);
        EXPECT_EQ(waitpid(pid_, nullptr, WNOHANG), 0) << "the process still runs";
    }
    parentGiven_ = 0;
}

// A page's own window, which the app names for it, is gone or is no window: that page fails
// alone, and a page in a window that is there still loads.
TEST_F(WebHelperTest, APagesOwnWindowThatIsGoneFailsThatPageAlone) {
    const ::Window gone = XCreateSimpleWindow(x(), DefaultRootWindow(x()), 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow(x(), gone);
    const ::Window there = XCreateSimpleWindow(x(), DefaultRootWindow(x()), 0, 0, 10, 10, 0, 0, 0);
    XSync(x(), False);
    for (const auto& [view, window] :
         {std::pair<std::int64_t, std::int64_t>{1, static_cast<std::int64_t>(gone)},
          std::pair<std::int64_t, std::int64_t>{2, std::int64_t{1} << 40},
          std::pair<std::int64_t, std::int64_t>{3, std::int64_t{-7}}}) {
        say(Message{Type::CreateView, {view, window}});
        auto failed = next(Type::ViewFailed);
        ASSERT_TRUE(failed) << "the process ended instead";
        EXPECT_EQ(failed->integer(0), view);
    }
    say(Message{Type::CreateView, {std::int64_t{4}, static_cast<std::int64_t>(there)}});
    say(Message{Type::LoadHTML, {std::int64_t{4}, std::string("<title>t</title>"), std::string()}});
    ASSERT_TRUE(next(Type::DidFinish));
    XDestroyWindow(x(), there);
    XSync(x(), False);
}

} // namespace
