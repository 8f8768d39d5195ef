/*
 * Builds a horizontally paged scroll view of picture pages once, in viewDidLoad, and fills in the
 * pictures as the pages come near. pictures_ and pictureNames_ run in parallel, both indexed by
 * page. A tap on a page only moves the scroll offset; the scroll callback then loads whatever that
 * offset needs. The button on the last page and the skip areas on the others all end in finish,
 * which swaps the window's root screen.
 */
#include "app/AdverController.h"

#include "CoreLib/Color+Custom.h"
#include "app/AppScreens.h"
#include "app/BSNavigationController.h"
#include "app/ScreenNames.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Window.h"
#include "util/PellakUitlCommon.h"

#include <algorithm>
#include <cmath>

namespace pellak {

// Each limit is inclusive and the tests run upwards, so 568 gives "adver2" and 569 gives "adver3".
std::string AdverController::pictureSet(double screenHeight) {
    if (screenHeight <= 480) {
        return "adver1";
    }
    if (screenHeight <= 568) {
        return "adver2";
    }
    if (screenHeight <= 667) {
        return "adver3";
    }
    return "adver4";
}

void AdverController::viewDidLoad() {
    BSViewController::viewDidLoad();
    // Must be set before the loop; buttonAction also compares with it to recognise the last page.
    count = 4;
    frame = kit::Screen::main().bounds();
    const double W = frame.width();
    const double H = frame.height();
    const std::string set = pictureSet(H);

    contentScrollView = kit::create<kit::ScrollView>(frame);
    contentScrollView->showsVerticalScrollIndicator = false;
    contentScrollView->showsHorizontalScrollIndicator = false;
    contentScrollView->pagingEnabled = true;
    contentScrollView->bounces = false;

    for (long i = 0; i < count; ++i) {
        auto page = kit::create<kit::View>(kit::Rect(i * W, 0, W, H));
        const bool last = i == count - 1;
        auto button = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(0, 0, W, H));
        // The tag is the zero-based page index, from which buttonAction works out the next page.
        button->tag = static_cast<int>(i);
        button->addTarget(
            kit::ControlEventTouchUpInside,
            kit::weakly(sharedAs<AdverController>(), [](AdverController& self, kit::Control& control) {
                self.buttonAction(static_cast<kit::Button&>(control));
            }));
        // The last page's button shrinks from the full page to a centred 200 by 40: at a width of
        // 320 it starts at x = 60.
        if (last) {
            button->setFrame(kit::Rect((W - 200) / 2, H - 80, 200, 40));
            button->setBackgroundColor(Custom::colorWithHexString(kMainColor));
            button->setTitle(kStartTitle);
            button->setTitleColor(kit::Color::whiteColor());
            PellakUitlCommon::setFlat(button, 4);
        }
        auto picture = kit::create<kit::ImageView>(kit::Rect(0, 0, W, H));
        pictures_.push_back(picture);
        // Numbered from 1 while the pages count from 0: at a height of 667 page 0 gets
        // "adver3_1.png".
        pictureNames_.push_back(set + "_" + std::to_string(i + 1) + ".png");
        page->addSubview(picture);
        page->addSubview(button);
        if (!last) {
            auto skip = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(W - 74, 35, 50, 25));
            PellakUitlCommon::setFlat(skip, 4, Custom::colorWithHexString(kMainColor), 1);
            skip->setTitle(kSkipTitle);
            skip->setTitleColor(Custom::colorWithHexString(kMainColor));
            // Gives the tags 4 to 6, clear of the page buttons' 0 to 3. This button has no target
            // of its own.
            skip->tag = static_cast<int>(i + 4);
            page->addSubview(skip);
            // A clear 60 by 60 button laid over the visible 50 by 25 one takes the taps, so the
            // area to hit is larger than what is drawn.
            auto skipTarget =
                kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(W - 74, 25, 60, 60));
            skipTarget->setBackgroundColor(kit::Color::clearColor());
            skipTarget->addTarget(
                kit::ControlEventTouchUpInside,
                kit::weakly(sharedAs<AdverController>(),
                            [](AdverController& self, kit::Control&) { self.buttonAction2(); }));
            page->addSubview(skipTarget);
        }
        contentScrollView->addSubview(page);
    }
    contentScrollView->setContentSize(kit::Size(count * W, H));
    contentScrollView->setDelegate(
        std::static_pointer_cast<kit::ScrollViewDelegate>(sharedAs<AdverController>()));
    view()->addSubview(contentScrollView);
    // The offset is still 0 here, so this loads the first picture only.
    showPicturesNearOffset();
}

void AdverController::scrollViewDidScroll(kit::ScrollView&) {
    showPicturesNearOffset();
}

// A full-screen picture takes milliseconds to decode: the first run's launch decodes the first
// page's alone. Once the pages move, the pages in sight have theirs and the one after them too, so
// a page's picture is there before it scrolls in.
void AdverController::showPicturesNearOffset() {
    // The width is divided by below, and a scroll callback could come before the pages exist.
    const double width = frame.width();
    if (!contentScrollView || pictures_.empty() || width <= 0) {
        return;
    }
    const double offset = contentScrollView->contentOffset().x;
    const long last = static_cast<long>(pictures_.size()) - 1;
    // At a width of 320 and an offset of 480, first is 1, page 2 is partly in sight and page 3 is
    // the one ahead, so pages 1 to 3 are filled. The clamp keeps first a valid index.
    const long first = std::clamp(static_cast<long>(std::floor(offset / width)), 0L, last);
    const long lastInSight = offset > first * width ? first + 1 : first;
    const long upTo = std::min(last, lastInSight + (offset > 0 ? 1 : 0));
    for (long i = first; i <= upTo; ++i) {
        auto& picture = pictures_[static_cast<std::size_t>(i)];
        // Scroll callbacks come in quick succession; a picture already set is not loaded again.
        if (!picture->image()) {
            picture->setImage(kit::Image::named(pictureNames_[static_cast<std::size_t>(i)]));
        }
    }
}

void AdverController::buttonAction(const kit::Button& button) {
    // On the last of 4 pages the tag is 3, so 3 + 1 equals count and the guide ends instead of
    // scrolling on.
    if (button.tag + 1 == count) {
        finish();
        return;
    }
    contentScrollView->setContentOffset(kit::Point(frame.width() * (button.tag + 1), 0), true);
}

void AdverController::buttonAction2() {
    finish();
}

void AdverController::finish() {
    // The animation blocks hold the scroll view itself and not the controller, so the completion
    // can still run if the controller is gone by then.
    auto scroll = contentScrollView;
    kit::View::animate(
        kFadeDuration, [scroll] { scroll->setAlpha(0.7); },
        [scroll](bool) {
            scroll->removeFromSuperview();
            auto window = kit::Application::shared().keyWindow();
            if (window) {
                window->setRootViewController(
                    kit::create<BSNavigationController>(makeScreen(screens::LoginCon)));
            }
        });
}

} // namespace pellak
