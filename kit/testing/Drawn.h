#pragma once
// kit::testing, as a person uses the app: find things by what the screen draws (a text, a field's
// placeholder, a tab's title, a picture, the navigation bar's back arrow) and act at the place
// where it is drawn, with touches that hit-test as a finger does, typing and keys that go to the
// field being edited, and drags that scroll what is under the finger.
//
// "Drawn" means what the renderer paints now: windows not hidden, lowest first, and in each the
// views back to front, skipping hidden and transparent views with their subviews; a view counts
// for the part of it inside the screen and inside every ancestor that clips (scroll views, cells).
// The texts are the labels' (buttons' titles are labels), text fields' texts or placeholders, text
// views' texts, tab bar items' titles and badges.
//
// Acting on a thing fails the running test (ADD_FAILURE) and answers false when nothing matching
// is drawn, or when a touch at its drawn centre would reach another view (covered by a dialog, an
// overlay, another window). After each act the main run loop runs until idle; the manual clock
// moves only where a gesture takes time (drags hold still before they let go, then the clock
// moves on for the scrolling to settle).

#include "kit/graphics/Geometry.h"
#include "kit/testing/UI.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class View;
}

namespace kit::testing {

// A text on screen and the part of the screen where it is drawn (screen points).
struct DrawnText {
    std::string text;
    Rect frame;
    std::shared_ptr<View> view;
};

// ---- What is drawn -----------------------------------------------------------------------------

// Every text drawn now, in drawing order (what is drawn later is drawn over what came before).
std::vector<DrawnText> drawnTexts();
// The same, texts only.
std::vector<std::string> drawnStrings();
// Whether a text equal to text is drawn; isDrawnPart: a drawn text contains part.
bool isDrawn(const std::string& text);
bool isDrawnPart(const std::string& part);
// The drawn texts joined by " | ", for failure messages.
std::string describeScreen();
// The title drawn in the navigation bar on top (its title label, else the texts of its title
// view joined by spaces), or nothing when no navigation bar is drawn.
std::optional<std::string> topTitle();
// Whether a picture of the bundle (Image::named) is drawn by an image view or as a button's
// image or background where a finger reaches it.
bool isPictureDrawn(const std::string& name);
// Whether the navigation bar drawn on top shows a back control that a finger can reach: its back
// button, else the first control among the left items of a pushed screen (not a root screen's
// own left item).
bool backIsDrawn();

// ---- Touches -----------------------------------------------------------------------------------

// Taps the drawn text equal to text at the centre of its drawn part. Among several, the one drawn
// last (on top) that a finger reaches; occurrence N (from 0) counts those a finger reaches in
// reading order instead (top to bottom, then left to right).
bool tapText(const std::string& text);
bool tapText(const std::string& text, int occurrence);
// The same for the first drawn text that contains part.
bool tapTextPart(const std::string& part);
// The tab bar item drawn with the title.
bool tapTab(const std::string& title);
// The back control of the navigation bar on top (the arrow with its title).
bool tapBack();
// The text field drawn with the placeholder (while empty) or showing the text; after the tap it
// must be the field being edited.
bool tapField(const std::string& placeholderOrText);
// The empty input box drawn on top (a chat's or a comment bar's text box, which shows no
// placeholder); after the tap it must be the input being edited.
bool tapEmptyInput();
// A picture of the bundle (Image::named) drawn by an image view or as a button's image or
// background, topmost first.
bool tapImage(const std::string& name);
// Taps at an offset (dx, dy points) from the centre of the drawn text, as a person aims at what
// is drawn beside a caption (the picture above a name); the touch lands on whatever is there.
bool tapNear(const std::string& text, double dx, double dy);

// A finger moving distance points from the start in the direction, quickly (a flick).
void swipeFrom(Point start, SwipeDirection direction, double distance = 100);
// The same starting at the centre of the drawn text.
bool swipeText(const std::string& text, SwipeDirection direction, double distance = 100);
// A slow drag of the finger from start by (dx, dy), held still before it lets go (no fling); the
// clock then moves on a second for the content to settle.
void dragFrom(Point start, double dx, double dy);
// Drags the scroll view drawn under the point (the one drawn on top with room to scroll, else the
// largest drawn) until a text equal to text is drawn whole inside it, at most maxDrags drags in
// the direction the finger moves (Up: the content moves up, showing what is below).
bool scrollUntilDrawn(const std::string& text, SwipeDirection direction = SwipeDirection::Up,
                      int maxDrags = 20);

// ---- Keyboard ----------------------------------------------------------------------------------

// Types text into the text field or text view being edited, one character at a time as the
// keyboard does; false (and a failure) when nothing is being edited or a character was refused.
bool type(const std::string& text);

enum class Key { Return, Escape, Backspace };
// Return: the field's return key (a line break in a text view); Backspace: deletes backward in the
// input being edited; Escape: taps the drawn back control, as the desktop window does. Answers
// whether the key did something (without a failure: a key may do nothing).
bool press(Key key, int times = 1);

} // namespace kit::testing
