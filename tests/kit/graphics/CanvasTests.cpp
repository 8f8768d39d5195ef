#include "kit/graphics/Canvas.h"
#include "kit/graphics/TextMeasurer.h"
#include "support/Helpers.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace kit {
namespace {

using namespace kit::testing::pixels;

std::uint32_t at(const ImagePtr& image, int x, int y) {
    return image->pixel(x, y);
}

unsigned alphaAt(const ImagePtr& image, int x, int y) {
    return image->pixel(x, y) >> 24;
}

TEST(CanvasTest, FillsLandOnThePixelsOfTheirPoints) {
    Canvas canvas({10, 10}, 2);
    EXPECT_EQ(canvas.pixelWidth(), 20);
    canvas.setFillColor(Color::redColor());
    canvas.fillRect({2, 3, 4, 2});
    auto image = canvas.makeImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->scale(), 2);
    EXPECT_EQ(image->size(), Size(10, 10));
    EXPECT_EQ(at(image, 4, 6), kRed);  // top left of the rect
    EXPECT_EQ(at(image, 11, 9), kRed); // bottom right inside
    EXPECT_EQ(at(image, 12, 9), kClear);
    EXPECT_EQ(at(image, 4, 10), kClear);
    EXPECT_EQ(at(image, 3, 6), kClear);
    EXPECT_NE(canvas.nativeContext(), nullptr);

    Canvas opaque({2, 2}, 1, true);
    EXPECT_EQ(at(opaque.makeImage(), 0, 0), 0xFF000000u);
}

// The picture taken holds what was drawn, as a copy would, and outlives the canvas; the canvas
// keeps nothing of it and draws nothing more into it.
TEST(CanvasTest, TakenPictureHoldsTheDrawingAndTheCanvasIsLeftEmpty) {
    ImagePtr taken;
    ImagePtr copy;
    {
        Canvas canvas({6, 4}, 2);
        canvas.setFillColor(Color::redColor());
        canvas.fillRect({1, 1, 2, 2});
        copy = canvas.makeImage();
        taken = canvas.takeImage();
        ASSERT_TRUE(taken);
        EXPECT_EQ(canvas.pixelWidth(), 0);
        EXPECT_EQ(canvas.makeImage(), nullptr);
        EXPECT_EQ(canvas.takeImage(), nullptr);
        canvas.setFillColor(Color::blueColor());
        canvas.fillRect({0, 0, 6, 4});
    }
    EXPECT_EQ(taken->scale(), 2);
    EXPECT_EQ(taken->size(), Size(6, 4));
    EXPECT_EQ(taken->pixels(), copy->pixels());
    EXPECT_EQ(at(taken, 2, 2), kRed);
    EXPECT_EQ(at(taken, 0, 0), kClear);

    Canvas opaque({2, 2}, 1, true);
    EXPECT_EQ(at(opaque.takeImage(), 1, 1), 0xFF000000u);
    EXPECT_EQ(Canvas({0, 3}).takeImage(), nullptr);
}

// A window holds the canvas's surface to show what it drew, past the canvas itself at times (a
// new canvas for a resized window): the surface's pixels stay with it, and pixels something else
// still reads are copied into a picture rather than taken from under it.
TEST(CanvasTest, ASurfaceHeldPastItsCanvasKeepsItsPixels) {
    auto surfaceOf = [](const Canvas& canvas) {
        return cairo_get_target(static_cast<cairo_t*>(canvas.nativeContext()));
    };
    auto firstPixel = [](cairo_surface_t* surface) {
        cairo_surface_flush(surface);
        std::uint32_t pixel = 0;
        std::memcpy(&pixel, cairo_image_surface_get_data(surface), sizeof pixel);
        return pixel;
    };
    cairo_surface_t* held = nullptr;
    {
        Canvas canvas({4, 4});
        canvas.setFillColor(Color::redColor());
        canvas.fillRect({0, 0, 4, 4});
        held = cairo_surface_reference(surfaceOf(canvas));
    }
    EXPECT_EQ(firstPixel(held), kRed);
    cairo_surface_destroy(held);

    Canvas canvas({4, 4});
    canvas.setFillColor(Color::redColor());
    canvas.fillRect({0, 0, 4, 4});
    held = cairo_surface_reference(surfaceOf(canvas));
    ImagePtr taken = canvas.takeImage();
    ASSERT_TRUE(taken);
    EXPECT_EQ(at(taken, 0, 0), kRed);
    EXPECT_EQ(canvas.pixelWidth(), 4);
    EXPECT_EQ(firstPixel(held), kRed);
    cairo_surface_destroy(held);
}

