/*
 * Holds the one set of account hooks and the helpers the account screens build on: reading stored
 * values, making field rows and buttons, and changing screens. The layout helpers add what they
 * make to the given parent and return it, so that the caller can attach actions or read the text.
 * The navigation helpers do nothing when a screen or its navigation controller is absent.
 */
#include "account/AccountUI.h"

#include "account/AccountHooks.h"

#include "CoreLib/Color+Custom.h"
#include "app/BSNavigationController.h"
#include "kit/foundation/SecureStore.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/graphics/Font.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ScreenRegistry.h"
#include "kit/ui/TextField.h"

namespace pellak::account {

AccountHooks& accountHooks() {
    // Made on first use and then the same object for the whole run, so a hook set through the
    // returned reference is seen by later callers.
    static AccountHooks hooks;
    return hooks;
}

std::string storedText(const char* key) {
    // An absent key and a stored empty text look the same here; storedOptional() tells them apart.
    return storedOptional(key).value_or("");
}

std::optional<std::string> storedOptional(const char* key) {
    const kit::Value value = kit::UserDefaults::standard().objectForKey(key);
    // A stored null counts as absent too, so callers have one case to handle instead of two.
    if (value.isNil() || value.isNull()) {
        return std::nullopt;
    }
    return value.stringValue();
}

bool secretStored(const char* key) {
    return !kit::SecureStore::standard().objectForKey(key).isNil();
}

std::shared_ptr<kit::TextField> addFieldRow(const std::shared_ptr<kit::View>& parent, double y,
                                            const std::string& placeholder, bool secure,
                                            std::shared_ptr<kit::View>* row) {
    // A parent that has not been laid out yet has width 0, so the screen's width stands in. The
    // field is inset 15 points on each side: a width of 320 gives a field 290 wide.
    const double width =
        parent->bounds().width() > 0 ? parent->bounds().width() : kit::Screen::main().bounds().width();
    auto box = kit::create<kit::View>(kit::Rect(0, y, width, 44));
    box->setBackgroundColor(kit::Color::whiteColor());
    auto field = kit::create<kit::TextField>(kit::Rect(15, 0, width - 30, 44));
    field->setPlaceholder(placeholder);
    field->setSecureTextEntry(secure);
    field->setFont(kit::Font::systemFont(15));
    box->addSubview(field);
    parent->addSubview(box);
    // The row is optional, for callers that want to move or hide the whole line and not just its
    // field.
    if (row) {
        *row = box;
    }
    return field;
}

std::shared_ptr<kit::Button> addWideButton(const std::shared_ptr<kit::View>& parent, const kit::Rect& frame,
                                           const std::string& title) {
    // No action is attached here; the caller adds its own target to the returned button.
    auto button = kit::Button::buttonWithType(kit::ButtonType::Custom);
    button->setFrame(frame);
    button->setTitle(title);
    button->setTitleColor(kit::Color::whiteColor());
    button->setBackgroundColor(Custom::colorWithHexString(kit::Value("32cbbb")));
    parent->addSubview(button);
    return button;
}

void pushScreen(const std::shared_ptr<kit::ViewController>& from,
                const std::shared_ptr<kit::ViewController>& screen) {
    if (!from || !screen) {
        return;
    }
    // Set before the push, so that the flag is already in place when the navigation controller
    // takes the screen.
    screen->hidesBottomBarWhenPushed = true;
    if (auto navigation = from->navigationController()) {
        navigation->pushViewController(screen, true);
    }
}

void pushScreenNamed(const std::shared_ptr<kit::ViewController>& from, const std::string& className) {
    pushScreen(from, kit::ScreenRegistry::shared().make(className));
}

void presentInNavigation(const std::shared_ptr<kit::ViewController>& from,
                         const std::shared_ptr<kit::ViewController>& screen) {
    if (!from || !screen) {
        return;
    }
    from->presentViewController(kit::create<BSNavigationController>(screen), true);
}

void popScreen(const std::shared_ptr<kit::ViewController>& screen) {
    if (!screen) {
        return;
    }
    if (auto navigation = screen->navigationController()) {
        // The pop names no screen and takes the top one, so this should be called while the given
        // screen is on top of its stack.
        navigation->popViewController(true);
    }
}

} // namespace pellak::account
