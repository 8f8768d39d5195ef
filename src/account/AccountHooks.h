#pragma once
// What the account screens use of services that live in other subsystems or are not part of the
// kit yet: the cloud store for pictures, the message store and the private chat, and the share hub's
// platform sheet. The app fills them when it registers the screens; an empty
// entry makes the step fail (uploads) or do nothing.

#include "kit/foundation/Data.h"
#include "kit/foundation/Value.h"

#include <functional>
#include <memory>
#include <string>

namespace kit {
class Image;
class ViewController;
} // namespace kit

namespace pellak::account {

// The share sheet's content, per platform.
struct ShareContent {
    std::string text;
    std::string wechatTitle;
    std::string momentsTitle;
    std::string qqTitle;
    std::string qzoneTitle;
    std::string wechatLink;
    std::string momentsLink;
    std::string qqLink; // empty: no link
    std::string qzoneLink;
    std::string weiboText;
    std::shared_ptr<kit::Image> image;
    // Called with the hub's response code when a share went through (200); not on a cancel.
    std::function<void(int responseCode)> finished;
};

struct AccountHooks {
    // Puts a JPEG into the cloud store and answers its address.
    std::function<void(const kit::Data& jpeg, std::function<void(const std::string&)> success,
                       std::function<void()> failure)>
        uploadImage;
    // Stores a message record (the feedback greeting) in the message store.
    std::function<void(const kit::Dictionary& message)> storeMessage;
    // Opens the private chat with a peer.
    std::function<void(const std::shared_ptr<kit::ViewController>& from, const std::string& peer,
                       const std::string& picture, const std::string& name, const std::string& blackId)>
        toSendMessage;
    // Shows the share hub's platform sheet.
    std::function<void(const std::shared_ptr<kit::ViewController>& from, const ShareContent& content)> share;
    // Ends the session (the session keys and every per-user cache); the session's own logout
    // when empty.
    std::function<void()> extiLogin;
    // Empties the circle's post cache (the clear-cache action).
    std::function<void()> deleteAllCircle;
};

AccountHooks& accountHooks();

} // namespace pellak::account
