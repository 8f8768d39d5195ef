#include "kit/foundation/FileManager.h"
#include "kit/render/LookCheck.h"
#include "kit/testing/Fixture.h"
#include "kit/web/HeadlessWebEngine.h"
#include "kit/web/WebFileAccess.h"
#include "kit/web/WebView.h"
#include "support/WebCommandCases.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace kit;

namespace {

// Writes down every call in order; refuses the addresses it is told to.
class RecordingDelegate : public WebViewDelegate {
public:
    std::vector<std::string> events;
    std::vector<WebRequest> requests;
    std::vector<std::string> refuse;
    std::function<void()> onFinish;

    bool webViewShouldStartLoad(WebView&, const WebRequest& request, WebViewNavigationType type) override {
        requests.push_back(request);
        events.push_back("should " + request.url + (request.mainFrame ? "" : " (frame)") +
                         (type == WebViewNavigationType::BackForward ? " (back/forward)" : ""));
        return std::find(refuse.begin(), refuse.end(), request.url) == refuse.end();
    }
    void webViewDidStartLoad(WebView&) override { events.push_back("start"); }
    void webViewDidFinishLoad(WebView&) override {
        events.push_back("finish");
        if (onFinish) {
            onFinish();
        }
    }
    void webViewDidFailLoad(WebView&, const Error&) override { events.push_back("fail"); }
};

class WebViewTest : public kit::testing::Test {
protected:
    void SetUp() override {
        kit::testing::Test::SetUp();
        HeadlessWebEngine::clearPages();
        view = kit::create<WebView>();
        delegate = std::make_shared<RecordingDelegate>();
        view->setDelegate(delegate);
    }
    void TearDown() override {
        HeadlessWebEngine::clearPages();
        WebFileAccess::setFolder(nullptr);
        kit::testing::Test::TearDown();
    }
    // Web views may show the files of this folder.
    void allowFolder(const std::filesystem::path& folder) {
        WebFileAccess::setFolder([folder] { return folder.string(); });
    }
    HeadlessWebEngine& engine() { return *HeadlessWebEngine::of(*view); }
    // What the script answers once the loop has run (nothing when no answer was heard).
    std::optional<std::string> answerOf(const std::string& script) {
        std::optional<std::string> answer;
        view->evaluateJavaScript(script, [&answer](const std::string& text) { answer = text; });
        kit::testing::runUntilIdle();
        return answer;
    }
    std::optional<std::string> documentTitle() {
        std::optional<std::string> title;
        view->documentTitle([&title](const std::string& text) { title = text; });
        kit::testing::runUntilIdle();
        return title;
    }

    std::shared_ptr<WebView> view;
    std::shared_ptr<RecordingDelegate> delegate;
};

TEST_F(WebViewTest, ABlankWebViewIsAWhitePageNotABareArea) {
    view->setFrame(Rect(0, 0, 100, 80));
    EXPECT_EQ(view->backgroundColor(), Color::whiteColor());
    EXPECT_TRUE(render::checkLooks(view).empty());
}

TEST_F(WebViewTest, ScriptedPageLoadsOverOneTurnWithFramesTitleAndScripts) {
    ScriptedPage page;
    page.title = "活动";
    page.frames = {"http://ads.example/frame.html"};
    page.scripts["callBack();"] = "上一页";
    HeadlessWebEngine::setPage("http://own.example/a.html", page);

    view->loadRequest("http://own.example/a.html");
    EXPECT_TRUE(view->isLoading());
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"should http://own.example/a.html", "start"}));
    kit::testing::runUntilIdle();
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"should http://own.example/a.html", "start",
                                                          "should http://ads.example/frame.html (frame)",
                                                          "start", "finish", "finish"}));
    EXPECT_FALSE(delegate->requests[1].mainFrame);
    EXPECT_EQ(delegate->requests[1].mainDocumentURL, "http://own.example/a.html");
    EXPECT_FALSE(view->isLoading());
    EXPECT_EQ(view->title(), "活动");
    EXPECT_EQ(answerOf("document.title"), "活动");
    EXPECT_EQ(answerOf("document.location.href"), "http://own.example/a.html");
    EXPECT_EQ(answerOf("document.readyState"), "complete");
    EXPECT_EQ(answerOf("callBack();"), "上一页");
    EXPECT_EQ(answerOf("unknown()"), "");
    EXPECT_EQ(engine().evaluatedScripts().size(), 5u);
    // The document's address and ready state as the engine has them: no script asked for them.
    EXPECT_EQ(view->documentURL(), "http://own.example/a.html");
    EXPECT_EQ(view->documentReadyState(), "complete");
    EXPECT_EQ(engine().evaluatedScripts().size(), 5u);
}

