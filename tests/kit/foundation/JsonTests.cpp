// The JSON reader and writer against hostile and conformance input: nesting depth, NUL bytes,
// what RFC 8259 allows and forbids, text that is not UTF-8, numbers out of range.

#include "kit/foundation/AddressSanitizer.h"
#include "kit/foundation/Json.h"
#include "kit/foundation/Value.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#ifdef PELLAK_ASAN
#include <pthread.h>
#include <sanitizer/allocator_interface.h>
#endif

using kit::Array;
using kit::Dictionary;
using kit::Value;

namespace {

// Depth 3 gives [[[]]]: the innermost array is empty, so the text holds exactly depth containers
// and no other value.
std::string nestedArrays(int depth) {
    return std::string(static_cast<std::size_t>(depth), '[') +
           std::string(static_cast<std::size_t>(depth), ']');
}

// Depth 2 gives {"k":{"k":1}}. The number in the middle is not a container, so it adds nothing to
// the nesting.
std::string nestedObjects(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) {
        text += "{\"k\":";
    }
    text += "1";
    return text + std::string(static_cast<std::size_t>(depth), '}');
}

// A value nested depth arrays deep, built in code.
Value deepArray(int depth) {
    // The empty array is already one level, so the loop adds depth - 1 more. Wrapping from the
    // inside out in a loop keeps the call stack flat, which the depth of 200000 used below needs.
    Array inner;
    for (int i = 1; i < depth; ++i) {
        inner = Array{Value(inner)};
    }
    return inner;
}

} // namespace

TEST(JsonDepth, ReadsUpToTheLimitAndRefusesDeeperAtEveryEntry) {
    const int limit = kit::json::kMaxDepth;
    // The number is pinned on its own, so a change of kMaxDepth shows up here even though the
    // other cases follow the constant.
    EXPECT_EQ(limit, 512);
    EXPECT_TRUE(kit::json::parse(nestedArrays(limit)).isArray());
    EXPECT_TRUE(kit::json::parse(nestedObjects(limit)).isDictionary());
    EXPECT_TRUE(kit::json::parseDroppingNulls(nestedObjects(limit)).isDictionary());
    // One level past the limit checks the edge itself. The 200000 brackets check that the depth is
    // counted on the way down, since a reader that recursed first would run out of stack before it
    // could refuse.
    for (const std::string& deep :
         {nestedArrays(limit + 1), nestedObjects(limit + 1), nestedArrays(200000)}) {
        EXPECT_TRUE(kit::json::parse(deep).isNone());
        EXPECT_TRUE(kit::json::parseDroppingNulls(deep).isNone());
        EXPECT_TRUE(kit::json::parse(kit::Data(deep.begin(), deep.end())).isNone());
    }
    // Depth counts containers, not values: a long flat list is fine.
    std::string wide = "[0";
    for (int i = 1; i < 50000; ++i) {
        wide += ",0";
    }
    wide += "]";
    // The first 0 and the 49999 added by the loop make 50000 values at a depth of one.
    EXPECT_EQ(kit::json::parse(wide).count(), 50000u);
}

TEST(JsonDepth, DeepValuesBuiltInCodeAreReleasedDescribedAndRefusedByTheWriter) {
    {
        Value deep = deepArray(200000);
        // The writer keeps the same depth limit as the reader and answers nothing for a deeper
        // tree, whether the deep value is the root or sits inside a dictionary.
        EXPECT_FALSE(kit::json::write(deep));
        Dictionary holder{{"deep", deep}};
        EXPECT_FALSE(kit::json::write(holder));
        const std::string text = deep.description();
        // Each of the 199999 outer arrays adds four characters and the innermost adds three:
        // 799996 + 3 = 799999, which is 200000 * 4 - 1. The text therefore has no indentation that
        // grows with depth; such indentation would make it quadratic in size.
        EXPECT_EQ(text.size(), 200000u * 4 - 1); // "[\n" ... "\n]" around the innermost "[\n]"
    }                                            // released here without running out of stack

    // Exactly 512 levels are written, and what is written reads back equal, so whatever the writer
    // accepts at its limit the reader accepts too.
    Value atLimit = deepArray(kit::json::kMaxDepth);
    auto text = kit::json::write(atLimit);
    ASSERT_TRUE(text);
    EXPECT_TRUE(kit::json::parse(*text).isEqual(atLimit));
    // One more array around the same value makes 513 levels, the first depth that is refused.
    EXPECT_FALSE(kit::json::write(Array{atLimit}));

    // A deep chain of dictionaries goes the same way.
    Dictionary chain;
    // Each turn puts the chain so far under one key of a new dictionary. The end of the scope then
    // has 200000 nested dictionaries to release, which one nested destructor call per level would
    // not survive.
    for (int i = 0; i < 200000; ++i) {
        chain = Dictionary{{"next", Value(chain)}};
    }
}

TEST(JsonNul, ANulByteAnywhereIsAnError) {
    using namespace std::string_literals;
    // The s suffix keeps the whole literal with its NUL bytes; built from a plain pointer, each
    // string would stop at the first one and "123\0" would be the valid text 123. The NUL stands
    // after a complete value, between two texts, among spaces, inside a string and on its own, so
    // a reader that took it for the end of the text would accept some of these.
    for (const std::string& text : {"123\0"s, "{\"a\":1}\0{\"b\":"s, "{\"error\":0}\0{\"not json"s, "\0"s,
                                    "[1,\0 2]"s, "\"a\0b\""s, " \0"s}) {
        SCOPED_TRACE(::testing::PrintToString(text));
        EXPECT_TRUE(kit::json::parse(text).isNone());
        EXPECT_TRUE(kit::json::parseDroppingNulls(text).isNone());
        EXPECT_TRUE(kit::json::parse(kit::Data(text.begin(), text.end())).isNone());
    }
    // An escaped NUL is a character like any other, and the writer escapes it again.
    Value escaped = kit::json::parse(R"(["a\u0000b"])");
    ASSERT_TRUE(escaped.isArray());
    // The length 3 is given because the pointer constructor would end the expected string after
    // the a.
    EXPECT_EQ(*escaped.at(0).text(), std::string("a\0b", 3));
    EXPECT_EQ(*kit::json::write(escaped), R"(["a\u0000b"])");
}

