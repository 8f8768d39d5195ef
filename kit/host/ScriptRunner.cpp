#include "kit/host/ScriptRunner.h"

#include "kit/foundation/Clock.h"
#include "kit/ui/Application.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Window.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>

namespace kit::host {

namespace {

double scriptNow() {
    return Clock::current().monotonic();
}

// A label on screen showing exactly the text, other than those met before (when given); null when
// there is none.
std::shared_ptr<const Object> labelShown(const std::string& text,
                                         const std::vector<std::weak_ptr<const Object>>* metBefore) {
    const Rect screen({0, 0}, Screen::main().bounds().size);
    std::shared_ptr<const Object> found;
    auto met = [&](const View& view) {
        return metBefore && std::any_of(metBefore->begin(), metBefore->end(),
                                        [&](const auto& before) { return before.lock().get() == &view; });
    };
    std::function<bool(const View&)> visit = [&](const View& view) {
        if (view.isHidden() || view.alpha() < 0.01) {
            return false;
        }
        if (const auto* label = dynamic_cast<const Label*>(&view)) {
            const auto shown = label->attributedText()
                                   ? std::optional<std::string>(label->attributedText()->string())
                                   : label->text();
            if (shown && *shown == text && view.transformToRoot().apply(view.bounds()).intersects(screen) &&
                !met(view)) {
                found = view.shared_from_this();
                return true;
            }
        }
        for (const auto& subview : view.subviews()) {
            if (subview && visit(*subview)) {
                return true;
            }
        }
        return false;
    };
    for (const auto& window : Application::shared().windows()) {
        if (window && !window->isHidden() && visit(*window)) {
            break;
        }
    }
    return found;
}

} // namespace

ScriptRunner::ScriptRunner(ScriptedWindow& window, std::vector<Step> steps)
    : window_(window), steps_(std::move(steps)) {
    // What is waited for right after a longer wait for idle (a script written for a busy machine)
    // is waited for as long: what shows it may still be under way in the page's own process or
    // another program, which the app's idleness does not cover.
    for (std::size_t i = 1; i < steps_.size(); ++i) {
        const StepKind kind = steps_[i].kind;
        if ((kind == StepKind::WaitLabel || kind == StepKind::WaitPageText || kind == StepKind::WaitFile ||
             kind == StepKind::WaitPages || kind == StepKind::WaitPageEnd) &&
            steps_[i - 1].kind == StepKind::WaitIdle) {
            steps_[i].seconds = std::max(steps_[i].seconds, steps_[i - 1].seconds);
        }
    }
}

void ScriptRunner::start() {
    stepStarted_ = scriptNow();
}

void ScriptRunner::fail(int line, const std::string& why) {
    failed_ = true;
    window_.scriptFailed(line, why);
}

// Whether what the step waits for (beyond idle) is there; a label is met apart (labelMet).
bool ScriptRunner::awaitedShown(const Step& step) const {
    switch (step.kind) {
    case StepKind::WaitPages:
    case StepKind::WaitPageEnd:
    case StepKind::WaitPageText:
        return !window_.pagesLoading();
    case StepKind::WaitFile: {
        std::error_code error;
        return std::filesystem::exists(step.text, error);
    }
    default:
        return true;
    }
}

bool ScriptRunner::labelMet(const Step& step) {
    auto label = labelShown(step.text, step.anew ? &labelsMet_ : nullptr);
    if (label) {
        labelsMet_.push_back(label);
    }
    return label != nullptr;
}

bool ScriptRunner::advance() {
    while (next_ < steps_.size()) {
        const Step& step = steps_[next_];
        // A label is waited for until it is on screen, settled or not: a toast is gone by the time
        // the app settles. A mark is made settled or not, and a tap's lift follows its press at
        // once.
        const bool drawn = window_.changesDrawn();
        const bool looks = step.kind == StepKind::WaitPageEnd || step.kind == StepKind::WaitPageText;
        bool ready = step.atOnce                        ? true
                     : step.kind == StepKind::WaitLabel ? drawn && labelMet(step)
                     : step.kind == StepKind::Mark      ? drawn
                                                        : window_.idle() && awaitedShown(step);
        if (ready && looks) {
            ready = pageSeen(step);
            if (failed_) {
                return false;
            }
        }
        if (!ready) {
            // Every other step waits for idle first, as long as its bound; "wait-idle SECONDS" is
            // only that wait.
            const double bound = step.seconds;
            if (scriptNow() - stepStarted_ > bound) {
                char seconds[32];
                std::snprintf(seconds, sizeof seconds, "%g", bound);
                const bool idle = window_.idle();
                std::string why = window_.firstFrameDrawn() ? std::string("the app did not settle within ") +
                                                                  seconds + " s (" + window_.underWay() + ")"
                                                            : "no frame was drawn";
                if (step.kind == StepKind::WaitLabel) {
                    why = "no label \"" + step.text + "\" was shown within " + seconds + " s";
                } else if (idle && step.kind == StepKind::WaitPages) {
                    why = std::string("a page was still loading after ") + seconds + " s";
                } else if (idle && step.kind == StepKind::WaitFile) {
                    why = "no file " + step.text + " appeared within " + seconds + " s";
                } else if (idle && step.kind == StepKind::WaitPageEnd) {
                    why = std::string("the page did not scroll to its end within ") + seconds + " s";
                } else if (idle && step.kind == StepKind::WaitPageText) {
                    why = "the page did not show \"" + step.text + "\" within " + seconds + " s";
                }
                if (looks && lookMissed_ == kNoPageUnderPointer) {
                    why = std::string(kNoPageUnderPointer) + " after " + seconds + " s";
                }
                fail(step.line, why);
                return false;
            }
            return true;
        }
        ++next_;
        stepStarted_ = scriptNow();
        lookMissed_.clear();
        if (!perform(step)) {
            return false;
        }
        if (window_.displayInputPending()) {
            // The input is taken in on the main loop's next turns.
            return true;
        }
    }
    return false;
}

// Whether the page under the display's pointer shows what the step waits for: asked of the engine
// once the app is idle and no page loads (the engine waits for it, as long as the step's bound
// allows), and true once it answered that it does. No page there yet is asked again (the app is
// idle before the engine's process has shown the page again: its window is another process's);
// any other failure ends the script.
bool ScriptRunner::pageSeen(const Step& step) {
    if (lookSeen_ && *lookSeen_ == next_) {
        return true;
    }
    if (lookAsked_ && *lookAsked_ == next_) {
        return false;
    }
    lookAsked_ = next_;
    const double left = std::max(0.1, step.seconds - (scriptNow() - stepStarted_));
    const std::size_t index = next_;
    const int line = step.line;
    auto done = [this, index, line](const std::string& problem) {
        if (failed_ || next_ != index) {
            return;
        }
        if (problem.empty()) {
            lookSeen_ = index;
            return;
        }
        if (problem == kNoPageUnderPointer) {
            lookMissed_ = problem;
            lookAsked_.reset();
            return;
        }
        fail(line, problem);
    };
    switch (window_.lookAtPageUnderPointer(step.kind == StepKind::WaitPageEnd, step.text, left, done)) {
    case ScriptedWindow::Look::Asked:
        break;
    case ScriptedWindow::Look::NoPointer:
        fail(step.line, "no page is under the pointer: a click or pointer step over one goes first");
        break;
    case ScriptedWindow::Look::NotInEngine:
        fail(step.line, "pages are looked at only in the browser engine's own process");
        break;
    }
    return false;
}

bool ScriptRunner::perform(const Step& step) {
    switch (step.kind) {
    case StepKind::Press:
        window_.pressAt(step.point);
        return true;
    case StepKind::Move:
        window_.moveTo(step.point);
        return true;
    case StepKind::Release:
        window_.releaseAt(step.point);
        return true;
    case StepKind::Scroll:
        window_.wheelAt(step.point, step.delta);
        return true;
    case StepKind::Type:
        window_.typeText(step.text, step.line);
        return true;
    case StepKind::TypeFile: {
        // The file comes from outside: its first line, of at most a script line's bytes, is typed
        // when it is text a script could have written.
        std::ifstream in(step.text, std::ios::binary);
        std::string line;
        if (!in || !std::getline(in, line) || line.size() > kScriptMaximumLine) {
            fail(step.line, "cannot read a line to type from " + step.text);
            return false;
        }
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const Script typed = parseScript("type " + line);
        if (!typed.error.empty() || typed.steps.empty() || typed.steps[0].kind != StepKind::Type) {
            fail(step.line, "the line of " + step.text + " is no text to type");
            return false;
        }
        window_.typeText(typed.steps[0].text, step.line);
        return true;
    }
    case StepKind::Key:
        window_.pressKey(step.key);
        return true;
    case StepKind::Click:
    case StepKind::Pointer:
        if (!window_.pointThroughDisplay(step.point, step.kind == StepKind::Click)) {
            fail(step.line, "input through the display needs an X display");
            return false;
        }
        return true;
    case StepKind::PressKey:
        if (!window_.keyThroughDisplay(step.key)) {
            fail(step.line, "input through the display needs an X display");
            return false;
        }
        return true;
    case StepKind::WaitIdle:
    case StepKind::WaitLabel:
    case StepKind::WaitPages:
    case StepKind::WaitPageEnd:
    case StepKind::WaitPageText:
    case StepKind::WaitFile:
        return true; // the wait before it was the step
    case StepKind::Mark:
        if (!std::ofstream(step.text)) {
            fail(step.line, "cannot write the mark " + step.text);
            return false;
        }
        return true;
    case StepKind::Screenshot:
        if (!window_.saveScreenshot(step.text)) {
            fail(step.line, "cannot save the window's picture to " + step.text);
            return false;
        }
        std::printf("host: saved %s\n", step.text.c_str());
        std::fflush(stdout);
        return true;
    case StepKind::Quit:
        window_.scriptEnded();
        return false;
    }
    return false;
}

} // namespace kit::host
