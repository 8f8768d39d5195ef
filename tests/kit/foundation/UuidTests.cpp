/*
 * Draws 200 identifiers in each case, checks them against the version 4 pattern for that case, and
 * expects all 400 to differ.
 */
#include "kit/foundation/Regex.h"
#include "kit/foundation/Uuid.h"

#include <gtest/gtest.h>

#include <set>

namespace kit {
namespace {

TEST(Uuid, Version4InTheAskedCase) {
    // The fixed 4 is the version digit, and [89AB] allows the variant's four values.
    const Regex upper("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$");
    const Regex lower("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const std::string u = uuid();
        const std::string l = uuid(UuidCase::Lower);
        EXPECT_TRUE(upper.matches(u)) << u;
        EXPECT_TRUE(lower.matches(l)) << l;
        seen.insert(u);
        seen.insert(l);
    }
    EXPECT_EQ(seen.size(), 400u);
}

} // namespace
} // namespace kit
