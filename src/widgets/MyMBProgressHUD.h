#pragma once
// MyMBProgressHUD: the app's one progress indicator, in one process-wide slot. show puts it over
// the main window (dimmed), showView over a view (not dimmed); an indicator already in the slot is
// reused where it is, only its text and dimming change. hidden removes it at once; hidden with a
// delay lets it fade out later and empties the slot at once, so a show in between makes a new one.
// Main thread only.

#include <memory>
#include <optional>
#include <string>

namespace kit {
class ProgressHUD;
class View;
} // namespace kit

namespace pellak {

class MyMBProgressHUD {
public:
    MyMBProgressHUD() = delete;

    static void show(const std::optional<std::string>& text);
    static void showView(const std::optional<std::string>& text, const std::shared_ptr<kit::View>& view);
    static void hidden();
    // The hide is animated whatever the flag says.
    static void hidden(bool animated, double delay);
    static bool isShow();

    // The indicator in the slot (tests look at it).
    static std::shared_ptr<kit::ProgressHUD> current();
    // Empties the slot without touching the indicator (tests).
    static void reset();
};

} // namespace pellak
