// The engines' shared table of what a bridge command does to the server page screen
// (tests/support/BridgeEffectCases.h), in the headless engine.

#include "BridgeEffectRead.h"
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
    // The page a new screen opens, with the user's fields the app adds to an own address.
    kit::ScriptedPage added;
    added.title = "p2";
    kit::HeadlessWebEngine::setPage(own + "p2?x=1&userid=7&schoolid=10&version=1.4.1", added);
    for (const auto& c : bridgecases::cases()) {
        SCOPED_TRACE(c.name);
        webtest::clearBridgeEffects();
        services = std::make_shared<webtest::BridgeServices>();
        pellak::WebServices::setShared(services);
        auto screen = pellak::VornWebViewController::initWithURL(own + "p1");
        show(screen);
        for (int i = 2; i <= c.pages; ++i) {
            engine(screen).pageNavigates(own + "p" + std::to_string(i));
            kit::testing::runUntilIdle();
        }
        services->calls.clear(); // the pages' visits
        send(screen, bridgecases::commandFor(c, own));
        const bridgecases::Effect seen = webtest::readBridgeEffect(*screen, *navigation, *services);
        EXPECT_EQ(bridgecases::describe(seen), bridgecases::describe(bridgecases::effectFor(c, own)));
        if (navigation->presentedViewController()) {
            navigation->dismissViewController(false);
        }
        navigation->setNavigationBarHidden(false, false);
        navigation->popToRootViewController(false);
        window->setRootViewController(navigation); // a login puts the main screens in its place
        kit::testing::runUntilIdle();
    }
}

} // namespace