// A page may name itself, and answer a script, with any number of characters: the view's title
// (as the engine keeps it and as the page has it) and a script's answer are cut, never inside a
// character, and short ones are whole.
TEST_F(WebViewTest, ALongTitleOrAnswerIsCutAtACharactersStart) {
    struct Case {
        const char* name;
        std::string title;
        std::string shown;
        std::string answer;
    };
    std::string chinese;
    for (std::size_t i = 0; i < kit::WebEngine::kLongestAnswer; ++i) {
        chinese += "汉";
    }
    for (const Case& c :
         {Case{"short", "活动", "活动", "活动"},
          Case{"ascii", std::string(1 << 20, 'T'), std::string(kit::WebEngine::kLongestTitle, 'T'),
               std::string(kit::WebEngine::kLongestAnswer, 'T')},
          Case{"three bytes a character", chinese, chinese.substr(0, kit::WebEngine::kLongestTitle / 3 * 3),
               chinese.substr(0, kit::WebEngine::kLongestAnswer / 3 * 3)}}) {
        SCOPED_TRACE(c.name);
        ScriptedPage page;
        page.title = c.title;
        page.scripts["callBack();"] = c.title;
        HeadlessWebEngine::setPage("http://own.example/named", page);
        view->loadRequest("http://own.example/named");
        kit::testing::runUntilIdle();
        EXPECT_EQ(view->title(), c.shown);
        EXPECT_EQ(documentTitle(), c.shown);
        EXPECT_EQ(engine().title(), c.shown) << "cut where the engine hands it on";
        for (const char* script : {"callBack();", "document.title"}) {
            std::optional<std::string> handed;
            engine().evaluateJavaScript(script, [&handed](const std::string& text) { handed = text; });
            kit::testing::runUntilIdle();
            EXPECT_EQ(handed, c.answer) << script;
        }
    }
}

// The window never waits on a page: a script's answer, and the document's title read from the page,
// come through the completion on a later turn of the run loop, never inside the call. A page that
// does not answer (its own script holds its thread) is given up once the bound has passed on the
// kit's clock: the completion hears "" (the title: the engine's own), once, and nothing waited
// meanwhile. A view that has gone hears nothing.
TEST_F(WebViewTest, AScriptAnswersThroughItsCompletionOrEmptyOnceTheBoundHasPassed) {
    ScriptedPage page;
    page.title = "活动";
    page.scripts["callBack();"] = "上一页";
    HeadlessWebEngine::setPage("http://own.example/a", page);
    page.answersNothing = true;
    HeadlessWebEngine::setPage("http://own.example/busy", page);
    struct Heard {
        std::vector<std::string> answers;
        std::function<void(const std::string&)> hear() {
            return [this](const std::string& text) { answers.push_back(text); };
        }
    };

    view->loadRequest("http://own.example/a");
    kit::testing::runUntilIdle();
    Heard script;
    Heard title;
    view->evaluateJavaScript("callBack();", script.hear());
    view->documentTitle(title.hear());
    EXPECT_TRUE(script.answers.empty()) << "not inside the call";
    EXPECT_TRUE(title.answers.empty());
    kit::testing::runUntilIdle();
    EXPECT_EQ(script.answers, std::vector<std::string>{"上一页"});
    EXPECT_EQ(title.answers, std::vector<std::string>{"活动"});
    // The bound passing later changes nothing: the answer was heard once.
    kit::testing::advance(WebView::kScriptAnswerSeconds + 1);
    EXPECT_EQ(script.answers.size(), 1u);
    EXPECT_EQ(title.answers.size(), 1u);

    view->loadRequest("http://own.example/busy");
    kit::testing::runUntilIdle();
    struct Case {
        const char* name;
        double bound;
    };
    for (const Case& c :
         {Case{"the default bound", WebView::kScriptAnswerSeconds}, Case{"a short bound", 0.5}}) {
        SCOPED_TRACE(c.name);
        Heard busyScript;
        Heard busyTitle;
        view->evaluateJavaScript("callBack();", busyScript.hear(), c.bound);
        view->documentTitle(busyTitle.hear(), c.bound);
        kit::testing::runUntilIdle();
        kit::testing::advance(c.bound * 0.9);
        EXPECT_TRUE(busyScript.answers.empty());
        EXPECT_TRUE(busyTitle.answers.empty());
        kit::testing::advance(c.bound * 0.2);
        EXPECT_EQ(busyScript.answers, std::vector<std::string>{""});
        EXPECT_EQ(busyTitle.answers, std::vector<std::string>{"活动"}) << "the engine's own title";
        kit::testing::advance(WebView::kScriptAnswerSeconds);
        EXPECT_EQ(busyScript.answers.size(), 1u);
    }
    // The script was sent all the same: the page runs it once it is free.
    EXPECT_EQ(engine().evaluatedScripts().back(), "callBack();");

    // A view that goes before its page answers (or before the bound passes) calls nothing back.
    Heard gone;
    view->evaluateJavaScript("callBack();", gone.hear());
    view->loadRequest("http://own.example/a");
    kit::testing::runUntilIdle();
    Heard dropped;
    view->evaluateJavaScript("callBack();", dropped.hear());
    view.reset();
    kit::testing::runUntilIdle();
    kit::testing::advance(WebView::kScriptAnswerSeconds + 1);
    EXPECT_TRUE(gone.answers.empty());
    EXPECT_TRUE(dropped.answers.empty());
}

