/*
 * Drives a block from the main run loop by posting one task at a time: schedule() posts it for the
 * current fire date, and fired() runs the block, works out the next date and calls schedule()
 * again. task_ holds the pending task, 0 meaning none, and the cycle ends once valid_ is cleared.
 * The posted lambda owns the timer, so a caller may drop its own pointer.
 */
#include "kit/foundation/Timer.h"

#include "kit/foundation/RunLoop.h"

#include <cmath>

namespace kit {

namespace {

constexpr double kMinimumInterval = 0.0001;

} // namespace

// A NaN interval fails the comparison too and so becomes the minimum.
Timer::Timer(Token, double interval, bool repeats, Block block)
    : interval_(interval >= kMinimumInterval ? interval : kMinimumInterval), repeats_(repeats),
      block_(std::make_shared<Block>(std::move(block))) {}

Timer::~Timer() = default;

std::shared_ptr<Timer> Timer::scheduledTimer(double interval, bool repeats, Block block) {
    auto timer = kit::create<Timer>(Token{}, interval, repeats, std::move(block));
    timer->fireDate_ = Date::now().addingTimeInterval(timer->interval_);
    timer->schedule();
    return timer;
}

std::shared_ptr<Timer> Timer::scheduledTimer(double interval, bool repeats, std::function<void()> block) {
    return scheduledTimer(interval, repeats, Block([block = std::move(block)](Timer&) {
                              if (block) {
                                  block();
                              }
                          }));
}

void Timer::schedule() {
    auto self = std::static_pointer_cast<Timer>(shared_from_this());
    task_ = RunLoop::main().postAt(fireDate_, [self] { self->fired(); });
}

void Timer::runBlock() {
    // The copy keeps the block (and what it holds) alive even if it invalidates this timer.
    auto block = block_;
    if (block && *block) {
        (*block)(*this);
    }
}

void Timer::fired() {
    // This task has run, so its number must not be cancelled or moved later.
    task_ = 0;
    if (!valid_) {
        return;
    }
    Date scheduledFor = fireDate_;
    firing_ = true;
    movedWhileFiring_ = false;
    runBlock();
    firing_ = false;
    if (!valid_) {
        return;
    }
    if (!repeats_) {
        invalidate();
        return;
    }
    if (!movedWhileFiring_) {
        double from = scheduledFor.timeIntervalSince1970();
        double now = Date::now().timeIntervalSince1970();
        double next = from + interval_;
        // With a 10 s interval due at 100 and the clock at 125, 110 has passed, so next becomes
        // 100 + 10 * (2 + 1) = 130.
        if (next <= now) {
            // The loop was late: skip the firings that were missed.
            next = from + interval_ * (std::floor((now - from) / interval_) + 1);
        }
        fireDate_ = Date(next);
    }
    if (task_ == 0) {
        schedule();
    }
}

void Timer::fire() {
    if (!valid_) {
        return;
    }
    // Holds the timer while the block runs, as the block may drop the last other reference.
    // firing_ stays false here, so a date set by the block moves the pending task at once.
    auto self = weak_from_this().lock();
    runBlock();
    if (!repeats_) {
        invalidate();
    }
}

void Timer::invalidate() {
    // The run loop's task may hold the last reference to this timer.
    auto self = weak_from_this().lock();
    valid_ = false;
    if (task_ != 0) {
        RunLoop::main().cancel(task_);
        task_ = 0;
    }
    block_.reset();
}

void Timer::setFireDate(Date date) {
    if (!valid_) {
        return;
    }
    fireDate_ = date;
    if (firing_) {
        // fired() schedules the timer at this date once the block returns.
        movedWhileFiring_ = true;
        return;
    }
    // Posts a new task when none is pending or the old one could not be moved.
    if (task_ == 0 || !RunLoop::main().reschedule(task_, date)) {
        schedule();
    }
}

} // namespace kit
