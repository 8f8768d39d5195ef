#pragma once
// The web page screen's two share-sheet activities: VornActivitySafari opens the shared address
// in the system browser; VornActivityChrome opens it in the Chrome browser, offered only when the
// system can open that browser's scheme. Titles come from the strings table
// "VornWebViewControllerLocalizable"; a missing entry shows its key.

#include "kit/web/ActivityViewController.h"

#include <optional>
#include <string>

namespace pellak {

// A text of the strings table "VornWebViewControllerLocalizable", or the key itself.
std::string webViewControllerLocalizedString(const std::string& key);

class VornActivitySafari : public kit::Activity {
public:
    // Null until prepared with items that hold an address.
    std::optional<std::string> url;

    std::string activityTitle() const override;
    kit::ImagePtr activityImage() const override { return sharedActivityImage(); }
    bool canPerformWithActivityItems(const std::vector<kit::ActivityItem>& items) const override;
    void prepareWithActivityItems(const std::vector<kit::ActivityItem>& items) override;
    void performActivity() override;
    static kit::ImagePtr sharedActivityImage();
};

class VornActivityChrome : public VornActivitySafari {
public:
    std::string activityTitle() const override;
    kit::ImagePtr activityImage() const override { return sharedActivityImage(); }
    bool canPerformWithActivityItems(const std::vector<kit::ActivityItem>& items) const override;
    void performActivity() override;
    static kit::ImagePtr sharedActivityImage();
};

} // namespace pellak
