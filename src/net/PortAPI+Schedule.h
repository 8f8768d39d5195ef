#pragma once
// The academic system's weekly schedule through the REST records server: every lesson of the
// reply is stored at once in the older schedule store (ScheduleService), filed under the signed-in
// user.

#include "net/Object+PortAPI.h"

#include <optional>
#include <string>

namespace pellak::PortAPI {

// Sends "userId" (the signed-in user), "state", "eventNotification", "validCode" and
// "validCodeAddress". A refusal shows the reply and hands the failed block nothing; a network
// failure hands it the transport's error and shows nothing.
void getSchedule(kit::Object& sender, const std::optional<std::string>& state,
                 const std::optional<std::string>& eventNotification,
                 const std::optional<std::string>& validCode,
                 const std::optional<std::string>& validCodeAddress, DoneBlock success, FailedBlock failed);

} // namespace pellak::PortAPI