TEST(JsonConformance, AcceptsEveryValidText) {
    struct Case {
        const char* text;
        const char* written; // the compact form it writes back
    };
    const Case cases[] = {
        {"[]", "[]"},
        {"{}", "{}"},
        {" \t\r\n[ 1 , 2 ] \n", "[1,2]"},
        {R"({"a":[{"b":null}],"c":{}})", R"({"a":[{"b":null}],"c":{}})"},
        {"-0", "0"},
        {"0.5", "0.5"},
        {"1E+2", "100"},
        {"1e-2", "0.01"},
        {"-1.5e10", "-1.5e+10"},
        {"123", "123"},
        {"true", "true"},
        {"false", "false"},
        {"null", "null"},
        {R"("\u00e9\ud83d\ude00")", "\"é😀\""},
        {R"("\"\\\/\b\f\n\r\t")", R"("\"\\/\b\f\n\r\t")"},
        {"\"é😀\x7f\"", "\"é😀\x7f\""},
        {R"({"a":1,"a":2})", R"({"a":2})"},
        {"1e-400", "0"},
        {"[1e-400]", "[0]"},
        {"9223372036854775807", "9223372036854775807"},
        {"-9223372036854775808", "-9223372036854775808"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Value v = kit::json::parse(c.text);
        // The text null passes here as well: it reads as a Null value, which is not the None that
        // stands for a refused text.
        ASSERT_FALSE(v.isNone());
        auto written = kit::json::write(v);
        // A refused write holds no text, so the test stops here before the result is dereferenced.
        ASSERT_TRUE(written);
        EXPECT_EQ(*written, c.written);
    }
}

TEST(JsonConformance, RefusesWhatTheGrammarForbids) {
    // Most of these break the grammar: stray commas, missing quotes, leading zeros, comments, a
    // form feed as space, raw control characters in strings, texts cut off. The rest fail for
    // other reasons. \xff cannot occur in UTF-8, \xc0\xaf is an overlong slash, \xed\xa0\x80
    // encodes a surrogate and \xe6\x96 lacks its last byte. 1e400 is well formed but too large for
    // a double, and is refused where 1e-400 is read as zero.
    for (const char* text : {"",
                             " ",
                             "[1,]",
                             "[,1]",
                             "{\"a\":1,}",
                             "{a:1}",
                             "{'a':1}",
                             "['a']",
                             "[01]",
                             "[1.]",
                             "[.5]",
                             "[+1]",
                             "[1e]",
                             "[-]",
                             "[0x10]",
                             "[Infinity]",
                             "[NaN]",
                             "[-Infinity]",
                             "\"\\x\"",
                             "\"\\u12\"",
                             "\"\\u12G4\"",
                             "\"a\tb\"",
                             "\"a\nb\"",
                             "\"abc",
                             "[1 2]",
                             "[1]]",
                             "{\"a\" 1}",
                             "{\"a\":1 \"b\":2}",
                             "[true false]",
                             "tru",
                             "nul",
                             "TRUE",
                             "[1] x",
                             "// c\n1",
                             "/* c */ 1",
                             "\"\xff\"",
                             "\"\xc0\xaf\"",
                             "\"\xed\xa0\x80\"",
                             "\"\xe6\x96\"",
                             "[1,2",
                             "{\"a\":",
                             "{\"a\"",
                             "[\"a\",",
                             "\xff",
                             "{1:2}",
                             "[\"\\\"]",
                             "[1e400]",
                             "-",
                             "--1",
                             "1.0e+",
                             "[\x0c]"}) {
        SCOPED_TRACE(::testing::PrintToString(std::string(text)));
        EXPECT_TRUE(kit::json::parse(text).isNone());
    }
}

TEST(JsonWriter, AnswersNothingForTextThatIsNotUtf8) {
    // The six kinds of broken UTF-8 are a byte that cannot occur, a continuation byte with no
    // lead, an overlong form, an encoded surrogate, a sequence cut short and a code point above
    // U+10FFFF.
    for (const char* bad : {"\xff", "a\x80", "\xc0\xaf", "\xed\xa0\x80", "\xe6\x96", "\xf4\x90\x80\x80"}) {
        SCOPED_TRACE(::testing::PrintToString(std::string(bad)));
        // One bad string makes the whole write answer nothing, be it a value, a key, an array
        // element or the root. No replacement character is put in and no partial text comes back.
        EXPECT_FALSE(kit::json::write(Dictionary{{"t", bad}}));
        EXPECT_FALSE(kit::json::write(Dictionary{{bad, 1}}));
        EXPECT_FALSE(kit::json::write(Array{"ok", bad}, true));
        EXPECT_FALSE(kit::json::write(Value(bad)));
    }
    auto text = kit::json::write(Dictionary{{"名", "文字😀"}});
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "{\"名\":\"文字😀\"}");
}

