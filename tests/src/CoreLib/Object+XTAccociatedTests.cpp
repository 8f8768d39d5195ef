/*
 * Checks values and blocks that are attached to an object from outside under a key. setObject and
 * object use one fixed key, while the other calls take the key from the caller, and an attached
 * value is held until it is replaced or its owner goes.
 */
#include "CoreLib/Object+XTAccociated.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using namespace pellak;

// Two arrays with the same text but different addresses. As pointers to equal literals they could
// share one address, and the key test would then prove nothing.
const char kFirstKey[] = "key";
const char kSecondKey[] = "key";

TEST(ObjectXTAccociatedTest, ObjectBelongsToItsOwner) {
    auto owner = kit::create<kit::Object>();
    auto other = kit::create<kit::Object>();
    XTAccociated::setObject(*owner, kit::Value("attached"));
    EXPECT_EQ(XTAccociated::object(*owner), kit::Value("attached"));
    EXPECT_TRUE(XTAccociated::object(*other).isNone());
    EXPECT_EQ(XTAccociated::associatedObjectForKey(*owner, XTAccociated::kAssociatedObjectKey),
              kit::Value("attached"));

    // Storing an empty value clears what was attached.
    XTAccociated::setObject(*owner, kit::Value());
    EXPECT_TRUE(XTAccociated::object(*owner).isNone());
}

TEST(ObjectXTAccociatedTest, KeysCompareByAddressNotByContent) {
    auto owner = kit::create<kit::Object>();
    XTAccociated::setAssociatedObject(*owner, kit::Value(1), kFirstKey);
    XTAccociated::setAssociatedObject(*owner, kit::Value(2), kSecondKey);
    EXPECT_EQ(XTAccociated::associatedObjectForKey(*owner, kFirstKey), kit::Value(1));
    EXPECT_EQ(XTAccociated::associatedObjectForKey(*owner, kSecondKey), kit::Value(2));
    // A null key reads as empty.
    EXPECT_TRUE(XTAccociated::associatedObjectForKey(*owner, nullptr).isNone());
}

TEST(ObjectXTAccociatedTest, BlocksComeBackWithTheirSignature) {
    auto owner = kit::create<kit::Object>();
    int calls = 0;
    XTAccociated::setAssociatedBlock<int(int)>(
        *owner,
        [&calls](int x) {
            ++calls;
            return x * 2;
        },
        kFirstKey);
    auto block = XTAccociated::associatedBlockForKey<int(int)>(*owner, kFirstKey);
    ASSERT_TRUE(block);
    EXPECT_EQ(block(21), 42);
    EXPECT_EQ(calls, 1);
    // Asking with a signature other than the stored one gives an empty function, not one that
    // would be called with the wrong arguments.
    EXPECT_FALSE(XTAccociated::associatedBlockForKey<void()>(*owner, kFirstKey)) << "another signature";
    EXPECT_FALSE(XTAccociated::associatedBlockForKey<int(int)>(*owner, kSecondKey));

    XTAccociated::setAssociatedBlock<int(int)>(*owner, nullptr, kFirstKey);
    EXPECT_FALSE(XTAccociated::associatedBlockForKey<int(int)>(*owner, kFirstKey));
}

TEST(ObjectXTAccociatedTest, AnAttachedValueLivesAsLongAsItsOwner) {
    auto watched = kit::create<kit::Object>();
    std::weak_ptr<kit::Object> alive = watched;
    {
        auto owner = kit::create<kit::Object>();
        XTAccociated::setObject(*owner, kit::Value(watched));
        // From here the attached value is the only owner of watched, so its life depends on owner
        // alone.
        watched.reset();
        EXPECT_FALSE(alive.expired());
    }
    EXPECT_TRUE(alive.expired());
}

} // namespace
