#pragma once
// A virtual X server (Xvfb) on a display it picks itself, for as long as the object lives: the
// host window's tests and the launch benchmark run real windows on it.

#include <string>
#include <sys/types.h>

namespace pellak::testing {

class VirtualDisplay {
public:
    // Starts `xvfb` with one screen of the given size ("WIDTHxHEIGHTxDEPTH") and waits up to
    // `boundSeconds` for it to say which display it listens on.
    VirtualDisplay(const std::string& xvfb, const std::string& screen, double boundSeconds);
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // ":N", or empty when the server did not come up.
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = 0;
    std::string display_;
};

// The sanitizers' settings of this run with the leak check off, for a child that shows a window:
// GTK and fontconfig keep one-time allocations for the whole process. What else the run set (freed
// memory kept rather than given back and faulted in again, a finding's abort) holds for the child.
std::string childSanitizerOptions();

} // namespace pellak::testing
