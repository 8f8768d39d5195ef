/*
 * Checks that an Error takes its message from its user info, falls back to a sentence made from
 * domain and code, and is unaffected by later changes to the dictionary it was built from.
 */
#include "kit/foundation/Error.h"

#include <gtest/gtest.h>

#include <memory>

namespace kit {
namespace {

TEST(Error, LocalizedDescriptionComesFromUserInfo) {
    const Error refused = Error::withDescription("BussinessErrorDoman", 2, "密码错误");
    EXPECT_EQ(refused.domain(), "BussinessErrorDoman");
    EXPECT_EQ(refused.code(), 2);
    EXPECT_EQ(refused.localizedDescription(), "密码错误");
    // The text is stored in the user info under this key, so the description and the entry agree.
    EXPECT_EQ(refused.userInfo()[Error::LocalizedDescriptionKey].textOr(), "密码错误");

    const Error bare("NSURLErrorDomain", -1001);
    EXPECT_EQ(bare.localizedDescription(),
              "The operation couldn\u2019t be completed. (NSURLErrorDomain error -1001.)");
    // The fallback sentence is made on demand and is not written into the user info.
    EXPECT_TRUE(bare.userInfo().empty());

    // A description that is not a text is written as its description.
    const Error numeric("D", 1, Dictionary{{"NSLocalizedDescription", Value(404)}});
    EXPECT_EQ(numeric.localizedDescription(), "404");
    // The null marker counts as no description.
    const Error nulled("D", 1, Dictionary{{"NSLocalizedDescription", Value::null()}});
    EXPECT_EQ(nulled.localizedDescription(), "The operation couldn\u2019t be completed. (D error 1.)");
    EXPECT_EQ(Error().localizedDescription(), "The operation couldn\u2019t be completed. ( error 0.)");
}

TEST(Error, IsAValueIndependentOfTheDictionaryItWasGiven) {
    Dictionary info{{"NSLocalizedDescription", Value("first")}};
    const Error error("D", 1, info);
    // The caller's dictionary changes after the error was built, and the error must keep the first
    // text.
    info.set("NSLocalizedDescription", Value("changed"));
    EXPECT_EQ(error.localizedDescription(), "first");
    EXPECT_FALSE(error.userInfo().isMutable());

    Error copy = error;
    EXPECT_EQ(copy, error);
    // Assigning to the copy must leave the original alone, which the shared error made from it
    // below confirms.
    copy = Error("D", 2);
    EXPECT_FALSE(copy == error);
    auto shared = std::make_shared<Error>(error);
    EXPECT_EQ(shared->localizedDescription(), "first");
}

TEST(Error, Description) {
    EXPECT_EQ(Error::withDescription("D", 5, "bad").description(),
              "Error Domain=D Code=5 \"bad\" UserInfo={NSLocalizedDescription=bad}");
    // With no user info the UserInfo part is left out and the fallback sentence takes the place of
    // the message.
    EXPECT_EQ(Error("D", 5).description(),
              "Error Domain=D Code=5 \"The operation couldn\u2019t be completed. (D error 5.)\"");
}

} // namespace
} // namespace kit
