// Building requests: query and form text, URLs, default header fields, multipart bodies, and
// what reaches the server.

#include "kit/foundation/Bundle.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/Json.h"
#include "kit/net/HTTPRequestOperation.h"
#include "kit/net/RequestSerializer.h"
#include "kit/net/Session.h"
#include "kit/net/URLError.h"
#include "kit/net/URLRequest.h"
#include "support/TestServer.h"

#include <gtest/gtest.h>

namespace {

using kit::Dictionary;
using kit::Value;
using kit::net::HTTPRequestSerializer;
using kit::net::MultipartFormData;

// Checks how parameters, settings and files become a request, first on the built request object
// and then on what a local test server receives. JSON literals are parsed into values and handed
// to the serializer, which writes them into the query, a form body or multipart parts. Address
// checks compare tables of inputs with expected verdicts. Languages and device details are
// process-wide, so the tests that change them use a fixture that restores them. The server tests
// install a route, start an operation and run the loop until it finishes before looking at the
// received request.
Value parameters(const char* json) {
    return kit::json::parse(json);
}

// Copies by range, so NUL bytes in a body survive and binary content can be compared in full.
std::string text(const kit::Data& data) {
    return std::string(data.begin(), data.end());
}

TEST(RequestSerializerTest, QueryTextIsSortedAndEscaped) {
    // Keys are sorted at each level and the brackets of nested keys are escaped too: u holding x
    // and y gives u[x][]=1, u[x][]=two, u[y]=1 before escaping. True is written as 1, null leaves
    // the bare key, and an empty string keeps its equals sign. A top-level array has no keys and
    // gives no text.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {R"({"b":"2","a":"1","c":"3"})", "a=1&b=2&c=3"},
        {R"({"q":"a b&c=d/é~-._+?#"})", "q=a%20b%26c%3Dd%2F%C3%A9~-._%2B%3F%23"},
        {R"({"k y":"v"})", "k%20y=v"},
        {R"({"i":3,"f":1.5,"t":true,"z":-0.25})", "f=1.5&i=3&t=1&z=-0.25"},
        {R"({"n":null,"m":""})", "m=&n"},
        {R"({"u":{"y":1,"x":[1,"two"]}})", "u%5Bx%5D%5B%5D=1&u%5Bx%5D%5B%5D=two&u%5By%5D=1"},
        {R"({})", ""},
        {R"([1,2])", ""},
    };
    for (const auto& [json, expected] : cases) {
        SCOPED_TRACE(json);
        EXPECT_EQ(HTTPRequestSerializer::queryStringFromParameters(parameters(json)), expected);
    }
    EXPECT_EQ(HTTPRequestSerializer::queryStringFromParameters(Value()), "");
}

TEST(RequestSerializerTest, GetPutsParametersIntoTheQuery) {
    auto serializer = kit::create<HTTPRequestSerializer>();
    // A URL without a query gets a question mark, one that already has a query gets an ampersand.
    // The slash in the existing query stays as it is; only the added parameters are escaped.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"http://127.0.0.1/p", "http://127.0.0.1/p?a=1&b=x%20y"},
        {"http://127.0.0.1/index.php?r=user/login", "http://127.0.0.1/index.php?r=user/login&a=1&b=x%20y"},
    };
    for (const auto& [url, expected] : cases) {
        auto request = serializer->requestWithMethod("GET", url, parameters(R"({"b":"x y","a":1})"));
        // Stops the test here when no request was built, since the lines below dereference it.
        ASSERT_TRUE(request);
        EXPECT_EQ(request->url, expected);
        EXPECT_TRUE(request->httpBody.empty());
        EXPECT_FALSE(request->headers.contains("Content-Type"));
    }
    // No parameters, or none to write: the URL as given.
    EXPECT_EQ(serializer->requestWithMethod("GET", "http://127.0.0.1/p", Value())->url, "http://127.0.0.1/p");
    EXPECT_EQ(serializer->requestWithMethod("GET", "http://127.0.0.1/p", parameters("{}"))->url,
              "http://127.0.0.1/p");
}

