#pragma once
// What the window does through the X display itself, for scripted runs (kit/host/Script.h): input
// sent as a person's mouse and keyboard send it (so it reaches whatever the display hands it to,
// a page's window included), and the window's picture as the display shows it (the pages' windows
// included). Each answers false where the window is not on an X display.

#include "kit/host/Script.h"

#include <string>

typedef struct _GtkWidget GtkWidget;

namespace kit::host {

// The pointer moved to the widget's pixel (x, y); with click, its first button pressed and
// released there. Returns once the display has taken the input in.
bool sendPointer(GtkWidget* widget, double x, double y, bool click);
// The widget's pixel (x, y) in the pixels of the display's root window.
bool rootPixel(GtkWidget* widget, double x, double y, double& rootX, double& rootY);
// The key pressed and released.
bool sendKey(GtkWidget* widget, Key key);
// The widget's area as the display shows it, written as a PNG file.
bool saveDisplayed(GtkWidget* widget, const std::string& path);

} // namespace kit::host
