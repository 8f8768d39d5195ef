// The main-thread rule, checked in this build: an operation on views, screens, windows, tables,
// the application or the main run loop called from another thread stops the program, naming it;
// work that hands its result back to the main loop passes.

#include "kit/foundation/Dispatch.h"
#include "kit/foundation/RunLoop.h"
#include "kit/testing/Fixture.h"
#include "kit/ui/Application.h"
#include "kit/ui/TableView.h"
#include "kit/ui/View.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

using namespace kit;

namespace {

class MainThreadTest : public kit::testing::Test {
protected:
    void SetUp() override {
        kit::testing::Test::SetUp();
        // The check stops the program: each case runs in a fresh copy of this test program.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }
};

void onAnotherThread(const std::function<void()>& work) {
    std::thread(work).join();
}

TEST_F(MainThreadTest, OperationsOffTheMainThreadStopTheProgramNamingThem) {
#ifdef NDEBUG
    GTEST_SKIP() << "the check is compiled out of release builds";
#else
    struct Case {
        const char* operation;
        std::function<void()> run;
    };
    auto view = kit::create<View>(Rect{0, 0, 10, 10});
    auto screen = kit::create<ViewController>();
    auto window = kit::create<Window>();
    auto table = kit::create<TableView>(Rect{0, 0, 320, 480});
    const Case cases[] = {
        {"View::addSubview|View::attachSubview", [&] { view->addSubview(kit::create<View>()); }},
        {"View::setFrame",
         [&] {
             view->setFrame({1, 2, 3, 4});
         }},
        {"ViewController::view|ViewController::loadViewIfNeeded", [&] { screen->view(); }},
        {"Window::makeKeyAndVisible", [&] { window->makeKeyAndVisible(); }},
        {"TableView::reloadData", [&] { table->reloadData(); }},
        {"Application::sendTouch",
         [&] {
             Application::shared().sendTouch(TouchPhase::Began, {5, 5});
         }},
        {"RunLoop::runUntilIdle", [&] { RunLoop::main().runUntilIdle(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation);
        EXPECT_DEATH(onAnotherThread(c.run),
                     std::string("(") + c.operation + ").*called off the main thread");
    }
#endif
}

TEST_F(MainThreadTest, WorkHandedBackToTheMainLoopPasses) {
    auto view = kit::create<View>(Rect{0, 0, 10, 10});
    std::atomic<bool> done{false};
    dispatch::global([&] {
        double width = 42; // worked out off the main thread
        dispatch::main([&, width] {
            view->setFrame({0, 0, width, 10});
            done = true;
        });
    });
    ASSERT_TRUE(kit::testing::runUntil([&] { return done.load(); }));
    EXPECT_EQ(view->frame().width(), 42);
}

} // namespace