TEST(CanvasTest, TransformsClipsAndSaveRestore) {
    Canvas canvas({20, 20});
    canvas.save();
    canvas.translate(10, 10);
    canvas.scaleBy(2, 2);
    EXPECT_EQ(canvas.transform(), AffineTransform(2, 0, 0, 2, 10, 10));
    canvas.setFillColor(Color::blueColor());
    canvas.fillRect({0, 0, 2, 2}); // covers 10..14
    canvas.restore();
    EXPECT_TRUE(canvas.transform().isIdentity());

    canvas.save();
    canvas.clipToRect({0, 0, 5, 20});
    canvas.fillRect({0, 0, 20, 2}); // default fill is black; clipped to x < 5
    canvas.restore();
    canvas.fillRect({0, 18, 20, 2}); // clip gone

    canvas.save();
    canvas.translate(2, 6);
    canvas.rotate(std::numbers::pi / 2); // x now points down
    canvas.setFillColor(Color::greenColor());
    canvas.fillRect({0, 0, 4, 1}); // becomes x 1..2, y 6..10
    canvas.restore();

    auto image = canvas.makeImage();
    EXPECT_EQ(at(image, 10, 10), kBlue);
    EXPECT_EQ(at(image, 13, 13), kBlue);
    EXPECT_EQ(at(image, 14, 14), kClear);
    EXPECT_EQ(at(image, 4, 1), 0xFF000000u);
    EXPECT_EQ(at(image, 5, 1), kClear);
    EXPECT_EQ(at(image, 19, 19), 0xFF000000u);
    EXPECT_EQ(at(image, 1, 8), kGreen);
    EXPECT_EQ(at(image, 3, 8), kClear);
}

TEST(CanvasTest, ShapesStrokesAndDashes) {
    Canvas canvas({40, 40});
    canvas.setFillColor(Color::redColor());
    canvas.fillRoundedRect({0, 0, 20, 20}, 8);
    canvas.fillEllipse({20, 20, 20, 20});
    canvas.setStrokeColor(Color::blueColor());
    canvas.setLineWidth(2);
    canvas.strokeLine({0, 30}, {20, 30});
    canvas.setLineDash({4, 4});
    canvas.strokeLine({0, 36}, {20, 36});
    auto image = canvas.makeImage();
    EXPECT_EQ(at(image, 10, 10), kRed);
    EXPECT_EQ(at(image, 0, 0), kClear);   // rounded corner
    EXPECT_EQ(at(image, 10, 0), kRed);    // straight edge
    EXPECT_EQ(at(image, 30, 30), kRed);   // ellipse centre
    EXPECT_EQ(at(image, 21, 21), kClear); // outside the ellipse, inside its box
    EXPECT_EQ(at(image, 10, 29), kBlue);
    EXPECT_EQ(at(image, 10, 30), kBlue);
    EXPECT_EQ(at(image, 10, 31), kClear);
    EXPECT_EQ(at(image, 1, 35), kBlue);  // dash
    EXPECT_EQ(at(image, 6, 35), kClear); // gap
    EXPECT_EQ(at(image, 9, 35), kBlue);

    Canvas pathCanvas({10, 10});
    Path hole = Path::rect({0, 0, 10, 10});
    hole.addRect({3, 3, 4, 4});
    pathCanvas.fillPath(hole, FillRule::EvenOdd);
    auto holed = pathCanvas.makeImage();
    EXPECT_EQ(alphaAt(holed, 1, 1), 255u);
    EXPECT_EQ(alphaAt(holed, 5, 5), 0u);
}

