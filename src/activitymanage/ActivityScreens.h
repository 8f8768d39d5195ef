#pragma once
// Registers the screens of the activities and the organiser's tools under their class names: the
// organiser's list, the management hub, the scanner, the participant's lists and sign-in code,
// and the participant lists of one activity.

namespace pellak {

void registerActivityScreens();

} // namespace pellak
