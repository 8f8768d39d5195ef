#pragma once
// The runner of a script (kit/host/Script.h) over the desktop window: when each step may be taken,
// what it asks of the window, and why a script that cannot go on failed. The window answers
// through ScriptedWindow and calls advance() on a short timer until it returns false.

#include "kit/foundation/Object.h"
#include "kit/graphics/Geometry.h"
#include "kit/host/Script.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit::host {

// What a script drives. Points are screen points (the phone's coordinates).
class ScriptedWindow {
public:
    virtual ~ScriptedWindow() = default;

    // The first frame is out; the last change has also been drawn.
    virtual bool firstFrameDrawn() const = 0;
    virtual bool changesDrawn() const = 0;
    // Nothing under way (Script.h says what that takes), and what is, for a script that waited
    // too long.
    virtual bool idle() const = 0;
    virtual std::string underWay() const = 0;
    virtual bool pagesLoading() const = 0;
    // Input sent through the display, not yet taken in.
    virtual bool displayInputPending() const = 0;

    virtual void pressAt(Point point) = 0;
    virtual void moveTo(Point point) = 0;
    virtual void releaseAt(Point point) = 0;
    // The content moves by delta points towards its end.
    virtual void wheelAt(Point point, Size delta) = 0;
    // Typed as the input method commits it; a failure goes to the runner's fail with the line.
    virtual void typeText(const std::string& text, int line) = 0;
    virtual void pressKey(Key key) = 0;
    // Through the display, as a person's mouse and keyboard: false where the display takes none.
    virtual bool pointThroughDisplay(Point point, bool click) = 0;
    virtual bool keyThroughDisplay(Key key) = 0;
    virtual bool saveScreenshot(const std::string& path) = 0;

    enum class Look { Asked, NoPointer, NotInEngine };
    // Asks the browser engine whether the page under the display's pointer has scrolled to its
    // end (toEnd) or shows the text, waiting up to seconds; done hears "" once it does, or why not
    // (kNoPageUnderPointer when no page was shown there when it looked).
    virtual Look lookAtPageUnderPointer(bool toEnd, const std::string& text, double seconds,
                                        std::function<void(const std::string& problem)> done) = 0;

    // The script is over: ended by its last step, or failed at the line for the reason.
    virtual void scriptEnded() = 0;
    virtual void scriptFailed(int line, const std::string& why) = 0;
};

// What a look at a page hears when no page is shown under the pointer: a page hidden for a moment
// (a navigation, an overlay closing) is looked for again until the step's bound.
inline constexpr const char* kNoPageUnderPointer = "no page is under the pointer";

class ScriptRunner {
public:
    ScriptRunner(ScriptedWindow& window, std::vector<Step> steps);

    bool empty() const { return steps_.empty(); }
    // The first step's wait counts from now.
    void start();
    // Takes the steps that can be taken now; false once the script is over.
    bool advance();
    // Ends the script as failed at the line.
    void fail(int line, const std::string& why);

private:
    bool awaitedShown(const Step& step) const;
    // Whether the label the step waits for is on screen (for wait-label-anew, another than those
    // met before); the one found is met.
    bool labelMet(const Step& step);
    bool pageSeen(const Step& step);
    bool perform(const Step& step);

    ScriptedWindow& window_;
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    double stepStarted_ = 0;
    bool failed_ = false;
    // The step whose look at a page was asked of the engine, and the one it answered was seen.
    std::optional<std::size_t> lookAsked_;
    std::optional<std::size_t> lookSeen_;
    // Why the last look of the step did not see what it waited for, when it is asked again.
    std::string lookMissed_;
    // The labels the waits for a label found.
    std::vector<std::weak_ptr<const Object>> labelsMet_;
};

} // namespace kit::host