TEST(RequestSerializerTest, PostSendsAFormBody) {
    auto serializer = kit::create<HTTPRequestSerializer>();
    auto request =
        serializer->requestWithMethod("POST", "http://127.0.0.1/p", parameters(R"({"b":"2","a":"中"})"));
    ASSERT_TRUE(request);
    EXPECT_EQ(request->url, "http://127.0.0.1/p");
    EXPECT_EQ(request->httpMethod, "POST");
    // The character is escaped byte by byte from its UTF-8 form, E4 B8 AD, and the keys are sorted
    // as in a query.
    EXPECT_EQ(text(request->httpBody), "a=%E4%B8%AD&b=2");
    EXPECT_EQ(request->valueForHTTPHeaderField("content-type"), "application/x-www-form-urlencoded");

    // A Content-Type set on the serializer wins over the form type it would otherwise add.
    serializer->setValueForHTTPHeaderField("application/x-www-form-urlencoded; charset=utf-8",
                                           "Content-Type");
    request = serializer->requestWithMethod("POST", "http://127.0.0.1/p", parameters(R"({"a":"1"})"));
    EXPECT_EQ(request->valueForHTTPHeaderField("Content-Type"),
              "application/x-www-form-urlencoded; charset=utf-8");

    // Without parameters there is no body, and so no Content-Type to describe one.
    auto bare =
        kit::create<HTTPRequestSerializer>()->requestWithMethod("POST", "http://127.0.0.1/p", Value());
    EXPECT_TRUE(bare->httpBody.empty());
    EXPECT_FALSE(bare->headers.contains("Content-Type"));
}

TEST(RequestSerializerTest, SettingsReachTheRequest) {
    auto serializer = kit::create<HTTPRequestSerializer>();
    EXPECT_EQ(serializer->timeoutInterval(), 60);
    serializer->setTimeoutInterval(30);
    serializer->setAllowsCellularAccess(false);
    serializer->setValueForHTTPHeaderField("v", "X-Extra");
    auto request = serializer->requestWithMethod("GET", "http://127.0.0.1/", Value());
    EXPECT_EQ(request->timeoutInterval, 30);
    EXPECT_FALSE(request->allowsCellularAccess);
    EXPECT_EQ(request->valueForHTTPHeaderField("x-extra"), "v");
    // An empty optional removes the field, and names match in any case: the field set as X-Extra
    // goes away through X-EXTRA.
    serializer->setValueForHTTPHeaderField(std::nullopt, "X-EXTRA");
    EXPECT_FALSE(
        serializer->requestWithMethod("GET", "http://127.0.0.1/", Value())->headers.contains("X-Extra"));
}

TEST(RequestSerializerTest, URLsThatCannotBeSentGiveNoRequest) {
    auto serializer = kit::create<HTTPRequestSerializer>();
    // Covers raw spaces and non-ASCII text, broken percent escapes, a missing host, other schemes,
    // line breaks and braces. The serializer refuses these instead of escaping them, so callers
    // must pass an address that is already encoded.
    const std::vector<std::string> bad = {
        "",
        "not a url",
        "http://127.0.0.1/a b",
        "http://127.0.0.1/中文",
        "http://127.0.0.1/%zz",
        "http://127.0.0.1/%4",
        "http://",
        "ftp://127.0.0.1/x",
        "javascript:alert(1)",
        "http://127.0.0.1/a\r\nX: y",
        "http://127.0.0.1/{x}",
    };
    for (const auto& url : bad) {
        SCOPED_TRACE(url);
        // Declared inside the loop so that an error left by an earlier address cannot satisfy the
        // check for this one.
        std::optional<kit::Error> error;
        EXPECT_FALSE(serializer->requestWithMethod("GET", url, Value(), &error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain(), kit::net::URLErrorDomain);
        EXPECT_EQ(error->code(), kit::net::URLError::BadURL);
    }
    // An empty query, a fragment, a port and unescaped plus, slash and equals signs in the query
    // are all accepted.
    const std::vector<std::string> good = {"http://127.0.0.1/index.php?",
                                           "https://example.invalid/a?b=c%20d#frag",
                                           "http://127.0.0.1:9527/index.php?r=course/course/QWRk+/="};
    for (const auto& url : good) {
        SCOPED_TRACE(url);
        EXPECT_TRUE(serializer->requestWithMethod("GET", url, Value()));
    }
}

// Addresses at the edges of what can be sent, each checked twice and between others that share
// its scheme and authority: a check answers the same whatever was checked before it.
TEST(RequestSerializerTest, EdgeAddressesAreJudgedTheSameEveryTime) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"http://127.0.0.1/", true},
        {"HTTP://Example.invalid/x", true},
        {"HtTpS://a.B", true},
        {"http://user:pw@127.0.0.1:8080/p?q#f", true},
        {"http://[::1]:80/", true},
        {"http:///x", true},
        {"http:///", false},
        {"http://", false},
        {"http://@/", false},
        {"http://:80/", false},
        {"http:/x", true},
        {"ftp://127.0.0.1/x", false},
        {"FTP://127.0.0.1/x", false},
        {"mailto:a@b.c", false},
        {"127.0.0.1/x", false},
        {"//127.0.0.1/x", false},
        {"http://127.0.0.1:99999/", false},
        {"http://127.0.0.1/%41", true},
        {"http://127.0.0.1/%g1", false},
        {"http://127.0.0.1/a%", false},
        {std::string("http://127.0.0.1/a\0b", 20), false},
        {"http://127.0.0.1/\x7f", false},
    };
    // The second round meets each address after all the others have been checked; the doubled
    // check inside covers an immediate repeat.
    for (int round = 0; round < 2; ++round) {
        for (const auto& [url, valid] : cases) {
            SCOPED_TRACE(url);
            EXPECT_EQ(kit::net::Session::isValidURL(url), valid);
            EXPECT_EQ(kit::net::Session::isValidURL(url), valid);
        }
    }
}