TEST_F(WebViewTest, RefusedNavigationLoadsNothing) {
    delegate->refuse = {"ios://gotoLoginPage"};
    view->loadRequest("ios://gotoLoginPage");
    EXPECT_FALSE(view->isLoading());
    EXPECT_FALSE(view->request());
    kit::testing::runUntilIdle();
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"should ios://gotoLoginPage"}));
}

TEST_F(WebViewTest, PageNavigationsAndHistory) {
    HeadlessWebEngine::setPage("http://h/1", {});
    HeadlessWebEngine::setPage("http://h/2", {});
    view->loadRequest("http://h/1");
    kit::testing::runUntilIdle();
    engine().pageNavigates("http://h/2");
    kit::testing::runUntilIdle();
    EXPECT_TRUE(view->canGoBack());
    EXPECT_FALSE(view->canGoForward());
    view->goBack();
    kit::testing::runUntilIdle();
    EXPECT_EQ(view->request(), "http://h/1");
    EXPECT_TRUE(view->canGoForward());
    EXPECT_EQ(delegate->events.back(), "finish");
    EXPECT_NE(std::find(delegate->events.begin(), delegate->events.end(), "should http://h/1 (back/forward)"),
              delegate->events.end());
    // A new load drops the forward list.
    engine().pageNavigates("http://h/2");
    kit::testing::runUntilIdle();
    EXPECT_EQ(engine().history(), (std::vector<std::string>{"http://h/1", "http://h/2"}));
    // A refused sub-frame navigation changes nothing.
    delegate->refuse = {"ios://x"};
    engine().pageNavigates("ios://x", false);
    EXPECT_FALSE(view->isLoading());
    EXPECT_EQ(view->request(), "http://h/2");
}

