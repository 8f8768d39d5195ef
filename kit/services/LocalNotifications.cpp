/*
 * Keeps a list of pending entries, each with its own one-shot timer on the run loop, and carries
 * each from scheduling to delivery. Arming sets the timer. When it runs, fire() works out a
 * repeating entry's next date, arms it again or drops it from the list, then logs the delivery and
 * calls the handler. All of it works on one process-wide instance without a lock, so calls have to
 * stay on the main thread.
 */
#include "kit/services/LocalNotifications.h"

#include "kit/foundation/Timer.h"
#include "kit/foundation/WeakBind.h"

#include <algorithm>

namespace kit {

LocalNotifications& LocalNotifications::shared() {
    static LocalNotifications instance;
    return instance;
}

void LocalNotifications::reset() {
    auto& self = shared();
    self.cancelAllLocalNotifications();
    self.delivered_.clear();
    self.handler_ = nullptr;
}

void LocalNotifications::scheduleLocalNotification(const LocalNotification& notification) {
    auto entry = std::make_shared<Entry>();
    entry->notification = notification;
    scheduled_.push_back(entry);
    arm(entry);
}

std::vector<LocalNotification> LocalNotifications::scheduledLocalNotifications() const {
    std::vector<LocalNotification> out;
    for (const auto& entry : scheduled_) {
        out.push_back(entry->notification);
    }
    return out;
}

// Compares with the entry's current fire date, which moves on after each repeat, so a copy kept
// from before the first firing no longer matches; take one from scheduledLocalNotifications(). Of
// several equal entries only the first goes.
void LocalNotifications::cancelLocalNotification(const LocalNotification& notification) {
    auto it = std::find_if(scheduled_.begin(), scheduled_.end(), [&](const std::shared_ptr<Entry>& entry) {
        const auto& n = entry->notification;
        return n.fireDate == notification.fireDate && n.alertBody == notification.alertBody &&
               n.userInfo == notification.userInfo;
    });
    if (it == scheduled_.end()) {
        return;
    }
    if ((*it)->timer) {
        (*it)->timer->invalidate();
    }
    scheduled_.erase(it);
}

void LocalNotifications::cancelAllLocalNotifications() {
    for (const auto& entry : scheduled_) {
        if (entry->timer) {
            entry->timer->invalidate();
        }
    }
    scheduled_.clear();
}

void LocalNotifications::arm(const std::shared_ptr<Entry>& entry) {
    const double delay = std::max(0.0, entry->notification.fireDate.timeIntervalSinceNow());
    // The entry owns the timer, so the timer's block holds the entry weakly; a strong hold would
    // tie the two in a cycle.
    entry->timer = Timer::scheduledTimer(
        delay, false, kit::weakly(entry, [this](const std::shared_ptr<Entry>& strong) { fire(strong); }));
}

void LocalNotifications::fire(const std::shared_ptr<Entry>& entry) {
    // Copied before fireDate moves on, so the log and the handler see the date that fired, not the
    // next one.
    const LocalNotification delivered = entry->notification;
    auto& n = entry->notification;
    std::optional<Date> next;
    if (n.repeatInterval) {
        Calendar calendar = Calendar::current();
        if (n.timeZone) {
            calendar.setTimeZone(*n.timeZone);
        }
        // Past the missed firings too: a repeating notification fires once for the time it was
        // away, then keeps its time of day.
        Date date = n.fireDate;
        const Date now = Date::now();
        // With a daily repeat due Monday 09:00 and the time now Wednesday 10:00, date steps
        // through Tuesday and Wednesday and stops at Thursday 09:00.
        while (date <= now) {
            auto moved = calendar.dateByAdding(*n.repeatInterval, 1, date);
            // A step that gives no date or does not move forward would loop forever; leaving here
            // keeps date at or before now, so the entry is dropped as if it did not repeat.
            if (!moved || *moved <= date) {
                break;
            }
            date = *moved;
        }
        if (date > now) {
            next = date;
        }
    }
    if (next) {
        n.fireDate = *next;
        arm(entry);
    } else {
        entry->timer = nullptr;
        scheduled_.erase(std::remove(scheduled_.begin(), scheduled_.end(), entry), scheduled_.end());
    }
    delivered_.push_back(delivered);
    if (handler_) {
        // Called through a copy, since the handler may replace or clear handler_ while it runs.
        // The list is already up to date by then, so it may also schedule or cancel.
        auto handler = handler_;
        handler(delivered);
    }
}

} // namespace kit
