#pragma once
// kit::Clock: the one source of "now" for the whole program. Wall time (seconds since 1970, what
// kit::Date::now() answers) and monotonic time (seconds from an arbitrary origin, never going back)
// both come from the installed clock. The app runs on the real clock; a test installs a
// ManualClock and moves it explicitly, so nothing depends on how fast the machine is.

#include <atomic>
#include <memory>

namespace kit {

class Clock {
public:
    virtual ~Clock();

    // Wall time: seconds since 1970-01-01 00:00 UTC, fractions kept.
    virtual double now() = 0;
    // Seconds from an arbitrary origin; only differences are meaningful.
    virtual double monotonic() = 0;

    // The installed clock (the real one unless a test installed another). Safe from any thread.
    // A clock stays alive for the rest of the process once installed, so the reference never
    // dangles even if another clock is installed meanwhile.
    static Clock& current();
    // Installs a clock; nullptr goes back to the real clock.
    static void install(std::shared_ptr<Clock> clock);
};

// The machine's clocks (system_clock and steady_clock).
class RealClock : public Clock {
public:
    double now() override;
    double monotonic() override;
};

// A clock that only moves when told to. Reads and moves are safe from any thread.
class ManualClock : public Clock {
public:
    explicit ManualClock(double now = 0) : now_(now) {}

    double now() override { return now_.load(); }
    double monotonic() override { return monotonic_.load(); }

    // Sets the wall time (forwards or backwards, like a user changing the clock); monotonic time
    // is not touched.
    void set(double now) { now_.store(now); }
    // Moves wall and monotonic time forward together. Negative amounts are ignored.
    void advance(double seconds);

private:
    std::atomic<double> now_;
    std::atomic<double> monotonic_{0};
};

} // namespace kit
