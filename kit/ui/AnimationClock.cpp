#include "kit/ui/AnimationClock.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/MainThread.h"
#include "kit/foundation/RunLoop.h"
#include "kit/ui/View.h"

#include <algorithm>
#include <cmath>

namespace kit {

namespace {

// An end this close is reached: the clock's steps and the layer time's sums round differently.
constexpr double kReachedWithin = 1e-6;

struct Pending {
    std::vector<AnimationClock::End> ends;
    std::function<void(bool)> completion;
};

// Completions whose animations stand still in a frozen layer; looked at again after every turn
// of the main loop, where a layer can have been set running.
std::vector<std::shared_ptr<Pending>> gHeld;
bool gObserving = false;

void check(const std::shared_ptr<Pending>& pending, bool fromTurnEnd);

void schedule(const std::shared_ptr<Pending>& pending, double wait) {
    dispatch::after(wait, [pending] { check(pending, false); });
}

void hold(const std::shared_ptr<Pending>& pending) {
    gHeld.push_back(pending);
    if (gObserving) {
        return;
    }
    gObserving = true;
    RunLoop::main().addEndOfTurnObserver([] {
        if (gHeld.empty()) {
            return;
        }
        auto held = std::move(gHeld);
        gHeld.clear();
        for (const auto& pending : held) {
            check(pending, true);
        }
    });
}

void finish(const std::shared_ptr<Pending>& pending, bool fromTurnEnd) {
    if (!pending->completion) {
        return;
    }
    if (fromTurnEnd) {
        // Not from inside the loop's own end-of-turn work: on the next turn.
        dispatch::main([pending] { pending->completion(true); });
    } else {
        pending->completion(true);
    }
}

// How long until the last end is reached at the layers' present pace: 0 when every end is
// reached, infinity when one of them stands still (or runs backwards).
double remaining(const Pending& pending) {
    double wait = 0;
    for (const auto& end : pending.ends) {
        auto view = end.view.lock();
        if (!view) {
            continue;
        }
        double left = end.time - layerTime(*view);
        if (left <= kReachedWithin) {
            continue;
        }
        double rate = layerRate(*view);
        double seconds = rate > 0 ? left / rate : HUGE_VAL;
        if (seconds <= kReachedWithin) {
            continue; // a fast layer: closer than the clock can step
        }
        wait = std::max(wait, std::isfinite(seconds) ? seconds : HUGE_VAL);
    }
    return wait;
}

void check(const std::shared_ptr<Pending>& pending, bool fromTurnEnd) {
    double wait = remaining(*pending);
    if (wait == 0) {
        finish(pending, fromTurnEnd);
    } else if (std::isinf(wait)) {
        hold(pending);
    } else {
        schedule(pending, wait);
    }
}

} // namespace

double layerLocalTime(const Layer& layer, double parentTime) {
    return (parentTime - layer.beginTime) * layer.speed + layer.timeOffset;
}

double layerTime(const View& view, double rootTime) {
    std::vector<const View*> chain{&view};
    for (auto up = view.superview(); up; up = up->superview()) {
        chain.push_back(up.get());
    }
    double time = rootTime;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        time = layerLocalTime((*it)->layer, time);
    }
    return time;
}

double layerTime(const View& view) {
    return layerTime(view, Clock::current().monotonic());
}

double layerRate(const View& view) {
    double rate = view.layer.speed;
    for (auto up = view.superview(); up; up = up->superview()) {
        rate *= up->layer.speed;
    }
    return rate;
}

void AnimationClock::whenEnded(std::vector<End> ends, double delay, std::function<void(bool)> completion) {
    KIT_DCHECK_MAIN_THREAD();
    auto pending = std::make_shared<Pending>(Pending{std::move(ends), std::move(completion)});
    // The first look comes when the animations would end at the layers' pace now; at the usual
    // pace of 1 that is exactly the delay, so the completion keeps its place among the loop's
    // other timers.
    double wait = 0;
    bool frozen = false;
    for (const auto& end : pending->ends) {
        if (auto view = end.view.lock()) {
            double rate = layerRate(*view);
            if (rate > 0 && std::isfinite(delay / rate)) {
                wait = std::max(wait, rate == 1 ? delay : delay / rate);
            } else {
                frozen = true;
            }
        }
    }
    if (pending->ends.empty()) {
        wait = delay;
    }
    if (wait > 0) {
        schedule(pending, wait);
    } else if (frozen) {
        hold(pending);
    } else {
        dispatch::main([pending] { check(pending, false); });
    }
}

void AnimationClock::reset() {
    gHeld.clear();
}

} // namespace kit
