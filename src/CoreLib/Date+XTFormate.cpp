#include "CoreLib/Date+XTFormate.h"

#include "kit/foundation/DateFormatter.h"
#include "kit/foundation/Mutex.h"

namespace pellak::XTFormate {

std::string stringWithFormate(kit::Date date, const std::string& format) {
    // One formatter for the whole process; it follows the device's zone as that changes.
    static auto* formatter = new kit::Guarded<kit::DateFormatter>();
    kit::MutexLock guard(formatter->mutex);
    formatter->value.setDateFormat(format);
    return formatter->value.stringFromDate(date);
}

} // namespace pellak::XTFormate
