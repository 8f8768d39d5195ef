/*
 * Decides which addresses may leave the application and hands those to the desktop's default
 * handlers. The opener that installLauncher sets puts each URL through launchableAddress and
 * launches only the form it returns. GIO launches asynchronously, so failure reaches the same
 * toast in two ways: at once for a refused address, or later from launched, when the opener has
 * already answered true.
 */
#include "kit/host/Launcher.h"

#include "kit/foundation/Dispatch.h"
#include "kit/ui/Application.h"
#include "kit/ui/ToastCenter.h"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <cctype>
#include <cstdio>

namespace kit::host {

namespace {

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        // Only the text is lowered, so the prefix must be given in lower case.
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) {
            return false;
        }
    }
    return true;
}

void tellNoApplication() {
    dispatch::main([] { ToastCenter::defaultCenter().addToast(std::string(kNoApplicationMessage)); });
}

void launched(GObject*, GAsyncResult* result, gpointer) {
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri_finish(result, &error)) {
        if (error) {
            g_error_free(error);
        }
        tellNoApplication();
    }
}

} // namespace

std::optional<std::string> launchableAddress(std::string_view url) {
    if (url.empty() || url.size() > kMaximumLength) {
        return std::nullopt;
    }
    std::string out;
    for (char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7f) {
            return std::nullopt;
        }
        // One byte becomes three, so the length is checked again after the loop: 3000 such bytes
        // are within the limit as given but come out as 9000.
        if (byte >= 0x80) {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    if (out.size() > kMaximumLength) {
        return std::nullopt;
    }
    if (startsWithNoCase(out, "http://") || startsWithNoCase(out, "https://")) {
        const std::size_t start = out.find("://") + 3;
        const std::size_t end = out.find_first_of("/?#", start);
        // With no slash, query or fragment, end is npos and substr takes the rest. From
        // "user@host:80" the part after the last @, "host:80", is what gets checked.
        const std::string_view authority = std::string_view(out).substr(start, end - start);
        // A host, not a user name or an empty place.
        const std::string_view host =
            authority.substr(authority.rfind('@') == std::string_view::npos ? 0 : authority.rfind('@') + 1);
        if (host.empty() || host.front() == ':' || out.find('\\') != std::string::npos) {
            return std::nullopt;
        }
        return out;
    }
    // A number to call or to write to, in one form: "tel:" or "sms:" and the number.
    for (const std::string_view scheme : {"tel:", "sms:"}) {
        if (!startsWithNoCase(out, scheme)) {
            continue;
        }
        // "tel://number", as phones take it too, is the number.
        std::string_view number = std::string_view(out).substr(scheme.size());
        if (number.starts_with("//")) {
            number.remove_prefix(2);
        }
        // At least one digit is needed, so "tel:+" is refused. The percent sign is not in the set,
        // so a number with non-ASCII bytes, escaped above, is refused too.
        if (number.empty() || number.find_first_not_of("0123456789+-*#(),.;") != std::string_view::npos ||
            number.find_first_of("0123456789") == std::string_view::npos) {
            return std::nullopt;
        }
        return std::string(scheme) + std::string(number);
    }
    return std::nullopt;
}

void installLauncher() {
    Application::shared().setURLOpener([](const std::string& url) {
        const auto address = launchableAddress(url);
        if (!address) {
            tellNoApplication();
            return false;
        }
        GdkDisplay* display = gdk_display_get_default();
        // Without a display the launch still goes ahead, with no context.
        GdkAppLaunchContext* context = display ? gdk_display_get_app_launch_context(display) : nullptr;
        g_app_info_launch_default_for_uri_async(
            address->c_str(), context ? G_APP_LAUNCH_CONTEXT(context) : nullptr, nullptr, launched, nullptr);
        if (context) {
            g_object_unref(context);
        }
        return true;
    });
}

} // namespace kit::host
