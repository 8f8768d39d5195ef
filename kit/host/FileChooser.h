#pragma once
// The desktop window's file chooser answers the album picker (kit::PhotoPicker): a modal "open"
// dialog over the window, filtered to the pictures the app can decode (PNG and JPEG), allowing
// several files when the pick allows more than one. Closing it without choosing is a cancel.
// A chooser installed before the window (a test's, say) is kept.

#include <filesystem>
#include <vector>

typedef struct _GtkWidget GtkWidget;

namespace kit::host {

// Makes the dialog over the window answer picks; false (nothing changed) when a chooser is
// installed already.
bool installPhotoChooser(GtkWidget* window);

// What the picker is handed of the files chosen: the regular files with a picture's suffix
// (.png, .jpg, .jpeg, in any case), in the order chosen.
std::vector<std::filesystem::path> pictureFiles(const std::vector<std::filesystem::path>& chosen);

} // namespace kit::host