TEST(CanvasTest, AlphaClearAndPatternColours) {
    Canvas canvas({10, 10});
    canvas.setAlpha(0.5);
    canvas.setFillColor(Color::whiteColor());
    canvas.fillRect({0, 0, 10, 10});
    canvas.setAlpha(1);
    canvas.clearRect({0, 0, 5, 10});
    auto image = canvas.makeImage();
    EXPECT_EQ(at(image, 7, 5), 0x80808080u);
    EXPECT_EQ(at(image, 2, 5), kClear);

    // A pattern colour tiles its image from the origin.
    auto tile = Image::fromPixels(2, 1, {kRed, kBlue});
    Canvas patterned({6, 2});
    patterned.setFillColor(Color::colorWithPatternImage(tile));
    patterned.fillRect({0, 0, 6, 2});
    auto stripes = patterned.makeImage();
    EXPECT_EQ(at(stripes, 0, 0), kRed);
    EXPECT_EQ(at(stripes, 1, 1), kBlue);
    EXPECT_EQ(at(stripes, 4, 0), kRed);
    EXPECT_EQ(at(stripes, 5, 0), kBlue);
}

// A pattern colour whose picture the device enlarges two, four or eight times is filled from a
// copy enlarged once: pixel for pixel what sampling the picture on every fill gives, at whole and
// at fractional origins, and again once the copy is kept.
TEST(CanvasTest, APatternEnlargedOnceFillsTheSamePixels) {
    const std::vector<std::uint32_t> colours = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF808000,
                                                0xFF008080, 0xFF800080, 0xFF404040, 0xFFC0C0C0,
                                                0xFF102030, 0xFFF0E0D0, 0xFF00FF80, 0xFF8000FF};
    auto tile = Image::fromPixels(4, 3, colours);
    cairo_surface_t* tileSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 3);
    cairo_surface_flush(tileSurface);
    for (int y = 0; y < 3; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(tileSurface) +
                                                     y * cairo_image_surface_get_stride(tileSurface));
        for (int x = 0; x < 4; ++x) {
            row[x] = colours[static_cast<std::size_t>(y * 4 + x)];
        }
    }
    cairo_surface_mark_dirty(tileSurface);
    struct Case {
        double scale, x, y;
    };
    for (const Case c : {Case{2, 0, 0}, Case{2, 3, -1}, Case{3, 1, 2}, Case{2, 0.25, 0}, Case{1, 0, 0}}) {
        SCOPED_TRACE(::testing::Message() << c.scale << " at " << c.x << "," << c.y);
        // Sampled from the picture itself, as every fill did.
        const int w = static_cast<int>(20 * c.scale), h = static_cast<int>(10 * c.scale);
        cairo_surface_t* expected = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cairo_surface_set_device_scale(expected, c.scale, c.scale);
        cairo_t* cr = cairo_create(expected);
        cairo_translate(cr, c.x, c.y);
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(tileSurface);
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
        cairo_set_source(cr, pattern);
        cairo_rectangle(cr, 1, 1, 17, 7);
        cairo_fill(cr);
        cairo_pattern_destroy(pattern);
        cairo_destroy(cr);
        cairo_surface_flush(expected);
        for (int round = 0; round < 2; ++round) {
            Canvas canvas({20, 10}, c.scale);
            canvas.translate(c.x, c.y);
            canvas.setFillColor(Color::colorWithPatternImage(tile));
            canvas.fillRect({1, 1, 17, 7});
            auto image = canvas.makeImage();
            int differing = 0;
            for (int y = 0; y < h; ++y) {
                const auto* row = reinterpret_cast<const std::uint32_t*>(
                    cairo_image_surface_get_data(expected) + y * cairo_image_surface_get_stride(expected));
                for (int x = 0; x < w; ++x) {
                    differing += image->pixel(x, y) != row[x];
                }
            }
            EXPECT_EQ(differing, 0) << "fill " << round;
        }
        cairo_surface_destroy(expected);
    }
    cairo_surface_destroy(tileSurface);
}