TEST_F(WebViewTest, FilePagesUnknownAddressesAndEndlessLoads) {
    allowFolder(home());
    auto file = home() / "page.html";
    ASSERT_TRUE(FileManager::writeAtomically(file, "<html><head><TITLE>本地</TITLE></head></html>"));
    struct Case {
        std::string url;
        std::string event;
        std::string title;
    };
    ScriptedPage endless;
    endless.neverFinishes = true;
    HeadlessWebEngine::setPage("http://h/endless", endless);
    ScriptedPage failing;
    failing.fails = true;
    HeadlessWebEngine::setPage("http://h/failing", failing);
    const Case cases[] = {
        {"file://" + file.string(), "finish", "本地"},
        {"file://" + file.string() + "?type=1#top", "finish", "本地"},
        {"file://" + (home() / "missing.html").string(), "fail", ""},
        {"file://" + home().string(), "fail", ""},
        {"file:///(null)", "fail", ""},
        {"http://nowhere.example/", "fail", ""},
        {"http://h/failing", "fail", ""},
        {"http://h/endless", "start", ""},
        {"file://%zz", "fail", ""},
        {std::string("file:///a\0b", 11), "fail", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto v = kit::create<WebView>();
        auto d = std::make_shared<RecordingDelegate>();
        v->setDelegate(d);
        v->loadRequest(c.url);
        kit::testing::runUntilIdle();
        EXPECT_EQ(d->events.back(), c.event);
        if (c.event == "finish") {
            EXPECT_EQ(v->title(), c.title);
        }
    }
}

TEST_F(WebViewTest, HTMLTextLoadsAtItsBaseAddress) {
    view->loadHTMLString("<title>t</title>", "about:blank");
    kit::testing::runUntilIdle();
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"start", "finish"}));
    EXPECT_EQ(view->title(), "t");
    EXPECT_EQ(view->request(), "about:blank");
}

TEST_F(WebViewTest, DelegateMayDropTheViewWhileItFinishes) {
    HeadlessWebEngine::setPage("http://h/1", {});
    view->loadRequest("http://h/1");
    delegate->onFinish = [this] { view.reset(); };
    kit::testing::runUntilIdle();
    EXPECT_FALSE(view);
    EXPECT_EQ(delegate->events.back(), "finish");
}

TEST_F(WebViewTest, StoppedOrReplacedLoadsNeverFinish) {
    HeadlessWebEngine::setPage("http://h/1", {});
    HeadlessWebEngine::setPage("http://h/2", {});
    view->loadRequest("http://h/1");
    view->stopLoading();
    kit::testing::runUntilIdle();
    EXPECT_EQ(std::count(delegate->events.begin(), delegate->events.end(), "finish"), 0);
    view->loadRequest("http://h/1");
    view->loadRequest("http://h/2");
    kit::testing::runUntilIdle();
    EXPECT_EQ(std::count(delegate->events.begin(), delegate->events.end(), "finish"), 1);
    EXPECT_EQ(view->request(), "http://h/2");
}

class CountingEngine : public HeadlessWebEngine {
public:
    using HeadlessWebEngine::HeadlessWebEngine;
    static inline int made = 0;
};

TEST_F(WebViewTest, InstalledFactoryMakesTheEngine) {
    CountingEngine::made = 0;
    WebEngine::setFactory([](WebView& v, WebEngine::Client& c) {
        ++CountingEngine::made;
        return std::make_unique<CountingEngine>(v, c);
    });
    auto v = kit::create<WebView>();
    WebEngine::setFactory(nullptr);
    EXPECT_EQ(CountingEngine::made, 1);
    EXPECT_NE(dynamic_cast<CountingEngine*>(&v->engine()), nullptr);
    auto plain = kit::create<WebView>();
    EXPECT_EQ(dynamic_cast<CountingEngine*>(&plain->engine()), nullptr);
}

// An engine that can show no page any longer (its process ended with none to follow) is made
// anew by the factory installed then, for the next load, an HTML text's or a reload (which loads
// what the spent one showed); an engine still able to show pages is kept, spent or not asked.
class SpendableEngine : public HeadlessWebEngine {
public:
    using HeadlessWebEngine::HeadlessWebEngine;
    bool spent() override { return isSpent; }
    bool isSpent = false;
};

