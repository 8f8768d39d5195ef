/*
 * Thin layer over the default notification centre that registers, removes and posts by name.
 * Registering and removing pass the receiver as a weak pointer, so the centre does not own it, and
 * a null receiver is ignored.
 */
#include "CoreLib/Object+XTNotification.h"

#include <utility>

namespace pellak::XTNotification {

void registerNotification(const std::shared_ptr<const void>& receiver, const std::string& name,
                          const std::shared_ptr<kit::Object>& object, Handler selector) {
    if (!receiver || !selector) {
        return;
    }
    // Only the receiver is held weakly. A handler that captures a shared pointer to the receiver
    // would keep it alive for as long as the handler is stored.
    kit::NotificationCenter::defaultCenter().addObserver(std::weak_ptr<const void>(receiver), name, object,
                                                         std::move(selector));
}

void removeNotification(const std::shared_ptr<const void>& receiver, const std::string& name) {
    if (receiver) {
        kit::NotificationCenter::defaultCenter().removeObserver(std::weak_ptr<const void>(receiver), name);
    }
}

void removeAllNotifications(const std::shared_ptr<const void>& receiver) {
    if (receiver) {
        kit::NotificationCenter::defaultCenter().removeObserver(std::weak_ptr<const void>(receiver));
    }
}

// The receiver is not looked at, so a post with a null one still goes out.
void postNotification(const std::shared_ptr<const void>&, const std::string& name) {
    kit::NotificationCenter::defaultCenter().post(name);
}

void postNotification(const std::shared_ptr<const void>&, const std::string& name,
                      const std::shared_ptr<kit::Object>& object) {
    kit::NotificationCenter::defaultCenter().post(name, object);
}

} // namespace pellak::XTNotification