TEST(CanvasTest, Gradients) {
    Canvas canvas({100, 10});
    canvas.drawLinearGradient({{0, Color::redColor()}, {1, Color::blueColor()}}, {20, 0}, {80, 0});
    auto image = canvas.makeImage();
    EXPECT_EQ(alphaAt(image, 10, 5), 0u); // before the start, not extended
    EXPECT_EQ(alphaAt(image, 90, 5), 0u);
    Color middle = image->colorAt(50, 5);
    EXPECT_NEAR(middle.red(), 0.5, 0.03);
    EXPECT_NEAR(middle.blue(), 0.5, 0.03);
    EXPECT_GT(image->colorAt(22, 5).red(), 0.9);

    Canvas extended({100, 10});
    extended.drawLinearGradient({{0, Color::redColor()}, {1, Color::blueColor()}}, {20, 0}, {80, 0}, true,
                                false);
    auto e = extended.makeImage();
    EXPECT_EQ(at(e, 5, 5), kRed);
    EXPECT_EQ(alphaAt(e, 95, 5), 0u);

    Canvas radial({40, 40});
    radial.drawRadialGradient({{0, Color::whiteColor()}, {1, Color::blackColor()}}, {20, 20}, 0, {20, 20},
                              10);
    auto r = radial.makeImage();
    EXPECT_GT(r->colorAt(20, 20).red(), 0.9);
    EXPECT_LT(r->colorAt(28, 20).red(), 0.3);
    EXPECT_EQ(alphaAt(r, 2, 2), 0u);
}

TEST(CanvasTest, ImagesByRectContentModeAndCaps) {
    auto twoByOne = Image::fromPixels(2, 1, {kRed, kBlue});
    Canvas canvas({40, 20});
    canvas.drawImage(*twoByOne, Rect(0, 0, 20, 10));                               // stretched
    canvas.drawImage(*twoByOne, Rect(20, 0, 20, 20), ContentMode::ScaleAspectFit); // 20 x 10, centred
    auto image = canvas.makeImage();
    EXPECT_EQ(at(image, 1, 1), kRed);
    EXPECT_EQ(at(image, 18, 8), kBlue);
    EXPECT_EQ(at(image, 30, 2), kClear); // band above the fitted picture
    EXPECT_EQ(at(image, 22, 8), kRed);
    EXPECT_EQ(at(image, 38, 12), kBlue);

    // A 3 x 3 picture with green corners and a red middle, caps of one point, drawn 12 x 12:
    // the corners stay one pixel, the rest is red.
    std::vector<std::uint32_t> px(9, kRed);
    for (int i : {0, 2, 6, 8}) {
        px[static_cast<std::size_t>(i)] = kGreen;
    }
    auto framed = Image::fromPixels(3, 3, px);
    for (auto mode : {ImageResizingMode::Stretch, ImageResizingMode::Tile}) {
        Canvas capped({12, 12});
        capped.drawImage(*framed->resizableImage({1, 1, 1, 1}, mode), Rect(0, 0, 12, 12));
        auto c = capped.makeImage();
        EXPECT_EQ(at(c, 0, 0), kGreen);
        EXPECT_EQ(at(c, 11, 11), kGreen);
        EXPECT_EQ(at(c, 11, 0), kGreen);
        EXPECT_EQ(at(c, 1, 0), kRed);
        EXPECT_EQ(at(c, 6, 6), kRed);
        EXPECT_EQ(at(c, 10, 11), kRed);
    }

    // Without caps the same picture just stretches: the corners grow.
    Canvas plain({12, 12});
    plain.drawImage(*framed, Point(0, 0));
    plain.drawImage(*framed, Rect(0, 0, 12, 12));
    EXPECT_EQ(at(plain.makeImage(), 1, 1), kGreen);

    // A clear pixel stretched over a picture leaves it as it was; an opaque one covers it, at
    // full or part strength.
    Canvas over({8, 8});
    over.drawImage(*twoByOne, Rect(0, 0, 8, 8));
    over.drawImage(*Image::fromPixels(1, 1, {kClear}), Rect(0, 0, 8, 8));
    EXPECT_EQ(at(over.makeImage(), 1, 1), kRed);
    over.drawImage(*Image::fromPixels(1, 1, {kGreen}), Rect(0, 0, 4, 8));
    EXPECT_EQ(at(over.makeImage(), 1, 1), kGreen);
    over.setAlpha(0.5);
    over.drawImage(*Image::fromPixels(1, 1, {kGreen}), Rect(4, 0, 4, 8));
    const auto halfway = over.makeImage()->colorAt(6, 1);
    EXPECT_NEAR(halfway.green(), 0.5, 0.05);
    EXPECT_NEAR(halfway.blue(), 0.5, 0.05);
}

