#pragma once
// The marketing name of the device's hardware, from its machine identifier ("iPhone6,1" gives
// "iPhone 5S"). Identifiers the table does not know pass through unchanged.

#include <memory>
#include <string>

namespace pellak {

class DeviceName {
public:
    // The process-wide instance, made on first request.
    static std::shared_ptr<DeviceName> sharedInstance();
    // Drops the process-wide instance; the next sharedInstance() makes a new one.
    static void distroyInstance();

    std::string getDeviceName() const;

private:
};

} // namespace pellak