// Telling two values apart without writing them: alike only when the texts are the same.
TEST(JsonWriter, ValuesWriteAlikeOnlyWhenTheirTextsAreTheSame) {
    struct Case {
        const char* a;
        const char* b;
        bool alike;
    };
    // The comparison is strict. Keys in another order differ, since they would be written in
    // another order. The integer 1 differs from the real 1.0 and from true, and 0.0 differs from
    // -0.0. An extra null entry counts as well.
    const Case cases[] = {
        {R"({"a":1,"b":[true,null,"x",2.5,{"c":[]}]})", R"({"a":1,"b":[true,null,"x",2.5,{"c":[]}]})", true},
        {R"({"a":1,"b":2})", R"({"b":2,"a":1})", false},
        {R"({"a":1})", R"({"a":1.0})", false},
        {R"({"a":true})", R"({"a":1})", false},
        {"[0.0]", "[-0.0]", false},
        {R"({"a":"x"})", R"({"a":"y"})", false},
        {R"({"a":"x"})", R"({"a":"x","b":null})", false},
        {"[1,[2,[3]]]", "[1,[2,[4]]]", false},
        {"[1,2]", "[1,2,3]", false},
        {"[]", "{}", false},
        {"null", "null", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        const Value a = kit::json::parse(c.a);
        const Value b = kit::json::parse(c.b);
        ASSERT_FALSE(a.isNone());
        ASSERT_FALSE(b.isNone());
        // Asked both ways round, so that an array or dictionary which is the beginning of the
        // longer one is told apart whichever side it stands on.
        EXPECT_EQ(kit::json::writesAlike(a, b), c.alike);
        EXPECT_EQ(kit::json::writesAlike(b, a), c.alike);
        // Only one direction is checked: an answer of true must mean equal texts. An answer of
        // false makes no promise that the texts would differ.
        if (c.alike) {
            EXPECT_EQ(kit::json::write(a), kit::json::write(b));
        }
    }
    // Nothing JSON cannot express, nor anything nested past the writer's depth.
    EXPECT_FALSE(kit::json::writesAlike(Value(), Value()));
    // A date has no JSON form, so two arrays that each hold one are not alike, just as two empty
    // values are not.
    EXPECT_FALSE(kit::json::writesAlike(Array{Value(kit::Date())}, Array{Value(kit::Date())}));
    const Value deep = deepArray(kit::json::kMaxDepth + 1);
    // Even a value compared with itself gets false at 513 levels, because the writer would refuse
    // it.
    EXPECT_FALSE(kit::json::writesAlike(deep, deep));
    const Value deepest = deepArray(kit::json::kMaxDepth);
    // The second tree is built separately, so at the limit the answer comes from comparing
    // contents and not from both sides being one object.
    EXPECT_TRUE(kit::json::writesAlike(deepest, deepArray(kit::json::kMaxDepth)));
}

TEST(JsonNumbers, UnderflowReadsAsZeroAndOverflowAsInfinity) {
    struct Case {
        const char* text;
        double expected;
    };
    // These strings go through Value::doubleValue and not through the JSON reader, so leading
    // spaces and trailing letters are allowed and overflow gives infinity instead of a refusal.
    // The power that counts is that of the whole number: 1234.5e-330 is 1.2345e-327, below the
    // smallest subnormal, and 0.01e311 is 1e309, above the largest double.
    const Case cases[] = {
        {"1e-400", 0.0},        {"-1e-400", -0.0},
        {"0.000001e-400", 0.0}, {"1234.5e-330", 0.0},
        {"1e400", HUGE_VAL},    {"-1e400", -HUGE_VAL},
        {"0.01e311", HUGE_VAL}, {"12e-1", 1.2},
        {" 1e-400abc", 0.0},    {"1e-99999999999999999999", 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const double d = Value(c.text).doubleValue();
        EXPECT_EQ(d, c.expected);
        // -0.0 == 0.0 holds, so the comparison above cannot see a lost sign; signbit can.
        EXPECT_EQ(std::signbit(d), std::signbit(c.expected));
    }
    // The smallest normal double is about 2.2e-308. A conversion that flushed everything below
    // that to zero would fail here.
    EXPECT_GT(Value("1e-320").doubleValue(), 0.0); // subnormal, still representable
    EXPECT_LT(Value("1e-320").doubleValue(), 1e-300);
    // What reads as zero can be written again.
    EXPECT_EQ(*kit::json::write(Array{Value("1e-400").doubleValue()}), "[0]");
}

TEST(JsonReader, LargeDictionariesKeepOrderAndFindEveryKey) {
    // The text has 101 entries but 100 distinct keys, from k0 to k99, with k7 named again at the
    // end.
    std::string text = "{";
    for (int i = 0; i < 100; ++i) {
        text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
    }
    text += ",\"k7\":700}"; // a repeated key keeps its first place and takes the last value
    Value v = kit::json::parse(text);
    ASSERT_EQ(v.count(), 100u);
    auto keys = v.dictionary()->keys();
    for (int i = 0; i < 100; ++i) {
        // keys() follows the order in which keys first appeared, so k7 must still stand at index 7
        // after its value was replaced.
        EXPECT_EQ(keys[static_cast<std::size_t>(i)], "k" + std::to_string(i));
        EXPECT_EQ(v["k" + std::to_string(i)].intValue(), i == 7 ? 700 : i);
    }
    EXPECT_EQ(v.find("k99")->intValue(), 99);
    // find answers a pointer, and a null one for a key that is not there.
    EXPECT_EQ(v.find("k100"), nullptr);
    // With nulls dropped, a later null for a key is skipped as if it were not in the text, so the
    // earlier 1 stays.
    EXPECT_TRUE(kit::json::parseDroppingNulls(R"({"a":1,"a":null})")["a"].isEqual(Value(1)));
}

// The keys of one text are made once and shared by every dictionary that names them; past the
// keys kept for sharing, a text of many distinct keys still reads whole and right.
TEST(JsonReader, KeysAreSharedAcrossTheTextAndReadRightPastTheShared) {
    // The key list includes an empty name and one beyond ASCII, so both must go through the
    // sharing too.
    const Value list = kit::json::parse(R"([{"id":1,"名称":"a","":0},{"id":2,"名称":"b","":1}])");
    ASSERT_EQ(list.count(), 2u);
    const auto& first = list.at(0).dictionary()->entries();
    const auto& second = list.at(1).dictionary()->entries();
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(first[i].first, second[i].first);
        // Equal text would also hold for two separate copies. Equal addresses show that both
        // dictionaries refer to one and the same string.
        EXPECT_EQ(&first[i].first.str(), &second[i].first.str());
    }
    EXPECT_EQ(list.at(1)["名称"].textOr(), "b");
    EXPECT_EQ(list.at(1)[""].intValue(), 1);

    // Escaped NULs are a key's own bytes; a key that differs only after one is another key.
    const Value nul = kit::json::parse(R"({"a\u0000b":1,"a":2,"a\u0000c":3})");
    ASSERT_EQ(nul.count(), 3u);
    // The explicit length matters: a view made from the bare literal would end at the NUL and look
    // up "a", which is another key of this dictionary with the value 2.
    EXPECT_EQ(nul[std::string_view("a\0b", 3)].intValue(), 1);
    EXPECT_EQ(nul[std::string_view("a\0c", 3)].intValue(), 3);
    EXPECT_EQ(nul["a"].intValue(), 2);

    std::string text = "[";
    // Keep this even. Item i names key i and key kKeys - 1 - i, and with an odd count the middle
    // item would name one key twice, leaving it a single entry where the check below reads
    // keys()[1].
    constexpr int kKeys = 10000;
    // Item 0 is {"key0":0,"key9999":0} and item 9999 is {"key9999":9999,"key0":0}, so each key
    // occurs in two items that may lie far apart in the text.
    for (int i = 0; i < kKeys; ++i) {
        text += (i ? ",{\"key" : "{\"key") + std::to_string(i) + "\":" + std::to_string(i) + ",\"key" +
                std::to_string(kKeys - 1 - i) + "\":0}";
    }
    text += "]";
    // Declared outside the block so that it outlives the tree it is copied from. Keys that only
    // referred to storage owned by that tree would dangle by the time of the last check.
    Value kept;
    {
        const Value many = kit::json::parse(text);
        ASSERT_EQ(many.count(), static_cast<std::size_t>(kKeys));
        for (int i : {0, 4095, 4096, 4097, kKeys - 1}) {
            const Value item = many.at(static_cast<std::size_t>(i));
            EXPECT_EQ(item["key" + std::to_string(i)].intValue(), i);
            EXPECT_EQ(item.dictionary()->keys()[1], "key" + std::to_string(kKeys - 1 - i));
        }
        // A copy of a part of the tree keeps its keys when the rest of the tree is gone.
        kept = many.at(kKeys - 1).mutableCopy();
    }
    EXPECT_EQ(kept.dictionary()->keys().front(), "key" + std::to_string(kKeys - 1));
}

namespace {

// An array of n bare zeros: the densest text there is, two bytes a value.
std::string zeros(std::size_t n) {
    // zeros(3) gives [0,0,0]; for n of at least 1 the length is 2n + 1 bytes, n digits and n - 1
    // commas between two brackets.
    std::string text = "[";
    text.reserve(2 * n + 2);
    for (std::size_t i = 0; i < n; ++i) {
        text += i ? ",0" : "0";
    }
    return text + "]";
}

// Back-solves the largest n whose zeros(n) stays within the value bound (the array itself counts);
// the memory bound stops such a text sooner.
std::size_t mostZeros() {
    std::size_t n = 0;
    // A text of n + 1 zeros builds n + 2 values, the array included, and is 2(n + 1) + 1 bytes
    // long. The loop goes on while that next text still fits, so it returns the last n that does.
    // It ends only if the bound allows fewer values than one for every two bytes once the text is
    // long enough.
    while (n + 2 <= kit::json::maximumValues(2 * (n + 1) + 1)) { // zeros(n + 1).size()
        ++n;
    }
    return n;
}

} // namespace

TEST(JsonBudget, DenseTextIsBoundedByItsLengthAndRealRepliesAreNot) {
    EXPECT_EQ(kit::json::parse(zeros(60000)).count(), 60000u);
    // One zero more than mostZeros() is the shortest text of this shape that the value bound
    // refuses. It follows maximumValues, so a change of that function moves the case along with
    // it.
    EXPECT_TRUE(kit::json::parse(zeros(mostZeros() + 1)).isNone());
    EXPECT_TRUE(kit::json::parse(zeros(300000)).isNone());

    // Records the way servers send them: named fields, a few hundred thousand values in all.
    std::string reply = R"({"error":0,"data":[)";
    // A row is about a hundred bytes and builds nine values, its dictionary and eight fields. The
    // reply therefore holds 20000 * 9 + 3 = 180003 values at some eleven bytes each, against the
    // two bytes a value of the zeros refused above.
    constexpr int kRows = 20000;
    for (int i = 0; i < kRows; ++i) {
        reply += std::string(i ? "," : "") + R"({"id":)" + std::to_string(i) +
                 R"(,"name":"课程","day":1,"begin":2,"end":3,"week":"1-16","room":"A101","teacher":"王"})";
    }
    reply += "]}";
    const Value parsed = kit::json::parse(reply);
    ASSERT_EQ(parsed["data"].count(), static_cast<std::size_t>(kRows));
    EXPECT_EQ((*parsed["data"].array())[static_cast<std::size_t>(kRows - 1)]["id"].intValue(), kRows - 1);
}

namespace {

#ifdef PELLAK_ASAN
// The heap one thread holds beyond what it held when the watch began, and its highest mark,
// read through AddressSanitizer's allocator hooks (installed once, idle unless a watch runs).
std::atomic<bool> jsonHeapWatching{false};
// A plain variable is enough because it is set before the flag is stored with release, and read
// only after the flag was seen set with acquire.
pthread_t jsonHeapThread;
// Only the watched thread changes the two counters, so they need no atomics. The current count is
// signed because freeing a block allocated before the watch began can take it below zero.
long long jsonHeapNow = 0;
long long jsonHeapPeak = 0;

bool jsonHeapWatched() {
    // The flag is tested first, so the thread is compared only while a watch runs. What other
    // threads allocate in the meantime is left out of the figure.
    return jsonHeapWatching.load(std::memory_order_acquire) && pthread_equal(pthread_self(), jsonHeapThread);
}

// Called for every allocation in the process while installed. It touches nothing but the counters;
// a hook that allocated would call itself again.
void jsonHeapOnMalloc(const volatile void*, std::size_t size) {
    if (jsonHeapWatched()) {
        jsonHeapNow += static_cast<long long>(size);
        jsonHeapPeak = std::max(jsonHeapPeak, jsonHeapNow);
    }
}

void jsonHeapOnFree(const volatile void* block) {
    // Freeing a null pointer is legal and gives nothing back, so it is left out before the
    // allocator is asked for a size.
    if (block != nullptr && jsonHeapWatched()) {
        // The hook receives only the address, so the size has to come from the allocator's own
        // record of the block.
        jsonHeapNow -= static_cast<long long>(__sanitizer_get_allocated_size(block));
    }
}

// The highest the heap rose while the block ran.
std::size_t jsonHeapPeakOf(const std::function<void()>& block) {
    // A static initializer runs once, on the first call. Installing the hooks again for each
    // measurement would count every allocation several times.
    [[maybe_unused]] static const int installed =
        __sanitizer_install_malloc_and_free_hooks(jsonHeapOnMalloc, jsonHeapOnFree);
    // The counters and the thread are set before the flag goes up; the other way round, an
    // allocation could be counted and then wiped, or matched against the thread of an earlier
    // watch.
    jsonHeapNow = 0;
    jsonHeapPeak = 0;
    jsonHeapThread = pthread_self();
    jsonHeapWatching.store(true, std::memory_order_release);
    block();
    jsonHeapWatching.store(false, std::memory_order_release);
    // The peak starts at zero and only rises, so the cast to an unsigned type loses nothing.
    return static_cast<std::size_t>(jsonHeapPeak);
}
#endif

// The item repeated, comma-separated, inside open and close, until the text is about length
// bytes long.
std::string repeatedTo(std::size_t length, const std::string& open, const std::string& item,
                       const std::string& close) {
    std::string text = open;
    text.reserve(length + item.size() + close.size() + 1);
    // The comma is not in the sum, but the strict comparison leaves one byte for it, so a text
    // that received an item does not grow past length. With length 8 and the item 0 it stops at
    // [0,0,0], seven bytes, because another pair would make nine.
    while (text.size() + item.size() + close.size() < length) {
        // A text still as long as open has no item yet, so the first one gets no comma.
        if (text.size() > open.size()) {
            text += ',';
        }
        text += item;
    }
    return text + close;
}

// Records of short named fields, the densest shape real replies take.
std::string courseRecords(std::size_t length) {
    std::string text = R"({"error":0,"data":[)";
    // The 120 bytes are room for one more row of about a hundred and for the closing two, so the
    // finished text stays below length.
    for (int i = 0; text.size() + 120 < length; ++i) {
        text += std::string(i ? "," : "") + R"({"id":)" + std::to_string(i) +
                R"(,"name":"课程","day":1,"begin":2,"end":3,"week":"1-16","room":"A101","teacher":"王"})";
    }
    return text + "]}";
}

// One dictionary of many distinct keys, closed with a repeat of its first key when asked.
std::string manyKeys(std::size_t length, bool repeatFirst) {
    std::string text = "{";
    // Forty bytes cover the largest entry and either ending: an index of d digits takes 2d + 7
    // bytes and the longer ending takes ten, which fits for every positive int.
    for (int i = 0; text.size() + 40 < length; ++i) {
        text += std::string(i ? "," : "") + "\"key" + std::to_string(i) + "\":" + std::to_string(i);
    }
    // The repeat comes last, so the reader has to find key0 again when the dictionary is at its
    // largest.
    return text + (repeatFirst ? R"(,"key0":1})" : "}");
}

} // namespace

// Whatever shape a text takes, what reading it holds at its highest stays within
// maximumBytes(its length): the dense shapes are refused early, real replies are read whole.
TEST(JsonBudget, ReadingHoldsNoMoreMemoryThanTheTextsBound) {
#ifndef PELLAK_ASAN
    GTEST_SKIP() << "the heap is read through AddressSanitizer's allocator";
#else
    constexpr std::size_t kLength = 2 << 20;
    struct Case {
        const char* name;
        std::string text;
        std::optional<bool> builds; // nothing: either, as long as the bound holds
    };
    // At two mebibytes, the bare zeros come to 1048575 elements in 2097151 bytes. Shapes marked
    // false must be refused and those marked true read whole. The two left open may go either way,
    // so that the budget can be tuned without touching them.
    const std::vector<Case> cases = {
        {"bare zeros", repeatedTo(kLength, "[", "0", "]"), false},
        {"empty dictionaries", repeatedTo(kLength, "[", "{}", "]"), false},
        {"dictionaries of one key", repeatedTo(kLength, "[", R"({"a":0})", "]"), false},
        // One key past the size from which a dictionary keeps an index.
        {"dictionaries of twenty-five keys",
         repeatedTo(kLength, "[",
                    R"({"a":0,"b":0,"c":0,"d":0,"e":0,"f":0,"g":0,"h":0,"i":0,"j":0,"k":0,"l":0,"m":0,)"
                    R"("n":0,"o":0,"p":0,"q":0,"r":0,"s":0,"t":0,"u":0,"v":0,"w":0,"x":0,"y":0})",
                    "]"),
         std::nullopt},
        {"long keys and texts", repeatedTo(kLength, "[", R"({"abcdefghijklmnop":"abcdefghijklmnop"})", "]"),
         std::nullopt},
        {"one dictionary of many keys", manyKeys(kLength, false), false},
        {"many keys, the first repeated", manyKeys(kLength, true), false},
        {"one long text", "\"" + std::string(kLength, 'x') + "\"", true},
        {"course records", courseRecords(kLength), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared outside the block that is measured, so the tree is still there when the test
        // asks whether the text was read.
        Value parsed;
        const std::size_t peak = jsonHeapPeakOf([&] { parsed = kit::json::parse(c.text); });
        EXPECT_LE(peak, kit::json::maximumBytes(c.text.size()));
        // This asks whether an outcome is expected at all; the dereference below says which one.
        if (c.builds) {
            EXPECT_EQ(!parsed.isNone(), *c.builds);
        }
    }
#endif
}

namespace {

// A reading of the array at the path that notes each element it is handed and answers "#<n>"
// for a dictionary, the element itself for anything else but null, which it leaves out.
struct NotedReading {
    std::vector<Value> seen;
    // The callback keeps a pointer to this object, so the object has to stay in place and outlive
    // every parse that uses the reading.
    kit::json::ElementReading reading(std::vector<std::string> path) {
        return {std::move(path), [this](Value element) {
                    // Noted before anything is decided, so the number in the answer is the
                    // element's place among all that were handed on, not among the dictionaries
                    // alone. That is why the third element below becomes #3 although it is only
                    // the second dictionary.
                    seen.push_back(element);
                    if (element.isNull()) {
                        return Value();
                    }
                    // An empty Value leaves the element out of the list; any other answer takes
                    // the element's place.
                    return element.isDictionary() ? Value("#" + std::to_string(seen.size())) : element;
                }};
    }
};

} // namespace

TEST(JsonElements, HandsTheNamedArraysElementsOnInOrderAndReadsTheRestAsEver) {
    // The path data, list names the first list only. A second one under k and the array tail stand
    // off the path, and must come through untouched.
    const std::string text =
        R"({"result":1,"data":{"list":[{"a":1,"n":null},2,{"b":[3,{"c":"x"}]},null,"t"],"k":{"list":[1]}},"tail":[1]})";
    for (const bool dropNulls : {false, true}) {
        SCOPED_TRACE(dropNulls);
        NotedReading noted;
        const Value read = dropNulls ? kit::json::parseDroppingNulls(text, noted.reading({"data", "list"}))
                                     : kit::json::parse(text, noted.reading({"data", "list"}));
        const Value whole = dropNulls ? kit::json::parseDroppingNulls(text) : kit::json::parse(text);
        // Each element is handed on as the tree a whole reading builds for it.
        const Array elements = *whole["data"]["list"].array();
        ASSERT_EQ(noted.seen.size(), elements.count());
        for (std::size_t i = 0; i < elements.count(); ++i) {
            EXPECT_TRUE(noted.seen[i].isEqual(elements[i])) << i;
        }
        // The null entry n survives a plain reading and is missing from one that drops nulls, so
        // the option must also hold inside the elements handed to the callback.
        EXPECT_EQ(noted.seen[0]["n"].isNone(), dropNulls);
        // The list holds what the reading answered; the rest is what a whole reading gives.
        EXPECT_TRUE(
            read["data"]["list"].isEqual(Value(Array{Value("#1"), Value(2), Value("#3"), Value("t")})));
        // The expected tree is a whole reading with data.list alone exchanged. Comparing complete
        // trees then shows that nothing off the path was changed, lost or moved into the callback.
        Dictionary rest = whole.dictionary()->mutableCopy();
        Dictionary data = whole["data"].dictionary()->mutableCopy();
        data.set("list", read["data"]["list"]);
        rest.set("data", Value(data));
        EXPECT_TRUE(read.isEqual(Value(rest)));
        EXPECT_TRUE(read["data"]["list"].array()->isMutable());
    }
}

TEST(JsonElements, ATextWithoutTheArrayAtItsPathIsReadWhole) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"data"}, R"({"result":1})"},                    // the array missing
        {{"data"}, R"({"data":{"x":[1]}})"},              // a dictionary in its place
        {{"data"}, R"({"data":7})"},                      // a number in its place
        {{"data"}, R"({"data":null})"},                   // null in its place
        {{"data", "list"}, R"({"data":[{"list":[1]}]})"}, // the way through an array
        {{"list"}, R"({"x":{"list":[1,2]}})"},            // the name deeper than its path
        {{"data"}, R"([{"data":[1]}])"},                  // a top-level array
        {{"data"}, R"("data")"},                          // a fragment
        {{}, R"({"data":[1]})"},                          // no path: a top-level array only
    };
    // In each case the path leads to no array, so the callback stays unused and the result equals
    // a reading without one. A path that does not match is not an error.
    for (const auto& [path, text] : cases) {
        SCOPED_TRACE(text);
        NotedReading noted;
        const Value read = kit::json::parse(text, noted.reading(path));
        EXPECT_TRUE(noted.seen.empty());
        EXPECT_TRUE(read.isEqual(kit::json::parse(text)));
    }
    // With no path, the top-level array is the one read element by element.
    NotedReading top;
    EXPECT_TRUE(
        kit::json::parse(R"([{"a":1},2])", top.reading({})).isEqual(Value(Array{Value("#1"), Value(2)})));
    // A repeated key keeps its last list, each read element by element.
    NotedReading twice;
    const Value repeated =
        kit::json::parse(R"({"data":[{"a":1}],"data":[{"b":2},{"c":3}]})", twice.reading({"data"}));
    // The first list hands on one element and the second two. The numbering runs on across them,
    // so the list that is kept starts at #2, and #1 goes with the list that was replaced.
    EXPECT_EQ(twice.seen.size(), 3u);
    EXPECT_TRUE(repeated["data"].isEqual(Value(Array{Value("#2"), Value("#3")})));
}

