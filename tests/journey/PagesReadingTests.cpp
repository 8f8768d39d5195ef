// How the journeys and the walk read a page's document: the attributes, elements and text they
// find by hand must be those a person's browser would take from the same markup, or a walk taps
// what no one sees.

#include "Pages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pellak::testing {
namespace {

TEST(PagesReading, AnAttributeIsTheFirstOfItsWholeNameWithAQuotedValue) {
    using namespace std::string_literals;
    struct Case {
        std::string tag;
        const char* name;
        std::optional<std::string> value;
    };
    const Case cases[] = {
        {R"( href="/a" class="b")", "href", "/a"},
        {R"( class='x' href='/a?b=1&amp;c=2')", "href", "/a?b=1&c=2"},
        // Another attribute ending in the name, or the name inside a value, is not it.
        {R"( data-href="/no" href="/yes")", "href", "/yes"},
        {R"( title="href=/no" href="/yes")", "href", "/yes"},
        // Unquoted or unclosed values are passed over.
        {R"( href=/a)", "href", std::nullopt},
        {R"( href="/a)", "href", std::nullopt},
        {"", "href", std::nullopt},
        {"href=\"/a\"", "href", std::nullopt},
        {" href=\"\"", "href", ""},
        {"\nhref=\"/a\"", "href", "/a"},
        // A NUL byte inside a value stays in it.
        {" href=\"/a\0b\""s, "href", "/a\0b"s},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(page::attribute(c.tag, c.name), c.value) << c.tag;
    }
}

TEST(PagesReading, ElementsRunFromTheirOpeningTagToTheFirstClosingOne) {
    const std::string html = R"(<abbr>x</abbr><a href="/1">one</a>)"
                             R"(<a
 href="/2"><b>two</b></a><a href="/3">no end)";
    const auto found = page::elements(html, "a");
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].attributes, R"( href="/1")");
    EXPECT_EQ(found[0].inner, "one");
    EXPECT_EQ(found[1].attributes, "\n href=\"/2\"");
    EXPECT_EQ(found[1].inner, "<b>two</b>");
    // Without a '>' or a closing tag, nothing; one inside another ends at the first closing tag.
    EXPECT_TRUE(page::elements("<form action=x", "form").empty());
    EXPECT_TRUE(page::elements("<form>", "form").empty());
    const auto nested = page::elements("<b>1<b>2</b>3</b>", "b");
    ASSERT_EQ(nested.size(), 1u);
    EXPECT_EQ(nested[0].inner, "1<b>2");
}

TEST(PagesReading, TextDropsTagsReadsReferencesAndSqueezesSpaces) {
    const struct {
        const char* html;
        const char* text;
    } cases[] = {
        {"<p> 报名 </p>\n<p>\t活动&amp;社团 </p>", "报名 活动&社团"},
        {"a<br>b", "a b"},
        {"1 < 2", "1 < 2"},
        {"&lt;b&gt;", "<b>"},
        {"   ", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(page::textOf(c.html), c.text) << c.html;
    }
}

} // namespace
} // namespace pellak::testing
