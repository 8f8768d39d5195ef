/*
 * Checks that HTTP::urlAction joins a base address and an action with exactly one slash, or
 * returns nullopt if the base is unusable.
 */
#include "CoreLib/String+HTTP.h"

#include <gtest/gtest.h>

namespace {

using namespace pellak;

TEST(StringHTTPTest, UrlActionAppendsOnePathComponent) {
    struct Case {
        const char* base;
        const char* action;
        std::optional<std::string> expected;
    };
    // The action goes in before an existing query. Its slashes remain separators, but a question
    // mark in it becomes %3F so that it cannot start a query. A malformed escape or a host outside
    // ASCII in the base gives nullopt.
    const Case cases[] = {
        {"http://example.com/pellak", "login", "http://example.com/pellak/login"},
        {"http://example.com/pellak/", "login", "http://example.com/pellak/login"},
        {"http://example.com/pellak/", "/login", "http://example.com/pellak/login"},
        {"http://example.com", "login", "http://example.com/login"},
        {"http://example.com/pellak", "rest/user/bindAlias", "http://example.com/pellak/rest/user/bindAlias"},
        {"http://example.com/api?v=2", "do", "http://example.com/api/do?v=2"},
        {"http://example.com/api", "a b?c", "http://example.com/api/a%20b%3Fc"},
        {"http://example.com/api", "学生", "http://example.com/api/%E5%AD%A6%E7%94%9F"},
        {"not a url", "x", std::nullopt},
        {"http://example.com/%zz", "x", std::nullopt},
        {"http://例子.com", "x", std::nullopt},
        {"", "x", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HTTP::urlAction(c.base, c.action), c.expected) << c.base << " + " << c.action;
    }
}

} // namespace
