// The pictures opened: a picture of a strip or a grid opens the viewer at that picture, told by
// the pictures themselves (the tapped one and the one the viewer shows largest).

#include "Crawl.h"

#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Screen.h"

#include <bitset>
#include <cstdio>
#include <memory>
#include <string>

namespace pellak::testing::crawl {

namespace {

kit::ImagePtr imageOf(const std::shared_ptr<kit::View>& view) {
    if (auto imageView = std::dynamic_pointer_cast<kit::ImageView>(view)) {
        return imageView->image();
    }
    if (auto button = std::dynamic_pointer_cast<kit::Button>(view)) {
        return button->currentImage() ? button->currentImage() : button->currentBackgroundImage();
    }
    return nullptr;
}

// A picture's look in 64 bits: each of 8 x 8 blocks lighter than the picture's mean or not. A
// picture and its copy at another size read alike; two pictures of the seed do not.
std::bitset<64> lookOf(const kit::Image& picture) {
    const int width = picture.pixelWidth();
    const int height = picture.pixelHeight();
    double blocks[64] = {};
    double mean = 0;
    if (width < 8 || height < 8) {
        return {};
    }
    for (int by = 0; by < 8; ++by) {
        for (int bx = 0; bx < 8; ++bx) {
            double sum = 0;
            int count = 0;
            for (int y = by * height / 8; y < (by + 1) * height / 8; y += 2) {
                for (int x = bx * width / 8; x < (bx + 1) * width / 8; x += 2) {
                    const std::uint32_t pixel = picture.pixels()[static_cast<std::size_t>(y) * width + x];
                    sum += ((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF);
                    ++count;
                }
            }
            blocks[by * 8 + bx] = count ? sum / count : 0;
            mean += blocks[by * 8 + bx] / 64;
        }
    }
    std::bitset<64> look;
    for (int i = 0; i < 64; ++i) {
        look[static_cast<std::size_t>(i)] = blocks[i] > mean;
    }
    return look;
}

bool samePicture(const kit::ImagePtr& a, const kit::ImagePtr& b) {
    if (a == b) {
        return true;
    }
    return (lookOf(*a) ^ lookOf(*b)).count() <= 8;
}

} // namespace

// The picture a tap on the target lands on (the image view or the button under the finger, or one
// inside the control), unless it is a picture of the app's own (a placeholder, an icon).
kit::ImagePtr Crawl::pictureTapped(const Target& target) {
    for (auto view = hitViewAt(target.point); view; view = view->superview()) {
        auto image = imageOf(view);
        if (image) {
            return kit::Image::nameOf(*image).empty() ? image : nullptr;
        }
        if (dynamic_cast<const kit::Control*>(view.get()) || isCell(*view)) {
            break;
        }
    }
    return nullptr;
}

// After a picture's tap opened a viewer (a picture drawn over most of the screen's width), it
// shows the picture tapped.
void Crawl::checkViewer(const Road& road, const kit::ImagePtr& tapped) {
    const double width = kit::Screen::main().bounds().width();
    kit::ImagePtr largest;
    double area = 0;
    for (const auto& drawn : drawnViews()) {
        auto image = imageOf(drawn.view);
        const double shown = drawn.visible.width() * drawn.visible.height();
        if (image && !isEmptyArea(drawn.visible) && drawn.visible.width() >= width * 0.8 && shown > area) {
            largest = image;
            area = shown;
        }
    }
    if (!largest || !kit::Image::nameOf(*largest).empty()) {
        return; // no viewer, or one still loading its picture
    }
    if (!samePicture(tapped, largest)) {
        fail(road, "the picture opens the viewer at another picture");
    } else {
        std::printf("crawler %s: %s opens the viewer at itself\n", role_.c_str(), describe(road).c_str());
    }
}

} // namespace pellak::testing::crawl
