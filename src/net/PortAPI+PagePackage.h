#pragma once
// The local page package: asking the REST server whether a newer package exists, and downloading
// and installing one (PagePackage), silently or under a progress panel over the app's window.

#include "net/Object+PortAPI.h"

#include <functional>
#include <string>

namespace pellak::PortAPI {

// The installed package's version ("0" before the first install).
inline constexpr const char* kHtmlVersion = "kHtmlVersion";
inline constexpr const char* kUpdatingText = "正在更新...";

// The update record ("obj": "isUpdate", "downloadUrl", "version", "size", "describe") as it came;
// failed gets nothing (refusal) or the network failure.
void getHtmlUpdateInfo(kit::Object& sender, ResultBlock<kit::Value> success, FailedBlock failed);

// Downloads the package at the (percent-escaped) address into "html5.zip" and installs it;
// comple gets whether the new pages are in place. With progress, a panel over the key window
// shows the percentage until the end. comple runs on the main run loop.
void downHtmlZip(kit::Object& sender, const std::string& url, bool withProgress,
                 std::function<void(bool)> comple);

} // namespace pellak::PortAPI