TEST_F(WebViewTest, ASpentEngineIsMadeAnewForTheNextLoad) {
    HeadlessWebEngine::setPage("http://h/1", {});
    HeadlessWebEngine::setPage("http://h/2", {});
    struct Case {
        const char* name;
        std::function<void(WebView&)> load;
        const char* shown;
    };
    const Case cases[] = {
        {"load", [](WebView& v) { v.loadRequest("http://h/2"); }, "http://h/2"},
        {"html", [](WebView& v) { v.loadHTMLString("<title>失败</title>", "http://h/2"); }, "http://h/2"},
        {"reload", [](WebView& v) { v.reload(); }, "http://h/1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int made = 0;
        WebEngine::setFactory([&made](WebView& v, WebEngine::Client& client) {
            ++made;
            return std::make_unique<SpendableEngine>(v, client);
        });
        auto v = kit::create<WebView>();
        v->setDelegate(delegate);
        v->loadRequest("http://h/1");
        kit::testing::runUntilIdle();
        ASSERT_EQ(made, 1);
        auto* first = dynamic_cast<SpendableEngine*>(&v->engine());
        ASSERT_NE(first, nullptr);
        // Not spent: the same engine loads.
        v->stopLoading();
        ASSERT_EQ(made, 1);
        first->isSpent = true;
        c.load(*v);
        kit::testing::runUntilIdle();
        WebEngine::setFactory(nullptr);
        EXPECT_EQ(made, 2);
        EXPECT_NE(&v->engine(), static_cast<WebEngine*>(first));
        EXPECT_EQ(v->request(), c.shown);
        EXPECT_FALSE(v->isLoading());
    }
}

// Only regular files inside the named folder, judged after links are followed; anything else,
// however it is written, is no file a web view opens.
TEST_F(WebViewTest, FileAddressesOutsideTheFolderAreNeverOpened) {
    namespace fs = std::filesystem;
    const fs::path folder = home() / "html5";
    fs::create_directories(folder / "sub");
    ASSERT_TRUE(FileManager::writeAtomically(folder / "page.html", "<title>页</title>"));
    ASSERT_TRUE(FileManager::writeAtomically(folder / "sub" / "deep.html", "<title>深</title>"));
    ASSERT_TRUE(FileManager::writeAtomically(home() / "secret.html", "<title>secret</title>"));
    ASSERT_TRUE(FileManager::writeAtomically(home() / "html5x.html", "<title>beside</title>"));
    fs::create_directories(home() / "html5-evil");
    ASSERT_TRUE(FileManager::writeAtomically(home() / "html5-evil" / "a.html", "<title>evil</title>"));
    fs::create_symlink(home() / "secret.html", folder / "link.html");
    fs::create_directory_symlink(home(), folder / "up");
    fs::create_symlink(folder / "page.html", folder / "inner.html");
    const std::string root = folder.string();
    struct Case {
        std::string url;
        bool opens;
    };
    const Case cases[] = {
        {"file://" + root + "/page.html", true},
        {"file://" + root + "/page.html?userId=1&x=(null)#top", true},
        {"FILE://" + root + "/sub/deep.html", true},
        {"file://localhost" + root + "/page.html", true},
        {"file://" + root + "/%70age.html", true},
        {"file://" + root + "/inner.html", true}, // a link that stays inside
        {"file://" + root, false},                // the folder itself: no listing
        {"file://" + root + "/", false},
        {"file://" + root + "/sub", false},
        {"file:///", false},
        {"file://", false},
        {"file:", false},
        {"", false},
        {"file://(null)", false},
        {"file://(null)?userId=1&schoolId=10", false},
        {"file:///(null)", false},
        {"file://" + root + "/missing.html", false},
        {"file://" + root + "/../secret.html", false},
        {"file://" + root + "/sub/../../secret.html", false},
        {"file://" + root + "/%2e%2e/secret.html", false},
        {"file://" + root + "/%2E%2E/secret.html", false},
        {"file://" + root + "/./page.html", false},
        {"file://" + root + "/link.html", false}, // a link that leads out
        {"file://" + root + "/up/secret.html", false},
        {"file://" + root + "/page.html%00.png", false},
        {"file://" + root + std::string("/page.html\0", 11), false},
        {"file://" + root + "/%zz", false},
        {"file://" + (home() / "secret.html").string(), false},
        {"file://" + (home() / "html5x.html").string(), false},
        {"file://" + (home() / "html5-evil" / "a.html").string(), false},
        {"file://otherhost" + root + "/page.html", false},
        {"file:" + root + "/page.html", false},
        {"file:///etc/passwd", false},
        {"file:///proc/self/environ", false},
    };
    allowFolder(folder);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(WebFileAccess::allowedFile(c.url).has_value(), c.opens);
        auto v = kit::create<WebView>();
        auto d = std::make_shared<RecordingDelegate>();
        v->setDelegate(d);
        v->loadRequest(c.url);
        kit::testing::runUntilIdle();
        ASSERT_FALSE(d->events.empty());
        EXPECT_EQ(d->events.back(), c.opens ? "finish" : "fail");
        if (!c.opens && WebFileAccess::isFileAddress(c.url)) {
            // The engine never heard of it: no history, nothing shown.
            EXPECT_TRUE(HeadlessWebEngine::of(*v)->history().empty());
            EXPECT_FALSE(v->request());
        }
    }
    // A NUL inside the address itself.
    EXPECT_FALSE(WebFileAccess::allowedFile("file://" + root + std::string("/page.html\0/x", 13)));
    // Without a named folder, or with one that is gone, no file opens.
    WebFileAccess::setFolder(nullptr);
    EXPECT_FALSE(WebFileAccess::allowedFile("file://" + root + "/page.html"));
    allowFolder(home() / "gone");
    EXPECT_FALSE(WebFileAccess::allowedFile("file://" + root + "/page.html"));
    allowFolder("");
    EXPECT_FALSE(WebFileAccess::allowedFile("file://" + root + "/page.html"));
}

