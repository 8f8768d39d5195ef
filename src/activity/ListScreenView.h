#pragma once
// What a paged list does on a base screen that shows it in a pull-to-refresh table: the table
// reloads and ends its pulls, marks its end, the wait box and the toasts, the empty state, the
// network check, the failed state. The organiser's and the participant's activity lists and the participant
// lists of the activity manager all show their lists this way. Also here: the top bar of the
// organiser's and the participant's lists (ActivityTabBar).

#include "kit/ui/View.h"
#include "widgets/PagedList.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class Button;
class RefreshTableView;
} // namespace kit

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

// The lists' own top bar (the organiser's and the participant's lists draw it in place of the
// navigation bar): back at the left, the tabs side by side with a white line under the chosen
// one, and where the list has one, a button at the right. A list describes its bar as a small
// table, each entry a title and what a tap on it opens; the first tab is the chosen one at the
// start, and a tap on a tab (or a tab chosen by the list) opens it, then marks it.
struct ActivityBarEntry {
    std::string title;
    std::function<void()> open;
};

struct ActivityBarSpec {
    std::function<void()> back;
    std::vector<ActivityBarEntry> tabs;
    // The button at the right edge, its width; without one the bar keeps the back button's width
    // free there.
    std::optional<ActivityBarEntry> button;
    double buttonWidth = 56;
    // The width of the white line under the chosen tab.
    double lineWidth = 30;
};

class ActivityTabBar : public kit::View {
public:
    using kit::View::View;
    static constexpr double kHeight = 64;

    // The bar across the top of a screen of that width, in the lists' green.
    static std::shared_ptr<ActivityTabBar> make(ActivityBarSpec spec, double width);
    void layoutSubviews() override;

    // Opens the tab (by its place in the table), then marks it.
    void chooseTab(std::size_t index);

    std::shared_ptr<kit::Button> backButton;
    std::vector<std::shared_ptr<kit::Button>> tabButtons;
    std::shared_ptr<kit::Button> rightButton;
    std::shared_ptr<kit::View> line;

private:
    void build();
    void mark(std::size_t index);
    double rightRoom() const;

    ActivityBarSpec spec_;
};

} // namespace pellak
