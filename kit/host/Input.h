#pragma once
// The desktop window's input turned into the application's, without GTK (so tests drive it on
// the manual clock). Points are screen points. The caller runs the main run loop until idle after
// each call, as the next turn would.
//
//  - The mouse is one finger: press, move and release go to Application::sendTouch.
//  - The wheel moves a finger of its own (Touch::byWheel, so a list's ends follow the wheel's
//    rules, kit::RefreshTableView): the first turn of the wheel puts it down where the pointer
//    is, each turn moves it against the wheel (so the content under it scrolls as a drag
//    would), and once the wheel has been still for wheelQuietSeconds on the run-loop clock the
//    finger is lifted as a cancelled touch, so it never taps what it started on and never flings.
//    A mouse press ends a wheel gesture first; the wheel does nothing while the mouse is down.
//  - Text (typed keys, the input method's commits) goes into the text input that is editing
//    through insertText, which asks its delegate character by character in UTF-16 ranges;
//    Backspace deletes backward; Return asks a text field's delegate (textFieldShouldReturn) and
//    types a line break into a text view. An input with an input view of its own takes no typed
//    text: typed characters and Backspace go to that view when it takes keys (kit::KeyInput, a
//    digit pad), and nowhere otherwise (a picker is spun with the mouse).
//  - Escape is the phone's back (kit::pressEscape): the overlay on top closes, else the screen on
//    display goes back one level by the control it draws for that.
//  - Ctrl+A selects the whole text of the input being edited; Ctrl+C copies the selection to the
//    general pasteboard (which the desktop window hands on to the desktop's clipboard), Ctrl+X
//    copies and then deletes it as Backspace does; a secure field's text is never copied. Pasting
//    (Ctrl+V) types the clipboard's text as typed text is (pasteText).
//  - Whatever road text comes by (typed keys, the input method's commits, the clipboard), it is
//    typed as enteredText makes it: a text field takes its line breaks (CR, LF, NEL, U+2028,
//    U+2029) and tabs as spaces, a text view its breaks as line feeds and tabs as spaces; the
//    other control characters (C0, DEL, C1) and the direction overrides, embeddings and isolates
//    (U+202A to U+202E, U+2066 to U+2069: a name typed or pasted with them reads otherwise than it
//    is) are dropped.

#include "kit/foundation/RunLoop.h"
#include "kit/graphics/Geometry.h"
#include "kit/host/Script.h"

#include <optional>
#include <string>
#include <string_view>

namespace kit::host {

class Input {
public:
    static constexpr double wheelQuietSeconds = 0.15;
    // Points the content moves for one step of a mouse wheel.
    static constexpr double wheelStep = 40;

    Input() = default;
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    void pointerPressed(Point point);
    void pointerMoved(Point point);
    void pointerReleased(Point point);
    // The window lost the pointer while it was down (a grab broken).
    void pointerCancelled();
    bool isPointerDown() const { return pointerDown_; }

    // The wheel at a point: the content moves by (dx, dy) points towards its end.
    void wheel(Point point, double dx, double dy);
    bool isWheelActive() const { return wheelDown_; }

    // Answers whether an editing text input took the text (all of it, as enteredText makes it).
    bool insertText(const std::string& text);
    // Answers whether the key did something. Paste types the general pasteboard's text; the desktop
    // window reads its clipboard and hands the text to pasteText instead.
    bool pressKey(Key key);
    // Types a pasted text (pastedText) into the input being edited; answers whether the input took
    // all of it.
    bool pasteText(const std::string& text);
    // What a text types into a single line (a text field) or a text view, by the rule above;
    // nothing for a text that is not UTF-8.
    static std::optional<std::string> enteredText(std::string_view text, bool singleLine);
    // What a pasted text types: at most kMaximumPaste bytes of it (cut before a character), as
    // enteredText makes them.
    static std::optional<std::string> pastedText(std::string_view text, bool singleLine);
    static constexpr std::size_t kMaximumPaste = 10000;
    // The frame on screen of the text input being edited, if any (for the input method's window).
    std::optional<Rect> editingInputFrame() const;

private:
    void endWheel();

    bool pointerDown_ = false;
    bool wheelDown_ = false;
    Point wheelFinger_;
    RunLoop::TaskId wheelEnd_ = 0;
};

} // namespace kit::host