TEST(CanvasTest, MaskFillPaintsTheShape) {
    auto shape = Image::fromPixels(2, 1, {0xFF000000u, 0});
    Canvas canvas({4, 2});
    canvas.fillMask(*shape, {0, 0, 4, 2}, Color::redColor());
    auto image = canvas.makeImage();
    EXPECT_EQ(at(image, 0, 1), kRed);
    EXPECT_EQ(at(image, 3, 1), kClear);
}

TEST(CanvasTest, ShadowIsAnOffsetBlurredCopy) {
    Canvas canvas({60, 60});
    canvas.setShadow({10, 10}, 4, Color::blackColor());
    canvas.setFillColor(Color::redColor());
    canvas.fillRect({10, 10, 20, 20});
    canvas.clearShadow();
    canvas.fillRect({45, 0, 5, 5});
    auto image = canvas.makeImage();
    EXPECT_EQ(at(image, 20, 20), kRed);        // the shape itself on top
    EXPECT_EQ(at(image, 35, 35), 0xFF000000u); // deep inside the shadow
    EXPECT_GT(alphaAt(image, 40, 35), 0u);     // the blurred edge
    EXPECT_LT(alphaAt(image, 40, 35), 255u);
    EXPECT_EQ(alphaAt(image, 5, 5), 0u);   // nothing up and to the left
    EXPECT_EQ(alphaAt(image, 55, 10), 0u); // no shadow after clearShadow
}

TEST(CanvasTest, TextIsDrawnInsideItsRectangle) {
    TextMeasurer::install(std::make_shared<FixedTextMeasurer>());
    auto inkRows = [](const ImagePtr& image, int x0, int x1) {
        int top = -1, bottom = -1;
        for (int y = 0; y < image->pixelHeight(); ++y) {
            for (int x = x0; x < x1; ++x) {
                if (alphaAt(image, x, y) > 128) {
                    if (top < 0) {
                        top = y;
                    }
                    bottom = y;
                    break;
                }
            }
        }
        return std::make_pair(top, bottom);
    };
    TextStyle style;
    style.font = Font::systemFont(20);
    Canvas canvas({200, 100});
    canvas.drawText("你好你好", Rect(10, 10, 50, 100), style); // two lines of two characters
    auto image = canvas.makeImage();
    auto [top, bottom] = inkRows(image, 0, 200);
    EXPECT_GE(top, 10);
    EXPECT_GT(bottom, 10 + 24); // reaches into the second line (line height 24)
    EXPECT_LT(bottom, 10 + 48);
    for (int y = 0; y < 100; ++y) {
        EXPECT_EQ(alphaAt(image, 70, y), 0u); // nothing right of the wrap width
    }

    style.numberOfLines = 1;
    style.alignment = TextAlignment::Right;
    Canvas one({200, 100});
    one.drawText("你好你好", Rect(0, 0, 100, 100), style);
    auto single = one.makeImage();
    auto rows = inkRows(single, 0, 200);
    EXPECT_LT(rows.second, 24);
    // Right-aligned: ink near the right edge, none at the left.
    EXPECT_EQ(inkRows(single, 0, 20).first, -1);
    EXPECT_NE(inkRows(single, 80, 100).first, -1);

    Canvas point({100, 40});
    point.drawText("Hi", Point(0, 0), Font::systemFont(20), Color::blueColor());
    auto hi = point.makeImage();
    EXPECT_NE(inkRows(hi, 0, 20).first, -1);
    EXPECT_EQ(inkRows(hi, 40, 100).first, -1);
    TextMeasurer::install(nullptr);
}

