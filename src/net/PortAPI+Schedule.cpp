/*
 * Fetches the weekly timetable from the records server and writes it straight into the local
 * schedule store. The reply is nested, weeks holding day entries with a course in each, and
 * getSchedule flattens it: a usable day entry becomes one record that repeats the number and dates
 * of its week. The success block carries no data and runs after the last record has been handed to
 * the store, so a caller finds the lessons there.
 */
#include "net/PortAPI+Schedule.h"

#include "net/internal/PortAPIFrame.h"
#include "store/ObjectStore.h"
#include "store/ScheduleService.h"

namespace pellak::PortAPI {

namespace {

// "%@" of a reply value: texts as they are, numbers in decimal.
std::string scheduleText(const kit::Value& value) {
    return value.description();
}

} // namespace

void getSchedule(kit::Object& sender, const std::optional<std::string>& state,
                 const std::optional<std::string>& eventNotification,
                 const std::optional<std::string>& validCode,
                 const std::optional<std::string>& validCodeAddress, DoneBlock success, FailedBlock failed) {
    const kit::Dictionary params = frame::fields({
        {"userId", frame::stored("userIdNumber")},
        {"state", kit::Value(state)},
        {"eventNotification", kit::Value(eventNotification)},
        {"validCode", kit::Value(validCode)},
        {"validCodeAddress", kit::Value(validCodeAddress)},
    });
    const frame::Roads roads{frame::Envelope::Rest, false, frame::OnRefusal::ShowReply,
                             frame::OnNetwork::Silent};
    frame::call(
        sender, frame::Transport::CookiesGET, serverURL(kRecordsServerSetting, "rest/schedule/querySchedule"),
        kit::Value(params), roads,
        [success](const kit::Value& reply) {
            const kit::Value weeks = reply["scheduleList"];
            // A reply without a list is accepted, while a list of some other type is turned down
            // here, before the first write to the store.
            if (!weeks.isNil() && !weeks.isArray()) {
                return false;
            }
            // Rows are filed under the signed-in user, whatever the reply says.
            const std::string owner = frame::stored("userIdNumber").description();
            auto& context = ObjectStore::context();
            for (std::size_t w = 0; w < weeks.count(); ++w) {
                const kit::Value week = weeks.at(w);
                const kit::Value days = week["weekSchedules"];
                for (std::size_t d = 0; d < days.count(); ++d) {
                    const kit::Value day = days.at(d);
                    // A malformed day is skipped by itself; the other days of its week are still
                    // stored.
                    if (!day.isDictionary()) {
                        continue;
                    }
                    const kit::Value course = day["course"];
                    // Called once per day entry: two weeks with three usable entries each make six
                    // calls, and three of them share the same weekNum, startDate and endDate.
                    ScheduleService::createOrUpdateSchedule(
                        ScheduleObject{owner, scheduleText(week["weekNum"]), scheduleText(week["startDate"]),
                                       scheduleText(week["endDate"]), scheduleText(day["dayOfWeek"]),
                                       scheduleText(course["start"]), scheduleText(course["end"]),
                                       scheduleText(course["courseId"]), scheduleText(course["courseName"])},
                        context);
                }
            }
            frame::run(success);
            return true;
        },
        failed);
}

} // namespace pellak::PortAPI