TEST(JsonElements, HostileTextsFailWholeWhateverWasHandedOn) {
    // The element's own 512 levels would be allowed alone, but it sits inside the data array and
    // the outer dictionary, which makes 514. Depth is thus counted from the start of the text and
    // not from each element.
    std::string deepElement = R"({"data":[{"a":1},)" + nestedArrays(kit::json::kMaxDepth) + "]}";
    std::string deepPath;
    std::vector<std::string> longPath;
    // Builds 512 nested dictionaries and a path that names a at each level. The array at the end
    // of the path would be level 513.
    for (int i = 0; i < kit::json::kMaxDepth; ++i) {
        deepPath += R"({"a":)";
        longPath.emplace_back("a");
    }
    deepPath += "[1]" + std::string(static_cast<std::size_t>(kit::json::kMaxDepth), '}');
    // The 300000 zeros sit in one element, so the budget has to be counted while an element is
    // being read and not only between elements.
    const std::string denseElement = R"({"data":[{"a":1},)" + zeros(300000) + "]}";
    // Nearly all of these begin the list with a sound {"a":1}, which may already have been handed
    // on when the fault is met further along. The callback's effects are not taken back, so what
    // it collects counts only once parse has answered a value. The NUL is joined on as a char,
    // since a raw literal holding one would be cut there on its way into the string.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"cut off inside an element", R"({"data":[{"a":1},{"b":[2,)"},
        {"cut off between elements", R"({"data":[{"a":1},)"},
        {"cut off after the list", R"({"data":[{"a":1}],)"},
        {"a NUL inside an element", std::string(R"({"data":[{"a":1},{"b":")") + '\0' + R"("}]})"},
        {"an element nested too deep", deepElement},
        {"an element of more values than the text may build", denseElement},
        {"a broken element", R"({"data":[{"a":1},{"b" 2}]})"},
        {"a text after the reply", R"({"data":[{"a":1}]} x)"},
    };
    for (const auto& [what, text] : cases) {
        SCOPED_TRACE(what);
        NotedReading noted;
        EXPECT_TRUE(kit::json::parse(text, noted.reading({"data"})).isNone());
    }
    // The array itself nested deeper than the limit: refused before any element is read.
    NotedReading deep;
    EXPECT_TRUE(kit::json::parse(deepPath, deep.reading(longPath)).isNone());
    EXPECT_TRUE(deep.seen.empty());
    // A reading that throws fails the text.
    const kit::json::ElementReading throwing{{"data"},
                                             [](Value) -> Value { throw std::runtime_error("no"); }};
    // The exception stays inside parse and turns into the same None as a malformed text, so
    // callers need not catch anything here.
    EXPECT_TRUE(kit::json::parse(R"({"data":[1]})", throwing).isNone());
}