// What the app opens in its web screen or downloads by itself: only web addresses, the scheme
// in any case; another scheme, a cut-off scheme or a NUL inside it is none.
TEST(RequestSerializerTest, OnlyHttpAndHttpsAddressesAreWebAddresses) {
    // Stricter than the validity check above: http:/x is valid there but no web address here, as
    // both slashes are required. A leading space is not skipped. The lengths 11 and 12 keep the
    // NUL and the text after it in the string.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"http://127.0.0.1/", true},
        {"https://a.b/c", true},
        {"HTTPS://A.B", true},
        {"HtTp://x", true},
        {"http:/x", false},
        {"https:", false},
        {"http", false},
        {"", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {" http://a.b", false},
        {std::string("http\0://a.b", 11), false},
        {std::string("https:/\0/a.b", 12), false},
    };
    for (const auto& [url, web] : cases) {
        SCOPED_TRACE(url);
        EXPECT_EQ(kit::net::isWebAddress(url), web);
    }
}

class DefaultHeadersTest : public kit::testing::Test {
protected:
    // The overrides outlive a single serializer, so they are undone here before later tests build
    // their default headers.
    void TearDown() override {
        HTTPRequestSerializer::setPreferredLanguages(std::nullopt);
        kit::Device::reset();
        Test::TearDown();
    }
};

TEST_F(DefaultHeadersTest, AcceptLanguageListsUpToSixLanguagesWithFallingWeights) {
    // Set before the serializer is created, since the header is read from the new serializer's
    // defaults.
    HTTPRequestSerializer::setPreferredLanguages(std::vector<std::string>{"zh-Hans-CN", "en"});
    EXPECT_EQ(kit::create<HTTPRequestSerializer>()->valueForHTTPHeaderField("Accept-Language"),
              "zh-Hans-CN;q=1, en;q=0.9");
    // Weights drop by 0.1 per place, so the sixth language gets 0.5 and the seventh, g, is left
    // out.
    HTTPRequestSerializer::setPreferredLanguages(std::vector<std::string>{"a", "b", "c", "d", "e", "f", "g"});
    EXPECT_EQ(HTTPRequestSerializer::acceptLanguageHeader(),
              "a;q=1, b;q=0.9, c;q=0.8, d;q=0.7, e;q=0.6, f;q=0.5");
}

TEST_F(DefaultHeadersTest, UserAgentNamesAppDeviceSystemAndScale) {
    kit::Device::setModel("iPhone");
    kit::Device::setSystemVersion("7.1.2");
    kit::Device::setScreenScale(3);
    const auto info = kit::Bundle::main().infoDictionary();
    // Built from the bundle's own values, so the test holds for whatever name and version it
    // carries. The scale of 3 is written with two decimals.
    const std::string expected = info.get("CFBundleExecutable").textOr() + "/" +
                                 info.get("CFBundleShortVersionString").textOr() +
                                 " (iPhone; iOS 7.1.2; Scale/3.00)";
    // Guards the comparison below, which could also match if the name were empty on both sides.
    EXPECT_FALSE(info.get("CFBundleExecutable").textOr().empty());
    EXPECT_EQ(kit::create<HTTPRequestSerializer>()->valueForHTTPHeaderField("User-Agent"), expected);
}

