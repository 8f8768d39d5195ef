#include "CoreLib/Date+XTFormate.h"

#include "kit/foundation/DateFormatter.h"

#include <mutex>

namespace pellak::XTFormate {

std::string stringWithFormate(kit::Date date, const std::string& format) {
    // One formatter for the whole process; it follows the device's zone as that changes.
    static std::mutex lock;
    static kit::DateFormatter* formatter = new kit::DateFormatter();
    std::lock_guard guard(lock);
    formatter->setDateFormat(format);
    return formatter->stringFromDate(date);
}

} // namespace pellak::XTFormate
