#pragma once
// The desktop window's file chooser answers the album picker (kit::PhotoPicker): a modal "open"
// dialog, the window's transient child (shown above it, and raised with the time of the person's
// last input, so that no window manager keeps it behind), filtered to the pictures the app can
// decode (PNG and JPEG), allowing several files when the pick allows more than one. It opens in
// the person's pictures folder (else their home) and shows no list of recently used files: those
// are the whole desktop's, other sandboxes' picks among them. Closing it without choosing is a
// cancel. A file chosen that is no picture, or too large to be one the app takes (told off the
// main loop by PhotoLibrary::refusalOf, as every picked file is), is left out, and a toast says
// why. A chooser installed before the window (a test's, say) is kept.

#include <filesystem>
#include <string>
#include <vector>

typedef struct _GtkWidget GtkWidget;

namespace kit::host {

// Makes the dialog over the window answer picks; false (nothing changed) when a chooser is
// installed already.
bool installPhotoChooser(GtkWidget* window);

// What the picker is handed of the files chosen: those PhotoLibrary::refusalOf takes, in the order
// chosen; `refusal` is its message for the first file left out, empty when none was.
std::vector<std::filesystem::path> pictureFiles(const std::vector<std::filesystem::path>& chosen,
                                                std::string* refusal = nullptr);

} // namespace kit::host
