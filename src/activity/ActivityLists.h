#pragma once
// The organiser's and the participant's activity lists as data for the paged-list engine.

#include "widgets/PagedList.h"

#include <string>

namespace pellak {

namespace ActivityRoutes {
inline constexpr const char* kOrganiserList = "r=Bactivity/main/List";
inline constexpr const char* kParticipantList = "r=Bactivity/main/TGlzdA";
inline constexpr const char* kRemoveCollected = "r=Bactivity/main/Q29sbGVjdADel";
inline constexpr const char* kLookCode = "r=Bactivity/main/lookcode";
inline constexpr const char* kSignIn = "r=activity/signin/U2lnbmlu";
} // namespace ActivityRoutes

// Sponsor tabs of the organiser's list: the value sent as `sponsor` (none on the all tab).
enum class SponsorTab { Platform = 0, School = 1, Community = 2, All = 4 };

// The organiser's list of the school's activities on a sponsor tab.
PagedListSpec organiserListSpec(const std::string& schoolId, SponsorTab tab);

// The participant's tabs: hot, own, collected.
enum class ParticipantTab { Hot = 0, Mine = 1, Collected = 2 };
PagedListSpec participantListSpec(const std::string& schoolId, const std::string& userId, ParticipantTab tab);

} // namespace pellak
