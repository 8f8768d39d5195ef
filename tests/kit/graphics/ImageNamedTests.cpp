#include "kit/foundation/Bundle.h"
#include "kit/graphics/Image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <vector>

namespace kit {
namespace {

namespace fs = std::filesystem;

// A resources folder of its own, with the bundle pointed at it for the test.
class NamedImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* old = std::getenv("PELLAK_RESOURCES")) {
            oldResources_ = old;
        }
        root_ = fs::temp_directory_path() / ("kit_named_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_ / "images" / "icons");
        ::setenv("PELLAK_RESOURCES", root_.c_str(), 1);
        Bundle::resetMain();
        Image::clearNamedCache();
    }
    void TearDown() override {
        if (oldResources_) {
            ::setenv("PELLAK_RESOURCES", oldResources_->c_str(), 1);
        } else {
            ::unsetenv("PELLAK_RESOURCES");
        }
        Bundle::resetMain();
        Image::clearNamedCache();
        fs::remove_all(root_);
    }

    // Writes images/<file> as a w x h picture of one colour.
    void write(const std::string& file, int w, int h, std::uint32_t pixel = 0xFFFF0000, bool jpeg = false) {
        auto image =
            Image::fromPixels(w, h, std::vector<std::uint32_t>(static_cast<std::size_t>(w * h), pixel));
        Data bytes = jpeg ? image->jpegData(0.9) : image->pngData();
        std::ofstream(root_ / "images" / file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    fs::path root_;
    std::optional<std::string> oldResources_;
};

TEST_F(NamedImageTest, NamesWithAndWithoutExtensionFindTheSameFile) {
    write("icon.png", 4, 4);
    write("photo.jpg", 6, 2, 0xFF0000FF, true);
    auto plain = Image::named("icon");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->size(), Size(4, 4));
    EXPECT_EQ(Image::named("icon.png"), plain); // the cache answers the same object
    EXPECT_EQ(Image::named("icon.jpg")->pixels(), plain->pixels());
    ASSERT_TRUE(Image::named("photo"));
    EXPECT_EQ(Image::named("photo.png")->size(), Size(6, 2));
    EXPECT_FALSE(Image::named("missing"));
    EXPECT_FALSE(Image::named(""));
}

TEST_F(NamedImageTest, ScaleVariants) {
    write("button@2x.png", 20, 10);
    write("both.png", 3, 3);
    write("both@2x.png", 6, 6);
    write("only3@3x.png", 9, 9);
    write("a_2x_b.png", 5, 5);
    auto button = Image::named("button");
    ASSERT_TRUE(button);
    EXPECT_EQ(button->scale(), 2);
    EXPECT_EQ(button->size(), Size(10, 5));
    EXPECT_EQ(Image::named("button.png")->scale(), 2);
    // Both present: the 2x file, as on the default two-pixels-a-point screen.
    EXPECT_EQ(Image::named("both")->scale(), 2);
    EXPECT_EQ(Image::named("both")->size(), Size(3, 3));
    // Asking for a scale by name takes exactly that file.
    EXPECT_EQ(Image::named("button@2x")->scale(), 2);
    EXPECT_EQ(Image::named("button@2x.png")->scale(), 2);
    EXPECT_FALSE(Image::named("both@3x"));
    EXPECT_EQ(Image::named("only3")->scale(), 3);
    // "_2x_" inside a name is just part of the name.
    ASSERT_TRUE(Image::named("a_2x_b"));
    EXPECT_EQ(Image::named("a_2x_b")->scale(), 1);
    EXPECT_FALSE(Image::named("a"));
}

TEST_F(NamedImageTest, NumberedFramesMakeAnAnimatedImage) {
    for (int i = 0; i < 3; ++i) {
        write("loading" + std::to_string(i) + "@2x.png", 8, 8, 0xFF000000u | static_cast<std::uint32_t>(i));
    }
    write("spin1.png", 2, 2);
    write("spin2.png", 2, 2);
    auto loading = Image::named("loading");
    ASSERT_TRUE(loading);
    EXPECT_TRUE(loading->isAnimated());
    ASSERT_EQ(loading->images().size(), 3u);
    EXPECT_EQ(loading->images()[2]->pixel(0, 0), 0xFF000002u);
    EXPECT_DOUBLE_EQ(loading->duration(), 3.0 / 30);
    EXPECT_EQ(loading->size(), Size(4, 4));
    // The frames are ordinary named images too.
    EXPECT_FALSE(Image::named("loading1")->isAnimated());
    // Numbering may start at 1.
    EXPECT_EQ(Image::named("spin")->images().size(), 2u);
    auto timed = Image::animatedImageNamed("loading", 2);
    ASSERT_TRUE(timed);
    EXPECT_EQ(timed->duration(), 2);
    // A plain file wins over frames.
    write("loading.png", 1, 1);
    Image::clearNamedCache();
    EXPECT_FALSE(Image::named("loading")->isAnimated());
}

TEST_F(NamedImageTest, TheCacheKeepsItsByteBoundDroppingTheLeastRecentlyAskedFor) {
    // Sixteen pictures of 256 x 256 fill the bound exactly; a seventeenth pushes out the oldest.
    constexpr int kSide = 256;
    constexpr std::size_t kOne = std::size_t{kSide} * kSide * 4;
    static_assert(16 * kOne == Image::kNamedCacheBytes && kOne <= Image::kNamedCacheLargestBytes);
    for (int i = 0; i <= 16; ++i) {
        write("p" + std::to_string(i) + ".png", kSide, kSide);
    }
    write("small.png", 2, 2);
    auto first = Image::named("p0");
    const std::vector<std::uint32_t> secondPixels = Image::named("p1")->pixels(); // nothing keeps p1
    for (int i = 2; i < 16; ++i) {
        ASSERT_TRUE(Image::named("p" + std::to_string(i)));
    }
    EXPECT_EQ(Image::namedCacheBytes(), 16 * kOne);
    EXPECT_EQ(Image::named("p0"), first); // asked for again: p1 is now the oldest
    ASSERT_TRUE(Image::named("p16"));
    EXPECT_EQ(Image::namedCacheBytes(), 16 * kOne);
    EXPECT_EQ(Image::named("p0"), first);
    auto again = Image::named("p1"); // read anew; p2, the oldest now, makes room
    ASSERT_TRUE(again);
    EXPECT_EQ(again->pixels(), secondPixels);
    EXPECT_EQ(Image::namedCacheBytes(), 16 * kOne);
    // Small pictures still fit beside them.
    ASSERT_TRUE(Image::named("small"));
    EXPECT_LE(Image::namedCacheBytes(), Image::kNamedCacheBytes);
    Image::clearNamedCache();
    EXPECT_EQ(Image::namedCacheBytes(), 0u);
}

TEST_F(NamedImageTest, APictureStillShownIsFoundAgainNotReadTwice) {
    // A picture is pushed out of the bound while its view still shows it; asked for again, it is
    // the same picture (one copy of its pixels), and back within the bound.
    constexpr std::size_t kOne = std::size_t{256} * 256 * 4;
    for (int i = 0; i <= 16; ++i) {
        write("p" + std::to_string(i) + ".png", 256, 256);
    }
    auto shown = Image::named("p0");
    ASSERT_TRUE(shown);
    for (int i = 1; i <= 16; ++i) {
        ASSERT_TRUE(Image::named("p" + std::to_string(i))); // only the cache holds them
    }
    EXPECT_EQ(Image::namedCacheBytes(), 16 * kOne); // p0 left the bound
    EXPECT_EQ(Image::named("p0"), shown);
    EXPECT_EQ(Image::namedCacheBytes(), 16 * kOne); // and p1 left it for good
    // Once no view holds a picture out of the bound, it is gone: asked for again, it is read anew.
    for (int i = 1; i <= 16; ++i) {
        ASSERT_TRUE(Image::named("p" + std::to_string(i)));
    }
    std::weak_ptr<Image> left = shown;
    shown.reset();
    EXPECT_TRUE(left.expired());
    auto read = Image::named("p0");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->pixelWidth(), 256);
}

