#include "kit/graphics/Canvas.h"
#include "kit/graphics/QR.h"

#include <gtest/gtest.h>

namespace kit {
namespace {

TEST(QRTest, GeneratedCodesReadBack) {
    const std::string texts[] = {
        "hello",
        R"({"id":"org-42"})",
        "二维码 测试 https://example.com/a?b=c",
    };
    for (const auto& text : texts) {
        auto code = qr::generate(text, 4);
        ASSERT_TRUE(code) << text;
        EXPECT_EQ(code->pixelWidth(), code->pixelHeight());
        EXPECT_EQ(code->pixelWidth() % 4, 0);
        EXPECT_EQ(qr::read(*code), std::vector<std::string>{text});
    }
}

TEST(QRTest, ModulesMarginsAndSides) {
    auto one = qr::generate("hello", 1, qr::ErrorCorrection::Medium, 0);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->pixelWidth(), 21);         // version 1
    EXPECT_EQ(one->pixel(0, 0), 0xFF000000u); // finder pattern corner
    auto margined = qr::generate("hello", 3, qr::ErrorCorrection::Medium, 2);
    EXPECT_EQ(margined->pixelWidth(), (21 + 4) * 3);
    EXPECT_EQ(margined->pixel(5, 5), 0xFFFFFFFFu);
    EXPECT_EQ(margined->pixel(6, 6), 0xFF000000u);
    // Higher correction needs more modules for the same text.
    EXPECT_GT(qr::generate(std::string(40, 'x'), 1, qr::ErrorCorrection::High)->pixelWidth(),
              qr::generate(std::string(40, 'x'), 1, qr::ErrorCorrection::Low)->pixelWidth());

    auto sized = qr::generateWithSide("sized", 200);
    ASSERT_TRUE(sized);
    EXPECT_EQ(sized->pixelWidth(), 200);
    EXPECT_EQ(qr::read(*sized), std::vector<std::string>{"sized"});
    EXPECT_FALSE(qr::generateWithSide("sized", 10));

    EXPECT_FALSE(qr::generate(""));
    EXPECT_FALSE(qr::generate("x", 0));
    EXPECT_FALSE(qr::generate(std::string(8000, 'x')));
}

TEST(QRTest, ReadingFindsCodesInLargerPictures) {
    // A code drawn small on a transparent canvas (transparent reads as white).
    Canvas canvas({300, 300});
    canvas.drawImage(*qr::generate("on a page", 4), Point(50, 80));
    auto page = canvas.makeImage();
    auto symbols = qr::scan(*page);
    ASSERT_EQ(symbols.size(), 1u);
    EXPECT_EQ(symbols[0].type, "QR-Code");
    EXPECT_EQ(symbols[0].text, "on a page");

    auto blank = Image::imageWithColor(Color::whiteColor(), {50, 50});
    EXPECT_TRUE(qr::read(*blank).empty());
}

} // namespace
} // namespace kit
