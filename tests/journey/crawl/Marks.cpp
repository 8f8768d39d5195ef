// The marks: a row marked unread, opened, loses its mark and lowers the count on its tab.

#include "Crawl.h"

#include <algorithm>
#include <optional>
#include <string>

namespace pellak::testing::crawl {

// Back from the row read: its unread mark is gone (or lower), and the count on the tab, where it
// drew one, is lower by at least the row's (reading one row may mark others read too).
void Crawl::checkMarkRead(const Road& road, const Target& target, long count, std::optional<long> tabBefore,
                          const std::string& tab) {
    if (auto shown = drawnAt(target)) {
        if (const auto now = unreadMark(*shown); now && *now >= count) {
            fail(road, "the row's unread mark still reads " + std::to_string(*now) + " once it is read");
        }
    }
    if (tabBefore) {
        const long wanted = std::max(0L, *tabBefore - count);
        const long now = tabBadge(tab).value_or(0);
        if (now > wanted) {
            fail(road, "the count on " + tab + " reads " + std::to_string(now) + " once a row of " +
                           std::to_string(count) + " unread is read (" + std::to_string(*tabBefore) +
                           " before)");
        }
    }
}

} // namespace pellak::testing::crawl
