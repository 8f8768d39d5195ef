// Checking responses without a network: status codes and content types.

#include "kit/net/ResponseSerializer.h"
#include "kit/net/URLError.h"

#include <gtest/gtest.h>

namespace {

using kit::net::HTTPURLResponse;
using kit::net::JSONResponseSerializer;

HTTPURLResponse response(long status, const std::string& contentType) {
    HTTPURLResponse made;
    made.url = "http://127.0.0.1/x";
    made.statusCode = status;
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
    serializer->setAcceptableContentTypes(std::set<std::string>{"text/plain"});
    serializer->setAcceptableStatusCodes({200, 500});
    std::optional<kit::Error> error;
    EXPECT_EQ(serializer->responseObject(response(500, "text/plain"), bytes("[1]"), error).count(), 1u);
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

TEST(ResponseSerializerTest, ResponseFieldsReadFromHeaders) {
    HTTPURLResponse made = response(200, "text/html; Charset=\"GBK\"; q=1");
    EXPECT_EQ(made.mimeType(), "text/html");
    EXPECT_EQ(made.textEncodingName(), "gbk");
    EXPECT_EQ(made.expectedContentLength(), -1);
    made.headers.set("content-length", " 42 ");
    EXPECT_EQ(made.expectedContentLength(), 42);
    made.headers.set("Content-Length", "4x");
    EXPECT_EQ(made.expectedContentLength(), -1);
    EXPECT_EQ(made.headers.count(), 2u);
}

} // namespace