TEST_F(NamedImageTest, ALargePictureLivesOnlyAsLongAsSomethingShowsIt) {
    // A banner's placeholder (640 x 300 at twice the points) is shown until the downloaded banner
    // replaces it; then nothing keeps its pixels, and the icons' bound is left to the icons.
    write("banner@2x.png", 640, 300);
    write("icon@2x.png", 40, 40);
    static_assert(std::size_t{640} * 300 * 4 > Image::kNamedCacheLargestBytes);
    auto icon = Image::named("icon");
    auto shown = Image::named("banner");
    ASSERT_TRUE(shown);
    EXPECT_EQ(Image::namedCacheBytes(), std::size_t{40} * 40 * 4);
    // Asked for while shown: the same picture, not a second copy.
    EXPECT_EQ(Image::named("banner.png"), shown);
    EXPECT_EQ(Image::nameOf(*shown), "banner");
    std::weak_ptr<Image> placeholder = shown;
    shown = Image::fromPixels(640, 300, std::vector<std::uint32_t>(640 * 300, 0xFF00FF00u), 2); // downloaded
    EXPECT_TRUE(placeholder.expired());
    EXPECT_EQ(Image::named("icon"), icon);
    // Asked for again, it is read anew.
    auto read = Image::named("banner");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->size(), Size(320, 150));
}

