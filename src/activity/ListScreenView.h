#pragma once
// What a paged list does on a base screen that shows it in a pull-to-refresh table: the table
// reloads and ends its pulls, marks its end, the wait box and the toasts, the empty state, the
// network check, the failed state. The organiser's and the participant's activity lists and the participant
// lists of the activity manager all show their lists this way.

#include "widgets/PagedList.h"

#include <functional>
#include <memory>
#include <string>

namespace kit {
class RefreshTableView;
}

namespace pellak {

class BSViewController;

struct ListScreenLook {
    // The empty state's text.
    std::string emptyText = "没有了哦";
    // The table hides while the list is empty.
    bool hideTableWhenEmpty = false;
    // A first page with rows brings the first row to the middle.
    bool scrollsToTop = false;
};

// The engine's view for a screen; `table` finds the screen's table (none before it is built).
// Holds the screen without ownership.
PagedListView listScreenView(const std::shared_ptr<BSViewController>& screen,
                             std::function<std::shared_ptr<kit::RefreshTableView>(BSViewController&)> table,
                             ListScreenLook look);

// The pulls of a list's table, answered on the next turn of the run loop so that the gesture ends
// first: the first page again (without the wait box), or the next page.
void pullFirstPage(const std::shared_ptr<PagedList>& list);
void pullNextPage(const std::shared_ptr<PagedList>& list);

} // namespace pellak
