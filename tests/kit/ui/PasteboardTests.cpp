/*
 * Follows text through the shared pasteboard: each setString is read back whole and goes to the
 * system writer while one is set. The pasteboard outlives the test, so reset runs first and last.
 */
#include "kit/ui/Pasteboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(PasteboardTest, KeepsTheLastTextWholeAndHandsEachToTheSystemWriter) {
    auto& pasteboard = kit::Pasteboard::general();
    pasteboard.reset();
    EXPECT_FALSE(pasteboard.string());

    // Without a writer the text stays within the app.
    pasteboard.setString("first");
    EXPECT_EQ(pasteboard.string(), "first");

    std::vector<std::string> written;
    pasteboard.setSystemWriter([&](const std::string& text) { written.push_back(text); });
    // The explicit length keeps the byte after the NUL.
    const std::string withNul("a\0b", 3);
    const std::string huge(1 << 20, 'x');
    for (const std::string& text : {std::string(), withNul, std::string("小红 13800000001"), huge}) {
        pasteboard.setString(text);
        EXPECT_EQ(pasteboard.string(), text);
    }
    EXPECT_EQ(written.size(), 4u);
    EXPECT_EQ(written[1], withNul);

    pasteboard.reset();
    EXPECT_FALSE(pasteboard.string());
    pasteboard.setString("after");
    // reset also dropped the writer, which refers to a local vector.
    EXPECT_EQ(written.size(), 4u);
    pasteboard.reset();
}

} // namespace