// A page of the folder that navigates out of it (a link, a frame, a back step into a file that
// left) is refused before the engine loads anything; the page shown stays.
TEST_F(WebViewTest, PagesCannotNavigateOutOfTheFolder) {
    namespace fs = std::filesystem;
    const fs::path folder = home() / "html5";
    fs::create_directories(folder);
    ASSERT_TRUE(FileManager::writeAtomically(folder / "a.html", "<title>a</title>"));
    ASSERT_TRUE(FileManager::writeAtomically(folder / "b.html", "<title>b</title>"));
    allowFolder(folder);
    const std::string a = "file://" + (folder / "a.html").string();
    const std::string b = "file://" + (folder / "b.html").string();
    view->loadRequest(a);
    kit::testing::runUntilIdle();
    delegate->events.clear();
    engine().pageNavigates("file:///");
    engine().pageNavigates("file:///etc/passwd", false);
    kit::testing::runUntilIdle();
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"fail"}));
    EXPECT_EQ(view->request(), a);
    EXPECT_EQ(engine().history().size(), 1u);
    // The delegate is never asked about a refused file: it cannot let one through.
    EXPECT_TRUE(std::none_of(delegate->requests.begin(), delegate->requests.end(),
                             [](const WebRequest& r) { return r.url.rfind("file:///etc", 0) == 0; }));

    engine().pageNavigates(b);
    kit::testing::runUntilIdle();
    EXPECT_EQ(view->request(), b);
    fs::remove(folder / "a.html");
    fs::create_symlink("/etc/hostname", folder / "a.html");
    delegate->events.clear();
    view->goBack();
    kit::testing::runUntilIdle();
    EXPECT_EQ(delegate->events.back(), "fail");

    // An HTML text cannot take a base outside the folder.
    view->loadHTMLString("<title>t</title>", "file:///etc/");
    kit::testing::runUntilIdle();
    EXPECT_EQ(view->request(), "about:blank");
}

