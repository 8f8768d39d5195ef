#pragma once
// The fixture of the controls' tests: the kit test fixture plus the fixed text measurer, a key
// window of the screen's size, and the application, keyboard and device put back afterwards.

#include "kit/foundation/Device.h"
#include "kit/graphics/TextMeasurer.h"
#include "kit/testing/Fixture.h"
#include "kit/ui/Application.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/Responder.h"
#include "kit/ui/Window.h"

#include <memory>

namespace kit::testing {

class ControlsTest : public Test {
protected:
    void SetUp() override {
        Test::SetUp();
        Device::reset();
        TextMeasurer::install(std::make_shared<FixedTextMeasurer>());
        Keyboard::reset();
        KeyboardManager::resetSharedManager();
        window = kit::create<Window>(Rect(0, 0, 320, 568));
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        if (auto first = Responder::currentFirstResponder()) {
            first->resignFirstResponder();
        }
        window.reset();
        Application::reset();
        Keyboard::reset();
        KeyboardManager::resetSharedManager();
        TextMeasurer::install(nullptr);
        Device::reset();
        Test::TearDown();
    }

    // A finger down and up at a window point.
    void tapAt(Point p) {
        Application::shared().sendTouch(TouchPhase::Began, p);
        Application::shared().sendTouch(TouchPhase::Ended, p);
    }
    // A tap in the middle of a view that is in the window.
    void tap(const std::shared_ptr<View>& view) {
        const Rect b = view->bounds();
        tapAt(view->convertPointTo(b.center(), nullptr));
    }

    std::shared_ptr<Window> window;
};

} // namespace kit::testing