TEST(JsonElements, AHugeElementIsHandedOnWholeAndEachElementsMemoryIsGivenBack) {
    // Four mebibytes in a single string, to show that an element is handed on in one piece however
    // long it is.
    const std::string longText(4u << 20, 'x');
    NotedReading noted;
    const Value read =
        kit::json::parse(R"({"data":[{"t":")" + longText + R"("},{"t":"y"}]})", noted.reading({"data"}));
    ASSERT_EQ(noted.seen.size(), 2u);
    EXPECT_EQ(noted.seen[0]["t"].text()->size(), longText.size());
    EXPECT_EQ(read["data"].count(), 2u);

#ifdef PELLAK_ASAN
    // What a list's reading holds at its highest: the elements' trees go as they are handed on.
    const std::string records = courseRecords(2 << 20);
    std::size_t handed = 0;
    // The callback answers a bare number and keeps nothing of the element, so each tree can be
    // released before the next one is built.
    const kit::json::ElementReading counting{
        {"data"}, [&handed](Value) { return Value(static_cast<long long>(++handed)); }};
    Value whole;
    Value counted;
    // The first tree stays alive during the second measurement but does not count in it, because
    // the counters start from zero for each call.
    const std::size_t wholePeak = jsonHeapPeakOf([&] { whole = kit::json::parse(records); });
    const std::size_t countedPeak = jsonHeapPeakOf([&] { counted = kit::json::parse(records, counting); });
    ASSERT_EQ(counted["data"].count(), whole["data"].count());
    EXPECT_EQ(handed, whole["data"].count());
    // Both readings take the same text and end with lists of the same length. A reader that built
    // the whole list before calling back would have a peak close to the first one, so the factor
    // of three separates the two designs clearly.
    EXPECT_LT(countedPeak, wholePeak / 3);
#endif
}

