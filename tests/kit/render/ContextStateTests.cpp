// How the walk keeps the drawing context between views: the whole state is saved only around a
// view whose drawing may leave it changed; around the others the matrix alone is kept. The saves
// are counted by standing in front of the library's own save (every call in this program comes
// here first and goes on to the library's).

#include "kit/render/Renderer.h"
#include "support/Helpers.h"

#include "kit/graphics/Image.h"
#include "kit/testing/Fixture.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"

#include <cairo.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

int gSaves = 0;

} // namespace

extern "C" void cairo_save(cairo_t* cr) {
    using Save = void (*)(cairo_t*);
    static const Save library = reinterpret_cast<Save>(dlsym(RTLD_NEXT, "cairo_save"));
    ++gSaves;
    library(cr);
}

namespace {

using namespace kit;
using namespace kit::testing::pixels;

class ContextStateTest : public kit::testing::Test {
protected:
    static std::shared_ptr<View> box(const Rect& frame, const Color& color) {
        auto v = kit::create<View>(frame);
        v->setBackgroundColor(color);
        return v;
    }
    // The saves a picture of view at the scale makes.
    static int savesDrawing(const std::shared_ptr<View>& view, double scale = 1) {
        const int before = gSaves;
        EXPECT_TRUE(render::snapshot(view, scale));
        return gSaves - before;
    }
};

TEST_F(ContextStateTest, PlainViewsAndPicturesAreDrawnWithoutTheWholeStateSaved) {
    // Thirty boxes, each inside the one before, cost no save beyond the root's; a picture in each
    // costs thirty times what one picture's own drawing saves, and no more.
    auto chain = [](bool pictures) {
        auto root = box({0, 0, 100, 100}, Color::whiteColor());
        std::shared_ptr<View> parent = root;
        for (int i = 0; i < 30; ++i) {
            auto next =
                box({1, 1, 90.0 - i * 2, 90.0 - i * 2}, i % 2 ? Color::blueColor() : Color::greenColor());
            if (pictures) {
                auto image = kit::create<ImageView>(Rect(0, 0, 2, 2));
                image->setImage(Image::imageWithColor(Color::redColor(), {4, 4}));
                next->addSubview(image);
            }
            parent->addSubview(next);
            parent = next;
        }
        return root;
    };
    const int alone = savesDrawing(box({0, 0, 100, 100}, Color::whiteColor()));
    EXPECT_EQ(savesDrawing(chain(false)), alone);

    auto one = box({0, 0, 100, 100}, Color::whiteColor());
    auto image = kit::create<ImageView>(Rect(0, 0, 2, 2));
    image->setImage(Image::imageWithColor(Color::redColor(), {4, 4}));
    one->addSubview(image);
    const int picture = savesDrawing(one) - alone;
    EXPECT_GE(picture, 1);
    EXPECT_EQ(savesDrawing(chain(true)), alone + 30 * picture);
}

TEST_F(ContextStateTest, ViewsAfterTextPicturesBordersAndClipsDrawAsTheyWouldAlone) {
    // At half-point offsets on a canvas of two pixels a point, each sibling after views that draw
    // text, pictures, borders and clipped corners lands where it would alone, in its own colour,
    // with its own border width and no clip of the ones before.
    auto scene = [](bool withOthers) {
        auto root = kit::create<View>(Rect(0, 0, 200, 60));
        if (withOthers) {
            auto label = kit::create<Label>(Rect(0.5, 0.5, 40, 20));
            label->setText(std::string("Text"));
            label->setTextColor(Color::redColor());
            root->addSubview(label);
            auto image = kit::create<ImageView>(Rect(40.5, 0.5, 20.25, 20.25));
            image->setImage(Image::imageWithColor(Color::blueColor(), {3, 3}));
            root->addSubview(image);
            auto clipped = box({62.5, 0.5, 30, 30}, Color::greenColor());
            clipped->layer.cornerRadius = 8;
            clipped->layer.masksToBounds = true;
            clipped->layer.borderWidth = 5;
            clipped->layer.borderColor = Color::redColor();
            clipped->addSubview(box({-10, -10, 50, 50}, Color::blueColor()));
            root->addSubview(clipped);
            auto button = Button::buttonWithType(ButtonType::Custom);
            button->setFrame({95.25, 0.75, 40, 20});
            button->setTitle(std::string("Go"), ControlStateNormal);
            root->addSubview(button);
            std::shared_ptr<View> parent = root;
            for (int i = 0; i < 12; ++i) {
                auto next = box({0.3, 0.3, 10, 10}, Color::greenColor());
                parent->addSubview(next);
                parent = next;
            }
        }
        auto last = box({150, 10, 20, 20}, Color::blueColor());
        last->layer.borderWidth = 1;
        last->layer.borderColor = Color::redColor();
        root->addSubview(last);
        root->addSubview(box({175, 40, 20, 20}, Color::blackColor()));
        return root;
    };
    const auto alone = render::snapshot(scene(false), 2);
    const auto after = render::snapshot(scene(true), 2);
    ASSERT_TRUE(alone && after);
    for (int y = 0; y < 120; ++y) {
        for (int x = 290; x < 400; ++x) {
            ASSERT_EQ(after->pixel(x, y), alone->pixel(x, y)) << "at " << x << "," << y;
        }
    }
    EXPECT_EQ(after->pixel(301, 21), kRed);  // the border, a point wide
    EXPECT_EQ(after->pixel(302, 22), kBlue); // inside it
    EXPECT_EQ(after->pixel(299, 21), kClear);
    EXPECT_EQ(after->pixel(389, 119), kBlack);
}

} // namespace
