#pragma once
// Registers the club administration screens under their class names: the applicant screens of
// both review flows, the first-screening manager and the profile card.

namespace pellak {

void registerOrgAdminScreens();

} // namespace pellak
