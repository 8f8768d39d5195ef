#pragma once
// kit::Timer: a block run by the main run loop after an interval, once or repeatedly.
//
// A scheduled timer first fires one interval after it was made; a repeating one then fires every
// interval, each fire date counted from the one before (so it does not drift), skipping fire dates
// that passed while the loop was busy. A one-shot timer is invalidated once it has fired. The run
// loop keeps a scheduled timer (and so its block and whatever the block holds) alive until it is
// invalidated. The fire date can be read and moved; moving it to Date::distantFuture() pauses the
// timer, moving it back resumes. Timers belong to the main thread.

#include "kit/foundation/Date.h"
#include "kit/foundation/Object.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace kit {

class Timer : public Object {
public:
    using Block = std::function<void(Timer&)>;

    // A timer scheduled on the main run loop. Intervals below 0.1 ms count as 0.1 ms.
    static std::shared_ptr<Timer> scheduledTimer(double interval, bool repeats, Block block);
    static std::shared_ptr<Timer> scheduledTimer(double interval, bool repeats, std::function<void()> block);

    // Runs the block now, off schedule; a one-shot timer is then invalidated, a repeating one
    // keeps its schedule. Does nothing on an invalid timer.
    void fire();
    // Stops the timer for good and releases its block (after the current run, when called from
    // inside it). Safe to call more than once.
    void invalidate();
    bool isValid() const { return valid_; }

    // The next time the timer fires (the last one, once invalid).
    Date fireDate() const { return fireDate_; }
    // Moves the next firing; ignored on an invalid timer. Inside the block of a repeating timer,
    // the date set replaces the one that would have followed.
    void setFireDate(Date date);

    // The repeat interval; 0 for a one-shot timer.
    double timeInterval() const { return repeats_ ? interval_ : 0; }
    bool repeats() const { return repeats_; }

    // Made only through scheduledTimer().
    struct Token {
    private:
        Token() = default;
        friend class Timer;
    };
    Timer(Token, double interval, bool repeats, Block block);
    ~Timer() override;

private:
    void schedule();
    void fired();
    void runBlock();

    double interval_;
    bool repeats_;
    bool valid_ = true;
    Date fireDate_;
    std::shared_ptr<Block> block_;
    uint64_t task_ = 0;
    bool firing_ = false;
    bool movedWhileFiring_ = false;
};

} // namespace kit