TEST(MultipartFormDataTest, BodyLayout) {
    // A fixed boundary makes the whole body predictable, so it can be compared byte for byte.
    MultipartFormData form("Boundary+0011");
    form.appendPartWithFormData(kit::Data{'v', '1'}, "field");
    // NUL, 0xff and a line break must pass through unchanged; the content is not escaped or
    // treated as text.
    form.appendPartWithFileData(kit::Data{0x00, 0xff, '\r', '\n'}, "pic", "a.jpg", "image/jpeg");
    // The quote and line break are percent-escaped so that the name cannot end its quoted value or
    // its header line. Empty content still gets its blank line and closing line break.
    form.appendPartWithFormData(kit::Data{}, "we\"ird\r\nname");
    EXPECT_EQ(text(form.body()),
              std::string("--Boundary+0011\r\n"
                          "Content-Disposition: form-data; name=\"field\"\r\n"
                          "\r\n"
                          "v1\r\n"
                          "--Boundary+0011\r\n"
                          "Content-Disposition: form-data; name=\"pic\"; filename=\"a.jpg\"\r\n"
                          "Content-Type: image/jpeg\r\n"
                          "\r\n") +
                  std::string("\0\xff\r\n", 4) +
                  "\r\n"
                  "--Boundary+0011\r\n"
                  "Content-Disposition: form-data; name=\"we%22ird%0D%0Aname\"\r\n"
                  "\r\n"
                  "\r\n"
                  "--Boundary+0011--\r\n");
}

class RequestSerializerServerTest : public kit::testing::ServerTest {};

TEST_F(RequestSerializerServerTest, MultipartRequestArrivesWithFieldsAndFile) {
    server.route("POST", "/upload", kit::testing::ServerReply::json("{}"));
    auto serializer = kit::create<HTTPRequestSerializer>();
    // The parameters become form fields, and the block then adds the file to the same body.
    auto request = serializer->multipartFormRequestWithMethod(
        "POST", server.url("/upload"), parameters(R"({"userId":"7","schoolId":10})"),
        [&](MultipartFormData& form) {
            form.appendPartWithFileData(kit::Data{'J', 'P', 'G'}, "file", "head.jpg", "image/jpeg");
        });
    ASSERT_TRUE(request);
    // Searching backwards from position 0 tests for a prefix, so the rest of the boundary may be
    // anything.
    EXPECT_EQ(
        request->valueForHTTPHeaderField("Content-Type")->rfind("multipart/form-data; boundary=Boundary+", 0),
        0u);

    auto operation = kit::net::HTTPRequestOperation::operationWithRequest(*request);
    operation->start();
    ASSERT_TRUE(kit::testing::runUntil([&] { return operation->isFinished(); }));
    EXPECT_FALSE(operation->error());
    const auto received = server.lastRequest();
    ASSERT_TRUE(received);
    EXPECT_EQ(received->param("userId"), "7");
    // The number 10 was sent as plain text, like any other form field.
    EXPECT_EQ(received->param("schoolId"), "10");
    ASSERT_TRUE(received->part("file"));
    EXPECT_EQ(received->part("file")->fileName, "head.jpg");
    EXPECT_EQ(received->part("file")->contentType, "image/jpeg");
    EXPECT_EQ(received->part("file")->content, "JPG");

    std::optional<kit::Error> error;
    // A multipart body is refused for GET: no request comes back and the error is filled in. The
    // null block is accepted as an argument.
    EXPECT_FALSE(
        serializer->multipartFormRequestWithMethod("GET", server.url("/upload"), Value(), nullptr, &error));
    EXPECT_TRUE(error);
}

TEST_F(RequestSerializerServerTest, HeaderFieldsThatWouldSplitTheRequestAreNotSent) {
    server.route("GET", "/h", kit::testing::ServerReply::json("{}"));
    // Filled in by hand, without the serializer, so the check covers what the operation itself
    // sends.
    kit::net::URLRequest request;
    request.url = server.url("/h");
    request.headers.set("X-Good", "fine");
    request.headers.set("X-Bad", "1\r\nX-Injected: 2");
    auto operation = kit::net::HTTPRequestOperation::operationWithRequest(request);
    operation->start();
    ASSERT_TRUE(kit::testing::runUntil([&] { return operation->isFinished(); }));
    const auto received = server.lastRequest();
    ASSERT_TRUE(received);
    EXPECT_EQ(received->header("x-good"), "fine");
    EXPECT_FALSE(received->header("X-Injected"));
    // The field is dropped whole, not cut at the line break, and the request still goes out with
    // its other field.
    EXPECT_FALSE(received->header("X-Bad"));
}

} // namespace
