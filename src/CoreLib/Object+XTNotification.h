#pragma once
// Any object can observe, stop observing and post named notifications on the default notification
// centre. Observers are bound to the receiver: once it is gone its handlers are never called.
// A notification posted here is an ordinary one; the receiver of a post plays no part in it (it
// is neither the object nor the sender). Safe from any thread; handlers run on the posting thread.

#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Object.h"

#include <functional>
#include <memory>
#include <string>

namespace pellak::XTNotification {

using Handler = std::function<void(const kit::Notification&)>;

// Registers the receiver for the name, from that sender only (or from any sender for nullptr),
// with the handler. Ignored for no receiver or no handler.
void registerNotification(const std::shared_ptr<const void>& receiver, const std::string& name,
                          const std::shared_ptr<kit::Object>& object, Handler selector);
// Removes the receiver's observers of the name, for every sender.
void removeNotification(const std::shared_ptr<const void>& receiver, const std::string& name);
// Removes every observer of the receiver.
void removeAllNotifications(const std::shared_ptr<const void>& receiver);
// Posts the name with no object and no user information.
void postNotification(const std::shared_ptr<const void>& receiver, const std::string& name);
// Posts the name with the object and no user information.
void postNotification(const std::shared_ptr<const void>& receiver, const std::string& name,
                      const std::shared_ptr<kit::Object>& object);

} // namespace pellak::XTNotification