// The engines' shared table of whose command a navigation is, in the headless engine: pages of
// "own.example" and "foreign.example", a load that never ends for the "Load" steps.
TEST_F(WebViewTest, CommandsAreJudgedByTheCommittedMainFrameDocument) {
    using webcases::Step;
    const std::string own = "http://own.example/page", foreign = "http://foreign.example/page",
                      framed = "http://own.example/framed", frame = "http://foreign.example/frame",
                      next = "http://foreign.example/next";
    HeadlessWebEngine::setPage(own, {});
    HeadlessWebEngine::setPage(foreign, {});
    ScriptedPage withFrame;
    withFrame.frames = {frame};
    HeadlessWebEngine::setPage(framed, withFrame);
    ScriptedPage endless;
    endless.neverFinishes = true;
    HeadlessWebEngine::setPage("http://own.example/slow", endless);
    HeadlessWebEngine::setPage("http://foreign.example/slow", endless);

    for (const auto& c : webcases::cases()) {
        SCOPED_TRACE(c.name);
        auto shown = kit::create<WebView>();
        auto judge = std::make_shared<webcases::Judge>("own.example");
        shown->setDelegate(judge);
        auto& headless = *HeadlessWebEngine::of(*shown);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            switch (c.steps[i]) {
            case Step::ShowOwn:
                shown->loadRequest(own);
                break;
            case Step::ShowForeign:
                shown->loadRequest(foreign);
                break;
            case Step::ShowFramed:
            case Step::ShowObject:
            case Step::ShowEmbed:
            case Step::ShowLateObject:
            case Step::ShowLateEmbed:
            case Step::ShowOpenShadow:
            case Step::ShowClosedShadow:
            case Step::ShowDeclaredShadow:
            case Step::ShowPrefixedFrame:
                // Whatever element holds it, however it came to be, a sub-frame is one.
                shown->loadRequest(framed);
                break;
            case Step::PageRedirected:
                // The engine follows a server's redirect inside its fetch: the page goes where it led.
                headless.pageNavigates(own);
                break;
            case Step::PageRedirectedToCommand:
                // Nor does it ever load a command a redirect names.
                break;
            case Step::FrameRedirected:
                headless.pageNavigates(next, false);
                break;
            case Step::LoadOwn:
                shown->loadRequest("http://own.example/slow");
                break;
            case Step::LoadForeign:
                shown->loadRequest("http://foreign.example/slow");
                break;
            case Step::PageSends:
            case Step::PageSendsBusy: {
                // No load starts for a command.
                const int starts = judge->starts;
                headless.pageNavigates(webcases::commandOf(i));
                kit::testing::runUntilIdle();
                EXPECT_EQ(judge->starts, starts) << webcases::commandOf(i);
                break;
            }
            case Step::FrameSends:
                headless.pageNavigates(webcases::commandOf(i), false);
                break;
            case Step::FrameMovesOn:
                headless.pageNavigates(next, false);
                break;
            case Step::FrameClicksTop:
            case Step::FrameClicksParent:
            case Step::FrameClicksOpen:
                headless.pageNavigates(webcases::commandOf(i), false);
                break;
            case Step::FrameClicksLink:
                headless.pageNavigates(webcases::commandOf(i), false,
                                       kit::WebViewNavigationType::LinkClicked);
                break;
            case Step::FrameClicksForm:
                headless.pageNavigates(webcases::commandOf(i), false,
                                       kit::WebViewNavigationType::FormSubmitted);
                break;
            case Step::PageClicksLink:
                headless.pageNavigates(webcases::commandOf(i), true, kit::WebViewNavigationType::LinkClicked);
                break;
            case Step::FrameClicksAway: {
                const auto moves = judge->moves.size();
                headless.pageNavigates(next, false, kit::WebViewNavigationType::LinkClicked);
                kit::testing::runUntilIdle();
                EXPECT_EQ(judge->moves.size(), moves) << "the sub-frame moved the top";
                break;
            }
            }
            kit::testing::runUntilIdle();
        }
        EXPECT_EQ(judge->honoured, webcases::expectedHonoured(c));
    }
}

TEST_F(WebViewTest, TheDocumentChangesWhenALoadCommitsNotWhenItStarts) {
    HeadlessWebEngine::setPage("http://a.example/", {});
    ScriptedPage failing;
    failing.fails = true;
    HeadlessWebEngine::setPage("http://b.example/", failing);
    EXPECT_FALSE(view->documentURL());
    view->loadRequest("http://a.example/");
    EXPECT_FALSE(view->documentURL()); // started only
    EXPECT_EQ(view->request(), "http://a.example/");
    kit::testing::runUntilIdle();
    EXPECT_EQ(view->documentURL(), "http://a.example/");
    // A failed load leaves the document before it, as does a stopped one.
    view->loadRequest("http://b.example/");
    kit::testing::runUntilIdle();
    EXPECT_EQ(view->documentURL(), "http://a.example/");
    view->loadRequest("http://c.example/");
    view->stopLoading();
    kit::testing::runUntilIdle();
    EXPECT_EQ(view->documentURL(), "http://a.example/");
    view->loadHTMLString("<title>t</title>", "http://d.example/base");
    kit::testing::runUntilIdle();
    EXPECT_EQ(view->documentURL(), "http://d.example/base");
}

} // namespace
