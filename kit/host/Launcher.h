#pragma once
// The desktop's launcher answers Application::openURL: a web address (http, https) goes to the
// desktop's browser, a telephone number to call (tel:) to its phone application and one to write
// to (sms:) to its messages application, each the desktop's default application for the
// address's scheme (GIO's, as the desktop's settings and its applications' .desktop files name
// it). The addresses come from pages and servers, so only those schemes are handed on, and only in
// a form that cannot be taken for anything else: a web address with a host, a number of dialling
// characters, no spaces or control characters, at most kMaximumLength bytes (bytes beyond ASCII
// are percent-encoded; a number goes as "tel:NUMBER" or "sms:NUMBER").
// Where the desktop has no application for the address, or the address is not one the launcher
// hands on, a toast says "没有可以打开此链接的应用" instead of nothing happening.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kit::host {

inline constexpr const char* kNoApplicationMessage = "没有可以打开此链接的应用";
inline constexpr std::size_t kMaximumLength = 8192;

// The address as handed to the desktop, or nothing when the launcher does not hand it on.
std::optional<std::string> launchableAddress(std::string_view url);

// Makes Application::openURL hand addresses to the desktop (once GTK has started).
void installLauncher();

} // namespace kit::host
