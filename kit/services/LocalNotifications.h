#pragma once
// kit::LocalNotifications: notifications the app schedules for itself, as the phone's local
// notification service offers them. A notification fires at its date on the main run loop's
// clock (tests move it with kit::testing::advance); firing hands it to the delivery handler (the
// app's main sets one that passes the user info to the application) and, for a repeating
// notification, schedules the next firing one calendar unit later in the notification's zone.
// A fire date already past fires right away (the run loop's shortest timer). Everything runs on the main
// thread.

#include "kit/foundation/Calendar.h"
#include "kit/foundation/Date.h"
#include "kit/foundation/TimeZone.h"
#include "kit/foundation/Value.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {

class Timer;

// The sound the phone plays by default.
inline constexpr const char* LocalNotificationDefaultSoundName = "UILocalNotificationDefaultSoundName";

struct LocalNotification {
    Date fireDate;
    std::optional<TimeZone> timeZone;
    std::string alertBody;
    std::string soundName;
    long applicationIconBadgeNumber = 0;
    // Fires again every one of this unit (nothing: once).
    std::optional<CalendarUnit> repeatInterval;
    Dictionary userInfo;
};

class LocalNotifications {
public:
    using Handler = std::function<void(const LocalNotification&)>;

    static LocalNotifications& shared();
    // Cancels everything and forgets the handler and the deliveries (tests).
    static void reset();

    void scheduleLocalNotification(const LocalNotification& notification);
    // What is scheduled, each with its next fire date, in the order scheduled.
    std::vector<LocalNotification> scheduledLocalNotifications() const;
    // Cancels the scheduled notification equal in fire date, body and user info to this one.
    void cancelLocalNotification(const LocalNotification& notification);
    void cancelAllLocalNotifications();

    void setDeliveryHandler(Handler handler) { handler_ = std::move(handler); }
    // Every notification delivered so far, in order.
    const std::vector<LocalNotification>& delivered() const { return delivered_; }

    LocalNotifications(const LocalNotifications&) = delete;
    LocalNotifications& operator=(const LocalNotifications&) = delete;

private:
    LocalNotifications() = default;
    struct Entry {
        LocalNotification notification;
        std::shared_ptr<Timer> timer;
    };
    void arm(const std::shared_ptr<Entry>& entry);
    void fire(const std::shared_ptr<Entry>& entry);

    std::vector<std::shared_ptr<Entry>> scheduled_;
    std::vector<LocalNotification> delivered_;
    Handler handler_;
};

} // namespace kit
