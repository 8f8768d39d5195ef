// The engines' shared table of what a bridge command does to the server page screen
// (tests/support/BridgeEffectCases.h), in the headless engine.

#include "WebScreenFixture.h"
#include "support/BridgeEffectCases.h"

#include "kit/foundation/UserDefaults.h"
#include "kit/ui/NavigationController.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class BridgeEffectCasesTest : public webtest::WebScreenTest {};

TEST_F(BridgeEffectCasesTest, EachCommandHasTheSameEffectOnEveryEngine) {
    const std::string own = "http://pages.own.example:83/";
    for (int i = 1; i <= 3; ++i) {
        kit::ScriptedPage page;
        page.title = "p" + std::to_string(i);
        kit::HeadlessWebEngine::setPage(own + page.title, page);
    }
    for (const auto& c : bridgecases::cases()) {
        SCOPED_TRACE(c.name);
        kit::UserDefaults::standard().removeObjectForKey("tel");
        services->opened.clear();
        services->taps.clear();
        auto screen = pellak::VornWebViewController::initWithURL(own + "p1");
        show(screen);
        for (int i = 2; i <= c.pages; ++i) {
            engine(screen).pageNavigates(own + "p" + std::to_string(i));
            kit::testing::runUntilIdle();
        }
        send(screen, bridgecases::commandFor(c, own));
        bridgecases::Effect seen;
        const std::string shown = screen->webView()->documentURL().value_or("");
        seen.page = shown.substr(shown.rfind('/') + 1);
        seen.title = screen->title().value_or("");
        seen.barHidden = navigation->isNavigationBarHidden();
        seen.screens = static_cast<int>(navigation->viewControllers().size());
        seen.opened = services->opened.empty() ? "" : services->opened.back();
        seen.tapped = services->taps.empty() ? "" : services->taps.back()->data.value_or("");
        seen.tel = kit::UserDefaults::standard().stringForKey("tel").value_or("");
        EXPECT_EQ(bridgecases::describe(seen), bridgecases::describe(bridgecases::effectFor(c, own)));
        navigation->setNavigationBarHidden(false, false);
        navigation->popToRootViewController(false);
        kit::testing::runUntilIdle();
    }
}

} // namespace
