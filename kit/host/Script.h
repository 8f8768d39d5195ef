#pragma once
// Scripted input for the desktop window (--script FILE), so tests can drive the real window
// without depending on how fast the machine is.
//
// One step a line; words are separated by spaces or tabs; blank lines and lines whose first word
// starts with "#" are skipped. Points are screen points (the phone's coordinates, as the app lays
// out), not window pixels.
//
//   tap X Y              a finger pressed and lifted at the point, the lift right after the
//                        press (press and release on lines of their own hold the finger down
//                        while the app settles in between)
//   press X Y            a finger down
//   move X Y             the finger moved (while down)
//   release X Y          the finger lifted
//   drag X1 Y1 X2 Y2     press, move there in ten steps, hold still, release (no fling)
//   scroll X Y DX DY     the wheel at the point: the content moves by DX, DY points towards its
//                        end (positive DY: as a wheel turned down)
//   type TEXT            the rest of the line (after one space), as the input method commits it:
//                        after a click or pointer step over a page (and no tap since), into the
//                        page's field that click focused (a text area's too), once the page says it
//                        has the focus; the next step waits until the field holds it (a page's
//                        input method commits it)
//   type-file FILE       the file's text (its first line) typed as type types it, read when the
//                        step runs: what the person reads elsewhere, as a code sent by text
//   key NAME             Return, BackSpace, Escape, Ctrl+A, Ctrl+C, Ctrl+X or Ctrl+V (the last
//                        four: select all, copy, cut, paste, with the desktop's clipboard)
//   click X Y            the mouse moved to the point and its first button pressed and released
//                        through the display itself, as a person clicks: a page shown there takes
//                        it (X11 only, as the two below)
//   pointer X Y          the mouse moved to the point through the display
//   press-key NAME       Return, BackSpace, Escape, End or a Ctrl chord of key's pressed and
//                        released through the display, reaching whatever the display hands the key
//                        to (End: a page there scrolls to its end)
//   wait-idle [SECONDS]  waits until the app is idle (below), up to SECONDS (default 30, at most
//                        600); failing to settle fails the script
//   wait-label TEXT      waits (30 seconds at most, or as long as a wait-idle just before it
//                        allows) until a label showing exactly the rest of the line is on screen
//                        and drawn, settled or not (a toast shows for a moment)
//   wait-label-anew TEXT waits as wait-label, for a label showing the text that no wait for a label
//                        found before (the same word shown again: a second toast after the first)
//   wait-pages [SECONDS] waits as wait-idle (or as long as a wait-idle just before it allows), and
//                        also until no page is loading (a page's load ends when the page and what
//                        it holds have arrived, or it failed)
//   wait-page-end [SECONDS]
//                        waits as wait-pages, and also until the page under the display's pointer
//                        (put there by the last click or pointer step) has scrolled to its end, as
//                        the engine reads the page's scroll position, and has drawn it there
//   wait-page-text TEXT  waits (30 seconds at most, or as long as a wait-idle just before it allows)
//                        as wait-pages, and also until the page under the display's pointer shows
//                        an element whose whole text is the rest of the line, all of it inside the
//                        page's window, and has drawn it (this and wait-page-end look again while no
//                        page is shown under the pointer: one hidden for a moment by a navigation)
//   wait-file FILE       waits (as wait-idle, 30 seconds at most, or as long as a wait-idle just
//                        before it allows) until the file exists: where a test does something
//                        between two steps
//   screenshot FILE      the window's picture as a PNG file, as the display shows it (the pages
//                        included)
//   mark FILE            writes an empty file at once, settled or not (as wait-label, it waits
//                        only for the last change to be drawn): where a test acts while the app
//                        cannot settle, a reply it waits for being held back
//   wait-bound SECONDS   the bound (above 0, at most 600) of every later step that names none of
//                        its own, in place of the defaults above: a machine whose every core is
//                        busy takes many times as long
//   quit                 closes the window
//
// Before every step the window waits, up to 30 seconds, until the app is idle: the first frame
// has been drawn, nothing is due on the run loop or within the next 0.3 seconds, nothing on
// screen moves (but an indicator spinning in its place while no request runs: it waits for nothing
// that could come), no wheel gesture is under way, the last change has been drawn (and the pages
// shown as it was drawn for, and what each page shown loaded drawn by the engine), and input sent
// through the display has been taken in. A tap's lift
// alone waits for nothing. The script ends with "quit" whether or not it is written.
//
// Limits (the file comes from outside): at most 1 MiB and 10,000 steps, lines of at most 4,096
// bytes, no NUL bytes, numbers finite and within +-100,000, typed text well-formed UTF-8 without
// control characters.

#include "kit/graphics/Geometry.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit::host {

// SelectAll, Copy, Cut and Paste are the desktop's Ctrl+A, Ctrl+C, Ctrl+X and Ctrl+V.
enum class Key { Return, Backspace, Escape, End, SelectAll, Copy, Cut, Paste };

enum class StepKind {
    Press,
    Move,
    Release,
    Scroll,
    Type,
    TypeFile,
    Key,
    Click,
    Pointer,
    PressKey,
    WaitIdle,
    WaitLabel,
    WaitPages,
    WaitPageEnd,
    WaitPageText,
    WaitFile,
    Mark,
    Screenshot,
    Quit
};

// Generous: it only stops a script whose app never settles, and a loaded machine is slow.
inline constexpr double kScriptDefaultWait = 30;

struct Step {
    StepKind kind = StepKind::Quit;
    int line = 0;     // where it came from, for messages
    Point point;      // press, move, release, scroll
    Size delta;       // scroll
    std::string text; // type; the file typed, of a screenshot, a mark or waited for; the label or page text
                      // waited for
    Key key = Key::Return;
    double seconds = kScriptDefaultWait; // how long the step waits for the app at most
    // Taken right after the step before it, without waiting for the app to settle: a tap's lift,
    // which a finger held down while the app settles would turn into a long press.
    bool atOnce = false;
    // A wait for a label that no earlier wait for a label found.
    bool anew = false;
};

inline constexpr std::size_t kScriptMaximumBytes = 1 << 20;
inline constexpr std::size_t kScriptMaximumLine = 4096;
inline constexpr std::size_t kScriptMaximumSteps = 10000;
inline constexpr double kScriptMaximumWait = 600;

struct Script {
    std::vector<Step> steps;
    std::string error; // "line N: ..." when the text is refused (steps are then empty)
};

// The steps of a script text (composite steps already broken into presses, moves and releases).
Script parseScript(std::string_view text);
// The same for a file; a missing, unreadable, oversized or special file is an error.
Script readScript(const std::filesystem::path& path);

} // namespace kit::host
