/*
 * Turns a desktop pointer, wheel and keyboard into touches and edits for the shared Application
 * and the first responder. Pointer and wheel each drive one simulated finger, and two flags keep
 * them from being down together: a press ends the wheel's finger, and the wheel is ignored during
 * a press. Pasted text is cut to size and then joins typed text in insertText, which filters it
 * and picks the target. The responder is looked up afresh on each call, so no text target is
 * stored.
 */
#include "kit/host/Input.h"

#include "kit/ui/Application.h"
#include "kit/ui/Control.h"
#include "kit/ui/EscapeKey.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/Pasteboard.h"
#include "kit/ui/Responder.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextView.h"

#include "kit/foundation/Text.h"

#include <algorithm>
#include <cmath>

namespace kit::host {

namespace {

bool finite(Point p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

void touch(TouchPhase phase, Point point) {
    Application::shared().sendTouch(phase, point);
}

// Typed text for an input's own view: a pad that takes keys gets it one character at a time;
// other views (pickers) take no text.
bool typeIntoInputView(const std::shared_ptr<View>& inputView, const std::string& text) {
    auto keys = std::dynamic_pointer_cast<KeyInput>(inputView);
    if (!keys) {
        return false;
    }
    bool all = true;
    for (std::size_t i = 0; i < text.size();) {
        // The lead byte gives the length: 0xC3 starts two bytes, 0xE4 three, 0xF0 four. This
        // relies on valid UTF-8, which enteredText has checked before insertText comes here.
        std::size_t length = 1;
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead >= 0xF0) {
            length = 4;
        } else if (lead >= 0xE0) {
            length = 3;
        } else if (lead >= 0xC0) {
            length = 2;
        }
        // The insert stands before "&& all" so that a refused character does not stop the later
        // ones: if the 2 of "123" is refused, the 3 is still offered and the answer is false.
        all = keys->insertKeyText(text.substr(i, length)) && all;
        i += length;
    }
    return all;
}

// Ctrl+A, Ctrl+C and Ctrl+X on the field or text view being edited (one of them, or neither).
bool editSelection(const std::shared_ptr<TextField>& field, const std::shared_ptr<TextView>& textView,
                   Key key) {
    if (!field && !textView) {
        return false;
    }
    const std::string& text = field ? field->text() : textView->text();
    const Range selection = field ? field->selectedRange() : textView->selectedRange();
    if (key == Key::SelectAll) {
        // Ranges count UTF-16 units, not bytes: a letter and an emoji beyond the BMP, five bytes,
        // give a length of 3.
        const Range all{0, text::length16(text)};
        field ? field->setSelectedRange(all) : textView->setSelectedRange(all);
        return true;
    }
    // What a secure field holds stays in it.
    if (selection.length == 0 || (field && field->isSecureTextEntry())) {
        return false;
    }
    // The copy comes before the delete, while the selection is still there; a Cut whose delete is
    // refused has still set the pasteboard.
    Pasteboard::general().setString(text::substr16(text, selection.location, selection.length));
    if (key == Key::Cut) {
        return field ? field->deleteBackward() : textView->deleteBackward();
    }
    return true;
}

} // namespace

// The pending task captures a bare this, so it must not run once the object is gone.
Input::~Input() {
    if (wheelEnd_) {
        RunLoop::main().cancel(wheelEnd_);
    }
}

void Input::pointerPressed(Point point) {
    if (!finite(point)) {
        return;
    }
    if (wheelDown_) {
        endWheel();
    }
    if (pointerDown_) {
        touch(TouchPhase::Cancelled, point); // a press we never saw the end of
    }
    pointerDown_ = true;
    touch(TouchPhase::Began, point);
}

void Input::pointerMoved(Point point) {
    if (pointerDown_ && finite(point)) {
        touch(TouchPhase::Moved, point);
    }
}

// A release at a NaN or infinite point still ends the press, as a cancel, so the finger cannot
// stay down. The flag is cleared first, so code run by the touch sees isPointerDown() as false.
void Input::pointerReleased(Point point) {
    if (!pointerDown_) {
        return;
    }
    pointerDown_ = false;
    if (finite(point)) {
        touch(TouchPhase::Ended, point);
    } else {
        touch(TouchPhase::Cancelled, {});
    }
}

void Input::pointerCancelled() {
    if (pointerDown_) {
        pointerDown_ = false;
        touch(TouchPhase::Cancelled, {});
    }
}

void Input::wheel(Point point, double dx, double dy) {
    if (pointerDown_ || !finite(point) || !std::isfinite(dx) || !std::isfinite(dy) || (dx == 0 && dy == 0)) {
        return;
    }
    // The pointer's place counts only for the first turn. A wheel at (100, 300) with dy 40 sends
    // Began at (100, 300) and Moved at (100, 260); another 40 gives (100, 220), even if the
    // pointer has moved since.
    if (!wheelDown_) {
        wheelDown_ = true;
        wheelFinger_ = point;
        Application::shared().sendTouch(TouchPhase::Began, point, true);
    }
    // The finger moves against the content: turning the wheel down pulls the content up.
    wheelFinger_ = {wheelFinger_.x - dx, wheelFinger_.y - dy};
    touch(TouchPhase::Moved, wheelFinger_);
    Date quiet = Date::now().addingTimeInterval(wheelQuietSeconds);
    // Each turn pushes the one pending end back to 0.15 seconds from now; a new task is posted
    // only when there is none to reschedule.
    if (!wheelEnd_ || !RunLoop::main().reschedule(wheelEnd_, quiet)) {
        wheelEnd_ = RunLoop::main().postAt(quiet, [this] {
            // Zeroed first because this task is the one running: endWheel then has nothing to
            // cancel.
            wheelEnd_ = 0;
            endWheel();
        });
    }
}

void Input::endWheel() {
    if (wheelEnd_) {
        RunLoop::main().cancel(wheelEnd_);
        wheelEnd_ = 0;
    }
    if (wheelDown_) {
        wheelDown_ = false;
        touch(TouchPhase::Cancelled, wheelFinger_);
    }
}

bool Input::insertText(const std::string& typed) {
    auto responder = Responder::currentFirstResponder();
    auto field = std::dynamic_pointer_cast<TextField>(responder);
    auto view = std::dynamic_pointer_cast<TextView>(responder);
    // Text made up only of dropped characters comes out empty and answers false, as invalid UTF-8
    // does.
    const auto entered = enteredText(typed, !view);
    if (!entered || entered->empty()) {
        return false;
    }
    const std::string& text = *entered;
    // An input with a view of its own (a pad, a picker) takes no keyboard: keys reach the pad.
    if (field && field->isEditing() && field->inputView()) {
        return typeIntoInputView(field->inputView(), text);
    }
    if (view && view->isEditing() && view->inputView()) {
        return typeIntoInputView(view->inputView(), text);
    }
    if (field && field->isEditing()) {
        return field->insertText(text);
    }
    if (view && view->isEditing()) {
        return view->insertText(text);
    }
    return false;
}

bool Input::pressKey(Key key) {
    auto responder = Responder::currentFirstResponder();
    auto field = std::dynamic_pointer_cast<TextField>(responder);
    auto textView = std::dynamic_pointer_cast<TextView>(responder);
    // A first responder that is not editing counts as none, so the cases below need only test for
    // null.
    if (field && !field->isEditing()) {
        field.reset();
    }
    if (textView && !textView->isEditing()) {
        textView.reset();
    }
    std::shared_ptr<View> ownView = field ? field->inputView() : textView ? textView->inputView() : nullptr;
    switch (key) {
    case Key::Backspace:
        if (ownView) {
            auto keys = std::dynamic_pointer_cast<KeyInput>(ownView);
            return keys && keys->deleteKeyBackward();
        }
        return field ? field->deleteBackward() : (textView && textView->deleteBackward());
    case Key::Return:
        return field ? field->pressReturn() : (textView && textView->insertText("\n"));
    case Key::Escape:
        // Going back is refused while a finger is down, so the screen does not change in the
        // middle of a touch.
        return !pointerDown_ && !wheelDown_ && pressEscape();
    case Key::End:
        return false; // pages' own key: no screen of the app's takes it
    case Key::SelectAll:
    case Key::Copy:
    case Key::Cut:
        if (ownView) {
            return false; // a pad or a picker has no text to select
        }
        return editSelection(field, textView, key);
    case Key::Paste:
        if (auto text = Pasteboard::general().string()) {
            return pasteText(*text);
        }
        return false;
    }
    return false;
}

std::optional<std::string> Input::enteredText(std::string_view text, bool singleLine) {
    // Validity is checked once for the whole text: one bad byte refuses all of it, and the loop
    // can then step by whole characters.
    if (!text::isValidUtf8(text)) {
        return std::nullopt;
    }
    const char lineBreak = singleLine ? ' ' : '\n';
    std::string entered;
    entered.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = text::validUtf8Length(text, i);
        const std::string_view character = text.substr(i, length);
        const auto lead = static_cast<unsigned char>(character[0]);
        i += length;
        if (length == 1) {
            // The CR of a CR LF pair is skipped and its LF writes the break, so "a\r\nb" becomes
            // "a b" in a single line; a lone CR writes a break itself.
            if (lead == '\r' && i < text.size() && text[i] == '\n') {
                continue; // one break
            }
            if (lead == '\n' || lead == '\r') {
                entered += lineBreak;
            } else if (lead == '\t') {
                entered += ' ';
            } else if (lead >= 0x20 && lead != 0x7f) {
                entered += static_cast<char>(lead);
            }
            continue;
        }
        const char32_t code = text::toUtf32(character)[0];
        if (code == 0x85 || code == 0x2028 || code == 0x2029) {
            entered += lineBreak; // NEL and the Unicode line and paragraph separators
        } else if (code >= 0x80 && code <= 0x9f) {
            continue; // C1 controls
        } else if ((code >= 0x202a && code <= 0x202e) || (code >= 0x2066 && code <= 0x2069)) {
            continue; // direction embeddings, overrides and isolates
        } else {
            entered += character;
        }
    }
    return entered;
}

