// Checking responses without a network: status codes and content types.

#include "kit/foundation/Json.h"
#include "kit/net/ResponseSerializer.h"
#include "kit/net/URLError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <tuple>

namespace {

using kit::net::HTTPURLResponse;
using kit::net::JSONResponseSerializer;

// Hands made-up responses and bodies to the kit's serializers and checks what comes back: the
// value returned, and the error left in the optional passed by reference. The two helpers build
// the input, and a test that needs a serializer creates its own, so settings made in one don't
// reach another. The list test registers a callback that counts into a local variable, zeroed
// before each address. The last tests look at header fields and at the wording of failures.
HTTPURLResponse response(long status, const std::string& contentType) {
    HTTPURLResponse made;
    made.url = "http://127.0.0.1/x";
    made.statusCode = status;
    // An empty type leaves the header out altogether, so the row with "" stands for a response
    // that names no type, not for one with an empty header.
    if (!contentType.empty()) {
        made.headers.set("Content-Type", contentType);
    }
    return made;
}

kit::Data bytes(const std::string& text) {
    return kit::Data(text.begin(), text.end());
}

TEST(ResponseSerializerTest, StatusAndContentTypeRules) {
    struct Case {
        long status;
        std::string contentType;
        std::string body;
        std::optional<long> code; // expected error code
    };
    // 199, 200, 299 and 300 stand on either side of both ends of the accepted range. 404 with
    // text/html breaks both rules yet expects BadServerResponse, so the status is judged ahead of
    // the type. "Application/JSON; charset=UTF-8" passes only if letter case and parameters are
    // left out of the comparison.
    const std::vector<Case> cases = {
        {200, "application/json", "{}", std::nullopt},
        {299, "Application/JSON; charset=UTF-8", "{}", std::nullopt},
        {201, "text/javascript", "[]", std::nullopt},
        {200, "text/json", "1", std::nullopt},
        {199, "application/json", "{}", kit::net::URLError::BadServerResponse},
        {300, "application/json", "{}", kit::net::URLError::BadServerResponse},
        {404, "text/html", "<p>", kit::net::URLError::BadServerResponse},
        {200, "text/html", "{}", kit::net::URLError::CannotDecodeContentData},
        {200, "", "{}", kit::net::URLError::CannotDecodeContentData},
    };
    auto serializer = kit::create<JSONResponseSerializer>();
    // The body "1" is a bare number, neither an object nor an array, and its row still expects a
    // value.
    serializer->setReadingOptions(JSONResponseSerializer::AllowFragments);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + " " + c.contentType);
        std::optional<kit::Error> error;
        const kit::Value object =
            serializer->responseObject(response(c.status, c.contentType), bytes(c.body), error);
        if (c.code) {
            ASSERT_TRUE(error);
            EXPECT_EQ(error->domain(), kit::net::URLErrorDomain);
            EXPECT_EQ(error->code(), *c.code);
        } else {
            EXPECT_FALSE(error);
            EXPECT_FALSE(object.isNone());
        }
    }
}

TEST(ResponseSerializerTest, SettingsCanBeChanged) {
    auto serializer = kit::create<JSONResponseSerializer>();
    // The set replaces the default types instead of adding to them: application/json, taken in the
    // test above, is refused a few lines down.
    serializer->setAcceptableContentTypes(std::set<std::string>{"text/plain"});
    std::optional<kit::Error> error;
    EXPECT_EQ(serializer->responseObject(response(200, "text/plain"), bytes("[1]"), error).count(), 1u);
    EXPECT_FALSE(error);
    serializer->responseObject(response(200, "application/json"), bytes("[1]"), error);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), kit::net::URLError::CannotDecodeContentData);

    // The plain serializer takes any content type and answers the bytes.
    auto plain = kit::create<kit::net::HTTPResponseSerializer>();
    std::optional<kit::Error> none;
    const kit::Value data = plain->responseObject(response(200, "image/png"), bytes("PNG"), none);
    EXPECT_FALSE(none);
    ASSERT_TRUE(data.data());
    EXPECT_EQ(*data.data(), bytes("PNG"));
}

