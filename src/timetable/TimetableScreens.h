#pragma once
// Registers the timetable's screens with kit::ScreenRegistry under their class names (in place of
// the shell's placeholders) and gives the shell the daily reminder's lesson lookup.

namespace pellak {

void registerTimetableScreens();

} // namespace pellak
