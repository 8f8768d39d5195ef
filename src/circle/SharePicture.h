#pragma once
// The picture offered with a post's share: the post's first picture, or a picture the server
// names (the app's QR code). Only http and https addresses are fetched; the exchange runs in the
// HTTP engine, never holding up the main thread, and is bounded in bytes and in idle time. What
// fails, is too large or is not a picture gives nothing, and the share goes on with the app's
// icon.

#include "kit/graphics/Image.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace pellak::circle {

// The largest picture body fetched for a share.
inline constexpr std::size_t kSharePictureMaxBytes = 4u * 1024u * 1024u;
// Seconds without a byte after which the fetch gives up.
inline constexpr double kSharePictureTimeout = 15;

// The "path" of the first entry of a post's picture list (its `info` JSON text); nothing when
// the text is not a list, the list is empty or its first entry has no text path.
std::optional<std::string> firstPicturePath(const std::optional<std::string>& info);

// Whether the address may be fetched for a share: http or https with a host.
bool isSharePictureAddress(const std::string& url);

// Fetches the picture and hands it to `done` on the main run loop, never inside this call: the
// decoded picture, or null for an address that is not http(s), a failed exchange, a status
// outside 200 to 299, a body over `maxBytes`, or bytes that are not a PNG or JPEG picture.
void fetchSharePicture(const std::string& url, std::function<void(kit::ImagePtr)> done,
                       std::size_t maxBytes = kSharePictureMaxBytes);

} // namespace pellak::circle
