#include "kit/graphics/Canvas.h"
#include "kit/graphics/QR.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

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

// An EAN-8 bar code of the eight digits (the last one the check digit), bars 2 pixels a module,
// 60 pixels high, black on white, a quiet zone of 10 modules each side.
ImagePtr ean8(const std::string& digits) {
    static const char* left[] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                 "0110001", "0101111", "0111011", "0110111", "0001011"};
    std::string modules = "101";
    for (int i = 0; i < 8; ++i) {
        std::string code = left[digits[static_cast<std::size_t>(i)] - '0'];
        if (i >= 4) {
            for (char& c : code) {
                c = c == '1' ? '0' : '1';
            }
        }
        modules += (i == 4 ? "01010" : "") + code;
    }
    modules += "101";
    const int quiet = 10, scale = 2, height = 60;
    const int width = (static_cast<int>(modules.size()) + 2 * quiet) * scale;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width * height), 0xFFFFFFFF);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int m = x / scale - quiet;
            if (m >= 0 && m < static_cast<int>(modules.size()) &&
                modules[static_cast<std::size_t>(m)] == '1') {
                pixels[static_cast<std::size_t>(y * width + x)] = 0xFF000000;
            }
        }
    }
    return Image::fromPixels(width, height, std::move(pixels));
}

TEST(QRTest, OnlyQRCodesAreRead) {
    Canvas canvas({400, 200});
    canvas.setFillColor(Color::whiteColor());
    canvas.fillRect({0, 0, 400, 200});
    canvas.drawImage(*ean8("96385074"), Point(10, 20));
    canvas.drawImage(*qr::generate("beside a bar code", 4), Point(250, 20));
    auto symbols = qr::scan(*canvas.makeImage());
    ASSERT_EQ(symbols.size(), 1u);
    EXPECT_EQ(symbols[0].type, "QR-Code");
    EXPECT_EQ(symbols[0].text, "beside a bar code");
    EXPECT_TRUE(qr::read(*ean8("96385074")).empty());
}

// The decoder is a module found beside the running executable alone. A copy of this program in a
// folder without it reads no code, says so once on the standard error, and does not fail.
constexpr const char* kWithoutDecoder = "PELLAK_QR_TEST_WITHOUT_DECODER";

TEST(QRTest, NothingIsReadWithoutTheDecoderBeside) {
    if (std::getenv(kWithoutDecoder)) {
        auto code = qr::generate("hello", 4);
        ASSERT_TRUE(code);
        EXPECT_TRUE(qr::read(*code).empty());
        EXPECT_TRUE(qr::scan(*code).empty());
        return;
    }
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("pellak-qr-alone-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path copy = folder / "reader";
    fs::copy_file(fs::read_symlink("/proc/self/exe"), copy);
    const std::string command = std::string(kWithoutDecoder) + "=1 '" + copy.string() +
                                "' --gtest_filter=QRTest.NothingIsReadWithoutTheDecoderBeside >'" +
                                (folder / "out").string() + "' 2>'" + (folder / "err").string() + "'";
    const int status = std::system(command.c_str());
    std::ifstream errFile(folder / "err");
    const std::string said((std::istreambuf_iterator<char>(errFile)), std::istreambuf_iterator<char>());
    std::ifstream outFile(folder / "out");
    const std::string out((std::istreambuf_iterator<char>(outFile)), std::istreambuf_iterator<char>());
    fs::remove_all(folder);
    EXPECT_EQ(status, 0) << out << said;
    const std::string message =
        "QR codes: the decoder " + (folder / "pellak-qrdecoder.so").string() + " is not available (";
    const auto first = said.find(message);
    EXPECT_NE(first, std::string::npos) << said;
    EXPECT_EQ(said.find(message, first + 1), std::string::npos) << "said more than once: " << said;
    EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
}

} // namespace
} // namespace kit