// The reader against a second, independent one: every text is accepted by both or refused by both
// (past the depth only this reader refuses, and a raw NUL byte is refused here whatever follows
// it), and what both accept reads as the same values of the same kinds.
namespace {

// Counts the way the reader's limit does: a scalar is 0, an empty container 1 and [[1]] is 2.
int depthOf(const nlohmann::json& j) {
    int deepest = 0;
    if (j.is_structured()) {
        for (const auto& element : j) {
            deepest = std::max(deepest, depthOf(element));
        }
        return deepest + 1;
    }
    return 0;
}

// Walks both trees together. Kind and content must both match, so an integer that was read as a
// real of the same size is a difference.
bool sameValue(const Value& ours, const nlohmann::json& theirs) {
    switch (theirs.type()) {
    case nlohmann::json::value_t::null:
        return ours.kind() == Value::Kind::Null;
    case nlohmann::json::value_t::boolean:
        return ours.kind() == Value::Kind::Bool && ours.boolValue() == theirs.get<bool>();
    case nlohmann::json::value_t::number_integer:
        return ours.kind() == Value::Kind::Integer && ours.integerValue() == theirs.get<std::int64_t>();
    case nlohmann::json::value_t::number_unsigned: {
        const auto u = theirs.get<std::uint64_t>();
        // A kit integer is a signed 64-bit number, so anything above 9223372036854775807 is
        // expected as a real. 18446744073709551615 then has to equal its nearest double, 2^64.
        if (u > static_cast<std::uint64_t>(INT64_MAX)) {
            return ours.kind() == Value::Kind::Real && ours.doubleValue() == static_cast<double>(u);
        }
        return ours.kind() == Value::Kind::Integer && ours.integerValue() == static_cast<std::int64_t>(u);
    }
    case nlohmann::json::value_t::number_float: {
        const double d = theirs.get<double>();
        const double e = ours.doubleValue();
        // Comparing bytes tells 0.0 from -0.0, which == does not, and asks for the very same
        // double down to the last bit.
        return ours.kind() == Value::Kind::Real && std::memcmp(&d, &e, sizeof d) == 0;
    }
    case nlohmann::json::value_t::string:
        return ours.kind() == Value::Kind::Text && *ours.text() == theirs.get_ref<const std::string&>();
    case nlohmann::json::value_t::array: {
        // The counts are compared first, which keeps the index in the loop below within both
        // arrays.
        if (ours.kind() != Value::Kind::Array || ours.array()->count() != theirs.size()) {
            return false;
        }
        for (std::size_t i = 0; i < theirs.size(); ++i) {
            if (!sameValue(ours.array()->items()[i], theirs[i])) {
                return false;
            }
        }
        return true;
    }
    case nlohmann::json::value_t::object: {
        // With equal counts and unique keys on both sides, finding each of our keys in the other
        // object proves that the key sets are the same. Order is not compared, because
        // nlohmann::json keeps its keys sorted and not in the order of the text.
        if (ours.kind() != Value::Kind::Dictionary || ours.dictionary()->count() != theirs.size()) {
            return false;
        }
        const auto dictionary = ours.dictionary();
        for (const auto& [key, value] : *dictionary) {
            const auto found = theirs.find(key.str());
            if (found == theirs.end() || !sameValue(value, *found)) {
                return false;
            }
        }
        return true;
    }
    default:
        return false;
    }
}

std::string printable(const std::string& text) {
    std::string out;
    // The unsigned type is needed: a byte such as 0xC3 may be negative as a plain char, and its
    // high half would then index before the digits. As it is, 0xC3 becomes \xc3. Only the first
    // 200 bytes are shown, since some texts run to a megabyte.
    for (unsigned char c : text.substr(0, 200)) {
        if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            static const char* hex = "0123456789abcdef";
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return text.size() > 200 ? out + "... (" + std::to_string(text.size()) + " bytes)" : out;
}

// Whether both readers agree on the text; on a disagreement, says how.
::testing::AssertionResult readsAsTheOtherReader(const std::string& text) {
    const Value ours = kit::json::parse(text);
    // The last argument turns exceptions off, so a malformed text comes back as a discarded value
    // that can be asked about.
    const auto theirs = nlohmann::json::parse(text, nullptr, false);
    // The expected verdict is the other reader's, narrowed by the two rules that only this one
    // has. The discarded check stands before depthOf, so depth is measured only on a real tree.
    const bool accepted = text.find('\0') == std::string::npos && !theirs.is_discarded() &&
                          depthOf(theirs) <= kit::json::kMaxDepth;
    // Equality here means disagreement: None for a text that should be accepted, or a value for
    // one that should be refused.
    if (ours.isNone() == accepted) {
        return ::testing::AssertionFailure()
               << (accepted ? "refused " : "accepted ") << "\"" << printable(text) << "\"";
    }
    if (accepted && !sameValue(ours, theirs)) {
        return ::testing::AssertionFailure() << "read otherwise \"" << printable(text) << "\"";
    }
    return ::testing::AssertionSuccess();
}

// A reply of the app's shape: escapes, text beyond ASCII, numbers of every form, nesting.
const std::string kSampleReply =
    "\xEF\xBB\xBF {\"error\":0,\"message\":\"\xE6\x88\x90\xE5\x8A\x9F\",\"data\":{\"token\":"
    "\"a1b2c3d4e5f6a7b8c9d0\\/x+y=\",\"user\":{\"id\":-12,\"name\":\"\\u5f20\\u4e09 \\\"Zhang\\\"\","
    "\"score\":98.5e-1,\"big\":18446744073709551615,\"bigger\":18446744073709551616,\"zero\":-0,"
    "\"tags\":[true,false,null,[],{}],\"emoji\":\"\\ud83d\\ude00\xF0\x9F\x98\x80\"}},"
    "\"note\":\"line\\nbreak\\t\\b\\f\\r\\\\\"}\r\n";

} // namespace

TEST(JsonDifferential, TrickyTextsReadAsTheOtherReaderReadsThem) {
    const std::string deepArrays = nestedArrays(kit::json::kMaxDepth);
    const std::string tooDeepArrays = nestedArrays(kit::json::kMaxDepth + 1);
    const std::string tooDeepObjects = nestedObjects(kit::json::kMaxDepth + 1);
    // No expected results are listed, because the second reader supplies them; a new text can be
    // added without working out its answer. Texts that contain a NUL need an explicit length, as
    // in the seven bytes of [1,\0 2], or they would be cut at it.
    const std::vector<std::string> texts = {
        // Whitespace, the whole text, the byte order mark.
        "",
        " ",
        "\t\n\r ",
        " 1 ",
        "1 2",
        "\v1",
        "\f1",
        "1\v",
        "[1]x",
        "{}{}",
        "\xEF\xBB\xBF[]",
        "\xEF\xBB\xBF",
        "\xEF\xBB",
        "\xEF[]",
        "\xEF\xBB\xBE[]",
        " \xEF\xBB\xBF[]",
        "[\xEF\xBB\xBF]",
        "\xEF\xBB\xBF\xEF\xBB\xBF[]",
        // Literals.
        "true",
        "false",
        "null",
        "tru",
        "nul",
        "True",
        "NULL",
        "truex",
        "true1",
        "[nulls]",
        "falsetrue",
        // Numbers, both sides of every edge.
        "0",
        "-0",
        "-0.0",
        "0.0",
        "01",
        "-01",
        "00",
        "1.",
        ".5",
        "+1",
        "1e",
        "1e+",
        "1E-",
        "-",
        "--1",
        "1.5",
        "1e5",
        "1E5",
        "1e+5",
        "1e-5",
        "1.5e3",
        "1.e3",
        "1.5e",
        "0e0",
        "-0e-0",
        "2.5E+10",
        "1ee5",
        "9223372036854775807",
        "9223372036854775808",
        "-9223372036854775808",
        "-9223372036854775809",
        "18446744073709551615",
        "18446744073709551616",
        "99999999999999999999999999",
        "-99999999999999999999",
        "1e308",
        "1.7976931348623157e308",
        "1.7976931348623159e308",
        "1e309",
        "1e400",
        "-1e400",
        "1e-400",
        "-1e-400",
        "4.9e-324",
        "2.4e-324",
        "1e-320",
        "0.1",
        "0.30000000000000004",
        "123456789012345678e-5",
        std::string(400, '9'),
        "0." + std::string(400, '1'),
        "1e" + std::string(30, '9'),
        "1e-" + std::string(30, '9'),
        "[1,2,3]",
        "[1 2]",
        "[-]",
        "[1.]",
        "{\"a\":1.}",
        "1.0e",
        // Strings: escapes, surrogates, control bytes.
        "\"\"",
        "\"a\"",
        "\"a",
        "\"\\",
        "\"\\\"",
        "\"\\\"\"",
        "\"\\\\\"",
        "\"\\/\"",
        "\"\\b\\f\\n\\r\\t\"",
        "\"\\a\"",
        "\"\\x41\"",
        "\"\\'\"",
        "\"\\u0041\"",
        "\"\\u00e9\\u00E9\"",
        "\"\\u0000\"",
        "\"a\\u0000b\"",
        "\"\\u004\"",
        "\"\\u004g\"",
        "\"\\u\"",
        "\"\\U0041\"",
        "\"\\ud83d\\ude00\"",
        "\"\\uD83D\\uDE00\"",
        "\"\\ud83d\"",
        "\"\\ud83dx\"",
        "\"\\ud83d\\n\"",
        "\"\\ud83d\\u0041\"",
        "\"\\ude00\"",
        "\"\\ude00\\ud83d\"",
        "\"\\udbff\\udfff\"",
        "\"\\ud800\\udc00\"",
        "\"\\ud83d\\ud83d\\ude00\"",
        "\"\\uffff\"",
        "\"\\u07ff\\u0800\"",
        "\"\x01\"",
        "\"\x1f\"",
        "\"\x7f\"",
        "\"\t\"",
        "\"\n\"",
        "\"" + std::string(100, 'x') + "\\n" + std::string(7, 'y') + "\"",
        // UTF-8 of every kind, good and bad.
        "\"\xC3\xA9\"",
        "\"\xC2\x80\"",
        "\"\xDF\xBF\"",
        "\"\xC0\xAF\"",
        "\"\xC1\xBF\"",
        "\"\xC3\"",
        "\"\xC3",
        "\"\xC3\x28\"",
        "\"\x80\"",
        "\"\xBF\"",
        "\"\xE0\xA0\x80\"",
        "\"\xE0\x9F\xBF\"",
        "\"\xE0\xA0\"",
        "\"\xED\x9F\xBF\"",
        "\"\xED\xA0\x80\"",
        "\"\xED\xBF\xBF\"",
        "\"\xEE\x80\x80\"",
        "\"\xEF\xBF\xBF\"",
        "\"\xF0\x90\x80\x80\"",
        "\"\xF0\x8F\xBF\xBF\"",
        "\"\xF4\x8F\xBF\xBF\"",
        "\"\xF4\x90\x80\x80\"",
        "\"\xF5\x80\x80\x80\"",
        "\"\xF8\x88\x80\x80\x80\"",
        "\"\xFF\"",
        "\"\xFE\"",
        "\"\xF0\x90\x80\"",
        "\"\xF1\x80\x80\x80\"",
        "\"\xF3\xBF\xBF\xBF\"",
        "\xC3\xA9",
        "[\"\xE2\x82\xAC\"]",
        // Containers.
        "[]",
        "{}",
        "[ ]",
        "{ }",
        "[",
        "]",
        "{",
        "}",
        "[,]",
        "[1,]",
        "[,1]",
        "[1,,2]",
        "{\"a\":1,}",
        "{,}",
        "{\"a\"}",
        "{\"a\":}",
        "{\"a\" 1}",
        "{\"a\":1 \"b\":2}",
        "{a:1}",
        "{1:1}",
        "{'a':1}",
        "{\"a\"::1}",
        "{\"\":1}",
        "{\"a\":{\"b\":[{\"c\":null}]}}",
        "[[[]]]",
        "[[[]]",
        "[]]",
        "{\"a\":[}",
        "[{]}",
        "{\"a\":1}}",
        "[1]]",
        " [ 1 , { \"x\" : [ ] } ] ",
        "[\"a\",\"b\"]",
        "[true,false,null]",
        // Comments are not JSON.
        "/**/1",
        "1//",
        "[1/*x*/]",
        "#1",
        // Nesting at the limit and past it.
        deepArrays,
        tooDeepArrays,
        nestedObjects(kit::json::kMaxDepth),
        tooDeepObjects,
        deepArrays.substr(0, deepArrays.size() - 1),
        std::string(100000, '['),
        // NUL bytes.
        std::string("\0", 1),
        std::string("1\0", 2),
        std::string("\"a\0\"", 4),
        std::string("[1,\0 2]", 7),
        std::string("\0[]", 3),
        // Huge input.
        "\"" + std::string(1 << 20, 'a') + "\"",
        std::string(100000, ' ') + "1",
        "[" + std::string(100000, ' ') + "]",
        kSampleReply,
    };
    for (const std::string& text : texts) {
        EXPECT_TRUE(readsAsTheOtherReader(text));
    }
}

TEST(JsonDifferential, EveryCutOffOfAReplyIsReadAsTheOtherReaderReadsIt) {
    // The complete reply must be readable first. Otherwise both readers could refuse every prefix
    // for some fault in the sample and the loop would show nothing.
    ASSERT_FALSE(kit::json::parse(kSampleReply).isNone());
    // The reply ends in a closing brace, a carriage return and a line feed. The cuts that drop
    // only the line feed, or both line-end characters, are therefore still valid texts, and all
    // shorter ones must be refused, including those that stop inside an escape, a number or a
    // multi-byte character.
    for (std::size_t length = 0; length < kSampleReply.size(); ++length) {
        EXPECT_TRUE(readsAsTheOtherReader(kSampleReply.substr(0, length)));
    }
}

TEST(JsonDifferential, EscapesAndMultiByteSequencesAtEveryPlaceOfAWordAreRead) {
    // Plain runs are read a word at a time: whatever ends a run must be seen at each of its bytes.
    const std::vector<std::string> stops = {
        "\\n",  "\\\"", "\\u00e9",      "\\ud83d\\ude00", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80",
        "\x1f", "\xC3", "\xED\xA0\x80", "\x80",           "\xFF",     "\"",           "\\",
        "\x7f", "\x20",
    };
    for (const std::string& stop : stops) {
        // Eighteen lengths in a row are more than two words of eight bytes, so the stop lands on
        // each byte of a word whatever address the string begins at.
        for (std::size_t before = 0; before < 18; ++before) {
            // What follows the stop is empty, a single byte, or just under, at and just over one
            // word, so reading is also checked as it resumes behind the stop.
            for (std::size_t after : {0, 1, 7, 8, 9}) {
                // The second string consists of the stop alone, so a stop that was misread in the
                // first cannot hide at the end of the text. For a bare quote or backslash the text
                // may no longer be valid, and then the two readers must agree on refusing it.
                const std::string text = "[\"" + std::string(before, 'a') + stop + std::string(after, 'b') +
                                         "\",\"" + stop + "\"]";
                EXPECT_TRUE(readsAsTheOtherReader(text));
            }
        }
    }
}

namespace {

// Random texts of the app's kinds of values, written with random spacing and escapes.
class TextMaker {
public:
    // One seed repeats the same texts in the same build. Another toolchain may make different
    // ones, since the standard leaves open how the distribution maps the engine's numbers and in
    // which order the calls within one + expression run.
    explicit TextMaker(std::uint32_t seed) : random_(seed) {}

