#pragma once
// Shared pieces of the screen, alert, toast and HUD tests: a fixture with a window, a screen that
// records its callbacks, and touch helpers.

#include "kit/graphics/TextMeasurer.h"
#include "kit/testing/Fixture.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/ToastCenter.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kit::uitest {

using Log = std::vector<std::string>;

// A screen that writes "<name>.<callback>" into a shared log.
class RecordingScreen : public ViewController {
public:
    RecordingScreen(std::string name, std::shared_ptr<Log> log)
        : name_(std::move(name)), log_(std::move(log)) {}
    void viewDidLoad() override { add("didLoad"); }
    void viewWillAppear(bool) override { add("willAppear"); }
    void viewDidAppear(bool) override { add("didAppear"); }
    void viewWillDisappear(bool) override { add("willDisappear"); }
    void viewDidDisappear(bool) override { add("didDisappear"); }
    void didReceiveMemoryWarning() override { add("memoryWarning"); }
    void willMoveToParentViewController(const std::shared_ptr<ViewController>& parent) override {
        add(parent ? "willMoveTo" : "willMoveToNothing");
    }
    void didMoveToParentViewController(const std::shared_ptr<ViewController>& parent) override {
        add(parent ? "didMoveTo" : "didMoveToNothing");
    }
    const std::string& name() const { return name_; }

private:
    void add(const std::string& what) { log_->push_back(name_ + "." + what); }
    std::string name_;
    std::shared_ptr<Log> log_;
};

class ScreenTest : public kit::testing::Test {
protected:
    void SetUp() override {
        kit::testing::Test::SetUp();
        TextMeasurer::install(std::make_shared<FixedTextMeasurer>());
        window = kit::create<Window>();
    }
    void TearDown() override {
        window.reset();
        ToastCenter::resetDefaultCenter();
        Application::reset();
        Keyboard::reset();
        TextMeasurer::install(nullptr);
        kit::testing::Test::TearDown();
    }

    std::shared_ptr<RecordingScreen> screen(const std::string& name) {
        return kit::create<RecordingScreen>(name, log);
    }
    // The log so far, emptied.
    Log take() {
        Log out = *log;
        log->clear();
        return out;
    }
    // Everything in the log except the appearance-free entries (loading, moving).
    Log takeAppearance() {
        Log out;
        for (const auto& e : take()) {
            if (e.find("Appear") != std::string::npos || e.find("Disappear") != std::string::npos) {
                out.push_back(e);
            }
        }
        return out;
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<Log> log = std::make_shared<Log>();
};

// A touch down and up at a point of the screen.
inline void tapAt(Point screenPoint) {
    Application::shared().sendTouch(TouchPhase::Began, screenPoint);
    Application::shared().sendTouch(TouchPhase::Ended, screenPoint);
}

// A tap in the middle of a view on screen.
inline void tap(const std::shared_ptr<View>& view) {
    Rect b = view->bounds();
    tapAt(view->convertPointTo({b.x() + b.width() / 2, b.y() + b.height() / 2}, nullptr));
}

// The buttons under a view with this title, depth first.
inline void collectButtons(const std::shared_ptr<View>& root, const std::string& title,
                           std::vector<std::shared_ptr<Button>>& out) {
    if (auto b = std::dynamic_pointer_cast<Button>(root); b && b->currentTitle() == title) {
        out.push_back(b);
    }
    for (const auto& sub : root->subviews()) {
        collectButtons(sub, title, out);
    }
}

// The first button with this title in any window on screen, topmost window first.
inline std::shared_ptr<Button> findButton(const std::string& title) {
    auto windows = Application::shared().windows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        std::vector<std::shared_ptr<Button>> found;
        collectButtons(*it, title, found);
        if (!found.empty()) {
            return found.front();
        }
    }
    return nullptr;
}

} // namespace kit::uitest