std::optional<std::string> Input::pastedText(std::string_view text, bool singleLine) {
    // Cut at a character's start.
    std::size_t end = std::min(text.size(), kMaximumPaste);
    // Bytes of the form 10xxxxxx continue a character. If a three-byte character starts at byte
    // 9999, the cut at 10000 falls on its second byte and moves back to 9999, leaving the
    // character out whole.
    while (end < text.size() && end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    return enteredText(text.substr(0, end), singleLine);
}

bool Input::pasteText(const std::string& text) {
    const bool singleLine = !std::dynamic_pointer_cast<TextView>(Responder::currentFirstResponder());
    const auto typed = pastedText(text, singleLine);
    // insertText filters the text a second time, which changes nothing: both passes use the same
    // single-line test, and what enteredText returns passes through it unaltered.
    return typed && insertText(*typed);
}

std::optional<Rect> Input::editingInputFrame() const {
    auto responder = Responder::currentFirstResponder();
    std::shared_ptr<View> input;
    if (auto field = std::dynamic_pointer_cast<TextField>(responder); field && field->isEditing()) {
        input = field;
    } else if (auto view = std::dynamic_pointer_cast<TextView>(responder); view && view->isEditing()) {
        input = view;
    }
    if (!input) {
        return std::nullopt;
    }
    return input->convertRectTo(input->bounds(), nullptr);
}

} // namespace kit::host