    std::string value(int depth) {
        // From depth 5 on only cases 0 to 3 can come up, all of them scalars, which ends the
        // recursion. Strings own two cases and so turn up twice as often as any other kind.
        switch (pick(depth >= 5 ? 4 : 6)) {
        case 0:
            return literal();
        case 1:
            return number();
        case 2:
        case 3:
            return string();
        case 4:
            return array(depth);
        default:
            return object(depth);
        }
    }

    std::string space() {
        static const char* spaces[] = {"", "", "", " ", "\n", "\t", "\r\n  "};
        return spaces[pick(7)];
    }

    // n must be at least 1; for 0 the upper end n - 1 would wrap round to the largest size_t.
    std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }

private:
    std::string literal() {
        static const char* literals[] = {"true", "false", "null"};
        return literals[pick(3)];
    }

    std::string digits(std::size_t most) {
        std::string out;
        const std::size_t count = 1 + pick(most);
        for (std::size_t i = 0; i < count; ++i) {
            out += static_cast<char>('0' + pick(10));
        }
        return out;
    }

    std::string number() {
        std::string out = pick(3) == 0 ? "-" : "";
        // One number in four may have up to 25 digits, enough to leave the 64-bit range and reach
        // the reading as a real.
        std::string whole = digits(pick(4) == 0 ? 25 : 6);
        // The grammar forbids leading zeros, so 007 becomes 7, while 000 keeps its last 0.
        while (whole.size() > 1 && whole[0] == '0') {
            whole.erase(0, 1);
        }
        out += whole;
        if (pick(3) == 0) {
            out += "." + digits(20);
        }
        if (pick(4) == 0) {
            out += pick(2) ? "e" : "E";
            static const char* signs[] = {"", "+", "-"};
            out += signs[pick(3)];
            // Up to three digits allow exponents as far as 999, so some numbers overflow a double.
            // Such a text may be refused, as long as both readers refuse it.
            out += digits(3);
        }
        return out;
    }