// The pixels of the canvas whose alpha is neither 0 nor 255 (edges that were filtered).
int partlyCovered(const ImagePtr& image) {
    int count = 0;
    for (int y = 0; y < image->pixelHeight(); ++y) {
        for (int x = 0; x < image->pixelWidth(); ++x) {
            const unsigned a = alphaAt(image, x, y);
            count += a != 0 && a != 255 ? 1 : 0;
        }
    }
    return count;
}

TEST(CanvasTest, PicturesOfOnePixelToAPixelLandOnWholePixels) {
    // A 4 x 4 picture at scale 2 is 2 x 2 points: on a canvas of scale 2 each of its pixels is one
    // of the canvas's, so it is drawn at the whole pixels nearest to where it was asked for.
    auto red = Image::fromPixels(4, 4, std::vector<std::uint32_t>(16, kRed), 2);
    struct Case {
        const char* name;
        Point at;
        double shift; // a translation of the canvas before drawing
        Point firstPixel;
    };
    for (const Case& c :
         {Case{"fraction of a pixel", {1.3, 1.2}, 0, {3, 2}}, Case{"rounded up", {1.3, 1.4}, 0, {3, 3}},
          Case{"through a translation", {1, 1}, 0.3, {3, 3}}}) {
        SCOPED_TRACE(c.name);
        Canvas canvas({10, 10}, 2);
        canvas.translate(c.shift, c.shift);
        canvas.drawImage(*red, Rect(c.at, Size(2, 2)));
        auto image = canvas.makeImage();
        EXPECT_EQ(partlyCovered(image), 0);
        const int x0 = static_cast<int>(c.firstPixel.x), y0 = static_cast<int>(c.firstPixel.y);
        EXPECT_EQ(at(image, x0, y0), kRed);
        EXPECT_EQ(at(image, x0 + 3, y0 + 3), kRed);
        EXPECT_EQ(at(image, x0 - 1, y0), kClear);
        EXPECT_EQ(at(image, x0 + 4, y0 + 3), kClear);
        EXPECT_EQ(at(image, x0, y0 + 4), kClear);
    }

    // Under a shadow the picture lands on whole pixels too, its shadow below it.
    Canvas shadowed({10, 10}, 2);
    shadowed.setShadow({2, 2}, 0, Color::blackColor());
    shadowed.drawImage(*red, Rect(1.3, 1.2, 2, 2));
    auto withShadow = shadowed.makeImage();
    EXPECT_EQ(at(withShadow, 3, 2), kRed);
    EXPECT_EQ(at(withShadow, 6, 5), kRed);
    EXPECT_EQ(at(withShadow, 8, 7), kBlack);

    // Pictures drawn at another size, or turned, are filtered where they fall.
    Canvas stretched({10, 10}, 2);
    stretched.drawImage(*red, Rect(1.3, 1.2, 3, 3));
    EXPECT_GT(partlyCovered(stretched.makeImage()), 0);
    Canvas turned({10, 10}, 2);
    turned.translate(5, 5);
    turned.rotate(0.3);
    turned.drawImage(*red, Rect(-1, -1, 2, 2));
    EXPECT_GT(partlyCovered(turned.makeImage()), 0);
}

TEST(CanvasTest, PicturesDrawnAgainAtOneSizeAreScaledOnceAndStayThePicture) {
    // A 30 x 30 picture, red on the left and blue on the right, shrunk to 12 x 12 points on a
    // canvas of scale 2 (24 pixels) at a fraction of a pixel.
    auto halves = [](std::uint32_t left, std::uint32_t right) {
        std::vector<std::uint32_t> px(900);
        for (int i = 0; i < 900; ++i) {
            px[static_cast<std::size_t>(i)] = i % 30 < 15 ? left : right;
        }
        return Image::fromPixels(30, 30, px);
    };
    auto draw = [](const Image& picture) {
        Canvas canvas({20, 20}, 2);
        canvas.drawImage(picture, Rect(2.3, 2.2, 12, 12));
        return canvas.makeImage();
    };
    auto picture = halves(kRed, kBlue);
    const auto first = draw(*picture);
    EXPECT_GT(partlyCovered(first), 0); // filtered where it fell
    for (int round = 0; round < 3; ++round) {
        const auto again = draw(*picture);
        EXPECT_EQ(partlyCovered(again), 0);  // from the copy, at whole pixels
        EXPECT_EQ(at(again, 4, 10), kClear); // 2.3 points: 4.6 pixels, drawn from 5
        EXPECT_EQ(at(again, 5, 10), kRed);
        EXPECT_EQ(at(again, 22, 10), kBlue);
        EXPECT_EQ(at(again, 28, 10), kBlue);
        EXPECT_EQ(at(again, 29, 10), kClear);
    }
    // A picture gone never lends its copy to a new one, wherever the new one's pixels are.
    picture.reset();
    for (int i = 0; i < 4; ++i) {
        auto other = halves(kGreen, kGreen);
        draw(*other);
        EXPECT_EQ(at(draw(*other), 22, 10), kGreen);
    }
}

