// The headless engine's pages of this machine's servers: loaded through the HTTP session with the
// server's own status, redirects shown under the address they led to, forms sent as a browser
// sends them, and anything else off the machine failing as a page without a network would.

#include "kit/testing/Fixture.h"
#include "kit/web/HeadlessWebEngine.h"
#include "kit/web/WebView.h"
#include "support/TestServer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kit;
using kit::testing::ServerReply;

namespace {

// Allows each load and writes down the calls in order, so a test can read the last event to learn
// how a load ended.
class PageDelegate : public WebViewDelegate {
public:
    std::vector<std::string> events;
    bool webViewShouldStartLoad(WebView&, const WebRequest& request, WebViewNavigationType type) override {
        // Form loads get their own prefix, which lets a test tell a submitted form from other
        // navigations to the same address.
        events.push_back(std::string(type == WebViewNavigationType::FormSubmitted ? "form " : "should ") +
                         request.url);
        return true;
    }
    void webViewDidFinishLoad(WebView&) override { events.push_back("finish"); }
    void webViewDidFailLoad(WebView&, const Error&) override { events.push_back("fail"); }
};

class HeadlessServerPagesTest : public kit::testing::ServerTest {
protected:
    void SetUp() override {
        kit::testing::ServerTest::SetUp();
        view = kit::create<WebView>();
        // Kept in the fixture so that tests can read and clear its events.
        delegate = std::make_shared<PageDelegate>();
        view->setDelegate(delegate);
    }
    // Needs the view to be running on the headless engine, since the result is dereferenced
    // unchecked.
    HeadlessWebEngine& engine() { return *HeadlessWebEngine::of(*view); }
    // Real requests take real time, so this waits for loading to end, up to a limit of 20, and
    // then lets the remaining callbacks run. A failed assertion here leaves this helper but not
    // the test that called it.
    void settle() {
        ASSERT_TRUE(kit::testing::runUntil([&] { return !view->isLoading(); }, 20));
        kit::testing::runUntilIdle();
    }

    std::shared_ptr<WebView> view;
    std::shared_ptr<PageDelegate> delegate;
};

TEST_F(HeadlessServerPagesTest, AServersPageIsItsDocumentWhateverItsStatus) {
    const std::string page = "<html><head><title>活动详情</title></head><body>ok</body></html>";
    server.route("GET", "/a.html", ServerReply::text(page, "text/html"));
    server.route("GET", "/gone.html", ServerReply::text("<title>找不到</title>", "text/html", 404));
    // The route is named without the query, and the server keeps the query apart, while the
    // document's address holds both.
    view->loadRequest(server.url("/a.html?x=1"));
    settle();
    EXPECT_EQ(view->title(), "活动详情");
    EXPECT_EQ(view->documentURL(), server.url("/a.html?x=1"));
    EXPECT_EQ(engine().documentText(), page);
    ASSERT_EQ(server.requests("/a.html").size(), 1u);
    EXPECT_EQ(server.requests("/a.html")[0].query, "x=1");

    view->loadRequest(server.url("/gone.html"));
    settle();
    EXPECT_EQ(view->title(), "找不到");
    // A 404 that brings a page is a finished load, not a failed one.
    EXPECT_EQ(delegate->events.back(), "finish");
    // The first page is one step back.
    view->goBack();
    settle();
    EXPECT_EQ(view->title(), "活动详情");
    // Going back fetches the page again rather than showing a kept copy, so the server sees a
    // second request.
    EXPECT_EQ(server.requests("/a.html").size(), 2u);
}

TEST_F(HeadlessServerPagesTest, AFormIsSentAsTheBrowserSendsItAndItsRedirectIsShownUnderItsAddress) {
    server.route("GET", "/form.html", ServerReply::text("<title>表单</title>", "text/html"));
    // The answer's 303 tells the client to fetch the Location with GET, which is how the done
    // page's route is registered. That Location is relative, so it has to be resolved against the
    // server's address.
    server.route("POST", "/send",
                 ServerReply::text("", "text/plain", 303).withHeader("Location", "/done.html?ok=1"));
    server.route("GET", "/done.html", ServerReply::text("<title>完成</title>", "text/html"));
    server.route("GET", "/search", ServerReply::text("<title>结果</title>", "text/html"));
    view->loadRequest(server.url("/form.html"));
    settle();
    // The space and the ampersand would split or change the field if they were sent unescaped, so
    // reading the same text back proves the encoding. The lower-case method arrives as "POST".
    engine().submitForm(server.url("/send"), "post", {{"content", "一起 去&"}, {"action", "comment"}});
    settle();
    ASSERT_EQ(server.requests("/send").size(), 1u);
    const auto sent = server.requests("/send")[0];
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.param("content"), "一起 去&");
    EXPECT_EQ(sent.param("action"), "comment");
    EXPECT_EQ(view->title(), "完成");
    EXPECT_EQ(view->documentURL(), server.url("/done.html?ok=1"));
    // The last event is the finish, so the form is the one just before it: the redirect did not
    // ask the delegate again.
    EXPECT_EQ(delegate->events[delegate->events.size() - 2], "form " + server.url("/send"));

    // With GET the fields travel in the query, and the fragment must not become part of the path,
    // or the server would not count this as a request for /search.
    engine().submitForm(server.url("/search#top"), "GET", {{"q", "讲座"}});
    settle();
    ASSERT_EQ(server.requests("/search").size(), 1u);
    EXPECT_EQ(server.requests("/search")[0].param("q"), "讲座");
    EXPECT_EQ(view->title(), "结果");
}

TEST_F(HeadlessServerPagesTest, PagesOffThisMachineAndServersThatAreGoneFail) {
    // The address is taken while the server still runs, then the server stops, leaving an address
    // where nothing answers. The other address uses .invalid, a name reserved never to resolve.
    const std::string gone = server.url("/x.html");
    server.stop();
    for (const std::string& url : {std::string("http://example.invalid/a.html"), gone}) {
        SCOPED_TRACE(url);
        // Without this, the second round could read the first round's failure as its own.
        delegate->events.clear();
        view->loadRequest(url);
        settle();
        // Asking for the last event of an empty list is undefined, so the test stops first.
        ASSERT_FALSE(delegate->events.empty());
        EXPECT_EQ(delegate->events.back(), "fail");
    }
}

} // namespace
