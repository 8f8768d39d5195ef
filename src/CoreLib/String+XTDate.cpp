#include "CoreLib/String+XTDate.h"

#include "kit/foundation/DateFormatter.h"

#include <mutex>

namespace pellak::XTDate {

std::optional<kit::Date> dateWithFormate(const std::string& text, const std::string& format) {
    // One formatter for the whole process; it follows the device's zone as that changes.
    static std::mutex lock;
    static kit::DateFormatter* formatter = new kit::DateFormatter();
    std::lock_guard guard(lock);
    formatter->setDateFormat(format);
    return formatter->dateFromString(text);
}

} // namespace pellak::XTDate
