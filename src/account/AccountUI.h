#pragma once
// Small pieces the account screens share: the stored texts they read, the fields and buttons of
// the one-field editors, and the steps every screen change takes (next turn of the main queue,
// push with the bottom bar hidden, pop).

#include "kit/graphics/Geometry.h"

#include <memory>
#include <optional>
#include <string>

namespace kit {
class Button;
class TextField;
class View;
class ViewController;
} // namespace kit

namespace pellak::account {

// The stored text of a user-defaults key; empty when absent.
std::string storedText(const char* key);
// The stored text, or nothing when absent.
std::optional<std::string> storedOptional(const char* key);
// Whether the secure store holds a secret under the key.
bool secretStored(const char* key);

// A bordered text field inside a white row view added to the parent.
std::shared_ptr<kit::TextField> addFieldRow(const std::shared_ptr<kit::View>& parent, double y,
                                            const std::string& placeholder, bool secure,
                                            std::shared_ptr<kit::View>* row = nullptr);
// The wide green save button.
std::shared_ptr<kit::Button> addWideButton(const std::shared_ptr<kit::View>& parent, const kit::Rect& frame,
                                           const std::string& title);

// Pushes the screen (animated, bottom bar hidden) on the navigation stack of `from`.
void pushScreen(const std::shared_ptr<kit::ViewController>& from,
                const std::shared_ptr<kit::ViewController>& screen);
// A screen by class name, pushed as above; nothing when the name is unknown.
void pushScreenNamed(const std::shared_ptr<kit::ViewController>& from, const std::string& className);
// Presents the screen as the root of a new app navigation controller (animated).
void presentInNavigation(const std::shared_ptr<kit::ViewController>& from,
                         const std::shared_ptr<kit::ViewController>& screen);
// Pops the screen off its navigation stack (animated).
void popScreen(const std::shared_ptr<kit::ViewController>& screen);

} // namespace pellak::account