TEST(ResponseSerializerTest, AnAddresssListIsReadElementByElement) {
    auto serializer = kit::create<JSONResponseSerializer>();
    serializer->setRemovesKeysWithNullValues(true);
    // Captured by reference in the callback the serializer keeps, so it must live as long as that
    // callback can run.
    int handed = 0;
    // Each element stands as the count of its keys, the nulls already gone.
    serializer->readElements("http://127.0.0.1/list", {{"data"}, [&handed](kit::Value element) {
                                                           ++handed;
                                                           return kit::Value(element.count());
                                                       }});
    const std::string body = R"({"result":1,"data":[{"a":1,"b":null},{"a":1,"b":2}]})";
    // With nulls dropped, {"a":1,"b":null} has one key and {"a":1,"b":2} has two, so the
    // callback's answers make the list [1, 2].
    const kit::Value asRead = kit::Value(kit::Array{kit::Value(1), kit::Value(2)});
    // An address matches when it is the registered one or goes on from it with ? or &. /listing
    // only shares the beginning, and /lis stops short of it.
    const std::vector<std::pair<std::string, bool>> addresses = {
        {"http://127.0.0.1/list", true},        {"http://127.0.0.1/list?page=2", true},
        {"http://127.0.0.1/list&page=2", true}, {"http://127.0.0.1/listing?page=2", false},
        {"http://127.0.0.1/lis", false},        {"http://127.0.0.1/x", false},
    };
    for (const auto& [url, elementByElement] : addresses) {
        SCOPED_TRACE(url);
        handed = 0;
        HTTPURLResponse made = response(200, "application/json");
        made.url = url;
        std::optional<kit::Error> error;
        const kit::Value reply = serializer->responseObject(made, bytes(body), error);
        EXPECT_FALSE(error);
        EXPECT_EQ(reply["result"].intValue(), 1);
        EXPECT_EQ(handed, elementByElement ? 2 : 0);
        if (elementByElement) {
            EXPECT_TRUE(reply["data"].isEqual(asRead));
        } else {
            EXPECT_TRUE(reply.isEqual(kit::json::parseDroppingNulls(body)));
        }
    }

    // A body that is not JSON, cut off in the list, fails as any other.
    HTTPURLResponse made = response(200, "application/json");
    made.url = "http://127.0.0.1/list?page=3";
    std::optional<kit::Error> error;
    // The first element is whole, but the text ends inside the second; the reply is none rather
    // than a list of one.
    EXPECT_TRUE(serializer->responseObject(made, bytes(R"({"data":[{"a":1},{"a")"), error).isNone());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), kit::net::PropertyListReadCorruptError);

    // Setting the address again replaces its reading.
    serializer->readElements("http://127.0.0.1/list", {{"data"}, [](kit::Value) { return kit::Value("r"); }});
    std::optional<kit::Error> none;
    // The response still has the address /list?page=3, so it goes through the new callback: two
    // "r" in place of the counts 1 and 2.
    EXPECT_TRUE(serializer->responseObject(made, bytes(body), none)["data"].isEqual(
        kit::Value(kit::Array{kit::Value("r"), kit::Value("r")})));
}

TEST(ResponseSerializerTest, ResponseFieldsReadFromHeaders) {
    HTTPURLResponse made = response(200, "text/html; Charset=\"GBK\"; q=1");
    EXPECT_EQ(made.mimeType(), "text/html");
    EXPECT_EQ(made.expectedContentLength(), -1);
    // A lower-case name and spaces around the number do no harm. -1 stands for a length that is
    // missing or not a number: "4x" isn't read as 4.
    made.headers.set("content-length", " 42 ");
    EXPECT_EQ(made.expectedContentLength(), 42);
    made.headers.set("Content-Length", "4x");
    EXPECT_EQ(made.expectedContentLength(), -1);
    EXPECT_EQ(made.headers.count(), 2u);
}

// The app shows these descriptions to the person as they are ("%@" in a toast), in its Chinese:
// not one English word, whatever the failure.
TEST(ResponseSerializerTest, FailureDescriptionsAreInChinese) {
    // UTF-8 bytes of Chinese text are negative where char is signed, and isalpha is undefined for
    // such values, hence the cast. Digits and punctuation don't count as letters, so a status such
    // as (404) may appear.
    auto latin = [](const std::string& text) {
        return std::any_of(text.begin(), text.end(),
                           [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
    };
    namespace code = kit::net::URLError;
    for (long c : {code::Unknown, code::Cancelled, code::BadURL, code::TimedOut, code::UnsupportedURL,
                   code::CannotFindHost, code::CannotConnectToHost, code::NetworkConnectionLost,
                   code::HTTPTooManyRedirects, code::NotConnectedToInternet, code::BadServerResponse,
                   code::CannotDecodeRawData, code::CannotDecodeContentData, code::CannotParseResponse,
                   code::DataLengthExceedsMaximum, code::SecureConnectionFailed,
                   code::ServerCertificateUntrusted, code::CannotCreateFile, code::CannotWriteToFile}) {
        // The address holds Latin letters itself, so a description that quoted it would fail too.
        const std::string text = kit::net::makeURLError(c, "http://127.0.0.1/x").localizedDescription();
        EXPECT_FALSE(text.empty()) << c;
        EXPECT_FALSE(latin(text)) << c << ": " << text;
    }
    EXPECT_EQ(kit::net::makeURLError(code::CannotConnectToHost, "").localizedDescription(),
              "未能连接到服务器。");

    auto serializer = kit::create<JSONResponseSerializer>();
    // The first three rows fail by status (302 lies above 299), the fourth by its type and the
    // last in reading the JSON, so the wording of each stage is looked at.
    for (const auto& [status, type, body] :
         std::vector<std::tuple<long, std::string, std::string>>{{404, "application/json", "{}"},
                                                                 {503, "application/json", "{}"},
                                                                 {302, "application/json", "{}"},
                                                                 {200, "text/html", "<p>"},
                                                                 {200, "application/json", "{not json"}}) {
        SCOPED_TRACE(std::to_string(status) + " " + type);
        std::optional<kit::Error> error;
        serializer->responseObject(response(status, type), bytes(body), error);
        ASSERT_TRUE(error);
        EXPECT_FALSE(latin(error->localizedDescription())) << error->localizedDescription();
    }
    std::optional<kit::Error> missing;
    serializer->responseObject(response(404, "application/json"), bytes("{}"), missing);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->localizedDescription(), "请求失败：未找到 (404)");
}

} // namespace
