// An address's parts, and whether it is the operator's, read as the browser engine reads the
// address (the URL standard): in http and https a backslash is a "/", so the authority ends there
// whatever "@" follows it; tabs and line breaks are dropped wherever they stand. An operator's
// address reads so both as written and once escaped as the app opens it.

#include "kit/foundation/Settings.h"
#include "kit/testing/Fixture.h"
#include "web/WebAddress.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace pellak;

namespace {

class WebAddressTest : public kit::testing::Test {
protected:
    void SetUp() override {
        kit::testing::Test::SetUp();
        kit::Settings::override("WebServer", kit::Value("http://127.0.0.1:8089/"));
        kit::Settings::override("RestServer", kit::Value("http://rest.own.example/pellak/"));
    }
    void TearDown() override {
        kit::Settings::reset();
        kit::testing::Test::TearDown();
    }
};

TEST_F(WebAddressTest, PartsAsTheEngineReadsThem) {
    struct Case {
        std::string address;
        // scheme, host, port, path, query, fragment; all empty with none: no address
        const char* parts[6];
        bool parsed = true;
    };
    const Case cases[] = {
        // The backslash ends the authority: the host is the one before it.
        {"http://evil.example\\@127.0.0.1:8089/x",
         {"http", "evil.example", "", "/@127.0.0.1:8089/x", "", ""}},
        {"https://evil.example\\@rest.own.example/",
         {"https", "evil.example", "", "/@rest.own.example/", "", ""}},
        {"http://rest.own.example\\@evil.example/",
         {"http", "rest.own.example", "", "/@evil.example/", "", ""}},
        {"HTTP://Evil.Example\\@127.0.0.1:8089/x",
         {"http", "evil.example", "", "/@127.0.0.1:8089/x", "", ""}},
        {"http://evil.example:81\\@127.0.0.1:8089",
         {"http", "evil.example", "81", "/@127.0.0.1:8089", "", ""}},
        {"http://h\\a\\b?q\\r#f\\g", {"http", "h", "", "/a/b", "q\\r", "f\\g"}},
        // Its neighbours: the user's part ends at the last "@" before the path, the query or the
        // fragment.
        {"http://user:pw@rest.own.example:83/a?b#c", {"http", "rest.own.example", "83", "/a", "b", "c"}},
        {"http://a@b@host.example/x", {"http", "host.example", "", "/x", "", ""}},
        {"http://evil.example/@127.0.0.1:8089/", {"http", "evil.example", "", "/@127.0.0.1:8089/", "", ""}},
        {"http://evil.example?@127.0.0.1:8089/", {"http", "evil.example", "", "", "@127.0.0.1:8089/", ""}},
        {"http://evil.example#@127.0.0.1:8089/", {"http", "evil.example", "", "", "", "@127.0.0.1:8089/"}},
        {"http://[::1]:83/a", {"http", "::1", "83", "/a", "", ""}},
        {"http://host.example", {"http", "host.example", "", "", "", ""}},
        // Slashes and backslashes after a special scheme, however many, or none.
        {"http:\\\\host.example\\a", {"http", "host.example", "", "/a", "", ""}},
        {"http:/\\host.example/a", {"http", "host.example", "", "/a", "", ""}},
        {"http:///host.example/a", {"http", "host.example", "", "/a", "", ""}},
        {"https:host.example/a", {"https", "host.example", "", "/a", "", ""}},
        // Tabs and line breaks are dropped anywhere, controls and spaces around the address.
        {"http://host.exa\tmple/a\nb", {"http", "host.example", "", "/ab", "", ""}},
        {"ht\r\ntp://host.example/", {"http", "host.example", "", "/", "", ""}},
        {" \t\x01http://host.example/a \n", {"http", "host.example", "", "/a", "", ""}},
        {"http://host.example/a b", {"http", "host.example", "", "/a b", "", ""}},
        // A file's path: a backslash is a "/" there too.
        {"file:///pkg/a\\..\\b", {"file", "", "", "/pkg/a/../b", "", ""}},
        {"file:\\\\\\pkg\\x", {"file", "", "", "/pkg/x", "", ""}},
        {"file:/pkg/x", {"file", "", "", "/pkg/x", "", ""}},
        // Other schemes take a backslash as any other character.
        {"foo://a\\b@host.example/x\\y", {"foo", "host.example", "", "/x\\y", "", ""}},
        {"foo:\\\\host.example", {"foo", "", "", "\\\\host.example", "", ""}},
        {"mailto:a@b.example", {"mailto", "", "", "a@b.example", "", ""}},
        // No address.
        {"https//host.example/x", {}, false},
        {"host.example/x", {}, false},
        {"", {}, false},
        {" \t", {}, false},
        {"1http://host.example/", {}, false},
        {std::string("http://host.example\0.evil/", 26), {}, false},
    };
    for (const auto& c : cases) {
        const auto parts = WebAddress::parse(c.address);
        ASSERT_EQ(parts.has_value(), c.parsed) << c.address;
        if (!parts) {
            continue;
        }
        EXPECT_EQ(parts->scheme, c.parts[0]) << c.address;
        EXPECT_EQ(parts->host, c.parts[1]) << c.address;
        EXPECT_EQ(parts->port, c.parts[2]) << c.address;
        EXPECT_EQ(parts->path, c.parts[3]) << c.address;
        EXPECT_EQ(parts->query, c.parts[4]) << c.address;
        EXPECT_EQ(parts->fragment, c.parts[5]) << c.address;
    }
}

TEST_F(WebAddressTest, AnOperatorsAddressIsTheOneTheEngineGoesTo) {
    struct Case {
        std::string address;
        bool own;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8089/x", true},
        {"http://evil.example@127.0.0.1:8089/x", true},
        // The engine goes to evil.example: the operator's token must not go with it.
        {"http://evil.example\\@127.0.0.1:8089/x", false},
        {"HTTP://EVIL.EXAMPLE\\@127.0.0.1:8089/x", false},
        {"http://evil.example\\@rest.own.example/x", false},
        {"https://evil.example\\\\@rest.own.example/x", false},
        {"http://evil.example:8089\\@127.0.0.1:8089/x", false},
        {"http://evil.example/\\@127.0.0.1:8089/x", false},
        {"http://evil.example#\\@127.0.0.1:8089/x", false},
        {"http://evil.example?\\@127.0.0.1:8089/x", false},
        {"http://evil.example\t\\@127.0.0.1:8089/x", false},
        {"http://evil.example\n\\@127.0.0.1:8089/x", false},
        // The engine goes to the operator's server as written, elsewhere or nowhere once the address
        // is escaped as the app opens it (the backslash "%5C", the tab "%09"): not the operator's.
        {"http://rest.own.example\\@evil.example/x", false},
        {"http://127.0.0.1:8089\\@evil.example/x", false},
        {"http://127.0.0.1:8089\\x@evil.example/x", false},
        {"http://127.0.0.1:8089\t\\@evil.example/x", false},
        {"http://127.0.0.1:8089\\x", false},
        {"http:\\\\127.0.0.1:8089\\x", false},
        {"http://rest.own.exa\tmple/x", false},
        {" http://rest.own.example/x\n", false},
        {"http://127.0.0.1:80\r\n89/x", false},
        // Escaped already, or its backslash past the host: the operator's both ways.
        {"http://evil.example%5C@127.0.0.1:8089/x", true},
        {"http://127.0.0.1:8089/a\\b@evil.example", true},
        {"http://127.0.0.1:8089/x?a=\\@evil.example#\\@evil.example", true},
        {"http:127.0.0.1:8089/x", true},
        {"http://127.0.0.1:8089%5C@evil.example/x", false},
        // Another port (the settings name other ports of this host), another host.
        {"http://127.0.0.1:8090/x", false},
        {"http://127.0.0.1:8089.evil.example/x", false},
        {"ftp://127.0.0.1:8089/x", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WebAddress::isOperatorAddress(c.address), c.own) << c.address;
    }
}

} // namespace
