/*
 * Hands an address from the share sheet to a browser. Preparing stores the first address among the
 * shared items in url, and performing opens it and reports the outcome once, so performing before
 * preparing ends as not done. The Chrome activity inherits the preparing step and the stored
 * address, and changes only the title, the icon, the offer check and the form of the address
 * opened.
 */
#include "web/VornActivities.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/FileManager.h"
#include "kit/foundation/Json.h"
#include "kit/ui/Application.h"
#include "web/Image+VornWebViewControllerIcons.h"
#include "web/VornWebViewController.h"

#include <algorithm>
#include <mutex>

namespace pellak {

namespace {

constexpr const char* kStringsTable = "VornWebViewControllerLocalizable";
constexpr const char* kChromeProbe = "googlechrome://";

// The file is read once, on first use, and the result is kept even when the file is missing or
// unreadable; the table is then an empty value, and lookups give back their keys.
const kit::Value& stringsTable() {
    static kit::Value table;
    static std::once_flag once;
    std::call_once(once, [] {
        auto path = kit::Bundle::main().pathForResource(kStringsTable, "json", "strings");
        auto text = path ? kit::FileManager::readText(*path) : std::nullopt;
        table = text ? kit::json::parse(*text) : kit::Value();
    });
    return table;
}

bool holdsURL(const std::vector<kit::ActivityItem>& items) {
    return std::any_of(items.begin(), items.end(), [](const kit::ActivityItem& item) { return item.isURL; });
}

} // namespace

// An entry that is not text, or is empty, counts as missing, so a title is never blank unless the
// key is.
std::string webViewControllerLocalizedString(const std::string& key) {
    const kit::Value& table = stringsTable();
    if (table.isDictionary()) {
        kit::Value text = table[key];
        if (text.kind() == kit::Value::Kind::Text && !text.stringValue().empty()) {
            return text.stringValue();
        }
    }
    return key;
}

std::string VornActivitySafari::activityTitle() const {
    return webViewControllerLocalizedString("Safari");
}

bool VornActivitySafari::canPerformWithActivityItems(const std::vector<kit::ActivityItem>& items) const {
    return holdsURL(items);
}

void VornActivitySafari::prepareWithActivityItems(const std::vector<kit::ActivityItem>& items) {
    auto found =
        std::find_if(items.begin(), items.end(), [](const kit::ActivityItem& item) { return item.isURL; });
    // Items without an address leave url as it was, so an address from an earlier preparation
    // stays.
    if (found != items.end()) {
        url = found->value;
    }
}

void VornActivitySafari::performActivity() {
    if (!url) {
        activityDidFinish(false);
        return;
    }
    // Whether the system opened it does not change the outcome.
    kit::Application::shared().openURL(*url);
    activityDidFinish(true);
}

kit::ImagePtr VornActivitySafari::sharedActivityImage() {
    return VornWebViewControllerIcons::safariActivityImage();
}

std::string VornActivityChrome::activityTitle() const {
    return webViewControllerLocalizedString("Chrome");
}

bool VornActivityChrome::canPerformWithActivityItems(const std::vector<kit::ActivityItem>& items) const {
    // The probe address only asks whether the scheme can be opened; it is not the address opened
    // later.
    return kit::Application::shared().canOpenURL(kChromeProbe) && holdsURL(items);
}

void VornActivityChrome::performActivity() {
    // An http address goes out under googlechrome and an https one under googlechromes, with the
    // rest unchanged. Other schemes, such as file, give no address, and the activity ends as not
    // done.
    auto address = url ? VornWebViewController::chromeAddress(*url) : std::nullopt;
    if (!address) {
        activityDidFinish(false);
        return;
    }
    kit::Application::shared().openURL(*address);
    activityDidFinish(true);
}

// Static functions are not virtual, so this one hides the base class's version; activityImage is
// overridden in both classes so that each returns its own icon.
kit::ImagePtr VornActivityChrome::sharedActivityImage() {
    return VornWebViewControllerIcons::chromeActivityImage();
}

} // namespace pellak