    std::string string() {
        std::string out = "\"";
        // One string in five has 40 to 239 pieces and the others at most 19, so both short strings
        // and runs of many words occur.
        const std::size_t count = pick(5) == 0 ? 40 + pick(200) : pick(20);
        for (std::size_t i = 0; i < count; ++i) {
            switch (pick(12)) {
            case 0: {
                static const char* escapes[] = {"\\\"", "\\\\", "\\/", "\\b", "\\f", "\\n", "\\r", "\\t"};
                out += escapes[pick(8)];
                break;
            }
            case 1: {
                // Six characters of escape and the closing NUL take seven of the eight bytes.
                char hex[8];
                // Drawing below 0xD800 keeps a single escape clear of the surrogates, which are
                // valid only in pairs and are made by the next case.
                std::snprintf(hex, sizeof hex, pick(2) ? "\\u%04x" : "\\u%04X",
                              static_cast<unsigned>(pick(0xD800)));
                out += hex;
                break;
            }
            case 2: {
                char pair[16];
                // The first half lies in D800 to DBFF and the second in DC00 to DFFF, so together
                // they always name one character. The twelve characters and the NUL fit the
                // sixteen bytes.
                std::snprintf(pair, sizeof pair, "\\u%04x\\u%04x",
                              static_cast<unsigned>(0xD800 + pick(0x400)),
                              static_cast<unsigned>(0xDC00 + pick(0x400)));
                out += pair;
                break;
            }
            case 3: {
                static const char* multiByte[] = {"\xC3\xA9", "\xE6\x88\x90", "\xF0\x9F\x98\x80",
                                                  "\xDF\xBF", "\xEF\xBF\xBF", "\xF4\x8F\xBF\xBF"};
                out += multiByte[pick(6)];
                break;
            }
            default: {
                // Gives the printable range 0x20 to 0x7e. A quote would end the string early and a
                // backslash would begin an escape, so both are replaced by a q.
                const auto c = static_cast<char>(0x20 + pick(0x5f));
                out += c == '"' || c == '\\' ? 'q' : c;
                break;
            }
            }
        }
        return out + "\"";
    }

    std::string array(int depth) {
        std::string out = "[" + space();
        const std::size_t count = pick(6);
        for (std::size_t i = 0; i < count; ++i) {
            out += (i ? "," + space() : "") + value(depth + 1) + space();
        }
        return out + "]";
    }

    std::string object(int depth) {
        std::string out = "{" + space();
        // At most six indexes below are possible, 0 to 4 at the highest count of five, so the
        // digit after the k alone keeps the keys of one object distinct. The random string gives
        // up its opening quote to be joined on behind that digit.
        const std::size_t count = pick(6);
        for (std::size_t i = 0; i < count; ++i) {
            // Keys apart, so that both readers keep every entry.
            out += (i ? "," + space() : "") + "\"k" + std::to_string(i) + string().substr(1) + space() + ":" +
                   space() + value(depth + 1) + space();
        }
        return out + "}";
    }

    std::mt19937 random_;
};

} // namespace

TEST(JsonDifferential, RandomTextsAndTheirMutationsReadAsTheOtherReaderReadsThem) {
    TextMaker maker(20261215);
    // The bytes are chosen to break things: structural characters, parts of numbers and escapes, a
    // control character, and lead and continuation bytes of UTF-8. The final NUL is an entry of
    // its own, since the list is no string literal, so sizeof counts exactly the choices.
    static const char bytes[] = {'"',    '\\',   '{',    '}',    '[',    ']',    ':',    ',',
                                 ' ',    '0',    '1',    '-',    '+',    '.',    'e',    'u',
                                 'n',    '\x1f', '\x7f', '\x80', '\xbf', '\xc0', '\xc3', '\xe0',
                                 '\xed', '\xef', '\xf0', '\xf4', '\xff', '\0'};
    for (int i = 0; i < 3000; ++i) {
        std::string text = maker.space() + maker.value(0) + maker.space();
        // An ASSERT ends the test at the first disagreement, which keeps one fault from being
        // reported thousands of times.
        ASSERT_TRUE(readsAsTheOtherReader(text));
        // The changes add up: each of the three rounds starts from the text the last one left. A
        // cut at position 0 can empty the text, and then the loop has to stop because pick cannot
        // choose from nothing.
        for (int m = 0; m < 3 && !text.empty(); ++m) {
            const std::size_t at = maker.pick(text.size());
            switch (maker.pick(4)) {
            case 0:
                text.erase(at, 1);
                break;
            case 1:
                text.insert(at, 1, bytes[maker.pick(sizeof bytes)]);
                break;
            case 2:
                text[at] = bytes[maker.pick(sizeof bytes)];
                break;
            default:
                // Keeps the first at bytes, so the text may end in the middle of a token, an
                // escape or a multi-byte character.
                text.resize(at);
                break;
            }
            ASSERT_TRUE(readsAsTheOtherReader(text));
        }
    }
}