// An opaque picture covers what is below it; one with transparency lets it through, drawn at
// its own size or shrunk (from its scaled copy), whatever picture was drawn before it with its
// pixels at the same address.
TEST(CanvasTest, OpaquePicturesCoverAndOthersLetWhatIsBelowThrough) {
    constexpr std::uint32_t kHalfGreen = 0x80008000; // premultiplied: half-transparent green
    auto draw = [](const Image& picture, double alpha) {
        Canvas canvas({30, 10}, 1);
        canvas.setFillColor(Color::redColor());
        canvas.fillRect({0, 0, 30, 10});
        canvas.setAlpha(alpha);
        canvas.drawImage(picture, Rect(0, 0, 10, 10));
        for (int i = 0; i < 2; ++i) {
            canvas.drawImage(picture, Rect(10, 0, 5, 5)); // the second time from its copy
        }
        return canvas.makeImage();
    };
    auto channel = [](std::uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xFF); };
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        const bool opaque = round % 2 == 0;
        auto picture =
            Image::fromPixels(10, 10, std::vector<std::uint32_t>(100, opaque ? kBlue : kHalfGreen));
        for (const double alpha : {1.0, 0.5}) {
            const auto image = draw(*picture, alpha);
            for (const int x : {5, 12}) {
                const std::uint32_t p = image->pixel(x, 2);
                EXPECT_EQ(p >> 24, 0xFFu);
                if (opaque && alpha == 1) {
                    EXPECT_EQ(p, kBlue);
                } else {
                    // Red still shows through, under the picture's own colour.
                    EXPECT_GT(channel(p, 16), 0x30);
                    EXPECT_GT(channel(p, opaque ? 0 : 8), 0x30);
                }
            }
            EXPECT_EQ(image->pixel(20, 2), kRed);
        }
    }
}

TEST(CanvasTest, LinesDrawnAgainLookTheSame) {
    TextStyle style;
    style.font = Font::systemFont(16);
    auto draw = [&](std::string_view text, double scale = 1) {
        Canvas canvas({160, 40});
        canvas.scaleBy(scale, scale);
        canvas.drawText(text, Rect(2, 2, 150 / scale, 30 / scale), style);
        return canvas.makeImage();
    };
    auto samePixels = [](const ImagePtr& a, const ImagePtr& b) { return a->pixels() == b->pixels(); };
    const auto first = draw("校园 Campus 1");
    EXPECT_GT(partlyCovered(first), 0); // something was drawn
    EXPECT_TRUE(samePixels(draw("校园 Campus 1"), first));
    EXPECT_FALSE(samePixels(draw("校园 Campus 2"), first));

    // Half the size drawn twice as large covers what the line covers (the kept line is the
    // one of its font), and afterwards the line draws as before.
    auto inkRight = [](const ImagePtr& image) {
        int right = -1;
        for (int y = 0; y < image->pixelHeight(); ++y) {
            for (int x = 0; x < image->pixelWidth(); ++x) {
                if (alphaAt(image, x, y) > 128) {
                    right = std::max(right, x);
                }
            }
        }
        return right;
    };
    style.font = Font::systemFont(8);
    const auto scaled = draw("校园 Campus 1", 2);
    style.font = Font::systemFont(16);
    EXPECT_NEAR(inkRight(scaled), inkRight(first) + 2, 2); // the scaled one starts at 4, not 2
    EXPECT_TRUE(samePixels(draw("校园 Campus 1"), first));

    // Many other lines in between, and a line too long to keep, change nothing.
    for (int i = 0; i < 600; ++i) {
        draw("第" + std::to_string(i) + "行");
    }
    EXPECT_GT(partlyCovered(draw(std::string(400, 'x'))), 0);
    EXPECT_TRUE(samePixels(draw("校园 Campus 1"), first));
}

