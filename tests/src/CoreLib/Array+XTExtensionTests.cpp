/*
 * Exercises helpers that change a kit::Array in place at either end, move one element, or take a
 * part out as a new list. The checks rely on kit::Array being a handle: a list passed by value is
 * still the caller's list, so the change shows in the caller's variable. sameObject tells that
 * shared list from a new one. Lists from numbers() can be changed, while those from copy() and
 * head() are immutable.
 */
#include "CoreLib/Array+XTExtension.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using namespace pellak;

kit::Array numbers(std::initializer_list<int> values) {
    kit::Array list;
    for (int v : values) {
        list.add(kit::Value(v));
    }
    return list;
}

TEST(ArrayXTExtensionTest, TrimmingAFiveElementList) {
    struct Case {
        std::function<kit::Array(kit::Array)> change;
        kit::Array expected;
        const char* name;
    };
    // Counts past the length are clamped: popTails 7 on five elements empties the list, and
    // keepHead 9 leaves all five.
    const Case cases[] = {
        {[](kit::Array l) { return XTExtension::popHeads(l, 2); }, numbers({3, 4, 5}), "popHeads 2"},
        {[](kit::Array l) { return XTExtension::popTails(l, 2); }, numbers({1, 2, 3}), "popTails 2"},
        {[](kit::Array l) { return XTExtension::keepHead(l, 2); }, numbers({1, 2}), "keepHead 2"},
        {[](kit::Array l) { return XTExtension::keepTail(l, 2); }, numbers({4, 5}), "keepTail 2"},
        {[](kit::Array l) { return XTExtension::popTails(l, 7); }, numbers({}), "popTails 7"},
        {[](kit::Array l) { return XTExtension::popHeads(l, 7); }, numbers({}), "popHeads 7"},
        {[](kit::Array l) { return XTExtension::keepHead(l, 9); }, numbers({1, 2, 3, 4, 5}), "keepHead 9"},
        {[](kit::Array l) { return XTExtension::keepTail(l, 0); }, numbers({}), "keepTail 0"},
        {[](kit::Array l) { return XTExtension::popHead(l); }, numbers({2, 3, 4, 5}), "popHead"},
        {[](kit::Array l) { return XTExtension::popTail(l); }, numbers({1, 2, 3, 4}), "popTail"},
    };
    for (const auto& c : cases) {
        kit::Array list = numbers({1, 2, 3, 4, 5});
        kit::Array answered = c.change(list);
        // The helper must hand back the very list it changed, as chained calls depend on it.
        EXPECT_TRUE(answered.sameObject(list)) << c.name;
        EXPECT_EQ(list, c.expected) << c.name;
    }
    // Popping an empty list must be harmless, also through the nested call.
    kit::Array empty;
    XTExtension::popHead(XTExtension::popTail(empty));
    EXPECT_TRUE(empty.empty());
}

TEST(ArrayXTExtensionTest, PushingAtBothEndsChains) {
    kit::Array list = numbers({3});
    XTExtension::pushTail(XTExtension::pushHead(list, kit::Value(2)), kit::Value(4));
    XTExtension::pushHead(list, kit::Value());
    XTExtension::pushTail(list, kit::Value());
    EXPECT_EQ(list, numbers({2, 3, 4})) << "nothing is ignored";

    XTExtension::pushHeads(list, numbers({0, 1}));
    XTExtension::pushTails(list, numbers({5, 6}));
    XTExtension::pushHeads(list, kit::Array());
    EXPECT_EQ(list, numbers({0, 1, 2, 3, 4, 5, 6}));

    // The list is its own source here, so the elements to add must be fixed before the list grows:
    // {1, 2} becomes four elements, then eight.
    kit::Array self = numbers({1, 2});
    XTExtension::pushHeads(self, self);
    XTExtension::pushTails(self, self);
    EXPECT_EQ(self, numbers({1, 2, 1, 2, 1, 2, 1, 2}));
}

TEST(ArrayXTExtensionTest, MoveObjectCountsTheTargetAfterTheRemoval) {
    kit::Array list = numbers({1, 2, 3, 4});
    // Taking out the 1 leaves {2, 3, 4}, and index 3 is then the end of that shorter list.
    XTExtension::moveObjectAtIndex(list, 0, 3);
    EXPECT_EQ(list, numbers({2, 3, 4, 1}));
    XTExtension::moveObjectAtIndex(list, 3, 0);
    EXPECT_EQ(list, numbers({1, 2, 3, 4}));
    XTExtension::moveObjectAtIndex(list, 1, 2);
    EXPECT_EQ(list, numbers({1, 3, 2, 4}));
    // Indices outside the list change nothing.
    XTExtension::moveObjectAtIndex(list, 4, 0);
    // Target 4 equals the count before the removal, but only 0 to 3 exist after it.
    XTExtension::moveObjectAtIndex(list, 0, 4);
    EXPECT_EQ(list, numbers({1, 3, 2, 4}));
}

TEST(ArrayXTExtensionTest, HeadAndTailAnswerNewImmutableLists) {
    const kit::Array list = numbers({1, 2, 3});
    kit::Array all = XTExtension::head(list, 10);
    EXPECT_EQ(all, list);
    // Even a request that covers the whole list answers a separate object, so later changes to the
    // source cannot reach it.
    EXPECT_FALSE(all.sameObject(list));
    EXPECT_FALSE(all.isMutable());
    EXPECT_EQ(XTExtension::tail(list, 2), numbers({2, 3}));
    EXPECT_EQ(XTExtension::head(list, 0), numbers({}));
    EXPECT_EQ(XTExtension::tail(list, 5), list);
}

TEST(ArrayXTExtensionTest, AnImmutableListIsLeftAsItIs) {
    const kit::Array frozen = numbers({1, 2, 3}).copy();
    XTExtension::pushHead(frozen, kit::Value(0));
    XTExtension::pushTails(frozen, numbers({4}));
    XTExtension::popHeads(frozen, 1);
    XTExtension::keepTail(frozen, 1);
    XTExtension::moveObjectAtIndex(frozen, 0, 2);
    EXPECT_EQ(frozen, numbers({1, 2, 3}));
}

} // namespace
