#include "CoreLib/String+XTDate.h"

#include "kit/foundation/DateFormatter.h"
#include "kit/foundation/Mutex.h"

namespace pellak::XTDate {

std::optional<kit::Date> dateWithFormate(const std::string& text, const std::string& format) {
    // One formatter for the whole process; it follows the device's zone as that changes.
    static auto* formatter = new kit::Guarded<kit::DateFormatter>();
    kit::MutexLock guard(formatter->mutex);
    formatter->value.setDateFormat(format);
    return formatter->value.dateFromString(text);
}

} // namespace pellak::XTDate