// A line in runs of fonts is drawn through one layout; each run lands where it lands drawn on
// its own, on its font's baseline beside the width measured before it (Pango would set Han text
// of mixed sizes on one ideographic baseline instead).
TEST(CanvasTest, RunsOfFontsLandWhereTheyLandDrawnApart) {
    using Runs = std::vector<std::pair<std::size_t, Font>>;
    const Font big = Font::systemFont(40), small = Font::systemFont(14), bold = Font::boldSystemFont(14);
    struct Case {
        std::string text;
        Runs runs;
        double scale;
    };
    const Case cases[] = {
        {"12月14日 周一", {{0, big}, {2, small}, {5, big}, {7, small}}, 2},
        {"第12教学周", {{0, small}, {3, big}, {5, small}}, 1},
        {"Ab 中文", {{0, small}, {3, bold}}, 2},
    };
    for (const Case& c : cases) {
        const Point origin(3, 50);
        Canvas joined({220, 70}, c.scale);
        ASSERT_TRUE(joined.drawTextRuns(c.text, c.runs, origin, Color::blueColor())) << c.text;
        Canvas apart({220, 70}, c.scale);
        double x = origin.x;
        for (std::size_t i = 0; i < c.runs.size(); ++i) {
            const auto& [start, font] = c.runs[i];
            const std::size_t end = i + 1 < c.runs.size() ? c.runs[i + 1].first : c.text.size();
            const std::string piece = c.text.substr(start, end - start);
            apart.drawText(piece, Point(x, origin.y - font.ascender()), font, Color::blueColor());
            x += TextMeasurer::current()->width(piece, font);
        }
        const auto image = joined.makeImage();
        EXPECT_GT(partlyCovered(image), 0) << c.text;
        EXPECT_TRUE(image->pixels() == apart.makeImage()->pixels()) << c.text;
    }

    // Runs that do not start at the text's start, go back, or start past its end draw nothing.
    for (const Runs& bad :
         {Runs{{1, small}}, Runs{{0, small}, {4, big}, {2, small}}, Runs{{0, small}, {40, big}}, Runs{}}) {
        Canvas canvas({100, 40});
        EXPECT_FALSE(canvas.drawTextRuns("12月14日", bad, {0, 30}, Color::blueColor()));
        EXPECT_EQ(partlyCovered(canvas.makeImage()), 0);
    }
}

TEST(CanvasTest, BadInputDrawsNothingAndNeverBreaksTheCanvas) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Canvas canvas({10, 10});
    canvas.restore(); // nothing saved
    canvas.fillRect({nan, 0, 5, 5});
    canvas.setLineDash({0, 0});
    canvas.setLineDash({-1, 2});
    canvas.strokeLine({0, 0}, {10, 10});
    canvas.save();
    canvas.scaleBy(0, 1); // flattens everything until restore
    canvas.fillRect({0, 0, 10, 10});
    canvas.restore();
    canvas.drawRadialGradient({{0, Color::redColor()}}, {5, 5}, -3, {5, 5}, -1);
    canvas.drawText("", Rect(0, 0, 10, 10), {});
    canvas.drawText(std::string("\xFF\xFE\x00", 3), Rect(0, 0, 10, 10), {});
    canvas.setFillColor(Color::greenColor());
    canvas.fillRect({0, 0, 1, 1});
    auto image = canvas.makeImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(at(image, 0, 0), kGreen); // still drawing after all that

    Canvas empty({0, 10});
    empty.fillRect({0, 0, 10, 10});
    EXPECT_EQ(empty.pixelWidth(), 0);
    EXPECT_FALSE(empty.makeImage());
    Canvas huge({1e9, 1e9});
    EXPECT_FALSE(huge.makeImage());
}

} // namespace
} // namespace kit