TEST_F(NamedImageTest, APictureIsNamedWhileItLivesAndOnlyAFoundOneIs) {
    write("back@2x.png", 4, 4);
    write("page.png", 750, 1334);
    write("other.png", 750, 1334);
    auto back = Image::named("back.png");
    ASSERT_TRUE(back);
    EXPECT_EQ(Image::nameOf(*back), "back");
    // Copies sharing the pixels carry the name; equal pixels of another picture do not.
    EXPECT_EQ(Image::nameOf(*back->withRenderingMode(ImageRenderingMode::AlwaysTemplate)), "back");
    EXPECT_EQ(Image::nameOf(*back->resizableImage({1, 1, 1, 1})), "back");
    EXPECT_EQ(Image::nameOf(*Image::fromPixels(back->pixelWidth(), back->pixelHeight(), back->pixels(), 2)),
              "");
    // Out of the cache's bound but still shown: still named; gone from everywhere: not.
    auto page = Image::named("page");
    ASSERT_TRUE(Image::named("other"));
    EXPECT_EQ(Image::nameOf(*page), "page");
    Image::clearNamedCache();
    EXPECT_EQ(Image::nameOf(*page), "");
}

TEST_F(NamedImageTest, AnAnimatedImageCostsEveryFrame) {
    for (int i = 0; i < 3; ++i) {
        write("spinner" + std::to_string(i) + ".png", 10, 10);
        write("loading" + std::to_string(i) + ".png", 240, 240);
    }
    ASSERT_TRUE(Image::named("spinner"));
    EXPECT_EQ(Image::namedCacheBytes(), 3u * 10 * 10 * 4);
    // Three frames of 240 x 240 are each small, together a large picture: kept while shown only.
    static_assert(std::size_t{240} * 240 * 4 * 3 > Image::kNamedCacheLargestBytes);
    auto loading = Image::named("loading");
    ASSERT_TRUE(loading);
    EXPECT_EQ(Image::namedCacheBytes(), 3u * 10 * 10 * 4);
    EXPECT_EQ(Image::named("loading"), loading);
    std::weak_ptr<Image> left = loading;
    loading.reset();
    EXPECT_TRUE(left.expired());
}

TEST_F(NamedImageTest, NamesStayInsideTheImagesFolder) {
    write("icons/star.png", 2, 2);
    EXPECT_TRUE(Image::named("icons/star"));
    write("../outside.png", 2, 2);
    ASSERT_TRUE(fs::exists(root_ / "outside.png"));
    for (const char* name :
         {"../outside", "../outside.png", "icons/../../outside", "/etc/passwd", "./icons/star"}) {
        EXPECT_FALSE(Image::named(name)) << name;
    }
    EXPECT_FALSE(Image::named(std::string("icons\0star", 10)));
}

TEST_F(NamedImageTest, CacheFollowsTheResourcesFolder) {
    write("logo.png", 2, 2);
    auto first = Image::named("logo");
    ASSERT_TRUE(first);
    // Files appearing later are found (misses are not cached).
    EXPECT_FALSE(Image::named("later"));
    write("later.png", 1, 1);
    EXPECT_TRUE(Image::named("later"));
    // Another resources folder: the earlier cached picture is not answered for it.
    fs::path other = root_ / "other";
    fs::create_directories(other / "images");
    ::setenv("PELLAK_RESOURCES", other.c_str(), 1);
    Bundle::resetMain();
    EXPECT_FALSE(Image::named("logo"));
}

} // namespace
} // namespace kit
